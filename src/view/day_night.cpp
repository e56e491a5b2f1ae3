// For now: day and night's declared parts; always day until they are built.
#include "view/day_night.h"

#include "view/world_effects.h"

namespace view {

void DayNight::construct() {}
bool DayNight::isDay() const { return true; }
bool DayNight::isNight() const { return false; }
void DayNight::beginDaybreak(int) {}
void DayNight::beginNightfall(int) {}
void DayNight::tickClock() {}
int32_t DayNight::shownPalette() const { return 0; }
int32_t DayNight::savedPalette() const { return 0; }
void DayNight::setShownPalette(int32_t) {}
void DayNight::setSavedPalette(int32_t) {}

}  // namespace view
