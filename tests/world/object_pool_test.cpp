/*
 * Tests the fixed-size object pools of a world: how slots are handed out and returned, when a
 * spawn is refused, and how machine load and preferences thin out effects. The id argument of a
 * spawn decides registration: -1 asks the registry for the side's next free id, and -2 creates the
 * object without one. Most tests spawn objects, release some and compare used() with the slots and
 * pointers they got. The last ones build worlds directly, to check capacities, separation between
 * worlds and shutdown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/revision.h"
#include "world/world_records.h"
#include "world/world_state.h"
#include "world_fixture.h"

namespace {

using namespace world;
using testsupport::WorldTest;

class ObjectPoolTest : public WorldTest {};

TEST_F(ObjectPoolTest, FullPoolRefusesAndReusesExactlyTheReleasedSlot) {
    std::vector<Unit*> units;
    // The id -2 keeps the registry out of it, so the refusal of unit 1001 can come only from the
    // full pool.
    for (int i = 0; i < 1000; ++i) units.push_back(pool().spawnUnit(static_cast<int16_t>(i % 7), nullptr, -2));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(units[i], nullptr);
        EXPECT_EQ(units[i]->poolSlot, i);
    }
    EXPECT_EQ(pool().units.used(), 1000);
    EXPECT_EQ(pool().spawnUnit(0, nullptr, -2), nullptr);
    EXPECT_EQ(pool().units.used(), 1000);

    pool().releaseByKind(units[417]);
    EXPECT_EQ(pool().units.used(), 999);
    // Slot 417 first belonged to side 4 (417 % 7), so reading side 3 afterwards proves that a
    // reused slot is set up anew.
    Unit* again = pool().spawnUnit(3, nullptr, -2);
    EXPECT_EQ(again, units[417]);  // the same memory, the same slot
    EXPECT_EQ(again->poolSlot, 417);
    EXPECT_EQ(again->side, 3);
    EXPECT_EQ(pool().units.used(), 1000);
}

// The three features take slots 0, 1 and 2. Slot 0 comes back before slot 2 although c was
// released first. Had the second release of a been counted, used() would be 0 with b still alive.
TEST_F(ObjectPoolTest, LowestFreeSlotFirstAndReleaseTwiceCountsOnce) {
    Feature* a = feature(6);
    Feature* b = feature(6);
    Feature* c = feature(6);
    pool().releaseByKind(c);
    pool().releaseByKind(a);
    pool().releaseByKind(a);  // a second release of the same object changes nothing
    EXPECT_EQ(pool().features.used(), 1);
    EXPECT_EQ(feature(6), a);
    EXPECT_EQ(feature(6), c);
    EXPECT_EQ(b->poolSlot, 1);
}

TEST_F(ObjectPoolTest, SpawnWithoutAnIdFailsAndFreesTheSlot) {
    // Side 5's ids run out after 2000 units; the next unit asking for an id is not created.
    for (int i = 0; i < 2000; ++i) registry().nextFreeId(5);
    EXPECT_EQ(pool().spawnUnit(5, nullptr, -1), nullptr);
    EXPECT_EQ(pool().spawnBuilding(5, nullptr, -1), nullptr);
    // Ids from outside the table are refused too, and nothing is written before or after it.
    EXPECT_EQ(pool().spawnUnit(0, nullptr, 14000), nullptr);
    EXPECT_EQ(pool().spawnUnit(0, nullptr, -7), nullptr);
    // A spawn that fails over its id must give back the slot it took, or repeated failures would
    // fill the pool.
    EXPECT_EQ(pool().units.used(), 0);
    EXPECT_EQ(pool().buildings.used(), 0);
    // -2 is an unregistered unit with id -1.
    Unit* loose = pool().spawnUnit(5, nullptr, -2);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->id, -1);
    // Spawning with -2 works although side 5 has no ids left, and slot 0 confirms that the refused
    // spawns hold nothing.
    EXPECT_EQ(loose->poolSlot, 0);
}

// One throttle setting with the burst asked for and the burst expected. When expectedCount is -1,
// expectedRepeats is not looked at.
struct BurstCase {
    int effectLevel;
    int loadLevel;
    int count;
    int repeats;
    int expectedCount;  // -1: refused
    int expectedRepeats;
};

class ParticleBurstThrottle : public WorldTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(ParticleBurstThrottle, ThinsOrRefuses) {
    const BurstCase c = GetParam();
    const int16_t saved = core::preferences().particleEffectLevel;
    core::preferences().particleEffectLevel = static_cast<int16_t>(c.effectLevel);
    gfx::setSlownessCounter(c.loadLevel);
    ParticleBurst* burst = pool().createEffectObject(c.count, c.repeats);
    // Preferences outlive the test, so the level is put back before the checks; a failing ASSERT
    // would return early and skip it.
    core::preferences().particleEffectLevel = saved;
    if (c.expectedCount < 0) {
        EXPECT_EQ(burst, nullptr);
        EXPECT_EQ(pool().particleBursts.used(), 0);
        return;
    }
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->particleCount, c.expectedCount);
    EXPECT_EQ(burst->repeats, c.expectedRepeats);
}

// Divisions drop the remainder. Level 2 takes 10 / 4 = 2 off 10 and leaves 8, where 10 * 3 / 4
// would give 7. Level 1 under load 5 halves twice, 10 to 5 to 2. At full effects, load 4 halves 7
// to 3, loads 8 and 11 quarter 10 to 2, and load 12 refuses. The last case halves 1 to 0, and an
// empty burst is refused, not created.
INSTANTIATE_TEST_SUITE_P(Settings, ParticleBurstThrottle,
                         ::testing::Values(BurstCase{3, 0, 10, 6, 10, 6},     // full effects
                                           BurstCase{2, 0, 10, 6, 8, 3},      // a quarter fewer
                                           BurstCase{1, 0, 10, 6, 5, 0},      // halved
                                           BurstCase{1, 5, 10, 6, 2, 0},      // halved twice
                                           BurstCase{3, 8, 10, 6, 2, 0},      // quartered
                                           BurstCase{3, 11, 10, 6, 2, 0},
                                           BurstCase{3, 4, 7, 6, 3, 0},
                                           BurstCase{3, 12, 10, 6, -1, 0},    // overloaded
                                           BurstCase{0, 0, 10, 6, -1, 0},     // effects off
                                           BurstCase{1, 0, 1, 0, -1, 0}));    // nothing left

// Tile markers stop at load 4 and also need lighting effects, while emitters go on until load 12.
// Only non-fatal EXPECTs come before the lighting preference is restored, so a failed check cannot
// skip that step.
TEST_F(ObjectPoolTest, EmittersAndTileMarkersFollowLoadAndLighting) {
    const uint8_t savedLighting = core::preferences().lightingEffects;
    core::preferences().lightingEffects = 2;
    gfx::setSlownessCounter(3);
    EXPECT_NE(pool().spawnTileMarker(), nullptr);
    EXPECT_NE(pool().spawnEffectEmitter(), nullptr);
    gfx::setSlownessCounter(4);
    EXPECT_EQ(pool().spawnTileMarker(), nullptr);
    EXPECT_NE(pool().spawnEffectEmitter(), nullptr);
    gfx::setSlownessCounter(12);
    EXPECT_EQ(pool().spawnEffectEmitter(), nullptr);
    // The load goes back to 0 first, so that the next refusal can come only from the lighting
    // setting.
    gfx::setSlownessCounter(0);
    core::preferences().lightingEffects = 0;
    EXPECT_EQ(pool().spawnTileMarker(), nullptr);
    core::preferences().lightingEffects = savedLighting;
    EXPECT_EQ(pool().tileMarkers.used(), 1);
    EXPECT_EQ(pool().effectEmitters.used(), 2);
}

TEST_F(ObjectPoolTest, ReleaseByTypeFreesTheFigurePoolOfItsType) {
    Missile* missile = pool().spawnMissileAtTile(rules::makeTypeCode("EMA0"), nullptr, 4, 4, 0, 0, -1, true, 1, 1, -1);
    AnimatedEffect* effect = pool().spawnAnimatedEffect();
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(effect, nullptr);
    pool().releaseByType(missile);
    EXPECT_EQ(pool().missiles.used(), 0);
    EXPECT_EQ(pool().animatedEffects.used(), 1);

    Figure unused(kUnusedFigureType);  // type 7 belongs to no pool
    // Slot 0 is also the live effect's slot, so a release that ignored the type and went by slot
    // alone would lower a count below.
    unused.poolSlot = 0;
    pool().releaseByType(&unused);
    EXPECT_EQ(pool().animatedEffects.used(), 1);
    EXPECT_EQ(pool().missiles.used(), 0);
}

TEST(ObjectPoolRevision, EarlierRevisionHasFiveHundredBuildings) {
    // The revision must be set before the world is built, since the building pool's capacity
    // depends on it. It ends at Current, so later tests do not inherit the earlier one.
    core::setRevision(core::RevisionId::Earlier);
    auto earlier = std::make_unique<WorldState>();
    const int earlierCapacity = earlier->objectPool()->buildings.capacity();
    core::setRevision(core::RevisionId::Current);
    auto current = std::make_unique<WorldState>();
    EXPECT_EQ(earlierCapacity, 500);
    EXPECT_EQ(current->objectPool()->buildings.capacity(), 800);
}

// Both worlds start numbering at 0, so the same id names a different unit in each. Any pool or id
// table shared between them would give b the id 1.
TEST(WorldStateTest, TwoWorldsKeepTheirOwnPoolsAndIds) {
    auto first = std::make_unique<WorldState>();
    auto second = std::make_unique<WorldState>();
    Unit* a = first->objectPool()->spawnUnit(0, nullptr, -1);
    Unit* b = second->objectPool()->spawnUnit(0, nullptr, -1);
    Unit* c = second->objectPool()->spawnUnit(0, nullptr, -1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 0);
    EXPECT_EQ(c->id, 1);
    EXPECT_EQ(first->registry().findObject(0), a);
    EXPECT_EQ(second->registry().findObject(0), b);
    EXPECT_EQ(first->objectPool()->units.used(), 1);
}

TEST(WorldStateTest, CurrentWorldAccessorsAndShutDown) {
    // Needs every earlier test to have removed its world, since the current world is shared by the
    // whole process.
    ASSERT_EQ(currentWorld(), nullptr);
    EXPECT_EQ(objectPool(), nullptr);
    EXPECT_EQ(objectRegistry(), nullptr);
    WorldState* world = createWorldState();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(objectRegistry(), &world->registry());
    EXPECT_EQ(movementGrid(), &world->grid());
    Unit* u = objectPool()->spawnUnit(1, nullptr, -1);
    ASSERT_NE(u, nullptr);
    // The unit stays on its side list with an order queued, so freeObjectPool has to shut down a
    // world whose objects were never released.
    u->joinSideList();
    u->orders.appendRecord(Order{});
    freeObjectPool();
    EXPECT_EQ(currentWorld(), nullptr);
}

}  // namespace
