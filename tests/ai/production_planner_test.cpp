/*
 * Checks a ProductionPlanner against worked numbers, from the filling of its option tables through
 * wishes and building targets to the pace that holds orders back. The constructor fills the option
 * tables from the loaded rows, the side's race and the revision, so tests set these before they
 * build a planner; the simpler tests skip the rows and put options into the tables by hand.
 * decideProduction() turns options into wishes, replan() turns wishes into intervals, and
 * paceAllows() compares an interval with the turn time.
 */
#include "ai/production_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ai/ai_settings.h"
#include "planning_fixture.h"

namespace {

using testsupport::code;
using ProductionPlannerTest = testsupport::PlanningSide;

// A cost of nothing in the four resource kinds, for wishes whose price plays no part in the test.
constexpr int16_t kFree[4] = {0, 0, 0, 0};

// Turns the wish list into readable codes in list order, so that one comparison covers both
// content and order. The buffer holds four letters and the closing zero.
std::vector<std::string> wishCodes(const ai::ProductionPlanner& planner) {
    std::vector<std::string> codes;
    for (const ai::ProductionWish* wish : planner.wishList()) {
        char text[5];
        rules::typeCodeText(wish->code, text);
        codes.push_back(text);
    }
    return codes;
}

// Exposes the smoothing of level families.
struct SmoothingProbe : ai::ProductionPlanner {
    using ai::ProductionPlanner::ProductionPlanner;
    using ai::ProductionPlanner::smoothLevelTargets;
};

TEST_F(ProductionPlannerTest, WishesKeepTheirOrderAndARepeatedWishRaisesItsPriorityInPlace) {
    ai::ProductionPlanner planner(kSide, nullptr);
    // Wishes are sorted by falling priority, and equal ones stay in the order they came: AHIG with
    // 70 goes to the front, while ATRE with 50 goes behind AONE and ATWO.
    planner.addWish(code("AONE"), 50, kFree, ai::kWishUnits);
    planner.addWish(code("ATWO"), 50, kFree, ai::kWishUnits);
    planner.addWish(code("AHIG"), 70, kFree, ai::kWishUnits);
    planner.addWish(code("ATRE"), 50, kFree, ai::kWishUnits);
    EXPECT_EQ(wishCodes(planner), (std::vector<std::string>{"AHIG", "AONE", "ATWO", "ATRE"}));

    // ATWO rises to 50 + 40 = 90, above AHIG's 70, yet keeps its place: a repeated wish is not
    // sorted again. Its first priority stays at 50 and the new category is added to the old one as
    // a further bit.
    planner.addWish(code("ATWO"), 40, kFree, ai::kWishUnitNeeds);
    EXPECT_EQ(wishCodes(planner), (std::vector<std::string>{"AHIG", "AONE", "ATWO", "ATRE"}));
    const ai::ProductionWish* raised = planner.findWish(code("ATWO"));
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->priority, 90);
    EXPECT_EQ(raised->firstPriority, 50);
    EXPECT_EQ(raised->category, ai::kWishUnits | ai::kWishUnitNeeds);

    planner.removeWish(code("AONE"));
    // ANON was never wished, and removing it must leave the list as it is.
    planner.removeWish(code("ANON"));
    EXPECT_EQ(wishCodes(planner), (std::vector<std::string>{"AHIG", "ATWO", "ATRE"}));

    // Wished again on every turn of a long game, a priority stops at the top of its 16 bits.
    for (int turn = 0; turn < 400; ++turn) planner.addWish(code("ATRE"), 100, kFree, ai::kWishUnits);
    // Unbounded, the sum would be 50 + 400 x 100 = 40050, which does not fit in a signed 16-bit
    // value.
    EXPECT_EQ(planner.findWish(code("ATRE"))->priority, 32767);
}

TEST_F(ProductionPlannerTest, TheWishSlotsStopAtSixty) {
    ai::ProductionPlanner planner(kSide, nullptr);
    for (int i = 0; i < 61; ++i) {
        // The index becomes two letters, so the 61 codes differ and none merges with an earlier
        // wish. The last one, i = 60, has 60 / 26 = 2 and 60 % 26 = 8, which makes ACIX, the wish
        // that no longer finds a slot.
        const char text[5] = {'A', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), 'X', 0};
        planner.addWish(code(text), 10, kFree, ai::kWishUnits);
    }
    EXPECT_EQ(planner.wishList().size(), 60u);
    EXPECT_FALSE(planner.hasWish(code("ACIX")));
}

TEST_F(ProductionPlannerTest, CanAffordTestsOnlyResourcesWithASmallGathererCapacity) {
    struct Case {
        uint8_t weight[4];
        int16_t stock[4];
        int16_t cost[4];
        bool affords;
    };
    // A resource counts only while its weight is below 8. With 8 everywhere a cost of 500 passes
    // on empty stocks; with 7 for the first kind the same cost needs the full 500. The fourth row
    // misses by one, 10 against 11, and a cost of 0 passes on a stock of 0.
    const Case cases[] = {
        {{8, 8, 8, 8}, {0, 0, 0, 0}, {500, 500, 500, 500}, true},
        {{7, 8, 8, 8}, {0, 0, 0, 0}, {500, 0, 0, 0}, false},
        {{7, 8, 8, 8}, {500, 0, 0, 0}, {500, 0, 0, 0}, true},
        {{8, 8, 8, 0}, {0, 0, 0, 10}, {0, 0, 0, 11}, false},
        {{8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        ai::ProductionPlanner planner(kSide, nullptr);
        for (int k = 0; k < 4; ++k) {
            planner.siteWeight[k] = c.weight[k];
            game::playerHeader(kSide).resources[k] = c.stock[k];
        }
        EXPECT_EQ(planner.canAfford(c.cost), c.affords) << int(c.weight[0]) << " " << c.stock[0];
    }
}

TEST_F(ProductionPlannerTest, WorkerPriorityFollowsTheFreeRoomAndStopsAtAHundred) {
    struct Case {
        const char* worker;
        int difficulty;
        uint8_t capacity;  // each kind
        uint8_t workers;   // each kind
        int owned;
        int priority;  // -1: no worker wish
        int merges;
    };
    // Free room is the capacity of the four kinds less the workers owned, plus 4. With capacity 4
    // that is 16 - 10 + 4 = 10, and 10 / 4 + 50 = 52 in whole numbers. Three workers at capacity 0
    // have a room of only 1, but a side with fewer than four gets the full 100. Merging takes four
    // units, so it happens with five owned and not with three.
    const Case cases[] = {
        {"AWRK", 7, 255, 0, 10, 100, 0},  // free 1014: (free / 4) + 50 is far above 100
        {"AWRK", 7, 4, 0, 10, 52, 0},     // free 16 - 10 + 4 = 10
        {"AWRK", 7, 1, 0, 10, -1, 0},     // free 4 - 10 + 4: no room
        {"AWRK", 3, 0, 0, 3, 100, 0},     // fewer than four workers
        {"AEBX", 3, 255, 0, 5, 100, 1},   // the merged worker is offered: merge four
        {"AEBX", 3, 255, 0, 3, 100, 0},
    };
    for (const Case& c : cases) {
        setSide(0, c.difficulty);
        ai::AiSettingsStore store;
        ai::ProductionPlanner planner(kSide, &store);
        ai::UnitOption& worker = putUnitOption(planner, 0, c.worker);
        worker.enabled = 1;
        worker.owned = static_cast<int16_t>(c.owned);
        // A weight of -1 is what a settings entry that is not enabled gives, so here the worker
        // rule alone decides about these units.
        worker.weight = -1;
        ai::UnitOption& merged = putUnitOption(planner, 1, "AEAX");
        merged.enabled = 1;
        merged.weight = -1;
        // The planner was built before its options were put in, so the place and code of the
        // worker are filled in by hand.
        planner.workerPosition = 0;
        planner.workerCode = worker.code;
        for (int k = 0; k < 4; ++k) planner.capacity[k] = c.capacity, planner.workers[k] = c.workers;
        int merges = 0;
        // The planner reaches the merge through this callback; the test only counts the calls.
        planner.mergeFourUnits = [&] { ++merges; };
        planner.decideProduction();
        const ai::ProductionWish* wish = planner.findWish(worker.code);
        if (c.priority < 0) {
            EXPECT_EQ(wish, nullptr) << c.worker << " " << int(c.capacity);
        } else {
            ASSERT_NE(wish, nullptr) << c.worker << " " << int(c.capacity);
            EXPECT_EQ(wish->priority, c.priority) << c.worker << " " << int(c.capacity);
            EXPECT_EQ(wish->category, ai::kWishWorkers);
        }
        EXPECT_EQ(merges, c.merges) << c.worker << " " << c.owned;
    }
}

TEST_F(ProductionPlannerTest, PaceFactorByDifficultyAndBySettings) {
    struct Case {
        int difficulty;
        uint16_t bits;
        int factor;
    };
    // Each row pairs a difficulty with one category bit. Difficulties 0, 8, -2 and 300 have no
    // built-in values and give -1, which is distinct from the real factor 0 of the row {1, 32, 0}.
    const Case builtIn[] = {
        {1, 1, 10}, {7, 1, 270}, {4, 4, 140}, {5, 8, 280}, {6, 16, 480}, {1, 32, 0}, {7, 64, 180},
        {3, 128, 60}, {0, 1, -1}, {8, 1, -1}, {-2, 2, -1}, {300, 64, -1},
    };
    for (const Case& c : builtIn) {
        setSide(0, c.difficulty);
        ai::ProductionPlanner planner(kSide, nullptr);
        EXPECT_EQ(planner.paceFactor(c.bits), c.factor) << c.difficulty << " " << c.bits;
    }

    setSide(0, 4);
    ai::AiSettingsStore store;
    ai::AiSettings* settings = store.getAiSettings(kSide, nullptr);
    ASSERT_NE(settings, nullptr);
    const size_t scalars = settings->layout().scalarsAt;
    // The scalars are single entries in the settings body, found by their offset from the layout's
    // start of scalars. They are written in place, so the planner made below works with them.
    settings->body()[scalars + ai::ai_scalar::kUnitPace] = 80;
    settings->body()[scalars + ai::ai_scalar::kResearchPace] = 40;
    settings->body()[scalars + ai::ai_scalar::kUpgradePace] = 20;
    settings->body()[scalars + ai::ai_scalar::kDefencePace] = 33;
    settings->body()[scalars + ai::ai_scalar::kWorkerPace] = 60;
    ai::ProductionPlanner planner(kSide, &store);
    // Difficulty 4 is the same throughout, so a changed factor can only come from the settings:
    // bit 4 gives 104 here against the built-in 140. The value 3 sets two category bits at once
    // and has no factor.
    const Case fromSettings[] = {
        {4, 1, 200}, {4, 2, 60}, {4, 4, 104}, {4, 8, 40}, {4, 16, 30}, {4, 32, 33}, {4, 64, 90}, {4, 3, -1},
    };
    for (const Case& c : fromSettings) EXPECT_EQ(planner.paceFactor(c.bits), c.factor) << c.bits;
    // Without an upgrade pace the settings are not used.
    settings->body()[scalars + ai::ai_scalar::kUpgradePace] = 0;
    // The same bit gave 200 with the settings in use; 90 is the built-in factor for difficulty 4.
    EXPECT_EQ(planner.paceFactor(1), 90);
}

TEST_F(ProductionPlannerTest, PaceIntervalKeepsItsDivisorPositiveAndItsValueIn32Bits) {
    struct Case {
        int64_t total;
        int16_t cost;
        int64_t factor;
        int capacity;
        int priority;
        int32_t interval;
    };
    // The interval is 4000 x (total x cost / divisor), in whole numbers, with a divisor of (factor
    // x capacity / 100) x priority + 1 that is held at 1 or more. In the second row 27000 / 4501
    // is cut to 5, so the interval is 20000. The fifth would reach 3600000000000 and stops at
    // INT32_MAX. A priority of 0 takes the fixed ratio 10000 rather than 27000 / 1.
    const Case cases[] = {
        {90, 300, 0, 20, 90, 4000 * 27000},                  // a factor of 0: the divisor is 1
        {90, 300, 100, 50, 90, 4000 * (27000 / 4501)},       // (100 x 50 / 100) x 90 + 1
        {90, 300, -1, 200, 90, 4000 * 27000},                // -2 x 90 + 1 would be negative
        {90, 300, -1, 100, 1, 4000 * 27000},                 // -1 x 1 + 1 would be 0
        {30000, 30000, 0, 0, 30000, INT32_MAX},              // 4000 x 900000000
        {90, 300, 50, 20, 0, 40000000},                      // no priority: ratio 10000
    };
    for (const Case& c : cases) {
        // Only the first resource kind has a total and a cost, so its ratio alone decides the
        // interval.
        const int64_t totals[4] = {c.total, 0, 0, 0};
        const int16_t cost[4] = {c.cost, 0, 0, 0};
        const int capacity[4] = {c.capacity, c.capacity, c.capacity, c.capacity};
        EXPECT_EQ(ai::ProductionPlanner::paceInterval(totals, cost, c.factor, capacity, c.priority), c.interval)
            << c.factor << " " << c.capacity << " " << c.priority;
    }
}

TEST_F(ProductionPlannerTest, TowersAtDifficultyOneArePacedByTheirWholeCost) {
    setSide(0, 1);
    ai::ProductionPlanner planner(kSide, nullptr);
    // Both intervals start unset at -1, so the values checked below can only come from replan().
    putBuildingOption(planner, 0, "BWTA").interval = -1;
    putBuildingOption(planner, 1, "BWTB").interval = -1;
    const int16_t towerA[4] = {300, 0, 0, 0};
    const int16_t towerB[4] = {100, 50, 0, 0};
    planner.addWish(code("BWTA"), 90, towerA, ai::kWishTowers);
    planner.addWish(code("BWTB"), 10, towerB, ai::kWishTowers);
    planner.replan();
    // Totals: kind 0 100, kind 1 10; the factor 0 leaves every divisor at 1.
    EXPECT_EQ(planner.buildingOptions[0].interval, 4000 * 100 * 300);
    // The second tower's other resource comes to 10 x 50 = 500, and this is not added: the larger
    // product, 100 x 100, sets the interval.
    EXPECT_EQ(planner.buildingOptions[1].interval, 4000 * 100 * 100);
}

TEST_F(ProductionPlannerTest, WorkerCountersWeighSitesByLevel) {
    struct Site {
        uint8_t kind, owned, level, workers, depleted;
        int16_t x;
    };
    struct Case {
        const char* name;
        bool upgrade;
        std::vector<Site> sites;
        uint8_t weight, capacity, workers;  // kind 0
        std::vector<uint8_t> far;           // per site, head first; the player's own are left alone
    };
    // The weight does not simply rise with the level: 2, 10, 14 and then 1, and the upgrade lifts
    // level 2 to 11 but lowers level 3 to 9. A depleted site still adds weight, but neither its
    // capacity nor its 8 workers count. Of the sites the player does not own, the one 21 tiles
    // from the keep is near, the one at 22 is far, and the depleted one is marked near even at 90.
    const Case cases[] = {
        {"level 1", false, {{0, 1, 1, 3, 0, 0}}, 2, 8, 3, {1}},
        {"level 2 raised", false, {{0, 1, 2, 3, 0, 0}}, 10, 8, 3, {1}},
        {"level 2 upgraded", true, {{0, 1, 2, 3, 0, 0}}, 11, 8, 3, {1}},
        {"level 3", false, {{0, 1, 3, 8, 0, 0}}, 14, 8, 8, {1}},
        {"level 3 upgraded", true, {{0, 1, 3, 8, 0, 0}}, 9, 8, 8, {1}},
        {"level 4", false, {{0, 1, 4, 2, 0, 0}}, 1, 8, 2, {1}},
        {"depleted", true, {{0, 1, 3, 8, 1, 0}, {0, 1, 1, 1, 0, 0}}, 4 + 6, 8, 1, {1, 1}},
        {"others' sites", false, {{0, 0, 2, 5, 0, 21}, {0, 0, 2, 5, 0, 22}, {0, 0, 2, 5, 1, 90}}, 0, 0, 0, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        ai::ProductionPlanner planner(kSide, nullptr);
        if (c.upgrade) grantResearch("PIB0");
        for (const Site& s : c.sites) {
            ai::ResourceSite site;
            site.kind = s.kind, site.owned = s.owned, site.level = s.level, site.workers = s.workers, site.depleted = s.depleted;
            site.x = s.x;
            // The mark starts at 1, so a 0 afterwards shows that the count cleared it, while a
            // site of the player's own keeps the 1.
            site.farFromKeeps = 1;
            planner.resourceSites.push_back(site);
        }
        // A single keep at the origin makes a site's x its distance from the keep.
        planner.keepPositions[0] = {0, 0};
        planner.keepPositionCount = 1;
        planner.countResourceWorkers();
        EXPECT_EQ(planner.siteWeight[0], c.weight) << c.name;
        EXPECT_EQ(planner.capacity[0], c.capacity) << c.name;
        EXPECT_EQ(planner.workers[0], c.workers) << c.name;
        for (size_t i = 0; i < c.far.size(); ++i) EXPECT_EQ(planner.resourceSites[i].farFromKeeps, c.far[i]) << c.name << " " << i;
        // Withdraws the upgrade before the next case, since the research list is shared by the
        // planners of this side.
        rules::researchState().counts[kSide] = 0;
    }
}

TEST_F(ProductionPlannerTest, GathererCapacityByDifficulty) {
    struct Case {
        int difficulty;
        int capacity;
    };
    // Site weight 150 + 50 workers = 200.
    const Case cases[] = {{1, 20}, {2, 30}, {3, 40}, {4, 70}, {5, 100}, {6, 200}, {7, 200}, {0, 35}, {8, 35}, {-1, 35}, {1000, 35}};
    for (const Case& c : cases) {
        setSide(0, c.difficulty);
        ai::ProductionPlanner planner(kSide, nullptr);
        planner.siteWeight[1] = 150;
        planner.workers[1] = 50;
        EXPECT_EQ(planner.gathererCapacity(1), c.capacity) << c.difficulty;
    }
    // The earlier revision has no values of its own for difficulty 7.
    core::setRevision(core::RevisionId::Earlier);
    setSide(0, 7);
    ai::ProductionPlanner planner(kSide, nullptr);
    planner.siteWeight[1] = 150;
    // With a weight of 150 and no workers the result is the same 35 as with 200 above, so this
    // value does not follow the weight.
    EXPECT_EQ(planner.gathererCapacity(1), 35);
    EXPECT_EQ(planner.paceFactor(ai::kWishUnits), -1);
}

TEST_F(ProductionPlannerTest, BuildingTargetsFromTheUnitsTheyProduce) {
    datakit::PlanningRows rows;
    datakit::addPlanningRace(rows, 'H');
    loadRows(rows);
    struct Case {
        int difficulty;
        bool knightWanted;
        std::vector<std::pair<const char*, int>> wanted;
    };
    // In the first row the units' weights are spread over producers at 10 x 100 / 10 each, and a
    // target of -1 marks buildings that got none. Difficulty 9 asks for two more of each. In the
    // last row the 150 is 60 for the soldier plus 90 for the knight, and whole-number division
    // gives 26, 11 and 17.
    const Case cases[] = {
        // Keep: 40 x 100 / (40 x 10) + 2; barracks: 60 x 100 / (60 x 10) + 1.
        {3, false, {{"BKE0", 12}, {"BKE1", -1}, {"BKE2", -1}, {"BBA0", 11}, {"BBA1", -1}, {"BBA2", -1}, {"BWTA", -1}}},
        {9, false, {{"BKE0", 14}, {"BBA0", 13}}},
        // The wanted knight makes level 2 active: the family's sum 150 goes to level 2, level 0
        // gets 150 x 60 / 90 = 100, and the lower levels are raised to 150.
        {3, true, {{"BBA0", 150 * 100 / 600 + 1}, {"BBA1", 150 * 100 / 1500 + 1}, {"BBA2", 150 * 100 / 900 + 1}}},
    };
    for (const Case& c : cases) {
        setSide(0, c.difficulty);
        ai::ProductionPlanner planner(kSide, nullptr);
        const int worker = planner.unitOptionIndex(code("AWRK"));
        const int soldier = planner.unitOptionIndex(code("ASOL"));
        const int knight = planner.unitOptionIndex(code("AKNI"));
        ASSERT_GE(worker, 0);
        ASSERT_GE(soldier, 0);
        ASSERT_GE(knight, 0);
        // Worker and soldier are enabled, the knight has only a weight. Its 90 therefore counts
        // only in the case where wantedUnit points at it.
        planner.unitOptions[worker].weight = 40;
        planner.unitOptions[worker].enabled = 1;
        planner.unitOptions[soldier].weight = 60;
        planner.unitOptions[soldier].enabled = 1;
        planner.unitOptions[knight].weight = 90;
        planner.wantedUnit = static_cast<int16_t>(c.knightWanted ? knight : -1);
        planner.computeBuildingTargets();
        for (const auto& [building, wanted] : c.wanted) {
            const int b = planner.buildingOptionIndex(code(building));
            ASSERT_GE(b, 0) << building;
            EXPECT_EQ(planner.buildingOptions[b].wanted, wanted) << building << " at " << c.difficulty;
        }
    }
}

TEST_F(ProductionPlannerTest, SmoothingTreatsFiveLevelFamiliesAndLeavesTheRest) {
    ai::ProductionPlanner plain(kSide, nullptr);
    SmoothingProbe planner(kSide, nullptr);
    // Six families of two levels, and a building outside any family.
    const char* codes[] = {"BFA0", "BFA1", "BFB0", "BFB1", "BFC0", "BFC1", "BFD0", "BFD1", "BFE0", "BFE1", "BFF0", "BFF1", "BLON"};
    int64_t p[ai::kMaxBuildingOptions], total[ai::kMaxBuildingOptions];
    bool active[ai::kMaxBuildingOptions] = {};
    // The even places are level 0 with 10 and the odd ones level 1 with 30, so the six families
    // fill places 0 to 11 and BLON stands alone at 12. total keeps the starting values that the
    // shares are reckoned from.
    for (int i = 0; i < 13; ++i) {
        putBuildingOption(planner, i, codes[i]);
        p[i] = i % 2 == 0 ? 10 : 30;
        total[i] = p[i];
    }
    active[1] = true;
    planner.smoothLevelTargets(p, total, active);
    // Only the first family has an active level, yet the other four treated families end with the
    // same numbers.
    for (int family = 0; family < 5; ++family) {
        EXPECT_EQ(p[2 * family], 40) << family;  // 40 x 10 / 30 = 13, then raised to level 1's 40
        EXPECT_EQ(p[2 * family + 1], 40) << family;
    }
    // The sixth family and the lone building come after the five that are treated and keep their
    // starting values.
    EXPECT_EQ(p[10], 10);
    EXPECT_EQ(p[11], 30);
    EXPECT_EQ(p[12], 10);
    // The lower level was not active at the start; smoothing has to mark it because the active
    // level 1 stands above it.
    EXPECT_TRUE(active[0]);
}

TEST_F(ProductionPlannerTest, TablesStopAtTheirSizes) {
    datakit::PlanningRows rows;
    // The rows offer 10 keeps and 40 other buildings, 40 units, and 40 each of the PX and RX
    // codes. Buildings and research therefore run over their tables in both revisions, and units
    // over the current one's 36.
    for (int digit = 0; digit <= 9; ++digit) rows.dependencies.push_back(datakit::dependencyCfgRow('H', "BKE" + std::to_string(digit), {}, 1));
    for (int i = 0; i < 40; ++i) {
        // Two letters number the codes from AA to BN, so the 40 rows of each kind have different
        // codes.
        const std::string n = std::string(1, static_cast<char>('A' + i / 26)) + static_cast<char>('A' + i % 26);
        rows.dependencies.push_back(datakit::dependencyCfgRow('H', "BX" + n, {}, 1));
        rows.dependencies.push_back(datakit::dependencyCfgRow('H', "AX" + n, {}, 1));
        rows.dependencies.push_back(datakit::dependencyCfgRow('H', "PX" + n, {}, 1));
        rows.dependencies.push_back(datakit::dependencyCfgRow('H', "RX" + n, {}, 1));
    }
    // Nine buildings fill places 0 to 8 of the first construction list, so place 9 is the first
    // that has to stay unset.
    rows.construction.push_back(datakit::constructionCfgRow(
        'H', '0', {"0-BKE0", "0-BXAA", "0-BXAB", "0-BXAC", "0-BXAD", "0-BXAE", "0-BXAF", "0-BXAG", "0-BXAH"}));
    loadRows(rows);
    struct Sizes {
        core::RevisionId revision;
        int units, buildings, research;
    };
    // The current revision comes last, so the planner built after the loop works under it. The
    // sizes are read straight after construction, since the constructor is what fills the tables.
    // The 40 units of the earlier revision are the full number offered.
    for (const Sizes& sizes : {Sizes{core::RevisionId::Earlier, 40, 30, 40}, Sizes{core::RevisionId::Current, 36, 36, 46}}) {
        core::setRevision(sizes.revision);
        ai::ProductionPlanner planner(kSide, nullptr);
        EXPECT_EQ(planner.unitOptionCount, sizes.units);
        EXPECT_EQ(planner.buildingOptionCount, sizes.buildings);
        EXPECT_EQ(planner.researchOptionCount, sizes.research);
    }
    ai::ProductionPlanner planner(kSide, nullptr);
    for (int digit = 0; digit < ai::kKeepLevels; ++digit)
        EXPECT_EQ(planner.keepCodes[digit], code(("BKE" + std::to_string(digit)).c_str())) << digit;
    EXPECT_EQ(planner.keepPosition, 0);
    EXPECT_EQ(planner.constructionCodes[0][8], code("BXAH"));
    // An unused place holds -1 converted to the code type, and a list with no buildings, such as
    // the second one, has it from place 0.
    EXPECT_EQ(planner.constructionCodes[0][9], static_cast<rules::TypeCode>(-1));
    EXPECT_EQ(planner.constructionCodes[1][0], static_cast<rules::TypeCode>(-1));
}

TEST_F(ProductionPlannerTest, TowerPositionsKeepTheFirst146AndCountEveryOne) {
    ai::TowerPositions towers;
    // Each position carries its own number as x, so the check on tile 145 shows that the four
    // positions that came too late did not overwrite the last one kept.
    for (int i = 0; i < 150; ++i) towers.note({static_cast<int16_t>(i), 0});
    EXPECT_EQ(towers.stored, ai::kTowerPositions);
    EXPECT_EQ(towers.counted, 150);
    EXPECT_EQ(towers.tiles[145].x, 145);
}

TEST_F(ProductionPlannerTest, PaceGateByIntervalAndBasicBuildings) {
    ai::ProductionPlanner planner(kSide, nullptr);
    ai::UnitOption& unit = putUnitOption(planner, 0, "ASOL");
    ai::BuildingOption& keep = putBuildingOption(planner, 0, "BKE0");
    ai::BuildingOption& farm = putBuildingOption(planner, 1, "BFAR");
    keep.owned = 1;
    farm.owned = 1;
    // The next order falls due at 1000 + 5000 = 6000. At 2000 it is allowed all the same, because
    // one keep and one farm are fewer than 3 basic buildings.
    unit.interval = 5000;
    unit.lastOrder = 1000;
    planner.turnTime = 2000;
    EXPECT_TRUE(planner.paceAllows(code("ASOL")));  // fewer than 3 basic buildings
    // A building under way counts like an owned one: keep, farm and the farm in progress make 3,
    // and from here the interval decides.
    farm.underWay = 1;
    EXPECT_FALSE(planner.paceAllows(code("ASOL")));
    planner.turnTime = 6001;
    EXPECT_TRUE(planner.paceAllows(code("ASOL")));
    // An unset interval lets a unit through even at time 0, before its last order at 1000, and the
    // call then stores 50000 as the interval.
    unit.interval = -1;
    planner.turnTime = 0;
    EXPECT_TRUE(planner.paceAllows(code("ASOL")));
    EXPECT_EQ(unit.interval, 50000);
    // The keep's -1 is used as it stands: 10 - 1 = 9 is still later than the turn time 0, so the
    // order waits, and no 50000 is stored.
    keep.interval = -1;
    keep.lastOrder = 10;
    EXPECT_FALSE(planner.paceAllows(code("BKE0")));  // a keep's unset interval: last order - 1
    EXPECT_EQ(keep.interval, -1);
    // Neither code has an option in the tables, so there is no interval to compare and the answer
    // is no.
    EXPECT_FALSE(planner.paceAllows(code("AMIS")));
    EXPECT_FALSE(planner.paceAllows(code("XNON")));
}

TEST_F(ProductionPlannerTest, NeedsAreLinkedThroughProducersRequirementsAndChains) {
    datakit::PlanningRows rows;
    datakit::addPlanningRace(rows, 'H');
    datakit::addChainRace(rows, 'C');
    // Race 1: requirements that run in a circle.
    rows.production.push_back(datakit::productionCfgRow("BCYA", 'D', {"0-AQYC"}, {"BCYB"}, 1));
    rows.dependencies.push_back(datakit::dependencyCfgRow('D', "BCYB", {"BCYA"}, 1));
    rows.dependencies.push_back(datakit::dependencyCfgRow('D', "AQYC", {"BCYA"}, 1));
    loadRows(rows);
    // Only AWRK has the entry that marks a builder, and this is how the planner comes to take it
    // as the worker further down.
    addUnitType("AWRK", 60, 5, true);
    addUnitType("ASOL", 60, 5, false);
    struct Case {
        int race;
        const char* unit;
        std::vector<const char*> buildings;
        std::vector<const char*> research;
    };
    // The knight's needs reach through the lower levels of its producer and the keeps to one
    // research. The soldier, made at the lowest barracks level, needs only two buildings and no
    // research.
    const Case cases[] = {
        {0, "AKNI", {"BKE0", "BKE1", "BBA0", "BBA1", "BBA2"}, {"PIBX"}},
        {0, "ASOL", {"BKE0", "BBA0"}, {}},
        {18, "AADG", {"BADC"}, {}},
        {1, "AQYC", {"BCYA", "BCYB"}, {}},
    };
    for (const Case& c : cases) {
        setSide(c.race, 3);
        ai::ProductionPlanner planner(kSide, nullptr);
        const int u = planner.unitOptionIndex(code(c.unit));
        ASSERT_GE(u, 0) << c.unit;
        // Needs are gathered as text made of the unit and the option's index, so a mismatch names
        // the unit. Both lists are sorted because the order of the options is of no interest here.
        std::vector<std::string> needed;
        for (int b = 0; b < planner.buildingOptionCount; ++b)
            if (planner.buildingOptions[b].neededByUnit[u]) needed.push_back(std::string(c.unit) + ":" + std::to_string(b));
        std::vector<std::string> expected;
        for (const char* building : c.buildings)
            expected.push_back(std::string(c.unit) + ":" + std::to_string(planner.buildingOptionIndex(code(building))));
        std::sort(expected.begin(), expected.end());
        std::sort(needed.begin(), needed.end());
        EXPECT_EQ(needed, expected);
        int researchNeeds = 0;
        // The flags are summed over the whole table, so a research marked without need fails the
        // test just as a missing one does.
        for (int r = 0; r < planner.researchOptionCount; ++r) researchNeeds += planner.researchOptions[r].neededByUnit[u];
        EXPECT_EQ(researchNeeds, static_cast<int>(c.research.size())) << c.unit;
        for (const char* research : c.research)
            EXPECT_TRUE(planner.researchOptions[planner.researchOptionIndex(code(research))].neededByUnit[u]) << research;
    }
    setSide(0, 3);
    ai::ProductionPlanner planner(kSide, nullptr);
    EXPECT_EQ(planner.workerCode, code("AWRK"));
    EXPECT_EQ(planner.unitOptionIndex(code("ASOL")) >= 0, true);
    // Walls stay out of the building options; towers, keeps and tier codes are in.
    EXPECT_LT(planner.buildingOptionIndex(code("BWAL")), 0);
    EXPECT_TRUE(planner.buildingOptions[planner.buildingOptionIndex(code("BWTA"))].constructible);
    EXPECT_TRUE(planner.buildingOptions[planner.buildingOptionIndex(code("BBA2"))].constructible);
}

}  // namespace

namespace {

TEST_F(ProductionPlannerTest, TheWantedUnitsMissingBuildingOrResearchIsWished) {
    struct Case {
        const char* name;
        const char* building;  // needed by the unit
        uint8_t available, owned;
        bool research;         // "PSTR" needed too, researchable
        bool settings;
        const char* wished;    // nullptr: none
        int bonus;
        int wantedUnit;
    };
    // A missing building goes before a missing research, and the upper level BBA1 and the research
    // carry a bonus of 100 where BBA0 has none. A building that is not available gives no wish,
    // but the unit stays wanted. With nothing missing, or without settings, no unit is wanted.
    const Case cases[] = {
        {"building available", "BBA0", 1, 0, false, true, "BBA0", 0, 1},
        {"higher level", "BBA1", 1, 0, false, true, "BBA1", 100, 1},
        {"building not available", "BBA0", 0, 0, false, true, nullptr, 0, 1},
        {"building owned", "BBA0", 1, 1, false, true, nullptr, 0, -1},
        {"building before research", "BBA0", 1, 0, true, true, "BBA0", 0, 1},
        {"research alone", "BBA0", 0, 1, true, true, "PSTR", 100, 1},
        {"no settings", "BBA0", 1, 0, true, false, nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        ai::AiSettingsStore store;
        ai::ProductionPlanner planner(kSide, c.settings ? &store : nullptr);
        putUnitOption(planner, 0, "AWRK");
        putUnitOption(planner, 1, "ASOL").weight = -1;
        ai::BuildingOption& keep = putBuildingOption(planner, 0, "BKE0");
        keep.owned = 1;
        // The soldier at index 1 is the unit in question: both neededByUnit flags and the
        // production order refer to it by that index.
        ai::BuildingOption& needed = putBuildingOption(planner, 1, c.building);
        needed.neededByUnit[1] = 1;
        needed.constructible = 1;
        needed.available = c.available;
        needed.owned = c.owned;
        ai::ResearchOption& research = planner.researchOptions[0];
        research = ai::ResearchOption{};
        research.code = code("PSTR");
        research.inUse = 1;
        research.researchable = 1;
        research.neededByUnit[1] = c.research ? 1 : 0;
        // Where the unit does not need the research it is already done, so it cannot be wished for
        // a reason of its own.
        research.researched = c.research ? 0 : 1;
        planner.researchOptionCount = 1;
        // The order names the soldier alone; -1 ends the list.
        planner.unitProductionOrder[0] = 1;
        planner.unitProductionOrder[1] = -1;
        planner.decideProduction();
        const rules::TypeCode wish = planner.wishOfCategory(ai::kWishUnitNeeds);
        if (c.wished) {
            EXPECT_EQ(wish, code(c.wished)) << c.name;
            const ai::ProductionWish* found = planner.findWish(code(c.wished));
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->priority, 100) << c.name;
            EXPECT_EQ(found->bonus, c.bonus) << c.name;
        } else {
            // A code of 0 is the answer when no wish has the category.
            EXPECT_EQ(wish, 0u) << c.name;
        }
        EXPECT_EQ(planner.wantedUnit, c.wantedUnit) << c.name;
    }
}

}  // namespace

namespace {

// A research chosen again on the next turn keeps its wish as it stands: its pace clock is not
// stamped anew, so the wish comes due.
TEST_F(ProductionPlannerTest, AStandingResearchWishIsNotRenewedEachTurn) {
    ai::AiSettingsStore store;
    ai::ProductionPlanner planner(kSide, &store);
    putUnitOption(planner, 0, "AWRK");
    putBuildingOption(planner, 0, "BKE0").owned = 1;
    ai::ResearchOption& research = planner.researchOptions[0];
    research = ai::ResearchOption{};
    research.code = code("PSTR");
    research.inUse = 1;
    research.researchable = 1;
    research.weight = 40;
    planner.researchOptionCount = 1;
    // Both order lists end at their first place, so neither a wanted unit nor a set order asks for
    // the research; its weight of 40 does, and this becomes the wish's priority.
    planner.unitProductionOrder[0] = -1;
    planner.researchOrder[0] = -1;
    planner.turnTime = 1000;
    planner.decideProduction();
    const ai::ProductionWish* wish = planner.findWish(code("PSTR"));
    ASSERT_NE(wish, nullptr);
    EXPECT_EQ(research.lastOrder, 1000);
    // Three more turns choose the same research. Were the wish renewed each time, its priority
    // would climb from 40 to 160 and its last order would move on to 60000.
    for (int32_t turn : {2000, 3000, 60000}) {
        planner.turnTime = turn;
        planner.decideProduction();
    }
    EXPECT_EQ(wish->priority, 40);
    EXPECT_EQ(research.lastOrder, 1000);
    // With the clock left at 1000 the order is due at 51000, before the current 60000. Stamped
    // anew on the last turn, it would not be due until 110000.
    planner.researchOptions[0].interval = 50000;
    EXPECT_TRUE(planner.paceAllows(code("PSTR")));
}

TEST_F(ProductionPlannerTest, WeightsComeFromAFilesEnabledEntriesOrAreFifty) {
    ai::AiSettingsStore store;
    ai::AiSettings* settings = store.getAiSettings(kSide, nullptr);
    ASSERT_NE(settings, nullptr);
    ai::ProductionPlanner planner(kSide, &store);
    planner.applyUnitWeights();
    planner.applyResearchWeights();
    // Settings that do not come from a file give 50 throughout, up to the last places of the
    // tables, 35 for units and 45 for research.
    EXPECT_EQ(planner.unitOptions[0].weight, 50);
    EXPECT_EQ(planner.unitOptions[35].weight, 50);
    EXPECT_EQ(planner.researchOptions[45].weight, 50);

    // A file's record: entry 0 enabled with weight 70, entry 1 not enabled.
    const auto& layout = settings->layout();
    auto body = settings->body();
    body[4] = 0, body[5] = 0;  // the file marker
    // Both weight tables have the same entry form: byte 4 tells whether the entry is enabled and
    // byte 5 is its weight, with the next entry kAiEntrySize further on. Entry 1 holds a weight of
    // 90 that must not be used, because a disabled entry gives -1.
    for (size_t tableAt : {layout.unitWeightsAt, layout.researchWeightsAt}) {
        body[tableAt + 4] = 1, body[tableAt + 5] = 70;
        body[tableAt + ai::kAiEntrySize + 4] = 0, body[tableAt + ai::kAiEntrySize + 5] = 90;
    }
    planner.applyUnitWeights();
    planner.applyResearchWeights();
    EXPECT_EQ(planner.unitOptions[0].weight, 70);
    EXPECT_EQ(planner.unitOptions[1].weight, -1);
    EXPECT_EQ(planner.researchOptions[0].weight, 70);
    EXPECT_EQ(planner.researchOptions[1].weight, -1);

    // The neutral side has no settings and keeps its weights.
    ai::ProductionPlanner neutral(6, &store);
    // The 12 is neither the default 50 nor the -1 of a disabled entry, so finding it again shows
    // that nothing was written.
    neutral.unitOptions[0].weight = 12;
    neutral.applyUnitWeights();
    EXPECT_EQ(neutral.unitOptions[0].weight, 12);
}

}  // namespace
