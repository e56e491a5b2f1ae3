// A computer side's ability AI in a game of two machines: the host decides for the side's units
// (a summoner, a harvester of rubble and a unit whose timed state is due) pass after pass, and
// every machine ends with the host's world.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "ai/ability_ai.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/type_records.h"
#include "spells/effect_fixture.h"
#include "world/figures/figure.h"

namespace {

using testsupport::WorldMachine;

constexpr int kComputerSide = 2;
constexpr int32_t kSummoner = 30, kHarvester = 31, kBrewer = 32;

// Lays out one computer side on the machines: a keep, three units that each give the AI something
// different to do, and three pieces of rubble. SetUp extends the shared type tables and installs a
// hook in the machines; TearDown undoes both.
class ComputerAbilityAi : public testsupport::EffectMachinesTest {
protected:
    void SetUp() override {
        machines.separateGameValues();
        // Each machine gets an ability AI state of its own, created in states_ the first time it
        // is swapped in. With one shared state the guest's timer would show the host's passes.
        machines.swapMachineState = [this](WorldMachine& m) { ai::exchangeAbilityAiState(states_[&m]); };
        // A keep of the highest level gives the side its army room.
        building(40, kComputerSide, 4, 4, 300, 300, 0, "BKA4");
        ASSERT_TRUE(maps.lay(machines, 64, 64));
        rules::TypeTables& tables = rules::typeTables();
        // The new rows go past the saved count, so putting the count back in TearDown drops them
        // again.
        armyCount_ = tables.armyCount;
        // AABA has no unit yet; it is the type by which the summoner's servants are counted.
        for (const char* code : {"AUGX", "AABA", "AAGX", "AFOO"}) {
            rules::ArmyType& row = tables.armies[tables.armyCount++];
            row = rules::ArmyType{};
            row.code = rules::makeTypeCode(code);
            row.size = 1;
            row.footprint.width = row.footprint.height = 1;
        }
        unit(kSummoner, kComputerSide, 20, 30, 100, 100, rules::makeTypeCode("AUGX"));
        unit(kHarvester, kComputerSide, 40, 30, 100, 100, rules::makeTypeCode("AAGX"));
        unit(kBrewer, kComputerSide, 30, 40, 100, 100, rules::makeTypeCode("AFOO"));
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            machine.session.controlState().computerSideFlags[kComputerSide] = 1;
            world::Unit* summoner = machine.findUnit(kSummoner);
            summoner->maxMana = 80;
            summoner->mana = 60;
            for (int32_t id : {kSummoner, kHarvester, kBrewer}) machine.findUnit(id)->markFootprint(0);
            machine.registry().armyLimit[kComputerSide] = 20;
            machines.asMachine(machine, [] {
                game::playerHeader(kComputerSide).active = 1;
                game::playerHeader(kComputerSide).aiLevel = 4;
                int16_t* stock = game::playerResources(kComputerSide);
                // Stocks start at 0, so the sum read at the end shows what the harvest brought in.
                stock[0] = stock[1] = stock[2] = stock[3] = 0;
            });
            // The pieces lie on tiles 41 to 43 of row 31, beside the harvester at 40, 30.
            for (int i = 0; i < 3; ++i) debrisAt(machine, 41 + i, 31);
        }
        // The host marks the unit whose timed state is due (its side took damage with the upgrade).
        world::Unit* brewer = host.findUnit(kBrewer);
        // Both marks are set on the host's copy alone.
        brewer->abilityRequest = brewer->timedStatePending = 1;
    }
    void TearDown() override {
        // The hook uses states_, which is destroyed before the members of the base class, so it is
        // removed while states_ still exists.
        machines.swapMachineState = {};
        rules::typeTables().armyCount = armyCount_;
    }

    // Spawns the effect straight from one machine's pool and lists it in its row, where debrisOf
    // looks for it.
    void debrisAt(WorldMachine& machine, int x, int y) {
        world::AnimatedEffect* f = machine.world.objectPool()->spawnAnimatedEffect();
        ASSERT_NE(f, nullptr);
        f->code = rules::makeTypeCode("EDB0");
        f->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
        f->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
        f->tileX = static_cast<int16_t>(x);
        f->tileY = static_cast<int16_t>(y);
        machine.figures.insertFigureInRow(f);
    }
    int unitsOf(WorldMachine& machine, const char* code) {
        int n = 0;
        // An object without a figure adds 0.
        for (world::GameObject* o = machine.registry().sideList(kComputerSide); o; o = o->sideNext)
            n += o->figure && o->figure->code == rules::makeTypeCode(code);
        return n;
    }
    int debrisOf(WorldMachine& machine) {
        int n = 0;
        // The 64 rows are the height of the map laid in SetUp.
        for (int row = 0; row < 64; ++row)
            for (world::Figure* f = machine.figures.firstFigureInRow(row); f; f = f->rowNext)
                n += f->type == world::kAnimatedEffect && f->code == rules::makeTypeCode("EDB0");
        return n;
    }
    // Stocks are kept apart per machine, so they are read while that machine is swapped in.
    int stockSum(WorldMachine& machine) {
        int sum = 0;
        machines.asMachine(machine, [&] {
            const int16_t* stock = game::playerResources(kComputerSide);
            for (int i = 0; i < 4; ++i) sum += stock[i];
        });
        return sum;
    }

    std::map<WorldMachine*, ai::AbilityAiState> states_;
    uint16_t armyCount_ = 0;
};

TEST_F(ComputerAbilityAi, PassesOnTheHostLeaveEveryMachineWithTheHostsWorld) {
    // Every die of the host shows 1: each rule's roll passes.
    rolls(host).script = std::deque<int>(200, 1);
    for (int pass = 0; pass < 12; ++pass) {
        // The host decides, the commands are delivered, and then the clock moves by 250, the step
        // of the pass timer after a use, so that the next pass can fall due.
        machines.asMachine(host, [] { ai::useAbilitiesForPlayer(kComputerSide); });
        machines.pumpAll();
        machines.advance(250);
    }
    // The guest's own state was never used: only the host decides.
    machines.asMachine(guest, [] { EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputerSide], 0); });

    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        EXPECT_GE(unitsOf(*m, "AABA"), 2) << "the summoner called its servants";
        EXPECT_EQ(debrisOf(*m), 0) << "the rubble was harvested";
        EXPECT_EQ(stockSum(*m), stockSum(host));
        EXPECT_EQ(m->findUnit(kSummoner)->mana, host.findUnit(kSummoner)->mana);
    }
    EXPECT_GT(stockSum(host), 0);
    EXPECT_LT(host.findUnit(kSummoner)->mana, 60);
    EXPECT_EQ(host.findUnit(kBrewer)->timedStatePending, 0);
    // Using the timed state clears its pending mark, so twelve passes still give a single command.
    EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(ai::kTimedStateCode), 1);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
