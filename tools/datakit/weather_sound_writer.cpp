#include "datakit/weather_sound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/files.h"

namespace datakit {

namespace {

// A linear congruential generator: white noise from -1 to 1.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t state_;
};

int16_t toSample(double value) { return static_cast<int16_t>(std::clamp(std::lround(value), -32767L, 32767L)); }

constexpr char kStrengthLetters[3] = {'L', 'M', 'H'};

}  // namespace

WavSound rainLoopSound() {
    constexpr int kFrames = 2 * kWeatherSoundRate;
    constexpr int kFade = kWeatherSoundRate / 10;  // the seam, crossfaded
    Noise noise(0x5EED0001u);
    // Noise through a one-pole low pass (the hiss of falling water), with a little of the
    // unfiltered noise on top for the patter.
    std::vector<double> raw(kFrames + kFade);
    double low = 0.0;
    for (double& v : raw) {
        const double white = noise.next();
        low += 0.35 * (white - low);
        v = 0.8 * low + 0.2 * white;
    }
    WavSound sound;
    sound.sampleRate = kWeatherSoundRate;
    sound.samples.resize(kFrames);
    constexpr double kLevel = 9000.0;
    for (int i = 0; i < kFrames; ++i) {
        double v = raw[static_cast<size_t>(i)];
        if (i < kFade) {
            // The start fades in over what follows the end, so the last sample runs into the first.
            const double t = static_cast<double>(i) / kFade;
            v = t * v + (1.0 - t) * raw[static_cast<size_t>(kFrames + i)];
        }
        sound.samples[static_cast<size_t>(i)] = toSample(kLevel * v);
    }
    return sound;
}

WavSound thunderSound(int strength, int variant) {
    strength = std::clamp(strength, 0, 2);
    variant = std::clamp(variant, 1, 2);
    const double seconds = 1.5 + strength + 0.4 * (variant - 1);
    const double peak = 9000.0 + 9000.0 * strength;
    const int frames = static_cast<int>(seconds * kWeatherSoundRate);
    const int attack = kWeatherSoundRate / 20;
    Noise noise(0x7404D000u + static_cast<uint32_t>(strength * 2 + variant));
    WavSound sound;
    sound.sampleRate = kWeatherSoundRate;
    sound.samples.resize(static_cast<size_t>(frames));
    // Two low passes in a row leave the rumble; a slow wobble makes it roll.
    double low1 = 0.0, low2 = 0.0;
    const double decay = 4.0 / frames;  // down to about e^-4 at the end
    for (int i = 0; i < frames; ++i) {
        const double white = noise.next();
        low1 += 0.08 * (white - low1);
        low2 += 0.08 * (low1 - low2);
        const double envelope = (i < attack ? static_cast<double>(i) / attack : 1.0) * std::exp(-decay * i);
        const double roll = 0.75 + 0.25 * std::sin(2.0 * 3.14159265358979 * (3.0 + variant) * i / kWeatherSoundRate);
        sound.samples[static_cast<size_t>(i)] = toSample(peak * 4.5 * low2 * envelope * roll);
    }
    return sound;
}

std::string thunderSoundPath(int strength, int variant) {
    std::string path = "SoundFX\\Weather\\Lightning";
    path += kStrengthLetters[std::clamp(strength, 0, 2)];
    path += static_cast<char>('0' + std::clamp(variant, 1, 2));
    path += ".wav";
    return path;
}

bool writeDemoWeatherSounds(const std::string& folder) {
    bool ok = platform::createFolder(folder + "/SoundFX") && platform::createFolder(folder + "/SoundFX/WEATHER");
    ok = ok && writeWavFile(folder + "/" + kRainSoundPath, rainLoopSound());
    for (int strength = 0; strength < 3; ++strength)
        for (int variant = 1; variant <= 2; ++variant)
            ok = ok && writeWavFile(folder + "/" + thunderSoundPath(strength, variant), thunderSound(strength, variant));
    return ok;
}

}  // namespace datakit
