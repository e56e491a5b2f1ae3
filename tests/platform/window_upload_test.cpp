// Under a virtual X server of its own: the real window shows the primary surface in both pixel
// formats, takes a small change without disturbing the rest of the picture, and shows a new
// gamma ramp on every pixel. What the window shows is read back from the X server's frame buffer.
#include "platform/messages.h"
#include "platform/surfaces.h"
#include "platform/window_backend.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct Probe {
    int x, y;
    int64_t colour;
};

intptr_t ignoreMessages(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Lets the window take its frame until every probe shows its colour (or two seconds pass);
// returns what the probes show, in the form "x,y=rrggbb ...".
std::string waitForScreen(const testsupport::VirtualScreen& screen, const std::vector<Probe>& probes, std::string* wanted) {
    std::vector<testsupport::ScreenPoint> points;
    std::vector<int64_t> expected;
    for (const Probe& p : probes) {
        points.push_back({p.x, p.y});
        expected.push_back(p.colour);
    }
    auto describe = [&](const std::vector<int64_t>& colours) {
        std::string text;
        char item[40];
        for (size_t i = 0; i < probes.size(); ++i) {
            std::snprintf(item, sizeof item, "%d,%d=%06llx ", probes[i].x, probes[i].y, static_cast<long long>(colours[i]));
            text += item;
        }
        return text;
    };
    std::vector<int64_t> seen;
    for (int i = 0; i < 200; ++i) {
        Message message;
        while (messageQueue().peek(message, true)) messageQueue().dispatch(message);
        seen = screen.pixels(points);
        if (seen == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *wanted = describe(expected);
    return describe(seen);
}

TEST(RealWindow, ShowsChangedRectanglesAndGammaInBothFormats) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    testsupport::TempFolder folder;
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(folder.path()));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());
    std::unique_ptr<WindowBackend> window = createWindowBackend();
    ASSERT_TRUE(window->isReal());
    WindowSetup setup;
    setup.className = setup.title = "Upload";
    setup.width = 800;
    setup.height = 600;
    setup.procedure = ignoreMessages;
    ASSERT_NE(window->createWindow(setup), nullptr);

    struct FormatCase {
        PixelFormat format;
        uint16_t orange, blue4, green;  // full red and half green, blue 4, full green
        int64_t orangeShown, orangeInverted;
    };
    const FormatCase cases[] = {{PixelFormat::Rgb565, 0xFC00, 0x0004, 0x07E0, 0xFF8200, 0x007DFF},
                                {PixelFormat::Rgb555, 0x7E00, 0x0004, 0x03E0, 0xFF8600, 0x0079FF}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format == PixelFormat::Rgb565 ? "5-6-5" : "5-5-5");
        setDeviceConfig(DeviceConfig{c.format, 6, true, true});
        DisplayDevice device;
        ASSERT_EQ(device.setDisplayMode(800, 600, 16), SurfaceResult::Ok);
        Surface* primary = nullptr;
        ASSERT_EQ(device.createPrimarySurface(primary), SurfaceResult::Ok);
        window->attachDevice(&device);
        const SurfaceRect left{0, 0, 400, 600}, right{400, 0, 400, 600}, patch{100, 200, 30, 20};
        primary->fill(&left, c.orange);
        primary->fill(&right, c.blue4);
        window->frameReady();
        std::string wanted;
        const std::vector<Probe> first = {{0, 0, c.orangeShown}, {399, 599, c.orangeShown}, {400, 0, 0x000021}, {799, 599, 0x000021}};
        EXPECT_EQ(waitForScreen(screen, first, &wanted), wanted);

        // A small change: the rest of the picture stays as it was.
        primary->fill(&patch, c.green);
        window->frameReady();
        const std::vector<Probe> patched = {{100, 200, 0x00FF00}, {129, 219, 0x00FF00}, {99, 200, c.orangeShown}, {130, 219, c.orangeShown},
                                            {100, 220, c.orangeShown}, {0, 0, c.orangeShown}, {799, 599, 0x000021}};
        EXPECT_EQ(waitForScreen(screen, patched, &wanted), wanted);

        // A new ramp with no new pixels: every pixel shows it.
        GammaRamp inverted;
        for (int i = 0; i < 256; ++i) inverted.red[i] = inverted.green[i] = inverted.blue[i] = static_cast<uint16_t>((255 - i) * 257);
        device.setGammaRamp(inverted);
        window->frameReady();
        const std::vector<Probe> dark = {{100, 200, 0xFF00FF}, {0, 0, c.orangeInverted}, {799, 599, 0xFFFFDE}};
        EXPECT_EQ(waitForScreen(screen, dark, &wanted), wanted);
        window->attachDevice(nullptr);
    }
    window->destroyWindow();
    setDeviceConfig(DeviceConfig{});
}

}  // namespace
