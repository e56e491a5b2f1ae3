// The battle results screen over the demo interface: the shares the bars fill to, the spent
// figures shown, the column order and the rows without a side, the bar animation, the tabs, the
// way back and the hover sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "audio/sound_sets.h"
#include "campaign/trigger_statistics.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/battle_results.h"
#include "frontend/hero_experience.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "support/recording_sound_library.h"
#include "ui/help_fixture.h"

namespace {

using namespace frontend;

// The tab screens are numbered in a row in the order of their buttons, which is why the tests can
// reach a tab's screen as kHeroesTabScreen + tab.
constexpr int kHeroesTab = kHeroesTabScreen, kResourcesTab = kHeroesTabScreen + 1, kUnitsTab = kHeroesTabScreen + 2,
              kBuildingsTab = kHeroesTabScreen + 3;

TEST(BattleResultShares, LeaderAndPairLeaderScaleToHundred) {
    struct Case {
        int32_t v, m, percent;
    } const cases[] = {
        {0, 0, 100}, {7, 0, 100}, {40, 40, 100}, {50, 200, 25}, {1, 3, 33}, {300, 100, 100}, {-5, 10, 0}, {2000000000, 2100000000, 95},
    };
    // The share is v * 100 / m with the fraction dropped, so 1 of 3 gives 33. A leader of 0 gives
    // 100, a value above the leader stops at 100 and a negative value gives 0. The last case would
    // overflow 32 bits if multiplied there: 2000000000 of 2100000000 is 95.2, shown as 95.
    for (const Case& c : cases) EXPECT_EQ(percentOfLeader(c.v, c.m), c.percent) << c.v << " of " << c.m;
    // The larger of the two leaders is the scale, whichever comes first: 50 of 200 is 25 both
    // times. Two zero leaders give 100, as a single zero leader does.
    EXPECT_EQ(percentOfPairLeader(50, 100, 200), 25);
    EXPECT_EQ(percentOfPairLeader(50, 200, 100), 25);
    EXPECT_EQ(percentOfPairLeader(0, 0, 0), 100);
}

// The results screen gathers its figures from global state: player headers, campaign statistics,
// hero records and level-up marks. The fixture therefore clears these before each test and most of
// them again afterwards. Tests fill in the sides first and then call showBattleResults, because
// the figures are collected when the screen opens.
class BattleResultsScreen : public uitest::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        core::appGlobals().display = harness.display.get();
        platform::setClock(&clock);
        game::resetGameSetup();
        campaign::resetPlayerStatistics();
        rules::sideHeroRecords() = {};
        rules::currentHero().clear();
        sideExperience().fill(0);
        sideLevelUp().fill(0);
        savedVoices = audio::interfaceVoices();
    }
    void TearDown() override {
        // A test may end with the frame and any one tab still open, so the whole range of screen
        // numbers is closed while the display is still set.
        for (int screen = kBattleResultsScreen; screen <= kBuildingsTab; ++screen) manager.closeScreen(screen);
        battleEndCampaignHooks() = {};
        audio::interfaceVoices() = savedVoices;
        game::resetGameSetup();
        campaign::resetPlayerStatistics();
        rules::sideHeroRecords() = {};
        platform::setClock(nullptr);
        core::appGlobals().display = nullptr;
        HelpFixture::TearDown();
    }
    // Marks side s as playing. A test calls it for just the sides it wants, and the slots left out
    // stay inactive after the reset.
    static void side(int s, int colour, const char* name) {
        game::playerHeader(s).active = 1;
        game::playerHeader(s).colour = static_cast<int16_t>(colour);
        std::snprintf(game::sideGameState(s).playerName, game::kPlayerNameBytes, "%s", name);
    }
    // Hands the event straight to the screen's handler, so no mouse position or interface timing
    // is involved.
    static void send(int kind, int control) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        onBattleResultsEvent(e);
    }
    static void tick() { send(ui::kEventTick, 0); }
    ui::ControlInstance* control(int screen, int id, int index) { return manager.findControl(screen, id, index); }
    std::string text(int screen, int id, int index) {
        const ui::ControlInstance* c = control(screen, id, index);
        // A control that is not there reads as "(none)", which keeps it apart from one whose text
        // is empty.
        return c ? c->text : "(none)";
    }
    int barValue(int screen, int row, int bar) {
        const ui::ControlInstance* c = control(screen, kFirstResultRow + row, bar);
        // Fills run from 0 to 100, so -1 can stand for a control that was not found.
        return c ? c->value : -1;
    }
    int barGraphic(int screen, int row) {
        // The first bar stands for the whole row: its definition's graphic tells the side's
        // colour, or that the row is empty.
        const ui::ControlInstance* c = control(screen, kFirstResultRow + row, 0);
        return c && c->def ? c->def->graphic : -1;
    }
    // The offset a marker picture is drawn from.
    std::pair<int, int> pictureOffset(int screen, int id, int index) {
        const ui::ControlInstance* c = control(screen, id, index);
        gfx::LayerContent content;
        // A control without a readable layer gives -1, -1. That differs from 100, 100, the offset
        // the tests expect of a marker that is not shown.
        if (!c || c->layer < 0 || !harness.display->getLayerContent(c->layer, content)) return {-1, -1};
        return {content.value2, content.value3};
    }

    platform::ManualClock clock{50000};
    audio::InterfaceVoices savedVoices{};
};

TEST_F(BattleResultsScreen, ColumnsStartWithTheLocalSideAndTakeTheSidesColours) {
    const char* names[] = {"Ada", "Bo", "Cy", "Dag", "Eli", "Fen"};
    // Each side's colour is its number plus 2, wrapped at 6, so no side has its own number as
    // colour. A bar coloured by side or by column would be caught.
    for (int s = 0; s < 6; ++s) side(s, (s + 2) % 6, names[s]);
    game::localPlayer() = 3;
    showBattleResults(1);
    ASSERT_TRUE(isBattleResultsOpen());
    // The local side 3 comes first and the others follow in ascending order. Column 0 is thus side
    // 3 with colour (3 + 2) % 6 = 5 and graphic 584, and column 1 is side 0 with colour 2 and
    // graphic 581.
    const int order[] = {3, 0, 1, 2, 4, 5};
    const int colourGraphic[] = {583, 580, 581, 582, 579, 584};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(text(kBattleResultsScreen, kResultNamesLabel, c), names[order[c]]) << c;
        EXPECT_EQ(barGraphic(kHeroesTab, c), colourGraphic[(order[c] + 2) % 6]) << c;
    }
    EXPECT_EQ(control(kBattleResultsScreen, kResultNamesLabel, 0)->value, 2);  // right-aligned
    EXPECT_EQ(battleResults().columnCount, 6);
}

TEST_F(BattleResultsScreen, SpentFiguresAreShownBelowGatheredOnlyForTheFirstAndFourthResource) {
    side(0, 0, "Ada");
    side(1, 1, "Bo");
    campaign::ResourceStatistics& r = campaign::resourceStatistics(0);
    // All three resources have more spent than gathered, but they are shown differently. The first
    // is shown a little below the gathered 1000, the fourth is cut from 120 to the gathered 80,
    // and the second keeps its 300.
    r.gathered[0] = 1000, r.spent[0] = 1500;
    r.gathered[3] = 80, r.spent[3] = 120;
    r.gathered[1] = 100, r.spent[1] = 300;
    std::set<int> shown;
    // The first resource's figure is rolled anew at each opening, so the screen is opened and
    // closed repeatedly to collect the values it can take.
    for (int round = 0; round < 40; ++round) {
        showBattleResults(1);
        const BattleResults& results = battleResults();
        shown.insert(results.statistics[kResource0Spent][0]);
        EXPECT_EQ(results.statistics[kResource3Spent][0], 80);
        EXPECT_EQ(results.statistics[kResource1Spent][0], 300);
        // The totals add up the figures as shown, not the recorded ones: the rolled value plus 80
        // plus 300. Gathered is 1000 + 100 + 80 = 1180.
        EXPECT_EQ(results.statistics[kTotalSpent][0], results.statistics[kResource0Spent][0] + 80 + 300);
        EXPECT_EQ(results.statistics[kTotalGathered][0], 1180);
        send(ui::kEventClick, kResultsBackButton);
    }
    for (int value : shown) EXPECT_TRUE(value >= 950 && value <= 990 && value % 10 == 0) << value;
    // A constant such as 970 would pass the range check above, so at least two different values
    // are required.
    EXPECT_GT(shown.size(), 1u);
    // Resource 1 with spent above gathered: one scale for both bars, the spent leader's full.
    EXPECT_EQ(barFillRecord().statistics[kResource1Spent][0], 100);
    // 100 gathered on the spent leader's scale of 300 is 33. Side 1 has no figures, and on that
    // scale its 0 stays 0.
    EXPECT_EQ(barFillRecord().statistics[kResource1Gathered][0], 33);
    EXPECT_EQ(barFillRecord().statistics[kResource1Gathered][1], 0);
}

TEST_F(BattleResultsScreen, RowsWithoutASideShowEmptyBarsAndNoMarkers) {
    // Sides 0, 2 and 4 play, so rows and side numbers differ: side 2 sits in row 1. Its level-up
    // mark must therefore appear at index 1, while the hero death of side 0 appears at index 0.
    side(0, 0, "Ada");
    side(2, 1, "Bo");
    side(4, 2, "Cy");
    rules::sideHeroRecord(0).eventCounters[10] = 1;
    sideLevelUp()[2] = 1;
    showBattleResults(2);
    EXPECT_EQ(pictureOffset(kHeroesTab, kHeroDiedPicture, 0), std::make_pair(0, 0));
    EXPECT_EQ(pictureOffset(kHeroesTab, kLevelUpPicture, 1), std::make_pair(24, 0));
    EXPECT_EQ(pictureOffset(kHeroesTab, kLevelUpPicture, 0), std::make_pair(100, 100));
    // The number of bars in a row for each tab, in the order heroes, resources, units, buildings.
    const int bars[] = {4, 10, 4, 5};
    for (int tab = 0; tab < kResultsTabs; ++tab) {
        // The heroes tab is already open after showBattleResults, so clicks start with the second
        // tab.
        if (tab > 0) send(ui::kEventClick, kFirstTabButton + tab);
        const int screen = kHeroesTabScreen + tab;
        ASSERT_TRUE(manager.isScreenOpen(screen)) << tab;
        for (int row = 0; row < 6; ++row) {
            const bool used = row < 3;
            EXPECT_EQ(barGraphic(screen, row) == kEmptyBarGraphic, !used) << tab << " row " << row;
            // The text of an unused bar is a single space, not an empty string.
            for (int b = 0; b < bars[tab] && !used; ++b) EXPECT_EQ(text(screen, kFirstResultRow + row, b), " ") << tab << " row " << row;
            if (tab == 0 && !used) {
                EXPECT_EQ(pictureOffset(screen, kHeroDiedPicture, row), std::make_pair(100, 100));
                EXPECT_EQ(pictureOffset(screen, kLevelUpPicture, row), std::make_pair(100, 100));
            }
        }
    }
}

TEST_F(BattleResultsScreen, BarsFillToTheirSharesInFourteenTicks) {
    side(0, 0, "Ada");
    side(1, 1, "Bo");
    game::localPlayer() = 0;
    // 10 units against 5 give shares of 100 and 50. The 4 kills are also entered against opponent
    // 1, which is where the fourth bar of side 1's row gets its figure.
    campaign::unitStatistics(0).created = 10;
    campaign::unitStatistics(1).created = 5;
    campaign::unitStatistics(0).killed = 4;
    campaign::unitStatistics(0).opponents[1].total = 4;
    showBattleResults(1);
    send(ui::kEventClick, kFirstTabButton + 2);
    EXPECT_EQ(text(kUnitsTab, kFirstResultRow, 3), "-");
    EXPECT_EQ(text(kUnitsTab, kFirstResultRow + 1, 3), "4");
    // Progress rises by 15 up to 75, then by 5 up to 95, then by 1 up to 100: 5 + 4 + 5 = 14
    // ticks.
    const int leader[] = {15, 30, 45, 60, 75, 80, 85, 90, 95, 96, 97, 98, 99, 100};
    for (int t = 0; t < 14; ++t) {
        tick();
        EXPECT_EQ(battleResultsState().barProgress, leader[t]);
        EXPECT_EQ(barValue(kUnitsTab, 0, 0), leader[t]) << "tick " << t;
        // All bars follow the same progress, but each stops at its own share. The bar with share
        // 50 shows 45 on the third tick and 50 from the fourth on, when progress is 60.
        EXPECT_EQ(barValue(kUnitsTab, 1, 0), std::min(leader[t], 50)) << "tick " << t;
    }
    // One more tick must not carry progress past 100.
    tick();
    EXPECT_EQ(barValue(kUnitsTab, 0, 0), 100);
    EXPECT_EQ(barValue(kUnitsTab, 1, 3), 100);  // 4 of the local side's 4 kills
    EXPECT_EQ(barValue(kUnitsTab, 0, 3), 0);    // the local side's own row stays empty
}

TEST_F(BattleResultsScreen, TabClicksSwitchOnlyToAnotherTabAndBackReturns) {
    side(0, 0, "Ada");
    side(1, 1, "Bo");
    showBattleResults(1);
    EXPECT_TRUE(manager.isScreenOpen(kHeroesTab));
    tick();
    send(ui::kEventClick, kFirstTabButton);  // the tab already shown: nothing restarts
    // One tick has brought progress to 15. A restart would have set it back to 0.
    EXPECT_EQ(battleResultsState().barProgress, 15);
    EXPECT_EQ(battleResultsState().tab, 0);
    send(ui::kEventClick, kFirstTabButton + 1);
    EXPECT_FALSE(manager.isScreenOpen(kHeroesTab));
    EXPECT_TRUE(manager.isScreenOpen(kResourcesTab));
    // Changing tabs starts the animation again from 0, and the strip picture is drawn from an
    // offset of 70 for the second tab.
    EXPECT_EQ(battleResultsState().barProgress, 0);
    EXPECT_EQ(pictureOffset(kBattleResultsScreen, kTabStripPicture, 0), std::make_pair(0, 70));
    // The resources tab's frame grows with the columns, and keeps that size for later openings.
    const ui::ControlDef* frame = manager.findControlDef(kResultsFrameControl);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->height, 98);
    send(ui::kEventClick, kFirstTabButton + 3);
    EXPECT_TRUE(manager.isScreenOpen(kBuildingsTab));
    EXPECT_FALSE(manager.isScreenOpen(kResourcesTab));
    send(ui::kEventClick, kResultsBackButton);
    EXPECT_FALSE(isBattleResultsOpen());
    EXPECT_FALSE(manager.isScreenOpen(kBattleResultsScreen));
    EXPECT_FALSE(manager.isScreenOpen(kBuildingsTab));
    // Leaving sets progress to 100, although no tick has run since the last tab click.
    EXPECT_EQ(battleResultsState().barProgress, 100);
}

TEST_F(BattleResultsScreen, HoverTextsAndTheBackButtonsHighlightSound) {
    testsupport::SoundRig rig;
    side(0, 0, "Ada");
    showBattleResults(0);
    constexpr int kVoice = 5;
    // Whether hovering over the control plays the highlight voice.
    auto hoverPlays = [&](int control) {
        // Each call makes a new engine, so a voice started by an earlier hover cannot count as
        // playing. The voice number is then set again before the event is sent.
        audio::SoundEngine& engine = rig.makeEngine();
        audio::interfaceVoices()[audio::kHighlightVoice] = kVoice;
        send(ui::kEventHighlightChanged, control);
        return engine.voice(kVoice).playing;
    };
    EXPECT_TRUE(hoverPlays(kResultsBackButton));
    // The screen was opened with outcome 0, and the hint names the defeat to match.
    EXPECT_EQ(text(kBattleResultsScreen, kResultsHintLabel, 0), "Back to the defeat");
    // Hovering over the same button again is silent. The tab button is silent too, but it moves
    // the highlight away, so the back button sounds again the next time.
    EXPECT_FALSE(hoverPlays(kResultsBackButton));
    EXPECT_FALSE(hoverPlays(kFirstTabButton + 1));
    EXPECT_EQ(text(kBattleResultsScreen, kResultsHintLabel, 0), "Resources gathered and spent");
    EXPECT_TRUE(hoverPlays(kResultsBackButton));
    EXPECT_FALSE(hoverPlays(kResultsNothingButton));
    // Hovering over the control for nothing clears the hint left by the previous one.
    EXPECT_EQ(text(kBattleResultsScreen, kResultsHintLabel, 0), "");
}

TEST_F(BattleResultsScreen, CampaignSidesWithoutAHeroShowDashesAndNoBars) {
    game::gameMode() = game::kCampaign;
    // The campaign state is reached through hooks, so the test can decide the answers itself: all
    // sides have a battle map entry, and side 1 alone has no hero.
    battleEndCampaignHooks().sideHasBattleMapEntry = [](int) { return true; };
    battleEndCampaignHooks().sideHasNoHero = [](int s) { return s == 1; };
    side(0, 0, "Ada");
    side(1, 1, "Bo");
    side(2, 2, "");
    rules::currentHero().setValue348(7);
    // The three sides get equal records, so any difference in the results comes from the hook, the
    // empty name or the local hero. The local side shows 7 battles from the current hero although
    // its own record holds 2.
    for (int s = 0; s < 3; ++s) {
        rules::sideHeroRecord(s).level = 4;
        rules::sideHeroRecord(s).eventCounters[3] = 9;
        rules::sideHeroRecord(s).value20 = 2;
        sideLevelUp()[static_cast<size_t>(s)] = 1;
    }
    showBattleResults(1);
    const BattleResults& r = battleResults();
    EXPECT_EQ(std::string(r.names[1]), "No hero");
    EXPECT_EQ(r.heroKills[0], 9);
    EXPECT_EQ(r.heroBattles[0], 7);  // the local hero's own count
    EXPECT_EQ(r.heroKills[1], 0);
    EXPECT_EQ(r.heroLevel[2], 0);  // an unnamed campaign side
    EXPECT_EQ(r.levelUp[2], 0);
    EXPECT_EQ(text(kHeroesTab, kHeroLevelLabel, 0), "4");
    // Level and kills of the side without a hero are dashes, and its level-up mark is hidden
    // although the flag was set for it above.
    EXPECT_EQ(text(kHeroesTab, kHeroLevelLabel, 1), "-");
    EXPECT_EQ(text(kHeroesTab, kFirstResultRow + 1, 0), "-");
    EXPECT_EQ(pictureOffset(kHeroesTab, kLevelUpPicture, 1), std::make_pair(100, 100));
    // 14 ticks finish the animation, so a 0 afterwards is the bar's real share and not just its
    // starting point.
    for (int t = 0; t < 14; ++t) tick();
    EXPECT_EQ(barValue(kHeroesTab, 0, 0), 100);
    EXPECT_EQ(barValue(kHeroesTab, 1, 0), 0);
}

}  // namespace
