#pragma once
// Day and night: a fade of four palette steps over the whole view, kept in the fields of a
// 24-hour clock (hour, dusk hour, dawn hour).
//
// For now: the parts below are declared and answer "day"; day and night are built next.
#include <cstdint>

namespace view {

class WorldEffects;

class DayNight {
public:
    explicit DayNight(WorldEffects& owner) : owner_(owner) {}

    // The defaults of a new game: day, palette 0.
    void construct();
    bool isDay() const;
    bool isNight() const;
    void beginDaybreak(int len);
    void beginNightfall(int len);
    // Per frame, from the frame rendering.
    void tickClock();
    // The palette shown and the one to go back to after a lightning flash.
    int32_t shownPalette() const;
    int32_t savedPalette() const;
    void setShownPalette(int32_t palette);
    void setSavedPalette(int32_t palette);

private:
    WorldEffects& owner_;
};

}  // namespace view
