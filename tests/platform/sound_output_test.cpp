// The output library played into its loopback device and checked sample by sample.
#include "platform/sound_library.h"
#include "sound_wav_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using platform::SoundLibrary;
using soundtest::tone;
using soundtest::wav16;

namespace {

// The loopback's 16-bit output is dithered: silence and exact values are within a few steps.
constexpr int kNoise = 4;

// Rendered output as interleaved stereo: frame f has its left value at 2f and its right at 2f + 1.
// Channel arguments are 0 for left and 1 for right.
struct Mix {
    std::vector<int16_t> samples;
    int left(size_t frame) const { return samples[frame * 2]; }
    int right(size_t frame) const { return samples[frame * 2 + 1]; }
    size_t frames() const { return samples.size() / 2; }
    // Largest value of one channel over [from, to).
    int peak(int channel, size_t from, size_t to) const {
        int most = 0;
        // Widened to int before abs, so -32768 gives 32768 and does not overflow.
        for (size_t i = from; i < to; ++i) most = std::max(most, std::abs(int(samples[i * 2 + channel])));
        return most;
    }
};

// Owns an output library whose device is read by the test instead of being heard. A constructor
// cannot use ASSERT, so it records the outcome and each test has to check ok() before going on.
class Loopback {
public:
    Loopback() : library_(platform::makeOutputSoundLibrary({true})) {
        // The output is opened only if startup succeeded, in 16-bit stereo at 44,100.
        ok_ = library_->startup() && library_->openOutput(44100, 2, 16);
    }
    ~Loopback() { library_->shutdown(); }
    bool ok() const { return ok_; }
    SoundLibrary& operator*() { return *library_; }
    SoundLibrary* operator->() { return library_.get(); }

    // Pulls the next frames out of the mixer. Each call goes on where the last one ended and sound
    // advances only by rendering, so tests need no sleeping and can count exact frames.
    Mix render(int frames) {
        Mix mix;
        mix.samples.resize(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(platform::renderLoopback(*library_, mix.samples.data(), frames));
        return mix;
    }

    // A sample playing `image` (mono 16-bit WAV), set up but not started.
    platform::SampleHandle sample(const std::vector<uint8_t>& image, int volume = 127, int pan = 64, int loops = 1) {
        // The image may be a temporary, as several tests pass one, so the library must have taken
        // what it needs by the time setSampleFile returns. Pan 0 is left only, 127 right only and
        // 64 the middle; a loop count of 0 repeats until stopped.
        const platform::SampleHandle s = library_->allocateSample();
        EXPECT_NE(s, 0);
        library_->initSample(s);
        EXPECT_TRUE(library_->setSampleFile(s, ".wav", image.data(), static_cast<int32_t>(image.size())));
        library_->setSampleVolume(s, volume);
        library_->setSamplePan(s, pan);
        library_->setSampleLoopCount(s, loops);
        return s;
    }

private:
    std::unique_ptr<SoundLibrary> library_;
    bool ok_ = false;
};

// How far a channel strays from the tone scaled by `gain`, over [from, to) with the tone's
// frame `start` at `from`.
int deviation(const Mix& mix, int channel, const std::vector<int16_t>& source, double gain, size_t from, size_t to,
              size_t start = 0) {
    // The source index wraps, so one pass of the wave serves for looped playback too. With start
    // 1024 and from 0, output frame 10 is compared with source frame 1034, taken modulo the source
    // length. The result is the worst single frame in steps of the 16-bit range, to be held
    // against the noise limit.
    int worst = 0;
    for (size_t i = from; i < to; ++i) {
        const double expected = gain * source[(start + i - from) % source.size()];
        worst = std::max(worst, int(std::lround(std::abs(mix.samples[i * 2 + channel] - expected))));
    }
    return worst;
}

}  // namespace

TEST(SoundOutput, PanAndVolumeFollowTheStatedLaws) {
    const auto wave = tone(4410);
    const auto image = wav16(wave);
    struct Case {
        int volume, pan;
        double left, right;  // expected gains
    };
    // About 0.707 for each side, which keeps the summed power at 1.
    const double centre = std::cos(3.14159265358979 / 4);
    // Pan turns an angle whose cosine is the left gain and whose sine is the right. 64 stands for
    // 45 degrees, so pan 32 is half of that, 22.5 degrees, with gains of about 0.924 and 0.383.
    // Volume is linear, so 64 gives 64 / 127, about 0.504.
    const Case cases[] = {
        {127, 0, 1.0, 0.0},           // left only
        {127, 127, 0.0, 1.0},         // right only
        {127, 64, centre, centre},    // equal power in the middle
        {64, 0, 64.0 / 127, 0.0},     // volume 64 is about half of 127
        {300, -20, 1.0, 0.0},         // clamped to 127 and 0
        {0, 64, 0.0, 0.0},            // silent
        {127, 500, 0.0, 1.0},         // clamped to 127
        {127, 32, std::cos(0.25 * 1.5707963267948966), std::sin(0.25 * 1.5707963267948966)},
    };
    for (const Case& c : cases) {
        // A new library for each case, so no earlier sample is still in the mix.
        Loopback out;
        ASSERT_TRUE(out.ok());
        const auto s = out.sample(image, c.volume, c.pan, 0);
        out->startSample(s);
        const Mix mix = out.render(4410);
        const std::string at = "volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan);
        EXPECT_LE(deviation(mix, 0, wave, c.left, 0, mix.frames()), kNoise) << at;
        EXPECT_LE(deviation(mix, 1, wave, c.right, 0, mix.frames()), kNoise) << at;
        // The volume read back is the clamped one, not the number passed in.
        EXPECT_EQ(out->sampleVolume(s), std::clamp(c.volume, 0, 127)) << at;
    }
}

TEST(SoundOutput, LoopCountPlaysThatOftenThenIsDone) {
    Loopback out;
    ASSERT_TRUE(out.ok());
    const auto wave = tone(3000);
    const auto s = out.sample(wav16(wave), 127, 0, 3);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundStopped);
    out->startSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundPlaying);
    // Three passes of 3,000 frames, then 4,000 more that must be silent.
    const Mix mix = out.render(3 * 3000 + 4000);
    EXPECT_LE(deviation(mix, 0, wave, 1.0, 0, 9000), kNoise);
    EXPECT_LE(mix.peak(0, 9000, mix.frames()), kNoise);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundDone);

    // Started again it plays from the start; ended early it is done and silent.
    out->setSampleLoopCount(s, 0);
    out->startSample(s);
    // Beyond three passes, so the former count of 3 would have ended it at frame 9,000.
    const Mix again = out.render(10000);
    EXPECT_LE(deviation(again, 0, wave, 1.0, 0, 10000), kNoise);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundPlaying);
    out->endSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundDone);
    EXPECT_LE(out.render(1000).peak(0, 0, 1000), kNoise);
}

TEST(SoundOutput, LongLoopCountsOfShortSoundsAreToppedUp) {
    Loopback out;
    ASSERT_TRUE(out.ok());
    const auto wave = tone(100);  // one period: half a second holds 221 copies
    // 600 passes are more than twice the 221 copies, so the queue has to be refilled while
    // playing.
    const auto s = out.sample(wav16(wave), 127, 0, 600);
    out->startSample(s);
    const Mix mix = out.render(600 * 100 + 2000);
    // A copy is exactly one period, so one too few would not disturb the wave at the join. It
    // would show as silence in the last 100 frames here, and one too many as sound after frame
    // 60,000 in the next check.
    EXPECT_LE(deviation(mix, 0, wave, 1.0, 0, 60000), kNoise);
    EXPECT_LE(mix.peak(0, 60000, mix.frames()), kNoise);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundDone);
}

TEST(SoundOutput, PauseHoldsThePlaceAndResumeGoesOn) {
    Loopback out;
    ASSERT_TRUE(out.ok());
    const auto wave = tone(20000);
    const auto s = out.sample(wav16(wave), 127, 0, 1);
    out->resumeSample(s);  // never started: nothing to resume
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundStopped);
    EXPECT_LE(out.render(500).peak(0, 0, 500), kNoise);

    out->startSample(s);
    const Mix first = out.render(1024);
    out->stopSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundStopped);
    // Time passes while paused, and none of it may be taken from the sound.
    const Mix paused = out.render(2048);
    out->resumeSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundPlaying);
    const Mix rest = out.render(4096);
    EXPECT_LE(deviation(first, 0, wave, 1.0, 0, 1024), kNoise);
    EXPECT_LE(paused.peak(0, 0, 2048), kNoise);
    // Must go on at frame 1,024. That is no multiple of the tone's 100-frame period, so a restart
    // from 0, or a jump ahead by the 2,048 paused frames, would be out of phase and fail.
    EXPECT_LE(deviation(rest, 0, wave, 1.0, 0, 4096, 1024), kNoise);
}

TEST(SoundOutput, ForgettingAnImageSilencesItsSamplesAndItsAddressDecodesAnew) {
    Loopback out;
    ASSERT_TRUE(out.ok());
    const auto loud = tone(4000);
    auto image = wav16(loud);
    // One sample goes hard left and the other hard right, so each can be checked alone in its own
    // channel.
    const auto a = out.sample(image, 127, 0, 0);
    const auto b = out.sample(image, 127, 127, 0);  // the same image, decoded once, shared
    out->startSample(a);
    out->startSample(b);
    const Mix both = out.render(2000);
    EXPECT_LE(deviation(both, 0, loud, 1.0, 0, 2000), kNoise);
    EXPECT_LE(deviation(both, 1, loud, 1.0, 0, 2000), kNoise);

    // Images are known by address. Forgetting one ends each sample that plays it, which the owner
    // needs before the memory is reused.
    out->forgetImage(image.data());
    EXPECT_EQ(out->sampleStatus(a), platform::kSoundDone);
    EXPECT_EQ(out->sampleStatus(b), platform::kSoundDone);
    EXPECT_LE(out.render(1000).peak(0, 0, 1000), kNoise);
    out->startSample(a);  // no image any more: nothing starts
    EXPECT_EQ(out->sampleStatus(a), platform::kSoundDone);

    // New bytes at the same address and size (with or without forgetting) are a new sound.
    const auto quiet = tone(4000, 44100, 4000);
    const auto quietImage = wav16(quiet);
    // Both tones have 4,000 frames, so the new image fits the old buffer exactly; address and size
    // stay the same and only the content differs.
    std::copy(quietImage.begin(), quietImage.end(), image.begin());
    ASSERT_TRUE(out->setSampleFile(a, ".wav", image.data(), static_cast<int32_t>(image.size())));
    out->startSample(a);
    // Pan and volume set earlier still hold, since only the file was replaced.
    EXPECT_LE(deviation(out.render(1000), 0, quiet, 1.0, 0, 1000), kNoise);
    const auto loudImage = wav16(loud);
    std::copy(loudImage.begin(), loudImage.end(), image.begin());
    // WAV bytes under an .mp3 suffix: the content decides how they are decoded. This time the
    // image was not forgotten first, so the change has to be noticed from the bytes.
    ASSERT_TRUE(out->setSampleFile(a, ".mp3", image.data(), static_cast<int32_t>(image.size())));
    out->startSample(a);
    EXPECT_LE(deviation(out.render(1000), 0, loud, 1.0, 0, 1000), kNoise);
}

TEST(SoundOutput, SampleStatusesAndRefusals) {
    Loopback out;
    ASSERT_TRUE(out.ok());
    const auto s = out->allocateSample();
    ASSERT_NE(s, 0);
    // A handle that has been allocated but has no sound yet still counts as free.
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundFree);
    const std::vector<uint8_t> junk(100, 0x55);
    EXPECT_FALSE(out->setSampleFile(s, ".wav", junk.data(), 100));
    EXPECT_FALSE(out->setSampleFile(s, ".wav", nullptr, 100));
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundFree);
    // Starting without a sound is ignored and leaves the status alone.
    out->startSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundFree);
    out->releaseSample(s);
    EXPECT_EQ(out->sampleStatus(s), platform::kSoundFree);
    // A released handle answers 0 and does not fail.
    EXPECT_EQ(out->sampleVolume(s), 0);

    // The mixer channel count caps the handles, samples and streams together.
    Loopback capped;
    capped->setMixerChannels(2);
    // The fixture has already opened the output; it is opened again here after the cap is set.
    ASSERT_TRUE(capped->openOutput(44100, 2, 16));
    const auto first = capped->allocateSample();
    const auto second = capped->allocateSample();
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(capped->allocateSample(), 0);
    // Releasing a handle makes room under the cap for a new one.
    capped->releaseSample(first);
    EXPECT_NE(capped->allocateSample(), 0);

    // Made without the loopback option, so there is nothing to render from.
    auto device = platform::makeOutputSoundLibrary({});
    int16_t buffer[4];
    EXPECT_FALSE(platform::renderLoopback(*device, buffer, 2));
    EXPECT_EQ(device->allocateSample(), 0);  // no output opened
    Loopback wrongFormat;
    // The constructor had opened a valid output, but after this refused format rendering fails
    // too.
    EXPECT_FALSE(wrongFormat->openOutput(44100, 1, 8));
    EXPECT_FALSE(platform::renderLoopback(*wrongFormat, buffer, 2));
}

TEST(SoundOutput, AStreamPlaysItsFileAndLoops) {
    testsupport::TempFolder folder;
    // The length is no multiple of the 100-frame period, so each loop join has a phase jump of its
    // own, and a pass that is lost or cut short shows up as a deviation.
    const auto wave = tone(11025);  // crosses several stream buffers
    const auto image = wav16(wave);
    folder.write("Rain.wav", std::string(image.begin(), image.end()));
    Loopback out;
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->openStream((folder / "Missing.wav").c_str()), 0);
    const auto stream = out->openStream((folder / "rain.WAV").c_str());  // found without regard to case
    ASSERT_NE(stream, 0);
    EXPECT_EQ(out->streamStatus(stream), platform::kSoundStopped);
    out->setStreamLoopCount(stream, 2);
    out->setStreamPan(stream, 127);
    // Pan and volume are set before the start, so they must hold from the first frame. With pan
    // 127 the signal is expected on the right alone.
    out->setStreamVolume(stream, 64);
    EXPECT_EQ(out->streamVolume(stream), 64);
    out->startStream(stream);
    EXPECT_EQ(out->streamStatus(stream), platform::kSoundPlaying);
    const Mix mix = out.render(2 * 11025 + 3000);
    EXPECT_LE(deviation(mix, 1, wave, 64.0 / 127, 0, 2 * 11025), kNoise);
    EXPECT_LE(mix.peak(0, 0, mix.frames()), kNoise);
    // Two passes end at frame 22,050, and the rest must be quiet.
    EXPECT_LE(mix.peak(1, 2 * 11025, mix.frames()), kNoise);
    EXPECT_EQ(out->streamStatus(stream), platform::kSoundDone);

    // For ever, paused in the middle, and closed.
    out->setStreamLoopCount(stream, 0);
    out->setStreamPan(stream, 0);
    out->setStreamVolume(stream, 127);
    out->startStream(stream);
    // Five whole passes, more than the two allowed earlier.
    const Mix looping = out.render(5 * 11025);
    EXPECT_LE(deviation(looping, 0, wave, 1.0, 0, looping.frames()), kNoise);
    out->pauseStream(stream, true);
    EXPECT_EQ(out->streamStatus(stream), platform::kSoundStopped);
    EXPECT_LE(out.render(3000).peak(0, 0, 3000), kNoise);
    out->pauseStream(stream, false);
    // 5 * 11,025 wraps to source frame 0, so the stream is expected to resume at the start of a
    // new pass.
    EXPECT_LE(deviation(out.render(3000), 0, wave, 1.0, 0, 3000, 5 * 11025), kNoise);
    // Closing frees the handle and leaves nothing of the stream in the mix.
    out->closeStream(stream);
    EXPECT_EQ(out->streamStatus(stream), platform::kSoundFree);
    EXPECT_LE(out.render(1000).peak(0, 0, 1000), kNoise);
}

TEST(SoundOutput, EnvironmentsLeaveAReverbTailAndEffectVolumeZeroNone) {
    const auto wave = tone(2205);  // 50 ms
    const auto image = wav16(wave);
    // Energy after the dry sound has ended: from 20 ms past its end to half a second.
    auto tailAfter = [&](auto choose) {
        // Each call renders one short sound with its own library, so no tail carries over from one
        // setting to the next.
        Loopback out;
        EXPECT_TRUE(out.ok());
        const auto providers = out->providers();
        EXPECT_EQ(providers.size(), 1u);
        if (providers.empty()) return -1;
        const auto provider = providers[0].handle;
        EXPECT_TRUE(out->openProvider(provider));
        // Starts at -1 so that an answer can be told from a call that left it untouched.
        int32_t value = -1;
        out->providerAttribute(provider, platform::kEnvironmentAttribute, value);
        EXPECT_NE(value, -1);  // the device renders environments
        // The setting under test is applied before the sample starts.
        choose(*out, provider);
        const auto s = out.sample(image, 127, 64, 1);
        out->startSample(s);
        const Mix mix = out.render(22050);
        // The louder of the two channels from frame 3,087 on: 2,205 frames of sound and 882 more,
        // 20 ms at 44,100. What remains there can only come from the environment.
        return std::max(mix.peak(0, 2205 + 882, 22050), mix.peak(1, 2205 + 882, 22050));
    };
    using platform::kEffectVolumePreference;
    using platform::kEnvironmentAttribute;
    const int hallway = tailAfter([](SoundLibrary& l, int p) { l.setProviderPreference(p, kEnvironmentAttribute, 12); });
    // Same environment as above, so the effect volume of 0 is the only reason for the missing
    // tail.
    const int closed = tailAfter([](SoundLibrary& l, int p) {
        l.setProviderPreference(p, kEnvironmentAttribute, 12);
        l.setProviderPreference(p, kEffectVolumePreference, 0);
    });
    const int unchosen = tailAfter([](SoundLibrary&, int) {});
    // A number the library does not know must act like no choice at all.
    const int unknown = tailAfter([](SoundLibrary& l, int p) { l.setProviderPreference(p, kEnvironmentAttribute, 99); });
    EXPECT_GT(hallway, 200);
    EXPECT_LE(closed, kNoise);
    EXPECT_LE(unchosen, kNoise);
    EXPECT_LE(unknown, kNoise);

    // The provider answers the environment it renders.
    Loopback out;
    ASSERT_TRUE(out.ok());
    out->setProviderPreference(1, kEnvironmentAttribute, 22);
    int32_t value = -1;
    out->providerAttribute(1, kEnvironmentAttribute, value);
    EXPECT_EQ(value, 22);
    // Reset so that the 22 from provider 1 cannot pass for an answer: an unknown provider has to
    // leave the variable as it was.
    value = -1;
    out->providerAttribute(2, kEnvironmentAttribute, value);
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(out->openProvider(2));
}
