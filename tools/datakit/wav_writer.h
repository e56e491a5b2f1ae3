#pragma once
// Plain PCM wave files: a "RIFF" file of form "WAVE" with a "fmt " chunk (format 1, 16-bit
// samples, mono or stereo, the rate given) and a "data" chunk of little-endian samples,
// interleaved left, right for stereo.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct WavSound {
    int channels = 1;          // 1 or 2
    int sampleRate = 22050;    // samples per second and channel
    std::vector<int16_t> samples;  // interleaved; a whole number of frames
};

constexpr uint32_t kWavHeaderBytes = 44;

// The file's bytes; empty for a sound that cannot be written (channels other than 1 or 2, a
// rate below 1 or too large for the bytes-per-second field, samples that do not fill the last frame, or data beyond the format's 4 GB).
std::vector<uint8_t> wavBytes(const WavSound& sound);
// Writes the file (a game path, through the resolver); false when it cannot be made or written.
bool writeWavFile(const std::string& path, const WavSound& sound);

}  // namespace datakit
