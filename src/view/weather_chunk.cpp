// For now: the weather chunk's declared parts; nothing is written or read until it is built.
#include "view/weather_chunk.h"

#include "view/world_effects.h"

namespace view {

bool writeWeatherChunk(const WorldEffects&, platform::File&) { return false; }
bool readWeatherChunk(WorldEffects&, platform::File&) { return false; }

}  // namespace view
