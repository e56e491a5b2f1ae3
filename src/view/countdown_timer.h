#pragma once
// The countdown over the view: minutes and seconds left of a timer started by the game screen or
// a trigger; when it runs out it hides and may set a trigger switch.
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr int32_t kLongestCountdownSeconds = 5940;

class CountdownTimer {
public:
    explicit CountdownTimer(GameView& view) : view_(view) {}

    void constructCountdown(int screenWidth);
    // Seconds (at most 5940) and the trigger switch set when it runs out (-1: none).
    void startCountdown(int32_t seconds, int triggerSwitch);
    void tickCountdown();
    void drawCountdown(const ViewRect& rect);
    void invalidateCountdown();
    // Saved games: keep the times, then the restore starts it again.
    void stampCountdownTimes();
    void setCountdownElapsed(int32_t ms);
    void setCountdownDuration(int32_t ms);
    int32_t countdownElapsed() const { return elapsed_; }
    int32_t countdownDuration() const { return duration_; }
    bool isCountdownShown() const { return shown_ != 0; }
    int triggerSwitch() const { return triggerSwitch_; }
    ViewRect rect() const { return {x_, y_, width_, height_}; }

private:
    GameView& view_;
    int16_t x_ = 730, y_ = 60, width_ = 60, height_ = 20;
    uint8_t shown_ = 0;
    int16_t triggerSwitch_ = -1;
    int32_t lastGameTime_ = 0;
    int32_t elapsed_ = 0;
    int32_t duration_ = 0;
};

}  // namespace view
