#pragma once
// The weather's sounds, generated: the rain loop ("SoundFX\WEATHER\Rain.wav") and the thunder
// claps ("SoundFX\Weather\Lightning" + L, M or H + 1 or 2 + ".wav"), 16-bit mono at 22050 Hz.
// The same bytes every time: the noise comes from a small generator of their own.
#include <string>

#include "datakit/wav_writer.h"

namespace datakit {

constexpr int kWeatherSoundRate = 22050;
constexpr const char* kRainSoundPath = "SoundFX\\WEATHER\\Rain.wav";

// About two seconds of filtered noise whose end runs into its start, so it loops without a click.
WavSound rainLoopSound();
// A clap of thunder: a rumble that swells quickly and dies away; strength 0-2 (L, M, H) makes it
// longer and louder, variant 1 or 2 another clap of that strength.
WavSound thunderSound(int strength, int variant);
// The game path of a clap: "SoundFX\Weather\Lightning" + L, M or H + variant + ".wav".
std::string thunderSoundPath(int strength, int variant);

// Writes them under the installation folder; false when a file could not be written.
bool writeDemoWeatherSounds(const std::string& folder);

}  // namespace datakit
