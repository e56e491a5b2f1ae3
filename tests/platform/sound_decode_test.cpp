/*
 * Feeds sound file images to the decoder and compares the PCM that comes out, which is interleaved
 * 16-bit stereo at 44,100 frames a second whatever the input's width, channels or rate. Images are
 * built in memory by helpers, then damaged or cut for the failure cases. Lossless inputs are
 * compared exactly, while resampled and MP3 input gets a tolerance in length or level. The last
 * test reads a file piece by piece through the streaming interface, which counts in frames where
 * the vectors count in samples.
 */
#include "datakit/wav_writer.h"
#include "platform/sound_codec.h"
#include "sound_wav_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::PcmSound;
using platform::decodeSoundImage;
using soundtest::tone;
using soundtest::wav16;
using soundtest::wav8;

namespace {

// Built from iterators, so the zero bytes of a WAV image are kept when it is written as text.
std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(SoundDecode, Pcm16StereoComesOutUnchanged) {
    std::vector<int16_t> samples;
    const auto left = tone(1000);
    for (int i = 0; i < 1000; ++i) {
        samples.push_back(left[i]);
        // The right channel is a falling ramp, unlike the tone on the left, so swapped or mixed
        // channels would show.
        samples.push_back(static_cast<int16_t>(-i));
    }
    PcmSound pcm;
    // One image supplies the pointer and an equal one the size; both temporaries live until the
    // decoder returns.
    ASSERT_TRUE(decodeSoundImage(wav16(samples, 2).data(), wav16(samples, 2).size(), pcm));
    EXPECT_EQ(pcm.samples, samples);
}

TEST(SoundDecode, MonoGoesToBothChannelsAtFullLevel) {
    const auto mono = tone(2000);
    const auto image = wav16(mono);
    PcmSound pcm;
    ASSERT_TRUE(decodeSoundImage(image.data(), image.size(), pcm));
    ASSERT_EQ(pcm.frames(), 2000u);
    for (size_t i = 0; i < 2000; ++i) {
        // Frame i sits at 2i and 2i + 1, and both hold the source value unscaled.
        ASSERT_EQ(pcm.samples[i * 2], mono[i]) << i;
        ASSERT_EQ(pcm.samples[i * 2 + 1], mono[i]) << i;
    }
}

TEST(SoundDecode, Pcm8IsCentredAndWidened) {
    const std::vector<uint8_t> bytes = {0, 64, 128, 192, 255};
    const auto image = wav8(bytes);
    PcmSound pcm;
    ASSERT_TRUE(decodeSoundImage(image.data(), image.size(), pcm));
    // Eight-bit WAV is unsigned with 128 as silence, so a byte b becomes (b - 128) * 256: 64 gives
    // -16384 and 255 gives 127 * 256 = 32512. Each value appears twice because the source is mono.
    const std::vector<int16_t> expected = {-32768, -32768, -16384, -16384, 0, 0, 16384, 16384, 32512, 32512};
    EXPECT_EQ(pcm.samples, expected);
}

TEST(SoundDecode, ImaAdpcmAndMp3) {
    PcmSound pcm;
    const auto adpcm = soundtest::adpcmHold(1234, 3);
    ASSERT_TRUE(decodeSoundImage(adpcm.data(), adpcm.size(), pcm));
    // Three blocks of 65 frames, two channels each, held at one level.
    EXPECT_EQ(pcm.samples, std::vector<int16_t>(2 * 65 * 3, 1234));

    const auto mp3 = soundtest::mp3Silence(12);
    ASSERT_TRUE(decodeSoundImage(mp3.data(), mp3.size(), pcm));
    // An MP3 frame carries 1,152 samples per channel. The range lets the decoder drop up to two of
    // the twelve frames at the ends.
    EXPECT_GE(pcm.frames(), 10u * 1152);
    EXPECT_LE(pcm.frames(), 12u * 1152);
    // Also proves that the samples of 1234 from the previous decode were replaced and not added
    // to.
    EXPECT_EQ(*std::max_element(pcm.samples.begin(), pcm.samples.end()), 0);
    EXPECT_EQ(*std::min_element(pcm.samples.begin(), pcm.samples.end()), 0);

    // Cut inside its last frame, an MP3 still gives the frames before the cut.
    const std::vector<uint8_t> cut(mp3.begin(), mp3.end() - 200);
    ASSERT_TRUE(decodeSoundImage(cut.data(), cut.size(), pcm));
    EXPECT_GE(pcm.frames(), 9u * 1152);
}

TEST(SoundDecode, TheDataKitsWaveFilesDecode) {
    datakit::WavSound sound;
    sound.sampleRate = 22050;
    sound.samples = tone(2205, 22050);
    const auto mono = datakit::wavBytes(sound);
    PcmSound pcm;
    ASSERT_TRUE(decodeSoundImage(mono.data(), mono.size(), pcm));
    // A tenth of a second: 2,205 frames at 22,050 become about 4,410 at 44,100.
    EXPECT_NEAR(double(pcm.frames()), 4410.0, 16.0);
    sound.channels = 2;
    sound.sampleRate = 44100;
    // Three interleaved stereo frames, already at the output rate, so they must come back exactly.
    sound.samples = {1, -1, 2, -2, 3, -3};
    const auto stereo = datakit::wavBytes(sound);
    ASSERT_TRUE(decodeSoundImage(stereo.data(), stereo.size(), pcm));
    EXPECT_EQ(pcm.samples, sound.samples);
}

TEST(SoundDecode, OtherRatesAreResampledTo44100) {
    const auto image = wav16(tone(11025, 22050), 1, 22050);  // half a second
    PcmSound pcm;
    ASSERT_TRUE(decodeSoundImage(image.data(), image.size(), pcm));
    EXPECT_NEAR(static_cast<double>(pcm.frames()), 22050.0, 64.0);
    // The 441 Hz tone keeps its pitch: 100 samples a period at the new rate.
    const auto expected = tone(22050);
    double error = 0;
    // Compares the steady middle and leaves out both ends. The comparison is frame by frame, so a
    // shift in time counts as error as well as a change of level.
    for (size_t i = 1000; i < 20000; ++i) error = std::max(error, std::abs(double(pcm.samples[i * 2]) - expected[i]));
    // Two percent of 16,000, that is 320 steps.
    EXPECT_LT(error, 16000 * 0.02);
}

TEST(SoundDecode, DamagedImagesGiveFalse) {
    const auto good = wav16(tone(500));
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Ends just before the format tag at offset 20.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    // The 44 header bytes are intact but no sample follows.
    cases.push_back({"no data at all", std::vector<uint8_t>(good.begin(), good.begin() + 44)});
    // Copies the good image and overwrites one little-endian field: withField(34, 24, 2) stores
    // 24, 0 at bytes 34 and 35, the sample width.
    auto withField = [&](size_t at, uint32_t value, int width) {
        auto image = good;
        for (int i = 0; i < width; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return image;
    };
    cases.push_back({"unknown format tag", withField(20, 0x7777, 2)});
    cases.push_back({"no channels", withField(22, 0, 2)});
    cases.push_back({"rate zero", withField(24, 0, 4)});
    cases.push_back({"24-bit samples", withField(34, 24, 2)});
    cases.push_back({"fmt chunk larger than the file", withField(16, 0x7FFFFFF0, 4)});
    cases.push_back({"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}});
    std::vector<uint8_t> noise(4096);
    // Computed, so the bytes are the same on each run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    cases.push_back({"noise", noise});
    for (const Case& c : cases) {
        PcmSound pcm;
        // Filled beforehand, so the check below proves that a failed decode clears the old
        // samples.
        pcm.samples = {1, 2};
        EXPECT_FALSE(decodeSoundImage(c.image.data(), c.image.size(), pcm)) << c.name;
        EXPECT_TRUE(pcm.samples.empty()) << c.name;
    }
    PcmSound pcm;
    // A null image is refused even when the size claims data.
    EXPECT_FALSE(decodeSoundImage(nullptr, 100, pcm));
}

TEST(SoundDecode, CutDataGivesTheWholeFramesThatArePresent) {
    const auto mono = tone(1000);
    auto image = wav16(mono);
    image.resize(44 + 600 * 2 + 1);  // the data chunk still claims 1,000 frames; half a frame over
    PcmSound pcm;
    ASSERT_TRUE(decodeSoundImage(image.data(), image.size(), pcm));
    ASSERT_EQ(pcm.frames(), 600u);
    for (size_t i = 0; i < 600; ++i) ASSERT_EQ(pcm.samples[i * 2], mono[i]);
}

TEST(SoundDecode, AFileStreamsInPiecesAndRewinds) {
    testsupport::TempFolder folder;
    std::vector<int16_t> samples;
    for (int16_t s : tone(10000)) {
        samples.push_back(s);
        // Half the left value, so the two channels can be told apart.
        samples.push_back(static_cast<int16_t>(s / 2));
    }
    const std::string path = folder.write("Loop.wav", asText(wav16(samples, 2)));
    auto file = platform::openSoundFile(path.c_str());
    ASSERT_TRUE(file);
    std::vector<int16_t> read;
    // 10,000 frames are twelve pieces of 777 and a last one of 676, so a short read is covered
    // too.
    std::vector<int16_t> piece(2 * 777);
    // read() returns frames, hence got * 2 samples.
    for (int got; (got = file->read(piece.data(), 777)) > 0;) read.insert(read.end(), piece.begin(), piece.begin() + got * 2);
    EXPECT_EQ(read, samples);
    // The end is stable: asking again still gives 0 until a rewind.
    EXPECT_EQ(file->read(piece.data(), 777), 0);
    ASSERT_TRUE(file->rewind());
    ASSERT_EQ(file->read(piece.data(), 777), 777);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), samples.begin()));

    EXPECT_FALSE(platform::openSoundFile((folder / "Missing.wav").c_str()));
    EXPECT_FALSE(platform::openSoundFile(folder.write("Text.wav", "not a sound").c_str()));
    EXPECT_FALSE(platform::openSoundFile(nullptr));
}
