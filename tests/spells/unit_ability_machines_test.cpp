// A computer side's unit uses its abilities in a game of two machines: the host acts for it, and
// every machine ends with the host's world and the side's stocks.
#include <gtest/gtest.h>

#include <array>

#include "effect_fixture.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/type_records.h"
#include "spells/unit_abilities.h"
#include "world/figures/figure.h"

namespace {

using testsupport::WorldMachine;

constexpr int kComputerSide = 2;
constexpr int32_t kSummoner = 30;

// Both sides of the exchange start from equal worlds: one 1 by 1 "AFOO" unit of the computer side
// on tile (20, 30), its side flagged as computer-run on each machine, and stocks at zero.
class ComputerAbilities : public testsupport::EffectMachinesTest {
protected:
    void SetUp() override {
        machines.separateGameValues();
        building(40, kComputerSide, 4, 4);
        ASSERT_TRUE(maps.lay(machines, 64, 64));
        rules::TypeTables& tables = rules::typeTables();
        // The type tables are shared beyond this test, so the count is kept here and put back in
        // TearDown.
        armyCount_ = tables.armyCount;
        for (const char* code : {"AFOO", "AHLX"}) {
            rules::ArmyType& row = tables.armies[tables.armyCount++];
            // TearDown lowers the count but leaves the row's contents, so a row may still hold
            // values from an earlier test and is cleared before it is filled.
            row = rules::ArmyType{};
            row.code = rules::makeTypeCode(code);
            row.size = 1;
            row.footprint.width = row.footprint.height = 1;
        }
        unit(kSummoner, kComputerSide, 20, 30, 100, 100, rules::makeTypeCode("AFOO"));
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            machine.session.controlState().computerSideFlags[kComputerSide] = 1;
            machine.findUnit(kSummoner)->markFootprint(0);
            machine.registry().armyLimit[kComputerSide] = 10;
            // Header and stocks are looked up by side alone, so which machine's values these calls
            // reach depends on the machine installed around them.
            machines.asMachine(machine, [] {
                game::playerHeader(kComputerSide).active = 1;
                int16_t* stock = game::playerResources(kComputerSide);
                stock[0] = stock[1] = stock[2] = stock[3] = 0;
            });
        }
    }
    void TearDown() override {
        rules::typeTables().armyCount = armyCount_;
    }

    // Counts by the figure's type code; objects without a figure add nothing, and the side's
    // building is passed over because its code differs.
    int unitsOf(WorldMachine& machine, const char* code) {
        int n = 0;
        for (world::GameObject* o = machine.registry().sideList(kComputerSide); o; o = o->sideNext)
            n += o->figure && o->figure->code == rules::makeTypeCode(code);
        return n;
    }
    // A corpse is an animated effect with the code "EDTH". The ASSERT leaves only this helper when
    // the spawn fails, not the test that called it.
    void corpseAt(WorldMachine& machine, int x, int y) {
        world::AnimatedEffect* f = machine.world.objectPool()->spawnAnimatedEffect();
        ASSERT_NE(f, nullptr);
        f->code = rules::makeTypeCode("EDTH");
        f->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
        f->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
        f->tileX = static_cast<int16_t>(x);
        f->tileY = static_cast<int16_t>(y);
        machine.figures.insertFigureInRow(f);
    }
    int corpsesOf(WorldMachine& machine) {
        int n = 0;
        for (int row = 0; row < 64; ++row)
            for (world::Figure* f = machine.figures.firstFigureInRow(row); f; f = f->rowNext)
                n += f->type == world::kAnimatedEffect && f->code == rules::makeTypeCode("EDTH");
        return n;
    }
    // Returns a copy, so stocks of two machines can be compared after either one is no longer
    // installed.
    std::array<int16_t, 4> stockOf(WorldMachine& machine) {
        std::array<int16_t, 4> out{};
        machines.asMachine(machine, [&] {
            const int16_t* stock = game::playerResources(kComputerSide);
            for (size_t i = 0; i < out.size(); ++i) out[i] = stock[i];
        });
        return out;
    }

    uint16_t armyCount_ = 0;
};

TEST_F(ComputerAbilities, SummonAndHarvestLeaveEveryMachineWithTheHostsWorld) {
    // A guest does not act for the computer side's unit: nothing is sent.
    machines.asMachine(guest, [&] { EXPECT_FALSE(spells::summonAHLX(*guest.findUnit(kSummoner), 1, 22, 30, -1)); });

    // The host summons three "AHLX" next to the unit.
    bool sent = false;
    machines.asMachine(host, [&] { sent = spells::summonAHLX(*host.findUnit(kSummoner), 1, 22, 30, -1); });
    EXPECT_TRUE(sent);
    // The summon is checked only after the messages have been delivered, on the host as well as on
    // the guest.
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) EXPECT_EQ(unitsOf(*m, "AHLX"), 3) << m->name;
    EXPECT_TRUE(machines.digestsAgree());

    // Two corpses near the unit and one far away; the host rolls the harvest.
    for (WorldMachine* m : {&host, &guest}) {
        // Corpses are laid by hand in both worlds, so the digests can agree later. From (20, 30)
        // the first two lie one and two tiles off on each axis, the third twenty.
        corpseAt(*m, 21, 31);
        corpseAt(*m, 18, 28);
        corpseAt(*m, 40, 50);
    }
    // Only the host gets scripted rolls; the guest has to reach the same stocks from what the host
    // sends.
    rolls(host).script = {11, 6};
    machines.asMachine(host, [&] { sent = spells::harvestCorpseResources(*host.findUnit(kSummoner), 1); });
    EXPECT_TRUE(sent);
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        EXPECT_EQ(corpsesOf(*m), 1) << m->name;
        EXPECT_EQ(stockOf(*m), stockOf(host)) << m->name;
    }
    const auto stock = stockOf(host);
    // Stocks began at zero, so their sum is the whole yield: 11 + 6 = 17. How it is split among
    // the four is left open.
    EXPECT_EQ(stock[0] + stock[1] + stock[2] + stock[3], 17);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
