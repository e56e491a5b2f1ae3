// Walks the world campaign through the real program on the demo set in a virtual 800 x 600 X
// screen, driven by xdotool as a player drives it: the main menu's campaign, the demo hero, the
// campaign map (markers, links, gold and date), a location's information, the campaign menu, a
// location's menu, the journeys to Ashford and on
// to Mirewatch (an ambush on the way is fought), the battle dialog of Mirewatch, its battle (won by
// the scenario's trigger ten seconds in), the victory and retinue screens and the campaign map
// again; and the same battle refused with a message once its scenario file is cut short.
// Screenshots go to the build folder as "campaign_walk_<step>.png".
#include "window_walk.h"

#include "datakit/campaign_options_writer.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/demo_campaign.h"
#include "datakit/demo_set.h"
#include "datakit/hero_file_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/journal_screen_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/retinue_screens_writer.h"
#include "datakit/trade_screens_writer.h"
#include "datakit/victory_screen_writer.h"
#include "frontend/message_screen.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace windowwalk;

constexpr int kCampaignMenuY = 162;
// The demo campaign's locations on the map, and the view the map opens with (centred on
// Greyholm, where a new campaign starts).
constexpr int kGreyholmX = 420, kGreyholmY = 610, kAshfordX = 640, kAshfordY = 420, kMirewatchX = 860, kMirewatchY = 300;
constexpr int kStartScrollX = 420 - 400, kStartScrollY = 610 - 300;
// The arrow keys scroll by at least 10 pixels: this many presses take the view to its edge.
constexpr int kScrollPresses = 45, kMaxScrollX = 400;
// A location menu opens 117 left of and 40 above the click; its rows start 34 below its top, 20
// apart; its mark sits at its top-left corner.
constexpr int kMenuLeft = 117, kMenuAbove = 40, kMenuRowTop = 34, kMenuRowStep = 20, kMenuRowX = 110;
// The dialogs' places and fight buttons (120 x 30).
constexpr int kBattleDialogX = 52, kBattleDialogY = 58, kBattleFightX = 52 + 160, kBattleFightY = 58 + 430;
constexpr int kNoticeCloseX = 340, kNoticeCloseY = 350;
// The location information window and its close button; the map's campaign menu button.
constexpr int kLocationInfoX = 200, kLocationInfoY = 87, kLocationInfoCloseX = 140, kLocationInfoCloseY = 376;
constexpr int kMenuButtonX = 690 + 50, kMenuButtonY = 568 + 13;
constexpr int kAmbushX = 57, kAmbushY = 35, kAmbushFightX = 57 + 283, kAmbushFightY = 35 + 385;

// The game-over window's backdrop in the demo set.
constexpr int64_t kGameOverColour = 0xFF0000;
// The dialogs' places: the merchant, the found item, the journal and the equipment.
constexpr int kMerchantX = 52, kMerchantY = 58, kFoundItemX = 52, kFoundItemY = 114;
constexpr int kJournalX = 121, kJournalY = 100, kEquipmentX = 0, kEquipmentY = 30;
// Greyholm's menu: the herald, the miller, the market, the tavern, information and leave.
constexpr int kGreyholmRows = 6, kMillerRow = 1, kMarketRow = 2;
// The campaign menu's equipment row.
constexpr int kCampaignMenuEquipmentX = 400, kCampaignMenuEquipmentY = 162 + 34 * 5 + 13;

std::string clickAt(int x, int y) { return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"; }

int64_t markAt(const testsupport::VirtualScreen& screen, int windowX, int windowY) {
    return screen.pixel(windowX + datakit::kScreenMarkX + datakit::kScreenMarkSize / 2,
                        windowY + datakit::kScreenMarkY + datakit::kScreenMarkSize / 2);
}

// The battle: none of the front end's or the campaign's marks.
bool battleShows(const testsupport::VirtualScreen& screen) {
    return windowwalk::battleShows(screen, {datakit::kMainMenuMark, datakit::kHeroSelectMark, datakit::kMessageScreenMark,
                                            datakit::kRetinueScreenMark, datakit::kCampaignMapMark});
}

class CampaignWalkRealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
        if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
        ASSERT_TRUE(prepareWalkFolders(root, datakit::demoListHeroes()));
        ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
        ASSERT_TRUE(startProgram(program, root, screen));
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
        ASSERT_TRUE(clickHelpAway(screen)) << "the main menu's first-visit help";
    }

    int run(const std::string& command) { return screen.run(command); }
    std::string says() { return programSays(root); }

    void clickAwayAnyHelp() {
        if (testsupport::waitUntil(2500, [&] { return helpShows(screen); })) {
            ASSERT_TRUE(clickHelpAway(screen));
        }
    }

    // Opens the menu of the location at that map point (the view scrolled as given) and waits
    // for it; the menu's top-left corner comes back.
    void openMenuAt(int mapX, int mapY, int scrollX, int scrollY, int rows, int& menuX, int& menuY) {
        const int x = mapX - scrollX + 11, y = mapY - scrollY + 11;
        menuX = std::min(std::max(x - kMenuLeft, 0), 564);
        menuY = std::max(y - kMenuAbove, 0);
        if (570 - (rows * kMenuRowStep + 68) < menuY) menuY = 502 - rows * kMenuRowStep;
        ASSERT_EQ(run(clickAt(x, y)), 0);
        const int mx = menuX, my = menuY;
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(markAt(screen, mx, my), rgb(datakit::kLocationMenuMark)); }))
            << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }

    void chooseRow(int menuX, int menuY, int row) {
        ASSERT_EQ(run(clickAt(menuX + kMenuRowX, menuY + kMenuRowTop + kMenuRowStep * row + kMenuRowStep / 2)), 0);
    }

    // A battle from its start to the campaign map again: the retinue screen before it, the
    // battle past its opening words, the victory its trigger gives, the screens after it.
    void fightThrough(const std::string& shot) {
        ASSERT_TRUE(passRetinueScreen(screen, shot + "_retinue")) << says();
        ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return battleShows(screen); })) << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(run("xdotool key Return"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        screenshot(screen, shot + "_battle");
        // The trigger's victory ten game seconds in: the game-over window goes with Escape.
        ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return near(screen.pixel(400, 200), kGameOverColour); })) << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(screen, shot + "_won");
        ASSERT_EQ(run("xdotool key Escape"), 0);
        // The victory screen, with the campaign's notices of changed attitudes over it.
        bool noticeShot = false;
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
            if (near(markColour(screen), rgb(datakit::kCampaignNoticeMark))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (!noticeShot) screenshot(screen, shot + "_notice");
                noticeShot = true;
                run(click(kNoticeCloseX, kNoticeCloseY));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            return near(markColour(screen), rgb(datakit::kVictoryScreenMark));
        })) << says();
        ASSERT_TRUE(passBattleEnd(screen, shot + "_victory")) << says();
        ASSERT_TRUE(passRetinueScreen(screen, "")) << says();
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
        clickAwayAnyHelp();
    }

    // A journey by the travel row of the destination's menu; an ambush on the way is fought, and
    // either way the journey ends at the destination with the map showing (after a battle the map
    // opens centred on it: the scroll follows).
    void travel(int mapX, int mapY, int& scrollX, int& scrollY, const std::string& shot) {
        int menuX = 0, menuY = 0;
        openMenuAt(mapX, mapY, scrollX, scrollY, 3, menuX, menuY);
        chooseRow(menuX, menuY, 0);
        const bool ambushed = testsupport::waitUntil(
            3000, [&] { return near(markAt(screen, kAmbushX, kAmbushY), rgb(datakit::kAmbushDialogMark)); });
        if (ambushed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            screenshot(screen, shot + "_ambush");
            ASSERT_EQ(run(click(kAmbushFightX, kAmbushFightY)), 0);
            if (damagedScenario) {
                // The ambush is fought on the damaged scenario: refused, the journey goes on.
                ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMessageScreenMark))) << says();
                ASSERT_EQ(run(click(frontend::kMessageCentreButtonX, frontend::kMessageButtonY)), 0);
                ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
                return;
            }
            fightThrough(shot + "_ambush");
            scrollX = std::min(std::max(mapX - 400, 0), 400);
            scrollY = std::min(std::max(mapY - 300, 0), 600);
        }
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
    }

    // From the main menu through the journeys to Mirewatch's battle dialog, with screenshots named
    // after `shot`.
    void walkToMirewatchBattle(const std::string& shot) {
        ASSERT_EQ(run(clickAt(150, kCampaignMenuY)), 0);
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
        clickAwayAnyHelp();
        ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
        watchIntro("");

        // The map of a new campaign, centred on Greyholm.
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
        clickAwayAnyHelp();
        ASSERT_EQ(run("xdotool mousemove 400 450"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot(screen, shot + "_map");
        const std::vector<int64_t> statusBefore = region(screen, 0, 0, 800, 30);

        // Greyholm's information (a right click) and the campaign menu, each closed again.
        const int greyholmX = kGreyholmX - kStartScrollX + 11, greyholmY = kGreyholmY - kStartScrollY + 11;
        ASSERT_EQ(run("xdotool mousemove " + std::to_string(greyholmX) + " " + std::to_string(greyholmY) + " click 3"), 0);
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
            return near(markAt(screen, kLocationInfoX, kLocationInfoY), rgb(datakit::kLocationInfoMark));
        })) << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(screen, shot + "_information");
        ASSERT_EQ(run(click(kLocationInfoX + kLocationInfoCloseX, kLocationInfoY + kLocationInfoCloseY)), 0);
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
        ASSERT_EQ(run(clickAt(kMenuButtonX, kMenuButtonY)), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot(screen, shot + "_campaign_menu");
        ASSERT_EQ(run("xdotool key Escape"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(run("xdotool mousemove 400 450"), 0);

        // Ashford's menu (a linked location: travel, information, leave), then the journey there.
        int menuX = 0, menuY = 0;
        openMenuAt(kAshfordX, kAshfordY, kStartScrollX, kStartScrollY, 3, menuX, menuY);
        screenshot(screen, shot + "_menu");
        ASSERT_EQ(run("xdotool key Escape"), 0);
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !near(markAt(screen, menuX, menuY), rgb(datakit::kLocationMenuMark)); }));
        int scrollX = kStartScrollX, scrollY = kStartScrollY;
        travel(kAshfordX, kAshfordY, scrollX, scrollY, shot + "_ashford");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_NE(region(screen, 0, 0, 800, 30), statusBefore) << "the journey's days moved the date on";

        // The view scrolled with the arrow keys as far up and right as it goes, where Mirewatch
        // shows, then the journey.
        ASSERT_EQ(run("xdotool mousemove 400 450"), 0);
        for (int i = 0; i < kScrollPresses; ++i) {
            ASSERT_EQ(run("xdotool key Up key Right"), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        scrollX = kMaxScrollX;
        scrollY = 0;
        screenshot(screen, shot + "_scrolled");
        travel(kMirewatchX, kMirewatchY, scrollX, scrollY, shot + "_mirewatch");

        // Mirewatch's own menu: its battle first, then information and leave; the battle dialog.
        openMenuAt(kMirewatchX, kMirewatchY, scrollX, scrollY, 3, menuX, menuY);
        screenshot(screen, shot + "_mirewatch_menu");
        chooseRow(menuX, menuY, 0);
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
            return near(markAt(screen, kBattleDialogX, kBattleDialogY), rgb(datakit::kBattleDialogMark));
        })) << says();
        clickAwayAnyHelp();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(screen, shot + "_battle_dialog");
    }

    // A new campaign opens with its intro: the video with its subtitles, skipped with Escape once
    // the shot (when named) is taken.
    void watchIntro(const std::string& shot) {
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return introShows(); })) << says();
        if (!shot.empty()) {
            // The first subtitle comes with the voice, a second and a half in.
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            screenshot(screen, shot);
            EXPECT_TRUE(subtitleShows()) << "the intro's first subtitle is on the screen";
            ASSERT_EQ(run("xdotool key Escape"), 0);
        }
        // Skipped or played to its end, the intro gives the map back.
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !introShows(); })) << says();
    }
    // The intro's picture: its dusky violet sky.
    bool introShows() const {
        const int64_t sky = screen.pixel(320, 140);
        const int64_t r = (sky >> 16) & 0xFF, g = (sky >> 8) & 0xFF, b = sky & 0xFF;
        return r > 50 && b > r && g < r;
    }
    // Light text under the picture, where the subtitles stand (80, 408, 480 x 72).
    bool subtitleShows() const {
        for (int y = 408; y < 480; ++y)
            for (int x = 80; x < 560; ++x) {
                const int64_t p = screen.pixel(x, y);
                if (((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) > 180) return true;
            }
        return false;
    }

    // Waits for a dialog's mark at its place, then shoots it.
    void dialogShows(int x, int y, const datakit::XciColour& mark, const std::string& shot) {
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(markAt(screen, x, y), rgb(mark)); })) << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(screen, shot);
    }

    bool damagedScenario = false;
    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_F(CampaignWalkRealWindow, TheDemoHeroTravelsToMirewatchWinsItsBattleAndComesBackToTheMap) {
    walkToMirewatchBattle("campaign_walk");
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(click(kBattleFightX, kBattleFightY)), 0);
    fightThrough("campaign_walk_mirewatch_battle");
    if (HasFatalFailure()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot(screen, "campaign_walk_after");
}

// The intro with its subtitle; at Greyholm the miller's reward item is taken, the market sells a
// sword, the equipment screen shows what the hero wears and the journal the miller's entry.
TEST_F(CampaignWalkRealWindow, TheHeroWatchesTheIntroTradesAtGreyholmAndReadsHisJournal) {
    ASSERT_EQ(run(clickAt(150, kCampaignMenuY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
    clickAwayAnyHelp();
    ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    watchIntro("campaign_dialogs_intro");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
    clickAwayAnyHelp();

    // The miller's plea: paying the ransom gives crowns and an item, which is taken.
    int menuX = 0, menuY = 0;
    openMenuAt(kGreyholmX, kGreyholmY, kStartScrollX, kStartScrollY, kGreyholmRows, menuX, menuY);
    screenshot(screen, "campaign_dialogs_greyholm_menu");
    chooseRow(menuX, menuY, kMillerRow);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMessageScreenMark))) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(run(click(frontend::kMessageLeftButtonX, frontend::kMessageButtonY)), 0);
    // The reward's message (when one shows) goes first, then the found item.
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        if (near(markColour(screen), rgb(datakit::kMessageScreenMark))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            run(click(frontend::kMessageCentreButtonX, frontend::kMessageButtonY));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return near(markAt(screen, kFoundItemX, kFoundItemY), rgb(datakit::kFoundItemMark));
    })) << says();
    dialogShows(kFoundItemX, kFoundItemY, datakit::kFoundItemMark, "campaign_dialogs_found_item");
    ASSERT_EQ(run(clickAt(datakit::kFoundItemTakeSpot.x, datakit::kFoundItemTakeSpot.y)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The market's two items; the first (a sword) is bought.
    openMenuAt(kGreyholmX, kGreyholmY, kStartScrollX, kStartScrollY, kGreyholmRows, menuX, menuY);
    chooseRow(menuX, menuY, kMarketRow);
    dialogShows(kMerchantX, kMerchantY, datakit::kMerchantMark, "campaign_dialogs_merchant");
    const std::vector<int64_t> before = region(screen, 192, 130, 607, 300);
    ASSERT_EQ(run(clickAt(datakit::kMerchantBuySpot[0].x, datakit::kMerchantBuySpot[0].y)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return region(screen, 192, 130, 607, 300) != before; }))
        << "the bought sword's row changes";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    screenshot(screen, "campaign_dialogs_merchant_bought");
    ASSERT_EQ(run(clickAt(datakit::kMerchantCloseSpot.x, datakit::kMerchantCloseSpot.y)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The equipment screen from the campaign menu.
    ASSERT_EQ(run(clickAt(kMenuButtonX, kMenuButtonY)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(run(clickAt(kCampaignMenuEquipmentX, kCampaignMenuEquipmentY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(markAt(screen, kEquipmentX, kEquipmentY), rgb(datakit::kEquipmentMark)); }))
        << says();
    clickAwayAnyHelp();
    dialogShows(kEquipmentX, kEquipmentY, datakit::kEquipmentMark, "campaign_dialogs_equipment");
    ASSERT_EQ(run(clickAt(datakit::kEquipmentClose.x + 20, datakit::kEquipmentClose.y + 10)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The journal by its key: the miller's entry.
    ASSERT_EQ(run("xdotool mousemove 400 450 key j"), 0);
    dialogShows(kJournalX, kJournalY, datakit::kJournalMark, "campaign_dialogs_journal");
    ASSERT_EQ(run("xdotool key Escape"), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
}

// The battle's scenario file cut short after the program started: the battle is refused with a
// message, and the player stays on the map.
TEST_F(CampaignWalkRealWindow, ABattleWhoseScenarioIsDamagedIsRefusedAndTheMapStays) {
    const std::string scenario = root / (std::string("install/CampaignScenario/") + datakit::kDemoBattleScenario + ".scn");
    const std::string bytes = fileText(scenario);
    ASSERT_GT(bytes.size(), 400u);
    ASSERT_TRUE(platform::writeFileAtomically(scenario, bytes.data(), 400));
    damagedScenario = true;
    walkToMirewatchBattle("campaign_walk_damaged");
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(click(kBattleFightX, kBattleFightY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMessageScreenMark))) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(screen, "campaign_walk_damaged_refused");
    ASSERT_EQ(run(click(frontend::kMessageCentreButtonX, frontend::kMessageButtonY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kCampaignMapMark))) << says();
}

}  // namespace
