// The demo videos as the game reads them: the logo's colours and badge at known pixels, its
// frame count and sound, its size on disk, and the talking head's picture size.
#include "datakit/demo_video_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/video_library.h"
#include "support/recording_sound_library.h"

namespace {

// Drops the low bits without rounding, so (255, 128, 8) gives 31, 32 and 1, packed as 0xFC01. The
// comparisons below are exact and hold only if the video's own conversion gives the same value.
uint16_t rgb565(datakit::DemoRgb c) { return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }

TEST(DemoVideo, LogoShowsItsColoursAndBadgeWithItsTone) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    testsupport::RecordingSoundLibrary library;
    platform::setVideoSoundOutput(&library);
    std::vector<uint8_t> image;
    ASSERT_TRUE(platform::encodeVideo(datakit::demoLogoVideo(), image));
    EXPECT_LT(image.size(), 1000000u);
    {
        // The inner block ends the video's life before the sound output and the clock, both locals
        // of this test, are taken away.
        auto video = platform::openVideoMemory(image.data(), image.size());
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width(), datakit::kDemoLogoWidth);
        EXPECT_EQ(video->height(), datakit::kDemoLogoHeight);
        EXPECT_EQ(video->frameCount(), datakit::kDemoLogoFrames);
        std::vector<uint16_t> surface(size_t(datakit::kDemoLogoWidth) * datakit::kDemoLogoHeight);
        for (int frame : {1, 10, 11, 21, 30}) {
            SCOPED_TRACE(frame);
            // The order matters: the frame is chosen, then decoded, and only then copied out. The
            // copy takes its pitch in bytes, two for each pixel.
            video->gotoFrame(frame);
            video->doFrame();
            video->copyToBuffer(surface.data(), datakit::kDemoLogoWidth * 2, datakit::kDemoLogoWidth,
                                datakit::kDemoLogoHeight, 0, 0, platform::VideoPixels::kRgb565);
            EXPECT_EQ(surface[240 * datakit::kDemoLogoWidth + 320], rgb565(datakit::demoLogoColour(frame)));
            const datakit::DemoRect badge = datakit::kDemoLogoBadge;
            // The badge is probed at its centre, away from any blurring that compression leaves at
            // its edges.
            EXPECT_EQ(surface[size_t(badge.y + badge.height / 2) * datakit::kDemoLogoWidth + size_t(badge.x + badge.width / 2)],
                      rgb565(datakit::kDemoLogoBadgeColour));
        }
        // Compared after the cut to 16 bits, where two close colours could become one. Were they
        // equal, the loop above could not tell a wrong frame from the right one.
        EXPECT_NE(rgb565(datakit::demoLogoColour(1)), rgb565(datakit::demoLogoColour(11)));
        EXPECT_NE(rgb565(datakit::demoLogoColour(11)), rgb565(datakit::demoLogoColour(21)));
        EXPECT_GE(library.count("startSample"), 1u);
    }
    platform::setVideoSoundOutput(nullptr);
    platform::setClock(nullptr);
}

TEST(DemoVideo, TalkingHeadIsEightyByNinety) {
    std::vector<uint8_t> image;
    ASSERT_TRUE(platform::encodeVideo(datakit::demoTalkingHeadVideo(), image));
    auto video = platform::openVideoMemory(image.data(), image.size());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width(), 80);
    EXPECT_EQ(video->height(), 90);
    EXPECT_GT(video->frameCount(), 1);
}

}  // namespace
