// The demo battle played headless in the two ways time passes: in whole 25 ms frames, and as the
// window's main loop passes it, a few milliseconds at a time with two figure updates on one clock
// every interface tick. Blows, arrows, deaths, conversions and recruits must come out alike.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "support/temp_folder.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/world_state.h"

namespace {

constexpr uint32_t kSeed = 0x5EED4321u;
// The demo battle's own units (Two Rivers: the local side 0 against the computer's side 1).
constexpr int32_t kArcher = 6;    // side 0's archer
constexpr int32_t kFootman = 3;   // one of side 0's footmen
constexpr int32_t kKeep = 2;      // side 0's keep
constexpr int32_t kAxeman = 2001; // side 1's axeman, on the meadow below the hill
constexpr int32_t kNeutralHall = 12002;

enum class Driver { Frames, Window };

std::string driverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::Frames ? "WholeFrames" : "WindowPasses";
}

world::GameObject* object(int32_t id) {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->findObject(id) : nullptr;
}

world::Unit* unit(int32_t id) {
    world::GameObject* o = object(id);
    return o && o->kind == world::kUnit ? static_cast<world::Unit*>(o) : nullptr;
}

// Whether any object of the side's list has the id (a dead unit stays listed while its corpse lies).
bool listed(int side, int32_t id) {
    for (world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext)
        if (o->id == id) return true;
    return false;
}

class BattleSteps : public ::testing::TestWithParam<Driver> {
protected:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(*shared / "install");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(written);
        game_ = std::make_unique<demogame::HeadlessGame>(*shared / "install", user_ / "user");
        ASSERT_TRUE(game_->ready());
        rules::currentHero().setName("Aldric");
        game_->useLocalSession();
        game_->session().setLocalPlayerName("Aldric");
        ASSERT_EQ(game_->session().hostSession("Game", 2, &net::executeCommand), -1);
        game_->session().markGameLaunched();
        game::gameMode() = game::kSinglePlayer;
        demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, 0, 0);
        core::dice().setDiceState(kSeed, 0x1234567u);
        ASSERT_TRUE(frontend::startScenarioGame(datakit::kTwoRiversTitle));
        ASSERT_TRUE(game::worldRunning());
        play(1000);
    }
    void TearDown() override {
        game_.reset();
        rules::currentHero().setName("");
    }

    // Plays `ms` of game time with the test's driver.
    void play(int32_t ms) { playUntil([] { return false; }, ms); }

    // Plays until `done` holds (checked after every pass) or `limitMs` have passed; true when it held.
    template <class Done>
    bool playUntil(Done done, int32_t limitMs) {
        const int32_t end = game_->now() + limitMs;
        while (game_->now() < end) {
            if (GetParam() == Driver::Frames) game_->frame();
            else game_->windowStep(1 + static_cast<int32_t>(steps_() % 16));
            if (done()) return true;
        }
        return false;
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    testsupport::TempFolder user_;
    std::unique_ptr<demogame::HeadlessGame> game_;
    std::mt19937 steps_{74};
};

// Every unit of side 0 but its guard is sent onto the axeman: blows land, it dies, its figure plays
// its dying sequence, and the corpse goes in its time.
TEST_P(BattleSteps, AnArmySentOntoAnEnemyKillsItAndItsCorpseGoes) {
    world::Unit* axeman = unit(kAxeman);
    ASSERT_NE(axeman, nullptr);
    int sent = 0;
    for (world::GameObject* o = world::objectRegistry()->sideList(0); o; o = o->sideNext)
        if (o->kind == world::kUnit && o->id != 0)
            sent += static_cast<world::Unit*>(o)->orderTarget(axeman, -1, 1, false, world::kPlaceReplace) ? 1 : 0;
    ASSERT_GE(sent, 3);
    const int full = axeman->hitPoints();

    ASSERT_TRUE(playUntil([&] { return axeman->hitPoints() < full; }, 20000)) << "no blow landed in 20 s";
    ASSERT_TRUE(playUntil([&] { return axeman->lifeState == world::kLifeDead; }, 90000))
        << "the axeman still has " << axeman->hitPoints() << " of " << full << " hit points";
    ASSERT_NE(axeman->unitFigure(), nullptr);
    EXPECT_EQ(axeman->unitFigure()->figureState(), world::kFigureDying) << "the dead unit does not fall";
    EXPECT_TRUE(listed(1, kAxeman)) << "the corpse went at once";
    EXPECT_TRUE(playUntil([] { return !listed(1, kAxeman); }, 35000)) << "the corpse never goes";
}

// The archer alone shoots at the axeman from where it stands: its arrows change hit points.
TEST_P(BattleSteps, ArrowsHitTheirTarget) {
    world::Unit* archer = unit(kArcher);
    world::Unit* axeman = unit(kAxeman);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(axeman, nullptr);
    ASSERT_TRUE(archer->orderTarget(axeman, -1, 1, false, world::kPlaceReplace));
    const int full = axeman->hitPoints();
    EXPECT_TRUE(playUntil([&] { return axeman->hitPoints() <= full - 10; }, 40000))
        << "the archer's arrows took " << full - axeman->hitPoints() << " hit points in 40 s";
}

// A footman that converts (as an ability gives it) converts the neutral hall it stands by: after
// the conversion time the hall is side 0's.
TEST_P(BattleSteps, AUnitConvertsANeutralBuilding) {
    world::Unit* converter = unit(kFootman);
    world::GameObject* hall = object(kNeutralHall);
    ASSERT_NE(converter, nullptr);
    ASSERT_NE(hall, nullptr);
    ASSERT_EQ(hall->side, world::kNeutralSide);
    converter->converting = 1;
    const int x = hall->figure->tileX - 2, y = hall->figure->tileY;
    ASSERT_TRUE(converter->orderMoveTo(x, y, -1, 1, false, world::kPlaceReplace));
    ASSERT_TRUE(playUntil([&] { return converter->tileX() == x && converter->tileY() == y && converter->orders.empty(); },
                          60000))
        << "the footman stands at " << converter->tileX() << ", " << converter->tileY();
    ASSERT_TRUE(converter->startUnitConversion(0));
    EXPECT_TRUE(playUntil([&] { return hall->side == 0; }, 60000)) << "the hall is still side " << hall->side << "'s";
}

// The keep recruits a worker: after its time the new unit stands beside the keep (the keep's army
// places make room for it).
TEST_P(BattleSteps, TheKeepRecruits) {
    game::gameOptions().buildLevel = 5;  // every level may be recruited
    game::playerResources(0)[0] = game::playerResources(0)[1] = 500;
    game::playerResources(0)[2] = game::playerResources(0)[3] = 500;
    int before = 0;
    for (world::GameObject* o = world::objectRegistry()->sideList(0); o; o = o->sideNext)
        before += o->kind == world::kUnit && o->lifeState != world::kLifeDead;
    ASSERT_TRUE(world::queueBuildingProduction(*world::currentWorld(), 0, kKeep, rules::makeTypeCode("AHWK")));
    EXPECT_TRUE(playUntil(
        [&] {
            int now = 0;
            for (world::GameObject* o = world::objectRegistry()->sideList(0); o; o = o->sideNext)
                now += o->kind == world::kUnit && o->lifeState != world::kLifeDead;
            return now > before;
        },
        120000));

}

INSTANTIATE_TEST_SUITE_P(, BattleSteps, ::testing::Values(Driver::Frames, Driver::Window), driverName);

}  // namespace
