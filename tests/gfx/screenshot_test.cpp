// Under a virtual X server of its own: the real window shows a presented catalogue picture, and
// the X server's frame buffer (written by Xvfb as an XWD file) holds its pixels.
#include "datakit/image_writers.h"
#include "display_fixture.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "platform/window_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X and message-bus libraries that the window system loads keep blocks until the process
// ends (and are unloaded before the leak check can name them): their allocations are not checked.
#define IGNORE_SYSTEM_LIBRARY_LEAKS() __lsan::ScopedDisabler systemLibraries
#else
#define IGNORE_SYSTEM_LIBRARY_LEAKS()
#endif

namespace {

bool xvfbInstalled() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && platform::fileExists(folder + "/Xvfb")) return true;
    }
    return false;
}

uint32_t bigEndian(const std::vector<unsigned char>& bytes, size_t field) {
    const size_t at = field * 4;
    if (at + 4 > bytes.size()) return 0;
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The red, green and blue of a pixel of the X screen's frame buffer (32-bit XWD), or -1.
int64_t screenPixel(const std::string& file, int x, int y) {
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(file, bytes) || bytes.size() < 100) return -1;
    const uint32_t headerSize = bigEndian(bytes, 0), width = bigEndian(bytes, 4), height = bigEndian(bytes, 5);
    const uint32_t byteOrder = bigEndian(bytes, 7), bitsPerPixel = bigEndian(bytes, 11), bytesPerLine = bigEndian(bytes, 12);
    const uint32_t colours = bigEndian(bytes, 19);
    if (bitsPerPixel != 32 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height) return -1;
    const size_t at = headerSize + size_t{colours} * 12 + size_t(y) * bytesPerLine + size_t(x) * 4;
    if (at + 4 > bytes.size()) return -1;
    const unsigned char* p = bytes.data() + at;
    const uint32_t value = byteOrder == 0 ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                          : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
    return value & 0xFFFFFF;
}

class VirtualScreen {
public:
    bool start(const std::string& folder) {
        std::mt19937 pick(std::random_device{}());
        for (int attempt = 0; attempt < 5; ++attempt) {
            number_ = 200 + static_cast<int>(pick() % 700);
            if (platform::fileExists("/tmp/.X" + std::to_string(number_) + "-lock")) continue;
            frameFile_ = folder + "/Xvfb_screen0";
            pidFile_ = folder + "/xvfb.pid";
            const std::string command = "Xvfb :" + std::to_string(number_) + " -screen 0 800x600x24 -fbdir " + folder +
                                        " -nolisten tcp >/dev/null 2>&1 & echo $! > " + pidFile_;
            if (std::system(command.c_str()) != 0) continue;
            for (int i = 0; i < 300; ++i) {
                if (platform::fileExists(frameFile_) && platform::fileExists("/tmp/.X" + std::to_string(number_) + "-lock")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stop();
        }
        return false;
    }
    void stop() {
        std::vector<unsigned char> pid;
        if (platform::readWholeFile(pidFile_, pid) && !pid.empty()) {
            const std::string command = "kill " + std::string(pid.begin(), pid.end()) + " 2>/dev/null";
            if (std::system(command.c_str()) != 0) {
            }
        }
        pidFile_.clear();
    }
    ~VirtualScreen() { stop(); }
    std::string name() const { return ":" + std::to_string(number_); }
    const std::string& frameFile() const { return frameFile_; }

private:
    int number_ = 0;
    std::string frameFile_, pidFile_;
};

TEST(Screenshot, APresentedCataloguePictureReachesTheXScreen) {
    if (!xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    gfxtest::DisplayHarness harness;
    VirtualScreen screen;
    ASSERT_TRUE(screen.start(harness.folder.path()));
    IGNORE_SYSTEM_LIBRARY_LEAKS();
    platform::keepWindowSystemHeadless(false);
    platform::setWindowSystemDisplay(screen.name().c_str());
    platform::setSoftwareRendering(true);
    ASSERT_TRUE(platform::startWindowSystem());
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
        inside = screenPixel(screen.frameFile(), 130, 220);
        top = screenPixel(screen.frameFile(), 130, 200);
        outside = screenPixel(screen.frameFile(), 99, 220);
        if (inside == 0xFF8200 && top == 0x0000FF) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(inside, 0xFF8200);
    EXPECT_EQ(top, 0x0000FF);
    EXPECT_EQ(outside, 0x000000);
    EXPECT_GT(platform::sdlFramesShown(), 0u);
    harness.display->closeDisplay();
    harness.display.reset();
    platform::stopWindowSystem();
    platform::setWindowSystemDisplay("");
    platform::setSoftwareRendering(false);
}

}  // namespace
