// The software cursor: save-unders that restore the back buffer exactly, clipping at the screen
// corner, nested hiding, frame animation on a manual clock and the moves between presents, in
// both pixel formats.
#include "display_fixture.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Width and height of one frame. The sheet holds two frames side by side and is therefore 32 x 16.
constexpr int kSize = 16;

// Opens an 800 x 600 display with a patterned back buffer and keeps a copy of it in original. The
// tests compare the screen with that copy to find the cursor, and the back buffer with it to prove
// that drawing the cursor left no trace.
class Cursor : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 2 * kSize, kSize, true, 0, false)};
        datakit::CatalogueCursor animated = gfxtest::twoFrameCursor(1, kSize, 100);  // shape 1: two frames of 100 ms
        datakit::CatalogueCursor still = gfxtest::twoFrameCursor(1, kSize, 0);       // shape 2: frames that stay
        catalogue.cursors = {animated, still};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1)) << harness.display->lastError;
        rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
        frameA = gfx::buildColour(255, 255, 0, rgb555);
        frameB = gfx::buildColour(0, 255, 255, rgb555);
        // The sheet: frame A yellow, frame B cyan, each with a magenta (transparent) left column.
        harness.paintCursorSheet(1, kSize, frameA, frameB, rgb555);
        // A back buffer where every pixel differs from its neighbours.
        int pitch = 0;
        uint16_t* pixels = display().lockGraphic(0, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 600; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            // The word follows from the position, so a block restored at the wrong place shows up.
            // Pixel (3, 5) gets 21 + 65 = 86 (0x56), which the mask turns into 0x46.
            for (int x = 0; x < 800; ++x) row[x] = static_cast<uint16_t>((x * 7 + y * 13) & 0x7BEF);
        }
        display().unlockGraphic(0);
        // Taken before a cursor shape is set, so the copy holds the bare pattern. The present that
        // follows puts the same pattern on the screen.
        original = backBuffer();
        display().invalidateScreen();
        present();
    }
    gfx::Display& display() { return *harness.display; }
    std::vector<uint16_t> backBuffer() const {
        std::vector<uint16_t> rows;
        display_()->backBufferSurface()->copyRows(rows);
        return rows;
    }
    const gfx::Display* display_() const { return harness.display.get(); }
    // Counts on copied rows of exactly 800 pixels, without the padding a surface row may have.
    uint16_t background(int x, int y) const { return original[static_cast<size_t>(y) * 800 + x]; }
    // A failed ASSERT here leaves only this helper; the calling test goes on and may report
    // further failures.
    void present() { ASSERT_TRUE(display().presentFrame(true, false, true, false)); }
    void advance(uint32_t ms) { harness.machine.clock.advance(ms); }

    gfxtest::DisplayHarness harness;
    bool rgb555 = false;
    uint16_t frameA = 0, frameB = 0;
    std::vector<uint16_t> original;
};

TEST_P(Cursor, DrawsAtTheHotSpotAndRestoresTheBackBufferExactly) {
    ASSERT_TRUE(display().cursorOn());
    // The hot spot is (8, 8), so at (100, 100) the frame covers 92 to 107 both ways. Column 92 is
    // the transparent one, and 108 is the first pixel past the frame.
    display().setMousePosition(100, 100);
    display().setCursorShape(1);
    display().invalidateScreen();
    present();
    EXPECT_EQ(display().currentCursorShape(), 1);
    EXPECT_EQ(harness.primaryPixel(100, 100), frameA);
    EXPECT_EQ(harness.primaryPixel(92, 100), background(92, 100)) << "the transparent column";
    EXPECT_EQ(harness.primaryPixel(107, 107), frameA);
    EXPECT_EQ(harness.primaryPixel(108, 108), background(108, 108));
    EXPECT_EQ(backBuffer(), original);
    int width = 0, hotX = 0;
    display().cursorShapeInfo(&width, nullptr, &hotX, nullptr);
    EXPECT_EQ(width, kSize);
    EXPECT_EQ(hotX, 8);
}

TEST_P(Cursor, AtTheCornerOnlyTheLowerRightPartIsDrawn) {
    display().setMousePosition(0, 0);
    display().setCursorShape(1);
    // The frame would start at (-8, -8), so only its lower-right 8 x 8 pixels are visible, and
    // screen pixel (0, 0) shows frame pixel (8, 8).
    present();
    const gfx::ScreenRect r = display().cursorRect(0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(harness.primaryPixel(0, 0), frameA);
    EXPECT_EQ(harness.primaryPixel(8, 0), background(8, 0));
    EXPECT_EQ(backBuffer(), original);
    // The left edge is 795 - 8 = 787, which leaves 800 - 787 = 13 columns on the screen.
    display().setMousePosition(795, 596);
    present();
    EXPECT_EQ(display().cursorRect(0).width, 13);
    EXPECT_EQ(backBuffer(), original);
}

TEST_P(Cursor, HidingNestsAndInvalidShapesAreIgnored) {
    display().setMousePosition(200, 200);
    display().setCursorShape(1);
    // This call must not be saved up as credit. If it were, the two hides and one show below would
    // balance and the cursor would appear one step early.
    display().showSoftwareCursor();  // without a hide: nothing
    display().hideSoftwareCursor();
    display().hideSoftwareCursor();
    display().showSoftwareCursor();
    present();
    EXPECT_EQ(harness.primaryPixel(200, 200), background(200, 200));
    display().showSoftwareCursor();
    display().invalidateRect(0, 0, 800, 600);
    present();
    EXPECT_EQ(harness.primaryPixel(200, 200), frameA);
    // Shapes 1 and 2 exist, so these values lie below and above the range; the current shape stays
    // in use.
    for (int bad : {0, -1, 3, 99}) {
        display().setCursorShape(bad);
        present();
        EXPECT_EQ(display().currentCursorShape(), 1) << bad;
    }
}

TEST_P(Cursor, FramesAdvanceByTheirDurations) {
    display().setMousePosition(300, 300);
    display().setCursorShape(1);
    std::vector<uint16_t> seen;
    // Presents happen at 0, 100, 200 and 300 ms on the manual clock. With frames of 100 ms each
    // one lands on a frame change, and the third shows the wrap back to frame A.
    for (int i = 0; i < 4; ++i) {
        present();
        seen.push_back(harness.primaryPixel(300, 300));
        advance(100);
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{frameA, frameB, frameA, frameB}));
    display().setCursorShape(2);
    seen.clear();
    // A duration of 0 means the frame never gives way, however far the clock moves.
    for (int i = 0; i < 3; ++i) {
        present();
        seen.push_back(harness.primaryPixel(300, 300));
        advance(500);
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{frameA, frameA, frameA}));
}

TEST_P(Cursor, MovesOnTheScreenBetweenPresents) {
    display().setMousePosition(400, 300);
    display().setCursorShape(2);
    display().invalidateScreen();
    present();
    // The old image covers x 392 to 407 and the new one 412 to 427. They do not overlap, so the
    // background at the old position can only come from restoring it.
    display().setMousePosition(420, 340);
    ASSERT_TRUE(display().refreshCursorOnScreen(platform::timeGetTime()));
    EXPECT_EQ(harness.primaryPixel(400, 300), background(400, 300)) << "the old image is gone";
    EXPECT_EQ(harness.primaryPixel(420, 340), frameA);
    display().hideSoftwareCursor();
    // A refresh with the cursor hidden only takes the old image off the screen.
    ASSERT_TRUE(display().refreshCursorOnScreen(platform::timeGetTime()));
    EXPECT_EQ(harness.primaryPixel(420, 340), background(420, 340)) << "hidden without a present";
    EXPECT_EQ(backBuffer(), original);
}

// The three steps run in order on one save-under surface: 1 copies the area below the cursor into
// it, 2 draws the cursor on the back buffer, 3 copies the saved area back. Drawing without saving
// first would leave step 3 nothing valid to restore.
TEST_P(Cursor, VideoStepsSaveDrawAndRestoreTheBackBuffer) {
    display().setCursorShape(1);
    platform::Surface saveUnder(kSize, kSize, GetParam().format, kSize * 2, platform::SurfaceMemory::System);
    // In the open and at the corner, where the frame is cut to its lower-right 12 x 12 pixels.
    for (const auto& [x, y] : {std::pair{100, 100}, std::pair{4, 4}}) {
        display().setMousePosition(x, y);
        present();
        ASSERT_TRUE(display().blitCursorForVideo(1, saveUnder));
        const int left = std::max(x - 8, 0), top = std::max(y - 8, 0);
        // The saved area starts at the visible corner, not at the frame's own. At (100, 100) that
        // corner is (92, 92), so saved pixel (3, 5) is background (95, 97).
        EXPECT_EQ(saveUnder.pixel(3, 5), background(left + 3, top + 5));
        ASSERT_TRUE(display().blitCursorForVideo(2, saveUnder));
        EXPECT_EQ(harness.backPixel(x, y), frameA);
        // At x = 4 the frame starts at -4, so screen column 0 shows frame column 4, which is
        // yellow rather than transparent.
        EXPECT_EQ(harness.backPixel(left, y), x >= 8 ? background(left, y) : frameA) << "the transparent column, unless cut off";
        EXPECT_EQ(harness.backPixel(x + 8, y), background(x + 8, y));
        ASSERT_TRUE(display().blitCursorForVideo(3, saveUnder));
        EXPECT_EQ(backBuffer(), original) << x;
    }
    EXPECT_FALSE(display().blitCursorForVideo(0, saveUnder));
    EXPECT_FALSE(display().blitCursorForVideo(4, saveUnder));
    // A lost surface is restored and the step fails; one too small for the cursor is a failed copy.
    saveUnder.markLost();
    // The surface is usable again after this call, but its contents were not saved, so the step
    // reports failure and has to be repeated.
    EXPECT_FALSE(display().blitCursorForVideo(1, saveUnder));
    EXPECT_FALSE(saveUnder.isLost());
    platform::Surface tooSmall(4, 4, GetParam().format, 8, platform::SurfaceMemory::System);
    EXPECT_FALSE(display().blitCursorForVideo(1, tooSmall));
    EXPECT_EQ(display().lastError, gfx::kErrorCopyFailed);
    // None of the failed steps may have touched the back buffer.
    EXPECT_EQ(backBuffer(), original);
}

INSTANTIATE_TEST_SUITE_P(Formats, Cursor, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
