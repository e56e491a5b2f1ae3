// Battles played through the real program on the demo set in a virtual 800 x 600 X screen, with
// xdotool's pointer and keys alone, as a player plays them. The tutorial: its first window closed
// with Escape, a footman chosen (a green ring and a full health bar round it, the marked ground
// shown), walked onto the marked ground, the footmen sent onto the three miners one after the
// other (a chosen miner shows a red ring and a bar that loses as the blows land), each miner
// falling, the victory window, Escape back to the main menu; then a second tutorial, whose game
// menu opens from the panel's button with every label inside its bar, Leave battle and OK back to
// the main menu. The demo hero's saved battle: loaded from the hero selection, four units sent
// onto the axeman, who falls; its battle mage using its healing power, whose effect lights the
// ground under it; and the hero casting a spell from his spell book. Screenshots go to the build
// folder ("battle_walk_<step>.png").
#include "window_walk.h"

#include "datakit/demo_save_writer.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_set.h"
#include "datakit/demo_triggers.h"
#include "datakit/health_marker_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/panel_picture_writer.h"
#include "datakit/tutorial_texts.h"
#include "frontend/hero_select.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace windowwalk;

constexpr int kFightMs = 90000;
// Both battles show the map's top-left corner: a unit's feet stand in its tile's middle.
constexpr int feetX(int tileX) { return tileX * 32 + 16; }
constexpr int feetY(int tileY) { return tileY * 24 + 12; }
// The panel's game menu button, and the game menu's rows and the leave confirmation's OK.
constexpr int kMenuButtonX = 634, kMenuButtonY = 516;
constexpr int kMenuRowX = 573, kMenuLeaveY = 296;
constexpr int kConfirmX = 500, kConfirmY = 328;
// The game menu's face and its bars, and where its rows stand (below its title).
constexpr int64_t kMenuFill = 0x464646, kMenuBar = 0x282828;
constexpr int kMenuLeft = 440, kMenuRight = 710, kMenuRowsTop = 88, kMenuRowsBottom = 350;
// The victory picture's face.
constexpr int64_t kVictoryFace = 0xFF0000;
// The command card's first ability button, and the yellow of an applied effect's ground light.
constexpr int kMagePowerX = 676, kMagePowerY = 562;
constexpr int64_t kEffectLight = 0xFFCF31;
// The demo hero's tile in his saved battle; the spell book's next-school arrow, its second row
// and its close button; how often and how long apart the hero tries to cast.
constexpr int kSavedHeroTileX = 8, kSavedHeroTileY = 7;
constexpr int kBookNextX = 610, kBookArrowY = 52, kBookRowX = 230, kBookSecondRowY = 136;
constexpr int kBookCloseX = 396, kBookCloseY = 398;
constexpr int kCastAttempts = 8, kManaWaitMs = 6000;
// The portrait's mana bar: a row of it below its digits, its full colour, and the pixels of the
// Light school's second spell's cost.
constexpr int kManaBarLeft = 180, kManaBarRight = 290, kManaBarRow = 576;
constexpr int64_t kManaBarFull = 0x295DD6;
constexpr int kCastCostPixels = 12;
// The command card's behaviour profile pick list button (the third column of its second row), and
// the view above the panel where the list opens.
constexpr int kPickListButtonX = 762, kPickListButtonY = 519;
constexpr int kObedientRowX = 480, kObedientRowY = 308;  // the list as the button opens it
constexpr int kViewBottom = 460;
// The inside of one 16 x 16 profile icon (its outline aside).
constexpr int kIconInside = 14 * 14;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// How many pixels of a rectangle show a colour.
int countNear(const testsupport::VirtualScreen& screen, int x0, int y0, int x1, int y1, int64_t colour) {
    int n = 0;
    for (int64_t seen : region(screen, x0, y0, x1, y1)) n += near(seen, colour) ? 1 : 0;
    return n;
}

// The marker round a unit whose feet stand at (x, y): the pixels of its ring, and those of its
// health bar's inside (from 21 left to 20 right of the feet, 7 to 11 below them) in the colour of
// what is left or of what is lost, the lost part growing from the bar's right end.
int ringPixels(const testsupport::VirtualScreen& screen, int x, int y, uint32_t colour) {
    return countNear(screen, x - 26, y - 30, x + 26, y + 4, colour);
}
int barPixels(const testsupport::VirtualScreen& screen, int x, int y, uint32_t colour) {
    return countNear(screen, x - 21, y + 7, x + 21, y + 12, colour);
}
// The bar has lost at least two of its columns.
bool barShowsALoss(const testsupport::VirtualScreen& screen, int x, int y) {
    return near(screen.pixel(x + 19, y + 9), datakit::kBarLostColour) && barPixels(screen, x, y, datakit::kBarLostColour) >= 10;
}

// Whether the tutorial's window shows the picture of one of its messages.
bool tutorialPictureShows(const testsupport::VirtualScreen& screen, int message) {
    return near(screen.pixel(445, 120), datakit::tutorialPictureColour(message));
}

// The battle's screen: none of the front end's marks and the panel strip along the bottom.
bool battleShows(const testsupport::VirtualScreen& screen) {
    const int64_t mark = markColour(screen);
    for (const datakit::XciColour& frontEnd : {datakit::kMainMenuMark, datakit::kHeroSelectMark, datakit::kMessageScreenMark,
                                               datakit::kContinueOrNewMark})
        if (near(mark, rgb(frontEnd))) return false;
    return screen.pixel(400, 470) > 0 && !near(continueDialogMark(screen), rgb(datakit::kContinueDialogMark));
}

// The game menu's rows between its title and its close button: each row of pixels is the menu's
// face or one of its bars. Every label's pixels lie on bar rows, away from the bars' ends; rows of
// the face carry nothing but the face. Answers what is wrong, empty when nothing is.
std::string menuLabelsOutsideTheirBars(const testsupport::VirtualScreen& screen) {
    const int width = kMenuRight - kMenuLeft;
    const std::vector<int64_t> pixels = region(screen, kMenuLeft, kMenuRowsTop, kMenuRight, kMenuRowsBottom);
    std::string wrong;
    int bars = 0;
    bool inBar = false;
    for (int row = 0; row < kMenuRowsBottom - kMenuRowsTop; ++row) {
        int face = 0, bar = 0;
        for (int x = 0; x < width; ++x) {
            const int64_t p = pixels[static_cast<size_t>(row * width + x)];
            face += near(p, kMenuFill) ? 1 : 0;
            bar += near(p, kMenuBar) ? 1 : 0;
        }
        const bool barRow = bar > width / 2;
        if (barRow && !inBar) ++bars;
        inBar = barRow;
        // A face row with anything else on it: a label standing out of its bar.
        if (!barRow && face < width - 2 && bar < width / 4)
            wrong += " row " + std::to_string(kMenuRowsTop + row) + " has " + std::to_string(width - face) + " pixels off the face;";
    }
    if (bars != 7) wrong += " " + std::to_string(bars) + " bars, not 7;";
    return wrong;
}

class BattleWalkRealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
        if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
        for (const char* name : {"install", "home/Documents", "home/config", "tmp", "screen"}) root.makeFolder(name);
        ASSERT_TRUE(writeMarkedDemoSet(root / "install"));
        platform::deleteFile(root / "install/Video/Logo.bik");  // the logo's own window test plays it
    }
    void startAtTheMainMenu() {
        ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
        ASSERT_TRUE(startProgram(program, root, screen));
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
        ASSERT_TRUE(clickHelpAway(screen)) << "the main menu's first-visit help";
    }
    bool run(const std::string& command) { return screen.run("xdotool " + command) == 0; }
    std::string says() const { return programSays(root); }
    // The battle shows, and still shows a moment later (the loading screen comes between).
    bool battleOpens() {
        if (!testsupport::waitUntil(kWaitMs, [&] { return battleShows(screen); })) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return battleShows(screen);
    }
    // The demo hero's saved battle, written into the user's folder and loaded as a player does:
    // Single battle, Play, Continue, Load.
    void startTheSavedBattle() {
        const datakit::DemoSave demo = datakit::writeDemoSave(root / "install", root / "home/Documents");
        ASSERT_TRUE(demo.ok) << demo.error;
        startAtTheMainMenu();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run("mousemove 150 207 click 1"));
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
        ASSERT_TRUE(clickHelpAway(screen)) << "the hero selection's first-visit help";
        ASSERT_EQ(screen.run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kContinueOrNewMark))) << says();
        ASSERT_EQ(screen.run(click(datakit::kDialogRightX, datakit::kDialogButtonY)), 0);
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(continueDialogMark(screen), rgb(datakit::kContinueDialogMark)); }))
            << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(screen.run(click(frontend::kContinueX + datakit::kContinueDialogRightX,
                                   frontend::kContinueY + datakit::kContinueDialogButtonY)),
                  0);
        ASSERT_TRUE(battleOpens()) << "the saved battle loads\n" << says();
    }
    void stop() {
        ASSERT_TRUE(program.signal(SIGTERM));
        EXPECT_TRUE(program.wait(kWaitMs).has_value()) << says();
    }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_F(BattleWalkRealWindow, TheTutorialIsWonAndASecondOneLeftFromItsGameMenu) {
    startAtTheMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run("mousemove 150 297 click 1"));
    ASSERT_TRUE(battleOpens()) << says();

    // The opening's window holds the game; Escape closes it.
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return tutorialPictureShows(screen, 1); })) << says();
    screenshot(screen, "battle_walk_tutorial_opening");
    ASSERT_TRUE(run("mousemove 300 330 key Escape"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !tutorialPictureShows(screen, 1); }));

    // A footman chosen: a green ring and a full bar round him; the next step's window, and the
    // marked ground west of the keep.
    const int fx = feetX(datakit::kDemoGroupFirstColumn), fy = feetY(datakit::kDemoGroupRow);
    const int areaLeft = (datakit::kTutorialAreaX - 1) * 32, areaTop = (datakit::kTutorialAreaY - 1) * 24;
    const std::vector<int64_t> unmarked = region(screen, areaLeft, areaTop, areaLeft + 96, areaTop + 72);
    const int ringBefore = ringPixels(screen, fx, fy, datakit::kOwnMarkerColour);
    const int barBefore = barPixels(screen, fx, fy, datakit::kBarFullColour);
    ASSERT_TRUE(run("mousemove " + at(fx, fy - 12) + " click 1 sleep 0.3 mousemove 300 330"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return tutorialPictureShows(screen, 2); })) << says();
    EXPECT_GE(ringPixels(screen, fx, fy, datakit::kOwnMarkerColour), ringBefore + 20) << "the chosen footman's ring";
    EXPECT_GE(barPixels(screen, fx, fy, datakit::kBarFullColour), barBefore + 100) << "the chosen footman's full health bar";
    EXPECT_NE(region(screen, areaLeft, areaTop, areaLeft + 96, areaTop + 72), unmarked) << "the marked ground";
    screenshot(screen, "battle_walk_tutorial_chosen");
    ASSERT_TRUE(run("key Escape"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !tutorialPictureShows(screen, 2); }));

    // Onto the marked ground: the fight's window.
    const int markX = feetX(datakit::kTutorialAreaX), markY = feetY(datakit::kTutorialAreaY);
    ASSERT_TRUE(run("mousemove " + at(markX, markY) + " click 3 sleep 0.3 mousemove 300 330"));
    ASSERT_TRUE(testsupport::waitUntil(kFightMs, [&] { return tutorialPictureShows(screen, 3); })) << says();
    screenshot(screen, "battle_walk_tutorial_marked_ground");
    ASSERT_TRUE(run("key Escape"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !tutorialPictureShows(screen, 3); }));

    // The footmen and the hero, boxed from above-left of the keep's yard to the lake's shore,
    // become group 1.
    ASSERT_TRUE(run("mousemove 20 110 mousedown 1 sleep 0.2 mousemove 150 180 sleep 0.2 mousemove 300 235 sleep 0.2 "
                    "mouseup 1 sleep 0.3 key ctrl+1 mousemove 300 330"));
    // The group is told to do only what it is told (the pick list's "Obedient"): left to their
    // own profiles, the footmen would run from the miners' blows.
    ASSERT_TRUE(run("mousemove " + at(kPickListButtonX, kPickListButtonY) + " click 1 sleep 0.8"));
    screenshot(screen, "battle_walk_tutorial_pick_list");
    ASSERT_TRUE(run("mousemove " + at(kObedientRowX, kObedientRowY) + " click 1 sleep 0.3 mousemove 300 330"));

    // Each miner in turn: the group sent onto him, the miner chosen; his red ring and his bar
    // losing as the blows land; his ring gone when he falls. A miner may step aside under the
    // blows: the group is sent again while the miner's ring does not show, and a miner no longer
    // there is passed by.
    int chosenMiners = 0;
    bool lossSeen = false;
    for (int miner = 0; miner < datakit::kTutorialMiners; ++miner) {
        const int mx = feetX(datakit::kTutorialMinerX + miner), my = feetY(datakit::kTutorialMinerY);
        bool chosen = false;
        for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
            ASSERT_TRUE(run("key 1 sleep 0.3 mousemove " + at(mx, my - 13) + " click 3 sleep 0.3 click 1 sleep 0.2 mousemove 300 330"));
            chosen = testsupport::waitUntil(kWaitMs / 3, [&] { return ringPixels(screen, mx, my, datakit::kOtherMarkerColour) >= 20; });
        }
        if (!chosen) continue;
        ++chosenMiners;
        // A miner may fall to the group's first blows: his bar is looked at until he falls.
        const auto hurtOrFallen = [&] {
            if (!lossSeen && barShowsALoss(screen, mx, my)) {
                lossSeen = true;
                screenshot(screen, "battle_walk_tutorial_miner_hurt");
            }
            return lossSeen || ringPixels(screen, mx, my, datakit::kOtherMarkerColour) < 5;
        };
        if (miner + 1 == datakit::kTutorialMiners) {  // the victory window comes over him
            if (!lossSeen) testsupport::waitUntil(kFightMs, hurtOrFallen);
            break;
        }
        ASSERT_TRUE(testsupport::waitUntil(kFightMs, [&] {
            hurtOrFallen();
            return ringPixels(screen, mx, my, datakit::kOtherMarkerColour) < 5;
        })) << "miner " << miner << " falls\n" << says();
    }
    EXPECT_GE(chosenMiners, 1) << says();
    EXPECT_TRUE(lossSeen) << "a chosen miner's bar shows what he lost";

    // The last one fallen: the victory window; Escape leaves the battle for the main menu.
    const bool won = testsupport::waitUntil(kFightMs, [&] { return near(screen.pixel(400, 200), kVictoryFace); });
    screenshot(screen, "battle_walk_tutorial_victory");
    ASSERT_TRUE(won) << says();
    ASSERT_TRUE(run("key Escape"));
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();

    // A second tutorial after the won one: its window closed, the panel's menu button opens the
    // game menu.
    ASSERT_TRUE(run("mousemove 150 297 click 1"));
    ASSERT_TRUE(battleOpens()) << says();
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return tutorialPictureShows(screen, 1); })) << says();
    ASSERT_TRUE(run("mousemove 300 330 key Escape"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !tutorialPictureShows(screen, 1); }));
    ASSERT_TRUE(run("mousemove " + at(kMenuButtonX, kMenuButtonY) + " click 1 sleep 0.3 mousemove 300 560"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(screen.pixel(kMenuRowX, 100), kMenuBar); })) << "the game menu\n" << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "battle_walk_game_menu");
    EXPECT_EQ(menuLabelsOutsideTheirBars(screen), "");

    // Leave battle, OK: the main menu.
    const std::vector<int64_t> menuShown = region(screen, 110, 100, 370, 380);
    ASSERT_TRUE(run("mousemove " + at(kMenuRowX, kMenuLeaveY) + " click 1"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return region(screen, 110, 100, 370, 380) != menuShown; })) << "the confirmation";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "battle_walk_leave_confirmation");
    ASSERT_TRUE(run("mousemove " + at(kConfirmX, kConfirmY) + " click 1"));
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
    stop();
}

TEST_F(BattleWalkRealWindow, TheSavedBattleLoadsAndItsAxemanFalls) {
    startTheSavedBattle();
    if (HasFatalFailure()) return;

    // The four units of side 0, boxed, onto side 1's axeman; the axeman chosen: a red ring, his
    // bar losing, and his ring gone when he falls.
    const int y = feetY(datakit::kDemoGroupRow);
    const int left = feetX(datakit::kDemoGroupFirstColumn), right = feetX(datakit::kDemoGroupLastColumn);
    ASSERT_TRUE(run("mousemove " + at(left - 24, y - 40) + " mousedown 1 sleep 0.2 mousemove " + at(right, y) + " sleep 0.2 mousemove " +
                    at(right + 20, y + 8) + " sleep 0.2 mouseup 1 sleep 0.3 mousemove 300 330"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return ringPixels(screen, left, y, datakit::kOwnMarkerColour) >= 20; }))
        << "the boxed units' rings";
    constexpr int kAxemanX = 17, kAxemanY = 11;
    const int ax = feetX(kAxemanX), ay = feetY(kAxemanY);
    ASSERT_TRUE(run("mousemove " + at(ax, ay - 12) + " click 3 sleep 0.3 click 1 sleep 0.2 mousemove 300 330"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return ringPixels(screen, ax, ay, datakit::kOtherMarkerColour) >= 20; }))
        << "the axeman chosen\n" << says();
    EXPECT_FALSE(barShowsALoss(screen, ax, ay)) << "the axeman is whole before the blows land";
    EXPECT_TRUE(testsupport::waitUntil(kFightMs, [&] { return barShowsALoss(screen, ax, ay); }))
        << "the axeman's bar shows what he lost";
    screenshot(screen, "battle_walk_saved_axeman_hurt");
    EXPECT_TRUE(testsupport::waitUntil(kFightMs, [&] { return ringPixels(screen, ax, ay, datakit::kOtherMarkerColour) < 5; }))
        << "the axeman falls\n" << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "battle_walk_saved_axeman_fallen");
    stop();
}

// The saved battle's battle mage, chosen, uses its healing power from the command card: the host
// resolves the spell's effect and every applied effect lights the ground under its caster.
TEST_F(BattleWalkRealWindow, TheSavedBattlesMageUsesItsHealingPower) {
    startTheSavedBattle();
    if (HasFatalFailure()) return;
    const int mx = feetX(datakit::kDemoManaUnitX), my = feetY(datakit::kDemoManaUnitY);
    const auto light = [&] { return countNear(screen, mx - 33, my - 34, mx + 37, my + 26, kEffectLight); };
    ASSERT_TRUE(run("mousemove " + at(mx, my - 12) + " click 1 sleep 0.3 mousemove 300 330"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return ringPixels(screen, mx, my, datakit::kOwnMarkerColour) >= 20; }))
        << "the mage chosen\n" << says();
    EXPECT_LT(light(), 40) << "no light before the power";
    screenshot(screen, "battle_walk_mage_chosen");
    ASSERT_TRUE(run("mousemove " + at(kMagePowerX, kMagePowerY) + " click 1"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return light() >= 100; })) << "the effect's light under the mage\n" << says();
    screenshot(screen, "battle_walk_mage_power");
    stop();
}

// The demo hero opens his spell book with its key, turns to the Light school and casts its second
// spell: the spell's mana leaves the portrait's mana bar (a failed cast costs the same; its chance
// is shown in the book). The hero gathers mana over time and tries again while he has too little
// or the cast does not show.
TEST_F(BattleWalkRealWindow, TheSavedBattlesHeroCastsFromHisSpellBook) {
    startTheSavedBattle();
    if (HasFatalFailure()) return;
    const int hx = feetX(kSavedHeroTileX), hy = feetY(kSavedHeroTileY);
    const auto manaBar = [&] { return countNear(screen, kManaBarLeft, kManaBarRow, kManaBarRight, kManaBarRow + 1, kManaBarFull); };
    bool cast = false;
    for (int attempt = 0; attempt < kCastAttempts && !cast; ++attempt) {
        ASSERT_TRUE(run("mousemove " + at(hx, hy - 14) + " click 1 sleep 0.4 key s sleep 0.8"));
        if (attempt == 0) screenshot(screen, "battle_walk_spell_book");
        const int before = manaBar();
        ASSERT_TRUE(run("mousemove " + at(kBookNextX, kBookArrowY) + " click 1 sleep 0.4 mousemove " + at(kBookRowX, kBookSecondRowY) +
                        " click 1 sleep 0.1 mousemove 450 330"));
        // The spell costs 4 of the hero's 20 mana, a fifth of the bar; the bar grows by less than
        // a mana meanwhile.
        cast = testsupport::waitUntil(3000, [&] { return manaBar() <= before - kCastCostPixels; });
        if (cast) break;
        // Short of mana, the book stayed open. Close it and wait.
        ASSERT_TRUE(run("mousemove " + at(kBookCloseX, kBookCloseY) + " click 1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(kManaWaitMs));
    }
    EXPECT_TRUE(cast) << "the spell's mana spent\n" << says();
    screenshot(screen, "battle_walk_hero_cast");
    stop();
}

// The saved battle's mage chosen, the command card's pick list button opens the behaviour profile
// list: an icon for each of the ten built-in profiles (two share icon 1) and one for the demo's
// profile file (icon 8), each the colour of its icon number.
TEST_F(BattleWalkRealWindow, ThePickListShowsTheBuiltInProfilesAndTheDemoFile) {
    startTheSavedBattle();
    if (HasFatalFailure()) return;
    const int mx = feetX(datakit::kDemoManaUnitX), my = feetY(datakit::kDemoManaUnitY);
    ASSERT_TRUE(run("mousemove " + at(mx, my - 12) + " click 1 sleep 0.3 mousemove 300 330"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return ringPixels(screen, mx, my, datakit::kOwnMarkerColour) >= 20; }))
        << "the mage chosen\n" << says();
    const auto iconPixels = [&](int icon) {
        return countNear(screen, 0, 0, kWidth, kViewBottom, datakit::profileIconColour(icon));
    };
    std::vector<int> before;
    for (int icon = 0; icon <= 9; ++icon) before.push_back(iconPixels(icon));
    ASSERT_TRUE(run("mousemove " + at(kPickListButtonX, kPickListButtonY) + " click 1 sleep 0.8"));
    screenshot(screen, "battle_walk_pick_list");
    for (int icon = 0; icon <= 9; ++icon) {
        const int entries = icon == 1 ? 2 : 1;
        EXPECT_GE(iconPixels(icon) - before[static_cast<size_t>(icon)], entries * kIconInside * 3 / 4) << "icon " << icon;
    }
    ASSERT_TRUE(run("key Escape sleep 0.3"));
    stop();
}

}  // namespace
