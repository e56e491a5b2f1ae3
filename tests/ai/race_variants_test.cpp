/*
 * Checks which production planner a race number yields, and how the worker-boost and chain
 * planners alter a plan. The cases go through the same path: setSide fixes race and difficulty,
 * makeProductionPlanner picks the concrete type, the test fills in unit options or wishes, and
 * replan or combineChainIntervals works out the result. Weights and intervals are then read
 * straight from the planner's public fields. The revision is global state that both the factory
 * and the boost depend on, so it has to be set before the planner is made.
 */
#include "ai/race_variants.h"

#include <gtest/gtest.h>

#include <vector>

#include "planning_fixture.h"

namespace {

using testsupport::code;
using RaceVariantsTest = testsupport::PlanningSide;

TEST_F(RaceVariantsTest, EachRaceGetsItsVariant) {
    struct Case {
        int race;
        enum { None, Base, Boost, Chain } kind;
    };
    // Both ends of the range appear with their outer neighbours: -1 and 20 give no planner, 0 and
    // 19 give the plain one. Race 5 sits right below the boosted 6 to 8, so a boost range that
    // starts one too low is caught.
    const Case cases[] = {{-1, Case::None}, {20, Case::None}, {0, Case::Base},  {19, Case::Base},  {6, Case::Boost},
                          {7, Case::Boost}, {8, Case::Boost}, {2, Case::Chain}, {18, Case::Chain}, {5, Case::Base}};
    for (const Case& c : cases) {
        // The side gets race 0 when the tested number is out of range; only the factory sees the
        // invalid value, so a null result comes from its own range check.
        setSide(c.race < 0 || c.race > 19 ? 0 : c.race, 3);
        const auto planner = ai::makeProductionPlanner(c.race, kSide, nullptr);
        EXPECT_EQ(planner == nullptr, c.kind == Case::None) << c.race;
        if (!planner) continue;
        // Both casts are checked for each planner, so a Base case has to fail both of them, and a
        // boost planner that was also a chain planner would be noticed.
        EXPECT_EQ(dynamic_cast<ai::WorkerBoostPlanner*>(planner.get()) != nullptr, c.kind == Case::Boost) << c.race;
        EXPECT_EQ(dynamic_cast<ai::ChainPlanner*>(planner.get()) != nullptr, c.kind == Case::Chain) << c.race;
    }
    // The earlier revision has races 0-15.
    core::setRevision(core::RevisionId::Earlier);
    // Race 16 lies inside the current range of 0 to 19, so a null here shows that the upper bound
    // follows the revision. Race 15 pins the last number still accepted.
    EXPECT_EQ(ai::makeProductionPlanner(16, kSide, nullptr), nullptr);
    EXPECT_NE(ai::makeProductionPlanner(15, kSide, nullptr), nullptr);
}

TEST_F(RaceVariantsTest, WorkerBoostRaisesTheKindTwoSiteWeightAndSaturates) {
    struct Case {
        int race, difficulty, workers;
        uint8_t before, after;
        core::RevisionId revision = core::RevisionId::Current;
    };
    // The gain is the worker count times a factor chosen by race and difficulty. With 10 workers,
    // races 6 and 8 gain 16 * 10 = 160 at difficulty 7, while race 7 gains 8 * 10 = 80.
    // Difficulties outside the table (-1, 8, 700) fall back to a factor of 1, so 5 becomes 15. The
    // weight is one byte: 20 * 16 = 320 and 200 + 160 = 360 both have to stop at 255 instead of
    // wrapping.
    const Case cases[] = {
        {6, 7, 10, 0, 160}, {8, 7, 10, 0, 160}, {7, 7, 10, 0, 80},  {6, 6, 10, 0, 80},   {7, 6, 10, 0, 80},
        {6, 5, 10, 0, 40},  {6, 4, 10, 0, 30},  {6, 3, 10, 0, 30},  {6, 2, 10, 0, 10},   {6, 0, 10, 0, 10},
        {6, 8, 10, 0, 10},  {6, -1, 10, 0, 10}, {6, 700, 10, 5, 15}, {6, 7, 20, 0, 255}, {7, 7, 20, 200, 255},
        // The earlier revision: one boost for the three races, n at difficulty 7.
        {6, 7, 10, 0, 10, core::RevisionId::Earlier}, {7, 7, 10, 0, 10, core::RevisionId::Earlier},
        {8, 6, 10, 0, 80, core::RevisionId::Earlier},
    };
    for (const Case& c : cases) {
        core::setRevision(c.revision);
        setSide(c.race, c.difficulty);
        const auto planner = ai::makeProductionPlanner(c.race, kSide, nullptr);
        ASSERT_NE(planner, nullptr);
        putUnitOption(*planner, 0, "AWRK").owned = static_cast<int16_t>(c.workers);
        // The worker option was put in slot 0, and the planner finds the worker count through this
        // index, so the two must agree before replan.
        planner->workerPosition = 0;
        planner->siteWeight[2] = c.before;
        planner->replan();
        EXPECT_EQ(planner->siteWeight[2], c.after) << c.race << " at " << c.difficulty << " with " << c.workers;
    }
}

TEST_F(RaceVariantsTest, ChainStepsProduceEarlierStagesAtTheSumOfBothRates) {
    struct Interval {
        const char* member;
        int32_t interval;
    };
    struct Case {
        int race;
        std::vector<Interval> before;
        std::vector<Interval> after;
    };
    // Rates are 3000000 / interval, and an earlier stage takes the sum of its own rate and the
    // next stage's. For 8000 and 8000 that is 375 + 375 = 750, hence 4000. For 3000 and 6000 it is
    // 1000 + 500, hence 2000. An interval of -1 on either side of a step leaves the earlier stage
    // as it was, and an interval of 0 carries down the chain as 0.
    const Case cases[] = {
        {18, {{"ANLX", -1}, {"ANGX", 8000}, {"AADG", 8000}}, {{"ANGX", 4000}, {"ANLX", -1}, {"AADG", 8000}}},
        {18, {{"ANLX", 6000}, {"ANGX", 8000}, {"AADG", -1}}, {{"ANGX", 8000}, {"ANLX", 3000000 / (500 + 375)}}},
        {18, {{"ANLX", 8000}, {"ANGX", -1}, {"AADG", 8000}}, {{"ANGX", -1}, {"ANLX", 8000}}},
        // "ANGX" is not in the table: its steps are skipped.
        {18, {{"ANLX", 8000}, {"AADG", 8000}}, {{"ANLX", 8000}, {"AADG", 8000}}},
        {2, {{"AUIX", -1}, {"AUJX", -1}, {"AULX", 3000}, {"AUAX", 6000}}, {{"AULX", 2000}, {"AUJX", -1}}},
        {2, {{"AUIX", 9000}, {"AUJX", -1}, {"AUKX", 9000}, {"AUXX", 0}}, {{"AUKX", 0}, {"AUIX", 0}}},
    };
    for (const Case& c : cases) {
        setSide(c.race, 3);
        const auto planner = ai::makeProductionPlanner(c.race, kSide, nullptr);
        auto* chain = dynamic_cast<ai::ChainPlanner*>(planner.get());
        ASSERT_NE(chain, nullptr);
        for (size_t i = 0; i < c.before.size(); ++i) putUnitOption(*chain, static_cast<int>(i), c.before[i].member).interval = c.before[i].interval;
        // Called directly instead of through replan, so the result depends on just the intervals
        // set above and not on any pacing.
        chain->combineChainIntervals();
        for (const Interval& expected : c.after) {
            const int u = chain->unitOptionIndex(code(expected.member));
            ASSERT_GE(u, 0) << expected.member;
            EXPECT_EQ(chain->unitOptions[u].interval, expected.interval) << expected.member;
        }
    }
}

TEST_F(RaceVariantsTest, ChainPacingAddsOneToEachRatioAndDividesListedCodesByDifficulty) {
    struct Case {
        int race, difficulty;
        const char* unit;
        int priority;
        int32_t interval;
    };
    // No settings and a capacity of 0 leave every divisor at 1 (the factor times 0, plus 1); the
    // one wish makes its total its own priority. "AADR" is a chain member of race 18, paced with the
    // base costs of its stages (0 without unit types), and a divided code of race 2.
    const Case cases[] = {
        {18, 1, "AXYZ", 10, 4000 * (10 * 100 + 1)},
        {18, 2, "ATAX", 10, 4000 * (10 * 100 + 1) / 2},
        {18, 3, "ATAX", 10, 4000 * (10 * 100 + 1) / 3},
        {18, 9, "ATAX", 10, 4000 * (10 * 100 + 1) / 4},
        {2, 2, "AADR", 10, 4000 * (10 * 100 + 1) / 2},
        {18, 2, "AADR", 10, 4000},
        {18, 2, "AXYZ", 0, 4000 * 10001},
    };
    for (const Case& c : cases) {
        setSide(c.race, c.difficulty);
        const auto planner = ai::makeProductionPlanner(c.race, kSide, nullptr);
        ASSERT_NE(planner, nullptr);
        ai::UnitOption& option = putUnitOption(*planner, 0, c.unit);
        // Starting from -1 makes sure that the interval read after replan was written by the
        // pacing.
        option.interval = -1;
        const int16_t cost[4] = {100, 0, 0, 0};
        planner->addWish(code(c.unit), c.priority, cost, ai::kWishUnits);
        planner->replan();
        EXPECT_EQ(option.interval, c.interval) << c.race << " " << c.unit << " at " << c.difficulty;
    }
}

TEST_F(RaceVariantsTest, ChainMembersArePacedWithTheCostOfTheirEarlierStages) {
    datakit::PlanningRows rows;
    datakit::addChainRace(rows, 'C');
    loadRows(rows);
    setSide(18, 1);
    const auto planner = ai::makeProductionPlanner(18, kSide, nullptr);
    auto* chain = dynamic_cast<ai::ChainPlanner*>(planner.get());
    ASSERT_NE(chain, nullptr);
    // No option is put by hand here: the loaded rows must supply all three members, otherwise the
    // unitOptions lookups below would use a negative index.
    for (const char* member : {"ANLX", "ANGX", "AADG"}) ASSERT_GE(chain->unitOptionIndex(code(member)), 0) << member;
    // Without unit types every base cost is 0: the chain cost replaces the wish's own cost, so
    // the ratios are 0 + 1 and the later stages come out at 4000 before combining.
    const int16_t cost[4] = {100, 0, 0, 0};
    // "ANLX" is the first stage and keeps its own cost of 100. The two wishes total 20, so its
    // interval is 4000 * (20 * 100 + 1) = 8004000. "ANGX" gets no wish.
    chain->addWish(code("ANLX"), 10, cost, ai::kWishUnits);
    chain->addWish(code("AADG"), 10, cost, ai::kWishUnits);
    chain->replan();
    EXPECT_EQ(chain->unitOptions[chain->unitOptionIndex(code("AADG"))].interval, 4000);
    EXPECT_EQ(chain->unitOptions[chain->unitOptionIndex(code("ANLX"))].interval, 4000 * (20 * 100 + 1));
    EXPECT_TRUE(chain->lookupDone);
    EXPECT_EQ(chain->chainPositions[0], chain->unitOptionIndex(code("ANLX")));
}

}  // namespace
