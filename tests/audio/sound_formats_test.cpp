// One tone written by the data kit in every format the game reads, decoded by the sound library:
// each copy must come back as the tone, within the format's own loss. 16-bit PCM is exact to the
// output's rounding; 8-bit PCM loses the low byte; IMA ADPCM follows within a few per cent of the
// peak; MP3 comes back after its encoder's delay (found by alignment) within a tenth of the peak
// as root mean square.
#include "datakit/wav_writer.h"
#include "platform/sound_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kLevel = 0.5;

datakit::ToneShape tone(datakit::WavEncoding encoding) {
    datakit::ToneShape shape;
    shape.frequency = 440.0;
    shape.seconds = 0.5;
    shape.level = kLevel;
    shape.sampleRate = kRate;
    shape.encoding = encoding;
    return shape;
}

// Root mean square of (decoded left channel - tone) over frames [from, to) of the tone, with the
// decoded frames shifted by `delay`, as a fraction of full scale.
double rmsError(const platform::PcmSound& decoded, const datakit::ToneShape& shape, int delay, int from, int to) {
    double sum = 0;
    int n = 0;
    for (int i = from; i < to; ++i) {
        const size_t at = static_cast<size_t>(i + delay) * platform::kSoundChannels;
        if (at >= decoded.samples.size()) break;
        const double d = decoded.samples[at] / 32768.0 - datakit::toneValue(shape, i);
        sum += d * d;
        ++n;
    }
    return n ? std::sqrt(sum / n) : 1.0;
}

struct FormatCase {
    const char* name;
    datakit::WavEncoding encoding;
    double tolerance;  // root mean square error, a fraction of full scale
};

TEST(SoundFormats, EachCopyOfTheToneDecodesWithinItsFormatsLoss) {
    const FormatCase cases[] = {
        {"16-bit PCM", datakit::WavEncoding::Pcm16, 0.0005},
        {"8-bit PCM", datakit::WavEncoding::Pcm8, 0.006},
        {"IMA ADPCM", datakit::WavEncoding::ImaAdpcm, 0.02},
    };
    for (const FormatCase& c : cases) {
        const datakit::ToneShape shape = tone(c.encoding);
        const std::vector<uint8_t> image = datakit::wavBytes(datakit::toneSound(shape));
        platform::PcmSound decoded;
        ASSERT_TRUE(platform::decodeSoundImage(image.data(), image.size(), decoded)) << c.name;
        const int frames = static_cast<int>(shape.seconds * kRate);
        EXPECT_GE(decoded.frames(), static_cast<size_t>(frames)) << c.name;
        EXPECT_LT(rmsError(decoded, shape, 0, 0, frames), c.tolerance) << c.name;
        // Mono reaches both channels alike.
        EXPECT_EQ(decoded.samples[2 * 1000], decoded.samples[2 * 1000 + 1]) << c.name;
    }
}

TEST(SoundFormats, AnMp3CopyComesBackAfterTheEncodersDelay) {
    datakit::ToneShape shape = tone(datakit::WavEncoding::Pcm16);
    shape.channels = 2;
    const datakit::WavSound sound = datakit::toneSound(shape);
    platform::PcmSound pcm;
    pcm.samples = sound.samples;
    std::vector<uint8_t> mp3;
    ASSERT_TRUE(platform::encodeMp3(pcm, 128000, mp3));
    platform::PcmSound decoded;
    ASSERT_TRUE(platform::decodeSoundImage(mp3.data(), mp3.size(), decoded));
    const int frames = static_cast<int>(shape.seconds * kRate);
    // The encoder's delay: the shift that fits the middle of the tone best.
    int best = 0;
    double bestError = 1.0;
    for (int delay = 0; delay <= 3000; ++delay) {
        const double e = rmsError(decoded, shape, delay, frames / 4, frames / 4 + 2000);
        if (e < bestError) {
            bestError = e;
            best = delay;
        }
    }
    EXPECT_LT(rmsError(decoded, shape, best, frames / 10, frames * 9 / 10), 0.1 * kLevel) << "delay " << best;
}

TEST(SoundFormats, DamagedCopiesDecodeToNothing) {
    const std::vector<uint8_t> good = datakit::wavBytes(datakit::toneSound(tone(datakit::WavEncoding::ImaAdpcm)));
    std::vector<uint8_t> header(good.begin(), good.begin() + 30);  // cut inside the format chunk
    platform::PcmSound decoded;
    EXPECT_FALSE(platform::decodeSoundImage(header.data(), header.size(), decoded));
    EXPECT_TRUE(decoded.samples.empty());
    const uint8_t noise[64] = {0x12, 0x34, 0x56};
    EXPECT_FALSE(platform::decodeSoundImage(noise, sizeof noise, decoded));
}

}  // namespace

// The sets over the real engine and the demo's effects archive: the interface and screen sets
// load every file they name, take their voices, and a forced reload leaves as many entries.
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_sound_writer.h"
#include "support/recording_sound_library.h"

namespace {

TEST(SoundSetsOverTheEngine, TheDemoEffectsLoadIntoTheBankAndTheVoicesPlayThem) {
    testsupport::SoundRig rig;
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", datakit::archiveFileBytes(datakit::soundArchiveEntries(datakit::demoEffectSounds()))));
    audio::SoundEngine& engine = rig.makeEngine();
    audio::resetSoundSets();
    audio::setSoundSetEngine(nullptr);
    ASSERT_TRUE(audio::loadInterfaceSounds(true));
    ASSERT_TRUE(audio::loadScreenSounds(true));
    const int loaded = engine.bankEntriesInUse();
    EXPECT_EQ(loaded, 11) << "ids 0, 3, 21 and 4, 5, 6, 9, 10, 19, 1, 2";
    const audio::InterfaceVoices& voices = audio::interfaceVoices();
    for (int position : {audio::kClickVoice, audio::kErrorVoice, audio::kBoomVoice, audio::kScreenClickVoice, audio::kPageTurnVoice}) {
        ASSERT_GE(voices[position], 0) << position;
        EXPECT_EQ(engine.playVoice(voices[position], 0, 0), 0) << position;
    }
    ASSERT_TRUE(audio::loadInterfaceSounds(true));
    ASSERT_TRUE(audio::loadScreenSounds(true));
    EXPECT_EQ(engine.bankEntriesInUse(), loaded) << "a forced reload takes no second entry";
    audio::unloadScreenSounds();
    audio::unloadInterfaceSounds();
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
    audio::resetSoundSets();
}

}  // namespace
