// The data kit's sounds: wave files in 16-bit PCM, 8-bit PCM and IMA ADPCM read back field by
// field (the ADPCM blocks through a decoder written here from the format's tables), MP3 images
// walked frame by frame, and the demo installation's sound archives, voice archives and
// soundtrack as the game looks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/archive_manager.h"
#include "core/ini_file.h"
#include "core/user_folders.h"
#include "datakit/demo_sound_writer.h"
#include "datakit/sprite_writer.h"
#include "datakit/wav_writer.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/sound_codec.h"
#include "support/temp_folder.h"

namespace {

using datakit::ToneShape;
using datakit::WavEncoding;
using datakit::WavSound;

// A wave file's chunks read back field by field.
struct ParsedWav {
    uint32_t riffSize = 0;
    // samplesPerBlock and extraSize stay 0 when the format chunk is too short to hold them, as in
    // the PCM cases.
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0, extraSize = 0, samplesPerBlock = 0;
    uint32_t fmtSize = 0, rate = 0, byteRate = 0, factFrames = 0;
    bool hasFact = false;
    std::vector<uint8_t> data;
    // Becomes true only at the end of parseWav, so every early return leaves a result that the
    // tests reject.
    bool ok = false;
};

// Walks the chunks in file order and stops after the data chunk, so nothing behind it, such as a
// padding byte, is looked at.
ParsedWav parseWav(const std::vector<uint8_t>& bytes) {
    ParsedWav w;
    platform::ByteReader in(bytes.data(), bytes.size());
    auto tag = [&] {
        char t[4] = {};
        in.bytes(t, 4);
        return std::string(t, 4);
    };
    if (tag() != "RIFF") return w;
    w.riffSize = in.u32();
    if (tag() != "WAVE") return w;
    bool haveData = false;
    // A chunk needs eight bytes for its tag and size; a shorter rest ends the walk without data.
    while (!in.failed() && !haveData && in.remaining() >= 8) {
        const std::string id = tag();
        const uint32_t size = in.u32();
        if (id == "fmt ") {
            w.fmtSize = size;
            w.format = in.u16();
            w.channels = in.u16();
            w.rate = in.u32();
            w.byteRate = in.u32();
            w.blockAlign = in.u16();
            w.bits = in.u16();
            // The fields up to the bits take 16 bytes, and these two bring it to 20. Those are the
            // two lengths this reader can follow: with any other, the next tag would be read from
            // the wrong place.
            if (size >= 20) {
                w.extraSize = in.u16();
                w.samplesPerBlock = in.u16();
            }
        } else if (id == "fact") {
            w.hasFact = true;
            w.factFrames = in.u32();
        } else if (id == "data") {
            // Checked before the resize, so a wrong size can neither ask for a huge buffer nor
            // read past the file's end.
            if (size > in.remaining()) return w;
            w.data.resize(size);
            in.bytes(w.data.data(), size);
            haveData = true;
        } else {
            // Any other chunk makes the file fail, which also catches a tag read out of step.
            return w;
        }
    }
    w.ok = haveData && !in.failed();
    return w;
}

// IMA ADPCM decoding as the format describes it, with its own copy of the tables.
const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole four-bit code. The top bit is the sign and does not affect the step, so the
// second half repeats the first: small codes shrink the step slowly, large ones grow it fast.
const int kIndexChange[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Decodes block by block, each channel into its own list, then weaves the lists together. It needs
// one or two channels, the size of the state arrays, and a block size above zero, or the loop
// would not advance.
std::vector<int16_t> decodeIma(const ParsedWav& w) {
    std::vector<int16_t> out;
    const int channels = w.channels;
    const size_t block = w.blockAlign;
    for (size_t at = 0; at < w.data.size(); at += block) {
        const uint8_t* b = w.data.data() + at;
        // The last block may be shorter than the others.
        const size_t length = std::min(block, w.data.size() - at);
        // A block holds a four-byte header for each channel, then four-byte words shared out
        // evenly, so its length must be a multiple of 4 bytes times the channels. In stereo, 968
        // bytes fit and 964 do not.
        if (length < 4 * static_cast<size_t>(channels) || length % (4 * static_cast<size_t>(channels)) != 0) {
            ADD_FAILURE() << "a block of " << length << " bytes";
            break;
        }
        int predictor[2] = {}, index[2] = {};
        std::vector<std::vector<int16_t>> perChannel(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            // The header holds the block's first sample as it is, low byte first; the cast
            // restores the sign, so the bytes 0x48 0xF4 give -3000. Being stored whole, it stops
            // errors from passing on to the next block.
            predictor[c] = static_cast<int16_t>(b[4 * c] | b[4 * c + 1] << 8);
            index[c] = b[4 * c + 2];
            EXPECT_LE(index[c], 88);
            EXPECT_EQ(b[4 * c + 3], 0);
            perChannel[static_cast<size_t>(c)].push_back(static_cast<int16_t>(predictor[c]));
        }
        // After the headers the words take turns between the channels. In stereo, the word at byte
        // 8 belongs to channel 0, the one at 12 to channel 1 and the one at 16 to channel 0 again.
        for (size_t p = 4 * static_cast<size_t>(channels); p < length; p += 4) {
            const int c = static_cast<int>((p / 4 - static_cast<size_t>(channels)) % static_cast<size_t>(channels));
            for (int k = 0; k < 8; ++k) {
                // Each word carries eight codes, two to a byte, the low half first.
                const int code = b[p + static_cast<size_t>(k / 2)] >> (k % 2 * 4) & 15;
                const int step = kSteps[index[c]];
                // The difference is built from shifted steps, and each shift drops its fraction,
                // so the order of these operations is part of the format. At index 0 the step is
                // 7, and code 7 gives 0 + 7 + 3 + 1 = 11.
                int diff = step >> 3;
                if (code & 4) diff += step;
                if (code & 2) diff += step >> 1;
                if (code & 1) diff += step >> 2;
                // Bit 8 of the code is the sign. The clamp keeps a loud sample at the limit
                // instead of letting it wrap to the opposite sign.
                predictor[c] = std::clamp(code & 8 ? predictor[c] - diff : predictor[c] + diff, -32768, 32767);
                // The index moves only after the step has been used, so a code affects the next
                // sample's step. From index 0, code 7 leads to index 8, where the step is 16.
                index[c] = std::clamp(index[c] + kIndexChange[code], 0, 88);
                perChannel[static_cast<size_t>(c)].push_back(static_cast<int16_t>(predictor[c]));
            }
        }
        // The channels have equally many samples here, since the length check above admits only
        // whole groups of words.
        for (size_t i = 0; i < perChannel[0].size(); ++i)
            for (int c = 0; c < channels; ++c) out.push_back(perChannel[static_cast<size_t>(c)][i]);
    }
    return out;
}

// Level and fade are not set here and keep the defaults of ToneShape; tests that depend on them
// set them afterwards.
ToneShape toneOf(double frequency, double seconds, int rate, int channels, WavEncoding encoding) {
    ToneShape t;
    t.frequency = frequency;
    t.seconds = seconds;
    t.sampleRate = rate;
    t.channels = channels;
    t.encoding = encoding;
    return t;
}

}  // namespace

TEST(WavWriter, WritesTheFieldsOfEachEncoding) {
    struct Case {
        const char* what;
        WavEncoding encoding;
        int channels, rate, frames;
        uint16_t format, bits, blockAlign, samplesPerBlock;
        uint32_t byteRate, dataSize;
    };
    // The ADPCM byte rate is rate * block size / samples per block, rounded down: 11025 * 256 /
    // 505 gives 5588. In the stereo case 3000 - 2041 leaves 959 frames; one sits in the header,
    // and the other 958 need 120 words for each channel.
    const Case cases[] = {
        {"16-bit stereo", WavEncoding::Pcm16, 2, 44100, 100, 1, 16, 4, 0, 176400, 400},
        {"16-bit mono", WavEncoding::Pcm16, 1, 22050, 7, 1, 16, 2, 0, 44100, 14},
        {"8-bit mono, odd length", WavEncoding::Pcm8, 1, 22050, 7, 1, 8, 1, 0, 22050, 7},
        {"8-bit stereo", WavEncoding::Pcm8, 2, 11025, 10, 1, 8, 2, 0, 22050, 20},
        // 505 samples a block up to 11,025 Hz, 1,017 at 22,050, 2,041 at 44,100; the last block
        // ends with the four-byte word of its last sample.
        {"ADPCM mono 11,025", WavEncoding::ImaAdpcm, 1, 11025, 506, 0x11, 4, 256, 505, 5588, 256 + 4},
        {"ADPCM mono 22,050", WavEncoding::ImaAdpcm, 1, 22050, 1017, 0x11, 4, 512, 1017, 11100, 512},
        {"ADPCM stereo 44,100", WavEncoding::ImaAdpcm, 2, 44100, 3000, 0x11, 4, 2048, 2041, 44251, 2048 + 8 + 120 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavSound sound;
        sound.channels = c.channels;
        sound.sampleRate = c.rate;
        sound.encoding = c.encoding;
        // A steep ramp, so neighbouring samples differ. In the longest case it runs past 16 bits
        // and the cast folds it back.
        for (int i = 0; i < c.frames * c.channels; ++i) sound.samples.push_back(static_cast<int16_t>(i * 97 - 3000));
        const std::vector<uint8_t> bytes = datakit::wavBytes(sound);
        const ParsedWav w = parseWav(bytes);
        ASSERT_TRUE(w.ok);
        // The RIFF size leaves out its own tag and size field, eight bytes together.
        EXPECT_EQ(w.riffSize, bytes.size() - 8);
        // Seven bytes of 8-bit mono need a padding byte: the file grows to an even length while
        // the data chunk still states 7.
        EXPECT_EQ(bytes.size() % 2, 0u) << "chunks end on even offsets";
        EXPECT_EQ(w.format, c.format);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(w.byteRate, c.byteRate);
        EXPECT_EQ(w.blockAlign, c.blockAlign);
        EXPECT_EQ(w.bits, c.bits);
        EXPECT_EQ(w.data.size(), c.dataSize);
        // ADPCM needs the longer format chunk for its samples per block. It also needs the fact
        // chunk, because the last word may hold more codes than the sound has samples and only
        // this count tells where the sound ends.
        if (c.encoding == WavEncoding::ImaAdpcm) {
            EXPECT_EQ(w.fmtSize, 20u);
            EXPECT_EQ(w.extraSize, 2);
            EXPECT_EQ(w.samplesPerBlock, c.samplesPerBlock);
            ASSERT_TRUE(w.hasFact);
            EXPECT_EQ(w.factFrames, static_cast<uint32_t>(c.frames));
        } else {
            EXPECT_EQ(w.fmtSize, 16u);
            EXPECT_FALSE(w.hasFact);
            EXPECT_EQ(bytes.size(), datakit::kWavHeaderBytes + c.dataSize + c.dataSize % 2);
        }
    }
}

// The expected bytes are the sample divided by 256, rounded down, plus 128. Rounding down shows at
// -129, which gives -1 and so 127; rounding towards zero would give 128.
TEST(WavWriter, EightBitSamplesAreUnsignedAroundTheCentre) {
    WavSound sound;
    sound.encoding = WavEncoding::Pcm8;
    sound.samples = {0, 32767, -32768, 256, -256, 127, -129};
    const ParsedWav w = parseWav(datakit::wavBytes(sound));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.data, (std::vector<uint8_t>{128, 255, 0, 129, 127, 128, 127}));
}

TEST(WavWriter, RefusesAdpcmWithoutSamplesAndBadLayouts) {
    for (WavEncoding encoding : {WavEncoding::Pcm8, WavEncoding::ImaAdpcm}) {
        // In turn: three channels, three samples that do not divide between two channels, and a
        // rate of zero. Each must yield no bytes at all rather than a damaged file.
        EXPECT_TRUE(datakit::wavBytes(WavSound{3, 22050, {1, 2, 3}, encoding}).empty());
        EXPECT_TRUE(datakit::wavBytes(WavSound{2, 22050, {1, 2, 3}, encoding}).empty());
        EXPECT_TRUE(datakit::wavBytes(WavSound{1, 0, {1}, encoding}).empty());
    }
    // An ADPCM block starts with a real sample, so an empty sound has nothing to put there; as PCM
    // it is still a valid file with no data.
    EXPECT_TRUE(datakit::wavBytes(WavSound{1, 22050, {}, WavEncoding::ImaAdpcm}).empty());
    EXPECT_FALSE(datakit::wavBytes(WavSound{1, 22050, {}, WavEncoding::Pcm8}).empty());
    // A block too small for the headers, or whose codes do not fill whole words of every channel.
    EXPECT_EQ(datakit::imaSamplesPerBlock(8, 2), 0);
    // Two headers take 8 of the 262 bytes, and the remaining 254 are not a multiple of the 8 bytes
    // that one word for each channel needs.
    EXPECT_EQ(datakit::imaSamplesPerBlock(262, 2), 0);
    EXPECT_TRUE(datakit::imaAdpcmBlocks({1, 2}, 2, 8).empty());
}

// Encodes a tone, decodes it with decodeIma and compares sample by sample. The encoding loses
// detail, so the test sets bounds on the error and asks for equality only at block starts.
TEST(WavWriter, AdpcmDecodesBackToTheTone) {
    struct Case {
        const char* what;
        int channels, rate;
        double seconds;
    };
    for (const Case& c : {Case{"mono 22,050, one and a half blocks", 1, 22050, 0.07}, Case{"stereo 44,100, several blocks", 2, 44100, 0.2},
                          Case{"mono 8,000, the lowest rate", 1, 8000, 0.3}}) {
        SCOPED_TRACE(c.what);
        ToneShape shape = toneOf(440.0, c.seconds, c.rate, c.channels, WavEncoding::ImaAdpcm);
        shape.level = 0.8;
        WavSound sound = datakit::toneSound(shape);
        // The right channel an octave up, so a channel mix-up shows.
        if (c.channels == 2) {
            ToneShape right = shape;
            right.frequency = 880.0;
            // Only the odd places, those of the right channel, are overwritten; the left keeps the
            // 440 Hz tone.
            for (size_t i = 0; i < sound.samples.size() / 2; ++i)
                sound.samples[2 * i + 1] = static_cast<int16_t>(std::lround(32767.0 * datakit::toneValue(right, static_cast<int>(i))));
        }
        const ParsedWav w = parseWav(datakit::wavBytes(sound));
        ASSERT_TRUE(w.ok);
        const std::vector<int16_t> decoded = decodeIma(w);
        const size_t frames = sound.samples.size() / static_cast<size_t>(c.channels);
        ASSERT_EQ(w.factFrames, frames);
        ASSERT_GE(decoded.size(), sound.samples.size());
        // Codes come in words of eight, so fewer than eight extra frames can follow the sound. In
        // the stereo case 8,820 frames leave 656 for the last block: one in the header and 655
        // codes in 82 words, which makes one frame too many.
        EXPECT_LT(decoded.size() - sound.samples.size(), 8u * static_cast<size_t>(c.channels)) << "the last block is cut short";
        // Every block starts on the exact sample; the codes follow the tone within 8 per cent of
        // its peak and within 3 per cent on average (root mean square), at the lowest rate too.
        double squares = 0.0;
        int worst = 0;
        for (size_t i = 0; i < sound.samples.size(); ++i) {
            const int error = std::abs(decoded[i] - sound.samples[i]);
            worst = std::max(worst, error);
            squares += static_cast<double>(error) * error;
            // Dividing by the channels turns the sample's place into a frame number, and the
            // remainder is 0 at each block's first frame.
            if (i / static_cast<size_t>(c.channels) % w.samplesPerBlock == 0) {
                EXPECT_EQ(decoded[i], sound.samples[i]) << i;
            }
        }
        const double rms = std::sqrt(squares / static_cast<double>(sound.samples.size()));
        // The peak is about 26,214, so a single sample may be off by some 2,097 and the root mean
        // square by some 786.
        const double peak = 0.8 * 32767.0;
        EXPECT_LT(worst, 0.08 * peak);
        EXPECT_LT(rms, 0.03 * peak);
        // The filling after the end is silence.
        for (size_t i = sound.samples.size(); i < decoded.size(); ++i) EXPECT_LT(std::abs(decoded[i]), 64) << i;
    }
}

TEST(WavWriter, TonesFadeInAndOutAndHoldTheirPitch) {
    ToneShape shape = toneOf(1000.0, 0.1, 20000, 2, WavEncoding::Pcm16);
    shape.fadeSeconds = 0.01;
    const WavSound sound = datakit::toneSound(shape);
    // A tenth of a second at 20,000 Hz is 2,000 frames, each with two samples.
    ASSERT_EQ(sound.samples.size(), 4000u);
    EXPECT_EQ(sound.samples.front(), 0);
    EXPECT_EQ(sound.samples.back(), 0);
    int crossings = 0, peak = 0;
    for (size_t i = 0; i < 2000; ++i) {
        EXPECT_EQ(sound.samples[2 * i], sound.samples[2 * i + 1]);
        peak = std::max(peak, std::abs(static_cast<int>(sound.samples[2 * i])));
        // Zero counts as positive, so a sample that falls exactly on the axis does not add a
        // second crossing.
        if (i > 0 && (sound.samples[2 * i - 2] < 0) != (sound.samples[2 * i] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings, 200, 4);  // 100 periods
    EXPECT_NEAR(peak, 16384, 200);   // level 0.5
    // Within the fade the level grows linearly.
    EXPECT_LT(std::abs(static_cast<int>(sound.samples[2 * 5])), 16384 * 6 / 200 + 2);
}

// Encodes one second of sound, the right channel being the left one inverted, and then finds each
// frame from the length of the one before it. A single wrong header or length makes the next check
// miss its sync byte.
TEST(Mp3Encoder, WritesPlainMpegOneLayerThreeFrames) {
    platform::PcmSound pcm;
    const int frames = 44100;
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::lround(12000.0 * std::sin(6.283185307179586 * 440.0 * i / 44100.0)));
        pcm.samples.push_back(s);
        pcm.samples.push_back(static_cast<int16_t>(-s));
    }
    for (int bitRate : {32000, 128000}) {
        SCOPED_TRACE(bitRate);
        std::vector<uint8_t> mp3;
        ASSERT_TRUE(platform::encodeMp3(pcm, bitRate, mp3));
        ASSERT_GE(mp3.size(), 4u);
        EXPECT_EQ(mp3[0], 0xFF);
        EXPECT_EQ(mp3[1] & 0xE0, 0xE0);
        // Walk the frames by their headers: MPEG-1 Layer III at 44,100 Hz, stereo, the bit rate
        // asked for, 1,152 samples each, back to back up to the very end.
        static const int kBitRates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        size_t at = 0;
        int count = 0;
        while (at + 4 <= mp3.size()) {
            const uint8_t* h = mp3.data() + at;
            ASSERT_EQ(h[0], 0xFF) << at;
            // The mask leaves out the lowest bit, which only tells whether the frame carries a
            // checksum.
            ASSERT_EQ(h[1] & 0xFE, 0xFA) << "MPEG-1 Layer III at " << at;
            const int kbps = kBitRates[h[2] >> 4];
            // This also protects the walk: a rate of 0 from the table would make the frame length
            // below wrong.
            ASSERT_EQ(kbps * 1000, bitRate);
            ASSERT_EQ(h[2] >> 2 & 3, 0) << "44,100 Hz";
            ASSERT_NE(h[3] >> 6, 3) << "two channels";
            // The frame length is rounded down, plus one byte when the padding bit is set. At 128
            // kbit/s that is 417 or 418 bytes, at 32 kbit/s 104 or 105.
            at += static_cast<size_t>(144 * kbps * 1000 / 44100 + (h[2] >> 1 & 1));
            ++count;
        }
        // A last frame cut short would carry the position past the end, and stray bytes would
        // leave it before the end.
        EXPECT_EQ(at, mp3.size());
        // Every sample is in a frame; the encoder's delay and its flush add at most two.
        const int least = (frames + 1151) / 1152;
        // 44,100 samples fill 38 frames and part of another, so the count must lie between 39 and
        // 41.
        EXPECT_GE(count, least);
        EXPECT_LE(count, least + 2);
    }
    // Filled beforehand, so the check shows that a failed call empties the output instead of
    // leaving old bytes in it.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(platform::encodeMp3(platform::PcmSound{}, 64000, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(platform::encodeMp3(pcm, 0, out));
}

namespace {

// The demo sounds written into a temporary installation that is the working folder.
class DemoSounds : public ::testing::Test {
protected:
    // The sounds are written first, and only then does the installation become the working folder,
    // as the archive names used below are relative to it.
    void SetUp() override {
        ASSERT_TRUE(datakit::writeDemoSounds(install.path()));
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        core::setupUserFolders(false);
        ASSERT_TRUE(archives.initArchiveManager());
    }
    // The archives are closed while their folder is still the working one. The working folder is
    // then given back before the members, the temporary folder among them, are destroyed.
    void TearDown() override {
        archives.closeAllArchives();
        here.reset();
    }
    // The entry's bytes, empty when the archive or the entry does not open.
    std::vector<uint8_t> entry(const std::string& archive, const std::string& name) {
        // The set remembers which archives were asked for, so each is opened at its first use
        // only. One that failed to open is not tried again.
        if (opened.insert(archive).second && archives.openArchive(archive.c_str(), false, false) < 0) return {};
        const int32_t handle = archives.openArchiveEntry(archive.c_str(), name.c_str());
        if (handle < 0) return {};
        // A negative size is taken as 0; turned straight into size_t it would ask for an enormous
        // buffer.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(0, archives.archiveEntrySize(handle))));
        const int32_t read = archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Closed before the length is judged, so the handle is given back on a short read too.
        archives.closeArchiveEntry(handle);
        if (read != static_cast<int32_t>(bytes.size())) return {};
        return bytes;
    }
    // Declared first and so destroyed last, after the working folder and the archives that depend
    // on it.
    testsupport::TempFolder install;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
    std::set<std::string> opened;
};

}  // namespace

TEST_F(DemoSounds, EffectsArchiveHoldsEveryInterfaceAndLevelSoundInMixedFormats) {
    const char* names[] = {"Boom.wav",     "NewClick.wav",  "Highlight.wav", "HighlightL.wav",   "HighlightR.wav",
                           "Fade.wav",     "StatPop.wav",   "FthSoft.wav",   "SlideOpt.wav",     "PageTurn.wav",
                           "PageTurn2.wav", "Error.wav",    "Fire.wav",      "Build.wav",        "Walk.wav",
                           "Stomp.wav",    "Trot.wav",      "Flap.wav",      "Soar.wav",         "Splash.wav",
                           "Wagon.wav",    "Pad.wav",       "Sparkles.wav",  "Clank.wav",        "Skeleton.wav",
                           "SplashMove.wav", "MarshMove.wav", "Bike.wav",    "Scream.wav",       "Falling0.wav",
                           "Falling1.wav", "EggDestroy.wav", "HeartBeatFast.wav", "HeartBeatSlow.wav"};
    std::map<std::pair<int, int>, int> formats;  // (format, bits) -> files
    std::set<std::string> distinct;  // the data as text: the optimiser's overread check trips on byte vectors
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = entry("Assets\\SoundFX.xcr", name);
        const ParsedWav w = parseWav(bytes);
        ASSERT_TRUE(w.ok);
        EXPECT_FALSE(w.data.empty());
        // A format that never occurs reads as 0 from the map below, and the check for it then
        // fails.
        ++formats[{w.format, w.bits}];
        distinct.insert(std::string(w.data.begin(), w.data.end()));
    }
    EXPECT_EQ(distinct.size(), std::size(names)) << "each sound its own";
    const int adpcm = formats[{0x11, 4}], pcm8 = formats[{1, 8}], pcm16 = formats[{1, 16}];
    EXPECT_GT(adpcm, 0);
    EXPECT_GT(pcm8, 0);
    EXPECT_GT(pcm16, adpcm + pcm8) << "most are 16-bit";
    // The click is short and at the output's rate.
    const ParsedWav click = parseWav(entry("Assets\\SoundFX.xcr", "NewClick.wav"));
    // This bounds the click at 8,820 bytes, a tenth of a second in 16-bit mono.
    EXPECT_EQ(click.rate, 44100u);
    EXPECT_LT(click.data.size(), 44100u / 10 * 2);
}

TEST_F(DemoSounds, AnnouncerAndSideVoicesAreWhereTheGameReadsThem) {
    for (int n = 0; n < datakit::kDemoAnnouncerEvents; ++n) {
        // Each event has two files, so event 0 needs both SystemF0.wav and System0.wav.
        for (const std::string prefix : {"SystemF", "System"}) {
            const std::string name = prefix + std::to_string(n) + ".wav";
            EXPECT_TRUE(parseWav(entry("English\\GameSpeech.xcr", name)).ok) << name;
        }
    }

    EXPECT_EQ(datakit::sideVoiceArchiveName("Humans.xcr"), "HumansVoicesen.xcr");
    int units = 0;
    for (const datakit::DemoSideSprites& side : datakit::demoSideSprites()) {
        std::string archive = "Assets\\Sides\\" + std::string(side.archive);
        // The four characters of ".xcr" are cut off before the ending is added, so Humans.xcr
        // leads to HumansVoicesen.xcr. The name is built by hand here, so it does not rest on the
        // function checked above.
        archive = archive.substr(0, archive.size() - 4) + "Voicesen.xcr";
        for (const datakit::DemoSideSprites::Unit& unit : side.units) {
            for (const char* what : {"Select1", "Select2", "Order1", "Order2", "Ready"}) {
                const std::string name = std::string(unit.code) + what + ".wav";
                EXPECT_TRUE(parseWav(entry(archive, name)).ok) << archive << " " << name;
            }
            ++units;
        }
    }
    // Without this, an empty table of sides would let the loops pass with nothing checked.
    EXPECT_GT(units, 10);
    EXPECT_TRUE(parseWav(entry("Assets\\Sides\\HumansVoicesen.xcr", "AHHXSelect4.wav")).ok) << "the hero's further voices";
    EXPECT_TRUE(parseWav(entry("Assets\\Sides\\DwarvesVoicesen.xcr", "ADHXDeathblow.wav")).ok);
    // Relies on entry() returning nothing for a name the archive lacks.
    EXPECT_TRUE(entry("Assets\\Sides\\DwarvesVoicesen.xcr", "AHWKSelect1.wav").empty()) << "each code in its own side's archive";
}

TEST_F(DemoSounds, SoundtrackNamesTracksThatTheMusicFolderHolds) {
    core::IniFile ini(16);
    ASSERT_TRUE(ini.loadIniFile(core::locateFile("Valdrekon3.ini", 2, false)));
    EXPECT_STREQ(ini.getIniValue("SOUNDTRACK", "Title", "").c_str(), "Soundtrack: Valdrekon III");
    EXPECT_STREQ(ini.getIniValue("SOUNDTRACK", "File", "").c_str(), "Valdrekon3.ini");
    EXPECT_EQ(ini.getIniInt("SOUNDTRACK", "Tracks", "0"), 3);
    std::set<std::string> tracks;
    for (const char* key : {"Intro", "Victory", "Defeat", "Ambient0", "Ambient1", "Ambient2"}) {
        SCOPED_TRACE(key);
        const std::string value = ini.getIniValue("SOUNDTRACK", key, "").c_str();
        // At least one character must follow the leading backslash, which is skipped before the
        // file is looked up.
        ASSERT_GT(value.size(), 1u);
        ASSERT_EQ(value[0], '\\') << "a name in the game folders";
        const std::string path = core::locateFile(value.c_str() + 1, 2, false);
        ASSERT_FALSE(path.empty()) << value;
        std::vector<uint8_t> mp3;
        ASSERT_TRUE(platform::readWholeFile(path, mp3));
        ASSERT_GE(mp3.size(), 2u);
        EXPECT_EQ(mp3[0], 0xFF);
        EXPECT_EQ(mp3[1] & 0xE0, 0xE0);
        // A couple of seconds at the demo's bit rate.
        EXPECT_LT(mp3.size(), static_cast<size_t>(datakit::kDemoMusicBitRate / 8 * 4));
        tracks.insert(value);
    }
    // Every key must name a track of its own; a name used twice would leave fewer than six.
    EXPECT_EQ(tracks.size(), 6u);
    // The three tracks stated above are Ambient0 to Ambient2, so a fourth must be absent and the
    // default must come back.
    EXPECT_EQ(ini.getIniValue("SOUNDTRACK", "Ambient3", "none").c_str(), std::string("none"));
}
