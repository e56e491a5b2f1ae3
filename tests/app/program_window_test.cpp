// The built program on a virtual X screen with no window manager, larger than the game's 800x600
// and of other proportions, so the picture is scaled and set off by bars: the software cursor is
// drawn where xdotool puts the pointer.
#include "datakit/demo_set.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1100, kScreenHeight = 700;
constexpr double kScale = 700.0 / 600;  // the 800x600 picture fills the height, with bars left and right
constexpr int kWaitMs = 60000;

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixels of a square around a point of the screen, row by row.
std::vector<int64_t> area(const testsupport::VirtualScreen& screen, testsupport::ScreenPoint at, int size) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) points.push_back({at.x - size / 2 + x, at.y - size / 2 + y});
    }
    return screen.pixels(points);
}

// The top left corner of the pixels that differ between two pictures of the square; false when
// none differ.
bool changedCorner(const std::vector<int64_t>& before, const std::vector<int64_t>& after, testsupport::ScreenPoint at, int size,
                   testsupport::ScreenPoint& corner) {
    bool found = false;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y * size + x);
            if (before[i] == after[i] || before[i] < 0 || after[i] < 0) continue;
            const testsupport::ScreenPoint p{at.x - size / 2 + x, at.y - size / 2 + y};
            if (!found || p.y < corner.y) corner.y = p.y;
            if (!found || p.x < corner.x) corner.x = p.x;
            found = true;
        }
    }
    return found;
}

TEST(ProgramWindow, SoftwareCursorIsDrawnAtThePointerWithoutAWindowManager) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    // Without the logo video start-up goes straight to the main menu, whose pointer is looked at.
    platform::deleteFile(root / "install/Video/Logo.bik");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kScreenWidth, kScreenHeight));

    const std::string log = root / "home/Documents/Morvanth Valdrekon III/Startup.log";
    auto logText = [&] { return fileText(log); };
    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.start(VALDREKON_PROGRAM, {"NOSOUND"}, root / "install",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return logText().find("Enter through main menu...") != std::string::npos; }))
        << logText();

    // The pointer goes away, the square is taken without the cursor, the pointer comes to the
    // point and the square changes where the cursor's tip (its hot spot) is drawn.
    constexpr int kSize = 48;
    const testsupport::ScreenPoint points[] = {{300, 250}, {820, 560}, {150, 620}, {1000, 100}};
    // The menu's help or tip window can open over the square between a settled look and the
    // pointer's move, changing it all; each point is then tried afresh, up to three times.
    for (const testsupport::ScreenPoint& at : points) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        const testsupport::ScreenPoint away{at.x < kScreenWidth / 2 ? at.x + 300 : at.x - 300, at.y < kScreenHeight / 2 ? at.y + 200 : at.y - 200};
        testsupport::ScreenPoint corner;
        bool drawn = false;
        for (int attempt = 0; attempt < 3 && !drawn; ++attempt) {
            ASSERT_EQ(screen.run("xdotool mousemove " + std::to_string(away.x) + " " + std::to_string(away.y)), 0);
            std::vector<int64_t> without;
            ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
                // Settled: two looks in a row agree.
                std::vector<int64_t> first = area(screen, at, kSize);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                without = area(screen, at, kSize);
                return first == without;
            }));
            ASSERT_EQ(screen.run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)), 0);
            // The demo pointer's tip (its hot spot) and the pixel below it are black: over the main
            // menu's picture the tip itself shows, over black only the rows two below it.
            drawn = testsupport::waitUntil(kWaitMs / 8, [&] {
                return changedCorner(without, area(screen, at, kSize), at, kSize, corner) && std::abs(corner.x - at.x) <= 2 &&
                       corner.y >= at.y - 1 && corner.y <= at.y + static_cast<int>(2 * kScale + 0.5) + 2;
            });
        }
        EXPECT_TRUE(drawn) << "cursor's corner at " << corner.x << "," << corner.y;
    }

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0))
        << "an orderly close with the window system's libraries loaded\n" << logText() << "\nstderr:\n" << fileText(root / "stderr.txt");
}

}  // namespace
