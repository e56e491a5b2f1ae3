// Under a virtual X server of its own: the real window shows a presented catalogue picture, and
// the X server's frame buffer (written by Xvfb as an XWD file) holds its pixels.
#include "datakit/image_writers.h"
#include "display_fixture.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Screenshot, APresentedCataloguePictureReachesTheXScreen) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    gfxtest::DisplayHarness harness;
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(harness.folder.path()));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("Orange.bmp", 64, 32)};
    std::vector<uint32_t> rgb(64 * 32, 0xFF8000);
    for (int x = 0; x < 64; ++x) rgb[x] = 0x0000FF;  // a blue top row
    const bool opened = harness.open(catalogue, {gfxtest::DisplayHarness::entry("Orange.bmp", datakit::bitmap24Bytes(64, 32, rgb))},
                                     platform::PixelFormat::Rgb565, 0, 1);
    ASSERT_TRUE(opened) << harness.display->lastError;
    gfx::Display& display = *harness.display;
    {
        platform::RecursiveLock hold(display.displayLock());
        ASSERT_TRUE(display.blitGraphic(1, 0, 0, 64, 32, 0, 100, 200));
        display.invalidateScreen();
        ASSERT_TRUE(display.presentFrame(true, true, true, true));
    }
    // 5-6-5 orange (31, 32, 0) widened to 8 bits: (255, 130, 0); blue (0, 0, 31): (0, 0, 255).
    int64_t inside = -1, top = -1, outside = -1;
    for (int i = 0; i < 300; ++i) {
        platform::Message message;
        while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
        inside = screen.pixel(130, 220);
        top = screen.pixel(130, 200);
        outside = screen.pixel(99, 220);
        if (inside == 0xFF8200 && top == 0x0000FF) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(inside, 0xFF8200);
    EXPECT_EQ(top, 0x0000FF);
    EXPECT_EQ(outside, 0x000000);
    EXPECT_GT(platform::sdlFramesShown(), 0u);
    harness.display->closeDisplay();
    harness.display.reset();
}

}  // namespace
