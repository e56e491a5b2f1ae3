#include "view/countdown_timer.h"

#include "view/game_view.h"

namespace view {

void CountdownTimer::constructCountdown(int) {}
void CountdownTimer::startCountdown(int32_t, int) {}
void CountdownTimer::tickCountdown() {}
void CountdownTimer::drawCountdown(const ViewRect&) {}
void CountdownTimer::invalidateCountdown() {}
void CountdownTimer::stampCountdownTimes() {}
void CountdownTimer::setCountdownElapsed(int32_t ms) { elapsed_ = ms; }
void CountdownTimer::setCountdownDuration(int32_t ms) { duration_ = ms; }

}  // namespace view
