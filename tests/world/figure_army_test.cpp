// The army figure: walk step lists with turns, ratios and heights, the tick that plays them,
// dying, the saved record, the recorded draw calls and the move step command.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "ascii_map.h"
#include "core/dice.h"
#include "figure_fixture.h"
#include "platform/byte_io.h"
#include "rules/research.h"
#include "world/feature.h"
#include "world/game_services.h"
#include "world/unit.h"
#include "world/unit_services.h"

using namespace world;

namespace {

// Gives each test a fake unit and an animation set numbered 5 whose actions are 0 stand, 1 walk, 2
// attack and 3 die. A test places a figure and starts an action, which fills the figure's step
// list; it then either reads the entries directly or moves the clock and updates the map until the
// figure stands again. Figures made by place() share the one fake unit, so a changed speed, side
// or flag reaches all of them.
class ArmyFigureTest : public testsupport::FigureTest {
protected:
    // The base fixture is set up first, then the animation. The first number of an action is its
    // frame count (1, 8, 6 and 5), and the expected step counts in the tests rest on these.
    void SetUp() override {
        FigureTest::SetUp();
        FigureActionInfo stand{1, {-16, -40, 32, 48}, 0, 1, 20, 30};
        FigureActionInfo walk{8, {-16, -40, 32, 48}, 0, 1, 20, 30};
        FigureActionInfo attack{6, {-20, -40, 40, 48}, 3, 1, 20, 30};
        FigureActionInfo die{5, {-20, -30, 40, 40}, 0, 1, 20, 30};
        services.addAnimation("AHSW", 5, {{0, stand}, {1, walk}, {2, attack}, {3, die}});
        fake.type.deathKind = 2;
    }
    // Returns the figure even when the check fails, since gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    ArmyFigure* place(int x = 5, int y = 10) {
        ArmyFigure* f = armyAt(fake, "AHSW", x, y);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Runs figure updates every 16 ms until the figure stands again (or a limit); the game time
    // at which it stopped.
    int32_t runUntilStanding(ArmyFigure* f, int limitMs = 5000) {
        // Ends at the limit as well, without an error, so a caller that must know the figure
        // really stopped has to check its state. The returned time can be up to one 16 ms update
        // late.
        for (int t = 0; t < limitMs && f->animating; t += 16) {
            advance(16);
            map.updateFigures();
        }
        return core::gameTime();
    }
    static int sumDx(const ArmyFigure* f) {
        int s = 0;
        // lastStep is the index of the last entry and not a count, hence the "<=".
        for (int i = 0; i <= f->lastStep; ++i) s += f->steps[i].dx;
        return s;
    }

    testsupport::FakeArmyUnit fake;
};

TEST(ArmyDirection, StepDirections) {
    struct Case {
        int x, y, direction;
    };
    // Directions run clockwise from 0 at north: 2 is east, 4 south, 6 west, and odd numbers are
    // the diagonals. A step onto the same tile has no direction and gives 4.
    const Case cases[] = {{5, 6, 4}, {5, 4, 0}, {5, 5, 4}, {6, 5, 2}, {4, 5, 6}, {6, 4, 1}, {6, 6, 3}, {4, 6, 5}, {4, 4, 7}};
    for (const Case& c : cases) EXPECT_EQ(ArmyFigure::directionOfStep(5, 5, c.x, c.y), c.direction) << c.x << "," << c.y;
}

TEST_F(ArmyFigureTest, OneTileEastTakesTheStepDurationAndEndsOnTheTileCentre) {
    ArmyFigure* f = place();
    fake.speed = 10;  // 430 ms
    const int32_t start = core::gameTime();
    f->startMove(6, 10, 0);
    // Eight walk frames fill entries 0 to 7 and a closing entry follows at index 8.
    EXPECT_EQ(f->lastStep, 8);
    EXPECT_EQ(f->steps[8].dx, 0);  // the last entry has delta 0
    // The deltas must add up to one tile width of 32 pixels, or the figure would stop beside the
    // tile centre.
    EXPECT_EQ(sumDx(f), 32);
    // Tile and row list change when the move starts, while the pixel position follows over the
    // steps. Code that looks figures up by row thus finds a walking figure at its destination.
    EXPECT_EQ(f->tileX, 6);  // the tile changes at once
    EXPECT_EQ(f->direction, 2);
    EXPECT_EQ(map.firstFigureInRow(10), f);
    const int32_t end = runUntilStanding(f);
    EXPECT_EQ(f->pixelX, 6 * 32 + 16);
    EXPECT_EQ(f->pixelY, 10 * 24 + 12);
    EXPECT_EQ(f->state, 0);
    // The whole move counts as one order step for the unit, however many updates it took.
    EXPECT_EQ(fake.orderSteps, 1);
    // The slack is one update of 16 ms plus one walk entry of 430 / 8 = 53 ms, 69 ms together.
    EXPECT_NEAR(end - start, 430, 16 + 430 / 8);
}

TEST_F(ArmyFigureTest, TurnEntriesComeFirstAndAHalfTurnGoesAnticlockwise) {
    fake.type.flags = kTurnBeforeWalk;
    struct Case {
        int toX, toY;
        std::vector<std::pair<int, int>> turn;  // (direction, frame)
    };
    // Frame 1 is the half-way view between its direction and the next one clockwise, so (7, 1)
    // lies between 7 and 0. A turn over n directions has 2n - 1 entries: a half turn 7, a quarter
    // turn 3. The final full direction is left out because the walk itself shows it.
    const Case cases[] = {
        {5, 11, {{7, 1}, {7, 0}, {6, 1}, {6, 0}, {5, 1}, {5, 0}, {4, 1}}},  // north to south
        {6, 10, {{0, 1}, {1, 0}, {1, 1}}},                                  // north to east
        {5, 9, {}},                                                         // no turn
        {4, 10, {{7, 1}, {7, 0}, {6, 1}}},                                  // north to west
    };
    for (const Case& c : cases) {
        ArmyFigure* f = place();
        f->startMove(c.toX, c.toY, 0);
        const int turns = static_cast<int>(c.turn.size());
        // Turn entries are put in front and move the eight walk entries and the closing one back
        // by their number.
        EXPECT_EQ(f->lastStep, turns + 8) << c.toX << "," << c.toY;
        for (int i = 0; i < turns; ++i) {
            EXPECT_EQ(f->steps[i].direction, c.turn[static_cast<size_t>(i)].first) << i;
            EXPECT_EQ(f->steps[i].frame, c.turn[static_cast<size_t>(i)].second) << i;
            // While turning the figure shows its standing action and does not move.
            EXPECT_EQ(f->steps[i].action, 0) << i;
            EXPECT_EQ(f->steps[i].dx, 0) << i;
        }
        // The next case needs a new figure, since this one has moved and no longer faces north.
        map.deleteFigure(f);
    }
}

TEST_F(ArmyFigureTest, HeightsChangeTheSpeedWithinItsRange) {
    struct Case {
        int speed, here, there, duration;
    };
    // Speed 5 going up three levels takes 1200 ms, speed 28 going down three takes 235 ms, and
    // speed 10 on level ground takes the 430 ms of the plain move.
    const Case cases[] = {{5, 0, 3, 1200}, {28, 3, 0, 235}, {10, 0, 0, 430}};
    for (const Case& c : cases) {
        fake.speed = c.speed;
        services.heights[{5, 10}] = c.here;
        services.heights[{6, 10}] = c.there;
        ArmyFigure* f = place();
        const int32_t now = core::gameTime();
        f->startMove(6, 10, 0);
        // The duration is split into eight equal whole parts and the remainder is lost: 235 / 8 =
        // 29, so the last entry comes at 232 ms; 430 gives 424.
        EXPECT_EQ(f->steps[f->lastStep].time - now, c.duration / 8 * 8) << c.speed;
        map.deleteFigure(f);
    }
}

TEST_F(ArmyFigureTest, CountsAndWeightsFromDataStayWithinTheStepList) {
    // 100 walk frames at a ratio of 3:1, then ratios and weights of zero.
    services.actions[{5, 1}].frames = 100;
    // Frame count and ratio together ask for far more entries than the list holds, and the half
    // turn takes seven of them beforehand.
    fake.type.walkRatioStraight[0] = 3;
    fake.type.flags = kTurnBeforeWalk;
    ArmyFigure* f = place();
    f->jitterOnMove = 1;
    f->startMove(5, 11, 0);  // a half turn first: 7 entries
    EXPECT_EQ(f->lastStep, kArmyStepCount - 1);
    int dy = 0;
    for (int i = 0; i <= f->lastStep; ++i) dy += f->steps[i].dy;
    // Even with the list cut at its last entry the deltas add up to a full tile height of 24, so
    // the figure still arrives.
    EXPECT_EQ(dy, 24);
    map.deleteFigure(f);

    fake.type.flags = 0;
    // With both parts of the ratio zero the move must neither divide by zero nor end up without
    // steps; it comes out as the ordinary eight frames.
    fake.type.walkRatioStraight[0] = 0;
    fake.type.walkRatioStraight[1] = 0;
    services.actions[{5, 1}].frames = 8;
    ArmyFigure* g = place();
    g->startMove(6, 10, 0);
    EXPECT_EQ(g->lastStep, 8);
    EXPECT_EQ(sumDx(g), 32);
    runUntilStanding(g);
    EXPECT_EQ(g->pixelX, 6 * 32 + 16);
}

TEST_F(ArmyFigureTest, AWalkOnContinuesTheCycleAndAStartTakesTheStartFrameTable) {
    fake.next = [](int) { return false; };  // the order goes on
    ArmyFigure* f = place();
    f->startMove(6, 10, 0);
    EXPECT_EQ(f->steps[0].frame, 0);  // first entry of the start frame table
    // The figure has not stood still since the first move, so the second one counts as walking on
    // and takes the frame after this one, 5 + 1 = 6, instead of the start table.
    f->frame = 5;
    f->startMove(7, 10, 0);  // walking on
    EXPECT_EQ(f->steps[0].frame, 6);
}

TEST_F(ArmyFigureTest, DyingHoldsTheCorpseAndShowsTheEffectAboveIt) {
    ArmyFigure* f = place(5, 10);
    const int32_t start = core::gameTime();
    f->startDying(-1);
    // Five frames fill entries 0 to 4, entry 5 holds the corpse and entry 6 closes the list.
    EXPECT_EQ(f->lastStep, 6);
    // Entry 5 would be due at 5 x 100 = 500 ms; the hold adds 30000.
    EXPECT_EQ(f->steps[5].time - start, 30500);
    EXPECT_EQ(f->steps[4].frame, 4);
    EXPECT_EQ(f->steps[5].frame, 4);
    EXPECT_EQ(services.decals.size(), 3u);
    EXPECT_EQ(services.decals[0].kind, 20);
    // Half-way through the frames the corpse goes 4 rows up.
    advance(300);
    map.updateFigures();
    // The tile row goes from 10 to 6 but the pixel position stays, so the corpse does not move on
    // the screen. Anything that derives one from the other would go wrong for a dying figure.
    EXPECT_EQ(f->tileY, 6);
    EXPECT_EQ(f->pixelY, 10 * 24 + 12);
    // It stays until its last frame has been held for 30 s.
    advance(29000);
    map.updateFigures();
    // 300 + 29000 = 29300 ms have passed, still short of 30500.
    EXPECT_TRUE(f->inRow);
    // The unit must count as dead by the time the hold ends; the next advance reaches 30600 ms,
    // and the update then takes the figure off the map.
    fake.isDead = true;
    fake.hp = 0;
    advance(1300);
    map.updateFigures();
    EXPECT_FALSE(f->inRow);
    // The effect lies two rows above the corpse's row 6 and stays on the map after the corpse has
    // gone.
    Figure* effect = map.firstFigureInRow(4);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type, kAnimatedEffect);
    EXPECT_EQ(effect->code, rules::makeTypeCode("EDTH"));
}

TEST_F(ArmyFigureTest, SavedRecordRoundTrip) {
    ArmyFigure* f = place(7, 3);
    f->direction = 3;
    f->frame = 2;
    f->state = 2;
    f->flashPalette = 2;
    f->flashEnd = 12345;
    f->everSeen = 1;
    f->sightRadius = 12;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(f->save(out));
    // The figure's chunk, then its unit's record.
    ASSERT_GT(bytes.size(), kArmyFigureChunkSize);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SDSA");
    EXPECT_EQ(std::string(bytes.begin() + kArmyFigureChunkSize, bytes.begin() + kArmyFigureChunkSize + 4), "SDAA");
    platform::ByteReader in(bytes.data(), bytes.size());
    ArmyFigureRecord record;
    ASSERT_TRUE(readArmyFigureRecord(in, record));
    EXPECT_EQ(record.code, rules::makeTypeCode("AHSW"));
    EXPECT_EQ(record.pixelX, 7 * 32 + 16);
    EXPECT_EQ(record.pixelY, 3 * 24 + 12);
    EXPECT_EQ(record.stats[1], 8);
    EXPECT_EQ(record.frame, 2);
    EXPECT_EQ(record.state, 2);
    EXPECT_EQ(record.sightRadius, 12);
    EXPECT_EQ(record.serial, f->serial);
    EXPECT_EQ(record.flashEnd, 12345);

    // A second figure, at another place and with fresh values, takes the record, so what is found
    // in it afterwards can come from the record alone.
    ArmyFigure* g = place(1, 1);
    record.state = 4;  // a saved idle action comes back standing
    g->restoreArmyFigure(record);
    EXPECT_EQ(g->direction, 3);
    EXPECT_EQ(g->state, 0);
    // The record held frame 2. The frame is dropped together with the idle action, as it would
    // make no sense for the standing one.
    EXPECT_EQ(g->frame, 0);
    EXPECT_EQ(g->flashPalette, 2);
    EXPECT_EQ(g->sightRadius, 12);

    // A neutral unit is saved standing at frame 0; a short or mislabelled record is refused.
    fake.side = kNeutralSide;
    // The writer appends to this vector, so emptying it lets the same writer begin a new record.
    bytes.clear();
    ASSERT_TRUE(f->save(out));
    platform::ByteReader neutral(bytes.data(), bytes.size());
    ASSERT_TRUE(readArmyFigureRecord(neutral, record));
    // The figure itself still has frame 2 and state 2; the zeros are made while saving.
    EXPECT_EQ(record.frame, 0);
    EXPECT_EQ(record.state, 0);
    // One byte less than the chunk is enough for the reader to refuse it.
    platform::ByteReader shortRecord(bytes.data(), kArmyFigureChunkSize - 1);
    EXPECT_FALSE(readArmyFigureRecord(shortRecord, record));
    bytes[0] = 'X';
    platform::ByteReader wrongTag(bytes.data(), bytes.size());
    EXPECT_FALSE(readArmyFigureRecord(wrongTag, record));

    bytes.clear();
    f->writeScenarioRecord(out);
    EXPECT_EQ(bytes.size(), kArmyScenarioRecordSize);
}

TEST_F(ArmyFigureTest, DrawRecordsMarkerBarsAndSprite) {
    ArmyFigure* f = place(5, 10);
    // The marker and the bar are drawn for a selected figure.
    f->owner->selected = 1;
    fake.hp = 5;
    f->direction = 6;
    f->frame = 0;
    f->draw(nullptr);
    ASSERT_EQ(services.blits.size(), 2u);
    const auto& marker = services.blits[0];
    EXPECT_EQ(marker.graphic, 102);
    EXPECT_EQ(marker.sy, 33);  // own size class 1 at level 0
    EXPECT_EQ(marker.w, 65);
    // The marker starts 20 pixels left of the figure: 176 - 20 = 156.
    EXPECT_EQ(marker.x, 5 * 32 + 16 - 20);
    const auto& bar = services.blits[1];
    EXPECT_EQ(bar.sx, 97);
    // In whole numbers 5 x 15 / 10 is 7, so the level is 8. A bar picture is 7 pixels high, which
    // puts level 8 at row 56 of the graphic.
    EXPECT_EQ(bar.sy, 7 * 8);  // health level 15 - 5 x 15 / 10
    ASSERT_EQ(services.sprites.size(), 1u);
    EXPECT_EQ(services.sprites[0].animation, 5);
    EXPECT_EQ(services.sprites[0].direction, 6);
    EXPECT_EQ(services.sprites[0].x, 5 * 32 + 16);
    EXPECT_EQ(services.sprites[0].colourSide, 0);

    // Group digit, progress bar of a timed action (a third elapsed) and status icon.
    services.blits.clear();
    services.sprites.clear();
    fake.group = 3;
    // 100 of 300 ms have passed and a full bar is 30 wide, so the third fill is 10 wide.
    fake.actionStart = core::gameTime() - 100;
    fake.actionEnd = core::gameTime() + 200;
    fake.icon = 6;
    f->draw(nullptr);
    ASSERT_EQ(services.blits.size(), 3u);
    // The group digit is drawn before the marker and bar, so their places in the list move up by
    // one.
    EXPECT_EQ(services.blits[0].graphic, 321);
    EXPECT_EQ(services.blits[0].sx, 175);
    // 176 - 20 + 65 - 5 = 216.
    EXPECT_EQ(services.blits[0].x, 5 * 32 + 16 - 20 + 65 - 5);  // the marker's bottom-right corner
    ASSERT_EQ(services.fills.size(), 3u);
    EXPECT_EQ(services.fills[2][2], 10);
    ASSERT_EQ(services.sprites.size(), 2u);
    EXPECT_EQ(services.sprites[1].frame, 6);
    EXPECT_EQ(services.sprites[1].x, 5 * 32 + 16 - 30);
    // A timed action of no length shows complete.
    fake.actionStart = fake.actionEnd = core::gameTime();
    services.fills.clear();
    f->draw(nullptr);
    EXPECT_EQ(services.fills[2][2], 30);
    // A value of -1 switches off the group digit, the timed action and the icon for the draws that
    // follow.
    fake.group = -1;
    fake.actionEnd = -1;
    fake.icon = -1;
    // Keeps one sprite as a base: the next draw brings the count to 2, and the hidden figure at
    // the end must leave it at 2.
    services.sprites.resize(1);

    // No maximum hit points: no marker, no bars, no division.
    fake.maxHp = 0;
    services.blits.clear();
    f->draw(nullptr);
    EXPECT_TRUE(services.blits.empty());
    // The sprite itself is still drawn; a missing maximum takes away just the marker and the bars.
    EXPECT_EQ(services.sprites.size(), 2u);
    // A figure not seen under fog of war is not drawn.
    services.fog = true;
    f->seen = 0;
    f->draw(nullptr);
    EXPECT_EQ(services.sprites.size(), 2u);
}

TEST_F(ArmyFigureTest, MoveStepCommandPacksSideAndClampedSpeed) {
    ArmyFigure* f = place();
    fake.side = 3;
    fake.speed = 40;
    fake.id = 0x1234;
    f->sendMoveStep(6, 200);
    ASSERT_EQ(services.commands.size(), 1u);
    EXPECT_EQ(services.commands[0].code, kMoveStepCommand);
    // The side takes the low three bits and the speed the five above. Speed 40 is cut to 30,
    // giving 3 + 240 = 243; uncut, 40 x 8 = 320 would not fit the byte. The unit's id follows low
    // byte first, then the two arguments as they were passed.
    EXPECT_EQ(services.commands[0].payload, (std::vector<uint8_t>{3 | 30 << 3, 0x34, 0x12, 6, 200}));
}

TEST_F(ArmyFigureTest, AttackEventFrameShootsOnce) {
    ArmyFigure* f = place();
    f->startAttackAction(2, 10);
    EXPECT_EQ(f->state, 2);
    // Six frames and the closing entry, which goes back to frame 0.
    EXPECT_EQ(f->lastStep, 6);
    EXPECT_EQ(f->steps[6].frame, 0);
    runUntilStanding(f, 5000);
    // The first argument of the attack comes back as the one recorded shot, although the figure is
    // updated every 16 ms.
    EXPECT_EQ(fake.shots, std::vector<int>{2});
    EXPECT_EQ(f->state, 0);
}

TEST_F(ArmyFigureTest, FrameCountsFromDataNeverRunPastTheStepList) {
    // A death of 60 frames keeps its hold entry and the one after it inside the 45 entries.
    services.actions[{5, 3}].frames = 60;
    ArmyFigure* f = place();
    f->startDying(-1);
    EXPECT_EQ(f->lastStep, kArmyStepCount - 1);
    // The frames are cut so that the hold entry is the last but one. With 45 entries that is index
    // 43, due 4300 + 30000 = 34300 ms after the first.
    EXPECT_EQ(f->steps[kArmyStepCount - 2].time - f->steps[0].time, 100 * (kArmyStepCount - 2) + 30000);
    // An attack of 200 frames at speed 0, and an attack without frames.
    services.actions[{5, 2}].frames = 200;
    // Placed on another tile because the dying figure still lies on the default one.
    ArmyFigure* g = place(8, 8);
    g->startAttackAction(-1, 0);
    EXPECT_EQ(g->lastStep, kArmyStepCount - 1);
    services.actions[{5, 2}].frames = 0;
    ArmyFigure* h = place(9, 9);
    h->startAttackAction(-1, -1);
    // An attack without frames leaves the figure standing at once, rather than waiting on an empty
    // list.
    EXPECT_EQ(h->state, 0);
    EXPECT_FALSE(h->animating);
}

TEST_F(ArmyFigureTest, NearestFiguresOfASideInARectangle) {
    testsupport::FakeArmyUnit other;
    other.side = 1;
    ArmyFigure* far = place(20, 10);
    ArmyFigure* near = place(6, 11);
    ArmyFigure* middle = place(9, 10);
    // A figure of side 1 on the very search point would be the nearest, so the results also show
    // that other sides are skipped.
    armyAt(other, "AHSW", 5, 10);
    Figure* out[4] = {};
    // A limit of 2 returns the two nearest in order of distance, and the far figure drops out.
    ASSERT_EQ(map.nearestArmyFiguresOfSide(0, out, 2, 0, 0, 31, 31, 5, 10, -1), 2);
    EXPECT_EQ(out[0], near);
    EXPECT_EQ(out[1], middle);
    // From the view centre (10, 7) to the map's last tile: only the far one.
    EXPECT_EQ(map.nearestArmyFiguresOfSide(0, out, 500, 0x8000, 0x8000, 0x8000, 0x8000, 5, 10, -1), 1);
    // Columns 15 to 31 leave just the figure at (20, 10). The code given last restricts the search
    // to that type and matches here.
    EXPECT_EQ(map.nearestArmyFiguresOfSide(0, out, 4, 15, 0, 31, 31, 0, 0, rules::makeTypeCode("AHSW")), 1);
    EXPECT_EQ(out[0], far);
}

TEST_F(ArmyFigureTest, IdleStepStartsAnIdleActionByTheTypeChance) {
    // The fixture has no idle action, so action 4 is added here with four frames; the step count
    // below comes from it.
    services.actions[{5, 4}] = FigureActionInfo{4, {-16, -40, 32, 48}, 0, 1, 20, 30};
    ArmyFigure* f = place();
    EXPECT_FALSE(f->idleStep());  // no idle actions in the type: nothing
    fake.type.flags = kIdleActions;
    // A chance of 100 takes the luck out of the test, so the refusal that follows can come only
    // from the preference.
    fake.type.idleChance = 100;
    core::preferences().ambientAnimation = 0;
    EXPECT_FALSE(f->idleStep());
    core::preferences().ambientAnimation = 1;
    EXPECT_TRUE(f->idleStep());
    EXPECT_EQ(f->state, 4);
    EXPECT_EQ(f->lastStep, 4);
    // An idle action must not start over another one, or the running step list would be
    // overwritten.
    EXPECT_FALSE(f->idleStep());  // busy
    runUntilStanding(f);
    EXPECT_EQ(f->state, 0);
}

TEST_F(ArmyFigureTest, IdleTurnsInPlace) {
    struct Case {
        bool twice;
        int sign;
        uint32_t flags;
        std::vector<std::array<int, 3>> entries;  // direction, frame, action
    };
    // From direction 2 a turn clockwise shows the half-way view (2, 1), then (3, 0), and repeats
    // the last as the closing entry. Turning twice skips the full view in between and goes (2, 1),
    // (3, 1), (4, 0). With kIdleTurnsWalkFrames a walk entry of action 1 comes before each turn
    // entry, which makes 3 entries into 5 and 4 into 7.
    const Case cases[] = {
        {false, 1, 0, {{2, 1, 255}, {3, 0, 255}, {3, 0, 255}}},
        {false, -1, 0, {{1, 1, 255}, {1, 0, 255}, {1, 0, 255}}},
        {true, 1, 0, {{2, 1, 255}, {3, 1, 255}, {4, 0, 255}, {4, 0, 255}}},
        {true, -1, 0, {{1, 1, 255}, {0, 1, 255}, {0, 0, 255}, {0, 0, 255}}},
        {false, 1, kIdleTurnsWalkFrames, {{2, 1, 1}, {2, 1, 255}, {3, 1, 1}, {3, 0, 255}, {3, 0, 255}}},
        {true, -1, kIdleTurnsWalkFrames,
         {{2, 1, 1}, {1, 1, 255}, {1, 1, 1}, {0, 1, 255}, {0, 1, 1}, {0, 0, 255}, {0, 0, 255}}},
    };
    for (const Case& c : cases) {
        fake.type.flags = c.flags;
        ArmyFigure* f = place();
        f->direction = 2;
        if (c.twice) f->turnInPlaceTwice(c.sign);
        else f->turnInPlace(c.sign);
        // The sizes must agree before the loop compares entry by entry.
        ASSERT_EQ(f->lastStep + 1, static_cast<int>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(f->steps[i].direction, c.entries[i][0]) << i;
            EXPECT_EQ(f->steps[i].frame, c.entries[i][1]) << i;
            EXPECT_EQ(f->steps[i].action, c.entries[i][2]) << i;
        }
        runUntilStanding(f);
        // The direction of the last entry is the one the figure keeps.
        EXPECT_EQ(f->direction, c.entries.back()[0]);
        map.deleteFigure(f);
    }
}

}  // namespace

TEST_F(ArmyFigureTest, CastingAttachesTheCastEffectToTheUnit) {
    ArmyFigure* f = place();
    // The cast action, number 6, is not part of the fixture and has to exist before the cast
    // starts.
    services.addAnimation("AHSW", 5, {{6, FigureActionInfo{4, {-16, -40, 32, 48}, 0, 1, 20, 30}}});
    f->startCastAction();
    ASSERT_EQ(services.effects.size(), 1u);
    // The effect belongs to the unit and not to the figure, and it is attached to it.
    EXPECT_EQ(services.effects[0].object, f->owner);
    EXPECT_EQ(services.effects[0].code, rules::makeTypeCode("EZ56"));
    EXPECT_TRUE(services.effects[0].attach);
    EXPECT_EQ(f->steps[f->lastStep].direction, 4);  // the last two entries face south
    EXPECT_EQ(f->steps[f->lastStep - 1].action, 0);
}

TEST_F(ArmyFigureTest, SplashesOnWaterNearTheView) {
    struct Case {
        int terrain, sizeClassByte, tileX;
        bool traceFree;
        int bursts, count, strength;
    };
    // The view is 20 x 15 tiles at (0, 0); splashes reach one tile past its edge.
    const Case cases[] = {
        {6, 0, 5, false, 1, 4, 8},  {7, 0, 5, false, 1, 4, 16}, {7, 2, 5, false, 2, 3, 16},
        {6, 2, 20, false, 2, 3, 8}, {6, 0, 21, false, 0, 0, 0}, {2, 0, 5, false, 0, 0, 0},
        {5, 0, 5, false, 0, 0, 0},
    };
    // The preferences are global, so the level is kept and put back at the end.
    const int16_t savedLevel = core::preferences().particleEffectLevel;
    core::preferences().particleEffectLevel = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "terrain " << c.terrain << " size " << c.sizeClassByte << " x " << c.tileX);
        services.terrain = c.terrain;
        fake.type.sizeClassByte = static_cast<uint8_t>(c.sizeClassByte);
        ArmyFigure* f = place(c.tileX, 10);
        // Taken before the move starts, because the burst is expected at the pixel position the
        // figure leaves, though it is listed under the tile it goes to.
        const int startX = f->pixelX, startY = f->pixelY;
        f->startMove(c.tileX, 11, 0);
        std::vector<ParticleBurst*> bursts;
        // Bursts are figures in the map's row lists like any other, so they are found by walking
        // through all rows.
        for (int row = 0; row < map.figureRowCount(); ++row)
            for (Figure* g = map.firstFigureInRow(row); g; g = g->rowNext)
                if (g->type == kParticleBurst) bursts.push_back(static_cast<ParticleBurst*>(g));
        ASSERT_EQ(static_cast<int>(bursts.size()), c.bursts);
        for (ParticleBurst* b : bursts) {
            const int i = b->tileX - c.tileX;  // the second burst lies one tile and 32 pixels right
            ASSERT_TRUE(i == 0 || i == 1);
            EXPECT_EQ(b->tileY, 11);
            EXPECT_EQ(b->args.x, startX + 32 * i);
            EXPECT_EQ(b->args.y, startY);
            EXPECT_EQ(b->args.count, c.count);
            EXPECT_EQ(b->args.colourFlags, c.strength);
            const std::array<int, 9> rest{b->args.motion,   b->args.spread,   b->args.spriteDirection,
                                          b->args.pathSet,  b->args.frameMode, b->args.fadeMode,
                                          b->args.repeats,  b->args.sizeIndex, b->args.serial};
            EXPECT_EQ(rest, (std::array<int, 9>{1, 4, 3, 0, 10, 1, 0, 0, -1}));
        }
        // Clears the figure and its bursts, so the next case counts its own and the pool check
        // after the loop starts from none.
        map.releaseAllFigures();
    }
    services.hasView = false;  // without a game view nothing lies near it
    services.terrain = 6;
    place(0, 0)->startMove(0, 1, 0);
    EXPECT_EQ(pool().particleBursts.used(), 0);
    core::preferences().particleEffectLevel = savedLevel;
}

// The unit asks for its timed state at an attack start only on the host, for a computer
// player's unit that can take the state while it is off, when its side holds "PDRU".
TEST_F(ArmyFigureTest, AComputerUnitAsksForItsTimedStateWhenItAttacks) {
    // Makes side 2 the one computer side; the cases use side 1 for a player's unit.
    struct ComputerSides : UnitServices {
        bool isComputerSide(int side) override { return side == 2; }
    } unitServicesForTest;
    setUnitServices(&unitServicesForTest);
    const rules::ResearchState savedResearch = rules::researchState();
    struct Case {
        bool host, computer, able, on, research, requested;
    };
    // The first case meets all five conditions and asks; each of the others breaks exactly one of
    // them and must not ask.
    const Case cases[] = {
        {true, true, true, false, true, true},  {false, true, true, false, true, false},
        {true, false, true, false, true, false}, {true, true, false, false, true, false},
        {true, true, true, true, true, false},   {true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << c.computer << c.able << c.on << c.research);
        setHostForTest(c.host);
        // The research lists are global and the line below appends to one, so they start empty in
        // each case.
        rules::researchState() = rules::ResearchState{};
        const int16_t side = c.computer ? 2 : 1;
        if (c.research) rules::researchState().lists[side][rules::researchState().counts[side]++] = rules::makeTypeCode("PDRU");
        Unit* u = unit(side);
        ASSERT_NE(u, nullptr);
        // The unit brings its own figure. It is given its type first, then tied to the unit, then
        // put on the map.
        auto* f = static_cast<ArmyFigure*>(u->figure);
        f->init(rules::makeTypeCode("AHSW"), 0, 0, 0, -1);
        f->attachWorldUnit(*u);
        f->placeFigureAtTile(5, 10, u);
        u->stats.hitPoints = 10;
        u->timedStateAble = c.able;
        u->timedStateOn = c.on;
        f->startAttackAction(2, -1);
        EXPECT_EQ(f->state, 2);
        // The request and the pending mark go together; one without the other would be an error.
        EXPECT_EQ(u->abilityRequest, c.requested);
        EXPECT_EQ(u->timedStatePending, c.requested);
    }
    rules::researchState() = savedResearch;
    // The services object is local to this test, so the global pointer is reset before it goes out
    // of scope.
    setUnitServices(nullptr);
}

// A hero picking up items: the 3 x 3 tiles around it on a 12 x 12 map, row by row.
class ItemPickUpTest : public ArmyFigureTest {
protected:
    void SetUp() override {
        ArmyFigureTest::SetUp();
        ASSERT_TRUE(grid().createMovementGrid(&terrain_, 12, 12));
        hero = place(5, 5);
        ASSERT_NE(hero, nullptr);
        savedVolume_ = core::preferences().overallVolume;
        // With the volume at 90, an empty list of sounds cannot be put down to sound being turned
        // off.
        core::preferences().overallVolume = 90;
    }
    void TearDown() override {
        core::preferences().overallVolume = savedVolume_;
        ArmyFigureTest::TearDown();
    }
    // Sets just the kind and the cell's pointer; the item's figure is not placed on the map, since
    // the scan goes by the cells. A second item on the same cell replaces the first in the scan.
    Item* itemAt(int x, int y, int kind, int32_t id = -1) {
        Item* item = pool().spawnItem(pool().spawnItemFigure(), id);
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        item->record.slots[0].values[1] = static_cast<uint32_t>(kind);
        grid().cellAt(x, y, 0)->groundItem = item;
        return item;
    }

    testsupport::AsciiMap terrain_ = testsupport::AsciiMap::filled(12, 12);
    ArmyFigure* hero = nullptr;
    int16_t savedVolume_ = 0;
};

TEST_F(ItemPickUpTest, PowerUpsAskTheHostForTheChestAndAddNothingBeforeItsAnswer) {
    // The chest's 500 come with the host's confirmation (the item commands' tests).
    for (int kind = 14; kind <= 17; ++kind) {
        SCOPED_TRACE(kind);
        services.commands.clear();
        // The id has four different bytes so that a wrong byte order shows. For kind 14 it is
        // 0x01020312, sent as 12, 03, 02, 01.
        Item* item = itemAt(6, 6, kind, 0x01020304 + kind);
        ASSERT_TRUE(hero->pickUpNearbyItem());
        EXPECT_TRUE(services.resourceGrants.empty());
        ASSERT_EQ(services.commands.size(), 1u);
        EXPECT_EQ(services.commands[0].code, 405);
        const uint32_t id = static_cast<uint32_t>(item->id);
        EXPECT_EQ(services.commands[0].payload,
                  (std::vector<uint8_t>{1, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                        static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24), 0xFF, 0xFF}));
    }
    // One guaranteed command for each of the four kinds.
    EXPECT_EQ(services.guaranteedCommands, (std::vector<uint16_t>{405, 405, 405, 405}));
    EXPECT_TRUE(services.soundFiles.empty());
    EXPECT_TRUE(services.itemWindows.empty());
}

TEST_F(ItemPickUpTest, AnUnusableItemEndsTheScanOfItsRow) {
    EXPECT_FALSE(hero->pickUpNearbyItem());  // nothing around
    // Column 7 is outside the reach of 4 to 6.
    itemAt(7, 5, 14);                        // two tiles away
    EXPECT_FALSE(hero->pickUpNearbyItem());
    Item* taken = itemAt(4, 4, 14);
    // Three different marks make an item unusable: emptied here, a count of 0 in the next row and
    // a value of 1 in the last. Each ends its own row, so the good item to its right is not
    // reached.
    taken->record.emptied = 1;
    itemAt(6, 4, 15);  // after the taken item in the same row
    Item* usedUp = itemAt(4, 5, 16);
    usedUp->record.count = 0;
    itemAt(5, 5, 17);  // after the used-up item in the same row
    Item* reserved = itemAt(4, 6, 14);
    reserved->record.value = 1;
    EXPECT_FALSE(hero->pickUpNearbyItem());
    EXPECT_TRUE(services.commands.empty());

    // This item is usable, but it lies right of the reserved one in the same row.
    itemAt(6, 6, 16);  // the middle row is passed by, the last row still ends at the reserved item
    EXPECT_FALSE(hero->pickUpNearbyItem());
    // Once freed, the item at (4, 6) is itself the first one in its row and is taken before the
    // one at (6, 6).
    reserved->record.value = 0;
    ASSERT_TRUE(hero->pickUpNearbyItem());  // now the first usable item: (4, 6), kind 14
    ASSERT_EQ(services.commands.size(), 1u);
    // Byte 0 of the payload is followed by the id, so byte 1 is the id's lowest byte and tells
    // which item was chosen.
    EXPECT_EQ(services.commands[0].payload[1], static_cast<uint8_t>(reserved->id));
}

TEST_F(ItemPickUpTest, OtherItemsOpenTheItemWindowOnceItsWaitHasPassed) {
    struct Case {
        int32_t frames;
        int popup;
        bool result, opened, closed;
    };
    // The wait is over at more than 200 frames: 200 returns true but opens nothing, 201 opens. An
    // open popup of kind 13 is closed first to make room, while one of kind 5 stops the pick-up
    // and returns false.
    const Case cases[] = {
        {200, -1, true, false, false}, {201, -1, true, true, false},
        {1000, 13, true, true, true},  {1000, 5, false, false, false},
    };
    // One item serves all cases, because opening the window does not take it from its cell.
    Item* item = itemAt(4, 6, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " popup " << c.popup);
        services.itemWindows.clear();
        services.popupsClosed = services.cardRebuilds = 0;
        services.popupKind = c.popup;
        map.itemWindowFrames = c.frames;
        EXPECT_EQ(hero->pickUpNearbyItem(), c.result);
        EXPECT_EQ(services.itemWindows, c.opened ? std::vector<Item*>{item} : std::vector<Item*>{});
        EXPECT_EQ(services.cardRebuilds, c.opened ? 1 : 0);
        EXPECT_EQ(services.popupsClosed, c.closed ? 1 : 0);
    }
    EXPECT_TRUE(services.commands.empty());
}

// The idle voice: one idle action in ten on average (a die of 10 showing 1), only for a type with
// an idle voice and a figure that is seen or a view centre that is visible. Dying drops pending
// sounds.
TEST_F(ArmyFigureTest, IdleVoiceAndDyingSoundRequests) {
    services.actions[{5, 4}] = FigureActionInfo{4, {-16, -40, 32, 48}, 0, 1, 20, 30};
    ArmyFigure* f = place();
    struct Case {
        bool voice, seen, centreVisible, expectVoices;
    };
    const Case cases[] = {{true, true, false, true}, {true, false, true, true}, {true, false, false, false},
                          {false, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voice << c.seen << c.centreVisible);
        services.soundRequests.clear();
        fake.type.hasIdleVoice = c.voice;
        f->seen = c.seen;
        services.invisibleTiles.clear();
        // The tile (10, 7) is the centre of the view, half of 20 and of 15 rounded down.
        if (!c.centreVisible) services.invisibleTiles[{10, 7}] = true;  // the 20 x 15 view's centre
        core::dice().setDiceState(12345, 678);
        // A copy of the dice in the same state foretells the rolls the figure will make. The two
        // stay in step as long as an idle action with a voice makes just this one roll; a further
        // roll from the same dice would break the count.
        core::DiceGenerator expected = core::dice();
        int voices = 0;
        for (int i = 0; i < 100; ++i) {
            // The copy rolls just for a type with a voice, and a 1 is counted even when the figure
            // may not be heard.
            if (c.voice && expected.rollDice(1, 10, 0) == 1) ++voices;
            f->startIdleAction();
        }
        // Guards the test itself: without a single 1 in the rolls, the check below would pass
        // without showing anything.
        ASSERT_EQ(voices > 0, c.voice);  // the seed gives some ones in 100 rolls
        ASSERT_EQ(static_cast<int>(services.soundRequests.size()), c.expectVoices ? voices : 0);
        for (const auto& r : services.soundRequests) {
            EXPECT_EQ(r.figure, f);
            EXPECT_EQ(r.event, 12);
            EXPECT_EQ(r.on, 1);
        }
    }
    services.soundRequests.clear();
    f->startDying(-1);
    ASSERT_EQ(services.soundRequests.size(), 1u);
    // Dying makes one request with event -1 in place of a sound of its own.
    EXPECT_EQ(services.soundRequests[0].event, -1);
}
