// The retinues of a network game on two machines of one process: the host plays side 0, the guest
// side 1, side 2 is a computer side. Each machine chooses from its own hero, the choices travel in
// 5001, each machine places the side it plays and the host the computer army; both worlds then
// hold the same units and play on alike.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "battle_scripts.h"
#include "frontend/retinue.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "rules/hero_record.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::InProcessBattle;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// The codes race 0's computer army draws from, as copies of the footman.
const char* const kArmyCodes[] = {"AHBX", "AAEG", "AHKX", "AHMX", "AHFX", "AHDX", "AHEX", "AHGX"};

class RetinueMachines : public testsupport::DemoBattleTest {
protected:
    void SetUp() override {
        DemoBattleTest::SetUp();
        if (IsSkipped()) return;
        rules::TypeTables& tables = rules::typeTables();
        savedCount_ = tables.armyCount;
        const int footman = rules::unitTypeIndex(rules::makeTypeCode("AHFM"));
        ASSERT_GE(footman, 0);
        // The copies go after the ordinary rows, where the hero rows start: those move up.
        const int first = tables.armyCount;
        const int added = static_cast<int>(std::size(kArmyCodes));
        for (int r = rules::kArmyTypeRows - 1; r >= first + added; --r) tables.armies[r] = tables.armies[r - added];
        for (int i = 0; i < added; ++i) {
            tables.armies[first + i] = tables.armies[footman];
            tables.armies[first + i].code = rules::makeTypeCode(kArmyCodes[i]);
        }
        tables.armyCount = static_cast<uint16_t>(first + added);
        game::gameMode() = game::kMultiplayer;
    }
    void TearDown() override {
        game::gameMode() = -1;
        frontend::retinueState() = {};
        rules::currentHero().clear();
        net::retinueChoiceHooks() = {};
        DemoBattleTest::TearDown();
    }

    // Runs f as machine m with that machine's retinue state.
    void on(WorldMachines& machines, int m, const std::function<void()>& f) {
        machines.asMachine(machines[m], [&] {
            std::swap(frontend::retinueState(), states_[static_cast<size_t>(m)]);
            current_ = m;
            f();
            current_ = -1;
            std::swap(frontend::retinueState(), states_[static_cast<size_t>(m)]);
        });
    }
    // The retinue's store of a side's choice on the machine the delivery runs on: a command that
    // arrives while the network delivers finds that machine's state swapped in here.
    void routeChoicesByMachine(WorldMachines& machines) {
        fixture() = this;
        machines_ = &machines;
        net::retinueChoiceHooks().storeChoice = [](int side, const uint8_t* flags, const uint32_t* entries) {
            RetinueMachines& self = *fixture();
            if (self.current_ >= 0) return frontend::storeSideRetinue(side, flags, entries);
            const int32_t id = net::activeSession() ? net::activeSession()->localPlayerId() : 0;
            int m = 0;
            while (m + 1 < self.machines_->size() && (*self.machines_)[m].playerId != id) ++m;
            std::swap(frontend::retinueState(), self.states_[static_cast<size_t>(m)]);
            const bool stored = frontend::storeSideRetinue(side, flags, entries);
            std::swap(frontend::retinueState(), self.states_[static_cast<size_t>(m)]);
            return stored;
        };
    }
    static RetinueMachines*& fixture() {
        static RetinueMachines* instance = nullptr;
        return instance;
    }

    int savedCount_ = 0;
    int current_ = -1;
    WorldMachines* machines_ = nullptr;
    std::array<frontend::RetinueState, 2> states_{};
};

// Every unit of the world by id: side, type, level, name.
using UnitRow = std::tuple<int, int, int, std::string>;
std::map<int32_t, UnitRow> unitsOf(WorldMachine& machine) {
    std::map<int32_t, UnitRow> units;
    world::ObjectRegistry& registry = machine.registry();
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext)
            if (o->kind == world::kUnit) {
                const auto& unit = static_cast<const world::Unit&>(*o);
                units[o->id] = {side, unit.stats.typeIndex, unit.stats.level, unit.stats.name};
            }
    return units;
}

TEST_F(RetinueMachines, BothMachinesHoldTheSameRetinuesAndOneComputerArmy) {
    WorldMachines machines(2);
    machines.separatePlayerTables();
    for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
    InProcessBattle battle(machines);
    net::registerStartHandshakeHandlers();
    frontend::installRetinueChoiceHooks();
    routeChoicesByMachine(machines);

    // Senders of a launched game gather commands for up to 200 ms: time passes and every machine
    // pumps until nothing is on the way.
    const auto settle = [&machines] {
        for (int round = 0; round < 8; ++round) {
            machines.advance(250);
            for (int m = 0; m < machines.size(); ++m) machines.pump(machines[m]);
            machines.pumpAll();
        }
    };
    const int footman = rules::unitTypeIndex(rules::makeTypeCode("AHFM"));
    const int archer = rules::unitTypeIndex(rules::makeTypeCode("AHAR"));
    for (int m = 0; m < 2; ++m) {
        on(machines, m, [&] {
            game::playerSideTable().sideOfPlayer[0] = 0;
            game::playerSideTable().sideOfPlayer[1] = 1;
            const int starts[3][2] = {{6, 6}, {24, 16}, {16, 6}};
            for (int side = 0; side < 3; ++side) {
                game::PlayerHeader& header = game::playerHeader(side);
                header.active = 1;
                header.race = 0;
                header.aiLevel = 2;
                header.startX = starts[side][0];
                header.startY = starts[side][1];
            }
            game::setComputerSlot(2, true);
            game::gameOptions().armyPoints = 6;
            net::resetStartHandshake();

            // The machine's hero: two members, one of them named, at levels 4 + m and 9.
            rules::HeroRecord& hero = rules::currentHero();
            hero.clear();
            hero.setAttribute(3, 8);
            for (int slot = 0; slot < 2; ++slot) {
                frontend::RetinueUnit unit = frontend::emptyRetinueUnit();
                unit.inUse = 1;
                world::initUnitStats(m, rules::makeTypeCode(slot ? "AHAR" : "AHFM"), unit.stats);
                unit.stats.level = static_cast<int16_t>(slot ? 9 : 4 + m);
                if (slot) world::setUnitName(unit.stats, m ? "Guest's Eye" : "Host's Eye");
                frontend::writeRetinueUnit(hero, slot, unit);
            }
            frontend::resetRetinueBattleState();
            frontend::prepareRetinueState(1, 40);
            frontend::RetinueState& state = frontend::retinueState();
            state.offerType[0] = footman;
            state.offerType[1] = archer;
            ASSERT_TRUE(frontend::toggleRetinueMember(0));
            ASSERT_TRUE(frontend::toggleRetinueMember(1));
            for (int n = 0; n <= m; ++n) ASSERT_TRUE(frontend::changeRecruits(m, true));
            // Everybody has loaded: each machine sends its 5001.
            net::startHandshake().loaded.fill(1);
            net::advanceToRetinueStage();
        });
    }
    settle();
    // The guest's choice again, naming the host's player number: it stays the guest's side's.
    on(machines, 1, [] {
        net::PlayerRetinue forged;
        forged.player = 0;
        for (int slot = 0; slot < 8; ++slot) {
            forged.flags[static_cast<size_t>(slot)] = frontend::retinueChoiceFlag(slot);
            forged.values[static_cast<size_t>(slot)] = static_cast<int32_t>(frontend::retinueRecruitEntry(slot));
        }
        const auto payload = net::packPlayerRetinue(forged);
        world::unitServices().sendCommand(net::kPlayerRetinueCode, payload.data(), static_cast<uint32_t>(payload.size()),
                                          true);
    });
    settle();
    for (int m = 0; m < 2; ++m) {
        on(machines, m, [&] {
            const frontend::RetinueState& state = frontend::retinueState();
            EXPECT_EQ(state.sides[0].chosen, (std::array<uint8_t, 8>{1, 1, 0, 0, 0, 0, 0, 0})) << m;
            EXPECT_EQ(state.sides[0].recruitCount[0], 1) << m;
            EXPECT_EQ(state.sides[1].recruitCount[1], 2) << m;
            EXPECT_EQ(state.sides[1].recruitCount[0], 0) << m;
        });
    }

    for (int m = 0; m < 2; ++m) on(machines, m, [] { frontend::placeRetinueNetwork(); });
    settle();
    battle.run({}, 500);

    const auto host = unitsOf(machines[0]);
    const auto guest = unitsOf(machines[1]);
    EXPECT_EQ(host, guest);
    int perSide[3] = {};
    std::map<std::string, int> named;
    for (const auto& [id, row] : host) {
        ++perSide[std::get<0>(row)];
        if (!std::get<3>(row).empty()) named[std::get<3>(row)] = std::get<2>(row);
    }
    EXPECT_EQ(perSide[0], 3);  // two members and a recruit
    EXPECT_EQ(perSide[1], 4);  // two members and two recruits
    // Five points: the base unit and brackets 5, drawn once by the host.
    EXPECT_GE(perSide[2], 2);
    EXPECT_LE(perSide[2], 5);
    EXPECT_EQ(named, (std::map<std::string, int>{{"Host's Eye", 9}, {"Guest's Eye", 9}}));

    battle.run({}, 30000);
    machines.pumpAll();
    EXPECT_EQ(machines.worldDigest(machines[0]), machines.worldDigest(machines[1]));
    rules::typeTables().armyCount = static_cast<uint16_t>(savedCount_);
}

}  // namespace
