// The start-up's message box in the real program on a virtual 1024 x 768 X screen: with a plain
// file where the documents folder should be, the program says it cannot write there in a box
// that stands inside the screen, its long sentence broken into lines. The screen goes to the
// build folder as "startup_message_documents.png" for a person to look at.
#include "window_walk.h"

#include "datakit/demo_set.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

bool dark(int64_t colour) { return colour >= 0 && ((colour >> 16) & 0xFF) < 16 && ((colour >> 8) & 0xFF) < 16 && (colour & 0xFF) < 16; }

// The rows of the screen's middle column that something covers.
std::vector<int> coveredRows(const testsupport::VirtualScreen& screen) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = 0; y < kScreenHeight; ++y) points.push_back({kScreenWidth / 2, y});
    const std::vector<int64_t> colours = screen.pixels(points);
    std::vector<int> rows;
    for (int y = 0; y < kScreenHeight; ++y)
        if (colours[static_cast<size_t>(y)] >= 0 && !dark(colours[static_cast<size_t>(y)])) rows.push_back(y);
    return rows;
}

TEST(StartupMessageWindow, TheDocumentsFolderMessageStandsInsideA1024PixelScreen) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    // A plain file where the documents folder should be: no one, not even root, writes in it.
    root.write("home/Documents", "");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kScreenWidth, kScreenHeight));
    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.start(VALDREKON_PROGRAM, {"NOSOUND"}, root / "install",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));
    ASSERT_TRUE(testsupport::waitUntil(windowwalk::kWaitMs, [&] { return !coveredRows(screen).empty(); }))
        << windowwalk::fileText(root / "stderr.txt");
    // The box has drawn its text (the rows stop changing).
    std::vector<int> rows;
    for (int settled = 0; settled < 50; ++settled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::vector<int> now = coveredRows(screen);
        if (now == rows) break;
        rows = now;
    }
    const std::string path = std::filesystem::current_path().string() + "/startup_message_documents.png";
    testsupport::PngFile::write(path, kScreenWidth, kScreenHeight,
                                windowwalk::region(screen, 0, 0, kScreenWidth, kScreenHeight));
    EXPECT_NE(windowwalk::fileText(root / "stderr.txt").find("documents folder"), std::string::npos);

    // Across every row of the box the screen's left and right edges stay uncovered, and the box
    // is higher than one line of text and an OK button: its sentence takes several lines.
    ASSERT_FALSE(rows.empty());
    int wide = 0;
    for (int y : rows) {
        if (!dark(screen.pixel(0, y)) || !dark(screen.pixel(kScreenWidth - 1, y))) ++wide;
    }
    EXPECT_EQ(wide, 0) << "rows of the box reach the screen's edges";
    EXPECT_GT(rows.back() - rows.front(), 180) << "the box's height";
    program.signal(SIGKILL);
    program.wait(windowwalk::kWaitMs);
}

}  // namespace
