#pragma once
// The weather's sounds, generated: the rain loop ("SoundFX\WEATHER\Rain.wav") and the thunder
// claps ("SoundFX\Weather\Lightning" + L, M or H + 1 or 2 + ".wav").
#include <string>

namespace datakit {

// Writes them under the installation folder; false when a file could not be written.
bool writeDemoWeatherSounds(const std::string& folder);

}  // namespace datakit
