// Damage, healing, steps and conditions of units over two machines of one game: the host decides
// hit points and conditions, the controlling machine sends its units' steps, the commands travel
// over the sessions, and both worlds end alike.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "support/world_machines.h"
#include "two_unit_machines.h"
#include "unit_test_support.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_conditions.h"
#include "world/unit_record.h"

namespace {

using testsupport::FakeUnitFigure;
using testsupport::MachineServices;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Unit;

using testsupport::kGuestUnit;
using testsupport::kHostUnit;
constexpr int kSavedLifeEffect = 62;

// The machine's services, with the blood bursts counted and timed effects a test sets.
class CountingServices : public MachineServices {
public:
    void particleBurst(const Unit&, int, int) override { ++bursts; }
    int strongestEffect(const world::GameObject& object, int kind) override {
        const auto it = effects.find({object.id, kind});
        return it == effects.end() ? 0 : it->second;
    }
    int bursts = 0;
    std::map<std::pair<int32_t, int>, int> effects;
};

class TwoMachines : public ::testing::Test {
protected:
    TwoMachines() : figures(testsupport::spawnTwoUnits(machines)) {}
    Unit& unit(WorldMachine& machine, int32_t id) { return *machine.findUnit(id); }
    CountingServices& services(WorldMachine& machine) { return machines.services<CountingServices>(machine); }
    FakeUnitFigure& figure(WorldMachine& machine, int32_t id) {
        return *static_cast<FakeUnitFigure*>(unit(machine, id).unitFigure());
    }
    // The host's unit strikes the guest's for `damage`.
    void blow(int damage) {
        machines.asMachine(host, [&] { unit(host, kHostUnit).hit(&unit(host, kGuestUnit), damage, 0, 0); });
    }

    WorldMachines machines{2, [] { return std::make_unique<CountingServices>(); }};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    std::vector<std::unique_ptr<FakeUnitFigure>> figures;
};

int16_t s16At(const std::vector<uint8_t>& p, size_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }

TEST_F(TwoMachines, TheHostsBlowsReachTheGuestWithTheirResult) {
    struct Case {
        int damage;
        int16_t hitPoints;
        int bursts;  // blood on the host
    } cases[] = {
        {0, 100, 0},  // a blow for nothing still reports, without blood
        {30, 70, 1},
        {25, 45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        services(host).sent.clear();
        services(host).bursts = 0;
        machines.advance(10);
        blow(c.damage);
        machines.pumpAll();
        const auto sent = services(host).sentPayloads(312);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(s16At(sent[0], 8), c.damage);
        EXPECT_EQ(services(host).bursts, c.bursts);
        EXPECT_EQ(services(guest).bursts, 0);
        EXPECT_EQ(unit(guest, kGuestUnit).stats.hitPoints, c.hitPoints);
        EXPECT_TRUE(machines.digestsAgree());
    }
}

TEST_F(TwoMachines, AStaleBlowChangesNothingOnTheGuest) {
    machines.advance(10);
    blow(20);  // 80, stamped first
    machines.advance(10);
    blow(30);  // 50, stamped later
    // The later blow overtakes the earlier one on the way to the guest.
    ASSERT_EQ(guest.inbox.size(), 2u);
    std::swap(guest.inbox[0], guest.inbox[1]);
    machines.pumpAll();
    EXPECT_EQ(unit(host, kGuestUnit).stats.hitPoints, 50);
    EXPECT_EQ(unit(guest, kGuestUnit).stats.hitPoints, 50);
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(TwoMachines, BlowsAndHealsWithinOneMillisecondAllReachTheGuestInOrder) {
    // Two attackers strike in the same frame; the second blow is lethal.
    blow(20);
    blow(30);
    machines.asMachine(host, [&] { unit(host, kGuestUnit).healUnit(5); });
    machines.pumpAll();
    EXPECT_EQ(unit(guest, kGuestUnit).stats.hitPoints, 55);
    blow(200);
    machines.pumpAll();
    EXPECT_EQ(guest.findUnit(kGuestUnit), nullptr) << "the lethal blow was dropped";
    EXPECT_EQ(host.findUnit(kGuestUnit), nullptr);
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(TwoMachines, ALethalBlowOnALifeSavingEffectRestoresTheMaximumEverywhere) {
    services(host).effects[{kGuestUnit, kSavedLifeEffect}] = 1;
    blow(500);
    machines.pumpAll();
    EXPECT_EQ(services(host).sentCount(504), 1);
    for (WorldMachine* m : {&host, &guest}) {
        EXPECT_EQ(unit(*m, kGuestUnit).stats.hitPoints, 100) << m->name;
        EXPECT_FALSE(unit(*m, kGuestUnit).isDead()) << m->name;
    }
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(TwoMachines, HealingArrivesEverywhereAsTheHealedValue) {
    struct Case {
        int16_t hitPoints, maxHitPoints;
        int amount;
        int16_t healed;  // what both machines hold afterwards
        int sent;
    } cases[] = {
        {100, 100, 20, 100, 0},    // at full: nothing sent
        {2000, 2500, 100, 2100, 1},  // above 2047 the value does not fit the twelve bits whole
        {2450, 2500, 100, 2500, 1},
        {10, 100, 30, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.healed);
        for (WorldMachine* m : {&host, &guest}) {
            unit(*m, kGuestUnit).stats.maxHitPoints = c.maxHitPoints;
            unit(*m, kGuestUnit).stats.hitPoints = c.hitPoints;
        }
        services(host).sent.clear();
        machines.advance(10);
        machines.asMachine(host, [&] { unit(host, kGuestUnit).healUnit(c.amount); });
        machines.pumpAll();
        EXPECT_EQ(services(host).sentCount(506), c.sent);
        EXPECT_EQ(unit(host, kGuestUnit).stats.hitPoints, c.healed);
        EXPECT_EQ(unit(guest, kGuestUnit).stats.hitPoints, c.healed);
    }
}

TEST_F(TwoMachines, TheGuestsStepsWaitOnTheHostAndTheNewestWaitingOneWins) {
    Unit& walker = unit(guest, kGuestUnit);
    machines.asMachine(guest, [&] {
        world::sendMoveStep(walker, 5, 3, 9);
        world::sendMoveStep(walker, 6, 3, 9);  // waits behind the first on the host
        world::sendMoveStep(walker, 6, 4, 7);  // replaces the waiting one
    });
    machines.pumpAll();
    FakeUnitFigure& shown = figure(host, kGuestUnit);
    EXPECT_EQ(shown.moves, (std::vector<std::pair<int, int>>{{5, 3}}));
    EXPECT_EQ(unit(host, kGuestUnit).nextStep.x, 6);
    EXPECT_EQ(unit(host, kGuestUnit).nextStep.y, 4);
    machines.asMachine(host, [&] { shown.finish(); });
    EXPECT_EQ(shown.moves, (std::vector<std::pair<int, int>>{{5, 3}, {6, 4}}));
    EXPECT_EQ(shown.speeds, (std::vector<int>{9, 7}));
}

TEST_F(TwoMachines, CommandsFromAMachineThatMayNotSendThemChangeNoWorld) {
    // Raw payloads the guest sends to everyone (and runs itself), each about the host's unit.
    const auto stepPayload = [] {
        const auto p = world::packMoveStep(0, 9, kHostUnit, 4, 4);
        return std::vector<uint8_t>(p.begin(), p.end());
    };
    const auto attackPayload = [] {
        world::AttackStep step;
        step.attackerId = kHostUnit;
        step.attackerSide = 0;
        step.targetId = kGuestUnit;
        step.targetSide = 1;
        step.attackerX = step.attackerY = 3;
        step.damage = 50;
        const auto p = world::packAttackStep(step);
        return std::vector<uint8_t>(p.begin(), p.end());
    };
    const auto hitPointsPayload = [] {
        std::vector<uint8_t> p;
        platform::ByteWriter out(p);
        out.i16(kHostUnit);
        out.u8(0);
        out.u8(1);
        out.i16(kGuestUnit);
        out.i16(1);   // new hit points
        out.i16(99);  // damage
        out.u32(0x4000'0000u);
        out.u8(0);
        return p;
    };
    const auto conditionPayload = [&] {
        const auto p = world::packConditionState(unit(guest, kHostUnit), 0x4000'0000u);
        std::vector<uint8_t> bytes(p.begin(), p.end());
        bytes[6 + 8] = 1;  // the block's poisoned byte
        return bytes;
    };
    struct Case {
        const char* what;
        uint16_t code;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a step of another machine's unit", 310, stepPayload()},
        {"an attack of another machine's unit", 311, attackPayload()},
        {"a blow's result from a guest", 312, hitPointsPayload()},
        {"a condition state from a guest", 518, conditionPayload()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = machines.worldDigest(host);
        machines.asMachine(guest, [&] {
            services(guest).sendCommand(c.code, c.payload.data(), static_cast<uint32_t>(c.payload.size()), true);
        });
        EXPECT_EQ(machines.pumpAll(), 1);
        for (WorldMachine* m : {&host, &guest}) {
            EXPECT_EQ(machines.worldDigest(*m), before) << m->name;
            EXPECT_EQ(unit(*m, kHostUnit).pendingStep, world::PendingNetStep{}) << m->name;
            EXPECT_TRUE(figure(*m, kHostUnit).moves.empty()) << m->name;
            EXPECT_TRUE(figure(*m, kHostUnit).attacks.empty()) << m->name;
        }
    }
}

TEST_F(TwoMachines, AReloadedUnitTakesTheFirstHitPointsAndConditionsWhateverTheirStamps) {
    // The guest took values stamped late in the saved game's session.
    Unit& saved = unit(guest, kGuestUnit);
    saved.hpStamp = saved.conditionStamp = 0x7000'0000u;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(saved.save(out));
    platform::ByteReader in(bytes.data(), bytes.size());
    machines.asMachine(guest, [&] { ASSERT_TRUE(world::readUnitChunks(saved, in)); });
    // The host's clock of the new session is far behind those stamps.
    blow(40);
    machines.asMachine(host, [&] {
        Unit& victim = unit(host, kGuestUnit);
        victim.setPoisoned(true);
        world::sendConditionState(victim);
    });
    machines.pumpAll();
    EXPECT_EQ(saved.stats.hitPoints, 60);
    EXPECT_TRUE(saved.poisoned);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
