// A small scripted skirmish on the demo data set, run headless step by step on a fake clock:
// two hostile sides of demo units; a formation move, automatic targets, a hostile aura and the
// per-side ticks. The run goes to stdout as a readable log, so it shows what each unit did.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/demo_set.h"
#include "demo_set_fixture.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/sprite_set.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/aura_pass.h"
#include "world/group_orders.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/target_search.h"
#include "world/unit_conditions.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::UnitTest;

using Tile = std::pair<int, int>;

constexpr int32_t kTickMs = 250;
constexpr int kFigureUpdatesPerSecond = 40;

const char* orderName(int type) {
    static const char* const names[] = {"none",  "wait",  "hold",   "patrol", "move",    "build",   "strike",
                                        "conv",  "res",   "cast",   "merge",  "visit",   "conv2",   "service",
                                        "garr",  "pick",  "approach", "unload", "repair", "trade"};
    return type >= 0 && type < static_cast<int>(std::size(names)) ? names[type] : "?";
}

// The figure double that also carries the unit's footprint in the movement grid to each new
// tile, as the army figure does, so that searches find the unit where it stands.
class SteppingFigure : public testsupport::FakeUnitFigure {
public:
    explicit SteppingFigure(Unit& unit) : FakeUnitFigure(unit), unit_(unit) {}
    void startMove(int x, int y, int speed) override {
        unit_.clearUnitFootprint();
        FakeUnitFigure::startMove(x, y, speed);
        unit_.markFootprint(0);
    }

private:
    Unit& unit_;
};

// The demo set written into a temporary installation and loaded as a game start loads it, then
// an open map on which the two sides meet.
class Skirmish : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(demo_.load());
        openMap(48, 32);
    }
    void TearDown() override {
        stepping_.clear();
        demo_.unload();
        UnitTest::TearDown();
    }

    // A soldier of a demo row with the statistics a unit of that row gets on its side.
    Unit& soldier(const char* code, int x, int y, int16_t side) {
        const rules::TypeCode typeCode = rules::makeTypeCode(code);
        const rules::ArmyType* row = rules::findUnitType(typeCode);
        EXPECT_NE(row, nullptr) << code;
        UnitStats stats;
        initUnitStats(side, typeCode, stats);
        Unit& u = placeUnit(*row, x, y, side, stats);
        stepping_.push_back(std::make_unique<SteppingFigure>(u));
        u.markFootprint(0);
        names_[&u] = code;
        return u;
    }

    void select(const std::vector<Unit*>& units) {
        while (GameObject* o = registry().firstObject()) registry().removeFromSelection(*o);
        for (auto it = units.rbegin(); it != units.rend(); ++it) registry().addToSelection(**it);
    }

    // One tick of a quarter second: the clock moves on, every figure that walked or struck plays
    // out its sequence, the figure updates of the quarter second pass (waits and the aura pass,
    // which runs once in 40 of them) and the sides that are due tick.
    void tick(const std::vector<Unit*>& units) {
        ++ticks_;
        services.time += kTickMs;
        for (Unit* u : units)
            if (body(*u).state != kFigureStand || !u->orders.empty()) body(*u).finish();
        for (int update = 0; update < kFigureUpdatesPerSecond * kTickMs / 1000; ++update) {
            runPendingWaits(*world_);
            updateAuraPass(*world_);
            runPendingWaits(*world_);
        }
        tickSides(registry(), services.time);
    }
    // Ticks until `done` or `limit` ticks have passed, logging the changes.
    template <typename Done>
    void run(const std::vector<Unit*>& units, int limit, Done done) {
        for (int t = 0; t < limit && !done(); ++t) {
            tick(units);
            log(units);
        }
    }

    // One row per unit whose order, target, hit points, aura status or blows changed since its
    // last row (every unit with `all`).
    void log(const std::vector<Unit*>& units, bool all = false) {
        for (Unit* u : units) {
            const ListRecord* head = u->orders.head();
            const std::array<int, 5> now = {head ? head->order.type : 0, u->attackTarget ? u->attackTarget->id : -1,
                                            u->stats.hitPoints, u->stats.condition,
                                            static_cast<int>(body(*u).attacks.size())};
            auto [last, fresh] = logged_.try_emplace(u, now);
            if (!all && !fresh && last->second == now) continue;
            last->second = now;
            std::printf("%4d  %-4s %5d  %d   (%2d,%2d)  %-8s %6d  %3d/%-3d  %2d/%-3d  %d\n", ticks_, names_[u].c_str(),
                        u->id, u->side, u->tileX(), u->tileY(), orderName(now[0]), now[1], now[2], u->stats.maxHitPoints,
                        now[3], u->auraTimer, now[4]);
        }
    }
    static void heading(const char* text) {
        std::printf("-- %s\ntick  row     id  side tile     order    target  hp       aura    blows\n", text);
    }

    testsupport::DemoSetGame demo_;
    std::vector<std::unique_ptr<SteppingFigure>> stepping_;
    std::map<const Unit*, std::string> names_;
    std::map<const Unit*, std::array<int, 5>> logged_;
    int ticks_ = 0;
};

int chebyshev(const GameObject& a, const GameObject& b) {
    return std::max(std::abs(a.figure->tileX - b.figure->tileX), std::abs(a.figure->tileY - b.figure->tileY));
}

// Side 0 (the first demo race, rows AHFM Footman and AHAR Archer): two Footmen and an Archer.
// Side 1 (the second race, rows ADFM Axeman and ADAR Crossbowman, and the creature row ANWR
// Wraith with its weakening aura): one of each. The sides are not allied. Side 0 crosses the map
// in formation and halts near the Wraith, whose aura weakens the Footmen that come within its
// reach; side 1's soldiers then pick their own targets among side 0 and close in. The sides
// tick once a second and the aura pass runs once a second throughout.
TEST_F(Skirmish, FormationMoveAutomaticTargetsAndAnAura) {
    Unit& footman1 = soldier("AHFM", 6, 14, 0);
    Unit& footman2 = soldier("AHFM", 6, 16, 0);
    Unit& archer = soldier("AHAR", 5, 15, 0);
    Unit& axeman = soldier("ADFM", 40, 14, 1);
    Unit& crossbow = soldier("ADAR", 41, 16, 1);
    Unit& wraith = soldier("ANWR", 28, 15, 1);
    const std::vector<Unit*> all = {&footman1, &footman2, &archer, &axeman, &crossbow, &wraith};
    const std::vector<Unit*> side0 = {&footman1, &footman2, &archer}, side1 = {&axeman, &crossbow};

    // Statistics as the rows give them.
    struct Row {
        const Unit* unit;
        int hitPoints, damage, range;
        int specialAttack;
    } rows[] = {{&footman1, 120, 9, 0, 0},
                {&archer, 80, 7, 6, 0},
                {&axeman, 140, 10, 0, 0},
                {&crossbow, 90, 8, 5, 0},
                {&wraith, 90, 6, 0, 1 << 8 | 12}};  // aura kind 1 of strength 12
    for (const Row& r : rows) {
        SCOPED_TRACE(names_[r.unit]);
        EXPECT_EQ(r.unit->stats.maxHitPoints, r.hitPoints);
        EXPECT_EQ(r.unit->stats.damage, r.damage);
        EXPECT_EQ(r.unit->stats.range, r.range);
        EXPECT_EQ(r.unit->stats.specialAttack, r.specialAttack);
    }

    std::printf("-- the rows\n");
    for (const char* code : {"AHFM", "AHAR", "ADFM", "ADAR", "ANWR"}) {
        const rules::ArmyType* row = rules::findUnitType(rules::makeTypeCode(code));
        std::printf("%s %-12s hp %3d  damage %2d  range %d  aura %d/%d\n", code, row->name, row->baseStats[rules::kHitPoints],
                    row->attackValues.damage, row->attackValues.range, row->specialAttack >> 8, row->specialAttack & 0xFF);
    }

    const int32_t start = services.time;
    startSideTicks(registry(), start);

    heading("side 0 moves in formation to (24, 15)");
    log(all, true);
    select(side0);
    moveSelectionInFormation(registry(), 24, 15, true, kPlaceReplace, false);
    log(all);
    std::vector<Tile> cells;
    for (const Unit* u : side0) {
        ASSERT_FALSE(u->orders.empty());
        cells.push_back({u->orders.head()->order.x, u->orders.head()->order.y});
    }
    // The destinations are the formation's cells for the leader's kind, turned east.
    FormationCells expected;
    ASSERT_TRUE(formationCells(24, 15, expected, footman1.formation, footman1.facing, registry().firstObject()));
    EXPECT_EQ(footman1.facing, 6);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], (Tile{expected[i].x, expected[i].y})) << i;

    run(all, 80, [&] { return footman1.orders.empty() && footman2.orders.empty() && archer.orders.empty(); });
    const int arrival = ticks_;
    run(all, 1000 / kTickMs, [] { return false; });  // a second more: every side ticks once
    EXPECT_LT(arrival, 60);
    for (size_t i = 0; i < side0.size(); ++i) {
        EXPECT_EQ((Tile{side0[i]->tileX(), side0[i]->tileY()}), cells[i]) << names_[side0[i]];
        // The side's tick after arrival took the new tile as the unit's home.
        EXPECT_EQ((Tile{side0[i]->homeX, side0[i]->homeY}), cells[i]) << names_[side0[i]];
    }
    heading("arrived");
    log(all, true);

    // The Wraith's aura (reach 4, distance below it) caught the Footmen at (26, 14) and (26, 16),
    // two tiles from it, but not the Archer four tiles off. This machine is the host: each check
    // went to every machine as the unit's condition state.
    EXPECT_EQ(footman1.stats.condition, kConditionWeakened);
    EXPECT_EQ(footman2.stats.condition, kConditionWeakened);
    EXPECT_EQ(archer.stats.condition, 0);
    std::vector<int> stateIds;
    for (const auto& [code, payload] : services.sent) {
        if (code != kConditionStateCode) continue;
        ASSERT_EQ(payload.size(), kConditionStateBytes);
        stateIds.push_back(payload[0] | payload[1] << 8);
        EXPECT_EQ(payload[2], 0);                           // side
        EXPECT_EQ(payload[22], conditionTimer(1, 0));       // passes the weakness lasts
        EXPECT_EQ(payload[24] | payload[25] << 8, kConditionWeakened);
    }
    std::sort(stateIds.begin(), stateIds.end());
    EXPECT_EQ(stateIds, (std::vector<int>{footman1.id, footman2.id}));

    heading("side 1 searches 16 tiles around each unit");
    constexpr int kSearch = 16;
    std::map<const Unit*, GameObject*> targets;
    for (Unit* u : side1) {
        GameObject* target = acquireTarget(*u, u->tileX() - kSearch, u->tileX() + kSearch, u->tileY() - kSearch,
                                           u->tileY() + kSearch, false, false);
        ASSERT_NE(target, nullptr) << names_[u];
        EXPECT_EQ(target->side, 0);
        EXPECT_LE(chebyshev(*u, *target), kSearch);
        EXPECT_EQ(u->autoTargetId, target->id);
        EXPECT_EQ(u->autoTargetSide, 0);
        ASSERT_FALSE(u->orders.empty());
        EXPECT_EQ(u->orders.head()->order.type, kOrderStrike);
        EXPECT_EQ(u->orders.head()->order.target, target);
        targets[u] = target;
    }
    log(all);
    // Each closes in and strikes once its target is within its range and one tile.
    std::map<const Unit*, int> reachAtFirstBlow;
    run(all, 60, [&] {
        for (Unit* u : side1)
            if (!body(*u).attacks.empty()) reachAtFirstBlow.try_emplace(u, targetDistance(u, targets[u]));
        return reachAtFirstBlow.size() == side1.size();
    });
    for (const Unit* u : side1) {
        ASSERT_TRUE(reachAtFirstBlow.count(u)) << names_[u] << " never struck";
        EXPECT_LE(reachAtFirstBlow[u], u->stats.range + 1) << names_[u];
    }

    // Every side ticked once a second from its staggered start; the next one is due within the
    // coming second.
    std::printf("-- side ticks due at");
    for (int s = 0; s < kSideCount; ++s) {
        const int32_t first = start + (s + 1) * 1000 / 7, due = registry().nextTick[s];
        std::printf(" %d", due);
        EXPECT_EQ((due - first) % 1000, 0) << s;
        EXPECT_GT(due, services.time) << s;
        EXPECT_LE(due, services.time + 1000) << s;
    }
    std::printf(" (now %d)\n", services.time);
    EXPECT_EQ(registry().armySize[0], 3);
    EXPECT_EQ(registry().armySize[1], 3);  // the Wraith, a creature, takes a quarter place rounded up
}

}  // namespace
