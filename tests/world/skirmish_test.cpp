// A small scripted skirmish on the demo data set, run headless step by step on a fake clock:
// two hostile sides of demo soldiers, side 0 moved in formation across the map. Every tick goes
// to stdout as a readable log, so a run shows what each unit did.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/demo_set.h"
#include "frontend/game_rules_state.h"
#include "gfx/sprite_set.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/group_orders.h"
#include "world/object_registry.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::UnitTest;

using Tile = std::pair<int, int>;

void clearRuleTables() {
    rules::freeArmyTables();
    rules::freeBuildingTables();
    rules::freeDisplayNames();
    rules::freeHelpTexts();
    gfx::mainSpriteSet().freeSpriteSet();
    frontend::resetGameRulesState();
}

const char* orderName(int type) {
    static const char* const names[] = {"none",  "wait",  "hold",   "patrol", "move",    "build",   "strike",
                                        "conv",  "res",   "cast",   "merge",  "visit",   "conv2",   "service",
                                        "garr",  "pick",  "approach", "unload", "repair", "trade"};
    return type >= 0 && type < static_cast<int>(std::size(names)) ? names[type] : "?";
}

// The demo set written into a temporary installation and loaded as a game start loads it, then
// an open map on which the two sides meet.
class Skirmish : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        working_ = std::make_unique<testsupport::ScopedWorkingFolder>(folder_.path());
        folder_.makeFolder("tmp");
        platform::setTempFolderOverride(folder_ / "tmp");
        archives_ = std::make_unique<core::ArchiveManager>();
        archives_->initArchiveManager();
        core::appGlobals().archives = archives_.get();
        clearRuleTables();
        ASSERT_TRUE(datakit::writeDemoSet(folder_.path()));
        gfx::createMainSpriteSet(gfx::kWorldSpriteSlots, 64 << 20);
        for (const char* archive : {"Assets\\Sides\\Humans.xcr", "Assets\\Sides\\Dwarves.xcr", "Assets\\Sides\\Neutral.xcr"})
            ASSERT_GE(archives_->openArchive(archive, false, true), 0) << archive;
        frontend::playerRace(0) = 0;
        frontend::playerRace(1) = 1;
        ASSERT_TRUE(rules::loadGameData());
        openMap(48, 32);
    }
    void TearDown() override {
        clearRuleTables();
        core::appGlobals().archives = nullptr;
        archives_.reset();
        platform::setTempFolderOverride("");
        working_.reset();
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
        names_[&u] = code;
        return u;
    }

    void select(const std::vector<Unit*>& units) {
        while (GameObject* o = registry().firstObject()) registry().removeFromSelection(*o);
        for (auto it = units.rbegin(); it != units.rend(); ++it) registry().addToSelection(**it);
    }

    // One tick: the clock moves on, every figure that walked or struck plays out its sequence and
    // waits run down.
    void tick(std::vector<Unit*>& units) {
        ++ticks_;
        services.time += 250;
        for (Unit* u : units)
            if (body(*u).state != kFigureStand || !u->orders.empty()) body(*u).finish();
        runPendingWaits(*world_);
    }

    // One row per unit whose order, target, hit points or aura status changed since its last row
    // (every unit with `all`).
    void log(const std::vector<Unit*>& units, bool all = false) {
        for (const Unit* u : units) {
            const ListRecord* head = u->orders.head();
            const std::array<int, 4> now = {head ? head->order.type : 0, u->attackTarget ? u->attackTarget->id : -1,
                                            u->stats.hitPoints, u->auraStatus};
            auto [last, fresh] = logged_.try_emplace(u, now);
            if (!all && !fresh && last->second == now) continue;
            last->second = now;
            std::printf("%4d  %-4s %5d  %d   (%2d,%2d)  %-8s %6d  %3d/%-3d  %d\n", ticks_, names_[u].c_str(), u->id, u->side,
                        u->tileX(), u->tileY(), orderName(now[0]), now[1], now[2], u->stats.maxHitPoints, now[3]);
        }
    }
    static void heading(const char* text) {
        std::printf("-- %s\ntick  row     id  side tile     order    target  hp       aura\n", text);
    }

    testsupport::TempFolder folder_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working_;
    std::unique_ptr<core::ArchiveManager> archives_;
    std::map<const Unit*, std::string> names_;
    std::map<const Unit*, std::array<int, 4>> logged_;
    int ticks_ = 0;
};

// Side 0 (the first demo race): two Footmen (AHFM) and an Archer (AHAR). Side 1 (the second
// race): an Axeman (ADFM) and a Crossbowman (ADAR).
TEST_F(Skirmish, FormationMoveAcrossTheMap) {
    Unit& footman1 = soldier("AHFM", 6, 14, 0);
    Unit& footman2 = soldier("AHFM", 6, 16, 0);
    Unit& archer = soldier("AHAR", 5, 15, 0);
    Unit& axeman = soldier("ADFM", 40, 14, 1);
    Unit& crossbow = soldier("ADAR", 41, 16, 1);
    std::vector<Unit*> all = {&footman1, &footman2, &archer, &axeman, &crossbow};

    // Stats come from the rows.
    struct Row {
        const Unit* unit;
        int hitPoints, damage, range;
    } rows[] = {{&footman1, 120, 9, 0}, {&archer, 80, 7, 6}, {&axeman, 140, 10, 0}, {&crossbow, 90, 8, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(names_[r.unit]);
        EXPECT_EQ(r.unit->stats.maxHitPoints, r.hitPoints);
        EXPECT_EQ(r.unit->stats.damage, r.damage);
        EXPECT_EQ(r.unit->stats.range, r.range);
    }

    heading("side 0 moves in formation");
    log(all, true);
    select({&footman1, &footman2, &archer});
    moveSelectionInFormation(registry(), 24, 15, true, kPlaceReplace, false);
    log(all);
    std::vector<Tile> cells;
    for (const Unit* u : {&footman1, &footman2, &archer}) {
        ASSERT_FALSE(u->orders.empty());
        cells.push_back({u->orders.head()->order.x, u->orders.head()->order.y});
    }
    // The destinations are the formation's cells for the leader's kind and the new facing (east).
    FormationCells expected;
    ASSERT_TRUE(formationCells(24, 15, expected, footman1.formation, footman1.facing, registry().firstObject()));
    EXPECT_EQ(footman1.facing, 6);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], (Tile{expected[i].x, expected[i].y})) << i;

    for (int t = 0; t < 80 && !(footman1.orders.empty() && footman2.orders.empty() && archer.orders.empty()); ++t) {
        tick(all);
        log(all);
    }
    heading("arrived");
    log(all, true);
    const Unit* movers[] = {&footman1, &footman2, &archer};
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ((Tile{movers[i]->tileX(), movers[i]->tileY()}), cells[i]) << names_[movers[i]];
        EXPECT_TRUE(movers[i]->orders.empty());
    }
}

}  // namespace
