// The figure map: draw gather and depth order, the gather limit, deletion during the update,
// forgetting a figure, the query flags, the redraw marking and the save walk.
#include <gtest/gtest.h>

#include "figure_fixture.h"

using namespace world;

namespace {

// An effect figure that counts its ticks and finishes when told.
class CountingEffect : public Figure {
public:
    // Carries the animated effect type but derives from Figure directly, so it follows the map's
    // rules for effects while a static_cast to AnimatedEffect would not be valid.
    CountingEffect() : Figure(kAnimatedEffect) {}
    bool tick(int32_t) override {
        ++ticks;
        // A false result is how a figure tells the map that it is finished and should be removed.
        return !finish;
    }
    // Zero means no fixed depth, so the pixel row is used; a fixed depth of 0 cannot be asked for.
    int depth() override { return fixedDepth ? fixedDepth : pixelY; }
    // Needs order to be set, which effect() does right after init.
    void draw(const FigureRect*) override { order->push_back(this); }
    bool save(platform::ByteWriter& out) const override {
        // The byte is written before the result is given, so a figure that fails to save still
        // leaves its tile column in the output.
        out.u8(static_cast<uint8_t>(tileX));
        return !failSave;
    }
    int ticks = 0;
    bool finish = false;
    bool failSave = false;
    int fixedDepth = 0;
    std::vector<Figure*>* order = nullptr;
};

class FigureMapTest : public testsupport::FigureTest {
protected:
    CountingEffect* effect(int x, int y, int w = 10, int h = 10) {
        figures_.push_back(std::make_unique<CountingEffect>());
        CountingEffect* e = figures_.back().get();
        // These figures don't come from the pool, so init is called by hand before they are
        // placed.
        e->init();
        e->order = &drawn_;
        e->placeAt(x, y, nullptr);
        // The rectangle stands on the figure's point, centred in x: a 10 x 10 figure at (100, 100)
        // gets {95, 90, 10, 10}.
        e->screenRect = {x - w / 2, y - h, w, h};
        e->hitRect = e->screenRect;
        return e;
    }
    void TearDown() override {
        // The test owns these figures, and figures_ is destroyed before the stage, whose
        // destructor walks the map once more. They must be unlinked here or the map would be left
        // with freed figures.
        for (auto& f : figures_) f->removeFigure();
        FigureTest::TearDown();
    }

    std::vector<std::unique_ptr<CountingEffect>> figures_;
    std::vector<Figure*> drawn_;
};

TEST_F(FigureMapTest, DrawOrderIsByDepthAndEqualDepthsKeepTheGatherOrder) {
    CountingEffect* first = effect(100, 100);
    CountingEffect* second = effect(100, 100);  // same tile: first in the row, gathered last
    CountingEffect* above = effect(100, 60);
    CountingEffect* deep = effect(300, 50);
    deep->fixedDepth = 500;
    map.drawFigures(nullptr);
    // Depths are 60, 100, 100 and 500. The last figure sits highest on the screen at y 50, but its
    // fixed depth puts it in front, so the sort goes by depth() and not by pixelY.
    EXPECT_EQ(drawn_, (std::vector<Figure*>{above, first, second, deep}));
    // Figures never seen are not gathered; those seen once are.
    above->seen = 0;
    above->everSeen = 1;
    first->seen = 0;
    first->everSeen = 0;
    drawn_.clear();
    map.drawFigures(nullptr);
    EXPECT_EQ(drawn_, (std::vector<Figure*>{above, second, deep}));
}

TEST_F(FigureMapTest, TheGatherStopsAtTheDrawListCapacity) {
    const int capacity = FigureMap::drawListCapacity();
    // Twenty columns 32 pixels apart, with rows that wrap after 15, keep the figures inside the
    // 640 x 360 view. The draw list's limit is then what cuts the count, not the view.
    for (int i = 0; i < capacity + 20; ++i) effect(20 + (i % 20) * 32, 20 + (i / 20) * 24 % (15 * 24));
    map.drawFigures(nullptr);
    EXPECT_EQ(map.drawCount(), capacity);
    EXPECT_EQ(static_cast<int>(drawn_.size()), capacity);
}

TEST_F(FigureMapTest, AFinishedFigureIsDeletedAtOnceAndNoOtherIsSkippedOrTickedTwice) {
    CountingEffect* a = effect(100, 100);
    CountingEffect* b = effect(200, 100);
    CountingEffect* c = effect(300, 100);
    // The figure that finishes is added between the other two, so its removal happens in the
    // middle of the walk. The casts give the braced list a single element type, which the loop
    // needs.
    for (Figure* f : {static_cast<Figure*>(c), static_cast<Figure*>(b), static_cast<Figure*>(a)}) {
        f->animating = 1;
        map.addToActiveList(f);
    }
    // The visible pass ticks effects too: take the view away to count the active list alone.
    services.hasView = false;
    b->finish = true;
    map.updateFigures();
    // The map only unlinks b; the object belongs to figures_, so its fields can still be read
    // here.
    EXPECT_FALSE(b->inRow);
    EXPECT_FALSE(b->inActiveList);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(c->ticks, 1);
    EXPECT_EQ(b->ticks, 1);
}

TEST_F(FigureMapTest, ForgettingAShooterClearsItsMissilesSource) {
    CountingEffect* shooter = effect(100, 100);
    Missile* missile = pool().spawnMissileAtTile(rules::makeTypeCode("EMA0"), nullptr, 4, 4, 0, 0, -1, true, 1, 1, -1);
    ASSERT_NE(missile, nullptr);
    missile->placeAt(150, 100, nullptr);
    // The missile was spawned without a source, so the link that forgetFigure has to find and
    // clear is set by hand.
    missile->source = shooter;
    CountingEffect* parent = effect(200, 100);
    parent->addChildFigure(shooter);
    map.forgetFigure(shooter);
    EXPECT_EQ(missile->source, nullptr);
    EXPECT_EQ(parent->firstChild, nullptr);  // an animated effect leaves every child list
}

TEST_F(FigureMapTest, PointQueriesFilterByTypeAndSide) {
    Unit* own = unit(0);
    own->figure->placeFigureAtTile(3, 3, own);
    // The three figures share one tile and one hit rectangle, {96, 72, 32, 24}, and the queried
    // point (101, 77) lies inside it. Only the flags can decide which are found.
    own->figure->hitRect = {3 * 32, 3 * 24, 32, 24};
    Unit* enemy = unit(1);
    enemy->figure->placeFigureAtTile(3, 3, enemy);
    enemy->figure->hitRect = own->figure->hitRect;
    Feature* tree = feature(6);
    tree->figure->placeFigureAtTile(3, 3, tree);
    tree->figure->hitRect = own->figure->hitRect;
    Figure* out[8] = {};
    const int x = 3 * 32 + 5, y = 3 * 24 + 5;
    struct Case {
        uint32_t flags;
        std::vector<Figure*> found;
    };
    // Matches come back newest first, as placed on the tile: tree, enemy, own. A side bit alone
    // finds nothing, and a feature is found whether or not a side bit is given.
    const Case cases[] = {
        {kQueryOwn, {}},
        {kQueryArmy | kQueryOwn, {own->figure}},
        {kQueryArmy | kQueryEnemy, {enemy->figure}},
        {kQueryFeature | kQueryOwn, {tree->figure}},
        {kQueryAllTypes, {tree->figure}},  // units need a side bit too
        {kQueryAllTypes | kQueryAllSides, {tree->figure, enemy->figure, own->figure}},
    };
    for (const Case& c : cases) {
        const int n = map.figuresAtScreenPoint(x, y, c.flags, out, 8);
        EXPECT_EQ(std::vector<Figure*>(out, out + n), c.found) << std::hex << c.flags;
    }
    EXPECT_EQ(map.figuresAtScreenPoint(x, y, kQueryAllTypes, out, 1), 1);
    EXPECT_EQ(map.figuresInRect(0, 0, 200, 200, kQueryArmy | kQueryAllSides, out, 8), 2);
    EXPECT_EQ(map.figureAtPoint(x, y), tree->figure);
}

TEST_F(FigureMapTest, RedrawMarkingOfAFullHeightMapStaysInItsRows) {
    // More rows are asked for than the map holds, and the count is cut to kFigureMapRows.
    map.initFigureMap(300);
    EXPECT_EQ(map.figureRowCount(), kFigureMapRows);
    services.height = 256;
    // Pixel row 6125 is tile row 255, the last one of a map 256 tiles high, so the marking has to
    // reach the final row without stepping past it.
    CountingEffect* bottom = effect(100, 255 * 24 + 5);
    bottom->seen = 0;
    bottom->fogged = 1;
    map.markAllFiguresForRedraw();
    EXPECT_EQ(bottom->seen, 1);
    EXPECT_EQ(bottom->everSeen, 1);
    EXPECT_EQ(bottom->fogged, 0);
}

TEST_F(FigureMapTest, SaveWalksRowsInOrderAndStopsAtTheFirstFailure) {
    effect(5 * 32, 2 * 24);
    effect(1 * 32, 2 * 24);
    CountingEffect* failing = effect(9 * 32, 0);
    failing->failSave = true;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    EXPECT_FALSE(map.saveFigures(out));
    // The failing figure is in row 0, so it comes first: its byte 9 is written and the two in row
    // 2 are not reached.
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    failing->failSave = false;
    bytes.clear();
    EXPECT_TRUE(map.saveFigures(out));
    // Row 0 comes before row 2, and within row 2 the order is by tile column, so 1 precedes 5
    // although 5 was placed first.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 1, 5}));
}

TEST_F(FigureMapTest, VisibilityFollowsTheFogOnEveryFourthCall) {
    CountingEffect* shown = effect(3 * 32, 3 * 24);
    CountingEffect* hiddenOne = effect(6 * 32, 3 * 24);
    Feature* tree = feature(6);
    tree->figure->placeFigureAtTile(7, 3, tree);
    tree->figure->seen = 0;
    // The second effect stands on tile (6, 3) and the tree on (7, 3), so both are hidden from view
    // but only the effect is affected.
    services.invisibleTiles[{6, 3}] = true;
    services.invisibleTiles[{7, 3}] = true;
    shown->seen = 0;
    map.updateFigureVisibility(0, 0, 40, 40);  // call 1 of 4 runs
    EXPECT_EQ(shown->seen, 1);
    EXPECT_EQ(shown->everSeen, 1);
    EXPECT_EQ(hiddenOne->seen, 0);
    EXPECT_EQ(hiddenOne->everSeen, 0);
    EXPECT_EQ(tree->figure->seen, 1);  // features are always seen
    services.invisibleTiles.clear();
    // Calls 2 to 4 are skipped, so the cleared fog has no effect yet. Call 5 runs again, with a
    // rectangle far beyond the map on each side that must be cut to it.
    for (int i = 0; i < 3; ++i) map.updateFigureVisibility(0, 0, 40, 40);
    EXPECT_EQ(hiddenOne->seen, 0);
    map.updateFigureVisibility(-5, -5, 1000, 1000);
    EXPECT_EQ(hiddenOne->seen, 1);
}

TEST_F(FigureMapTest, FogPassesRevealTheLocalSideOnEveryTwentiethFrame) {
    Unit* own = unit(0);
    own->figure->placeFigureAtTile(3, 3, own);
    Unit* enemy = unit(1);
    enemy->figure->placeFigureAtTile(8, 3, enemy);
    enemy->figure->seen = 0;
    services.hidden = true;
    for (int i = 0; i < 4; ++i) map.updateFigures();
    // Hidden map only: every figure becomes seen on the first pass.
    EXPECT_EQ(enemy->figure->seen, 1);
    // Only the local side's unit reveals; the enemy adds nothing to the list.
    EXPECT_EQ(services.reveals.size(), 1u);
    // Updates 5 to 20 bring no new reveal, and the second comes within updates 21 to 24. The
    // groups of four leave open which update of a group does the pass.
    for (int i = 0; i < 16; ++i) map.updateFigures();
    EXPECT_EQ(services.reveals.size(), 1u);
    map.updateFigures();
    map.updateFigures();
    map.updateFigures();
    map.updateFigures();
    EXPECT_EQ(services.reveals.size(), 2u);
}

}  // namespace

namespace {

TEST_F(FigureMapTest, EachUpdateEndsDueWaitsAndEveryFortiethRunsTheAuraPass) {
    core::setGameSpeed(3);
    Unit* u = unit(kNeutralSide);  // always in the game
    u->figure->placeFigureAtTile(3, 3, u);
    u->stats.hitPoints = 10;
    u->waiting = 1;
    u->waitCount = 2;
    u->stats.condition = kConditionNoRange;
    u->auraTimer = 2;
    map.updateFigures();  // a wait of two steps ends within one update
    EXPECT_EQ(u->waiting, 0);
    // Makes 38 calls, 39 with the one above, so the aura timer is still untouched. The next call
    // is the fortieth and takes it from 2 to 1.
    for (int i = 1; i < 39; ++i) map.updateFigures();
    EXPECT_EQ(u->auraTimer, 2);
    map.updateFigures();
    EXPECT_EQ(u->auraTimer, 1);
    for (int i = 0; i < 40; ++i) map.updateFigures();
    EXPECT_EQ(u->auraTimer, 0);
    // The pass at update 80 brings the timer to 0, and the condition ends together with it.
    EXPECT_EQ(u->stats.condition, 0);
}

}  // namespace
