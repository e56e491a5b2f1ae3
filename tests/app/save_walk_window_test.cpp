// The real program on the demo set in a virtual 800 x 600 X screen, driven by xdotool, with a user
// folder that datakit filled: the demo heroes and a battle the first of them saved. A single
// battle's hero selection; Play, Continue: the saved battle's dialog with its thumbnail, title and
// time as the file holds them; Cancel, and the selection's own Continue button shows it again.
// Screenshots go to the build folder as PNG pictures ("save_walk_<step>.png").
#include "window_walk.h"

#include "datakit/demo_save_writer.h"
#include "datakit/demo_set.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "frontend/hero_select.h"
#include "frontend/saved_game.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace windowwalk;

// Where the saved battle's thumbnail stands: its picture's place on the dialog moved to its spot.
constexpr int kThumbnailX = frontend::kContinueX + 79, kThumbnailY = frontend::kContinueY + 20;
// The dialog's time line.
constexpr int kTimeTop = frontend::kContinueY + 240, kTimeBottom = frontend::kContinueY + 262;

// The header of the saved game in a file.
std::unique_ptr<ui::SaveHeader> savedHeader(const std::string& path) {
    std::vector<uint8_t> file, plain;
    auto header = std::make_unique<ui::SaveHeader>();
    if (!platform::readWholeFile(path, file) ||
        !frontend::decryptSaveBytes(file.data(), file.size(), frontend::kSaveHeaderSizeBytes, plain) ||
        !frontend::readSaveHeaderBytes(plain.data(), plain.size(), *header)) {
        return nullptr;
    }
    return header;
}

// The screen's colour of a stored 5-6-5 pixel.
int64_t colourOf(uint16_t p) {
    const int64_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// How many of a grid of the thumbnail's pixels the dialog shows as the header holds them.
int thumbnailMatches(const testsupport::VirtualScreen& screen, const ui::SaveHeader& header, int& sampled) {
    std::vector<testsupport::ScreenPoint> points;
    std::vector<int64_t> wanted;
    for (int y = 4; y < ui::kThumbnailHeight; y += 12)
        for (int x = 4; x < ui::kThumbnailWidth; x += 16) {
            points.push_back({kThumbnailX + x, kThumbnailY + y});
            wanted.push_back(colourOf(header.thumbnail[y][x]));
        }
    const std::vector<int64_t> seen = screen.pixels(points);
    int matches = 0;
    for (size_t i = 0; i < seen.size(); ++i) matches += near(seen[i], wanted[i]) ? 1 : 0;
    sampled = static_cast<int>(seen.size());
    return matches;
}

TEST(MenuWalkWindow, SavedBattleOfTheDemoHero) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    platform::deleteFile(root / "install/Video/Logo.bik");  // the logo's own window test plays it
    const datakit::DemoSave demo = datakit::writeDemoSave(root / "install", root / "home/Documents");
    ASSERT_TRUE(demo.ok) << demo.error;
    const std::unique_ptr<ui::SaveHeader> first = savedHeader(demo.savePath);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(std::string(first->title).rfind(std::string(datakit::kDemoSaveHero) + "  -  ", 0), 0u) << first->title;
    {
        std::vector<uint8_t> file, plain;
        ASSERT_TRUE(platform::readWholeFile(demo.savePath, file));
        ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain));
        ASSERT_EQ(frontend::checkSaveBytes(plain.data(), plain.size()).status, frontend::SaveCheckStatus::Sound);
    }

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    testsupport::ProgramProcess program;
    ASSERT_TRUE(startProgram(program, root, screen));
    const auto run = [&](const std::string& command) { return screen.run(command); };
    const auto says = [&] { return programSays(root); };
    const auto dialogShows = [&] { return near(continueDialogMark(screen), rgb(datakit::kContinueDialogMark)); };

    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
    ASSERT_TRUE(clickHelpAway(screen)) << "the main menu's first-visit help";

    // Single battle: the hero selection on the hero who saved; Play asks whether to continue.
    ASSERT_EQ(run("xdotool mousemove 150 207 click 1"), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
    ASSERT_TRUE(clickHelpAway(screen)) << "the hero selection's first-visit help";
    screenshot(screen, "save_walk_hero_selection");
    ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kContinueOrNewMark)));
    ASSERT_EQ(run(click(datakit::kDialogRightX, datakit::kDialogButtonY)), 0);

    // The saved battle's dialog: the header's thumbnail as stored, its title and time.
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, dialogShows)) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int sampled = 0;
    EXPECT_EQ(thumbnailMatches(screen, *first, sampled), sampled) << "the thumbnail shows as saved";
    const std::vector<int64_t> firstTime = region(screen, kThumbnailX - 60, kTimeTop, kThumbnailX + 300, kTimeBottom);
    screenshot(screen, "save_walk_continue");

    // Cancel: the selection takes events again and offers the save once more.
    const int dialogX = frontend::kContinueX, dialogY = frontend::kContinueY;
    ASSERT_EQ(run(click(dialogX + datakit::kContinueDialogLeftX, dialogY + datakit::kContinueDialogButtonY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !dialogShows(); }));
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark)));
    ASSERT_EQ(run(click(datakit::kHeroContinueX, datakit::kHeroContinueY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, dialogShows)) << says();
    EXPECT_EQ(region(screen, kThumbnailX - 60, kTimeTop, kThumbnailX + 300, kTimeBottom), firstTime) << "the same save";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_TRUE(program.wait(kWaitMs).has_value()) << says();
}

}  // namespace
