// The unit buttons of the command card in a game of two machines on the demo data: a guest's
// morph of 17 units in the far corner of the largest map (one-byte tiles) goes to the host in two
// requests, the host hands out the ids, and both machines end with the same units on the same
// tiles and the same stocks; an ability's mana reaches only the machine that does not run the
// unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "core/settings.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup_state.h"
#include "net/ability_commands.h"
#include "net/machine_maps.h"
#include "rules/costs.h"
#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "ui/card_commands.h"
#include "ui/unit_card_actions.h"
#include "world/demo_set_fixture.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

using rules::makeTypeCode;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// The largest map (256 tiles a side: the figure map's rows, the path tables); tiles above 127
// are the one-byte fields' hardest case.
constexpr int kMapWidth = 256, kMapHeight = 256;
constexpr int kNearX = 248, kNearY = 250;
constexpr int kUnits = 17;
constexpr int32_t kFirstUnit = 2100;

class CardMachines : public ::testing::Test {
protected:
    void SetUp() override {
        savedPreferences_ = core::preferences();
        ASSERT_TRUE(demo_.load());
        machines_ = std::make_unique<WorldMachines>(2);
        machines_->separateGameValues();
        ASSERT_TRUE(maps_.lay(*machines_, kMapWidth, kMapHeight));
        for (int m = 0; m < 2; ++m) as(machines()[m], [&] { machines()[m].figures.initFigureMap(kMapHeight); });
        game::worldRunning() = 1;
        ui::resetUnitCardLimits();
    }
    void TearDown() override {
        maps_.clear();
        machines_.reset();
        game::worldRunning() = 0;
        core::preferences() = savedPreferences_;
        demo_.unload();
    }

    WorldMachines& machines() { return *machines_; }
    WorldMachine& host() { return machines_->host(); }
    WorldMachine& guest() { return machines_->guest(); }
    void as(WorldMachine& m, const std::function<void()>& f) { machines_->asMachine(m, f); }

    void spawn(int32_t id, int16_t side, const char* statsOf, const char* code, int x, int y, bool hero = false) {
        world::UnitStats stats;
        as(host(), [&] { world::initUnitStats(side, makeTypeCode(statsOf), stats); });
        stats.hero = hero ? 1 : 0;
        machines().spawnEverywhere(id, side, x, y, stats, makeTypeCode(code));
    }
    void setStock(int side, int word, int value) {
        for (int m = 0; m < 2; ++m)
            as(machines()[m], [&] { game::playerResources(side)[word] = static_cast<int16_t>(value); });
    }
    int stock(WorldMachine& m, int side, int word) {
        int value = 0;
        as(m, [&] { value = game::playerResources(side)[word]; });
        return value;
    }
    // The living units of a side on a machine: id, code and tile.
    std::set<std::tuple<int32_t, rules::TypeCode, int, int>> sideUnits(WorldMachine& m, int side) {
        std::set<std::tuple<int32_t, rules::TypeCode, int, int>> out;
        as(m, [&] {
            for (world::GameObject* o = m.registry().sideList(side); o; o = o->sideNext) {
                if (o->kind != world::kUnit) continue;
                const auto* unit = static_cast<const world::Unit*>(o);
                if (unit->isDead()) continue;
                out.insert({unit->id, unit->figure ? unit->figure->code : 0, unit->tileX(), unit->tileY()});
            }
        });
        return out;
    }

    testsupport::DemoSetGame demo_;
    std::unique_ptr<WorldMachines> machines_;
    testsupport::MachineMaps maps_;
    core::Preferences savedPreferences_;
};

TEST_F(CardMachines, AGuestsMorphOfSeventeenUnitsEndsAlikeOnBothMachines) {
    std::set<std::pair<int, int>> tiles;
    for (int i = 0; i < kUnits; ++i) {
        const int x = kNearX + i % 6, y = kNearY + i / 6;
        spawn(kFirstUnit + i, 1, "AHFM", "AUIX", x, y);
        tiles.insert({x, y});
    }
    // The side's price of an "AHAR", which the host holds the request to.
    rules::CostRecord price;
    as(guest(), [&] {
        rules::CostQuery query;
        query.code = makeTypeCode("AHAR");
        query.player = 1;
        query.record = &price;
        ASSERT_TRUE(rules::typeCost(query));
    });
    const int stock0 = price.costs[0] * kUnits + 20;
    for (int word = 0; word < 4; ++word) setStock(1, word, word == 0 ? stock0 : price.costs[word] * kUnits);
    as(guest(), [&] {
        for (int i = kUnits - 1; i >= 0; --i) guest().registry().addToSelection(*guest().findUnit(kFirstUnit + i));
        // "AHAR" is made from "AUIX" (the source of any target without a button of its own).
        ui::morphSelection(1, makeTypeCode("AHAR"), price.costs[0], price.costs[1], price.costs[2], price.costs[3]);
    });
    // The requests alone change nothing.
    EXPECT_EQ(stock(guest(), 1, 0), stock0);
    machines().pumpAll();

    const auto resent = machines().services(host()).sentPayloads(net::kMorphGroupCode);
    ASSERT_EQ(resent.size(), 2u);
    std::vector<int> counts;
    std::set<int32_t> newIds;
    for (const auto& payload : resent) {
        net::MorphGroupCommand c;
        ASSERT_TRUE(net::unpackMorphGroup(payload.data(), static_cast<uint32_t>(payload.size()), c));
        counts.push_back(c.count);
        for (int i = 0; i < c.count; ++i) newIds.insert(c.newIds[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(counts, (std::vector<int>{16, 1}));
    ASSERT_EQ(newIds.size(), static_cast<size_t>(kUnits));
    for (int32_t id : newIds) {
        EXPECT_GE(id, 2000);
        EXPECT_LT(id, 4000);
    }

    const auto onHost = sideUnits(host(), 1);
    EXPECT_EQ(onHost, sideUnits(guest(), 1));
    std::set<int32_t> ids;
    std::set<std::pair<int, int>> standing;
    for (const auto& [id, code, x, y] : onHost) {
        ids.insert(id);
        EXPECT_EQ(code, makeTypeCode("AHAR"));
        standing.insert({x, y});
    }
    EXPECT_EQ(ids, newIds);
    EXPECT_EQ(standing, tiles);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(stock(machines()[m], 1, 0), 20);
    EXPECT_TRUE(machines().digestsAgree());
}

TEST_F(CardMachines, AnAbilitysManaChangesOnlyWhereTheUnitIsNotRun) {
    spawn(kFirstUnit, 1, "AHFM", "AHFM", 10, 10, true);
    for (int m = 0; m < 2; ++m)
        as(machines()[m], [&] {
            machines()[m].findUnit(kFirstUnit)->mana = 50;
            rules::sideHeroRecord(1).mana = 50;
        });
    // The guest's hero spent mana: its side's record keeps it, and 517 carries it.
    as(guest(), [&] {
        rules::sideHeroRecord(1).mana = 20;
        ui::sendAbilityCommand(*guest().findUnit(kFirstUnit));
    });
    machines().pumpAll();
    as(host(), [&] {
        EXPECT_EQ(host().findUnit(kFirstUnit)->mana, 20);
        EXPECT_EQ(rules::sideHeroRecord(1).mana, 20);
    });
    as(guest(), [&] { EXPECT_EQ(guest().findUnit(kFirstUnit)->mana, 50); });
}

}  // namespace
