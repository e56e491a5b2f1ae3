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
    // The box stands when, twice in a row 200 ms apart, the same rows are covered, none of them
    // reaching the screen's edges, and it is higher than one line of text and an OK button (about
    // 100 rows in the X server's fixed fonts): its sentence takes several lines. Until then it may
    // still be mapping, moving or drawing (a loaded machine shows those steps).
    std::vector<int> rows, before;
    auto edgeRows = [&](const std::vector<int>& covered) {
        int wide = 0;
        for (int y : covered)
            if (!dark(screen.pixel(0, y)) || !dark(screen.pixel(kScreenWidth - 1, y))) ++wide;
        return wide;
    };
    auto height = [](const std::vector<int>& covered) { return covered.empty() ? 0 : covered.back() - covered.front(); };
    bool stood = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowwalk::kWaitMs);
    while (!stood && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        before = rows;
        rows = coveredRows(screen);
        stood = !rows.empty() && rows == before && edgeRows(rows) == 0 && height(rows) > 120;
    }
    const std::string path = std::filesystem::current_path().string() + "/startup_message_documents.png";
    testsupport::PngFile::write(path, kScreenWidth, kScreenHeight,
                                windowwalk::region(screen, 0, 0, kScreenWidth, kScreenHeight));
    EXPECT_NE(windowwalk::fileText(root / "stderr.txt").find("documents folder"), std::string::npos);
    ASSERT_FALSE(rows.empty()) << "nothing shows\n" << windowwalk::fileText(root / "stderr.txt");
    EXPECT_TRUE(stood) << "the box did not settle inside the screen: " << edgeRows(rows)
                       << " rows reach its edges, its height is " << height(rows);
    program.signal(SIGKILL);
    program.wait(windowwalk::kWaitMs);
}

}  // namespace
