/*
 * Counts a time down on the game clock and draws what is left as glyphs in a small box.
 * startCountdown sets the duration and the switch; tickCountdown then adds the clock's advance to
 * the elapsed time and, at the end, hides the box and sets the switch. drawCountdown shows the
 * duration less the elapsed time.
 */
#include "view/countdown_timer.h"

#include <algorithm>

#include "core/game_clock.h"
#include "view/game_view.h"
#include "view/overlay_glyphs.h"
#include "view/view_host_services.h"

namespace view {
namespace {

constexpr int kCountdownBoxFrame = 9;
constexpr int kGlyphPitch = 8;

}  // namespace

int16_t countdownX(int screenWidth) {
    switch (screenWidth) {
    case 1600: return 1530;
    case 1280: return 1210;
    case 1024: return 954;
    default: return 730;
    }
}

void CountdownTimer::constructCountdown(int screenWidth) {
    x_ = countdownX(screenWidth);
    y_ = 60;
    width_ = 60;
    height_ = 20;
    shown_ = 0;
    triggerSwitch_ = -1;
    lastGameTime_ = elapsed_ = duration_ = 0;
}

void CountdownTimer::startCountdown(int32_t seconds, int triggerSwitch) {
    shown_ = 1;
    triggerSwitch_ = static_cast<int16_t>(triggerSwitch);
    lastGameTime_ = core::gameTime();
    elapsed_ = 0;
    // Clamping before multiplying keeps the result at 5,940,000 or less, within 32 bits.
    duration_ = std::clamp(seconds, 0, kLongestCountdownSeconds) * 1000;
    invalidateCountdown();
}

void CountdownTimer::tickCountdown() {
    if (!shown_) return;
    const int32_t now = core::gameTime();
    // A game clock set back (a loaded game) takes nothing off the time already run.
    const int64_t elapsed = static_cast<int64_t>(elapsed_) + std::max<int64_t>(static_cast<int64_t>(now) - lastGameTime_, 0);
    elapsed_ = static_cast<int32_t>(std::min<int64_t>(elapsed, duration_));
    lastGameTime_ = now;
    invalidateCountdown();
    if (elapsed_ < duration_) return;
    // Hidden before the switch is set, so a countdown started during that call would stay shown.
    shown_ = 0;
    if (triggerSwitch_ >= 0) viewHostServices().setTriggerSwitch(triggerSwitch_);
}

// Part seconds are dropped: 754,999 ms is 754 s, giving 1, 2, colon, 3, 4.
void CountdownTimer::countdownGlyphs(int32_t remainingMs, int glyphs[5]) {
    const int32_t seconds = std::clamp(remainingMs, 0, kLongestCountdownMs) / 1000;
    const int32_t minutes = seconds / 60, rest = seconds % 60;
    glyphs[0] = minutes / 10 == 0 ? -1 : minutes / 10;
    glyphs[1] = minutes % 10;
    glyphs[2] = kGlyphColon;
    glyphs[3] = rest / 10;
    glyphs[4] = rest % 10;
}

void CountdownTimer::drawCountdown(const ViewRect& rect) {
    if (!rectsMeet(rect, this->rect())) return;
    drawOverlayFrame(view_, OverlaySprite::Boxes, kCountdownBoxFrame, x_, y_, rect);
    int glyphs[5];
    countdownGlyphs(duration_ - elapsed_, glyphs);
    // Five glyphs 8 apart span 40, so starting 20 left of the middle centres them. A glyph of -1
    // leaves its place empty.
    for (int i = 0; i < 5; ++i) {
        if (glyphs[i] >= 0)
            drawOverlayFrame(view_, OverlaySprite::Glyphs, glyphs[i], x_ + width_ / 2 - 20 + kGlyphPitch * i, y_ + 5, rect);
    }
}

void CountdownTimer::invalidateCountdown() { view_.addDirtyRect(x_, y_, width_, height_, false); }

void CountdownTimer::stampCountdownTimes() {
    lastGameTime_ = core::gameTime();
    elapsed_ = core::gameTime();
}

// The limit is the current duration, so set the duration first when restoring both.
void CountdownTimer::setCountdownElapsed(int32_t ms) { elapsed_ = std::clamp(ms, 0, duration_); }

void CountdownTimer::setCountdownDuration(int32_t ms) {
    duration_ = std::clamp(ms, 0, kLongestCountdownMs);
    elapsed_ = std::clamp(elapsed_, 0, duration_);
}

}  // namespace view
