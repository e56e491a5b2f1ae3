/*
 * Checks what a building pays out in one income period and what that costs its stock. The mine
 * tests set up a building with mine(), run Building::income through periodOf(), then compare the
 * yield with the stock, rates and exhausted flag left behind. Keeps and the bonus buildings call
 * income directly. With `apply` set, income changes the building's own statistics, so the order of
 * calls inside a test matters. The owner's race and hero effect are set on the fixture's
 * `buildings`, which also collects what the panel is told.
 */
#include <gtest/gtest.h>

#include <array>

#include "building_ops_support.h"
#include "core/revision.h"
#include "world/building.h"
#include "world/building_look.h"

namespace {

using namespace world;
using Four = std::array<int, 4>;

class BuildingResourcesTest : public testsupport::BuildingOpsTest {
protected:
    // The worker count goes straight into garrisonCount with no units behind it, which lets a test
    // pass -1 as well. The arrays are indexed by resource kind, in the same order as the yield.
    Building& mine(Four stock, Four rate, int workers) {
        BuildingStats stats;
        for (int r = 0; r < 4; ++r) {
            stats.resourceLeft[r] = static_cast<int16_t>(stock[static_cast<size_t>(r)]);
            stats.resourceRate[r] = static_cast<int16_t>(rate[static_cast<size_t>(r)]);
        }
        Building& b = place("BRGM", 5, 5, 0, stats);
        b.garrisonCount = static_cast<int16_t>(workers);
        return b;
    }
    static Four four(const int16_t* v) { return {v[0], v[1], v[2], v[3]}; }
    // The yield array starts at zero in every call, so the result is one period's income alone;
    // the limits are dropped. A nonzero entry in `held` keeps that stock from being spent, and the
    // default holds nothing.
    Four periodOf(Building& b, bool apply, Four held = {}) {
        int32_t yield[4] = {}, limits[4] = {};
        const uint8_t h[4] = {static_cast<uint8_t>(held[0]), static_cast<uint8_t>(held[1]), static_cast<uint8_t>(held[2]),
                              static_cast<uint8_t>(held[3])};
        b.income(yield, limits, apply, 1, h);
        return {yield[0], yield[1], yield[2], yield[3]};
    }
};

// The worker bonus, halved for races 6 and 7 and raised by the hero's kind-130 effect, and the
// stock taken with and without `held`.
TEST_F(BuildingResourcesTest, MineYieldsItsRateAndWorkersAndSpendsItsStock) {
    // Rate 5 plus two workers yields 7 and leaves 93 of 100. Halving the bonus gives 5 + 1 = 6 and
    // leaves 94, and the effect lifts race 6 back to 7. Holding the stock changes what is spent,
    // not what is yielded.
    struct Case {
        const char* name;
        int race;
        int heroEffect;
        Four held;
        int yield0;
        int left0;
    } cases[] = {
        {"two workers", 0, 0, {}, 7, 93},
        {"stock held", 0, 0, {1, 0, 0, 0}, 7, 100},
        {"race 6 halves the bonus", 6, 0, {}, 6, 94},
        {"race 7 halves the bonus", 7, 0, {}, 6, 94},
        {"race 6 with the effect of strength 2", 6, 2, {}, 7, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildings.races[0] = c.race;
        buildings.heroEffect = c.heroEffect;
        Building& b = mine({100, 0, 0, 0}, {5, 0, 0, 0}, 2);
        EXPECT_EQ(periodOf(b, true, c.held), (Four{c.yield0, 0, 0, 0}));
        EXPECT_EQ(b.stats.resourceLeft[0], c.left0);
        EXPECT_FALSE(b.exhausted);
    }
}

TEST_F(BuildingResourcesTest, AnEmptyVeinTricklesAndTheMineIsExhaustedOnce) {
    // A stock smaller than the rate still pays the full rate: 3 left at rate 5 yields 5, the stock
    // stops at 0 and the rate falls to 1. The fourth kind goes from 8 to 4 and keeps its rate, so
    // the mine is not exhausted yet.
    Building& b = mine({3, 0, 0, 8}, {5, 0, 0, 4}, 0);
    EXPECT_EQ(periodOf(b, true), (Four{5, 0, 0, 4}));
    EXPECT_EQ(four(b.stats.resourceLeft), (Four{0, 0, 0, 4}));
    EXPECT_EQ(four(b.stats.resourceRate), (Four{1, 0, 0, 4}));
    EXPECT_FALSE(b.exhausted);
    // The count is taken before the period that empties the last stock, so the one extra panel
    // entry belongs to the moment of exhaustion.
    const size_t told = buildings.panel.size();
    EXPECT_EQ(periodOf(b, true), (Four{1, 0, 0, 4}));
    EXPECT_TRUE(b.exhausted);
    EXPECT_EQ(four(b.stats.resourceLeft), (Four{0, 0, 0, 0}));
    EXPECT_EQ(buildings.panel.size(), told + 1);
    // Exhausted: the rates of 1 still yield, workers add nothing, and the panel hears no more.
    b.garrisonCount = 3;
    // With three workers a live mine would give more than 1 here; the fourth rate has fallen from
    // 4 to 1 as well.
    EXPECT_EQ(periodOf(b, true), (Four{1, 0, 0, 1}));
    EXPECT_EQ(buildings.panel.size(), told + 1);
}

TEST_F(BuildingResourcesTest, DisabledOrDeadBuildingsYieldNothingAndWithoutApplyTheStockStays) {
    Building& b = mine({100, 0, 0, 0}, {5, 0, 0, 0}, 0);
    EXPECT_EQ(periodOf(b, false), (Four{5, 0, 0, 0}));
    EXPECT_EQ(b.stats.resourceLeft[0], 100);
    b.disabled = 1;
    EXPECT_EQ(periodOf(b, true), (Four{}));
    // Cleared again so that the life state alone has to stop the next yield.
    b.disabled = 0;
    b.lifeState = kLifeDead;
    EXPECT_EQ(periodOf(b, true), (Four{}));
    EXPECT_EQ(b.stats.resourceLeft[0], 100);
}

// A rally-point building keeps -1 in its count; it must not lower a yield.
TEST_F(BuildingResourcesTest, ANegativeWorkerCountAddsNothing) {
    // Rate 5 with a count of -1 must give 5 and not 4, and the stock loses the same 5.
    Building& b = mine({100, 0, 0, 0}, {5, 0, 0, 0}, -1);
    EXPECT_EQ(periodOf(b, true), (Four{5, 0, 0, 0}));
    EXPECT_EQ(b.stats.resourceLeft[0], 95);
}

TEST_F(BuildingResourcesTest, KeepsGiveTheStorageLimitsOfTheirLevel) {
    struct Case {
        const char* code;
        // The limit applies to all four kinds. A code ending in a letter instead of a level digit
        // gives 0.
        int limit;
    } cases[] = {{"BKH0", 1000}, {"BKH3", 2500}, {"BKHZ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Building& keep = place(c.code, 20, 20);
        int32_t yield[4] = {}, limits[4] = {};
        keep.income(yield, limits, true, 1, nullptr);
        EXPECT_EQ((Four{limits[0], limits[1], limits[2], limits[3]}), (Four{c.limit, c.limit, c.limit, c.limit}));
        EXPECT_EQ((Four{yield[0], yield[1], yield[2], yield[3]}), (Four{}));
    }
}

TEST_F(BuildingResourcesTest, TwoBuildingsAddToTheirYieldWhateverTheyAre) {
    Building& well = place("BPMW", 5, 5);
    Building& pool = place("BPOP", 9, 5);
    // Both calls share these arrays, so the expected figures are the sum of the two buildings'
    // yields.
    int32_t yield[4] = {}, limits[4] = {};
    well.income(yield, limits, true, 1, nullptr);
    pool.income(yield, limits, true, 1, nullptr);
    EXPECT_EQ((Four{yield[0], yield[1], yield[2], yield[3]}), (Four{2, 0, 0, 2}));
}

TEST_F(BuildingResourcesTest, TheEarlierRevisionHasNoRaceOrEffectTermsAndOnlyOneBonusBuilding) {
    core::setRevision(core::RevisionId::Earlier);
    // The revision is global state; the destructor puts it back however the test ends, otherwise
    // later tests would run under the earlier rules.
    struct Restore {
        ~Restore() { core::setRevision(core::RevisionId::Current); }
    } restore;
    buildings.races[0] = 6;
    buildings.heroEffect = 2;
    Building& b = mine({100, 0, 0, 0}, {5, 0, 0, 0}, 2);
    EXPECT_EQ(periodOf(b, true), (Four{7, 0, 0, 0}));
    Building& pool = place("BPOP", 9, 5);
    int32_t yield[4] = {}, limits[4] = {};
    pool.income(yield, limits, true, 1, nullptr);
    EXPECT_EQ(yield[3], 0);
}

TEST_F(BuildingResourcesTest, StockHelpersReadAndSetTheFirstStockInTheirOrder) {
    // The third stock is looked at before the second: 10 is reported although 40 comes first in
    // the array. Once the third is 0, the second becomes the first one with anything left.
    Building& b = mine({0, 40, 10, 0}, {0, 1, 0, 0}, 0);
    EXPECT_EQ(b.remainingResource(), 10);
    b.setRemainingResource(25);
    EXPECT_EQ(four(b.stats.resourceLeft), (Four{0, 40, 25, 0}));
    // A negative amount from a peer empties the stock, never below 0.
    b.setRemainingResource(-50);
    EXPECT_EQ(four(b.stats.resourceLeft), (Four{0, 40, 0, 0}));
    EXPECT_EQ(b.remainingResource(), 40);
    // With no stock above 0 there is nothing to set, so the 30 is dropped.
    Building& empty = mine({0, 0, 0, 0}, {0, 0, 0, 0}, 0);
    empty.setRemainingResource(30);
    EXPECT_EQ(four(empty.stats.resourceLeft), (Four{}));
    EXPECT_EQ(empty.remainingResource(), 0);
}

TEST_F(BuildingResourcesTest, KindProducedAndCodeLetters) {
    struct Case {
        // The kinds are tried in the order 0, 2, 3, 1, and the first with a rate wins: rates at 1
        // and 3 give 3. No rate at all gives -1.
        Four rate;
        int kind;
    } cases[] = {{{1, 1, 1, 1}, 0}, {{0, 1, 1, 1}, 2}, {{0, 1, 0, 1}, 3}, {{0, 1, 0, 0}, 1}, {{0, 0, 0, 0}, -1}};
    for (const Case& c : cases) {
        Building& b = mine({}, c.rate, 0);
        EXPECT_EQ(b.resourceKindProduced(), c.kind);
        EXPECT_EQ(b.producesResources(), c.kind >= 0);
    }
    EXPECT_TRUE(place("BRGM", 30, 30).isResourceBuilding());
    EXPECT_TRUE(place("BKH0", 30, 34).isKeep());
    EXPECT_FALSE(place("BHTW", 34, 34).isKeep());
}

}  // namespace
