// The output library used from several threads at once while its service thread runs and the
// loopback renders: voices come and go, streams open, play and close, and sample images are
// swapped and forgotten under playing samples. Run it under the sanitizers ("test" and "tsan").
#include "platform/sound_library.h"
#include "sound_wav_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using soundtest::tone;
using soundtest::wav16;

TEST(SoundStress, VoicesStreamsAndImageSwapsWhileTheMixRuns) {
    testsupport::TempFolder folder;
    const auto streamImage = wav16(tone(3000));
    const std::string streamPath = folder.write("Loop.wav", std::string(streamImage.begin(), streamImage.end()));

    auto library = platform::makeOutputSoundLibrary({true});
    platform::SoundLibrary& out = *library;
    ASSERT_TRUE(out.startup());
    ASSERT_TRUE(out.openOutput(44100, 2, 16));
    out.setProviderPreference(1, platform::kEnvironmentAttribute, 12);

    std::atomic<bool> running{true};
    std::atomic<int> rounds{0};
    auto valid = [](int32_t status) {
        return status == platform::kSoundFree || status == platform::kSoundDone || status == platform::kSoundPlaying ||
               status == platform::kSoundStopped;
    };
    std::atomic<bool> statusesValid{true};

    // Voices: short sounds on fresh and reused handles, with volume, pan, pause and loops.
    std::thread voices([&] {
        const auto click = wav16(tone(441, 44100, 8000));
        std::vector<platform::SampleHandle> held;
        for (int i = 0; running; ++i) {
            const auto s = out.allocateSample();
            if (s != 0) {
                out.initSample(s);
                out.setSampleFile(s, ".wav", click.data(), static_cast<int32_t>(click.size()));
                out.setSampleVolume(s, i % 160);
                out.setSamplePan(s, (i * 37) % 140 - 6);
                out.setSampleLoopCount(s, i % 4);
                out.startSample(s);
                if (i % 3 == 0) out.stopSample(s);
                if (i % 5 == 0) out.resumeSample(s);
                held.push_back(s);
            }
            if (held.size() > 12) {
                statusesValid = statusesValid && valid(out.sampleStatus(held.front()));
                out.endSample(held.front());
                out.releaseSample(held.front());
                held.erase(held.begin());
            }
            out.serve();
            ++rounds;
        }
        for (auto s : held) out.releaseSample(s);
    });

    // Streams and image swaps: each new image replaces the old one under a playing sample.
    std::thread streams([&] {
        std::unique_ptr<std::vector<uint8_t>> image;
        const auto sample = out.allocateSample();
        for (int i = 0; running; ++i) {
            const auto stream = out.openStream(streamPath.c_str());
            out.setStreamLoopCount(stream, i % 3);
            out.setStreamPan(stream, i % 128);
            out.startStream(stream);
            if (i % 2) out.pauseStream(stream, true);
            statusesValid = statusesValid && valid(out.streamStatus(stream));

            auto next = std::make_unique<std::vector<uint8_t>>(wav16(tone(500 + i % 7 * 100, 44100, 1000 + i % 9 * 1000)));
            out.setSampleFile(sample, ".wav", next->data(), static_cast<int32_t>(next->size()));
            out.setSampleLoopCount(sample, 0);
            out.startSample(sample);
            if (image) out.forgetImage(image->data());
            image = std::move(next);
            statusesValid = statusesValid && valid(out.sampleStatus(sample));

            out.closeStream(stream);
            ++rounds;
        }
        if (image) out.forgetImage(image->data());
        out.releaseSample(sample);
    });

    // About a second of mix, rendered in pieces while the threads work.
    std::vector<int16_t> mix(2 * 441);
    for (int piece = 0; piece < 100; ++piece) ASSERT_TRUE(platform::renderLoopback(out, mix.data(), 441));
    while (rounds < 200) ASSERT_TRUE(platform::renderLoopback(out, mix.data(), 441));
    running = false;
    voices.join();
    streams.join();
    EXPECT_TRUE(statusesValid);

    // Everything let go: the mix falls silent once the reverb has died away.
    for (int piece = 0; piece < 400; ++piece) ASSERT_TRUE(platform::renderLoopback(out, mix.data(), 441));
    int loudest = 0;
    for (int16_t v : mix) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_LE(loudest, 4);
    out.shutdown();
    int16_t none[2];
    EXPECT_FALSE(platform::renderLoopback(out, none, 1));
}
