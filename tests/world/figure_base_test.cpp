// The figure base: step durations, creation serials, row order, moves with children, ring
// markers and the dust trail.
#include <gtest/gtest.h>

#include "figure_fixture.h"

using namespace world;

namespace {

class FigureBaseTest : public testsupport::FigureTest {
protected:
    // An effect figure without owner placed at a pixel.
    AnimatedEffect* effectAt(int x, int y) {
        // The figure comes from the world's pool, so the test doesn't delete it. With no view or
        // no map installed, placeAt leaves it out of the rows and the pointer is still returned.
        AnimatedEffect* e = pool().spawnAnimatedEffect();
        e->placeAt(x, y, nullptr);
        return e;
    }
    // Follows the rowNext links from the head of the row, so a comparison checks the forward
    // chain. The tail pointer needs its own check through lastFigureInRow.
    std::vector<Figure*> row(int y) {
        std::vector<Figure*> out;
        for (Figure* f = map.firstFigureInRow(y); f; f = f->rowNext) out.push_back(f);
        return out;
    }
};

TEST(StepDuration, TableEndsAndClampedSpeeds) {
    // Speeds outside the table take the nearest end: -4 gives the 1200 ms of speed 0, while 31 and
    // 200 give the 235 ms of speed 30.
    const std::pair<int, int> cases[] = {{0, 1200}, {1, 900}, {5, 550}, {19, 300}, {30, 235}, {-4, 1200}, {31, 235},
                                         {200, 235}};
    for (const auto& [speed, ms] : cases) EXPECT_EQ(stepDurationForSpeed(speed), ms) << speed;
}

TEST_F(FigureBaseTest, GivenSerialIsKeptAndTheCounterStillAdvances) {
    AnimatedEffect* a = pool().spawnAnimatedEffect();  // counter 0
    a->init(0, 0, 0, 0, 500);
    AnimatedEffect* b = pool().spawnAnimatedEffect();
    EXPECT_EQ(a->serial, 500);
    // The spawn of a took serial 0, and its init used up 1 although 500 was passed in, so b gets
    // 2. This holds only because the fixture resets the counters before the test.
    EXPECT_EQ(b->serial, 2);
    EXPECT_EQ(b->sightRadius, 10);
    EXPECT_EQ(b->sightShape, 4);
    EXPECT_EQ(b->flashPalette, -1);
    EXPECT_EQ(b->animation, -1);
}

TEST_F(FigureBaseTest, RowsSortByTileXAndTheNewestOfEqualTilesComesFirst) {
    // Pixels become tiles by dividing by 32 and 24: (163, 53) lies in tile (5, 2), and so does the
    // later (180, 49). The two share a tile although their pixels differ.
    Figure* right = effectAt(5 * 32 + 3, 2 * 24 + 5);
    Figure* left = effectAt(1 * 32 + 3, 2 * 24 + 5);
    Figure* same = effectAt(5 * 32 + 20, 2 * 24 + 1);
    EXPECT_EQ(row(2), (std::vector<Figure*>{left, same, right}));
    EXPECT_EQ(map.lastFigureInRow(2), right);
    // A move of a few pixels within its tile still re-inserts the figure in front of its equals.
    right->setFigurePixelPosition(5 * 32 + 4, 2 * 24 + 5);
    EXPECT_EQ(row(2), (std::vector<Figure*>{left, right, same}));
    // With several figures on one tile the lookup returns the first in row order, here the one
    // that was just re-inserted.
    EXPECT_EQ(map.figureAtTile(5, 2), right);
    EXPECT_EQ(map.figureAtTile(1, 3), nullptr);
    EXPECT_EQ(map.figureAtTile(-1, 2), nullptr);
    // A tile below the map is clamped into the last row.
    Figure* low = effectAt(3 * 32, 40 * 24);
    // Pixel row 960 would be tile row 40, but the fixture's map has 32 rows, so the figure is
    // linked into row 31.
    EXPECT_EQ(low->tileY, 31);
    EXPECT_EQ(map.firstFigureInRow(31), low);
}

TEST_F(FigureBaseTest, ChildrenFollowTheirParentByTheSameDeltas) {
    Figure* parent = effectAt(100, 100);
    Figure* child = effectAt(110, 90);
    parent->addChildFigure(child);
    // The parent moves by (40, 24), which takes the child from (110, 90) to (150, 114), out of
    // tile (3, 3) and into (4, 4). The child must also be linked into its new row, not just given
    // new coordinates.
    parent->setFigurePixelPosition(140, 124);
    EXPECT_EQ(child->pixelX, 150);
    EXPECT_EQ(child->pixelY, 114);
    EXPECT_EQ(child->tileX, 110 / 32 + 1);
    EXPECT_EQ(child->tileY, 90 / 24 + 1);
    EXPECT_EQ(map.firstFigureInRow(child->tileY), child);
    parent->showChildFigures(false);
    EXPECT_EQ(child->hiddenWithParent, 1);
    EXPECT_TRUE(parent->removeChildFigure(child));
    EXPECT_FALSE(parent->removeChildFigure(child));
    // Leaving the map orphans the children.
    parent->addChildFigure(child);
    parent->removeFromMap();
    // The orphaned child is not deleted with its parent; it is switched to play once. The cast is
    // valid because effectAt makes AnimatedEffect figures.
    EXPECT_EQ(static_cast<AnimatedEffect*>(child)->playOnce, 1);
    EXPECT_EQ(parent->firstChild, nullptr);
    EXPECT_FALSE(parent->inRow);
}

TEST_F(FigureBaseTest, PlacementNeedsAViewAndAMap) {
    // Each condition is taken away alone, with the other in place, so either one is enough to
    // refuse the placement.
    services.hasView = false;
    Figure* e = effectAt(100, 100);
    EXPECT_FALSE(e->inRow);
    services.hasView = true;
    setFigureMap(nullptr);
    e->placeAt(100, 100, nullptr);
    EXPECT_FALSE(e->inRow);
    setFigureMap(&map);
}

TEST_F(FigureBaseTest, RingMarkerKinds) {
    services.addAnimation("EMS5", 40, {});
    services.addAnimation("EMS4", 41, {});
    Figure* e = effectAt(100, 100);
    struct Case {
        int kind;
        const char* code;
        int frames;
        int perDirection;
    };
    // One figure runs through the cases in this order, so each kind must also overwrite what the
    // one before left: kind 1 has to clear the per-direction flag set by kind 5. Kinds 0 and 7
    // clear the code. EMS0 has no registered animation, yet its code is still stored.
    const Case cases[] = {{2, "EMS5", 4, 0}, {5, "EMS4", 1, 1}, {1, "EMS0", 1, 0}, {0, nullptr, 1, 0}, {7, nullptr, 1, 0}};
    for (const Case& c : cases) {
        e->setRingMarker(c.kind);
        EXPECT_EQ(e->ringCode, c.code ? rules::makeTypeCode(c.code) : 0u) << c.kind;
        EXPECT_EQ(e->ringFrameCount, c.frames) << c.kind;
        EXPECT_EQ(e->ringPerDirection, c.perDirection) << c.kind;
    }
    // The loop ended on kind 7, which has no code, so kind 2 is set again before its animation
    // index is checked.
    e->setRingMarker(2);
    EXPECT_EQ(e->ringAnimation, 40);
}

TEST_F(FigureBaseTest, DustFillsAtMostTwentyFourSlotsAndAgesOut) {
    Figure* e = effectAt(100, 100);
    // Six more than fit: the surplus calls must leave the count at the limit and not write past
    // the slots.
    for (int i = 0; i < 30; ++i) e->emitDust();
    EXPECT_EQ(e->dustCount, kDustParticles);
    // The first particle takes jitter (0, 2) and lives jitter x[5] + 40 = 45 ticks.
    EXPECT_EQ(e->dustX[0], 100);
    EXPECT_EQ(e->dustY[0], 102);
    EXPECT_EQ(e->dustLife[0], 45);
    for (int i = 0; i < 60; ++i) e->ageDust();
    EXPECT_EQ(e->dustCount, 0);
}

TEST(DustPixel, BlendsTowardTheDustColourInBothFormats) {
    struct Case {
        uint16_t pixel;
        int lifetime;
        bool rgb555;
        uint16_t expected;
    };
    // In 565 the blended rows work out with a red target of 28: 28 / 2 = 14 and (31 + 7 * 28) / 8
    // = 28, rounded down. The solid row above lifetime 27 has red 25.
    const Case cases[] = {
        {0x0000, 30, false, 25 << 11 | 63 << 5 | 31},  // above 27: the dust colour itself
        {0x0000, 30, true, 25 << 10 | 31 << 5 | 31},
        {0x0000, 0, false, 3 << 11 | 7 << 5 | 3},      // (7c + t) / 8 from black
        {0x0000, 0, true, 3 << 10 | 3 << 5 | 3},
        {0x0000, 12, false, 14 << 11 | 31 << 5 | 15},  // (c + t) / 2
        {0xffff, 24, false, 28 << 11 | 63 << 5 | 31},  // (c + 7t) / 8 from white
        {0x7fff, 24, true, 25 << 10 | 31 << 5 | 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendDustPixel(c.pixel, c.lifetime, c.rgb555), c.expected) << c.lifetime << " " << c.rgb555;
}

TEST_F(FigureBaseTest, DustIsDrawnInsideTheClipOnly) {
    // The recorded services refuse the lock while this buffer is empty, so it needs a size before
    // anything can be drawn.
    services.backBuffer.assign(64 * 64, 0);
    Figure* e = effectAt(10, 10);
    e->emitDust();  // at (10, 12) with lifetime 45
    e->emitDust();  // at (16, 11)
    // The clip covers x from 0 to 13, so the particle at x 16 falls outside and its pixel stays 0.
    // The one at x 10 is drawn in the solid colour, since 45 is above 27.
    const FigureRect clip{0, 0, 14, 64};
    e->drawDust(&clip);
    EXPECT_EQ(services.backBuffer[12 * 64 + 10], 25 << 11 | 63 << 5 | 31);
    EXPECT_EQ(services.backBuffer[11 * 64 + 16], 0);
    // Zero means that each lock of the back buffer was followed by its unlock.
    EXPECT_EQ(services.locks, 0);
}

}  // namespace
