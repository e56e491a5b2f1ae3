/*
 * Answers from plain member variables what a building asks of its services, and keeps what it
 * reports in lists a test can read. The fixture opens the map before it installs the services, and
 * takes them out again before the base fixture is torn down. Type rows and Building.cfg rows have
 * to be in place before a building is set up, because its statistics are looked up by type code.
 * Commands are kept and not carried out, so a test sees the request and not its effect.
 */
#pragma once
// Buildings for tests: services whose time, dice, host role, races and research the test sets and
// that record what buildings send and report, a look that records what the building shows, and a
// world on an open map with building types and their Building.cfg rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datakit/cfg_table_writer.h"
#include "path_fixture.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "support/temp_folder.h"
#include "world/building.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/building_stats.h"
#include "world/figures/figure.h"

namespace testsupport {

// A side with no entry in the containers counts as human, of difficulty 0 and race 0, with no hero
// and empty stocks, so a test sets just what it depends on.
class FakeBuildingServices : public world::BuildingServices {
public:
    using Bytes = std::vector<uint8_t>;
    int32_t now() override { return time; }
    // The dice value is capped at the number of sides: with dice at 42, a roll of 100 sides gives
    // 42 and one of 6 sides gives 6.
    int roll(int, int sides) override { return std::min(dice, sides); }
    int localRoll(int, int sides) override { return std::min(dice, sides); }
    uint32_t stampClock() override { return static_cast<uint32_t>(time); }
    bool isHost() override { return host; }
    bool multiplayer() override { return multi; }
    int localSide() override { return 0; }
    bool isComputerSide(int side) override { return computer.count(side) > 0; }
    // The count comes first because reading a map with brackets would add an entry for a side that
    // has none.
    int difficulty(int side) override { return difficulties.count(side) ? difficulties[side] : 0; }
    int race(int side) override { return races.count(side) ? races[side] : 0; }
    bool tutorial() override { return false; }
    int gameType() override { return 0; }
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        // The bytes are copied, so the entry stays valid after the caller's buffer is gone.
        sent.push_back({code, Bytes(payload, payload + length)});
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        // Goes into the same list as sendCommand, so codesSent and lastSent don't show which way a
        // command went.
        sent.push_back({code, Bytes(payload, payload + length)});
    }
    bool bloodOn() override { return false; }
    bool effectsOn() override { return false; }
    // The brackets add a side on its first use with four zeros, so an unset stock reads 0.
    int resource(int side, int r) override { return stock[side][r]; }
    void addResources(int side, const int16_t amounts[4]) override {
        for (int r = 0; r < 4; ++r) stock[side][r] += amounts[r];
    }
    void spendResources(int side, const int16_t amounts[4]) override {
        // Doesn't stop at zero: spending 60 from an empty stock leaves -60, which lets a test see
        // a payment made without a check.
        for (int r = 0; r < 4; ++r) stock[side][r] -= amounts[r];
    }
    bool holdsResearch(int side, rules::TypeCode code) override { return research.count({side, code}) > 0; }
    bool heroAlive(int side) override { return heroSkills.count(side) > 0; }
    int heroSkillTotal(int side, int skill) override {
        // One skill is held for a side; asking for another gives 0.
        return heroSkills.count(side) && heroSkills[side].first == skill ? heroSkills[side].second : 0;
    }
    void gainExperience(world::GameObject& unit, int amount) override { experience.push_back({unit.id, amount}); }
    void gainHeroExperience(int, int, const world::GameObject*) override {}
    void refreshArmyLimit(int) override {}
    void enableType(int, rules::TypeCode) override {}
    void disableType(int, rules::TypeCode) override {}
    void countBuildingStatistic(int, int event, int side, int, bool) override { statistics.push_back({event, side}); }
    void announce(int event, int, int) override { announcements.push_back(event); }
    bool tileInView(int, int, int) override { return inView; }
    void spawnEffect(rules::TypeCode code, int x, int y) override { effects.push_back({code, {x, y}}); }
    // Takes the asked tile as free whatever stands there, so a result names exactly the tile that
    // was asked for.
    bool findFreeTileNear(int x, int y, int& outX, int& outY) override {
        outX = x;
        outY = y;
        return true;
    }

    int codesSent(uint16_t code) const {
        int n = 0;
        for (const auto& s : sent) n += s.first == code;
        return n;
    }
    Bytes lastSent(uint16_t code) const {
        // Searches from the newest entry back. No match gives an empty list, which looks the same
        // as a command sent without payload; codesSent tells the two apart.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == code) return it->second;
        return {};
    }

    // Milliseconds: a production of 10 seconds started at 1000 ends at 11000. The clock stands
    // still until a test changes it.
    int32_t time = 1000;
    int dice = 1;
    bool host = true;
    bool multi = false;
    bool inView = true;
    std::set<int> computer;
    std::map<int, int> difficulties;
    std::map<int, int> races;
    std::set<std::pair<int, rules::TypeCode>> research;
    std::map<int, std::pair<int, int>> heroSkills;  // side -> (skill, level)
    std::map<int, std::array<int, 4>> stock;
    std::vector<std::pair<uint16_t, Bytes>> sent;
    std::vector<std::pair<int32_t, int>> experience;
    std::vector<std::pair<int, int>> statistics;  // (event, side)
    std::vector<int> announcements;
    std::vector<std::pair<rules::TypeCode, std::pair<int, int>>> effects;
};

// Records what the building shows, one text per call: "stage 1", "flame 2", "state 5/1", ...
class RecordingLook : public world::BuildingLook {
public:
    void showConstructionStage(int stage) override { add("stage " + std::to_string(stage)); }
    void leaveConstruction() override { add("built"); }
    void startFlame(int index) override { add("flame " + std::to_string(index)); }
    void removeFlame(int index) override { add("no flame " + std::to_string(index)); }
    void showState(int state, int stage) override { add("state " + std::to_string(state) + "/" + std::to_string(stage)); }
    void clearState(bool) override { add("back"); }
    void setWorking(bool) override {}
    void changeCode(rules::TypeCode) override { add("code"); }
    void playDestruction() override { add("destroyed"); }
    void attackCentreTile(int& x, int& y) const override { x = y = 0; }
    void refreshLook() override {}

    // In call order. Buildings made by placed() share this list, so the texts of two buildings in
    // one test are mixed.
    std::vector<std::string> shown;

private:
    void add(std::string text) { shown.push_back(std::move(text)); }
};

class BuildingTest : public PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        make(AsciiMap::filled(40, 40));
        world::setBuildingServices(&svc);
    }
    void TearDown() override {
        // The world was given the address of a member of this fixture, so it has to be cleared
        // before the fixture goes away.
        world::setBuildingServices(nullptr);
        rules::freeBuildingTables();
        PathTest::TearDown();
    }

    // Building.cfg with the given rows (races "H" for human players).
    void loadBuildingRows(const std::vector<datakit::BuildingCfgRow>& rows) {
        std::vector<std::string> lines;
        for (const datakit::BuildingCfgRow& row : rows) lines.push_back(datakit::buildingCfgRow(row));
        const std::string cfg = datakit::buildingCfgContent(lines);
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        // A fatal failure in a helper ends just the helper; the test that called it runs on.
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
    }
    static datakit::BuildingCfgRow cfgRow(const std::string& code, char garrison = '-') {
        datakit::BuildingCfgRow row;
        row.code = code;
        row.races = "H" + std::string(19, '-');
        row.garrison = garrison;
        return row;
    }

    // A building type row of a footprint and hit points.
    rules::BuildingType& type(const char* code, int w, int h, int hp) {
        rules::BuildingType& row = buildingType(code, w, h);
        // The row holds 16-bit values, so hp has to stay within 32767.
        row.baseStats[rules::kHitPoints] = static_cast<int16_t>(hp);
        return row;
    }

    // A building of a code standing at a tile, set up with its statistics, its look recorded.
    world::Building& placed(const char* code, int x, int y, int16_t side = 0) {
        world::Building* b = building(side);
        EXPECT_NE(b, nullptr);
        // Code and tile go in before the statistics, which are looked up by the code on the
        // figure.
        b->figure->code = rules::makeTypeCode(code);
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        world::BuildingStats stats;
        EXPECT_TRUE(world::initBuildingStats(side, b->figure->code, stats));
        b->initStats(stats);
        // Attached after initStats, so anything that call would show is not in the list.
        b->attachLook(&look);
        b->joinSideList();
        return *b;
    }

    FakeBuildingServices svc;
    RecordingLook look;
    TempFolder folder_;
};

}  // namespace testsupport
