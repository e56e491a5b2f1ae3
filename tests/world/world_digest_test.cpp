// The world digest: which differences between two machines' worlds it sees, in which parts.
#include <gtest/gtest.h>

#include <functional>

#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_digest.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

// The tests pick these ids themselves, so findUnit and findBuilding can fetch the same object on
// either machine.
constexpr int32_t kSoldier = 10;
constexpr int32_t kRider = 11;
constexpr int32_t kFort = 2020;

// Every object is spawned on each machine with the same id, side, tile and stats, so the digests
// start out equal and a later difference comes from the case under test. Units start at full hit
// points, 100 of 100, which makes the 90 set by a later case a real change.
void spawnWorld(WorldMachines& machines) {
    world::UnitStats stats;
    stats.hitPoints = stats.maxHitPoints = 100;
    stats.level = 2;
    machines.spawnEverywhere(kSoldier, 0, 3, 3, stats, rules::makeTypeCode("AHFM"));
    machines.spawnEverywhere(kRider, 0, 4, 3, stats, rules::makeTypeCode("AHFM"));
    world::BuildingStats fort;
    fort.hp = fort.maxHp = 500;
    machines.spawnBuildingEverywhere(kFort, 1, rules::makeTypeCode("BDTW"), 10, 10, fort);
}

TEST(WorldDigest, SeesWhatMachinesMustAgreeOnAndLeavesOutTheirOwnClocks) {
    struct Case {
        const char* change;
        std::function<void(WorldMachine&)> apply;
        bool agreed;  // the agreed digest sees it
        bool tiles;   // only through the tiles
        bool vitals;  // only with hit points and conditions
    };
    // The flags combine: a change seen only through the tiles is still an agreed one, so it sets
    // both agreed and tiles, while vitals marks a change that the agreed digest must miss and the
    // full one must see. The last case sets none of them, like the first, although it does alter
    // the unit.
    const Case cases[] = {
        {"nothing", [](WorldMachine&) {}, false, false, false},
        {"a unit on another tile", [](WorldMachine& m) { m.findUnit(kSoldier)->figure->tileX = 5; }, true, true, false},
        {"a unit of another side", [](WorldMachine& m) { m.findUnit(kRider)->side = 2; }, true, false, false},
        {"a unit of another code", [](WorldMachine& m) { m.findUnit(kRider)->figure->code = rules::makeTypeCode("AHAR"); },
         true, false, false},
        {"a unit dead", [](WorldMachine& m) { m.findUnit(kRider)->lifeState = world::kLifeDead; }, true, false, false},
        {"an id freed", [](WorldMachine& m) { m.registry().freeId(kRider); }, true, false, false},
        {"a level more", [](WorldMachine& m) { ++m.findUnit(kSoldier)->stats.level; }, true, false, false},
        {"a unit garrisoned",
         [](WorldMachine& m) {
             world::Building& fort = *m.findBuilding(kFort);
             // The fort's list and the unit's own flag change together, as a garrisoned unit has
             // both. The case therefore shows that the digest sees the pair, not which half it
             // reads.
             fort.garrison[fort.garrisonCount++] = kSoldier;
             m.findUnit(kSoldier)->inside = 1;
         },
         true, false, false},
        {"a building upgraded", [](WorldMachine& m) { ++m.findBuilding(kFort)->stats.upgradeCount; }, true, false, false},
        {"a building under construction", [](WorldMachine& m) { m.findBuilding(kFort)->underConstruction = 1; }, true,
         false, false},
        {"hit points regenerated", [](WorldMachine& m) { m.findUnit(kSoldier)->stats.hitPoints = 90; }, false, false, true},
        {"a building's hit points", [](WorldMachine& m) { m.findBuilding(kFort)->stats.hp = 10; }, false, false, true},
        {"poisoned", [](WorldMachine& m) { m.findUnit(kSoldier)->poisoned = 1; }, false, false, true},
        {"a unit's action state", [](WorldMachine& m) { m.findUnit(kSoldier)->lifeState = world::kLifeBusy; }, false,
         false, false},
    };
    // Each case builds its own pair of machines, so one change cannot carry over into the next
    // comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        WorldMachines machines(2);
        spawnWorld(machines);
        // Only the guest changes; the host keeps the spawned world as the reference.
        machines.asMachine(machines.guest(), [&] { c.apply(machines.guest()); });
        const auto differs = [&](uint32_t parts) {
            return machines.worldDigest(machines.host(), parts) != machines.worldDigest(machines.guest(), parts);
        };
        // The same change is compared under three selections of parts. The moved soldier gives
        // true, false, true: the agreed digest sees the tile, parts 0 leaves tiles out, and the
        // full digest includes them. The soldier at 90 hit points gives false, false, true.
        EXPECT_EQ(differs(world::kAgreedDigest), c.agreed);
        EXPECT_EQ(differs(0), c.agreed && !c.tiles);
        EXPECT_EQ(differs(world::kFullDigest), c.agreed || c.vitals);
    }
}

// The sides' part covers every hero value the world reads on every machine: the hero record's
// values and the side's hero unit (its id, and whether it is still there), which the level,
// experience and item commands read.
TEST(WorldDigest, TheSidesPartSeesTheHeroValuesTheWorldReads) {
    // The pointer is looked up on the machine passed in, so each registry refers to its own copy
    // of the soldier while the ids match.
    const auto nameHero = [](WorldMachine& m) {
        m.registry().sideHero[0] = m.findUnit(kSoldier);
        m.registry().sideHeroId[0] = kSoldier;
    };
    // The numeric changes are increments or an XOR with a nonzero value, so the guest ends up
    // different from the host whatever the record held before.
    const struct {
        const char* change;
        bool named;  // both machines know the side's hero unit first
        std::function<void(WorldMachine&)> apply;
        bool seen;
    } cases[] = {
        {"the side's hero unit named", false, nameHero, true},
        {"the side's hero unit gone, its id kept", true, [](WorldMachine& m) { m.registry().sideHero[0] = nullptr; }, true},
        {"the hero's mana", true, [](WorldMachine&) { ++rules::sideHeroRecord(0).mana; }, true},
        // Set at a new game by the controlling machine alone, and read by nothing.
        {"the hero's spell value", true, [](WorldMachine&) { ++rules::sideHeroRecord(0).spellValue; }, false},
        // Also the controlling machine's alone: the hero type travels as the hero unit's code.
        {"the hero's type code", true, [](WorldMachine&) { ++rules::sideHeroRecord(0).heroTypeCode; }, false},
        {"the hero's voice code", true, [](WorldMachine&) { ++rules::sideHeroRecord(0).unitCode; }, false},
        {"the hero's equipment", true, [](WorldMachine&) { rules::sideHeroRecord(0).equipment[3].values[0] ^= 5u; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        WorldMachines machines(2);
        // The hero record is reached by side number and not through a WorldMachine, so the cases
        // that change it depend on each machine having its own values.
        machines.separateGameValues();
        spawnWorld(machines);
        // Naming the hero on both sides first keeps the digests equal up to the change. Named on
        // the guest alone, the hero would itself make the sides' part differ, and the cases
        // expected to stay unseen would fail.
        if (c.named)
            for (WorldMachine* m : {&machines.host(), &machines.guest()}) machines.asMachine(*m, [&] { nameHero(*m); });
        machines.asMachine(machines.guest(), [&] { c.apply(machines.guest()); });
        EXPECT_EQ(machines.worldDigest(machines.host(), world::kDigestSides) !=
                      machines.worldDigest(machines.guest(), world::kDigestSides),
                  c.seen);
        // Holds for every case, seen or not: hero values reach the digest only when the sides'
        // part is asked for.
        EXPECT_EQ(machines.worldDigest(machines.host(), 0), machines.worldDigest(machines.guest(), 0));
    }
}

TEST(WorldDigest, AnEmptyWorldAndAWorldWithAFreedIdDiffer) {
    WorldMachines machines(2);
    EXPECT_TRUE(machines.digestsAgree());
    world::UnitStats stats;
    machines.spawnEverywhere(kSoldier, 0, 3, 3, stats);
    // Removing the unit on the guest alone leaves its id dead there, while the host still has it
    // alive.
    machines.asMachine(machines.guest(), [&] { machines.guest().registry().removeObject(*machines.guest().findUnit(kSoldier)); });
    EXPECT_EQ(world::idState(machines.host().world, kSoldier), world::IdState::Alive);
    EXPECT_EQ(world::idState(machines.guest().world, kSoldier), world::IdState::Dead);
    // The rider is not spawned in this test, so its id shows the state of one never used, as
    // distinct from one whose object was removed.
    EXPECT_EQ(world::idState(machines.guest().world, kRider), world::IdState::Free);
    EXPECT_FALSE(machines.digestsAgree());
}

}  // namespace
