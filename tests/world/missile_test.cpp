// Missiles: step counts and timing, directions, lead, misses, the flight on to the maximum range,
// arcs, the figure-map bookkeeping of a flight, and drawing in both pixel formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/revision.h"
#include "datakit/archive_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "sprite_archive_fixture.h"
#include "support/temp_folder.h"
#include "figure_fixture.h"
#include "gfx/display_fixture.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_stats.h"

using namespace world;
using rules::makeTypeCode;

namespace {

// Every shot here runs against the fixture's own figure map and game clock, both moved on by hand,
// so nothing depends on real time.
class MissileTest : public testsupport::FigureTest {
protected:
    // A missile at a tile from the centre of one tile to another, launched at a tile.
    Missile* tileShot(const char* code, int fromX, int fromY, int toX, int toY, int range = 0) {
        // There is no shooter, so the `true` is needed: it says that fromX and fromY hold a start
        // tile, and with `false` the spawn answers null. The last -1 is the side, which the
        // missile takes over as its sourceSide.
        return pool().spawnMissileAtTile(makeTypeCode(code), nullptr, toX, toY, range, 0, -1, true, fromX, fromY, -1);
    }
    // A standing unit with its army figure at a tile.
    ArmyFigure* standing(testsupport::FakeArmyUnit& fake, int side, int x, int y) {
        fake.side = side;
        return armyAt(fake, "AHSW", x, y);
    }
    // The cast is unchecked, so the figure must be owned by a Unit, as those made by standing()
    // are.
    Unit& unitOf(ArmyFigure* figure) { return *static_cast<Unit*>(figure->owner); }
    // Runs the figure map until the missile leaves it (or the frame limit), the game clock moving
    // on by `frameMs` each frame; the frames it flew.
    int flyOut(Missile* missile, int frameMs, int limit = 400) {
        for (int frame = 1; frame <= limit; ++frame) {
            advance(frameMs);
            map.updateFigures();
            if (!missile->inActiveList) return frame;
        }
        return -1;
    }

    // These are members rather than locals of standing() because the figure it returns keeps
    // pointing to its owner, which unitOf() reads later in the test.
    testsupport::FakeArmyUnit shooterFake_, targetFake_;
};

// The expected counts are density * distance / 4, rounded down and kept between 2 and 80; without
// a density flag it is one step per tile. Density 15 over 22 tiles gives 82, cut to 80, and
// density 6 over 1 tile gives 1, raised to 2. With two density flags set the 6 wins: 6 * 10 / 4 =
// 15, where 15 would give 37.
TEST(MissileRules, StepCountsFollowDensityAndDistance) {
    struct Case {
        uint32_t flags;
        int distance, steps;
    } const cases[] = {
        {0, 5, 5}, {0, 1, 2}, {kMissileDensity15, 22, 80}, {kMissileDensity6, 1, 2},
        {kMissileDensity6, 2, 3}, {kMissileDensity12, 27, 80}, {kMissileDensity6 | kMissileDensity15, 10, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(missileStepCountFor(c.flags, c.distance), c.steps) << c.flags << " " << c.distance;
}

// Directions 0 to 7 go clockwise from north in eighths of a circle, with y growing downwards, so
// (0, -5) is north. Numbers from 8 up lie between two of these: 9 is between 1 and 2, 10 between 2
// and 3, and 15 between 7 and 0. The sixteen are therefore not in angular order, and neighbours
// cannot be found by adding 1.
TEST(MissileRules, DirectionOfVectorSplitsSixteenSectors) {
    struct Case {
        int dx, dy, direction;
    } const cases[] = {
        {0, -5, 0}, {5, 0, 2}, {-5, 0, 6}, {5, -5, 1}, {5, -2, 9}, {5, 2, 10}, {0, 5, 4},
        {-5, 5, 5}, {-5, -5, 7}, {-5, -2, 14}, {-2, -5, 15}, {5, 5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionOfVector(10, 10, 10 + c.dx, 10 + c.dy), c.direction) << c.dx << "," << c.dy;
}

// The percentage is not linear in the difference: 2 above gives 130 but 5 above gives 200. It is
// held at both ends, so -9 gives the same 20 as -7, and 12 the same 300 as 7.
TEST(MissileRules, HeightPercentByLaunchHeightAboveTheTarget) {
    struct Case {
        int difference, percent;
    } const cases[] = {{-9, 20}, {-7, 20}, {-1, 80}, {0, 100}, {2, 130}, {5, 200}, {7, 300}, {12, 300}};
    for (const Case& c : cases) EXPECT_EQ(heightDamagePercentFor(c.difference), c.percent) << c.difference;
}

TEST(MissileRules, MissClassesMoveTheTargetFurtherTheWorseTheRoll) {
    EXPECT_EQ(missClassFor(80, 40, 8, false), 3);
    // The flag alone raises the class by one for the same numbers.
    EXPECT_EQ(missClassFor(80, 40, 8, true), 4);
    const MissDeviation three = missDeviationForClass(3);
    EXPECT_EQ(three.tiles, 1);
    // 32 by 24 pixels is the size of one tile, so the pixel shift of a class agrees with its shift
    // in tiles.
    EXPECT_EQ(three.pixelsX, 32);
    EXPECT_EQ(three.pixelsY, 24);
    EXPECT_EQ(missDeviationForClass(0).tiles, 0);
    EXPECT_EQ(missDeviationForClass(6).tiles, 2);
    // 64 pixels are two tiles, no more than class 6 already moves the target.
    EXPECT_EQ(missDeviationForClass(9).pixelsX, 64);
}

TEST(MissileRules, BreathSoundsAlternateAtMostEveryThreeSeconds) {
    BreathSounds sounds;
    EXPECT_STREQ(sounds.nextSound(100), "DragonBreath0.wav");
    // The gap must be longer than 3000 ms: 3100 - 100 is exactly 3000 and still gets no sound.
    EXPECT_EQ(sounds.nextSound(3100), nullptr);
    // The refused call at 3100 neither restarted the wait nor used up a turn. The time still
    // counts from 100, and the second sound is the next one.
    EXPECT_STREQ(sounds.nextSound(3101), "DragonBreath1.wav");
    EXPECT_STREQ(sounds.nextSound(9000), "DragonBreath0.wav");
    BreathSounds other;  // another machine keeps its own time
    EXPECT_STREQ(other.nextSound(9001), "DragonBreath0.wav");
}

TEST(MissileRules, EarlierRevisionKeepsDefaultsForTwoCodes) {
    EXPECT_EQ(missileCodeSettings(makeTypeCode("EMF8")).flags, 0x90u);
    EXPECT_EQ(missileCodeSettings(makeTypeCode("EMF7")).breath, 1);
    // The revision is global and is read at each call, so the same codes give other settings from
    // here on.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(missileCodeSettings(makeTypeCode("EMF8")).flags, 0u);
    EXPECT_EQ(missileCodeSettings(makeTypeCode("EMF7")).breath, 0);
    EXPECT_EQ(missileCodeSettings(makeTypeCode("EMF6")).breath, 1);
    // This test has no fixture to put the revision back. Left out, the tests that run later in
    // this process would see the earlier settings.
    core::setRevision(core::RevisionId::Current);
}

TEST_F(MissileTest, FixedAndComputedStepCounts) {
    struct Case {
        const char* code;
        int toX, steps;
    } const cases[] = {{"EZZZ", 7, 5}, {"EZZZ", 3, 2}, {"EMM1", 12, 20}, {"EMF1", 12, 8}, {"EMTF", 24, 80}, {"EMA3", 24, 33}};
    // Shots start at column 2, so the distance is toX - 2. EMA3 gets 6 * 22 / 4 = 33 steps and
    // EMTF is cut from 82 to 80. The 20 of EMM1 and the 8 of EMF1 over ten tiles fit none of the
    // densities: these are the fixed counts.
    for (const Case& c : cases) {
        Missile* m = tileShot(c.code, 2, 4, c.toX, 4);
        ASSERT_NE(m, nullptr) << c.code;
        EXPECT_EQ(m->stepCount, c.steps) << c.code;
        pool().releaseByType(m);
    }
}

TEST_F(MissileTest, StepsComeEveryTwentyFiveOrFiftyMilliseconds) {
    for (const auto& [code, interval] : {std::pair{"EMA0", 25}, std::pair{"EMF0", 50}}) {
        Missile* m = tileShot(code, 2, 4, 12, 4);
        ASSERT_NE(m, nullptr);
        m->startFlight();
        std::vector<int> stepAt;
        for (int ms = 1; ms <= 4 * interval; ++ms) {
            // Moving the clock 1 ms at a time shows a step that comes even one millisecond early
            // or late; a larger advance would hide it.
            advance(1);
            const int before = m->currentStep;
            m->tick(core::gameTime());
            if (m->currentStep != before) stepAt.push_back(ms);
        }
        EXPECT_EQ(stepAt, (std::vector<int>{interval, 2 * interval, 3 * interval, 4 * interval})) << code;
        pool().releaseByType(m);
    }
}

TEST_F(MissileTest, AMissMovesTheTargetSidewaysByItsClass) {
    ArmyFigure* shooter = standing(shooterFake_, 0, 2, 10);
    ArmyFigure* target = standing(targetFake_, 1, 10, 10);
    ASSERT_TRUE(shooter && target);
    Unit& archer = unitOf(shooter);
    // The chance is worked out from the same values as the shot itself, so the rolls below keep
    // their distance from it if the units' default stats change.
    const int chance = missileHitChanceFor(archer.combatValue(1), false, true, unitOf(target).moveSpeed(1), 0,
                                           archer.stats.condition);
    struct Case {
        int extra;  // the roll is chance + 40 plus this (odd turns one way, even the other)
        int tileY, pixelDy;
    };
    // The extra point forces the parity, whatever the chance is. A chance of 55 gives rolls of 95
    // (odd) and 96 (even); a chance of 60 gives 101 and 100. The first case is thus the odd roll
    // and the second the even one.
    for (const Case c : {Case{(chance + 40) % 2 ? 0 : 1, 11, 24}, Case{(chance + 40) % 2 ? 1 : 0, 9, -24}}) {
        archer.pendingStep.roll = static_cast<int16_t>(chance + 40 + c.extra);
        Missile* m = pool().spawnMissile(makeTypeCode("EMF0"), shooter, target, 0, 0, -1, false, 0, 0);
        ASSERT_NE(m, nullptr);
        // The distance stays that from shooter to target, columns 2 to 10, and is not measured to
        // the point the miss moved to.
        EXPECT_EQ(m->flightDistance, 8);
        EXPECT_EQ(m->targetTileX, 10);
        EXPECT_EQ(m->targetTileY, c.tileY);
        // The shot flies due east, so a sideways miss changes y and leaves x alone.
        EXPECT_EQ(m->targetPixelX, target->pixelX);
        EXPECT_EQ(m->targetPixelY, target->pixelY + c.pixelDy);
        pool().releaseByType(m);
    }
    // A roll equal to the chance still hits; a miss needs a higher one.
    archer.pendingStep.roll = static_cast<int16_t>(chance);  // a hit goes where it aims
    Missile* hit = pool().spawnMissile(makeTypeCode("EMF0"), shooter, target, 0, 0, -1, false, 0, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->targetTileY, 10);
    EXPECT_EQ(hit->sourceSide, 0);
    // Both bits are in the mask, so this also checks that the air bit is clear for a target on the
    // ground.
    EXPECT_EQ(hit->flags & (kMissileGroundTarget | kMissileAirTarget), kMissileGroundTarget);
}

TEST_F(MissileTest, AMovingTargetIsLedAlongItsDirection) {
    ArmyFigure* shooter = standing(shooterFake_, 0, 2, 10);
    ArmyFigure* target = standing(targetFake_, 1, 10, 10);
    ASSERT_TRUE(shooter && target);
    // The lowest roll hits, so no miss deviation mixes with the lead measured below.
    unitOf(shooter).pendingStep.roll = 0;
    target->state = 1;  // walking
    target->direction = 4;  // south
    const int d = stepDurationForSpeed(unitOf(target).stepSpeed());
    for (const auto& [code, led] : {std::pair{"EMF0", true}, std::pair{"EMM1", false}}) {
        Missile* m = pool().spawnMissile(makeTypeCode(code), shooter, target, 0, 0, -1, false, 0, 0);
        ASSERT_NE(m, nullptr);
        // n is the flight time in milliseconds over the 8 tiles between the two. For EMF0 that is
        // 6 * 8 / 4 = 12 steps of 50 ms, or 600 ms. As d is the time the target needs for one
        // tile, it walks n / d tiles meanwhile.
        const int n = missileStepCountFor(m->flags, 8) * missileStepInterval(m->flags);
        EXPECT_EQ(m->targetTileY, led ? 10 + n / d : 10) << code;
        // Multiplying before dividing keeps the part of a tile that the tile count drops: with n =
        // 600 and d = 400 the tile moves by 1 but the pixels by 36.
        EXPECT_EQ(m->targetPixelY, target->pixelY + (led ? n * 24 / d : 0)) << code;
        EXPECT_EQ(m->targetTileX, 10) << code;
        pool().releaseByType(m);
    }
}

TEST_F(MissileTest, MaximumRangeFliesOnAlongTheSameLine) {
    Missile* straight = tileShot("EMA3", 2, 10, 6, 10, 10);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->flightDistance, 10);
    // The line is stretched by range over distance, 10 / 4 = 2.5, so the 4 columns become 10 and
    // the target 2 + 10 = 12. Cut to 2, the factor would give 2 + 8 = 10.
    EXPECT_EQ(straight->targetTileX, 12);  // an integer 10 / 4 would stop at 10
    EXPECT_EQ(straight->targetTileY, 10);
    const MissileStep& last = straight->path[straight->stepCount - 1];
    EXPECT_EQ(last.pixelX, 12 * 32 + 16);
    EXPECT_EQ(last.pixelY, straight->launchPixelY);

    Missile* slanted = tileShot("EMA3", 2, 2, 5, 6, 10);  // 3 by 4: five tiles
    ASSERT_NE(slanted, nullptr);
    const int dx = slanted->targetPixelX - slanted->launchPixelX, dy = slanted->targetPixelY - slanted->launchPixelY;
    // The range is twice the distance of 5, so both legs double and the slope stays the same: 3 by
    // 4 tiles become 6 by 8, which puts the target on (8, 10).
    EXPECT_EQ(dx, 2 * 3 * 32);
    EXPECT_EQ(dy, 2 * 4 * 24);
    EXPECT_EQ(slanted->targetTileX, 8);
    EXPECT_EQ(slanted->targetTileY, 10);

    Missile* near = tileShot("EMA3", 2, 2, 30, 2, 10);  // beyond the range already: unchanged
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->targetTileX, 30);
    Missile* edge = tileShot("EMA3", 28, 2, 30, 2, 10);  // pushed past the map's edge: clamped
    ASSERT_NE(edge, nullptr);
    // Unclamped, the target would be column 28 + 10 = 38. The steps are checked as well as the
    // target, since a path cut only at its end could still leave the map on the way.
    EXPECT_EQ(edge->targetTileX, services.width - 1);
    for (int i = 0; i < edge->stepCount; ++i) EXPECT_LT(edge->path[i].tileX, services.width) << i;
}

TEST_F(MissileTest, LowArcRisesHoldsAndFalls) {
    Missile* m = tileShot("EMA5", 2, 10, 12, 10);  // ten tiles at density 4: ten steps
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->stepCount, 10);
    std::vector<int> offsets;  // above the straight line, per step
    // Launch and target share a row, so the straight line is level and the launch height can stand
    // for it at each step.
    for (int i = 0; i < 10; ++i) offsets.push_back(m->launchPixelY - m->path[i].pixelY);
    // The arc changes in pairs of steps: up 8, 8, 4, 4, then level for two, then down 4, 4, 8, 8,
    // so the last step is back on the line.
    EXPECT_EQ(offsets, (std::vector<int>{8, 16, 20, 24, 24, 24, 20, 16, 8, 0}));
    std::vector<int> elevations;
    for (int i = 0; i < 10; ++i) elevations.push_back(m->path[i].elevation);
    // Elevation follows the step and not the pixel height: an offset of 16 has elevation 0 on the
    // way up (step 1) and 1 on the way down (step 7).
    EXPECT_EQ(elevations, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(MissileTest, HighAndVeryHighArcsClimbHigher) {
    Missile* high = tileShot("EMA0", 2, 10, 12, 10);
    ASSERT_NE(high, nullptr);
    ASSERT_EQ(high->stepCount, 10);
    std::vector<int> elevations;
    for (int i = 0; i < 10; ++i) elevations.push_back(high->path[i].elevation);
    EXPECT_EQ(elevations, (std::vector<int>{1, 1, 2, 2, 3, 3, 2, 2, 1, 1}));
    EXPECT_EQ(high->launchPixelY - high->path[4].pixelY, 48);  // 16 + 16 + 8 + 8

    Missile* veryHigh = tileShot("EMTF", 2, 10, 16, 10);  // density 15 over 14 tiles: 52 steps
    ASSERT_NE(veryHigh, nullptr);
    const int n = veryHigh->stepCount;
    // 15 * 14 / 4 is 52.5, rounded down.
    ASSERT_EQ(n, 52);
    EXPECT_EQ(veryHigh->path[0].elevation, 2);
    EXPECT_EQ(veryHigh->path[n / 2].elevation, 6);
    EXPECT_EQ(veryHigh->path[n - 2].elevation, 2);
    // The very high arc ends at elevation 1 although it starts at 2, so its two ends are not
    // mirror images.
    EXPECT_EQ(veryHigh->path[n - 1].elevation, 1);
    int highest = 0;
    for (int i = 0; i < n; ++i) highest = std::max(highest, veryHigh->launchPixelY - veryHigh->path[i].pixelY);
    EXPECT_GT(highest, 48 * 2);
}

TEST_F(MissileTest, AFlightWalksTheRowsAndLeavesTheMap) {
    Missile* m = tileShot("EMF0", 2, 2, 8, 14);  // density 6 over 13 tiles
    ASSERT_NE(m, nullptr);
    m->startFlight();
    ASSERT_TRUE(m->inRow);
    EXPECT_EQ(m->tileX, m->path[0].tileX);
    EXPECT_EQ(m->tileY, m->path[0].tileY);
    std::vector<int> rows;
    for (int i = 0; i < 200 && m->inActiveList; ++i) {
        advance(50);
        map.updateFigures();
        // The update may just have ended the flight and given the missile back to the pool, so its
        // step must not be compared any more.
        if (!m->inActiveList) break;
        const MissileStep& step = m->shownStep();
        EXPECT_EQ(m->tileY, step.tileY);
        // The tile and the row the map files the missile under must move together; a stale row
        // would leave it listed where it no longer is.
        EXPECT_EQ(m->rowIndex, step.tileY);
        EXPECT_EQ(m->depth(), step.tileY * 24 + 12);
        if (rows.empty() || rows.back() != m->tileY) rows.push_back(m->tileY);
    }
    EXPECT_FALSE(m->inActiveList);
    EXPECT_FALSE(m->inRow);
    EXPECT_EQ(pool().missiles.used(), 0);
    // Rows 2 to 14 are thirteen. The bound is lower than that because the rows are sampled only
    // once a frame.
    EXPECT_GE(rows.size(), 10u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

TEST_F(MissileTest, DepthStaysOnTheLastStepWhileLingering) {
    Missile* m = tileShot("EMF0", 2, 2, 4, 8);  // lingers five steps
    ASSERT_NE(m, nullptr);
    m->startFlight();
    const int lastRow = m->path[m->stepCount - 1].tileY;
    for (int i = 0; i < m->stepCount + 3; ++i) {
        advance(50);
        m->tick(core::gameTime());
    }
    // This makes sure the flight is really past its end, where the current step no longer names a
    // step of the path.
    ASSERT_GT(m->currentStep, m->stepCount);
    EXPECT_EQ(m->depth(), lastRow * 24 + 12);
    m->stepCount = 3;  // a strike ended the flight early
    // With three steps the last index is 2, so a current step of 3 is already one too far and
    // depth() has to fall back to path[2].
    m->currentStep = 3;
    EXPECT_EQ(m->depth(), m->path[2].tileY * 24 + 12);
}

TEST_F(MissileTest, MissilesWithoutAShooterHaveNoSide) {
    Missile* m = pool().spawnMissileAtTile(makeTypeCode("EMA0"), nullptr, 8, 8, 0, 0, -1, false, 0, 0, -1);
    EXPECT_EQ(m, nullptr);  // neither a shooter nor a start tile
    Missile* fromTile = tileShot("EMA0", 2, 2, 8, 8);
    ASSERT_NE(fromTile, nullptr);
    EXPECT_EQ(fromTile->sourceSide, -1);
    // Without a shooter to take a height from, a missile from a start tile is launched at height
    // 3.
    EXPECT_EQ(fromTile->launchHeight, 3);
    Missile* sided = pool().spawnMissileAtTile(makeTypeCode("EMA0"), nullptr, 8, 8, 0, 0, -1, true, 1, 1, 4);
    ASSERT_NE(sided, nullptr);
    EXPECT_EQ(sided->sourceSide, 4);
}

TEST_F(MissileTest, AStruckObjectLeavingTheWorldIsForgotten) {
    ArmyFigure* shooter = standing(shooterFake_, 0, 2, 10);
    ArmyFigure* target = standing(targetFake_, 1, 10, 10);
    ASSERT_TRUE(shooter && target);
    Missile* m = pool().spawnMissile(makeTypeCode("EMA0"), shooter, target, 0, 0, -1, false, 0, 0);
    ASSERT_NE(m, nullptr);
    m->startFlight();
    m->lastHit = target->owner;
    // Each pointer is cleared by the removal of its own figure: losing the target must leave the
    // shooter in place, and the other way round.
    map.deleteFigure(target);
    EXPECT_EQ(m->lastHit, nullptr);
    EXPECT_EQ(m->source, shooter);
    map.deleteFigure(shooter);
    EXPECT_EQ(m->source, nullptr);
}

TEST_F(MissileTest, PoolHoldsThreeHundredMissiles) {
    std::vector<Missile*> all;
    // The spawn answers null once the pool is full, which ends the loop.
    for (Missile* m; (m = tileShot("EMA0", 2, 2, 8, 8));) all.push_back(m);
    EXPECT_EQ(all.size(), 300u);
    pool().releaseByType(all[17]);
    // The pool was full, so the slot just released is the only free one and the new missile must
    // get the same address.
    EXPECT_EQ(tileShot("EMA0", 2, 2, 8, 8), all[17]);
}

TEST_F(MissileTest, HeadAndTailAreDrawnAtTheirSteps) {
    services.addAnimation("EMA2", 7, {{0, {1, {-4, -4, 8, 8}}}});
    Missile* m = tileShot("EMA2", 2, 2, 12, 2);  // three head frames, five tail images
    ASSERT_NE(m, nullptr);
    m->startFlight();
    for (int i = 0; i < 4; ++i) {
        advance(25);
        m->tick(core::gameTime());
    }
    ASSERT_EQ(m->currentStep, 4);
    services.sprites.clear();
    m->draw(nullptr);
    ASSERT_EQ(services.sprites.size(), 5u);  // the head and the four steps behind it
    const SpriteDrawCall& head = services.sprites[0];
    EXPECT_EQ(head.animation, 7);
    EXPECT_EQ(head.x, m->path[4].pixelX);
    EXPECT_EQ(head.y, m->path[4].pixelY);
    // The head runs through its three frames by step number, so step 4 shows frame 1.
    EXPECT_EQ(head.frame, 4 % 3);
    EXPECT_EQ(head.direction, m->path[4].frame);
    for (int j = 0; j < 4; ++j) {
        const SpriteDrawCall& tail = services.sprites[1 + j];
        // The tail runs backwards from the step behind the head: image j sits at step 3 - j and
        // uses frame 3 + j, after the three head frames. Only four of the five tail images appear,
        // as there is no step before 0.
        EXPECT_EQ(tail.x, m->path[3 - j].pixelX) << j;
        EXPECT_EQ(tail.frame, 3 + j) << j;
        EXPECT_EQ(tail.action, 0);
    }
    EXPECT_TRUE(m->everSeen);

    Missile* dummy = tileShot("EDUM", 2, 2, 12, 2);
    Missile* breath = tileShot("EMF1", 2, 2, 12, 2);
    ASSERT_TRUE(dummy && breath);
    services.sprites.clear();
    dummy->draw(nullptr);
    breath->draw(nullptr);
    EXPECT_TRUE(services.sprites.empty());
}

// Lightning drawn on a real back buffer, in both pixel formats.
class MissileLightning : public testsupport::FigureTest,
                         public ::testing::WithParamInterface<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        testsupport::FigureTest::SetUp();
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 16, 16)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        harness.fillGraphic(0, 0);
        // Lightning is drawn straight onto the display found through this global, not through the
        // recorded sprite calls.
        core::appGlobals().display = harness.display.get();
    }
    void TearDown() override {
        // The harness owns the display and dies with the fixture, so the global must let go of it
        // first.
        core::appGlobals().display = nullptr;
        testsupport::FigureTest::TearDown();
    }
    gfxtest::DisplayHarness harness;
};

TEST_P(MissileLightning, BoltsAreDrawnAsLinesInTheirColours) {
    Missile* m = pool().spawnMissileAtTile(makeTypeCode("EMM1"), nullptr, 10, 3, 0, 0, -1, true, 2, 3, 0);
    ASSERT_NE(m, nullptr);
    m->startFlight();
    // Lightning sorts by the top edge of its row, without the 12 pixels to the tile's centre that
    // other missiles add.
    EXPECT_EQ(m->depth(), 3 * 24);
    const LightningBolt& bolt = m->bolts[0];
    EXPECT_EQ(bolt.red, 250);
    EXPECT_EQ(m->bolts[4].blue, 50);
    for (int i = 0; i < m->stepCount; ++i) {  // every point within its jitter of its step
        EXPECT_LE(std::abs(bolt.x[i] - m->path[i].pixelX), 5) << i;
        EXPECT_LE(std::abs(bolt.y[i] - m->path[i].pixelY), 5) << i;
    }
    m->draw(nullptr);
    const bool rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
    // Red takes the top five bits in both formats, from bit 10 in 555 and from bit 11 in 565. A
    // red of 250 comes down to 250 / 8 = 31, the largest value five bits hold.
    const int redShift = rgb555 ? 10 : 11;
    int lit = 0, ownColour = 0;
    // The window holds the whole bolt: it runs from x = 80 to x = 336 around y = 84.
    for (int x = 0; x < 400; ++x) {
        for (int y = 40; y < 120; ++y) {
            const uint16_t p = harness.backPixel(x, y);
            if (p != 0) ++lit;
            if ((p >> redShift & 31) == 31) ++ownColour;
        }
    }
    EXPECT_GT(ownColour, 0);  // bolts 0 and 1 drawn solid, red at full strength
    EXPECT_GT(lit, 8 * 32 * 2);  // eight tiles long, several lines wide
    // The two tile centres are 8 * 32 pixels apart; one tile less leaves room for the jitter and
    // the first step.
    EXPECT_GE(m->screenRect.width, 7 * 32);
    EXPECT_EQ(m->hitRect.width, m->screenRect.width);
}

// The demo's missile and impact sprites as the figures read them through the main sprite set.
using DemoMissileSprites = testsupport::SpriteArchiveTest;

TEST_F(DemoMissileSprites, ArrowsPointTheirWayInSixteenDirections) {
    std::vector<datakit::ArchiveEntrySource> entries = datakit::demoMissileSpriteEntries("EMA0");
    for (auto& entry : datakit::demoImpactSpriteEntries("EMX1")) entries.push_back(entry);
    ASSERT_TRUE(datakit::writeArchive(folder_ / "Fx.xcr", entries));
    ASSERT_GE(archives_.openArchive("Fx.xcr", false, true), 0);
    gfx::SpriteSet& set = gfx::createMainSpriteSet(100, 4000000);
    // The count comes first and makes room for the two animations registered below as numbers 0
    // and 1.
    set.addAnimationCount(3, 2);
    set.registerAnimation(3, 0, gfx::spriteCode("EMA0"), "Fx.xcr");
    set.registerAnimation(3, 1, gfx::spriteCode("EMX1"), "Fx.xcr");
    FigureServices& services = figureServices();
    const int arrow = services.findAnimation(makeTypeCode("EMA0"));
    const int blast = services.findAnimation(makeTypeCode("EMX1"));
    ASSERT_GE(arrow, 0);
    ASSERT_GE(blast, 0);
    EXPECT_EQ(services.actionInfo(arrow, 0).frames, 6);  // the head and five tail images
    EXPECT_EQ(services.actionInfo(blast, 0).frames, 8);
    // The head lies ahead of the centre in the direction of flight.
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 2, 0, 9, 0, false));
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 2, 0, 10, 0, false));
    // The same point lies behind the centre for a westward arrow, so a sprite set with mixed-up
    // directions would fail here.
    EXPECT_FALSE(services.spriteHitTest(arrow, 0, 6, 0, 10, 0, false));
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 6, 0, -9, 0, false));
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 0, 0, 0, -9, false));
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 15, 0, 0, 0, false));  // the last row exists
    EXPECT_TRUE(services.spriteHitTest(arrow, 0, 2, 5, 1, 0, false));  // the shortest tail image
    // The last tail image reaches the centre but not 5 pixels from it, unlike the head, which is
    // hit at 9 and 10.
    EXPECT_FALSE(services.spriteHitTest(arrow, 0, 2, 5, 5, 0, false));
    EXPECT_TRUE(services.spriteHitTest(blast, 0, 0, 7, 0, 0, false));
}

// The lightning tests run once for each device case listed here; without this line they would have
// no parameters to run with.
INSTANTIATE_TEST_SUITE_P(Formats, MissileLightning, ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

}  // namespace
