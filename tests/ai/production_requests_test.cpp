// The computer player's tasks on the demo data: choosing them, stepping each kind to its end,
// the construction sites with their reserved footprints, the home site and the merge of four
// workers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/production_requests.h"
#include "core/game_clock.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/ability_commands.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/demo_set_fixture.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::AsciiMap;
using testsupport::BattleWorld;
using rules::makeTypeCode;

constexpr int kSide = 2;

// The machine's services with the rolls of this machine's generator scripted.
class ScriptedRolls : public testsupport::MachineServices {
public:
    int localRoll(int count, int sides) override {
        asked.push_back(sides);
        if (rolls.empty()) return testsupport::MachineServices::localRoll(count, sides);
        const int value = rolls.front();
        rolls.pop_front();
        return value;
    }
    std::deque<int> rolls;
    std::vector<int> asked;
};

class RequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::resetGameServicesForTest();
        ASSERT_TRUE(demo_.load());
        machines_ = std::make_unique<testsupport::WorldMachines>(2, [] { return std::make_unique<ScriptedRolls>(); });
    }
    void TearDown() override {
        host([&] {
            set_.reset();
            field_.reset();
        });
        machines_.reset();
        for (int s = 0; s < 7; ++s) game::setComputerSlot(s, false);
        demo_.unload();
        world::resetGameServicesForTest();
    }
    void host(const std::function<void()>& f) { machines_->asMachine((*machines_)[0], f); }
    ScriptedRolls& dice() { return machines_->services<ScriptedRolls>((*machines_)[0]); }
    // The field and the computer side (humans, difficulty 3) with its player.
    // Runs on the host in a call of its own, so that the next call finds the field's path tables.
    ai::ComputerPlayer& start(int width, int height) {
        ai::ComputerPlayer* p = nullptr;
        host([&] {
            field_ = std::make_unique<BattleWorld>((*machines_)[0].world, (*machines_)[0].figures, AsciiMap::filled(width, height));
            (*machines_)[0].pathContext = field_->paths();
            p = &makePlayer();
        });
        return *p;
    }
    ai::ComputerPlayer& makePlayer() {
        game::PlayerHeader& h = game::playerHeader(kSide);
        h.active = 1;
        h.race = 0;
        h.aiLevel = 3;
        h.startX = 5;
        h.startY = 5;
        setStock({1000, 1000, 1000, 1000});
        game::setComputerSlot(kSide, true);
        set_ = std::make_unique<ai::ComputerPlayerSet>();
        set_->createComputerPlayers();
        ai::ComputerPlayer* p = set_->player(kSide);
        EXPECT_NE(p, nullptr);
        p->homeX = 5;
        p->homeY = 5;
        return *p;
    }
    static void setStock(std::array<int16_t, 4> stock) {
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = stock[static_cast<size_t>(r)];
    }
    // The objects of the side into the roster (as the turn does).
    static void sync(ai::ComputerPlayer& p) {
        p.syncRoster();
        p.refreshBuildingOptions();
        p.refreshUnitOptions();
        p.refreshResearchOptions();
    }
    static ai::RosterEntry* entry(ai::ComputerPlayer& p, int32_t id) {
        for (ai::RosterEntry& e : p.roster)
            if (e.id == id) return &e;
        return nullptr;
    }

    testsupport::DemoSetGame demo_;
    std::unique_ptr<testsupport::WorldMachines> machines_;
    std::unique_ptr<BattleWorld> field_;
    std::unique_ptr<ai::ComputerPlayerSet> set_;
};

constexpr int32_t kBuilderA = 4100, kBuilderB = 4101;

// Offers the construction codes to the side's builders and wishes for them (in this order).
void wishForBuildings(ai::ComputerPlayer& p, std::initializer_list<const char*> codes, int priority) {
    ai::ProductionPlanner& pl = p.planner();
    int i = 0;
    for (const char* c : codes) {
        pl.constructionCodes[0][i++] = makeTypeCode(c);
        const int16_t cost[4] = {};
        pl.addWish(makeTypeCode(c), priority--, cost, ai::kWishBuildings);
    }
    pl.constructionCodes[0][i] = static_cast<rules::TypeCode>(-1);
    pl.constructionCodes[1][0] = static_cast<rules::TypeCode>(-1);
}

int reservedCells(const world::MovementGrid& grid) {
    int n = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) n += grid.cellAt(x, y, 0)->reserved;
    return n;
}

TEST_F(RequestTest, TwoIdleBuildersStartOneConstructionAndACancelReleasesItsSite) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        ai::ProductionPlanner& pl = p.planner();
        field_->placeUnit(kBuilderA, kSide, "AHWK", 20, 20);
        field_->placeUnit(kBuilderB, kSide, "AHWK", 22, 20);
        sync(p);
        wishForBuildings(p, {"BHBA", "BHTW"}, 50);
        const int barracks = pl.buildingOptionIndex(makeTypeCode("BHBA"));
        const int tower = pl.buildingOptionIndex(makeTypeCode("BHTW"));
        ASSERT_GE(barracks, 0);
        ASSERT_GE(tower, 0);
        dice().rolls = {1, 1, 1};
        p.constructionStarted = 0;
        ai::runRequests(p, true);

        // One builder walks to a reserved site; the other's construction was dropped at once.
        ASSERT_EQ(p.requests.size(), 1);
        ai::ProductionRequest* request = p.requests.head();
        const ai::RosterEntry* holder = entry(p, request->executor);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->request, request);
        const int32_t other = request->executor == kBuilderA ? kBuilderB : kBuilderA;
        EXPECT_EQ(entry(p, other)->request, nullptr);
        EXPECT_EQ(request->kind, ai::kRequestConstruct);
        EXPECT_EQ(request->step, 2);
        EXPECT_EQ(pl.buildingOptions[barracks].underWay + pl.buildingOptions[tower].underWay, 1);
        EXPECT_EQ(pl.findWish(request->code)->active, 1);
        EXPECT_EQ(p.constructionStarted, 1);
        ASSERT_GE(request->siteX(), 0);
        world::MovementGrid& grid = (*machines_)[0].world.grid();
        const rules::BuildingType* type = rules::findBuildingType(request->code);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(reservedCells(grid), type->footprint.width * type->footprint.height);
        EXPECT_EQ(grid.cellAt(request->siteX(), request->siteY(), 0)->reserved, 1);
        const world::Unit* builder = field_->unit(request->executor);
        ASSERT_FALSE(builder->orders.empty());
        EXPECT_EQ(builder->orders.head()->order.type, world::kOrderMove);

        // The builder leaves the roster: everything the construction held is given back.
        const rules::TypeCode code = request->code;
        ai::cancelRequest(p, request);
        EXPECT_EQ(p.requests.size(), 0);
        EXPECT_EQ(holder->request, nullptr);
        EXPECT_EQ(reservedCells(grid), 0);
        EXPECT_EQ(pl.buildingOptions[barracks].underWay + pl.buildingOptions[tower].underWay, 0);
        EXPECT_EQ(pl.findWish(code)->active, 0);

        // Next turn the other builder may start one.
        p.constructionStarted = 0;
        ai::runRequests(p, true);
        EXPECT_EQ(p.requests.size(), 1);
    });
}

}  // namespace
