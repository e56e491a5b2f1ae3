// The weather's generated sounds: plain 16-bit PCM wave files (mono or stereo at any rate), the
// rain loop that runs into its own start, and thunder claps that grow longer and louder with
// their strength, at the game paths the weather opens, the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datakit/wav_writer.h"
#include "datakit/weather_sound_writer.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

using datakit::WavSound;

// A wave file read back field by field.
struct ReadWav {
    std::string riff, wave, fmt, data;
    uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<int16_t> samples;
    bool failed = true;
};
ReadWav readWav(const std::vector<uint8_t>& bytes) {
    ReadWav w;
    platform::ByteReader in(bytes.data(), bytes.size());
    auto tag = [&] {
        char t[4] = {};
        in.bytes(t, 4);
        return std::string(t, 4);
    };
    w.riff = tag();
    w.riffSize = in.u32();
    w.wave = tag();
    w.fmt = tag();
    w.fmtSize = in.u32();
    w.format = in.u16();
    w.channels = in.u16();
    w.rate = in.u32();
    w.byteRate = in.u32();
    w.blockAlign = in.u16();
    w.bits = in.u16();
    w.data = tag();
    w.dataSize = in.u32();
    for (uint32_t i = 0; i < w.dataSize / 2; ++i) w.samples.push_back(in.i16());
    w.failed = in.failed();
    return w;
}

TEST(WavWriter, WritesTheHeaderAndTheSamplesOfEachLayout) {
    struct Case {
        int channels, rate;
        std::vector<int16_t> samples;
    };
    for (const Case& c : {Case{1, 22050, {1, -2, 32767, -32768}}, Case{2, 44100, {5, -5, 300, -300}}, Case{1, 8000, {}}}) {
        SCOPED_TRACE(c.channels);
        const std::vector<uint8_t> bytes = datakit::wavBytes({c.channels, c.rate, c.samples});
        ASSERT_EQ(bytes.size(), datakit::kWavHeaderBytes + 2 * c.samples.size());
        const ReadWav w = readWav(bytes);
        EXPECT_FALSE(w.failed);
        EXPECT_EQ(w.riff, "RIFF");
        EXPECT_EQ(w.riffSize, bytes.size() - 8);
        EXPECT_EQ(w.wave, "WAVE");
        EXPECT_EQ(w.fmt, "fmt ");
        EXPECT_EQ(w.fmtSize, 16u);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(w.byteRate, static_cast<uint32_t>(c.rate * c.channels * 2));
        EXPECT_EQ(w.blockAlign, c.channels * 2);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.data, "data");
        EXPECT_EQ(w.samples, c.samples);
    }
}

TEST(WavWriter, RefusesWhatTheFormatCannotHold) {
    for (const WavSound& sound : {WavSound{0, 22050, {1}}, WavSound{3, 22050, {1, 2, 3}}, WavSound{1, 0, {1}},
                                  WavSound{2, 22050, {1, 2, 3}}, WavSound{2, 2000000000, {1, 2}}}) {
        EXPECT_TRUE(datakit::wavBytes(sound).empty()) << sound.channels << " channels at " << sound.sampleRate;
        EXPECT_FALSE(datakit::writeWavFile("never.wav", sound));
    }
}

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(WeatherSounds, TheDemoSetHoldsTheRainLoopAndSixClapsAtTheWeathersPaths) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(datakit::writeDemoWeatherSounds(folder.path()));

    const auto readBack = [&](const std::string& gamePath) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(platform::readWholeFile(folder.path() + "/" + gamePath, bytes)) << gamePath;
        const ReadWav w = readWav(bytes);
        EXPECT_FALSE(w.failed) << gamePath;
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, static_cast<uint32_t>(datakit::kWeatherSoundRate));
        EXPECT_EQ(w.bits, 16);
        return w.samples;
    };

    // The rain: about two seconds, and the step from its end back to its start is no larger than
    // the steps inside it.
    const std::vector<int16_t> rain = readBack("SoundFX\\WEATHER\\Rain.wav");
    ASSERT_GE(rain.size(), static_cast<size_t>(datakit::kWeatherSoundRate * 3 / 2));
    int largestStep = 0;
    for (size_t i = 1; i < rain.size(); ++i) largestStep = std::max(largestStep, std::abs(rain[i] - rain[i - 1]));
    EXPECT_LE(std::abs(rain.front() - rain.back()), largestStep);
    EXPECT_GT(peakOf(rain), 1000);

    // The claps, opened by the name the lightning builds: stronger is longer and louder, and no
    // sample is clipped.
    for (int variant = 1; variant <= 2; ++variant) {
        size_t lastLength = 0;
        int lastPeak = 0;
        for (const char* letter : {"L", "M", "H"}) {
            SCOPED_TRACE(std::string(letter) + std::to_string(variant));
            const std::vector<int16_t> clap =
                readBack(std::string("SoundFX\\Weather\\Lightning") + letter + std::to_string(variant) + ".wav");
            EXPECT_GT(clap.size(), lastLength);
            EXPECT_GT(peakOf(clap), lastPeak);
            EXPECT_LT(peakOf(clap), 32767);
            lastLength = clap.size();
            lastPeak = peakOf(clap);
        }
    }
    EXPECT_NE(datakit::thunderSound(1, 1).samples, datakit::thunderSound(1, 2).samples);

    // Another run writes the same bytes.
    testsupport::TempFolder again;
    ASSERT_TRUE(datakit::writeDemoWeatherSounds(again.path()));
    std::vector<unsigned char> first, second;
    for (const std::string& path : {std::string(datakit::kRainSoundPath), datakit::thunderSoundPath(2, 2)}) {
        ASSERT_TRUE(platform::readWholeFile(folder.path() + "/" + path, first));
        ASSERT_TRUE(platform::readWholeFile(again.path() + "/" + path, second));
        EXPECT_EQ(first, second) << path;
    }
}

}  // namespace
