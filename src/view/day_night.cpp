/*
 * Runs the hour clock of the day and night cycle and fades the main sprite set's default palette
 * between its day and night ends. tickClock is the per-frame entry: it starts a fade in the dusk
 * or dawn hour, advances the hour, then steps the running fade or the replay shown after a load.
 * Fade progress lives in state_, while the replay has its own counters and changes only the
 * palette shown.
 */
#include "view/day_night.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "platform/threads.h"
#include "view/game_view.h"
#include "view/view_host_services.h"
#include "view/world_effects.h"

namespace view {

namespace {
constexpr int kHoursPerDay = 24;
constexpr int kFadeSteps = 4;
// The palettes shown after a load take two units of 18 frames, nine frames a step.
constexpr int kReplayStepFrames = 2 * DayNight::kFramesPerHourUnit / kFadeSteps;

// Nightfall walks the sequence from entry 0 to 3 and daybreak from 3 to 0, so daybreak's step 1
// gives entry 2. The step must be 0 to 3.
int paletteOfStep(int direction, int step) {
    return DayNight::kPaletteSequence[direction == DayNight::kFadeDaybreak ? kFadeSteps - 1 - step : step];
}
}  // namespace

void DayNight::applyDefaultPalette(int palette) {
    gfx::Display* display = core::appGlobals().display;
    if (display) {
        // The palette is changed under the display's lock; as the lock is recursive, a caller
        // already holding it can come here.
        platform::RecursiveLock hold(display->displayLock());
        gfx::mainSpriteSet().defaultPalette = static_cast<int16_t>(palette);
    } else {
        gfx::mainSpriteSet().defaultPalette = static_cast<int16_t>(palette);
    }
}

void DayNight::construct() {
    state_ = DayNightState{};
    replayDirection_ = kFadeNone;
    applyDefaultPalette(kPaletteSequence[0]);
}

// Walks forward from the current hour and returns 1 if dusk comes first, 0 if dawn does, -1 if
// neither is met. With dusk 20 and dawn 6, hour 22 reaches 6 first and gives 0, night. Dusk is
// tested first, so it wins when both hours are equal.
int DayNight::walkToDuskOrDawn() const {
    // Every hour of the day is met within 24 steps; an hour outside 0-23 (only a damaged saved
    // game holds one) is never met, so the walk stops there.
    int hour = state_.hour;
    for (int step = 0; step <= kHoursPerDay; ++step) {
        if (hour == state_.duskHour) return 1;
        if (hour == state_.dawnHour) return 0;
        hour = (hour + 1) % kHoursPerDay;
    }
    return -1;
}

// The dawn hour is not yet day, the dusk hour still is, and a walk that meets neither counts as
// day.
bool DayNight::isDay() const {
    if (state_.hour == state_.dawnHour) return false;
    return walkToDuskOrDawn() != 0;
}

bool DayNight::isNight() const {
    // When dawn and dusk share this hour it is neither day nor night, and replayAfterLoad then
    // starts no replay.
    if (state_.hour == state_.dawnHour) return state_.dawnHour != state_.duskHour;
    return walkToDuskOrDawn() == 0;
}

void DayNight::beginFade(int direction, int len, int palette) {
    // An hour length of 10 asks for 20 units: 20 x 18 / 4 is 90 frames a step. The product is
    // formed in 64 bits and clamped, as the field holds only 16.
    const int64_t length = static_cast<int64_t>(len) * kFramesPerHourUnit / kFadeSteps;
    state_.fadeStepLength = static_cast<int16_t>(std::clamp<int64_t>(length, std::numeric_limits<int16_t>::min(),
                                                                     std::numeric_limits<int16_t>::max()));
    state_.fadeDirection = static_cast<uint8_t>(direction);
    state_.fadeFrameCounter = 0;
    state_.fadeStepDone = 0;
    replayDirection_ = kFadeNone;  // a real fade takes over the palette
    applyDefaultPalette(palette);
    owner_.view().requestRedraw();
    state_.savedPalette = palette;
    owner_.weather().setLastChangeTime(core::gameTime());
}

void DayNight::beginDaybreak(int len) { beginFade(kFadeDaybreak, len, kPaletteSequence[3]); }

void DayNight::beginNightfall(int len) { beginFade(kFadeNightfall, len, kPaletteSequence[0]); }

// A fade that was running when saved resumes with its saved palette. Otherwise the fade leading to
// the present time of day is replayed.
void DayNight::replayAfterLoad() {
    replayDirection_ = kFadeNone;
    if (state_.fadeDirection != kFadeNone) {
        applyDefaultPalette(state_.savedPalette);
    } else if (isDay() || isNight()) {
        replayDirection_ = static_cast<uint8_t>(isDay() ? kFadeDaybreak : kFadeNightfall);
        replayCounter_ = 0;
        replayStepDone_ = 0;
        applyDefaultPalette(paletteOfStep(replayDirection_, 0));
    }
    owner_.view().requestRedraw();
}

void DayNight::stepReplay() {
    ++replayCounter_;
    // Frames 1 to 8 give 0, and 9, 18 and 27 move to the next palette. Frame 36 ends the replay,
    // leaving the last palette in place.
    const int32_t b = replayCounter_ / kReplayStepFrames;
    if (b == replayStepDone_) return;
    if (b >= kFadeSteps) {
        replayDirection_ = kFadeNone;
        return;
    }
    applyDefaultPalette(paletteOfStep(replayDirection_, b));
    owner_.view().requestRedraw();
    replayStepDone_ = static_cast<uint8_t>(b);
}

void DayNight::tickClock() {
    if (state_.clockRunning) {
        // Each frame of the dusk (dawn) hour starts the fade afresh, so it runs in the next hour.
        if (state_.hour == state_.duskHour) beginNightfall(state_.hourLength * 2);
        if (state_.hour == state_.dawnHour) beginDaybreak(state_.hourLength * 2);
        if (state_.hourFrameCounter < std::numeric_limits<int32_t>::max()) ++state_.hourFrameCounter;
        // An hour length of 10 makes an hour of 180 frames.
        if (state_.hourFrameCounter >= state_.hourLength * kFramesPerHourUnit) {
            state_.hourFrameCounter = 0;
            state_.hour = static_cast<uint8_t>((state_.hour + 1) % kHoursPerDay);
        }
    }
    if (state_.fadeDirection != kFadeNone) stepDayNightFade();
    // Comes after the clock part, where beginFade may have cancelled the replay in this same tick.
    if (replayDirection_ != kFadeNone) stepReplay();
}

// With 90 frames a step, the palette changes at frames 90, 180 and 270, and the fade ends at 360.
void DayNight::stepDayNightFade() {
    if (state_.fadeFrameCounter < std::numeric_limits<int32_t>::max()) ++state_.fadeFrameCounter;
    // A step length below 1 (0 frames, or a negative length asked for by a command) counts as 1.
    const int32_t stepLength = std::max<int32_t>(1, state_.fadeStepLength);
    const int32_t b = std::max<int32_t>(0, state_.fadeFrameCounter) / stepLength;
    if (b == state_.fadeStepDone) return;
    if (b < kFadeSteps) {
        const int palette =
            kPaletteSequence[state_.fadeDirection == kFadeDaybreak ? kFadeSteps - 1 - b : b];
        applyDefaultPalette(palette);
        state_.savedPalette = palette;
        owner_.view().requestRedraw();
        state_.fadeStepDone = static_cast<uint8_t>(b);
        return;
    }
    // The direction is read before it is cleared. From hour 1, the new hours put dawn next after
    // nightfall and dusk next after daybreak, so isNight and isDay give the right answer. Stopping
    // the clock keeps it that way.
    const bool night = state_.fadeDirection == kFadeNightfall;
    state_.hour = 1;
    state_.duskHour = night ? 0 : 2;
    state_.dawnHour = night ? 2 : 0;
    state_.clockRunning = 0;
    state_.fadeDirection = kFadeNone;
    state_.fadeFrameCounter = 0;
    viewHostServices().updateTerrainAmbience(false);
}

}  // namespace view
