#pragma once
// Sound file images for the sound tests: RIFF WAVE with PCM, built in memory.
#include <cmath>
#include <cstdint>
#include <vector>

namespace soundtest {

// A sine tone of `frames` frames at 441 Hz (100 samples a period at 44,100 Hz).
inline std::vector<int16_t> tone(int frames, int rate = 44100, int amplitude = 16000) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * 441.0 * i / rate)));
    return out;
}

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void tag(std::vector<uint8_t>& out, const char* four) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(four[i]));
}

// The header of a PCM WAV image; `dataBytes` is what the data chunk claims.
inline std::vector<uint8_t> wavHeader(int channels, int rate, int bits, uint32_t dataBytes) {
    std::vector<uint8_t> out;
    tag(out, "RIFF");
    put32(out, 36 + dataBytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(out, static_cast<uint32_t>(channels * bits / 8));
    put16(out, static_cast<uint32_t>(bits));
    tag(out, "data");
    put32(out, dataBytes);
    return out;
}

// 16-bit PCM: interleaved samples for `channels` channels.
inline std::vector<uint8_t> wav16(const std::vector<int16_t>& samples, int channels = 1, int rate = 44100) {
    std::vector<uint8_t> out = wavHeader(channels, rate, 16, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

// 8-bit unsigned PCM, mono.
inline std::vector<uint8_t> wav8(const std::vector<uint8_t>& samples, int rate = 44100) {
    std::vector<uint8_t> out = wavHeader(1, rate, 8, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// IMA ADPCM, mono: `blocks` blocks of 36 bytes (65 samples each), every block starting from
// `first` with step index 0 and all-zero codes, which hold the value: 65 x blocks samples of it.
inline std::vector<uint8_t> adpcmHold(int16_t first, int blocks) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = 36u * static_cast<uint32_t>(blocks);
    tag(out, "RIFF");
    put32(out, 4 + 28 + 8 + dataBytes + 12);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 20);
    put16(out, 0x11);
    put16(out, 1);
    put32(out, 44100);
    put32(out, 44100 * 36 / 65);
    put16(out, 36);
    put16(out, 4);
    put16(out, 2);
    put16(out, 65);
    tag(out, "fact");
    put32(out, 4);
    put32(out, 65u * static_cast<uint32_t>(blocks));
    tag(out, "data");
    put32(out, dataBytes);
    for (int b = 0; b < blocks; ++b) {
        put16(out, static_cast<uint16_t>(first));
        out.push_back(0);
        out.push_back(0);
        out.insert(out.end(), 32, 0);
    }
    return out;
}

// MP3: `frames` silent MPEG-1 layer III frames (128 kbit/s, 44,100 Hz, mono, 417 bytes each).
inline std::vector<uint8_t> mp3Silence(int frames) {
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        const uint8_t head[4] = {0xFF, 0xFB, 0x90, 0xC0};
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), 413, 0);
    }
    return out;
}

}  // namespace soundtest
