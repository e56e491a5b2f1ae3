#pragma once
// Day and night: a fade of four palette steps over the whole view, kept in the fields of a
// 24-hour clock (hour, dusk hour, dawn hour).
//
// All terrain and every sprite drawn without its own palette use the main sprite set's
// defaultPalette; a fade sets it step by step (0, 4, 5, 3 into the night, back again into the
// day), always under the display lock. It is day while the hours walked forward from the current
// hour reach the dusk hour before the dawn hour. A finished fade leaves hour 1 with dusk 2 and
// dawn 0 for day, dusk 0 and dawn 2 for night. The clock can advance hours when running, but
// nothing in the game starts it; a saved game restores it as it was.
//
// Main thread only.
#include <cstdint>

namespace view {

class WorldEffects;

// The clock and fade fields, as the weather chunk saves them.
struct DayNightState {
    int16_t fadeStepLength = 0;    // frames per palette step (below 1 counts as 1)
    int32_t hourFrameCounter = 0;  // frames within the current hour
    uint8_t fadeDirection = 0;     // 0 none, 1 nightfall, 2 daybreak
    uint8_t fadeStepDone = 0;      // the last step applied, 0-3
    uint8_t clockRunning = 0;
    uint8_t hour = 1;  // 0-23
    uint8_t duskHour = 2;
    uint8_t dawnHour = 0;
    uint8_t hourLength = 0;  // in units of 18 frames
    int32_t fadeFrameCounter = 0;
    int32_t shownPalette = 0;
    int32_t savedPalette = 0;
};

class DayNight {
public:
    static constexpr int kFadeNone = 0, kFadeNightfall = 1, kFadeDaybreak = 2;
    static constexpr int kFramesPerHourUnit = 18;
    // The palettes of the fade from day to night: normal, shadowed reddish, shadowed red-blue,
    // dark blue.
    static constexpr uint8_t kPaletteSequence[4] = {0, 4, 5, 3};

    explicit DayNight(WorldEffects& owner) : owner_(owner) {}

    // The defaults of a new game: day (hour 1, dusk 2, dawn 0), clock stopped, palette 0.
    void construct();
    // Day while the walk from the hour meets the dusk hour first (the dusk hour itself is day);
    // never day at the dawn hour.
    bool isDay() const;
    // Night at the dawn hour (unless dawn and dusk are one hour), or while the walk from the hour
    // meets the dawn hour first.
    bool isNight() const;
    // Starts the fade into the day (or night) from its first palette; len is in units of 18
    // frames for the four steps, so each step lasts len x 18 / 4 frames.
    void beginDaybreak(int len);
    void beginNightfall(int len);
    // After a saved game is read: the day's palette comes back through the daybreak's palettes
    // (the night's through the nightfall's), two units long, shown only: the clock and fade fields
    // stay as they were read (a game saved again gives the same chunk), the random weather's time
    // included. A fade that was under way goes on from its saved step instead, its palette shown
    // at once.
    void replayAfterLoad();
    // Per frame, from the frame rendering: the running clock, then one fade step.
    void tickClock();
    // One frame of a running fade.
    void stepDayNightFade();

    // The palette shown and the one to go back to after a lightning flash.
    int32_t shownPalette() const { return state_.shownPalette; }
    int32_t savedPalette() const { return state_.savedPalette; }
    void setShownPalette(int32_t palette) { state_.shownPalette = palette; }
    void setSavedPalette(int32_t palette) { state_.savedPalette = palette; }
    // Sets the main sprite set's defaultPalette under the display lock.
    static void applyDefaultPalette(int palette);

    // The clock and fade fields; restoring stores them as they are (the weather chunk checks
    // them first).
    const DayNightState& state() const { return state_; }
    void restoreState(const DayNightState& state) { state_ = state; }

private:
    // 1 day first, 0 night first, -1 neither reached within a day's walk.
    int walkToDuskOrDawn() const;
    void beginFade(int direction, int len, int palette);
    void stepReplay();

    WorldEffects& owner_;
    DayNightState state_;
    // The palettes shown after a load (not saved): its direction, frame counter and last step.
    uint8_t replayDirection_ = 0;
    int32_t replayCounter_ = 0;
    uint8_t replayStepDone_ = 0;
};

}  // namespace view
