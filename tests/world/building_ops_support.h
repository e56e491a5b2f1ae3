#pragma once
// Buildings for tests of their services: building services whose clock, resources, research,
// army room and answers the test sets and that record what the building sends, shows and says;
// a Building.cfg with a tower, a barracks, a rally-point-only building, a keep and a mine; and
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
#include "unit_test_support.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/building_shots.h"

namespace testsupport {

class FakeBuildingServices : public world::BuildingServices {
public:
    int32_t now() override { return time; }
    int localRoll(int, int) override { return dice; }
    uint32_t stampClock() override { return realTime; }
    bool isHost() override { return true; }
    int localSide() override { return 0; }
    bool controlsSide(int side) override { return side == 0; }
    bool isComputerSide(int side) override { return computer.count(side) > 0; }
    int difficulty(int side) override { return difficulties.count(side) ? difficulties[side] : 0; }
    int race(int side) override { return races.count(side) ? races[side] : 0; }
    bool tutorial() override { return false; }

    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sendCommand(code, payload, length, true);
    }
    int resource(int side, int r) override { return stock[side][r]; }
    void addResources(int side, const int16_t amounts[4]) override {
        for (int r = 0; r < 4; ++r) stock[side][r] += amounts[r];
    }
    void spendResources(int side, const int16_t amounts[4]) override {
        for (int r = 0; r < 4; ++r) stock[side][r] -= amounts[r];
    }
    bool holdsResearch(int side, rules::TypeCode code) override { return research.count({side, code}) > 0; }
    bool heroAlive(int) override { return heroEffect > 0; }
    int heroEffectStrength(int, int kind) override { return kind == 130 ? heroEffect : 0; }
    bool hasArmyRoom(int, int size) override { return armyRoom >= size; }
    void reserveArmy(int, int size) override { armyRoom -= size; }
    bool heroInPlay(int) override { return heroPlaying; }
    bool typeAvailable(int, rules::TypeCode code) override { return unavailable.count(code) == 0; }
    int newUnitExperience(int) override { return 0; }
    void productionOptions(const world::Building&, int, world::ProductionOption* out) override {
        for (int i = 0; i < world::kProductionSlots; ++i) out[i] = i < static_cast<int>(options.size()) ? options[i] : world::ProductionOption{};
    }

    void notifyPanel(int kind, int side, int32_t id) override { panel.push_back({kind, side, id}); }
    void announce(int event, int, int) override { announced.push_back(event); }
    void flashMinimapAt(int, int, bool) override { ++flashes; }
    void playSoundFile(const char* name, int, int) override { sounds.push_back(name); }
    bool findFreeTileNear(int x, int y, int& outX, int& outY) override {
        outX = x;
        outY = y;
        return true;
    }
    world::GameObject* findTowerTarget(world::Building&, int x0, int y0, int x1, int y1) override {
        searched = {x0, y0, x1, y1};
        return towerTarget;
    }
    void dropDistantReferences(world::GameObject&) override { ++dropped; }
    void launchMissile(world::Building&, world::GameObject& target) override { launchedAt.push_back(&target); }

    std::vector<std::vector<uint8_t>> payloads(uint16_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : sent)
            if (c.first == code) out.push_back(c.second);
        return out;
    }
    int count(uint16_t code) const { return static_cast<int>(payloads(code).size()); }

    int32_t time = 1000;
    uint32_t realTime = 5000;
    int dice = 42;
    int heroEffect = 0;
    int armyRoom = 100;
    bool heroPlaying = false;
    std::map<int, bool> computer;
    std::map<int, int> difficulties, races;
    std::map<int, std::array<int, 4>> stock;
    std::set<std::pair<int, rules::TypeCode>> research;
    std::set<rules::TypeCode> unavailable;
    std::vector<world::ProductionOption> options;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sent;
    std::vector<std::array<int, 3>> panel;
    std::vector<int> announced;
    std::vector<std::string> sounds;
    int flashes = 0;
    world::GameObject* towerTarget = nullptr;
    std::array<int, 4> searched{};
    int dropped = 0;
    std::vector<world::GameObject*> launchedAt;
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
        const std::string cfg = datakit::cfgFileContent(
            {{"[BUILDINGS]", {row("BHTW", '4', false), row("BHBA", '-', true), row("BKH0", '-', false),
                              row("BKH3", '-', false), row("BKHZ", '-', false), row("BRGM", '-', false)}},
             {"[HEADINGS]", {"    Main"}},
             {"[LIST]", {}},
             {"[RULES]", {}},
             {"[PRODUCTION]", {}},
             {"[CONSTRUCTION]", {}},
             {"[DEPENDENCIES]", {}}});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        for (int s = 0; s < 7; ++s) buildings.stock[s] = {};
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

    FakeBuildingServices buildings;
    TempFolder folder_;
};

}  // namespace testsupport
