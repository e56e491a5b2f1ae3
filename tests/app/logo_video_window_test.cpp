// The built program on a virtual X screen plays the demo set's logo video in its real window:
// the screen shows the logo's own pixels; Escape skips it, the main menu follows and the number
// of skipped intros is saved one higher.
#include "core/settings.h"
#include "datakit/demo_set.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/video_library.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An 8-bit colour as the window shows it after the 5-6-5 back buffer (0xRRGGBB).
int64_t throughScreen(int r, int g, int b) {
    const int red = r >> 3, green = g >> 2, blue = b >> 3;
    return int64_t{(red << 3) | (red >> 2)} << 16 | int64_t{(green << 2) | (green >> 4)} << 8 | ((blue << 3) | (blue >> 2));
}

bool near(int64_t a, int64_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return false;
    }
    return true;
}

// A logo long enough to be seen and skipped on a slow machine: 20 seconds of one colour over the
// left half and another over the right.
constexpr int kLeft[3] = {200, 40, 40}, kRight[3] = {40, 60, 220};
bool writeLongLogo(const std::string& path) {
    platform::VideoEncodeInput input;
    input.width = 640;
    input.height = 480;
    input.framesPerSecond = 15;
    platform::VideoEncodeFrame frame;
    frame.rgb.resize(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int* c = x < 320 ? kLeft : kRight;
            for (int i = 0; i < 3; ++i) frame.rgb[static_cast<size_t>((y * 640 + x) * 3 + i)] = static_cast<uint8_t>(c[i]);
        }
    }
    input.frames.assign(300, frame);
    std::vector<uint8_t> image;
    if (!platform::encodeVideo(input, image)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return out.good();
}

int32_t savedSkips() {
    uint32_t type = 0, size = 8;
    uint8_t data[8] = {};
    if (platform::queryRegistryValue(platform::HKEY_CURRENT_USER, core::kOptionsKey, "TimesSkippedThroughIntro", &type, data, &size) != 0) {
        return -1;
    }
    int32_t value = 0;
    for (uint32_t i = 0; i < size && i < 4; ++i) value |= int32_t{data[i]} << (8 * i);
    return size == 2 ? static_cast<int16_t>(value) : value;
}

TEST(LogoVideoWindow, TheLogoPlaysInTheWindowAndEscapeSkipsIt) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    if (!writeLongLogo(root / "install/Video/Logo.bik")) GTEST_SKIP() << "no video encoder";

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", 800, 600));
    const std::string log = root / "home/Documents/Morvanth Valdrekon III/Startup.log";
    auto logText = [&] { return fileText(log); };
    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.start(VALDREKON_PROGRAM, {"NOSOUND"}, root / "install",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return logText().find("Playing has started successfully") != std::string::npos; }))
        << logText();

    // The 640 x 480 picture fills the 800 x 600 screen at 1.25 times its size.
    const int64_t left = throughScreen(kLeft[0], kLeft[1], kLeft[2]), right = throughScreen(kRight[0], kRight[1], kRight[2]);
    std::vector<int64_t> seen;
    const bool shown = testsupport::waitUntil(kWaitMs / 4, [&] {
        seen = screen.pixels({{200, 300}, {600, 300}, {20, 20}, {780, 580}});
        return near(seen[0], left) && near(seen[1], right) && near(seen[2], left) && near(seen[3], right);
    });
    EXPECT_TRUE(shown) << "a logo frame in the window: " << std::hex << seen[0] << " " << seen[1];

    const std::string registry = root / "home/config/morvanth-valdrekon-iii/registry.txt";
    const std::string before = fileText(registry);
    ASSERT_EQ(screen.run("xdotool key Escape"), 0);
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return fileText(registry) != before; })) << "the options are saved";
    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << logText() << "\nstderr:\n" << fileText(root / "stderr.txt");

    platform::setConfigFolderOverride(root / "home/config");
    EXPECT_EQ(savedSkips(), 1);
    platform::setConfigFolderOverride("");
}

}  // namespace
