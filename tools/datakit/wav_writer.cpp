/*
 * Turns 16-bit samples into the bytes of a wave file and generates test tones to feed it. wavBytes
 * checks the layout once and hands the sound to the PCM or the ADPCM builder; both prove in 64-bit
 * arithmetic that the sizes fit their 32-bit fields before they write a header. The ADPCM path
 * first settles the block size from the rate, then encodes the blocks, and only then writes the
 * header around them. An empty result means failure throughout, and writeWavFile turns it into
 * false. toneSound samples toneValue frame by frame into a WavSound ready for the same path.
 */
#include "datakit/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {

namespace {

// Step sizes grow by roughly a tenth per entry. The valid indexes are 0 to 88, which encode keeps
// by clamping.
constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Looked up by a code's three size bits, without the sign. Codes 0 to 3 mean the step was large
// enough and shrink it slowly; 4 to 7 mean the sample was a full step or more away and enlarge it
// quickly.
constexpr int8_t kImaIndexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's coder state: the value the decoder will have reached and its step index.
struct ImaState {
    int predictor = 0;
    int index = 0;

    // Codes one sample as a sign bit and three size bits, then moves the state just as a decoder
    // would, so rounding errors are corrected by later codes instead of adding up. From predictor
    // 0 and index 0 (step 7), sample 10 sets bit 4 (3 left) and bit 2 (0 left): the code is 6, the
    // predictor becomes 0 + 7 + 3 = 10 and the index 6.
    uint8_t encode(int sample) {
        const int step = kImaSteps[index];
        int diff = sample - predictor;
        uint8_t code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        // What the decoder adds back: step / 8 plus the parts of the step each bit stands for.
        int delta = step >> 3;
        if (diff >= step) {
            code |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step >> 1) {
            code |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        // The remainder is not reduced here because no later bit uses it.
        if (diff >= step >> 2) {
            code |= 1;
            delta += step >> 2;
        }
        // The same clamp as in a decoder; without it the two would drift apart near full scale.
        predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
        index = std::clamp(index + kImaIndexSteps[code & 7], 0, 88);
        return code;
    }
};

bool validLayout(const WavSound& sound) {
    // Must come first: the remainder below divides by the channel count. A sound without samples
    // passes.
    if (sound.channels != 1 && sound.channels != 2) return false;
    if (sound.sampleRate < 1) return false;
    return sound.samples.size() % static_cast<size_t>(sound.channels) == 0;
}

void tag(platform::ByteWriter& w, const char* name) { w.bytes(name, 4); }

std::vector<uint8_t> pcmBytes(const WavSound& sound, int bytesPerSample) {
    const uint64_t dataBytes = static_cast<uint64_t>(sound.samples.size()) * static_cast<uint64_t>(bytesPerSample);
    const uint64_t pad = dataBytes & 1;
    // The RIFF size leaves out its own first 8 bytes, so 36 header bytes, the data and the pad
    // must fit in 32 bits.
    if (dataBytes + pad > std::numeric_limits<uint32_t>::max() - (kWavHeaderBytes - 8)) return {};
    const uint32_t channels = static_cast<uint32_t>(sound.channels);
    const uint32_t rate = static_cast<uint32_t>(sound.sampleRate);
    const uint32_t frameBytes = channels * static_cast<uint32_t>(bytesPerSample);
    // Checked in 64 bits so that the 32-bit product written as bytes per second cannot wrap.
    if (static_cast<uint64_t>(rate) * frameBytes > std::numeric_limits<uint32_t>::max()) return {};

    std::vector<uint8_t> out;
    out.reserve(kWavHeaderBytes + dataBytes + pad);
    platform::ByteWriter w(out);
    tag(w, "RIFF");
    // The pad byte counts here but not in the data chunk's own size. Three mono 8-bit samples give
    // 36 + 3 + 1 = 40 here, 3 there and a file of 48 bytes.
    w.u32(static_cast<uint32_t>(kWavHeaderBytes - 8 + dataBytes + pad));
    tag(w, "WAVE");
    tag(w, "fmt ");
    w.u32(16);
    w.u16(kWavFormatPcm);
    w.u16(static_cast<uint16_t>(channels));
    w.u32(rate);
    w.u32(rate * frameBytes);  // bytes per second
    w.u16(static_cast<uint16_t>(frameBytes));
    w.u16(static_cast<uint16_t>(8 * bytesPerSample));
    tag(w, "data");
    w.u32(static_cast<uint32_t>(dataBytes));
    if (bytesPerSample == 2) {
        for (int16_t s : sound.samples) w.i16(s);
    } else {
        // The high byte, rounded to nearest, moved up to unsigned.
        for (int16_t s : sound.samples) w.u8(static_cast<uint8_t>(std::min((s + 32768 + 128) >> 8, 255)));
    }
    if (pad) w.u8(0);
    return out;
}

std::vector<uint8_t> adpcmBytes(const WavSound& sound) {
    // At 22050 Hz mono the block is 512 bytes and holds 508 * 2 + 1 = 1017 samples.
    const int blockAlign = imaBlockAlign(sound.channels, sound.sampleRate);
    const int perBlock = imaSamplesPerBlock(blockAlign, sound.channels);
    if (blockAlign < 1 || perBlock < 1) return {};
    const uint64_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
    // Every block but the last is whole, so the data cannot be larger than this.
    const uint64_t blocks = (frames + static_cast<uint64_t>(perBlock) - 1) / static_cast<uint64_t>(perBlock);
    // The rounded-up block count gives an upper bound, so an oversized sound is refused before the
    // work of encoding it.
    if (blocks * static_cast<uint64_t>(blockAlign) > std::numeric_limits<uint32_t>::max() - (kWavAdpcmHeaderBytes - 8)) return {};
    const uint32_t rate = static_cast<uint32_t>(sound.sampleRate);
    // Average rate, rounded down: 22050 * 512 / 1017 gives 11100 bytes per second for 22050 Hz
    // mono.
    const uint64_t byteRate = static_cast<uint64_t>(rate) * static_cast<uint64_t>(blockAlign) / static_cast<uint64_t>(perBlock);
    if (byteRate > std::numeric_limits<uint32_t>::max()) return {};
    const std::vector<uint8_t> data = imaAdpcmBlocks(sound.samples, sound.channels, blockAlign);
    if (data.empty()) return {};
    const uint64_t dataBytes = data.size();

    std::vector<uint8_t> out;
    out.reserve(kWavAdpcmHeaderBytes + dataBytes);
    platform::ByteWriter w(out);
    tag(w, "RIFF");
    // No pad is needed: block headers and code words are multiples of four bytes, so the data size
    // is even.
    w.u32(static_cast<uint32_t>(kWavAdpcmHeaderBytes - 8 + dataBytes));
    tag(w, "WAVE");
    tag(w, "fmt ");
    // The 16 bytes of the PCM form, the 2-byte count of extra bytes and the 2 extra bytes, which
    // hold the samples per block.
    w.u32(20);
    w.u16(kWavFormatImaAdpcm);
    w.u16(static_cast<uint16_t>(sound.channels));
    w.u32(rate);
    w.u32(static_cast<uint32_t>(byteRate));
    w.u16(static_cast<uint16_t>(blockAlign));
    w.u16(4);  // bits per sample
    w.u16(2);  // extra bytes
    w.u16(static_cast<uint16_t>(perBlock));
    tag(w, "fact");
    w.u32(4);
    w.u32(static_cast<uint32_t>(frames));
    tag(w, "data");
    w.u32(static_cast<uint32_t>(dataBytes));
    w.bytes(data.data(), data.size());
    return out;
}

}  // namespace

int imaBlockAlign(int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) return 0;
    int perChannel = 256;
    // Rates between two steps take the larger block: 12000 Hz gets 512 bytes per channel, as 22050
    // Hz does. The cap is reached above 88200 Hz and also stops rate from doubling on towards
    // overflow.
    for (int rate = 11025; rate < sampleRate && perChannel < 4096; rate *= 2) perChannel *= 2;
    return perChannel * channels;
}

int imaSamplesPerBlock(int blockAlign, int channels) {
    // A block no larger than its channel headers has no room for codes.
    if (channels < 1 || blockAlign <= 4 * channels) return 0;
    const int codeBytes = blockAlign - 4 * channels;
    if (codeBytes % (4 * channels) != 0) return 0;
    // Two codes per byte, plus the sample in the header. 256 bytes mono give 252 * 2 + 1 = 505,
    // and so do 512 bytes stereo.
    return codeBytes / channels * 2 + 1;
}

std::vector<uint8_t> imaAdpcmBlocks(const std::vector<int16_t>& samples, int channels, int blockAlign) {
    const int perBlock = imaSamplesPerBlock(blockAlign, channels);
    if (perBlock < 1 || samples.empty() || samples.size() % static_cast<size_t>(channels) != 0) return {};
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Frames past the end read as silence, which lets the last group of eight be filled without a
    // special case.
    auto sampleAt = [&](size_t frame, int channel) -> int {
        return frame < frames ? samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)] : 0;
    };
    std::vector<uint8_t> out;
    platform::ByteWriter w(out);
    // One coder per channel, kept across blocks: the predictor is set anew at each block, while
    // the step index carries over and is stored in the block header.
    ImaState state[2];
    for (size_t first = 0; first < frames; first += static_cast<size_t>(perBlock)) {
        // The block's first sample goes whole into the header; the coder starts from it.
        for (int c = 0; c < channels; ++c) {
            state[c].predictor = sampleAt(first, c);
            w.i16(static_cast<int16_t>(state[c].predictor));
            w.u8(static_cast<uint8_t>(state[c].index));
            w.u8(0);
        }
        // The last block ends after the word that holds its last sample.
        const size_t end = first + std::min(static_cast<size_t>(perBlock), frames - first);
        // In a whole block the samples after the first are a multiple of eight, so the groups fit
        // exactly. Ten mono frames give one header sample, frames 1 to 8, then frame 9 with seven
        // zeros: 4 + 4 + 4 = 12 bytes.
        for (size_t group = first + 1; group < end; group += 8) {
            for (int c = 0; c < channels; ++c) {
                for (size_t k = 0; k < 8; k += 2) {
                    // The earlier sample must be encoded first, in a statement of its own, because
                    // each call changes the state the next one starts from.
                    const uint8_t low = state[c].encode(sampleAt(group + k, c));
                    const uint8_t high = state[c].encode(sampleAt(group + k + 1, c));
                    w.u8(static_cast<uint8_t>(low | high << 4));
                }
            }
        }
    }
    return out;
}

std::vector<uint8_t> wavBytes(const WavSound& sound) {
    if (!validLayout(sound)) return {};
    switch (sound.encoding) {
        case WavEncoding::Pcm16: return pcmBytes(sound, 2);
        case WavEncoding::Pcm8: return pcmBytes(sound, 1);
        // Without samples there is no block to write, so the result is empty; the PCM encodings
        // give a bare 44-byte header instead.
        case WavEncoding::ImaAdpcm: return sound.samples.empty() ? std::vector<uint8_t>{} : adpcmBytes(sound);
    }
    return {};
}

bool writeWavFile(const std::string& path, const WavSound& sound) {
    const std::vector<uint8_t> bytes = wavBytes(sound);
    if (bytes.empty()) return false;
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

double toneValue(const ToneShape& shape, int frame) {
    const int frames = static_cast<int>(std::lround(shape.seconds * shape.sampleRate));
    if (frame < 0 || frame >= frames || shape.sampleRate < 1) return 0.0;
    constexpr double kTwoPi = 6.283185307179586;
    const double t = static_cast<double>(frame) / shape.sampleRate;
    double phase = kTwoPi * shape.frequency * t;
    // Equal frequencies must stay out of this branch: lnRatio would be 0 and the division
    // undefined.
    if (shape.endFrequency > 0.0 && shape.frequency > 0.0 && shape.endFrequency != shape.frequency && shape.seconds > 0.0) {
        // The integral of f0 * r^(t / T) with r = f1 / f0.
        const double lnRatio = std::log(shape.endFrequency / shape.frequency);
        // Integrating the frequency keeps the phase continuous through the glide. From 440 to 880
        // Hz in one second it ends after 440 / ln 2, about 635 cycles.
        phase = kTwoPi * shape.frequency * shape.seconds / lnRatio * (std::exp(lnRatio * t / shape.seconds) - 1.0);
    }
    // Dividing by the summed weights keeps the mix within -1 to 1 for an overtone of 0 or more.
    double value = (std::sin(phase) + shape.overtone * std::sin(2.0 * phase)) / (1.0 + shape.overtone);
    value *= std::exp(-shape.decay * t);
    // Fade length in frames, at least 1 so that the divisions below are defined.
    const double fade = std::max(1.0, shape.fadeSeconds * shape.sampleRate);
    // The lowest of the three wins, so in a sound shorter than both fades the ramps simply meet.
    // The first and last frames are exactly 0.
    value *= std::min({1.0, frame / fade, (frames - 1 - frame) / fade});
    return std::clamp(shape.level, 0.0, 1.0) * value;
}

WavSound toneSound(const ToneShape& shape) {
    WavSound sound;
    sound.channels = shape.channels;
    sound.sampleRate = shape.sampleRate;
    sound.encoding = shape.encoding;
    // Such a shape yields a sound without samples that still carries the requested format.
    if (shape.channels < 1 || shape.channels > 2 || shape.sampleRate < 1 || shape.seconds <= 0.0) return sound;
    // Must be computed as in toneValue, or the fade out would not end on the last sample.
    const int frames = static_cast<int>(std::lround(shape.seconds * shape.sampleRate));
    sound.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(shape.channels));
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::clamp(std::lround(32767.0 * toneValue(shape, i)), -32767L, 32767L));
        for (int c = 0; c < shape.channels; ++c) sound.samples.push_back(s);
    }
    return sound;
}

}  // namespace datakit
