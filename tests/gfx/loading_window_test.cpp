// Under a virtual X server of its own, the program's real window: a loading screen shows its
// picture centred on black, and afterwards the software cursor, driven by the present thread's
// steps on a manual clock, animates and moves on the screen. What the window shows is read back
// from the X server's frame buffer.
#include "datakit/image_writers.h"
#include "display_fixture.h"
#include "gfx/images.h"
#include "platform/messages.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kCursorSize = 16;
constexpr int64_t kBlack = 0x000000, kBlue = 0x0000FF, kYellow = 0xFFFF00, kCyan = 0x00FFFF, kRed = 0xFF0000, kGreen = 0x00FF00;

struct Probe {
    int x, y;
    int64_t colour;
};

std::vector<int64_t> expected(const std::vector<Probe>& probes) {
    std::vector<int64_t> colours;
    for (const Probe& p : probes) colours.push_back(p.colour);
    return colours;
}

// Lets the window take its frames until every probe shows its colour (or two seconds pass);
// returns what the probes show.
std::vector<int64_t> waitForScreen(const testsupport::VirtualScreen& screen, const std::vector<Probe>& probes) {
    std::vector<testsupport::ScreenPoint> points;
    for (const Probe& p : probes) points.push_back({p.x, p.y});
    std::vector<int64_t> seen;
    for (int i = 0; i < 200; ++i) {
        platform::Message message;
        while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
        seen = screen.pixels(points);
        if (seen == expected(probes)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
}

TEST(RealWindow, ShowsTheLoadingPictureAndTheAnimatedCursor) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    gfxtest::DisplayHarness harness;
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(harness.folder.path()));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());

    // Graphic 1: the loading picture, 200 x 100, blue with a green bottom row; graphic 2: the
    // cursor sheet (yellow and cyan frames of 100 ms).
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("Loading.bmp", 200, 100), gfxtest::picture("", 2 * kCursorSize, kCursorSize, true, 0, false)};
    catalogue.cursors = {gfxtest::twoFrameCursor(2, kCursorSize, 100)};
    std::vector<uint32_t> rgb(200 * 100, 0x0000FF);
    for (int x = 0; x < 200; ++x) rgb[99 * 200 + x] = 0x00FF00;
    ASSERT_TRUE(harness.open(catalogue, {gfxtest::DisplayHarness::entry("Loading.bmp", datakit::bitmap24Bytes(200, 100, rgb))},
                             platform::PixelFormat::Rgb565, 0, 1))
        << harness.display->lastError;
    gfx::Display& display = *harness.display;
    harness.paintCursorSheet(2, kCursorSize, gfx::buildColour(255, 255, 0, false), gfx::buildColour(0, 255, 255, false), false);
    harness.fillGraphic(0, gfx::buildColour(255, 0, 0, false));  // the game's picture behind the loading screen

    // The loading screen: the picture centred at (300, 250) on black; the back buffer stays out.
    display.setLoadingScreen(true);
    display.showLoadingPicture(1);
    const std::vector<Probe> loading = {{300, 250, kBlue}, {499, 348, kBlue}, {400, 349, kGreen}, {299, 250, kBlack},
                                        {500, 300, kBlack}, {400, 350, kBlack}, {5, 5, kBlack}};
    EXPECT_EQ(waitForScreen(screen, loading), expected(loading));
    display.presentTick();  // the present thread does nothing in loading-screen mode
    EXPECT_EQ(waitForScreen(screen, loading), expected(loading));

    // Back to the game: the present thread's steps (a wake every 10 ms, a present every 40 ms)
    // present the red back buffer with the cursor, whose frames of 100 ms change at the first
    // present after their time, so every 120 ms; (392, 300) is the frame's transparent column.
    display.setLoadingScreen(false);
    display.setMousePosition(400, 300);
    display.setCursorShape(1);
    display.invalidateScreen();
    std::vector<int64_t> frames;
    for (int frame = 0; frame < 4; ++frame) {
        const int64_t colour = frame % 2 == 0 ? kYellow : kCyan;
        for (int step = 0; step < 12; ++step) {
            display.presentTick();
            harness.machine.clock.advance(10);
        }
        const std::vector<Probe> cursor = {{400, 300, colour}, {407, 307, colour}, {392, 300, kRed}, {408, 308, kRed}, {300, 250, kRed}};
        const std::vector<int64_t> seen = waitForScreen(screen, cursor);
        EXPECT_EQ(seen, expected(cursor)) << "frame " << frame;
        frames.push_back(seen[0]);
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{kYellow, kCyan, kYellow, kCyan}));

    // While presents are held the present thread's steps move the cursor on the screen itself,
    // putting back what was under it.
    display.holdPresents(true);
    display.setMousePosition(600, 450);
    harness.machine.clock.advance(10);
    display.presentTick();
    const std::vector<Probe> moved = {{600, 450, kCyan}, {592, 450, kRed}, {400, 300, kRed}, {407, 307, kRed}};
    EXPECT_EQ(waitForScreen(screen, moved), expected(moved));
    EXPECT_GT(platform::sdlFramesShown(), 0u);
    display.closeDisplay();
    harness.display.reset();
}

}  // namespace
