// A walk through the real program on the demo set in a virtual 800 x 600 X screen, driven by
// xdotool: the main menu (its green mark at the corner) with its first-visit help clicked away, a
// hover caption over the menu, a single battle's hero selection (its mark) with the continue
// dialogs of a saved battle and back, the options screen and its credits, then the tutorial's
// game screen with its window, closed with Escape, and the game menu over the map (Alt+G), its
// options with gamma "5", leaving the battle back to the main menu, and at last a single
// battle's Play and Start anew into the setup room. Screenshots go to the build folder as PNG
// pictures ("menu_walk_<step>.png") for a person to look at.
#include "window_walk.h"

#include "datakit/demo_set.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/options_screen_writer.h"
#include "frontend/hero_select.h"
#include "frontend/saved_game.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace windowwalk;

// A saved battle's header alone, enciphered as the game writes it: enough for the continue dialog.
bool writeSavedBattle(const std::string& plainPath, const std::string& path) {
    auto header = std::make_unique<ui::SaveHeader>();
    std::snprintf(header->title, sizeof header->title, "Aldric  -  Green Vale");
    std::snprintf(header->time, sizeof header->time, "12:34  1.2.2026");
    for (int y = 0; y < ui::kThumbnailHeight; ++y)
        for (int x = 0; x < ui::kThumbnailWidth; ++x)
            header->thumbnail[y][x] = static_cast<uint16_t>(((x / 8) & 31) << 11 | ((y / 6) & 63) << 5 | 12);
    std::vector<uint8_t> bytes(ui::kSaveHeaderSize);
    frontend::writeSaveHeader(bytes.data(), *header);
    return platform::writeFileAtomically(plainPath, bytes.data(), bytes.size()) &&
           frontend::encryptSaveFile(plainPath.c_str(), path.c_str());
}

TEST(MenuWalkWindow, MainMenuHoverMessageTutorialGameMenuOptionsAndLeaving) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(windowwalk::writeMarkedDemoSet(root / "install"));
    platform::deleteFile(root / "install/Video/Logo.bik");  // the logo's own window test plays it
    root.makeFolder("home/Documents/Morvanth Valdrekon III");
    ASSERT_TRUE(datakit::writeHeroListArchive(root / "home/Documents/Morvanth Valdrekon III/HeroData35.xcr",
                                              datakit::demoListHeroes()));
    root.makeFolder("home/Documents/Morvanth Valdrekon III/Saved Games");
    ASSERT_TRUE(writeSavedBattle(root / "tmp/plain.bin", root / "home/Documents/Morvanth Valdrekon III/Saved Games/Aldric.ZQ3"));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    const std::string log = root / (std::string(kUserFolder) + "/Startup.log");
    testsupport::ProgramProcess program;
    ASSERT_TRUE(startProgram(program, root, screen));
    const auto run = [&](const std::string& command) { return screen.run(command); };
    const auto waitForMark = [&](int64_t colour) { return windowwalk::waitForMark(screen, colour); };

    // The main menu.
    ASSERT_TRUE(waitForMark(rgb(datakit::kMainMenuMark))) << fileText(log) << fileText(root / "stderr.txt");
    screenshot(screen, "menu_walk_main_menu");

    // The first visit's screen help opens after the menu shows and goes with a click anywhere.
    const auto clickHelpAway = [&] { return windowwalk::clickHelpAway(screen); };
    ASSERT_TRUE(clickHelpAway()) << "the screen help shows and goes";
    // Hovering the single battle button shows its caption on the row of y 207 at the centre.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    const std::vector<int64_t> before = region(screen, 300, 195, 500, 235);
    ASSERT_EQ(run("xdotool mousemove 150 207"), 0);
    EXPECT_TRUE(testsupport::waitUntil(3000, [&] { return region(screen, 300, 195, 500, 235) != before; }))
        << "the caption shows over the menu";
    screenshot(screen, "menu_walk_hover");

    // Single battle: the hero selection with the first of the user's heroes, who has a saved
    // battle. Play asks whether to continue it (screen 1); Continue shows it (screen 2, moved to
    // (207, 80)) with its thumbnail, title and time; Cancel goes back to the selection; Back to
    // the menu. (Play and Start anew, which leave for the setup room, come at the walk's end.)
    const auto dialogMark = [&] { return continueDialogMark(screen); };
    ASSERT_EQ(run("xdotool click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kHeroSelectMark))) << fileText(log);
    ASSERT_TRUE(clickHelpAway()) << "the hero selection's first-visit help";
    screenshot(screen, "menu_walk_hero_selection");
    ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kContinueOrNewMark)));
    screenshot(screen, "menu_walk_continue_or_new");
    ASSERT_EQ(run(click(datakit::kDialogRightX, datakit::kDialogButtonY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(dialogMark(), rgb(datakit::kContinueDialogMark)); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot(screen, "menu_walk_continue");
    const int dialogX = frontend::kContinueX, dialogY = frontend::kContinueY;
    ASSERT_EQ(run(click(dialogX + datakit::kContinueDialogLeftX, dialogY + datakit::kContinueDialogButtonY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !near(dialogMark(), rgb(datakit::kContinueDialogMark)); }));
    ASSERT_TRUE(waitForMark(rgb(datakit::kHeroSelectMark)));
    // Back to the menu, and again to the selection: its Continue button, then Load. The file
    // holds only a header, so the loader refuses it: the selection comes back with the reason in
    // a message, whose button closes it; then Back to the menu.
    ASSERT_EQ(run(click(datakit::kHeroBackX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kMainMenuMark)));
    ASSERT_EQ(run("xdotool mousemove 150 207 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kHeroSelectMark)));
    ASSERT_EQ(run(click(datakit::kHeroContinueX, datakit::kHeroContinueY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(dialogMark(), rgb(datakit::kContinueDialogMark)); }));
    ASSERT_EQ(run(click(dialogX + datakit::kContinueDialogRightX, dialogY + datakit::kContinueDialogButtonY)), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kMessageScreenMark))) << fileText(log);
    screenshot(screen, "menu_walk_after_load");
    ASSERT_EQ(run("xdotool mousemove 399 360 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kHeroSelectMark)));
    ASSERT_EQ(run(click(datakit::kHeroBackX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kMainMenuMark)));

    // Options, then Cancel: back to the menu.
    ASSERT_EQ(run("xdotool mousemove 150 342 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kOptionsScreenMark)));
    screenshot(screen, "menu_walk_options");
    ASSERT_EQ(run("xdotool mousemove 640 512 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kMainMenuMark)));

    // Options, Credits: the first heading shows at the top of the left column (270, 150); the
    // credits' close button goes back to the options, and OK to the menu.
    ASSERT_EQ(run("xdotool mousemove 150 342 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kOptionsScreenMark)));
    ASSERT_EQ(run("xdotool mousemove 580 452 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kCreditsScreenMark)));
    const int64_t creditsBackground = screen.pixel(100, 300);
    EXPECT_TRUE(testsupport::waitUntil(5000, [&] {
        for (int64_t seen : region(screen, 230, 140, 310, 162))
            if (seen >= 0 && !near(seen, creditsBackground)) return true;
        return false;
    })) << "the first heading shows";
    screenshot(screen, "menu_walk_credits");
    ASSERT_EQ(run("xdotool mousemove 400 552 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kOptionsScreenMark)));
    ASSERT_EQ(run("xdotool mousemove 520 512 click 1"), 0);
    ASSERT_TRUE(waitForMark(rgb(datakit::kMainMenuMark)));

    // Tutorial: the game screen takes over (no menu mark, the panel strip along the bottom).
    ASSERT_EQ(run("xdotool mousemove 150 297 click 1"), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !near(markColour(screen), rgb(datakit::kMainMenuMark)) && screen.pixel(400, 470) > 0; }))
        << fileText(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screenshot(screen, "menu_walk_tutorial");

    // The tutorial's window opens over the map; Escape closes it. Then Alt+G: the game menu at
    // (380, 12), 400 x 431, over the map.
    ASSERT_EQ(run("xdotool mousemove 100 300 key Escape"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<int64_t> map = region(screen, 450, 90, 700, 110);
    ASSERT_EQ(run("xdotool key alt+g"), 0);
    EXPECT_TRUE(testsupport::waitUntil(5000, [&] { return region(screen, 450, 90, 700, 110) != map; })) << "the game menu shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "menu_walk_game_menu");

    // Options from the game menu; gamma "5" lifts the picture at once: the map left of the
    // window grows lighter in every pixel that was not already white, and the red outlines move
    // to "5" (its corner at (311, 273) in the window at (175, 12)).
    const std::vector<int64_t> unlifted = region(screen, 20, 300, 160, 340);
    ASSERT_EQ(run("xdotool mousemove 573 231 click 1"), 0);
    const auto redAt = [&](int x, int y) {
        const int64_t seen = screen.pixel(x, y);
        return seen >= 0 && ((seen >> 16) & 0xFF) > 200 && ((seen >> 8) & 0xFF) < 100 && (seen & 0xFF) < 100;
    };
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return redAt(241, 285); })) << "the options window shows gamma \"1\" chosen";
    ASSERT_EQ(run("xdotool mousemove 515 293 click 1 mousemove 700 300"), 0);
    const auto lighter = [&] {
        const std::vector<int64_t> now = region(screen, 20, 300, 160, 340);
        for (size_t i = 0; i < now.size(); ++i)
            for (int shift : {0, 8, 16})
                if (((unlifted[i] >> shift) & 0xFF) < 0xC0 && ((now[i] >> shift) & 0xFF) <= ((unlifted[i] >> shift) & 0xFF)) return false;
        return true;
    };
    EXPECT_TRUE(testsupport::waitUntil(5000, lighter)) << "the picture is lifted";
    EXPECT_TRUE(testsupport::waitUntil(5000, [&] { return redAt(486, 285) && !redAt(241, 285); })) << "gamma \"5\" is chosen";
    screenshot(screen, "menu_walk_options_gamma");

    // Escape goes back to the game menu (its Leave battle row where the options showed "Help").
    const std::vector<int64_t> optionsShown = region(screen, 180, 380, 370, 430);
    ASSERT_EQ(run("xdotool key Escape"), 0);
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return region(screen, 180, 380, 370, 430) != optionsShown; })) << "the options window closes";
    const std::vector<int64_t> menuShown = region(screen, 110, 100, 370, 380);
    // Leave battle, then OK in the confirmation: the battle ends and the main menu returns (its
    // mark as the lifted ramp shows it).
    ASSERT_EQ(run("xdotool mousemove 573 305 click 1"), 0);
    ASSERT_TRUE(testsupport::waitUntil(5000, [&] { return region(screen, 110, 100, 370, 380) != menuShown; })) << "the confirmation shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(run("xdotool mousemove 500 328 click 1"), 0);
    const auto liftedChannel = [](int64_t c) { return (c * 257 * 3 / 4 + 16383) >> 8; };
    const datakit::XciColour mark = datakit::kMainMenuMark;
    const int64_t liftedMark = liftedChannel(mark[0]) << 16 | liftedChannel(mark[1]) << 8 | liftedChannel(mark[2]);
    ASSERT_TRUE(waitForMark(liftedMark)) << fileText(log);
    screenshot(screen, "menu_walk_main_menu_after_battle");

    // Single battle again: Play and Start anew leave the hero selection for the setup room (the
    // marks as the lifted ramp shows them).
    const auto lifted = [&](const datakit::XciColour& c) {
        return liftedChannel(c[0]) << 16 | liftedChannel(c[1]) << 8 | liftedChannel(c[2]);
    };
    ASSERT_EQ(run("xdotool mousemove 150 207 click 1"), 0);
    ASSERT_TRUE(waitForMark(lifted(datakit::kHeroSelectMark)));
    ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(lifted(datakit::kContinueOrNewMark)));
    ASSERT_EQ(run(click(datakit::kDialogLeftX, datakit::kDialogButtonY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        const int64_t seen = markColour(screen);
        return seen >= 0 && !near(seen, lifted(datakit::kContinueOrNewMark)) && !near(seen, lifted(datakit::kHeroSelectMark));
    })) << fileText(log);
    screenshot(screen, "menu_walk_setup_room");

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_TRUE(program.wait(kWaitMs).has_value()) << fileText(log) << "\nstderr:\n" << fileText(root / "stderr.txt");
}

}  // namespace
