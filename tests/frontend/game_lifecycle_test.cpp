// The game lifecycle: the retinue points, the short-game rule, the first view, the random map's
// headers, what a start does by game mode, starts that cannot make their world, and whole games
// on the demo installation, started, played and ended with every world record freed.
#include "frontend/game_lifecycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "frontend/victory_defeat.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/loading_screen.h"
#include "frontend/scenario_file.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/command_recorder.h"
#include "net/control_authority.h"
#include "net/start_handshake.h"
#include "platform/clock.h"
#include "rules/quests.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "support/game_start_harness.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/popup_window.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

TEST(GameLifecycle, RetinuePointsAddTheBonusOfAHeroBelowTheBestOfTheRoom) {
    struct Case {
        const char* what;
        int armyPoints;
        bool handicapping;
        int best, local;
        int points;
    };
    // The bonus depends on how far the local hero is below the best. A gap of 2 adds 2, so 5
    // becomes 7. The entries end at a gap of 30 with 41, and a gap of 32 adds 3 for each of the 2
    // levels beyond, giving 47. A hero level with the best or above it gets nothing.
    const Case cases[] = {
        {"gap 2 at 5 points", 5, true, 7, 5, 7},
        {"gap 32: the last entry and 3 a level", 0, true, 40, 8, 41 + 6},
        {"gap 30: the last entry", 0, true, 31, 1, 41},
        {"gap 1", 2, true, 4, 3, 3},
        {"handicapping off", 5, false, 7, 5, 5},
        {"the best hero", 5, true, 7, 7, 5},
        {"above the best", 0, true, 3, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::retinuePoints(c.armyPoints, c.handicapping, c.best, c.local), c.points) << c.what;
}

TEST(GameLifecycle, AStartOpensTheRetinueScreenStartsPlayOrWaitsByGameMode) {
    using frontend::StartStep;
    struct Case {
        const char* what;
        int mode, points, armyPoints;
        bool randomMap;
        StartStep step;
    };
    // The points already include the bonus, and the army points are given apart. Only a
    // multiplayer scenario decides by the army points: with 4 and 0 it waits, while a random map
    // with the same numbers opens the retinue screen. With nothing to spend, multiplayer waits and
    // the other modes play at once.
    const Case cases[] = {
        {"single player without points", game::kSinglePlayer, 0, 0, false, StartStep::PlayAtOnce},
        {"single player with points", game::kSinglePlayer, 3, 3, true, StartStep::RetinueScreen},
        {"campaign without points", game::kCampaign, 0, 0, true, StartStep::PlayAtOnce},
        {"campaign with a bonus", game::kCampaign, 2, 0, false, StartStep::RetinueScreen},
        {"tutorial", game::kTutorial, 0, 0, false, StartStep::PlayAtOnce},
        {"random multiplayer without points", game::kMultiplayer, 0, 0, true, StartStep::WaitDialog},
        {"random multiplayer with a bonus", game::kMultiplayer, 4, 0, true, StartStep::RetinueScreen},
        {"scenario multiplayer: the bonus alone waits", game::kMultiplayer, 4, 0, false, StartStep::WaitDialog},
        {"scenario multiplayer with army points", game::kMultiplayer, 6, 6, false, StartStep::RetinueScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::startStepFor(c.mode, c.points, c.armyPoints, c.randomMap), c.step) << c.what;
}

TEST(GameLifecycle, TheFirstViewNeverLeavesTheMap) {
    // The start tile is centred and the result kept between 0 and the map size less the view. 800
    // x 456 pixels are 25 x 19 tiles, half of which is 12 and 9, so a start at 60, 50 gives 48,
    // 41. A start at 127 is held at 103 and 109. Division rounds down: 880 / 24 gives 36 tiles.
    struct Case {
        int width, viewWidth, viewHeight;
        int startX, startY;
        int left, top;
    };
    // A 128-tile map; the view's tiles are 32 x 24 pixels.
    const Case cases[] = {
        {800, 800, 456, 127, 127, 128 - 25, 128 - 19},     {1024, 1024, 624, 127, 127, 128 - 32, 128 - 26},
        {1280, 1280, 880, 127, 127, 128 - 40, 128 - 36},   {1600, 1600, 1056, 127, 127, 128 - 50, 128 - 44},
        {800, 800, 456, 0, 0, 0, 0},                       {800, 800, 456, 60, 50, 60 - 12, 50 - 9},
        {1600, 1600, 1056, 30, 30, 30 - 25, 30 - 22},
    };
    for (const Case& c : cases) {
        // -1 is never a valid result, so an output left unwritten fails the checks.
        int left = -1, top = -1;
        frontend::firstViewPosition(c.startX, c.startY, c.viewWidth, c.viewHeight, 128, 128, left, top);
        EXPECT_EQ(left, c.left) << c.width << " at " << c.startX << "," << c.startY;
        EXPECT_EQ(top, c.top) << c.width << " at " << c.startX << "," << c.startY;
    }
}

TEST(GameLifecycle, SizeClassesAndCreatureGroups) {
    // The classes do not simply rise with the size: 320 is 5 but 384 is 4, and 512 skips to 7. A
    // size that is not in the list gives -1.
    const int sizes[][2] = {{64, 0}, {128, 1}, {192, 2}, {256, 3}, {320, 5}, {384, 4}, {512, 7}, {100, -1}, {0, -1}};
    for (const auto& s : sizes) EXPECT_EQ(frontend::mapSizeClass(s[0]), s[1]) << s[0];
    // Levels 1 to 4 have groups. A level outside that range gives 0, so the caller gets no
    // creatures and not an error.
    const int groups[][2] = {{0, 0}, {1, 4}, {2, 9}, {3, 16}, {4, 24}, {5, 0}, {-1, 0}};
    for (const auto& g : groups) EXPECT_EQ(frontend::creatureGroupsOfLevel(g[0]), g[1]) << g[0];
}

TEST(GameLifecycle, AGameShorterThanFiveMinutesIsShort) {
    // A manual clock keeps real time out of the test. It is a local that the platform layer points
    // to, so that pointer has to be cleared before the function returns.
    platform::ManualClock clock;
    platform::setClock(&clock);
    struct Case {
        int32_t played;
        bool shortGame;
    };
    // The limit is 5 * 60 * 1000 = 300000 milliseconds and is itself no longer short; one
    // millisecond less still is.
    for (const Case& c : {Case{299999, true}, Case{300000, false}, Case{0, true}, Case{600000, false}}) {
        game::elapsedPlayTime() = 0;
        // The played time is the game clock less this start, so the offset of 1000 shows that the
        // start is really subtracted.
        game::playStartClock() = 1000;
        core::gameClock().gameTime = 1000 + c.played;
        // The remainder gives both outcomes over the cases: 1 for 299999 and 0 for the others.
        frontend::endGame(c.played % 2);
        EXPECT_EQ(game::elapsedPlayTime(), c.played);
        EXPECT_EQ(game::wasShortGame() != 0, c.shortGame) << c.played;
        EXPECT_EQ(frontend::victoryDefeatOutcome(), c.played % 2) << "the outcome goes to the victory screen";
    }
    frontend::resetGameLifecycle();
    core::resetGameClock();
    platform::setClock(nullptr);
}

TEST(GameLifecycle, APlayerTakenOutOfAStartingGameIsNeverWaitedFor) {
    struct Case {
        const char* what;
        int side;
        int32_t slot;  // the player slot that plays the side, -1 none
    };
    // In the first case side and slot differ, so a flag written by side and not by slot would
    // show. A computer side has no slot, and then no flag may change.
    const Case cases[] = {{"a guest's side", 2, 1}, {"the last slot", 5, 5}, {"a computer side", 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records are global, so each case clears them; otherwise the flags of the slot before
        // would still be set.
        game::resetGameSetup();
        net::resetStartHandshake();
        game::controlState().game.ready = {};
        frontend::clearLoadingPercentages();
        game::playerHeader(c.side).active = 1;
        // The table is kept in both directions. The slot's half is written only for a real slot,
        // because -1 cannot be an index.
        game::playerSideTable().playerOfSide[static_cast<size_t>(c.side)] = c.slot;
        if (c.slot >= 0) game::playerSideTable().sideOfPlayer[static_cast<size_t>(c.slot)] = c.side;
        frontend::removePlayer(c.side);
        EXPECT_EQ(game::playerHeader(c.side).active, 0);
        // The side counts as fully loaded although it is no longer active, so the others do not
        // wait for its loading to end.
        EXPECT_TRUE(frontend::sideLoaded(c.side));
        EXPECT_EQ(frontend::loadingPercentage(c.side), 100);
        const game::StartHandshakeState& handshake = net::startHandshake();
        for (int slot = 0; slot < game::kHandshakeSlots; ++slot) {
            // Only the removed player's slot is marked as passed, and in all four lists, since a
            // start has several points where players wait for each other.
            const uint8_t passed = slot == c.slot ? 1 : 0;
            EXPECT_EQ(handshake.loaded[static_cast<size_t>(slot)], passed) << slot;
            EXPECT_EQ(handshake.retinue[static_cast<size_t>(slot)], passed) << slot;
            EXPECT_EQ(handshake.ready[static_cast<size_t>(slot)], passed) << slot;
            EXPECT_EQ(game::controlState().game.ready.flags[static_cast<size_t>(slot)], passed) << slot;
        }
    }
    // A side outside the game changes nothing.
    frontend::removePlayer(7);
    frontend::removePlayer(-1);
    game::playerSideTable() = game::PlayerSideTable{};
    game::resetGameSetup();
    net::resetStartHandshake();
    game::controlState().game.ready = {};
}

// ---- games on the demo installation

class GameLifecycleGame : public ::testing::Test {
protected:
    // Also runs when a failed ASSERT has left the test early, so a world still standing then does
    // not reach the next test.
    void TearDown() override { frontend::resetGameLifecycle(); }

    // Nothing of a world is left.
    static void expectNoWorld(const char* when) {
        // Several tests and steps share these checks, and the trace tells which moment a failure
        // belongs to.
        SCOPED_TRACE(when);
        EXPECT_FALSE(frontend::worldRecordsExist());
        EXPECT_EQ(view::gameView(), nullptr);
        EXPECT_EQ(view::fogMap(), nullptr);
        EXPECT_EQ(view::worldEffects(), nullptr);
        EXPECT_EQ(world::currentWorld(), nullptr);
        EXPECT_EQ(world::figureMap(), nullptr);
        EXPECT_EQ(world::unitPathContext(), nullptr);
        EXPECT_EQ(ui::controlPanel(), nullptr);
        EXPECT_FALSE(ui::gameScreenOpen());
        EXPECT_FALSE(frontend::isLoadingScreenOpen());
        EXPECT_EQ(game::worldRunning(), 0);
    }
};

TEST_F(GameLifecycleGame, WithoutTerrainPacksNeitherStartMakesAWorld) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    harness.fillRecords(testsupport::GameStartHarness::battleOf(2));
    // The packs are closed only after the records are filled, so the missing terrain is the one
    // thing that can stop the first three starts.
    harness.closeTerrainPacks();

    // Each start has to return false and also free what it had made by then. The checks after
    // every call keep one start's leftovers from being blamed on the next.
    EXPECT_FALSE(frontend::createWorld(64, 64, 1));
    expectNoWorld("createWorld");
    EXPECT_FALSE(frontend::startRandomMapGame(64, 0, 1, 0, 0, false));
    expectNoWorld("the random-map start");
    EXPECT_FALSE(frontend::startScenarioGame("Six Crowns"));
    expectNoWorld("the scenario start");
    EXPECT_FALSE(frontend::startScenarioGame("No Such Map"));
    expectNoWorld("a scenario that is missing");
}

TEST_F(GameLifecycleGame, TheRandomMapStartDescribesTheGeneratedMap) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    struct Case {
        int size;
        int16_t mode;
        uint32_t sizeClass;
    };
    // The size classes agree with mapSizeClass: 64 gives 0 and 128 gives 1.
    for (const Case& c : {Case{64, game::kSinglePlayer, 0}, Case{128, game::kCampaign, 1}}) {
        SCOPED_TRACE(c.size);
        // The records have to be filled before the start, which takes the number of players in the
        // header from them: three seats here.
        harness.fillRecords(testsupport::GameStartHarness::battleOf(3), c.mode);
        ASSERT_TRUE(frontend::startRandomMapGame(c.size, 0, 1, 0, 0, false));
        const game::ScenarioHeader& map = game::currentScenarioHeader();
        EXPECT_EQ(map.tag, 0u);
        EXPECT_EQ(map.size, c.sizeClass);
        EXPECT_STREQ(map.secondName, "Random");
        EXPECT_EQ(map.playerCount, 3);
        EXPECT_EQ(map.width, c.size);
        EXPECT_EQ(map.height, c.size);
        EXPECT_STREQ(map.description, "");
        // From here on this local has the same name as the namespace. Writing game:: still works,
        // because the lookup of a name before :: passes over variables.
        const game::ScenarioHeader& game = game::gameHeader();
        EXPECT_EQ(game.tag, 0u);
        EXPECT_EQ(game.value328, c.mode);
        EXPECT_EQ(game.flag330, 0);
        EXPECT_EQ(game.flag331, 1);
        EXPECT_EQ(game.flag332, 1);
        EXPECT_EQ(game.hasPreview, 0);
        EXPECT_STREQ(game::currentMapTitle(), "Random");
        EXPECT_EQ(game::currentScenarioName(), "Random");
        EXPECT_EQ(game::randomGameFlag(), 1);
        EXPECT_EQ(game::isPlayMode(), 1);
        EXPECT_EQ(game::worldRunning(), 1);
        ASSERT_NE(view::gameView(), nullptr);
        EXPECT_EQ(view::gameView()->mapWidth(), c.size);
        EXPECT_NE(ui::controlPanel(), nullptr) << "without retinue points play starts at once";
        // Ends the game within the loop, so the next size starts without a world.
        frontend::endGame(1);
        expectNoWorld("the end");
    }
}

// What a start leaves of the last game, and what play runs on: every start resets the sides'
// records and the command handlers' positions; play holds the presents (the view presents its own
// frames), keeps sprites inside the view, draws the view's bottom strip and uses the game's
// graphics cache; the end looks over the veterans while the world still stands and gives the menus
// theirs back.
TEST_F(GameLifecycleGame, AStartResetsTheSidesAndTheEndRestoresTheMenus) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    gfx::Display& display = harness.display();
    constexpr int kUnusedSide = 5;  // no seat in a three-seat battle
    for (const bool random : {true, false}) {
        SCOPED_TRACE(random ? "random map" : "scenario");
        harness.fillRecords(testsupport::GameStartHarness::battleOf(3));
        // Every side gets values that a fresh game would not have, so the zeros checked after the
        // start can only come from its reset.
        for (int side = 0; side < game::kSideCount; ++side) {
            rules::questRecord(side).active = 1;
            game::gameSetupValues().victoryUnitPlaced[side] = 1;
            // The top byte differs from the rest because the reset keeps it: 0xAB123456 becomes
            // 0xAB000000, with the low 24 bits cleared.
            for (rules::ItemSlot& slot : rules::sideHeroRecord(side).equipment) slot.values[0] = 0xAB123456u;
        }
        for (auto& rows : rules::researchState().typeBonuses)
            for (auto& row : rows)
                for (uint8_t& value : row) value = 7;
        // The reference is held across the start, and the counters are read through it afterwards,
        // so the start has to clear this object in place.
        game::SessionGameState& counters = game::controlState().game;
        counters.handshake.roundRobin = 9;
        counters.mineSync = {3, 4};
        // A budget no game uses, so the value found later must have been set by the start.
        display.cacheBudget = 1;

        ASSERT_TRUE(random ? frontend::startRandomMapGame(64, 0, 1, 0, 0, false) : frontend::startScenarioGame("Six Crowns"));
        for (int side = 0; side < game::kSideCount; ++side) {
            EXPECT_EQ(rules::questRecord(side).active, 0) << side;
            EXPECT_EQ(game::gameSetupValues().victoryUnitPlaced[side], 0) << side;
        }
        // Read from the side without a seat, where no hero's own equipment can hide what the reset
        // did.
        const rules::ItemSlot& unused = rules::sideHeroRecord(kUnusedSide).equipment[3];
        EXPECT_EQ(unused.values[0], 0xAB000000u) << "item index and the byte after it cleared";
        // Five of the row's six values are cleared and the last one keeps its 7.
        const auto& bonus = rules::researchState().typeBonuses[2][17];
        EXPECT_EQ((std::vector<int>(bonus, bonus + 6)), (std::vector<int>{0, 0, 0, 0, 0, 7})) << "resistance stays";
        EXPECT_EQ(counters.handshake.roundRobin, 0);
        EXPECT_EQ(counters.mineSync.players, 0);
        EXPECT_EQ(counters.mineSync.neutral, 0);

        ASSERT_NE(view::gameView(), nullptr);
        EXPECT_EQ(view::gameView()->bottomStripGraphic(), frontend::kPanelStripSlot);
        EXPECT_EQ(view::gameView()->bottomStripHeight(), frontend::kViewStripHeight);
        EXPECT_FALSE(gfx::mainSpriteSet().clipToScreen());
        EXPECT_TRUE(display.presentsHeld());
        EXPECT_EQ(display.cacheBudget.load(), 9000000);
        // During play only the strip from 456 downwards is presented this way, as the view above
        // it presents itself.
        EXPECT_EQ(display.presentArea().y, 456);
        EXPECT_EQ(display.presentArea().height, frontend::kPanelStripHeight);

        // A side's hero is forgotten by the next reset.
        world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        harness.run(2000);  // the units the start asked for are made
        world::GameObject* unit = nullptr;
        // The inner loop has no body: it walks a side's list until it finds a unit or runs out.
        // The outer loop goes on to the next side only while nothing has been found.
        for (int side = 0; side < game::kSideCount && !unit; ++side)
            for (unit = registry->sideList(side); unit && unit->kind != world::kUnit;) unit = unit->sideNext;
        if (unit) {
            // The hero is entered by hand, as pointer and id, so that the reset has something to
            // forget. The id's empty value is -1, not 0.
            registry->sideHero[unit->side] = static_cast<world::Unit*>(unit);
            registry->sideHeroId[unit->side] = unit->id;
        }
        // A random map may have no units at this point, so only the scenario has to have one.
        EXPECT_TRUE(random || unit) << "the scenario's sides have units";
        frontend::resetSideState();
        for (int side = 0; side < game::kSideCount; ++side) {
            EXPECT_EQ(registry->sideHero[side], nullptr) << side;
            EXPECT_EQ(registry->sideHeroId[side], -1) << side;
        }

        // Being static, it can be used in the lambda without a capture. It is set to -1 on its own
        // line because a static is initialised once and the loop runs twice.
        static int veteransSeenWithWorld;
        veteransSeenWithWorld = -1;
        frontend::lifecycleHooks().collectVeterans = [] { veteransSeenWithWorld = world::objectRegistry() != nullptr; };
        frontend::endGame(0);
        frontend::lifecycleHooks().collectVeterans = nullptr;
        // 1 means the hook ran while the object registry existed. 0 would mean the world had
        // already gone, and -1 that the hook was not called.
        EXPECT_EQ(veteransSeenWithWorld, 1) << "the veterans are looked over before the world is freed";
        EXPECT_FALSE(display.presentsHeld());
        EXPECT_EQ(display.presentArea().y, 0) << "the whole screen presents again, not only the panel strip";
        EXPECT_EQ(display.presentArea().height, display.screenHeight());
        EXPECT_EQ(display.cacheBudget.load(), 18000000);
        expectNoWorld("the end");
    }
}

// A single-player game on the six-side map: seat 0 here, five computer seats. Every 10 seconds
// each unit of the local side is ordered somewhere on the map; the steps travel as commands.
void playSixCrowns(testsupport::GameStartHarness& harness, int round) {
    // An ASSERT in this helper leaves only the helper, so the caller's loop still goes on; the
    // trace says which game failed.
    SCOPED_TRACE("game " + std::to_string(round));
    harness.fillRecords(testsupport::GameStartHarness::battleOf(6));
    ASSERT_TRUE(frontend::startScenarioGame("Six Crowns"));
    EXPECT_EQ(game::worldRunning(), 1);
    EXPECT_EQ(game::randomGameFlag(), 0);
    EXPECT_EQ(game::currentScenarioName(), "Six Crowns");
    EXPECT_NE(game::currentScenarioFile().find("Six Crowns"), std::string::npos);
    EXPECT_EQ(game::gameHeader().width, game::currentScenarioHeader().width);
    ASSERT_NE(world::objectRegistry(), nullptr);
    ASSERT_NE(view::gameView(), nullptr);
    ASSERT_NE(ui::controlPanel(), nullptr);
    const int width = view::gameView()->mapWidth(), height = view::gameView()->mapHeight();
    EXPECT_EQ(width, game::gameHeader().width);
    // The start window shows the victory conditions and holds the game until the player closes it.
    const int32_t started = core::gameTime();
    // Two seconds pass for the harness, but the game clock has to fall short of them, since the
    // open window holds it.
    harness.run(2000);
    ASSERT_EQ(ui::openPopupKind(), ui::kPopupVictory);
    EXPECT_LT(core::gameTime() - started, 2000) << "the game waits while the window is open";
    // Without this the game would stay held, and neither the orders nor the game time below would
    // get anywhere.
    ui::closePopup();

    int ordered = 0;
    constexpr uint32_t kRound = 10000, kGameMs = 5 * 60 * 1000;
    // 300000 / 10000 gives 30 rounds of orders.
    for (uint32_t at = 0; at < kGameMs; at += kRound) {
        // Fetched anew and checked in every round, so a world that has gone stops the helper
        // before its list is walked.
        world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        int n = 0;
        for (world::GameObject* o = registry->sideList(0); o; o = o->sideNext) {
            if (o->kind != world::kUnit) continue;
            auto& unit = static_cast<world::Unit&>(*o);
            // The list can still hold dead units, and these take no orders.
            if (unit.isDead()) continue;
            // The remainder plus 2 keeps targets at least two tiles from each edge, from 2 to
            // width - 3. In round 3, unit 2 gets 3 * 7 + 2 * 13 = 47, which on a map 128 wide
            // gives x 49. The factors spread the units and move the targets from round to round.
            const int x = static_cast<int>((at / kRound * 7 + static_cast<uint32_t>(n) * 13) % static_cast<uint32_t>(width - 4)) + 2;
            const int y = static_cast<int>((at / kRound * 11 + static_cast<uint32_t>(n) * 5) % static_cast<uint32_t>(height - 4)) + 2;
            // An order can be refused, for instance for an unreachable tile, so only accepted ones
            // are counted, while n goes up for each living unit.
            if (unit.orderMoveTo(x, y, 0, 0, false, world::kPlaceReplace)) ++ordered;
            ++n;
        }
        harness.run(kRound);
    }
    EXPECT_GT(ordered, 0) << "the local side had units to order";
    // The start time was taken before the window opened. One second of slack is allowed on the
    // five minutes.
    EXPECT_GE(core::gameTime() - started, static_cast<int32_t>(kGameMs) - 1000);

    frontend::endGame(1);
    EXPECT_EQ(game::wasShortGame(), 0);
    EXPECT_EQ(frontend::victoryDefeatOutcome(), 1);
    // The fixture's own check is a protected member that this free function cannot call, so the
    // main records are looked at here.
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_EQ(world::currentWorld(), nullptr);
    EXPECT_EQ(view::gameView(), nullptr);
    EXPECT_EQ(world::figureMap(), nullptr);
    EXPECT_EQ(ui::controlPanel(), nullptr);
}

TEST_F(GameLifecycleGame, ASixSideGamePlaysFiveMinutesAndEndsWithEveryRecordFreedTwice) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    // Both games share one harness, so the second starts on whatever the first left behind, and a
    // record not freed or reset would show there.
    for (int round = 1; round <= 2; ++round) playSixCrowns(harness, round);
}

}  // namespace
