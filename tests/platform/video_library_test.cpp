// The video library on videos its own encoder writes: exact pixels in both 16-bit formats from a
// file and from memory, frame timing by the platform clock, going back to the start, clipping
// into a surface, refusing what is not a video, and the sound track reaching the sound output.
#include "platform/video_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"

namespace {

using platform::VideoPixels;

struct Rgb {
    uint8_t r, g, b;
};

// Frame k (0-based) is filled with kColours[k % 4]; a 4 x 4 marker square of kMarker sits at
// (2 + 3k, 1 + 2k).
constexpr std::array<Rgb, 4> kColours = {{{200, 16, 40}, {8, 240, 96}, {64, 32, 255}, {255, 255, 255}}};
// Differs from every fill colour in both packed formats: 0x0400 as 565 and 0x0200 as 555, since
// red 1 and blue 7 lose all their bits.
constexpr Rgb kMarker = {1, 130, 7};

// Frame 3 has its marker at columns 11 to 14 and rows 7 to 10. Later frames of a small video may
// push it over the edge; it is then simply cut off, because only pixels inside the picture are
// asked about.
bool inMarker(int frame, int x, int y) {
    const int mx = 2 + 3 * frame, my = 1 + 2 * frame;
    return x >= mx && x < mx + 4 && y >= my && y < my + 4;
}

Rgb expected(int frame, int x, int y) { return inMarker(frame, x, y) ? kMarker : kColours[size_t(frame) % kColours.size()]; }

// Does not check its arguments: zero frames or a zero rate yield an input that the encoder has to
// refuse, which one test relies on.
platform::VideoEncodeInput fixtureVideo(int width, int height, int frames, int fps = 10) {
    platform::VideoEncodeInput input;
    input.width = width;
    input.height = height;
    input.framesPerSecond = fps;
    for (int k = 0; k < frames; ++k) {
        platform::VideoEncodeFrame frame;
        frame.rgb.resize(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb c = expected(k, x, y);
                // Three bytes a pixel with no padding between rows, so the buffer is exactly width
                // * height * 3 bytes.
                uint8_t* p = frame.rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        input.frames.push_back(std::move(frame));
    }
    return input;
}

std::vector<uint8_t> encode(const platform::VideoEncodeInput& input) {
    std::vector<uint8_t> image;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a failure the caller goes on with whatever image it gets.
    EXPECT_TRUE(platform::encodeVideo(input, image));
    return image;
}

// Keeps the top bits of each channel and drops the rest without rounding. {200, 16, 40} becomes
// 25, 4, 5 = 0xC885 as 565, and 25, 2, 5 = 0x6445 as 555, where green has five bits like the
// others.
uint16_t pack(Rgb c, VideoPixels pixels) {
    if (pixels == VideoPixels::kRgb565) return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// Decodes the current frame into a surface exactly the video's size.
std::vector<uint16_t> frameOf(platform::VideoStream& video, VideoPixels pixels) {
    // The pitch passed on is in bytes, two a pixel. The video stays on the same frame; moving on
    // is left to the caller.
    std::vector<uint16_t> surface(size_t(video.width()) * size_t(video.height()));
    video.doFrame();
    video.copyToBuffer(surface.data(), video.width() * 2, video.width(), video.height(), 0, 0, pixels);
    return surface;
}

// Every pixel of frames 1..n as the fixture drew them.
void expectFrames(platform::VideoStream& video, int frames, VideoPixels pixels) {
    // The video must stand at its first frame on entry. Frame numbers count from 1 while the
    // fixture counts from 0, hence k + 1. The last round also calls nextFrame, so a caller that
    // wants to use the video again has to go to a frame first.
    for (int k = 0; k < frames; ++k) {
        ASSERT_EQ(video.frameNumber(), k + 1);
        const std::vector<uint16_t> surface = frameOf(video, pixels);
        // Counted and checked once a frame, so a broken picture gives one message instead of one
        // for every pixel.
        int wrong = 0;
        for (int y = 0; y < video.height(); ++y)
            for (int x = 0; x < video.width(); ++x)
                if (surface[size_t(y) * size_t(video.width()) + size_t(x)] != pack(expected(k, x, y), pixels)) ++wrong;
        EXPECT_EQ(wrong, 0) << "frame " << k + 1;
        video.nextFrame();
    }
}

class VideoLibraryTest : public ::testing::Test {
protected:
    // The platform keeps a pointer to a member of this fixture, so TearDown has to take it back
    // before the fixture is destroyed. It also disconnects the sound output, whose library is a
    // local of the test body and already gone by then.
    void SetUp() override { platform::setClock(&clock_); }
    void TearDown() override {
        platform::setClock(nullptr);
        platform::setVideoSoundOutput(nullptr);
    }
    platform::ManualClock clock_{5000};
};

TEST_F(VideoLibraryTest, FramesAreExactFromFileAndMemoryInBothFormats) {
    const std::vector<uint8_t> image = encode(fixtureVideo(40, 30, 6));
    testsupport::TempFolder folder;
    testsupport::ScopedWorkingFolder working(folder.path());
    folder.write("Video/Clip.bik", std::string(image.begin(), image.end()));
    for (VideoPixels pixels : {VideoPixels::kRgb565, VideoPixels::kRgb555}) {
        SCOPED_TRACE(pixels == VideoPixels::kRgb565 ? "565" : "555");
        auto fromMemory = platform::openVideoMemory(image.data(), image.size());
        // Written as Video/Clip.bik but opened with other letter case and a backslash: the lookup
        // has to accept both, relative to the working folder.
        auto fromFile = platform::openVideoFile("VIDEO\\clip.bik");
        for (auto* video : {fromMemory.get(), fromFile.get()}) {
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->width(), 40);
            EXPECT_EQ(video->height(), 30);
            EXPECT_EQ(video->frameCount(), 6);
            expectFrames(*video, 6, pixels);
        }
    }
}

TEST_F(VideoLibraryTest, FramesFallDueByTheClockAndGotoResetsTheBase) {
    const std::vector<uint8_t> image = encode(fixtureVideo(16, 16, 5, 10));  // 100 ms a frame
    auto video = platform::openVideoMemory(image.data(), image.size());
    ASSERT_NE(video, nullptr);
    // Here wait() returns true while the current frame is not due yet. The clock starts at 5000,
    // so frame 2 falls due at 5100: still waiting at 5099, ready at 5100.
    EXPECT_FALSE(video->wait());  // frame 1 is due at once
    video->doFrame();
    video->nextFrame();
    clock_.advance(99);
    EXPECT_TRUE(video->wait());
    clock_.advance(1);
    EXPECT_FALSE(video->wait());
    video->nextFrame();  // frame 3, due 200 ms after the start
    EXPECT_TRUE(video->wait());
    clock_.advance(500);
    // The clock stands at 5600. Counted from the original start, frame 5 would have been due at
    // 5400 and shown at once; with the base moved, it is due at 5700.
    video->gotoFrame(4);  // due now; frame 5 100 ms later
    EXPECT_FALSE(video->wait());
    video->nextFrame();
    clock_.advance(99);
    EXPECT_TRUE(video->wait());
    clock_.advance(1);
    EXPECT_FALSE(video->wait());
}

TEST_F(VideoLibraryTest, GoingBackToTheFirstFrameRestartsThePicture) {
    const std::vector<uint8_t> image = encode(fixtureVideo(24, 20, 4));
    auto video = platform::openVideoMemory(image.data(), image.size());
    ASSERT_NE(video, nullptr);
    expectFrames(*video, 4, VideoPixels::kRgb565);
    // A second pass has to match as exactly as the first, so anything left over from frame 4 in
    // the decoded picture would show up as wrong pixels.
    video->gotoFrame(1);
    expectFrames(*video, 4, VideoPixels::kRgb565);
    // Out of range frames are held to the video's.
    video->gotoFrame(99);
    EXPECT_EQ(video->frameNumber(), 4);
    video->gotoFrame(-3);
    EXPECT_EQ(video->frameNumber(), 1);
}

TEST_F(VideoLibraryTest, PicturesAreClippedToTheSurface) {
    constexpr int kPad = 64;
    // No fixture colour of frame 1 packs to this value in either format, so an untouched pixel
    // cannot pass for a drawn one, nor a drawn one for untouched.
    constexpr uint16_t kSentinel = 0xa5a5;
    const std::vector<uint8_t> large = encode(fixtureVideo(1000, 700, 1));
    const std::vector<uint8_t> small = encode(fixtureVideo(40, 30, 1));
    struct Case {
        const std::vector<uint8_t>* image;
        int surfaceWidth, surfaceHeight, x, y;
    };
    // In the second case video columns 10 to 39 and rows 0 to 17 stay visible, at surface columns
    // 0 to 29 and rows 30 to 47. In the third it is columns 0 to 13 and rows 25 to 29, in the top
    // right corner.
    const Case cases[] = {
        {&large, 800, 600, -100, -50},  // centred: larger than the surface every way
        {&small, 64, 48, -10, 30},      // off the left and the bottom
        {&small, 64, 48, 50, -25},      // off the right and the top
        {&small, 64, 48, 64, 0},        // wholly outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " on " << c.surfaceWidth);
        auto video = platform::openVideoMemory(c.image->data(), c.image->size());
        ASSERT_NE(video, nullptr);
        // Decoded once and copied out twice: the copy converts to the wanted format and leaves the
        // decoded frame as it was.
        video->doFrame();
        for (VideoPixels pixels : {VideoPixels::kRgb565, VideoPixels::kRgb555}) {
            const int pitch = c.surfaceWidth + 2 * kPad;  // in pixels, with room either side
            std::vector<uint16_t> buffer(size_t(pitch) * size_t(c.surfaceHeight + 2 * kPad), kSentinel);
            // Points at surface pixel (0, 0), 64 rows and 64 columns into the buffer, so writes
            // just past any edge land in sentinels that are checked below.
            uint16_t* surface = buffer.data() + size_t(kPad) * size_t(pitch) + kPad;
            video->copyToBuffer(surface, pitch * 2, c.surfaceWidth, c.surfaceHeight, c.x, c.y, pixels);
            int outsideTouched = 0, insideWrong = 0;
            for (int row = -kPad; row < c.surfaceHeight + kPad; ++row)
                for (int col = -kPad; col < c.surfaceWidth + kPad; ++col) {
                    const uint16_t got = buffer[size_t(row + kPad) * size_t(pitch) + size_t(col + kPad)];
                    const bool onSurface = row >= 0 && col >= 0 && row < c.surfaceHeight && col < c.surfaceWidth;
                    // Position within the video: with x = -10, surface column 0 shows video column
                    // 10.
                    const int vx = col - c.x, vy = row - c.y;
                    const bool covered = vx >= 0 && vy >= 0 && vx < video->width() && vy < video->height();
                    if (!onSurface || !covered) outsideTouched += got != kSentinel;
                    else insideWrong += got != pack(expected(0, vx, vy), pixels);
                }
            EXPECT_EQ(outsideTouched, 0);
            EXPECT_EQ(insideWrong, 0);
        }
    }
}

TEST_F(VideoLibraryTest, WhatIsNotAVideoDoesNotOpen) {
    const std::vector<uint8_t> image = encode(fixtureVideo(16, 16, 3));
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + 3);
    // Keeps the genuine start of a video but only a third of its bytes, so recognising the
    // beginning is not enough to open it.
    const std::vector<uint8_t> truncated(image.begin(), image.begin() + static_cast<long>(image.size() / 3));
    EXPECT_EQ(platform::openVideoMemory(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(platform::openVideoMemory(truncated.data(), truncated.size()), nullptr);
    // A valid pointer with no bytes and a null pointer with a length are both answered with null,
    // the same as unreadable data.
    EXPECT_EQ(platform::openVideoMemory(image.data(), 0), nullptr);
    EXPECT_EQ(platform::openVideoMemory(nullptr, 100), nullptr);

    testsupport::TempFolder folder;
    testsupport::ScopedWorkingFolder working(folder.path());
    folder.write("Video/Empty.bik", "");
    EXPECT_EQ(platform::openVideoFile("Video\\Missing.bik"), nullptr);
    EXPECT_EQ(platform::openVideoFile("Video\\Empty.bik"), nullptr);
    EXPECT_EQ(platform::openVideoFile("Video"), nullptr);  // a folder
}

TEST_F(VideoLibraryTest, EncoderRefusesInconsistentInput) {
    platform::VideoEncodeInput wrongSize = fixtureVideo(8, 8, 2);
    // The second frame is one byte short of 8 * 8 * 3 = 192, so the sizes of all frames have to be
    // checked, not just that of the first.
    wrongSize.frames[1].rgb.pop_back();
    platform::VideoEncodeInput noFrames = fixtureVideo(8, 8, 0);
    platform::VideoEncodeInput zeroRate = fixtureVideo(8, 8, 1, 0);
    std::vector<uint8_t> out;
    for (const auto* input : {&wrongSize, &noFrames, &zeroRate}) {
        EXPECT_FALSE(platform::encodeVideo(*input, out));
        // A refusal must leave no partial image behind.
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(VideoLibraryTest, SoundTrackPlaysOnASampleFromTheFirstFrame) {
    platform::VideoEncodeInput input = fixtureVideo(16, 16, 4);
    input.soundRate = 22050;
    // 8820 samples at 22050 Hz last 0.4 s, exactly the four frames at 10 a second. The values
    // climb from -10000 to 9600 in steps of 400 and start over every 50 samples.
    for (int i = 0; i < 8820; ++i) input.sound.push_back(static_cast<int16_t>((i % 50) * 400 - 10000));
    const std::vector<uint8_t> image = encode(input);
    testsupport::RecordingSoundLibrary library;

    // Without an output the video is silent.
    auto silent = platform::openVideoMemory(image.data(), image.size());
    ASSERT_NE(silent, nullptr);
    silent->doFrame();
    EXPECT_EQ(library.calls().size(), 0u);

    // Connected before the video is opened; the silent video above was opened without it and made
    // no calls.
    platform::setVideoSoundOutput(&library);
    auto video = platform::openVideoMemory(image.data(), image.size());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(library.count("startSample"), 0u);  // nothing before frame 1 shows
    video->doFrame();
    ASSERT_EQ(library.count("startSample"), 1u);
    const platform::SampleHandle sample = library.lastSample();
    const auto files = library.callsNamed("setSampleFile");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].text, ".wav");
    // The image is a mono 16-bit WAV holding the track as it was encoded.
    const uint8_t* wav = library.imageOf(sample);
    ASSERT_NE(wav, nullptr);
    // The last argument of setSampleFile is the image size: a 44-byte header and two bytes a
    // sample, 17684 in all.
    const int64_t size = files[0].args.back();
    ASSERT_EQ(size, 44 + 8820 * 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wav), 4), "RIFF");
    EXPECT_EQ(wav[22], 1);                   // channels
    // The rate is stored low byte first: 22050 is 0x5622, so byte 24 holds 0x22 and byte 25 holds
    // 0x56.
    EXPECT_EQ(wav[24] | wav[25] << 8, 22050);  // rate
    // Compares the start, the top of the first climb and the very last sample. The cast back to 16
    // bits restores the sign, as for sample 0, which is -10000.
    for (int i : {0, 1, 49, 8819}) EXPECT_EQ(static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8), input.sound[size_t(i)]);

    // Later frames leave the running sample alone; only showing frame 1 again starts it anew.
    video->nextFrame();
    video->doFrame();
    EXPECT_EQ(library.count("startSample"), 1u);
    video->gotoFrame(1);
    video->doFrame();
    EXPECT_EQ(library.count("startSample"), 2u);  // from the start again

    // Closing the video lets go of the image and the sample. The image is forgotten once although
    // the sample was started twice.
    video.reset();
    EXPECT_EQ(library.count("forgetImage"), 1u);
    EXPECT_EQ(library.liveSamples(), 0u);
}

}  // namespace
