#include "datakit/wav_writer.h"

#include <limits>

#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {

std::vector<uint8_t> wavBytes(const WavSound& sound) {
    if (sound.channels != 1 && sound.channels != 2) return {};
    if (sound.sampleRate < 1) return {};
    if (sound.samples.size() % static_cast<size_t>(sound.channels) != 0) return {};
    const uint64_t dataBytes = static_cast<uint64_t>(sound.samples.size()) * 2;
    if (dataBytes > std::numeric_limits<uint32_t>::max() - (kWavHeaderBytes - 8)) return {};
    const uint32_t channels = static_cast<uint32_t>(sound.channels);
    const uint32_t rate = static_cast<uint32_t>(sound.sampleRate);
    if (static_cast<uint64_t>(rate) * channels * 2 > std::numeric_limits<uint32_t>::max()) return {};

    std::vector<uint8_t> out;
    out.reserve(kWavHeaderBytes + dataBytes);
    platform::ByteWriter w(out);
    w.bytes("RIFF", 4);
    w.u32(static_cast<uint32_t>(kWavHeaderBytes - 8 + dataBytes));
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(static_cast<uint16_t>(channels));
    w.u32(rate);
    w.u32(rate * channels * 2);  // bytes per second
    w.u16(static_cast<uint16_t>(channels * 2));  // bytes per frame
    w.u16(16);
    w.bytes("data", 4);
    w.u32(static_cast<uint32_t>(dataBytes));
    for (int16_t s : sound.samples) w.i16(s);
    return out;
}

bool writeWavFile(const std::string& path, const WavSound& sound) {
    const std::vector<uint8_t> bytes = wavBytes(sound);
    if (bytes.empty()) return false;
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace datakit
