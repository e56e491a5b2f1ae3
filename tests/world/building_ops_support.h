#pragma once
// Buildings for tests of their services (production, garrisons and towers, resource buildings):
// the building fixture's services answering also what those ask; a Building.cfg with a tower, a
// barracks that takes only a rally point, keeps and a mine; units from the unit fixture; and
// buildings placed on an open map with their statistics.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datakit/cfg_table_writer.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "support/temp_folder.h"
#include "building_fixture.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/building_shots.h"

namespace testsupport {

// The building services of the fixture, answering also what production, garrisons and towers
// ask: army room, the hero in play, requirements, the production options, sounds at a real-time
// clock the test moves, and the tower's target search.
class OpsServices : public FakeBuildingServices {
public:
    uint32_t stampClock() override { return realTime; }
    bool controlsSide(int side) override { return side == 0; }
    bool heroAlive(int side) override { return heroEffect > 0 || FakeBuildingServices::heroAlive(side); }
    int heroEffectStrength(int, int kind) override { return kind == 130 ? heroEffect : 0; }
    bool hasArmyRoom(int, int size) override { return armyRoom >= size; }
    void reserveArmy(int, int size) override { armyRoom -= size; }
    bool heroInPlay(int) override { return heroPlaying; }
    bool typeAvailable(int, rules::TypeCode code) override { return unavailable.count(code) == 0; }
    int newUnitExperience(int) override { return 0; }
    void productionOptions(const world::Building&, int, world::ProductionOption* out) override {
        for (int i = 0; i < world::kProductionSlots; ++i)
            out[i] = i < static_cast<int>(options.size()) ? options[static_cast<size_t>(i)] : world::ProductionOption{};
    }
    void notifyPanel(int kind, int side, int32_t id) override { panel.push_back({kind, side, id}); }
    void flashMinimapAt(int, int, bool) override { ++flashes; }
    void playSoundFile(const char* name, int, int) override { sounds.push_back(name); }
    world::GameObject* findTowerTarget(world::Building&, int x0, int y0, int x1, int y1) override {
        searched = {x0, y0, x1, y1};
        return towerTarget;
    }
    void dropDistantReferences(world::GameObject&) override { ++dropped; }

    std::vector<std::vector<uint8_t>> payloads(uint16_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : sent)
            if (c.first == code) out.push_back(c.second);
        return out;
    }

    uint32_t realTime = 5000;
    int heroEffect = 0;
    int armyRoom = 100;
    bool heroPlaying = false;
    std::set<rules::TypeCode> unavailable;
    std::vector<world::ProductionOption> options;
    std::vector<std::array<int, 3>> panel;
    std::vector<std::string> sounds;
    int flashes = 0;
    world::GameObject* towerTarget = nullptr;
    std::array<int, 4> searched{};
    int dropped = 0;
};

inline world::ProductionOption offered(const char* code, std::array<int16_t, 4> cost, int32_t seconds) {
    world::ProductionOption option;
    option.enabled = 1;
    option.code = rules::makeTypeCode(code);
    std::copy(cost.begin(), cost.end(), option.cost);
    option.seconds = seconds;
    return option;
}

class BuildingOpsTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        world::setBuildingServices(&buildings);
        world::resetGarrisonSoundsForTest();
        openMap(40, 40);
        // Race 0: a tower that holds four, a barracks that takes a rally point and holds none,
        // keeps, and a mine; every flag set for every race.
        const std::string all(20, 'X');
        auto row = [&](const char* code, char garrison, bool rally) {
            datakit::BuildingCfgRow r;
            r.code = code;
            r.races = all;
            r.raceFlags1 = all;
            r.rallyPoint = rally ? all : std::string(20, '-');
            r.recruits = all;
            r.garrison = garrison;
            r.name = code;
            return datakit::buildingCfgRow(r);
        };
        const std::string cfg = datakit::buildingCfgContent(
            {row("BHTW", '4', false), row("BHBA", '-', true), row("BKH0", '-', false),
             row("BKH3", '-', false), row("BKHZ", '-', false), row("BRGM", '-', false)});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        for (int s = 0; s < 7; ++s) buildings.stock[s] = {};
        buildings.dice = 42;
    }
    void TearDown() override {
        rules::freeBuildingTables();
        world::setBuildingServices(nullptr);
        UnitTest::TearDown();
    }

    // A finished building of a code on a tile, with these statistics, in its side's list.
    world::Building& place(const char* code, int x, int y, int16_t side = 0, world::BuildingStats stats = {}) {
        const rules::TypeCode c = rules::makeTypeCode(code);
        bool known = false;
        for (int i = 0; i < rules::typeTables().buildingCount; ++i) known |= rules::typeTables().buildings[i].code == c;
        if (!known) buildingType(code, 2, 2);
        world::Building* b = building(side);
        EXPECT_NE(b, nullptr);
        b->figure->code = c;
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        stats.player = side;
        b->initStats(stats);
        return *b;
    }
    // A unit of a type with army flags, with full statistics.
    world::Unit& soldier(const char* code, uint32_t flags, int16_t side = 0, bool hero = false) {
        world::UnitStats stats;
        stats.hero = hero ? 1 : 0;
        world::Unit& u = placeUnit(striker(code), 10, 10, side, stats);
        u.armyFlags = flags;
        return u;
    }

    OpsServices buildings;
    TempFolder folder_;
};

}  // namespace testsupport
