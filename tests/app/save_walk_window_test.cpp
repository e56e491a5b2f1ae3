// The real program on the demo set in a virtual 800 x 600 X screen, driven by xdotool, with a user
// folder that datakit filled: the demo heroes and a battle the first of them saved. A single
// battle's hero selection; Play, Continue: the saved battle's dialog with its thumbnail, title and
// time; Load: the battle. Escape ends the pick of an attack's target. Then the game menu (Alt+G)
// saves it again, with the map and not the menu in its picture, Leave battle goes back to the
// main menu, and the hero selection's Continue shows the new save (a later time), which loads.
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
#include <cstring>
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
// The game menu's rows at (380, 12): Save and Leave battle; Leave's confirmation.
constexpr int kMenuRowX = 573, kMenuSaveY = 148, kMenuLeaveY = 296;
constexpr int kConfirmX = 500, kConfirmY = 328;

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

// How many of a grid of pixels in the thumbnail's right part, where the game menu stood when it
// was chosen, show the menu's fill or its bars.
int menuPixelsInRightPart(const ui::SaveHeader& header, int& sampled) {
    constexpr int64_t kMenuFill = 0x464646, kMenuBar = 0x282828;
    int menu = 0;
    sampled = 0;
    for (int y = 4; y < ui::kThumbnailHeight; y += 12)
        for (int x = 116; x < ui::kThumbnailWidth; x += 8) {
            ++sampled;
            const int64_t colour = colourOf(header.thumbnail[y][x]);
            menu += near(colour, kMenuFill) || near(colour, kMenuBar) ? 1 : 0;
        }
    return menu;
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

TEST(MenuWalkWindow, SaveAndLoadTheDemoHerosBattle) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(windowwalk::writeMarkedDemoSet(root / "install"));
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
    // The battle: none of the front end's marks, the panel strip along the bottom, and so for a
    // while (the loading screen comes between).
    const auto battleNow = [&] {
        const int64_t mark = markColour(screen);
        for (const datakit::XciColour& frontEnd : {datakit::kMainMenuMark, datakit::kHeroSelectMark, datakit::kMessageScreenMark,
                                                   datakit::kContinueOrNewMark})
            if (near(mark, rgb(frontEnd))) return false;
        return !dialogShows() && screen.pixel(400, 470) > 0;
    };
    const auto battleShows = [&] {
        if (!testsupport::waitUntil(kWaitMs, battleNow)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        return battleNow();
    };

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

    // Load: the battle.
    const int dialogX = frontend::kContinueX, dialogY = frontend::kContinueY;
    ASSERT_EQ(run(click(dialogX + datakit::kContinueDialogRightX, dialogY + datakit::kContinueDialogButtonY)), 0);
    const bool loaded = battleShows();
    screenshot(screen, "save_walk_loaded");
    ASSERT_TRUE(loaded) << "the saved battle loads\n" << says();

    // Escape ends the pick of a target: a footman of side 0 gives the card its stop button; the
    // attack key turns the card's first button into the pick's cancel; Escape brings the stop
    // button back.
    const int cardX = 649 + 8 + 4, cardY = 453 + 8 + 4;  // inside the first button's icon
    const int64_t noUnit = screen.pixel(cardX, cardY);
    ASSERT_EQ(run("xdotool mousemove 144 210 click 1 sleep 0.5 mousemove 100 300"), 0);
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return screen.pixel(cardX, cardY) != noUnit; })) << "a footman's card";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int64_t stop = screen.pixel(cardX, cardY);
    ASSERT_EQ(run("xdotool key a"), 0);
    EXPECT_TRUE(testsupport::waitUntil(5000, [&] { return screen.pixel(cardX, cardY) != stop; })) << "the pick's cancel";
    ASSERT_EQ(run("xdotool key Escape"), 0);
    EXPECT_TRUE(testsupport::waitUntil(5000, [&] { return screen.pixel(cardX, cardY) == stop; })) << "Escape ends the pick";
    screenshot(screen, "save_walk_pick_ended");

    // A loaded battle goes on where it was saved: no start window comes over the map. Alt+G, Save:
    // the battle is saved again, with a later time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<int64_t> map = region(screen, 450, 90, 700, 110);
    ASSERT_EQ(run("xdotool mousemove 100 300 key alt+g"), 0);
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return region(screen, 450, 90, 700, 110) != map; })) << "the game menu shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(kMenuRowX) + " " + std::to_string(kMenuSaveY) + " click 1"), 0);
    std::unique_ptr<ui::SaveHeader> second;
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        second = savedHeader(demo.savePath);
        return second && std::strcmp(second->time, first->time) != 0;
    })) << "the game saved\n" << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "save_walk_saved");
    // The picture shows the map, not the menu that was open over it.
    int rightSampled = 0;
    const int menuPixels = menuPixelsInRightPart(*second, rightSampled);
    EXPECT_LT(menuPixels * 10, rightSampled) << menuPixels << " of " << rightSampled << " pixels show the menu";

    // Alt+G, Leave battle, OK: the main menu.
    ASSERT_EQ(run("xdotool mousemove 100 300 key alt+g"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<int64_t> menuShown = region(screen, 110, 100, 370, 380);
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(kMenuRowX) + " " + std::to_string(kMenuLeaveY) + " click 1"), 0);
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return region(screen, 110, 100, 370, 380) != menuShown; })) << "the confirmation shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(kConfirmX) + " " + std::to_string(kConfirmY) + " click 1"), 0);
    // The battle counted for the hero: the defeat screen, the level-up the hero still had to
    // spend, then its retinue screen.
    ASSERT_TRUE(passBattleEnd(screen, "save_walk_defeat")) << says();
    ASSERT_TRUE(passRetinueScreen(screen, "")) << says();
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();

    // Single battle again, Continue: the dialog shows the new save's time and thumbnail; Load.
    ASSERT_EQ(run("xdotool mousemove 150 207 click 1"), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
    ASSERT_EQ(run(click(datakit::kHeroContinueX, datakit::kHeroContinueY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, dialogShows)) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(region(screen, kThumbnailX - 60, kTimeTop, kThumbnailX + 300, kTimeBottom), firstTime) << "a new time shows";
    EXPECT_EQ(thumbnailMatches(screen, *second, sampled), sampled) << "the new thumbnail shows";
    screenshot(screen, "save_walk_continue_again");
    ASSERT_EQ(run(click(dialogX + datakit::kContinueDialogRightX, dialogY + datakit::kContinueDialogButtonY)), 0);
    const bool loadedAgain = battleShows();
    screenshot(screen, "save_walk_loaded_again");
    ASSERT_TRUE(loadedAgain) << "the new save loads\n" << says();

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_TRUE(program.wait(kWaitMs).has_value()) << says();
}

}  // namespace
