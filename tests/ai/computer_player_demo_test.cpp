// The computer players of a game started as the program starts one, on the demo scenario: the
// new world makes them (two computer seats and the neutral side), the game screen's tick runs
// their turns, and the end of the game frees them. Prints what each replan left: the enemy, the
// wishes and the unit intervals.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "datakit/demo_scenarios.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"

namespace {

constexpr int16_t kRichStock = 2000;
constexpr int16_t kMapBuildLevel = 5;

void printReplan(int side, int replan, const ai::ComputerPlayer& player) {
    const ai::ProductionPlanner& planner = player.planner();
    std::printf("side %d replan %d: enemy %d, %zu wishes", side, replan, player.mainEnemy, planner.wishList().size());
    for (const ai::ProductionWish* wish : planner.wishList()) {
        char text[5];
        rules::typeCodeText(wish->code, text);
        std::printf(" %s:%d", text, wish->priority);
    }
    std::printf("; unit intervals");
    for (int i = 0; i < planner.unitOptionCount; ++i) {
        char text[5];
        rules::typeCodeText(planner.unitOptions[i].code, text);
        const ai::UnitOption& option = planner.unitOptions[i];
        std::printf(" %s:%d (weight %d%s)", text, option.interval, option.weight, option.enabled ? "" : ", not enabled");
    }
    std::printf("; buildings");
    for (int i = 0; i < planner.buildingOptionCount; ++i) {
        char text[5];
        rules::typeCodeText(planner.buildingOptions[i].code, text);
        const ai::BuildingOption& b = planner.buildingOptions[i];
        std::printf(" %s(o%d a%d c%d w%d)", text, b.owned, b.available, b.constructible, b.wanted);
    }
    std::printf("\n");
}

TEST(ComputerPlayerDemo, AStartedGamesComputerSidesTakeTurnsUntilItsEnd) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    // The setup room takes the build level of the map's options.
    game::BattleSetup battle = testsupport::GameStartHarness::battleOf(3, 4);
    battle.options.buildLevel = kMapBuildLevel;
    harness.fillRecords(battle);
    ASSERT_TRUE(frontend::startScenarioGame(datakit::kSixCrownsTitle));
    ai::ComputerPlayerSet* set = ai::computerPlayerSet();
    ASSERT_NE(set, nullptr);
    std::vector<int> slots;
    for (int s = 0; s < ai::kComputerSlots; ++s)
        if (set->player(s)) slots.push_back(s);
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 6}));

    // The demo scenario starts every side with empty stocks, which afford no wish: the computer
    // seats get what a rich start would give them.
    for (int s : {1, 2})
        for (int kind = 0; kind < 4; ++kind) game::playerResources(s)[kind] = kRichStock;
    harness.run(1000);
    testsupport::GameStartHarness::closeStartWindow();
    std::vector<int> replans(ai::kComputerSlots, 0);
    for (int second = 0; second < 60; ++second) {
        harness.run(1000);
        for (int s : slots) {
            const ai::ComputerPlayer& p = *set->player(s);
            if (p.replansRun != replans[static_cast<size_t>(s)]) printReplan(s, replans[static_cast<size_t>(s)] = p.replansRun, p);
        }
    }
    for (int s : slots) {
        EXPECT_GT(set->player(s)->turnsTaken, 30) << s;
        EXPECT_GE(set->player(s)->replansRun, 4) << s;
    }
    EXPECT_GE(set->player(1)->mainEnemy, 0);
    EXPECT_GE(set->player(2)->mainEnemy, 0);
    frontend::endGame(0);
    EXPECT_EQ(ai::computerPlayerSet(), nullptr);
}

}  // namespace
