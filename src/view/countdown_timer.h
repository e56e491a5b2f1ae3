#pragma once
// The countdown over the view: minutes and seconds left of a timer started by the game screen or
// a trigger; when it runs out it hides and may set a trigger switch.
//
// It runs on the game clock. Its times also arrive from peers and saved games: the duration is
// kept within 0-5940 s and the elapsed time within 0 and the duration, so the display never
// needs more than "99:59".
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr int32_t kLongestCountdownSeconds = 5940;
constexpr int32_t kLongestCountdownMs = kLongestCountdownSeconds * 1000;

// The left edge of the countdown (and of the victory counters under it) for a screen width.
int16_t countdownX(int screenWidth);

class CountdownTimer {
public:
    explicit CountdownTimer(GameView& view) : view_(view) {}

    // Hidden, placed for the screen width (x 1530, 1210, 954 or 730 for 1600, 1280, 1024 and
    // any other width; y 60; 60 x 20).
    void constructCountdown(int screenWidth);
    // Seconds (at most 5940, below 0 as 0) and the trigger switch set when it runs out (-1: none).
    void startCountdown(int32_t seconds, int triggerSwitch);
    void tickCountdown();
    void drawCountdown(const ViewRect& rect);
    void invalidateCountdown();
    // Saved games: keep the times, then the restore starts it again.
    void stampCountdownTimes();
    // Kept within 0 and the duration.
    void setCountdownElapsed(int32_t ms);
    // Kept within 0-5,940,000; an elapsed time beyond the new duration comes down to it.
    void setCountdownDuration(int32_t ms);
    int32_t countdownElapsed() const { return elapsed_; }
    int32_t countdownDuration() const { return duration_; }
    bool isCountdownShown() const { return shown_ != 0; }
    int triggerSwitch() const { return triggerSwitch_; }
    ViewRect rect() const { return {x_, y_, width_, height_}; }

    // The five glyphs shown for a remaining time: tens of minutes (-1 when 0), minutes, the
    // colon, tens of seconds, seconds.
    static void countdownGlyphs(int32_t remainingMs, int glyphs[5]);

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
