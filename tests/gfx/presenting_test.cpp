/*
 * Checks how a display collects changed rectangles and copies them from the back buffer to the
 * primary surface, and how it opens, changes mode and refuses to open. The fixture tests draw into
 * graphic 0, queue areas with invalidateRect or invalidateScreen, let presentFrame, presentTick or
 * the present thread copy them, and read the result through harness.primaryPixel. A fill alone
 * does not reach the screen: an area has to be queued first. Ticks depend on the harness's clock,
 * which a test moves by hand.
 */
#include "display_fixture.h"
#include "platform/window_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using gfxtest::DisplayHarness;

namespace {

class Presenting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.open(datakit::CatalogueSource{}, {}));
        display = harness.display.get();
        // Empties the rectangle list and drops a full update left by the open, so that the counts
        // below start from 0.
        display->presentFrame(false, false, true, false);  // clears the open's state
    }
    DisplayHarness harness;
    gfx::Display* display = nullptr;
};

TEST_F(Presenting, DirtyRectanglesMergeByContainmentAndThe65thMakesAFullUpdate) {
    ASSERT_TRUE(display->invalidateRect(10, 10, 100, 100));
    ASSERT_TRUE(display->invalidateRect(20, 20, 10, 10));
    EXPECT_EQ(display->dirtyCount(), 1) << "inside an existing entry: nothing added";
    ASSERT_TRUE(display->invalidateRect(300, 0, 5, 5));
    ASSERT_TRUE(display->invalidateRect(400, 0, 5, 5));
    // Spans x 290 to 489 and y 0 to 9. It takes over slot 1 and frees slot 2, yet dirtyCount stays
    // 3, because a freed slot (width 0) still counts.
    ASSERT_TRUE(display->invalidateRect(290, 0, 200, 10));  // covers entries 1 and 2
    EXPECT_EQ(display->dirtyCount(), 3);
    EXPECT_EQ(display->dirtyRect(1).x, 290);
    EXPECT_EQ(display->dirtyRect(2).width, 0) << "the further covered entry is freed";
    ASSERT_TRUE(display->invalidateRect(0, 400, 1, 1));
    EXPECT_EQ(display->dirtyRect(2).x, 0) << "a free entry is reused";
    display->presentFrame(false, false, true, false);
    EXPECT_EQ(display->dirtyCount(), 0);
    // A step of 3 with a width of 2 leaves a gap of one column, so no rectangle contains another
    // and 64 slots are really used.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(display->invalidateRect(i * 3, 0, 2, 2));
    EXPECT_FALSE(display->fullUpdatePending());
    ASSERT_TRUE(display->invalidateRect(0, 100, 2, 2));
    EXPECT_TRUE(display->fullUpdatePending());
    display->presentFrame(false, false, true, false);
    EXPECT_FALSE(display->fullUpdatePending());
    EXPECT_EQ(display->dirtyCount(), 0);
}

TEST_F(Presenting, OnlyDirtyRectanglesInsideThePresentAreaReachTheScreen) {
    harness.fillGraphic(0, 0x1234);
    ASSERT_TRUE(display->invalidateRect(100, 100, 10, 10));
    ASSERT_TRUE(display->invalidateRect(630, 470, 50, 50));  // off the screen's corner
    // The area ends before x 635, so of the second rectangle only x 630 to 634 and y 470 to 479
    // can be copied.
    display->setPresentArea(0, 0, 635, 480);
    ASSERT_TRUE(display->presentFrame(true, true, true, true));
    EXPECT_EQ(harness.primaryPixel(100, 100), 0x1234);
    EXPECT_EQ(harness.primaryPixel(109, 109), 0x1234);
    EXPECT_EQ(harness.primaryPixel(110, 109), 0);
    EXPECT_EQ(harness.primaryPixel(634, 479), 0x1234);
    EXPECT_EQ(harness.primaryPixel(635, 479), 0) << "outside the present area";
    EXPECT_EQ(harness.primaryPixel(0, 0), 0);
    display->setPresentArea(-1, 0, 0, 0);
    display->invalidateScreen();
    display->presentFrame(false, false, true, false);
    EXPECT_EQ(harness.primaryPixel(639, 0), 0x1234);
}

TEST_F(Presenting, ALostPrimarySurfaceIsRestoredAndPresentingGoesOn) {
    harness.fillGraphic(0, 0x0F0F);
    display->primarySurface()->markLost();
    display->invalidateScreen();
    display->presentFrame(false, false, true, false);
    EXPECT_FALSE(display->primarySurface()->isLost());
    // The present above has to restore the surface; its pixels are not checked. A new rectangle
    // then shows that copying works again.
    display->invalidateRect(0, 0, 4, 4);
    display->presentFrame(false, false, true, false);
    EXPECT_EQ(harness.primaryPixel(3, 3), 0x0F0F);
}

// Global because the callback takes no arguments and returns nothing. The test sets it to 0 before
// use.
int ticks = 0;
void countTick() { ++ticks; }

TEST_F(Presenting, TicksPresentEveryPeriodAgeEveryFiveSecondsAndStopWhileHeld) {
    harness.fillGraphic(0, 0x7777);
    display->setPresentCallback(countTick);
    ticks = 0;
    display->invalidateRect(0, 0, 1, 1);
    display->presentTick();
    EXPECT_EQ(ticks, 0) << "not due before the period has passed";
    harness.machine.clock.advance(40);
    display->presentTick();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(harness.primaryPixel(0, 0), 0x7777);
    display->holdPresents(true);
    display->invalidateRect(1, 0, 1, 1);
    harness.machine.clock.advance(40);
    display->presentTick();
    EXPECT_EQ(ticks, 2) << "the callback runs while presents are held";
    EXPECT_EQ(harness.primaryPixel(1, 0), 0) << "but nothing is copied";
    display->holdPresents(false);
    display->minimised = 1;
    harness.machine.clock.advance(40);
    display->presentTick();
    EXPECT_EQ(ticks, 2) << "nothing while minimised";
    display->minimised = 0;
    display->setPresentCallback(nullptr);
}

// The present thread runs on its own, and stopping it while this thread holds the display lock
// (as a shut-down inside a drawing section does) neither deadlocks nor loses the caller's hold.
TEST_F(Presenting, PresentThreadPresentsAndStopsWhileTheCallerHoldsTheLock) {
    harness.fillGraphic(0, 0x5555);
    display->invalidateRect(5, 5, 1, 1);
    ASSERT_TRUE(display->startPresentThread());
    harness.machine.clock.advance(100);
    for (int i = 0; i < 2000 && harness.primaryPixel(5, 5) != 0x5555; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(harness.primaryPixel(5, 5), 0x5555);
    // Locked twice so that the check after the stop can tell a full restore (depth 2) from a hold
    // of one level; two unlocks must then leave the lock free.
    display->lockDisplay(true);
    display->lockDisplay(true);
    display->stopPresentThread();
    EXPECT_FALSE(display->presentThreadRunning());
    EXPECT_EQ(display->displayLock().depth(), 2u);
    display->lockDisplay(false);
    display->lockDisplay(false);
    EXPECT_FALSE(display->displayLock().ownedByCaller());
}

TEST(DisplayOpen, ModesErrorsAndTheSecondInstance) {
    DisplayHarness harness;
    ASSERT_TRUE(harness.open(datakit::CatalogueSource{}, {}, platform::PixelFormat::Rgb555, 0, 4));
    gfx::Display& display = *harness.display;
    EXPECT_EQ(display.screenWidth(), 1600);
    EXPECT_EQ(display.screenHeight(), 1200);
    EXPECT_TRUE(display.isRgb555());

    gfx::Display second;
    EXPECT_EQ(second.lastError, gfx::kErrorSecondDisplay);
    EXPECT_FALSE(second.openDisplay(gfx::DisplayOpenParams{}));
    EXPECT_TRUE(display.opened()) << "the second object leaves the first alone";

    display.changeDisplayMode(-1, -1, -1, -1, -1);
    EXPECT_EQ(display.screenWidth(), 1600);
    // The first argument sets the minimised state. The size is stored but the surfaces stay at
    // 1600, and leaving that state with the other values at -1 does not apply the stored size
    // either; the next call with a size does.
    display.changeDisplayMode(1, -1, 800, 600, 16);
    EXPECT_EQ(display.screenWidth(), 800) << "recorded while minimised";
    EXPECT_EQ(display.backBufferSurface()->width(), 1600) << "but not applied";
    display.changeDisplayMode(-1, -1, 1024, 768, -1);
    display.changeDisplayMode(0, -1, -1, -1, -1);
    EXPECT_EQ(display.backBufferSurface()->width(), 1600);
    display.changeDisplayMode(-1, -1, 640, 480, 16);
    EXPECT_EQ(display.backBufferSurface()->width(), 640);
    EXPECT_EQ(display.primarySurface()->height(), 480);
    EXPECT_TRUE(display.fullUpdatePending());
    display.closeDisplay();

    // Another holder of the class and title: the open fails with 5012.
    platform::InstanceLock running;
    ASSERT_TRUE(running.acquire("KTRClass", "Display test"));
    // The two earlier objects still exist, but after closeDisplay they do not keep this one from
    // opening.
    gfx::Display blocked;
    gfx::DisplayOpenParams params;
    params.archives = &harness.archives;
    params.windowClass = "KTRClass";
    params.title = "Display test";
    EXPECT_FALSE(blocked.openDisplay(params));
    EXPECT_EQ(blocked.lastError, gfx::kErrorMainWindow);
    // A failed open leaves the object usable: the same parameters succeed once the lock is free.
    running.release();
    EXPECT_TRUE(blocked.openDisplay(params));
    blocked.closeDisplay();
}

TEST(DisplayOpen, ModeAboveFourAndNoArchivesFail) {
    DisplayHarness harness;
    ASSERT_TRUE(harness.archives.initArchiveManager());
    gfx::Display display;
    gfx::DisplayOpenParams params;
    EXPECT_FALSE(display.openDisplay(params));
    EXPECT_EQ(display.lastError, gfx::kErrorNoArchives);
    params.archives = &harness.archives;
    params.mode = 5;
    EXPECT_FALSE(display.openDisplay(params));
    EXPECT_EQ(display.lastError, gfx::kErrorDisplayMode);
    EXPECT_EQ(display.mainWindowHandle(), nullptr);
}

TEST(Clipping, BlitRectanglesAreCutAndTheSourceMoves) {
    struct Case {
        int x, y, w, h;
        // Expected results: the cut rectangle, then the source position, which moves by what is
        // cut off at the left and top. For x -3 and y -5 a 16 x 16 blit becomes 13 x 11 read from
        // (3, 5).
        int ex, ey, ew, eh, esx, esy;
    };
    const Case cases[] = {
        {-3, -5, 16, 16, 0, 0, 13, 11, 3, 5},
        {630, 470, 20, 20, 630, 470, 10, 10, 0, 0},
        {10, 10, 5, 5, 10, 10, 5, 5, 0, 0},
        {-30, 0, 10, 10, 0, 0, -20, 10, 30, 0},
    };
    for (const Case& c : cases) {
        // Copies, because clipBlitRect changes its arguments in place. It does not stop at 0: x
        // -30 with width 10 gives width -20, so a caller has to treat a width or height below 1 as
        // nothing to draw.
        int x = c.x, y = c.y, w = c.w, h = c.h, sx = 0, sy = 0;
        gfx::clipBlitRect(0, 0, 640, 480, x, y, w, h, sx, sy);
        EXPECT_EQ((std::vector<int>{x, y, w, h, sx, sy}), (std::vector<int>{c.ex, c.ey, c.ew, c.eh, c.esx, c.esy}));
    }
}

}  // namespace
