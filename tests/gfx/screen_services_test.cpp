// Gamma ramps and fades, the screenshot file's bytes, the loading-screen mode and the fade of the
// screen to black, in both pixel formats.
#include "core/user_folders.h"
#include "display_fixture.h"
#include "gfx/images.h"
#include "platform/files.h"
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScreenServices : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        // Wider than the 800-pixel screen and only 20 rows high, so that showing it needs both
        // centring and cutting.
        catalogue.graphics = {gfxtest::picture("", 900, 20)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1)) << harness.display->lastError;
        rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
    }
    gfx::Display& display() { return *harness.display; }
    // Read back from the DirectDraw object, not from the level the display remembers.
    platform::GammaRamp ramp() { return display().directDrawInterface()->gammaRamp(); }
    gfxtest::DisplayHarness harness;
    bool rgb555 = false;
};

TEST_P(ScreenServices, GammaRampsAndFades) {
    struct Case {
        int red, green, blue;
        int entry;
        uint16_t expectedRed, expectedBlue;
    };
    // A full level gives entry * 257: 257 for entry 1, 65535 for entry 255. A red of 32771 alone
    // changes the blue ramp too, which then runs from 16383 to 65534.
    const Case cases[] = {
        {65535, 65535, 65535, 255, 65535, 65535},
        {65535, 65535, 65535, 1, 257, 257},
        {32771, 65535, 65535, 0, 16383, 16383},  // the lifted ramp on every channel
        {32771, 65535, 65535, 255, 65534, 65534},
        {-8191, 65535, 0, 255, 0, 0},            // a gamma option above its range is clamped
        {90000, 65535, 65535, 255, 65535, 65535},
    };
    for (const Case& c : cases) {
        display().setGammaRamp(c.red, c.green, c.blue, 0);
        EXPECT_EQ(ramp().red[c.entry], c.expectedRed) << c.red;
        EXPECT_EQ(ramp().blue[c.entry], c.expectedBlue) << c.red;
    }
    // 400 ms: 10 steps with 9 pauses of 40 ms; 79 ms: at once.
    display().setGammaRamp(65535, 65535, 65535, 0);
    // The difference is compared exactly, which works only on a clock that the fade's own pauses
    // move.
    const uint32_t start = platform::timeGetTime();
    display().setGammaRamp(0, 0, 0, 400);
    EXPECT_EQ(platform::timeGetTime() - start, 360u);
    EXPECT_EQ(display().gammaLevel(), 0);
    display().setGammaRamp(65535, 65535, 65535, 79);
    EXPECT_EQ(platform::timeGetTime() - start, 360u);
    EXPECT_EQ(display().gammaLevel(), 65535);
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    // Each byte is widened before the shift: as a signed int, a top byte above 127 shifted by 24
    // would reach the sign bit.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

TEST_P(ScreenServices, ScreenshotsAreBottomUpBitmapsWithPaddedRows) {
    harness.fillGraphic(0, 0);
    {
        platform::RecursiveLock hold(display().displayLock());
        display().setDrawColour(255, 255, 255);
        display().plotPixel(0, 10, 20);  // the bottom-left pixel of the rectangle below
    }
    const std::string file = harness.folder / "Shot.bmp";
    ASSERT_TRUE(display().saveScreenshot(10, 18, 5, 3, file.c_str()));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(platform::readWholeFile(file, bytes));
    const uint32_t row = 16;  // 5 pixels of 3 bytes, padded to 16
    // 14 bytes of file header and 40 of info header come before the pixels.
    ASSERT_EQ(bytes.size(), 54 + 3 * row);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(le32(bytes, 2), 54 + 3 * row);
    EXPECT_EQ(le32(bytes, 10), 54u);
    EXPECT_EQ(le32(bytes, 18), 5u);
    EXPECT_EQ(le32(bytes, 22), 3u);
    EXPECT_EQ(le32(bytes, 34), 3 * row);
    EXPECT_EQ(le32(bytes, 38), 4724u);
    // 0xFFFF of 5-6-5 gives 248, 252, 248; white on 5-5-5 gives 248 in every channel.
    EXPECT_EQ(bytes[54], 248);
    EXPECT_EQ(bytes[55], rgb555 ? 248 : 252);
    EXPECT_EQ(bytes[56], 248);
    // The blue of the second pixel, which stayed black.
    EXPECT_EQ(bytes[57], 0);
    // A rectangle past the screen is cut to it.
    ASSERT_TRUE(display().saveScreenshot(798, 598, 10, 10, file.c_str()));
    ASSERT_TRUE(platform::readWholeFile(file, bytes));
    // Columns 798 and 799 remain; rows of 2 * 3 = 6 bytes are padded to 8.
    EXPECT_EQ(le32(bytes, 18), 2u);
    EXPECT_EQ(bytes.size(), 54u + 2 * 8);
    // No part of this rectangle is on the screen, so the call reports failure.
    EXPECT_FALSE(display().saveScreenshot(900, 0, 10, 10, file.c_str()));
}

TEST_P(ScreenServices, NumberedScreenshotsTakeTheFirstFreeName) {
    core::setupUserFolders(true);
    const std::string folder = core::userFolder();
    for (const char* name : {"\\Screen01.bmp", "\\Screen02.bmp", "\\Screen03.bmp"}) {
        platform::File f;
        ASSERT_TRUE(f.open(folder + name, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
    }
    // An x of -1 asks for the whole screen, and a null name for the next numbered file. Rows of
    // 2400 bytes need no padding.
    ASSERT_TRUE(display().saveScreenshot(-1, 0, 0, 0, nullptr));
    EXPECT_EQ(platform::fileSize(folder + "\\Screen04.bmp"), 54 + 800 * 600 * 3);
}

TEST_P(ScreenServices, FadeDarkensTheScreenAndEndsInLoadingScreenMode) {
    const uint16_t white = gfx::buildColour(255, 255, 255, rgb555);
    auto showWhite = [&] {
        harness.fillGraphic(0, white);
        display().invalidateScreen();
        // A failure here returns from the lambda only; the test itself goes on.
        ASSERT_TRUE(display().presentFrame(false, false, true, false));
    };
    showWhite();
    display().fadeScreenOut(2, true);
    // Each step halves every channel, rounding down: 31 -> 15 -> 7 (6-bit green 63 -> 15).
    const uint16_t v = harness.primaryPixel(5, 5);
    // A 5-5-5 pixel may have bit 15 set, so its red is masked after the shift.
    EXPECT_EQ(rgb555 ? (v >> 10) & 31 : v >> 11, 7);
    EXPECT_EQ(rgb555 ? (v >> 5) & 31 : (v >> 5) & 63, rgb555 ? 7 : 15);
    EXPECT_TRUE(display().loadingScreenOn());
    EXPECT_FALSE(display().presentsHeld());
    EXPECT_FALSE(display().cursorRefreshBetweenPresents());
    display().fadeScreenOut(1, false);  // already in loading-screen mode: nothing
    EXPECT_EQ(harness.primaryPixel(5, 5), v);

    // A fade does nothing while the loading-screen mode is on, so the mode has to go before the
    // next one.
    display().setLoadingScreen(false);
    EXPECT_TRUE(display().cursorRefreshBetweenPresents());
    showWhite();
    const uint32_t start = platform::timeGetTime();
    display().fadeScreenOut(6, false);
    EXPECT_EQ(platform::timeGetTime() - start, 100u + 6 * 50);
    // Green of 5-6-5 needs the sixth step: 63, 31, 15, 7, 3, 1, 0. The 5-bit channels are black
    // after five.
    EXPECT_EQ(harness.primaryPixel(799, 599), 0) << "six halvings leave 1/64, rounded down at each step";

    // Presents now show the loading picture centred on black and cut by the screen.
    harness.fillGraphic(1, white);
    display().showLoadingPicture(1);
    // The 900 x 20 picture starts at x (800 - 900) / 2 = -50 and y (600 - 20) / 2 = 290, so it
    // fills the width in rows 290 to 309.
    EXPECT_EQ(harness.primaryPixel(0, 300), white);
    EXPECT_EQ(harness.primaryPixel(400, 289), 0);
    EXPECT_EQ(harness.primaryPixel(400, 309), white);
    EXPECT_EQ(harness.primaryPixel(400, 310), 0);
    display().setLoadingScreen(false);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScreenServices, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
