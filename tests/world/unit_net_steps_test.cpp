// Steps of units controlled by another machine: queueing behind the running step, one-byte tiles,
// the record's layout, and the attack step on the controlling machine.
#include <gtest/gtest.h>

#include <vector>

#include "unit_test_support.h"
#include "world/net_step.h"
#include "world/unit_commands.h"
#include "world/unit_net_steps.h"

namespace {

using namespace world;

class RemoteServices : public testsupport::FakeUnitServices {
public:
    bool controlsUnit(const Unit&) override { return controls; }
    // Machine 7 acts for sides 1 and 2.
    bool senderControlsSide(int32_t sender, int side) override { return sender == 7 && (side == 1 || side == 2); }
    bool controls = false;
};

class NetStepTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&remote);
        openMap(40, 40);
    }
    void move(int side, int32_t id, int x, int y, int speed, int32_t sender = 7) {
        const auto payload = packMoveStep(side, speed, id, x, y);
        applyMoveStep(*world_, payload.data(), payload.size(), sender);
    }
    void move(const Unit& u, int x, int y, int speed) { move(u.side, u.id, x, y, speed); }
    void attack(const Unit& u, int x, int y, int direction, int targetId = 0) {
        AttackStep s;
        s.attackerId = u.id;
        s.attackerSide = u.side;
        s.targetId = targetId;
        s.attackerX = x;
        s.attackerY = y;
        s.direction = direction;
        s.damage = 7;
        const auto payload = packAttackStep(s);
        applyAttackStep(*world_, payload.data(), payload.size(), 7);
    }
    RemoteServices remote;
};

TEST_F(NetStepTest, StepsWaitBehindTheRunningStepAndTheNewestWaitingOneWins) {
    Unit& u = placeUnit(striker("AFOO"), 10, 10, 2);
    testsupport::FakeUnitFigure& fig = body(u);
    move(u, 11, 10, 9);
    move(u, 12, 10, 9);  // waits
    move(u, 12, 11, 5);  // replaces the waiting one
    EXPECT_EQ(fig.moves, (std::vector<std::pair<int, int>>{{11, 10}}));
    EXPECT_EQ(fig.speeds, (std::vector<int>{9}));
    EXPECT_EQ(u.nextStep.x, 12);
    EXPECT_EQ(u.nextStep.y, 11);

    EXPECT_FALSE(fig.finish());  // the running step ends: the waiting one plays
    EXPECT_EQ(fig.moves.back(), (std::pair{12, 11}));
    EXPECT_EQ(fig.speeds.back(), 5);
    EXPECT_TRUE(u.nextStep.kind == kStepEmpty);

    EXPECT_TRUE(fig.finish());  // nothing waits: the unit stands with empty slots
    EXPECT_TRUE(u.pendingStep.kind == kStepEmpty);
    EXPECT_EQ(u.stepRunning, 0);
    move(u, 13, 11, 9);  // and the next step plays at once
    EXPECT_EQ(fig.moves.back(), (std::pair{13, 11}));
}

TEST_F(NetStepTest, StepsFromOtherMachinesForAnotherSideOrAMissingUnitAreDropped) {
    Unit& u = placeUnit(striker("AFOO"), 10, 10, 2);
    move(2, u.id, 11, 10, 9, 8);  // a machine that does not act for side 2
    move(1, u.id, 11, 10, 9);  // the unit's id under a side that is not its own
    move(2, u.id + 1, 11, 10, 9);
    EXPECT_TRUE(body(u).moves.empty());
    EXPECT_TRUE(u.pendingStep.kind == kStepEmpty);
}

TEST_F(NetStepTest, OneByteTilesResolveNearTheUnit) {
    Unit& u = placeUnit(striker("AFOO"), 10, 10, 2);
    struct Case {
        int fromX, fromY, toX, toY;
    } cases[] = {
        {255, 10, 256, 10},  // across a byte boundary upward
        {256, 300, 255, 299},  // and downward
        {400, 3, 401, 2},
        {2, 0, 1, 0},
        {2, 0, 250, 0},  // tiles are never negative
        {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toX << "," << c.toY);
        u.figure->tileX = static_cast<int16_t>(c.fromX);
        u.figure->tileY = static_cast<int16_t>(c.fromY);
        u.stepRunning = 0;
        move(u, c.toX, c.toY, 9);
        EXPECT_EQ(body(u).moves.back(), (std::pair{c.toX, c.toY}));
    }
    // A target tile within 128 tiles of the unit in any direction.
    for (int target : {73, 100, 199, 327}) {
        EXPECT_EQ(resolveByteTile(target & 0xFF, 200), target) << target;
    }
}

TEST_F(NetStepTest, AttackStepPlacesTheFigureOnceAndOnlyWhereTheUnitIsRemote) {
    Unit& u = placeUnit(striker("AFOO"), 10, 10, 2);
    const Unit& foe = placeUnit(striker("AFOO"), 14, 10, 1);
    testsupport::FakeUnitFigure& fig = body(u);
    attack(u, 12, 10, 6, foe.id);
    EXPECT_EQ(u.figure->tileX, 12);  // put on the attacker's tile first
    EXPECT_EQ(fig.attacks, (std::vector<int>{6}));
    EXPECT_EQ(u.pendingStep.kind, kStepAct);
    EXPECT_EQ(u.pendingStep.damage, 7);
    attack(u, 12, 10, 2, foe.id);  // waits behind the running blow
    EXPECT_EQ(fig.attacks.size(), 1u);
    EXPECT_EQ(u.nextStep.direction, 2);

    // On the controlling machine the order engine started the blow: the step is only recorded
    // for the blow to read, even while a step runs.
    remote.controls = true;
    Unit& own = placeUnit(striker("AFOO"), 20, 20, 2);
    own.stepRunning = 1;
    attack(own, 20, 20, 4, u.id);
    EXPECT_TRUE(body(own).attacks.empty());
    EXPECT_EQ(own.pendingStep.direction, 4);
    EXPECT_EQ(own.current.targetId, u.id);
    EXPECT_TRUE(own.nextStep.kind == kStepEmpty);
}

TEST_F(NetStepTest, OnTheControllerAStepMovesTheFigureUnlessItStandsOnTheTileAlready) {
    remote.controls = true;
    Unit& own = placeUnit(striker("AFOO"), 10, 10, 2);
    testsupport::FakeUnitFigure& fig = body(own);
    own.stepRunning = 1;
    move(own, 11, 10, 9);  // nothing here made this step: the figure goes, at its own speed
    EXPECT_EQ(fig.moves, (std::vector<std::pair<int, int>>{{11, 10}}));
    EXPECT_EQ(fig.speeds, (std::vector<int>{-1}));
    EXPECT_EQ(own.stepRunning, 0);
    EXPECT_TRUE(own.pendingStep.kind == kStepEmpty);
    // The order step moved the figure before sending: its own step moves it no further.
    move(own, 11, 10, 9);
    EXPECT_EQ(fig.moves.size(), 1u);
    EXPECT_EQ(own.stepRunning, 0);
}

TEST_F(NetStepTest, AConversionStartsAtOnceOnTheControllerAndWaitsElsewhere) {
    Unit& u = placeUnit(striker("AFOO"), 10, 10, 2);
    testsupport::FakeUnitFigure& fig = body(u);
    move(u, 11, 10, 9);
    receiveConversionStep(u, 11, 10);  // behind the running move
    EXPECT_EQ(u.nextStep.kind, kStepStop);
    EXPECT_NE(fig.state, kFigureCast);
    EXPECT_FALSE(fig.finish());  // the move ends: the conversion plays
    EXPECT_EQ(fig.state, kFigureCast);
    EXPECT_EQ(u.pendingStep.kind, kStepStop);
    EXPECT_EQ(u.stepRunning, 1);

    // The controlling machine runs no steps: its conversion starts at once, however often.
    remote.controls = true;
    Unit& own = placeUnit(striker("AFOO"), 20, 20, 2);
    for (int i = 0; i < 2; ++i) {
        body(own).state = kFigureStand;
        receiveConversionStep(own, 20, 20);
        EXPECT_EQ(body(own).state, kFigureCast);
        EXPECT_EQ(own.stepRunning, 0);
    }
}

TEST(NetStepRecord, ThirtyBytesWithTheMoveFieldsInPlace) {
    PendingNetStep step;
    step.kind = kStepMove;
    step.x = 300;
    step.y = -2;
    step.value18 = 17;
    step.critKind = 9;
    step.targetY = 1234;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeNetStep(out, step);
    ASSERT_EQ(bytes.size(), kNetStepSize);
    const auto at16 = [&](size_t offset) { return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8); };
    EXPECT_EQ(bytes[0], kStepMove);
    EXPECT_EQ(at16(14), 300);
    EXPECT_EQ(at16(16), -2);
    EXPECT_EQ(at16(18), 17);
    EXPECT_EQ(bytes[24], 9);
    EXPECT_EQ(at16(28), 1234);

    platform::ByteReader in(bytes.data(), bytes.size());
    EXPECT_EQ(readNetStep(in), step);
}

TEST(NetStepRecord, StampsCompareBySignedDifference) {
    struct Case {
        uint32_t stamp, stored;
        bool newer;
    } cases[] = {
        {5, 0, true},  // nothing stored yet
        {1001, 1000, true},
        {1000, 1000, false},
        {999, 1000, false},
        {3, 0xFFFFFFF0u, true},  // the clock wrapped
        {0xFFFFFFF0u, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(stampIsNewer(c.stamp, c.stored), c.newer) << c.stamp << " vs " << c.stored;
}

}  // namespace
