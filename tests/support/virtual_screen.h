#pragma once
// A virtual X server of a test's own (Xvfb, 800 x 600 or another size, in 24-bit colour, with no
// window manager) whose frame buffer Xvfb
// keeps as an XWD file in the test's folder, so that a test reads back what the program's real
// window shows; and commands (such as xdotool) run against that server.
//
//     if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
//     testsupport::VirtualScreen screen;
//     ASSERT_TRUE(screen.start(folder.path()));
//     testsupport::ScopedWindowSystem window(screen);      // the window backend on that screen
//     ... screen.pixel(x, y), screen.run("xdotool mousemove 10 20") ...
#include "platform/files.h"
#include "platform/sdl_window.h"
#include "platform/window_backend.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

// True when a program is found on the search path.
inline bool programInstalled(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && platform::fileExists(folder + "/" + name)) return true;
    }
    return false;
}

inline bool xvfbInstalled() { return programInstalled("Xvfb"); }

namespace detail {
inline uint32_t bigEndianField(const std::vector<unsigned char>& bytes, size_t field) {
    const size_t at = field * 4;
    if (at + 4 > bytes.size()) return 0;
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}
}  // namespace detail

struct ScreenPoint {
    int x = 0, y = 0;
};

// The red, green and blue (0xRRGGBB) of pixels of a 32-bit XWD frame buffer file, read once;
// -1 for each when the file is missing or short, or for a point outside it.
inline std::vector<int64_t> screenPixels(const std::string& file, const std::vector<ScreenPoint>& points) {
    std::vector<int64_t> colours(points.size(), -1);
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(file, bytes) || bytes.size() < 100) return colours;
    using detail::bigEndianField;
    const uint32_t headerSize = bigEndianField(bytes, 0), width = bigEndianField(bytes, 4), height = bigEndianField(bytes, 5);
    const uint32_t byteOrder = bigEndianField(bytes, 7), bitsPerPixel = bigEndianField(bytes, 11);
    const uint32_t bytesPerLine = bigEndianField(bytes, 12), colourCount = bigEndianField(bytes, 19);
    if (bitsPerPixel != 32) return colours;
    for (size_t i = 0; i < points.size(); ++i) {
        const int x = points[i].x, y = points[i].y;
        if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height) continue;
        const size_t at = size_t{headerSize} + size_t{colourCount} * 12 + size_t(y) * bytesPerLine + size_t(x) * 4;
        if (at + 4 > bytes.size()) continue;
        const unsigned char* p = bytes.data() + at;
        const uint32_t value = byteOrder == 0 ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                              : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
        colours[i] = value & 0xFFFFFF;
    }
    return colours;
}

inline int64_t screenPixel(const std::string& file, int x, int y) { return screenPixels(file, {ScreenPoint{x, y}})[0]; }

class VirtualScreen {
public:
    VirtualScreen() = default;
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    ~VirtualScreen() { stop(); }

    // Starts the server on a free display number, keeping its frame buffer in the folder.
    bool start(const std::string& folder, int width = 800, int height = 600) {
        std::mt19937 pick(std::random_device{}());
        for (int attempt = 0; attempt < 5; ++attempt) {
            number_ = 200 + static_cast<int>(pick() % 700);
            if (platform::fileExists(lockFile())) continue;
            folder_ = folder;
            frameFile_ = folder + "/Xvfb_screen0";
            pidFile_ = folder + "/xvfb.pid";
            const std::string command = "Xvfb " + display() + " -screen 0 " + std::to_string(width) + "x" + std::to_string(height) + "x24 -fbdir " + folder +
                                        " -nolisten tcp >/dev/null 2>&1 & echo $! > " + pidFile_;
            if (std::system(command.c_str()) != 0) continue;
            for (int i = 0; i < 300; ++i) {
                if (platform::fileExists(frameFile_) && platform::fileExists(lockFile())) {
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
        if (!pidFile_.empty() && platform::readWholeFile(pidFile_, pid) && !pid.empty()) {
            const std::string command = "kill " + std::string(pid.begin(), pid.end()) + " 2>/dev/null";
            if (std::system(command.c_str()) != 0) {
                // Already gone.
            }
        }
        pidFile_.clear();
    }

    // The X display string (":<number>"), for DISPLAY or the window backend.
    std::string display() const { return ":" + std::to_string(number_); }
    const std::string& frameFile() const { return frameFile_; }
    int64_t pixel(int x, int y) const { return screenPixel(frameFile_, x, y); }
    std::vector<int64_t> pixels(const std::vector<ScreenPoint>& points) const { return screenPixels(frameFile_, points); }

    // Runs a shell command with DISPLAY set to this screen; returns its exit status (-1 when the
    // shell could not run it).
    int run(const std::string& command) const {
        const std::string line = "DISPLAY=" + display() + " " + command;
        const int status = std::system(line.c_str());
        if (status == -1) return -1;
        return (status >> 8) & 0xFF;
    }

    // Runs a command as run() does and returns what it wrote to its standard output.
    std::string runAndRead(const std::string& command, int* exitStatus = nullptr) const {
        const std::string outputFile = folder_ + "/command.out";
        const int status = run("( " + command + " ) >" + outputFile + " 2>/dev/null");
        if (exitStatus) *exitStatus = status;
        std::vector<unsigned char> bytes;
        if (!platform::readWholeFile(outputFile, bytes)) return {};
        platform::deleteFile(outputFile);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    std::string lockFile() const { return "/tmp/.X" + std::to_string(number_) + "-lock"; }

    int number_ = 0;
    std::string folder_, frameFile_, pidFile_;
};

// The program's window backend (software rendering) on a virtual screen for the scope's length.
// The X and message-bus libraries that the window system loads keep blocks until the process ends
// (and are unloaded before the leak check can name them): allocations in the scope are not checked.
class ScopedWindowSystem {
public:
    explicit ScopedWindowSystem(const VirtualScreen& screen) {
        platform::keepWindowSystemHeadless(false);
        platform::setWindowSystemDisplay(screen.display().c_str());
        platform::setSoftwareRendering(true);
        started_ = platform::startWindowSystem();
    }
    ~ScopedWindowSystem() {
        platform::stopWindowSystem();
        platform::setWindowSystemDisplay("");
        platform::setSoftwareRendering(false);
    }
    ScopedWindowSystem(const ScopedWindowSystem&) = delete;
    ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;
    bool started() const { return started_; }

private:
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler systemLibraries_;
#endif
    bool started_ = false;
};

}  // namespace testsupport
