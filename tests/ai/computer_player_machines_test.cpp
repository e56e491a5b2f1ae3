// Computer players in a network game of machines in one process: turns run on the host alone and
// reach the other machines as ordinary commands; a side whose player leaves plays on, a new host
// takes the computer players over, and a computer side that gives up does so once, for every
// machine. Also ten games in a row, each freeing all its players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "core/settings.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/player_commands.h"
#include "support/world_machines.h"
#include "world/battle_scripts.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::InProcessBattle;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int32_t kWolfIds[] = {12100, 12101, 12102};
constexpr int32_t kStep = 500;  // the game tick's computer step: every tenth 50 ms tick

// Each machine's own computer player set, installed with the machine.
class MachineSets {
public:
    explicit MachineSets(WorldMachines& machines) : machines_(machines) {
        machines.swapMachineState = [this](WorldMachine& m) { sets_[&m] = ai::exchangeComputerPlayerSet(std::move(sets_[&m])); };
    }
    ~MachineSets() {
        machines_.swapMachineState = {};
        sets_.clear();
    }
    // Every machine makes its set as a new world does (players only on the host).
    void create() {
        for (int m = 0; m < machines_.size(); ++m)
            machines_.asMachine(machines_[m], [] { ai::createGameComputerPlayers({}); });
    }
    // One scheduling step on every machine still in the game.
    void step() {
        for (WorldMachine* m : machines_.present())
            machines_.asMachine(*m, [] {
                if (ai::ComputerPlayerSet* set = ai::computerPlayerSet()) set->runComputerPlayers(ai::kRunningScreenState);
            });
    }
    ai::ComputerPlayerSet* of(WorldMachine& m) {
        ai::ComputerPlayerSet* set = nullptr;
        machines_.asMachine(m, [&] { set = ai::computerPlayerSet(); });
        return set;
    }
    // The slots that hold players on a machine.
    std::vector<int> slots(WorldMachine& m) {
        std::vector<int> out;
        if (ai::ComputerPlayerSet* set = of(m))
            for (int s = 0; s < ai::kComputerSlots; ++s)
                if (set->player(s)) out.push_back(s);
        return out;
    }
    int turns(WorldMachine& m, int slot) {
        ai::ComputerPlayerSet* set = of(m);
        return set && set->player(slot) ? set->player(slot)->turnsTaken : 0;
    }

private:
    WorldMachines& machines_;
    std::map<WorldMachine*, std::unique_ptr<ai::ComputerPlayerSet>> sets_;
};

testsupport::BattleScript withWolves(testsupport::BattleScript script) {
    script.insert(script.begin() + 1, {0, testsupport::kEveryMachine, "three wolves roam the west", [](testsupport::BattleWorld& field) {
                                           for (int i = 0; i < 3; ++i) field.placeUnit(kWolfIds[i], 6, "ANWF", 3 + i, 20);
                                       }});
    return script;
}

// The nearest any wolf came to a unit or building of the side (Chebyshev tiles).
int wolvesNearest(WorldMachine& machine, int side) {
    int nearest = 1000;
    world::ObjectRegistry& reg = machine.registry();
    for (int32_t id : kWolfIds) {
        world::GameObject* wolf = reg.findObject(id);
        if (!wolf || !wolf->figure) continue;
        for (world::GameObject* o = reg.sideList(side); o; o = o->sideNext) {
            if (!o->figure) continue;
            nearest = std::min(nearest, std::max(std::abs(o->figure->tileX - wolf->figure->tileX),
                                                 std::abs(o->figure->tileY - wolf->figure->tileY)));
        }
    }
    return nearest;
}

class ComputerMachines : public testsupport::DemoBattleTest {
protected:
    void TearDown() override {
        for (int s = 0; s < 7; ++s) game::setComputerSlot(s, false);
        core::advancedOptions().aiCanResign = 0;
        net::registerCommandHandler(net::kResignationCode, &net::applyResignation);
        DemoBattleTest::TearDown();
    }
};

TEST_F(ComputerMachines, TheNeutralPlaysOnTheHostAloneAndItsUnitsReachTheGuest) {
    // The host's own side watches: the neutral player's only enemy is the guest's side.
    game::playerHeader(0).active = 0;
    WorldMachines machines(2);
    for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
    MachineSets sets(machines);
    int nearest[2] = {1000, 1000};
    {
        InProcessBattle battle(machines);
        sets.create();
        EXPECT_EQ(sets.slots(machines[0]), (std::vector<int>{6}));
        EXPECT_EQ(sets.slots(machines[1]), (std::vector<int>{}));
        const auto script = withWolves(testsupport::demoBattle());
        for (int32_t at = kStep; at <= 40000; at += kStep) {
            battle.run(script, at);
            sets.step();
            for (int m = 0; m < 2; ++m) nearest[m] = std::min(nearest[m], wolvesNearest(machines[m], 1));
        }
        machines.pumpAll();
        EXPECT_GT(sets.turns(machines[0], 6), 40);
        EXPECT_EQ(sets.of(machines[0])->player(6)->mainEnemy, 1);
        EXPECT_TRUE(machines.digestsAgree());
    }
    for (int m = 0; m < 2; ++m) EXPECT_LE(nearest[m], 1) << machines[m].name;
}

class Departures : public ComputerMachines {
protected:
    // Three machines play; `leaving` leaves at 10 s; the game goes on to 30 s. Answers the
    // slots with players on each machine that stayed, and the turns each took after the departure.
    struct Outcome {
        std::map<int, std::vector<int>> slots;
        std::map<int, std::map<int, int>> turnsAfter;
        std::map<int, int> aiLevel2;
        bool agree = false;
    };
    Outcome play(int leaving) {
        Outcome out;
        game::playerHeader(2).active = 1;
        WorldMachines machines(3);
        machines.separatePlayerTables();
        for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
        MachineSets sets(machines);
        {
            InProcessBattle battle(machines);
            sets.create();
            const auto script = withWolves(testsupport::threeSideBattle());
            int32_t at = kStep;
            for (; at <= 10000; at += kStep) {
                battle.run(script, at);
                sets.step();
            }
            machines.leaveGame(machines[leaving]);
            machines.pumpAll();
            std::map<int, std::map<int, int>> before;
            for (WorldMachine* m : machines.present())
                for (int s = 0; s < ai::kComputerSlots; ++s) before[m->slot][s] = sets.turns(*m, s);
            for (; at <= 30000; at += kStep) {
                battle.run(script, at);
                sets.step();
            }
            machines.pumpAll();
            for (WorldMachine* m : machines.present()) {
                out.slots[m->slot] = sets.slots(*m);
                for (int s : out.slots[m->slot]) out.turnsAfter[m->slot][s] = sets.turns(*m, s) - before[m->slot][s];
                machines.asMachine(*m, [&] { out.aiLevel2[m->slot] = game::playerHeader(2).aiLevel; });
            }
            out.agree = machines.digestsAgree();
        }
        return out;
    }
};

TEST_F(Departures, AGuestsSidePlaysOnAsAComputerSideOfTheHost) {
    const Outcome out = play(2);
    EXPECT_EQ(out.slots.at(0), (std::vector<int>{2, 6}));
    EXPECT_EQ(out.slots.at(1), (std::vector<int>{}));
    EXPECT_GT(out.turnsAfter.at(0).at(2), 10);
    EXPECT_GT(out.turnsAfter.at(0).at(6), 10);
    EXPECT_EQ(out.aiLevel2.at(0), game::kComputerTakeOverType);
    EXPECT_TRUE(out.agree);
}

TEST_F(Departures, TheNewHostPlaysTheComputerSides) {
    const Outcome out = play(0);
    // The host's side passed to the computer; the new host made the players again.
    EXPECT_EQ(out.slots.at(1), (std::vector<int>{0, 6}));
    EXPECT_EQ(out.slots.at(2), (std::vector<int>{}));
    EXPECT_GT(out.turnsAfter.at(1).at(0), 10);
    EXPECT_GT(out.turnsAfter.at(1).at(6), 10);
    EXPECT_TRUE(out.agree);
}

// Resignations seen per machine (by the machine's local side).
std::map<int, int>& resignationsSeen() {
    static std::map<int, int> seen;
    return seen;
}
void countResignation(const uint8_t* payload, uint32_t length, int32_t sender) {
    ++resignationsSeen()[net::localSide()];
    net::applyResignation(payload, length, sender);
}

TEST_F(ComputerMachines, AComputerSideWithoutAnArmyGivesUpOnceForEveryMachine) {
    core::advancedOptions().aiCanResign = 1;
    game::PlayerHeader& weak = game::playerHeader(2);
    weak.active = 1;
    weak.aiLevel = 4;
    WorldMachines machines(2);
    machines.separateGameValues();
    for (int m = 0; m < machines.size(); ++m) {
        machines[m].session.markGameLaunched();
        machines.asMachine(machines[m], [] { game::setComputerSlot(2, true); });
    }
    resignationsSeen().clear();
    net::registerCommandHandler(net::kResignationCode, &countResignation);
    MachineSets sets(machines);
    {
        InProcessBattle battle(machines);
        sets.create();
        EXPECT_EQ(sets.slots(machines[0]), (std::vector<int>{2, 6}));
        const auto script = testsupport::demoBattle();
        for (int32_t at = kStep; at <= 20000; at += kStep) {
            battle.run(script, at);
            sets.step();
        }
        machines.pumpAll();
        for (int m = 0; m < 2; ++m)
            machines.asMachine(machines[m], [&] { EXPECT_EQ(game::sideGameState(2).out, 1) << machines[m].name; });
        EXPECT_TRUE(machines.digestsAgree());
    }
    EXPECT_EQ(resignationsSeen(), (std::map<int, int>{{0, 1}, {1, 1}}));
}

TEST_F(ComputerMachines, TenGamesInARowFreeAllTheirPlayers) {
    for (int game = 0; game < 10; ++game) {
        SCOPED_TRACE(game);
        game::playerHeader(1).active = 1;
        WorldMachines machines(2);
        for (int m = 0; m < machines.size(); ++m) {
            machines[m].session.markGameLaunched();
            machines.asMachine(machines[m], [] { game::setComputerSlot(1, true); });
        }
        MachineSets sets(machines);
        InProcessBattle battle(machines);
        sets.create();
        EXPECT_EQ(sets.slots(machines[0]), (std::vector<int>{1, 6}));
        const auto script = withWolves(testsupport::demoBattle());
        for (int32_t at = kStep; at <= 5000; at += kStep) {
            battle.run(script, at);
            sets.step();
        }
        machines.asMachine(machines[0], [] { ai::freeGameComputerPlayers(); });
        EXPECT_EQ(sets.of(machines[0]), nullptr);
    }
}

}  // namespace
