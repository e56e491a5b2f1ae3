#include <gtest/gtest.h>

#include "unit_test_support.h"
#include "world/path_finder.h"
#include "world/unit_commands.h"

namespace {

using namespace world;
using testsupport::UnitTest;
using testsupport::queueTiles;
using testsupport::queueTypes;

// An urgent move against a running head, for each of the head's interrupt modes.
TEST_F(UnitTest, UrgentOrderAgainstEachInterruptMode) {
    openMap(40, 40);
    const rules::ArmyType& type = striker("AFOO");
    struct Case {
        int headMode;
        bool accepted;
        std::vector<std::pair<int, int>> queue;  // destinations afterwards, head first
    } cases[] = {
        {0, false, {{30, 10}}},
        {1, true, {{10, 30}, {30, 10}}},
        {2, true, {{10, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headMode);
        Unit& u = placeUnit(type, 10, 10);
        ASSERT_TRUE(u.orderMoveTo(30, 10, -1, c.headMode, false, kPlaceReplace));
        EXPECT_EQ(u.lifeState, kLifeBusy);
        EXPECT_EQ(u.orderMoveTo(10, 30, -1, 2, true, kPlaceReplace), c.accepted);
        EXPECT_EQ(queueTiles(u), c.queue);
    }
}

// With mode 1 the urgent order runs first and the old head resumes when it is done.
TEST_F(UnitTest, InterruptedHeadResumesAfterTheUrgentOrder) {
    openMap(40, 40);
    Unit& u = placeUnit(striker("AFOO"), 10, 10);
    u.orderMoveTo(14, 10, -1, 1, false, kPlaceReplace);
    u.orderMoveTo(10, 12, -1, 2, true, kPlaceReplace);
    testsupport::FakeUnitFigure& fig = body(u);
    for (int step = 0; step < 40 && !u.orders.empty(); ++step) fig.finish();
    EXPECT_TRUE(u.orders.empty());
    ASSERT_GE(fig.moves.size(), 3u);
    // The unit walked to (10, 12) first, then on to (14, 10).
    auto reached = std::find(fig.moves.begin(), fig.moves.end(), std::pair{10, 12});
    EXPECT_NE(reached, fig.moves.end());
    EXPECT_EQ(fig.moves.back(), (std::pair{14, 10}));
    EXPECT_EQ(u.lifeState, kLifeIdle);
}

TEST_F(UnitTest, RepeatedMoveKeepsTheRunningMoveAndDropsTheRest) {
    openMap(40, 40);
    Unit& u = placeUnit(striker("AFOO"), 10, 10);
    u.orderMoveTo(20, 20, 7, 1, false, kPlaceReplace);
    u.orderMoveTo(5, 5, -1, 1, false, kPlaceAppend);
    ASSERT_EQ(u.orders.count(), 2u);
    PathFinder* running = u.orders.head()->order.path;
    const size_t movesBefore = body(u).moves.size();
    u.orderMoveTo(20, 20, 7, 1, false, kPlaceReplace);
    EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{{20, 20}}));
    EXPECT_EQ(u.orders.head()->order.path, running);  // the same move, not restarted
    EXPECT_EQ(body(u).moves.size(), movesBefore);

    // A different speed is a different move: it replaces the head.
    u.orderMoveTo(20, 20, 9, 1, false, kPlaceReplace);
    EXPECT_EQ(u.orders.count(), 1u);
    EXPECT_EQ(u.orders.head()->order.groupSpeed, 9);
    // An append of the move already at the tail is dropped.
    u.orderMoveTo(20, 20, 9, 1, false, kPlaceAppend);
    EXPECT_EQ(u.orders.count(), 1u);
}

// A size-3 ground unit never finds a path: a patrol of such a unit waits and tries again instead
// of going round its legs for ever.
TEST_F(UnitTest, PatrolThatCannotStartWaitsInsteadOfHanging) {
    openMap(40, 40);
    Unit& u = placeUnit(striker("ABIG", 3), 10, 10);
    const int16_t points[] = {10, 20, 25, 20, 25, 10};
    ASSERT_TRUE(u.orderPatrol(points, 3));
    EXPECT_EQ(queueTypes(u), (std::vector<int16_t>{kOrderPatrol, kOrderPatrol, kOrderPatrol}));
    EXPECT_TRUE(u.waiting);
    EXPECT_EQ(u.waitCount, 50);
    EXPECT_TRUE(body(u).moves.empty());

    // The wait runs out: the legs are tried once more, and the unit waits again.
    for (int i = 0; i < 50; ++i) runPendingWaits(*world_);
    EXPECT_TRUE(u.waiting);
    EXPECT_EQ(u.waitCount, 50);
    EXPECT_EQ(u.orders.count(), 3u);
    // A figure step while waiting also returns.
    body(u).finish();
    EXPECT_EQ(u.orders.count(), 3u);
}

TEST_F(UnitTest, PatrolCyclesThroughItsLegs) {
    openMap(30, 30);
    Unit& u = placeUnit(striker("AFOO"), 5, 5);
    const int16_t points[] = {5, 5, 9, 5, 9, 9};
    ASSERT_TRUE(u.orderPatrol(points, 3));
    // Leg 0 goes from the last point to the first: the unit already stands there.
    testsupport::FakeUnitFigure& fig = body(u);
    for (int step = 0; step < 60; ++step) fig.finish();
    EXPECT_EQ(u.orders.count(), 3u);
    int visits[3] = {};
    for (const auto& m : fig.moves) {
        if (m == std::pair{9, 5}) ++visits[0];
        if (m == std::pair{9, 9}) ++visits[1];
        if (m == std::pair{5, 5}) ++visits[2];
    }
    for (int v : visits) EXPECT_GE(v, 2);
}

TEST_F(UnitTest, WaitsRunForTheirNumberOfSteps) {
    openMap(20, 20);
    struct Case {
        int asked, steps;
    } cases[] = {{1, 1}, {5, 5}, {20, 20}, {255, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Unit& u = placeUnit(striker("AFOO"), 5, 5);
        u.waitSteps(c.asked);
        EXPECT_EQ(u.lifeState, kLifeBusy);
        for (int i = 1; i < c.steps; ++i) runPendingWaits(*world_);
        EXPECT_TRUE(u.waiting);
        runPendingWaits(*world_);
        EXPECT_FALSE(u.waiting);
        EXPECT_EQ(u.waitCount, -1);
        EXPECT_EQ(u.lifeState, kLifeIdle);  // stepped with nothing queued
    }
}

// Strike start: in range when the distance is at most range + 1 and at least the minimum range
// of long-ranged units with army flag bit 14; once approaching only two codes keep a minimum.
TEST_F(UnitTest, AttackStartRangeAndMinimumRange) {
    openMap(40, 40);
    const rules::ArmyType& targetType = striker("AVIC");
    struct Case {
        const char* code;
        int range;
        int distance;
        bool starting;
        bool strikes;
    } cases[] = {
        {"AONE", 0, 1, true, true},   {"AONE", 0, 2, true, false},  {"ATWO", 5, 6, true, true},
        {"ATWO", 5, 7, true, false},  {"ALNG", 10, 3, true, false}, {"ALNG", 10, 4, true, true},
        {"ALNG", 12, 5, true, false}, {"ALNG", 12, 6, true, true},  {"ALNG", 15, 7, true, false},
        {"ALNG", 7, 1, true, true},   {"ASCA", 10, 3, false, true}, {"ADNX", 12, 5, false, false},
        {"ALNG", 10, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " range " + std::to_string(c.range) + " at " + std::to_string(c.distance));
        const rules::ArmyType* type = rules::findUnitType(rules::makeTypeCode(c.code));
        if (!type) type = &striker(c.code);
        UnitStats stats;
        stats.range = static_cast<int16_t>(c.range);
        Unit& u = placeUnit(*type, 10, 10, 0, stats);
        if (std::string(c.code) == "ALNG") u.armyFlags |= 1u << 14;
        Unit& target = placeUnit(targetType, 10 + c.distance, 10, 1);
        services.distanceOverride = c.distance;
        Order order;
        order.type = kOrderStrike;
        order.target = &target;
        order.targetId = target.id;
        order.targetSide = 1;
        u.orders.appendRecord(order);
        const bool started = c.starting ? u.startOrder() : u.continueOrder();
        EXPECT_TRUE(started);
        EXPECT_EQ(u.current.type == kOrderStrike && u.current.target == &target, c.strikes);
        services.distanceOverride = -1;
        u.orders.clearRecordList();
    }
}

TEST_F(UnitTest, StrikeOrdersRespectReach) {
    openMap(20, 20);
    rules::ArmyType& groundOnly = const_cast<rules::ArmyType&>(striker("AGRD"));
    groundOnly.aiRole = 1;
    const rules::ArmyType& flyer = striker("AFLY", 1, kMoveAir);
    Unit& u = placeUnit(groundOnly, 5, 5);
    Unit& bird = placeUnit(flyer, 6, 5, 1);
    EXPECT_TRUE(u.orderTarget(&bird, -1, 0, false, kPlaceReplace));
    EXPECT_TRUE(u.orders.empty());  // nothing ordered, still true
    EXPECT_FALSE(u.orderTarget(nullptr, -1, 0, false, kPlaceReplace));
    EXPECT_TRUE(u.orderTarget(&u, -1, 0, false, kPlaceReplace));
    EXPECT_TRUE(u.orders.empty());
}

TEST_F(UnitTest, StrikeEndsWhenTheTargetDies) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("AFOO"), 5, 5);
    Unit& foe = placeUnit(striker("AVIC"), 6, 5, 1);
    foe.markFootprint(0);  // ranges are measured to the cells a target occupies
    ASSERT_TRUE(u.orderTarget(&foe, -1, 0, false, kPlaceReplace));
    EXPECT_EQ(u.current.type, kOrderStrike);
    EXPECT_EQ(services.codesSent(kAttackStepCode), 1);
    body(u).finish();
    EXPECT_EQ(services.codesSent(kAttackStepCode), 2);  // still alive: it strikes again
    foe.stats.hitPoints = 0;
    EXPECT_TRUE(body(u).finish());
    EXPECT_TRUE(u.orders.empty());
    EXPECT_EQ(u.attackTarget, nullptr);
    EXPECT_EQ(u.lifeState, kLifeIdle);
}

TEST_F(UnitTest, UnloadOrderCompletesOnTheStepAfterItsAction) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("AFOO"), 5, 5);
    Order unload;
    unload.type = kOrderUnload;
    unload.targetId = 7;
    u.orders.appendRecord(unload);
    ASSERT_TRUE(u.runOrders());
    EXPECT_EQ(u.current.type, kOrderUnload);
    EXPECT_EQ(u.orders.count(), 1u);
    body(u).finish();
    EXPECT_TRUE(u.orders.empty());
}

// Each walked step goes out as command 310: side and speed, id, tile.
TEST_F(UnitTest, MoveStepsAreSentAsCommands) {
    openMap(20, 20);
    UnitStats stats;
    stats.speed = 45;  // beyond the step table: sent as 30
    Unit& u = placeUnit(striker("AFOO"), 5, 5, 3, stats);
    u.orderMoveTo(7, 5, -1, 1, false, kPlaceReplace);
    body(u).finish();
    body(u).finish();
    std::vector<std::vector<uint8_t>> moves;
    for (const auto& c : services.sent)
        if (c.first == kMoveStepCode) moves.push_back(c.second);
    const uint8_t b0 = static_cast<uint8_t>(3 | 30 << 3);
    const uint8_t lo = static_cast<uint8_t>(u.id), hi = static_cast<uint8_t>(u.id >> 8);
    EXPECT_EQ(moves, (std::vector<std::vector<uint8_t>>{{b0, lo, hi, 6, 5}, {b0, lo, hi, 7, 5}}));
    EXPECT_EQ(body(u).speeds, (std::vector<int>{30, 30}));
}

TEST_F(UnitTest, BlocksOnlyWhenStandingOrNotAllied) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("AFOO"), 5, 5);
    EXPECT_TRUE(u.blocksFor(0));  // no orders
    u.orderMoveTo(12, 5, -1, 1, false, kPlaceReplace);
    EXPECT_FALSE(u.blocksFor(0));
    EXPECT_TRUE(u.blocksFor(1));
    u.waitSteps(5);
    EXPECT_TRUE(u.blocksFor(0));
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

TEST_F(UnitTest, ConversionRunsItsTimeThenConvertsAround) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("ACNV"), 6, 7, 0);
    services.conversionSeconds = 5;
    EXPECT_FALSE(u.startUnitConversion(0));  // no buildings around
    EXPECT_EQ(services.messages, std::vector<int>{65});
    EXPECT_TRUE(u.orders.empty());

    services.convertible = 2;
    services.time = 10000;
    ASSERT_TRUE(u.startUnitConversion(0));
    EXPECT_EQ(u.current.type, kOrderConvert);
    EXPECT_EQ(u.conversionEnd, 15000);
    ASSERT_EQ(services.codesSent(kTileActionStepCode), 1);
    const uint8_t lo = static_cast<uint8_t>(u.id), hi = static_cast<uint8_t>(u.id >> 8);
    EXPECT_EQ(services.sent.back().second, (std::vector<uint8_t>{lo, hi, 6, 7}));
    services.time = 15000;
    EXPECT_TRUE(body(u).finish());
    EXPECT_EQ(services.conversions, (std::vector<std::array<int, 4>>{{0, 6, 7, 4}}));
    EXPECT_FALSE(u.conversionActive);
    EXPECT_TRUE(u.orders.empty());
}

TEST_F(UnitTest, ConversionAfterwardsStartsWhenTheOrdersBeforeItAreDone) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("ACNV"), 6, 7, 2);
    services.conversionSeconds = 5;
    services.convertible = 1;
    u.orderMoveTo(7, 7, -1, 1, false, kPlaceReplace);
    ASSERT_TRUE(u.startUnitConversion(1));
    ASSERT_EQ(u.orders.count(), 2u);
    EXPECT_EQ(u.orders.tail()->order.type, kOrderConvertAfter);
    body(u).finish();  // arrived: the move is done, the conversion goes in front
    EXPECT_EQ(u.current.type, kOrderConvert);
    EXPECT_EQ(u.orders.head()->order.type, kOrderConvert);
    EXPECT_EQ(services.codesSent(kTileActionStepCode), 1);
}

TEST_F(UnitTest, VisitCompletesWhenTheSiteIsReached) {
    openMap(20, 20);
    Unit& u = placeUnit(striker("AFOO"), 3, 3);
    Unit& site = placeUnit(striker("ASIT"), 7, 3, kNeutralSide);
    ASSERT_TRUE(u.orderVisitSite(&site, kPlaceReplace));
    EXPECT_EQ(u.current.type, kOrderMove);
    for (int step = 0; step < 10 && !u.visited; ++step) body(u).finish();
    EXPECT_TRUE(u.visited);
    EXPECT_TRUE(u.orders.empty());
    EXPECT_EQ(u.tileX(), 6);
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

// A ranged strike sends its attack step with the unit's values; the blow is decided at impact.
TEST_F(UnitTest, AttackStepSentByARangedStrike) {
    openMap(20, 20);
    UnitStats stats;
    stats.damage = 12;
    stats.damageKind = 5;
    stats.range = 6;
    Unit& archer = placeUnit(striker("AARC"), 4, 9, 2, stats);
    Unit& foe = placeUnit(striker("AVIC"), 8, 6, 5);
    foe.markFootprint(0);
    services.dice = 77;
    ASSERT_TRUE(archer.orderTarget(&foe, -1, 0, false, kPlaceReplace));
    ASSERT_EQ(services.codesSent(kAttackStepCode), 1);
    AttackStep expected;
    expected.attackerId = archer.id;
    expected.targetId = foe.id;
    expected.attackerSide = 2;
    expected.damage = 12;
    expected.roll = 77;
    expected.attackerX = 4;
    expected.attackerY = 9;
    expected.targetX = 8;
    expected.targetY = 6;
    expected.range = 6;
    expected.direction = 1;  // north-east
    expected.targetSide = 5;
    expected.damageKind = 5;
    const auto bytes = packAttackStep(expected);
    EXPECT_EQ(services.sent.back().second, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(body(archer).attacks, std::vector<int>{1});
}

}  // namespace
