#pragma once
// A game for the trigger tests: a 64 x 64 world made current, sides 0 and 1 taking part with
// this machine as the host playing side 0, an injected game clock, and the commands the triggers
// send recorded instead of travelling. Tests fill the trigger table, start the runtime as the
// post-load set-up does and run one pass per game second.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_statistics.h"
#include "campaign/trigger_table.h"
#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "rules/type_records.h"
#include "support/trigger_records.h"
#include "world/ascii_map.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_fixture.h"

namespace testsupport {

// The commands sent, as the unit services saw them.
class SentCommands : public world::UnitServices {
public:
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    struct Sent {
        uint16_t code;
        std::vector<uint8_t> payload;
    };
    std::vector<Sent> of(uint16_t code) const {
        std::vector<Sent> found;
        for (const Sent& s : sent)
            if (s.code == code) found.push_back(s);
        return found;
    }
    std::vector<Sent> sent;
};

class TriggerTest : public WorldTest {
protected:
    static constexpr int kMapSize = 64;

    void SetUp() override {
        WorldTest::SetUp();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        game::randomMapFlag() = 0;
        game::playerHeader(0).active = 1;
        game::playerHeader(1).active = 1;
        game::localPlayer() = 0;
        game::ownControlState().host = true;
        core::resetGameClock();
        world::setUnitServices(&commands);
        ASSERT_TRUE(grid().createMovementGrid(&map_, kMapSize, kMapSize));
        campaign::clearTriggerTable(campaign::triggerTable());
        resetPlayerStatistics();
    }
    void TearDown() override {
        if (savedTypes_) rules::typeTables() = *savedTypes_;
        campaign::freeTriggerRuntime();
        campaign::clearTriggerTable(campaign::triggerTable());
        campaign::triggerEngine() = campaign::TriggerEngine{};
        world::setUnitServices(nullptr);
        core::resetGameClock();
        game::randomMapFlag() = 0;
        game::resetGameSetup();
        WorldTest::TearDown();
    }

    // The type tables emptied for the test to fill; the game's come back at its end.
    rules::TypeTables& freshTypeTables() {
        if (!savedTypes_) savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::typeTables() = rules::TypeTables{};
        return rules::typeTables();
    }

    // Every statistics record of every side back to zero.
    static void resetPlayerStatistics() {
        for (int side = 0; side < campaign::kStatisticsSides; ++side) {
            campaign::unitStatistics(side) = campaign::UnitStatistics{};
            campaign::buildingStatistics(side) = campaign::BuildingStatistics{};
            campaign::capturedBuildings(side) = 0;
        }
    }

    // Appends an in-use trigger (conditional unless its condition is 0) and keeps the count.
    campaign::Trigger& add(uint16_t condition, int16_t value = 0, int32_t parameter = 0) {
        campaign::TriggerTable& table = campaign::triggerTable();
        campaign::Trigger& t = table.triggers[table.count++];
        t = campaign::Trigger{};
        t.player = campaign::kEveryPlayer;
        t.condition = condition;
        t.value = value;
        t.parameter = parameter;
        t.conditional = condition != 0 ? 1 : 0;
        t.inUse = 1;
        t.areaX = t.areaY = -1;
        return t;
    }
    // Trigger 0 as the game start leaves it for the standard game: the default header, fired once
    // of once.
    campaign::Trigger& addStandardTrigger() {
        campaign::Trigger& t = add(10);
        t.conditional = 0;
        t.firedCount = 1;
        t.maximum = 1;
        return t;
    }
    static void addAction(campaign::Trigger& t, int slot, uint16_t type, int16_t amount = 0, int32_t parameter = 0,
                          const char* text = "") {
        setTriggerAction(t, slot, type, amount, parameter, text);
    }
    campaign::Trigger& trigger(int index) { return campaign::triggerTable().triggers[index]; }

    // The post-load set-up: a fresh runtime, switched on, its clock anchored.
    campaign::TriggerRuntime& start() {
        campaign::createTriggerRuntime();
        campaign::startTriggers();
        return *campaign::triggerRuntime();
    }
    // The once-a-second pass at a game second.
    void passAt(int32_t second) {
        campaign::TriggerRuntime& runtime = *campaign::triggerRuntime();
        core::setGameClock(second * 1000);
        runtime.callCounter = 2;
        campaign::tickTriggers(runtime);
    }
    // The seconds from `first` to `last` at which a trigger's fired count rose.
    std::vector<int32_t> firingSeconds(int index, int32_t first, int32_t last) {
        std::vector<int32_t> seconds;
        for (int32_t s = first; s <= last; ++s) {
            const int16_t before = trigger(index).firedCount;
            passAt(s);
            if (trigger(index).firedCount != before) seconds.push_back(s);
        }
        return seconds;
    }

    // A unit of a side in its side list, with hit points and the figure's code.
    world::Unit* placedUnit(int16_t side, const char* code, int16_t hitPoints = 10) {
        world::Unit* u = unit(side);
        u->figure->code = rules::makeTypeCode(code);
        u->stats.hitPoints = hitPoints;
        u->joinSideList();
        return u;
    }

    SentCommands commands;

private:
    AsciiMap map_ = AsciiMap::filled(kMapSize, kMapSize);
    std::unique_ptr<rules::TypeTables> savedTypes_;
};

}  // namespace testsupport
