// The battle results screen drawn from the demo set: a leader's bar stands full in its side's
// colour once the bars have risen, and a row without a side shows the empty bar.
#include "campaign/trigger_statistics.h"
#include "core/app_globals.h"
#include "datakit/demo_files_fixture.h"
#include "frontend/battle_results.h"
#include "frontend/hero_experience.h"
#include "game/game_setup.h"
#include "ui/screen_help.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

namespace {

using DemoBattleResults = testsupport::DemoInstallFiles;

TEST_P(DemoBattleResults, BarsShowTheSidesColoursAndRowsWithoutASideStayEmpty) {
    core::appGlobals().interface = &manager;
    core::appGlobals().display = display.get();
    game::resetGameSetup();
    campaign::resetPlayerStatistics();
    frontend::sideLevelUp().fill(0);
    for (int side = 0; side < 2; ++side) {
        game::playerHeader(side).active = 1;
        game::playerHeader(side).colour = static_cast<int16_t>(side == 0 ? 4 : 1);  // graphics 579 and 580
    }
    campaign::unitStatistics(0).created = 8;
    campaign::unitStatistics(1).created = 8;
    frontend::showBattleResults(1);
    manager.closeScreen(ui::kScreenHelpScreen);
    ui::InterfaceEvent tick;
    tick.kind = ui::kEventTick;
    for (int t = 0; t < 14; ++t) frontend::onBattleResultsEvent(tick);
    ui::InterfaceEvent click;
    click.kind = ui::kEventClick;
    click.control = frontend::kFirstTabButton + 2;  // the units tab: bar 0 is units created
    frontend::onBattleResultsEvent(click);
    for (int t = 0; t < 14; ++t) frontend::onBattleResultsEvent(tick);
    display->invalidateScreen();
    ASSERT_TRUE(display->presentFrame(false, true, true, false));
    // Bar 0 of rows 0, 1 and 2 (at 210, 200 + 50 x row), off its centred caption.
    EXPECT_EQ(backPixel(212, 202), colour(0x30A0F0));
    EXPECT_EQ(backPixel(212, 252), colour(0x30C040));
    EXPECT_EQ(backPixel(212, 302), colour(0x202020));
    for (int screen = frontend::kBattleResultsScreen; screen < frontend::kHeroesTabScreen + frontend::kResultsTabs; ++screen)
        manager.closeScreen(screen);
    game::resetGameSetup();
    campaign::resetPlayerStatistics();
    core::appGlobals().interface = nullptr;
    core::appGlobals().display = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoBattleResults, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
