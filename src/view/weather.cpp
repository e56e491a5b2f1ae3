// For now: the weather's declared parts; dry until the weather is built.
#include "view/weather.h"

#include "view/world_effects.h"

namespace view {

void Weather::construct() {}
void Weather::stopWeatherSounds() {}
void Weather::applyWeatherKind(int) {}
void Weather::startLightRain() {}
void Weather::startMediumRain() {}
void Weather::startHeavyRain() {}
void Weather::startLightStorm() {}
void Weather::startMediumStorm() {}
void Weather::startHeavyStorm() {}
void Weather::startRain(int, int, int) {}
void Weather::stopPrecipitation() {}
void Weather::requestLightningFlash() {}
bool Weather::isPrecipitating() const { return false; }
int Weather::currentWeatherKind() const { return 0; }
void Weather::changeWeatherAtRandom(int32_t) {}
int32_t Weather::lastChangeTime() const { return 0; }
void Weather::setLastChangeTime(int32_t) {}
void Weather::updateRainVolume() {}
void Weather::eraseRainDrops(GameView&) {}
void Weather::stepLightning() {}
void Weather::moveRain(GameView&) {}
WeatherChunkState Weather::chunkState() const { return {}; }
void Weather::restoreChunkState(const WeatherChunkState&) {}
int Weather::thunderStrength() const { return 255; }
int Weather::rainVolume() const { return 0; }
void Weather::adjustRainVolume() {}

}  // namespace view
