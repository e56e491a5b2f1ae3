/*
 * Builds small worlds of units, buildings and orders, then checks the order lines shown for the
 * selection, both as list entries and as pixels of the back buffer. A typical test gives a unit
 * orders, selects it, turns the lines on with a flash or a hold, draws, and compares the result
 * with a painted pattern copied beforehand. Selection and object ids live in a registry that
 * belongs to a world made for each test, while the clock, view and effects come from the base
 * fixture. The suites are parameterised by pixel format, so expected colours are built for the
 * format of the run.
 */
#include "view/order_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "datakit/order_line_writer.h"
#include "gfx/images.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/unit.h"
#include "world/world_state.h"
#include "world_effects_fixture.h"

namespace {

using viewtest::WorldEffectsFixture;

constexpr int kLocal = 1, kEnemy = 2;

// Owns the world and the objects placed in it. The vectors hold unique_ptrs, so the references
// handed out by unit(), building() and figureAt() stay valid when a later call makes a vector
// grow.
class OrderLinesTest : public WorldEffectsFixture {
protected:
    void SetUp() override {
        WorldEffectsFixture::SetUp();
        // The local side is global state, so its old value is kept here and put back in TearDown;
        // otherwise the next test in the process would inherit kLocal.
        savedLocal_ = game::ownControlState().localSide;
        game::ownControlState().localSide = kLocal;
        world_ = std::make_unique<world::WorldState>();
        world::setCurrentWorld(world_.get());
    }
    void TearDown() override {
        while (world::GameObject* o = registry().firstObject()) registry().removeFromSelection(*o);
        units_.clear();
        buildings_.clear();
        figures_.clear();
        // The global pointer is cleared before the world is destroyed, so it never points at a
        // dead world. The units and buildings, which were constructed on that world, have already
        // gone by then.
        world::setCurrentWorld(nullptr);
        world_.reset();
        game::ownControlState().localSide = savedLocal_;
        WorldEffectsFixture::TearDown();
    }

    world::ObjectRegistry& registry() { return world_->registry(); }
    view::OrderLines& lines() { return effects->orderLines(); }

    // The position is in world pixels, not tiles. The cast narrows it to 16 bits, so coordinates
    // have to stay below 32768.
    world::Figure& figureAt(int x, int y) {
        figures_.push_back(std::make_unique<world::FigureOfType<world::kArmyFigure>>());
        world::Figure& f = *figures_.back();
        f.pixelX = static_cast<int16_t>(x);
        f.pixelY = static_cast<int16_t>(y);
        return f;
    }
    // A unit of a side standing at a world pixel (no figure when x is below 0), registered under id.
    world::Unit& unit(int side, int x, int y, int32_t id) {
        units_.push_back(std::make_unique<world::Unit>(*world_));
        world::Unit& u = *units_.back();
        u.side = static_cast<int16_t>(side);
        u.id = id;
        // With a negative x the figure member is left as the constructor made it.
        // OrdersMakeEntriesByTheirType uses this for a strike target that can be found by id but
        // has no place to draw a line to.
        if (x >= 0) u.figure = &figureAt(x, y);
        registry().registerId(u);
        return u;
    }
    // Unlike unit(), this registers no id, so a building made here can be selected but is not set
    // up to be the target of an order.
    world::Building& building(int side, int x, int y, int rallyX, int rallyY) {
        buildings_.push_back(std::make_unique<world::Building>(*world_));
        world::Building& b = *buildings_.back();
        b.kind = world::kBuilding;
        b.side = static_cast<int16_t>(side);
        b.figure = &figureAt(x, y);
        b.stats.rallyX = static_cast<int16_t>(rallyX);
        b.stats.rallyY = static_cast<int16_t>(rallyY);
        return b;
    }
    // x and y are tiles. targetId depends on the order type: the strike cases pass an object id in
    // it, while the build cases pass the sprite code of the building to be placed.
    static world::Order order(int type, int x, int y, int32_t targetId = 0) {
        world::Order o;
        o.type = static_cast<int16_t>(type);
        o.x = static_cast<int16_t>(x);
        o.y = static_cast<int16_t>(y);
        o.targetId = targetId;
        return o;
    }
    void select(world::GameObject& object) { registry().addToSelection(object); }
    // Builds the expected value with the same format flag as the run, so a test can compare it
    // with a raw back buffer pixel.
    uint16_t colour(int r, int g, int b) const { return gfx::buildColour(r, g, b, rgb555); }

    std::unique_ptr<world::WorldState> world_;
    std::vector<std::unique_ptr<world::Figure>> figures_;
    std::vector<std::unique_ptr<world::Unit>> units_;
    std::vector<std::unique_ptr<world::Building>> buildings_;
    int16_t savedLocal_ = 0;
};

TEST_P(OrderLinesTest, OnlyTheLocalSidesSelectionShowsItsOrders) {
    struct Case {
        const char* what;
        bool isBuilding;
        int side;
        int entries;
    } cases[] = {
        {"own unit", false, kLocal, 2},
        {"enemy unit", false, kEnemy, 0},
        {"own building with a rally point", true, kLocal, 1},
        {"enemy building with a rally point", true, kEnemy, 0},
    };
    // The cases share one world, and objects from earlier cases stay in it. Each case therefore
    // deselects its object at the end, leaving the entry count to depend on its own object alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paintPattern();
        const std::vector<uint16_t> before = viewPixels();
        world::GameObject* selected = nullptr;
        if (c.isBuilding) {
            selected = &building(c.side, 200, 120, 12, 10);
        } else {
            // The id is worked out before unit() adds to the vector, so the first unit gets 10 and
            // the second 11.
            world::Unit& u = unit(c.side, 200, 120, 10 + static_cast<int>(units_.size()));
            u.orders.appendRecord(order(world::kOrderMove, 10, 8));
            u.orders.appendRecord(order(world::kOrderMove, 14, 8));
            selected = &u;
        }
        select(*selected);
        lines().flashOrderIndicators();
        lines().drawOrderLines(*view_);
        EXPECT_EQ(lines().entryCount(), c.entries);
        // Ties the picture to the list: the view must be untouched when there are no entries, and
        // must differ from the pattern when there are some.
        EXPECT_EQ(WorldEffectsFixture::firstDifference(viewPixels(), before).empty(), c.entries == 0);
        registry().removeFromSelection(*selected);
    }
}

TEST_P(OrderLinesTest, AQueueMakesLegsFromEachEndAndStopsAt49) {
    world::Unit& u = unit(kLocal, 100, 100, 20);
    // Sixty orders overfill the list. They run along rows of 20 tiles, x from 5 to 24 and y from 5
    // to 7, so neighbouring orders never share a tile and a skipped or repeated leg would show in
    // the end points.
    for (int i = 0; i < 60; ++i) u.orders.appendRecord(order(world::kOrderMove, 5 + i % 20, 5 + i / 20));
    select(u);
    lines().collectOrderLines();
    ASSERT_EQ(lines().entryCount(), view::kMaxOrderLines);
    EXPECT_EQ(lines().entry(0).startX, 100);
    EXPECT_EQ(lines().entry(0).startY, 100);
    EXPECT_TRUE(lines().entry(0).first);
    // Each leg has to start exactly where the one before ended, and only entry 0, which leaves
    // from the unit itself, carries the first flag.
    for (int i = 1; i < view::kMaxOrderLines; ++i) {
        EXPECT_EQ(lines().entry(i).startX, lines().entry(i - 1).endX) << i;
        EXPECT_EQ(lines().entry(i).startY, lines().entry(i - 1).endY) << i;
        EXPECT_FALSE(lines().entry(i).first);
    }
    // The last entry goes to the 49th order's tile centre.
    EXPECT_EQ(lines().entry(48).endX, (5 + 48 % 20) * 32 + 16);
    EXPECT_EQ(lines().entry(48).endY, (5 + 48 / 20) * 24 + 12);
}

TEST_P(OrderLinesTest, OrdersMakeEntriesByTheirType) {
    world::Unit& target = unit(kEnemy, 300, 200, 40);
    unit(kEnemy, -1, -1, 41);  // no figure
    struct Case {
        int type;
        int32_t targetId;
        int kind;  // 0: no entry
        int endX, endY, margin;
    } cases[] = {
        {world::kOrderPatrol, 0, view::kOrderLineToTile, 10 * 32 + 16, 6 * 24 + 12, 5},
        {world::kOrderMove, 0, view::kOrderLineToTile, 10 * 32 + 16, 6 * 24 + 12, 5},
        {world::kOrderVisit, 0, view::kOrderLineToTile, 10 * 32 + 16, 6 * 24 + 12, 5},
        {world::kOrderTrade, 0, view::kOrderLineToTile, 10 * 32 + 16, 6 * 24 + 12, 5},
        {world::kOrderBuild, 0, view::kOrderLineWithMarker, 10 * 32 + 16, 6 * 24 + 12, 5},
        {world::kOrderStrike, 40, view::kOrderLineToObject, 300, 200, 16},
        {world::kOrderStrike, 41, 0, 0, 0, 0},  // the target has no figure
        {world::kOrderStrike, 99, 0, 0, 0, 0},  // no such object
        {world::kOrderConvert, 0, view::kOrderMarker, 60, 50, 16},
        {world::kOrderConvertAfter, 0, view::kOrderMarker, 60, 50, 16},
        {world::kOrderUnload, 0, view::kOrderUnloadMarker, 60, 50, 16},
        {world::kOrderWait, 0, 0, 0, 0, 0},
        {world::kOrderService, 0, 0, 0, 0, 0},
    };
    (void)target;
    // Each order is added directly at index 0 with the start point (60, 50), without a selection.
    // For a move to tile (10, 6) the end is (336, 156), and the margin of 5 gives the bounds 55,
    // 45, 341, 161. A convert or unload marker ends at its start point, so its margin of 16 gives
    // 44, 34, 76, 66.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Resets the list, so entry 0 and the count can only come from the order of this case.
        lines().construct();
        const bool added = lines().addOrderLine(order(c.type, 10, 6, c.targetId), 60, 50, 0, true);
        ASSERT_EQ(added, c.kind != 0);
        if (!added) {
            EXPECT_EQ(lines().entryCount(), 0);
            continue;
        }
        const view::OrderLine& e = lines().entry(0);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.endX, c.endX);
        EXPECT_EQ(e.endY, c.endY);
        EXPECT_EQ(e.left, std::min(60, c.endX) - c.margin);
        EXPECT_EQ(e.top, std::min(50, c.endY) - c.margin);
        EXPECT_EQ(e.right, std::max(60, c.endX) + c.margin);
        EXPECT_EQ(e.bottom, std::max(50, c.endY) + c.margin);
    }
    // Index kMaxOrderLines is one past the last entry, so even a move order, which otherwise makes
    // a line, has to be refused.
    EXPECT_FALSE(lines().addOrderLine(order(world::kOrderMove, 1, 1), 0, 0, view::kMaxOrderLines, false));
}

TEST_P(OrderLinesTest, ABuildMarkerNeedsAPictureAndIsRaisedOnlyByABuildingType) {
    rules::TypeTables& tables = rules::typeTables();
    // The type tables are global. The test borrows the two rows just past the current count, so
    // the count and both rows are saved first and written back at the end.
    const uint16_t savedCount = tables.buildingCount;
    const rules::BuildingType savedRow = tables.buildings[savedCount];
    // Three codes separate the two lookups: one has a picture and a building type, one only a
    // picture, and one only a building type.
    const uint32_t both = gfx::spriteCode("BMK1"), pictureOnly = gfx::spriteCode("EMRK"), typeOnly = gfx::spriteCode("BMK3");
    gfx::SpriteSet& set = gfx::mainSpriteSet();
    set.addAnimationCount(1, 1);
    set.addAnimationCount(4, 1);
    set.registerAnimation(1, 0, both, nullptr);
    set.registerAnimation(4, 0, pictureOnly, nullptr);
    rules::BuildingType& row = tables.buildings[savedCount];
    row = rules::BuildingType{};
    row.code = both;
    row.footprint.height = 3;
    rules::BuildingType& second = tables.buildings[savedCount + 1];
    const rules::BuildingType savedSecond = second;
    second = rules::BuildingType{};
    second.code = typeOnly;
    // Raising the count by two brings the borrowed rows into the table's range.
    tables.buildingCount = static_cast<uint16_t>(savedCount + 2);

    struct Case {
        uint32_t code;
        bool marker;
        // Pixels by which the marker sits above the tile centre. A height of 3 gives (3 - 1) / 2 =
        // 1 tile, or 24 pixels, so the marker is at y 156 - 24 = 132. A picture without a building
        // type stays at 156.
        int raise;
    } cases[] = {{both, true, 24}, {pictureOnly, true, 0}, {typeOnly, false, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        lines().construct();
        // The entry is made in all four cases; a code without a picture costs the line its marker,
        // not the line itself.
        ASSERT_TRUE(lines().addOrderLine(order(world::kOrderBuild, 10, 6, static_cast<int32_t>(c.code)), 60, 50, 0, true));
        const view::OrderLine& e = lines().entry(0);
        EXPECT_EQ(e.kind, view::kOrderLineWithMarker);
        EXPECT_EQ(e.markerCode != 0, c.marker) << c.code;
        if (c.marker) {
            EXPECT_EQ(e.markerAnimation, set.findAnimation(c.code));
            EXPECT_EQ(e.markerX, 10 * 32 + 16);
            EXPECT_EQ(e.markerY, 6 * 24 + 12 - c.raise);  // a building: raised by (3 - 1) / 2 tiles
        }
        // Drawing it is safe with or without a marker.
        lines().drawOrderLine(0);
    }
    tables.buildingCount = savedCount;
    tables.buildings[savedCount] = savedRow;
    tables.buildings[savedCount + 1] = savedSecond;
    set.freeSpriteSet();
}

TEST_P(OrderLinesTest, TheFlashEndsAt500MsAndAHeldListAtRelease) {
    world::Unit& u = unit(kLocal, 100, 100, 20);
    u.orders.appendRecord(order(world::kOrderMove, 10, 10));
    select(u);
    EXPECT_FALSE(lines().orderLinesShown());

    lines().flashOrderIndicators();
    struct Step {
        uint32_t advance;
        bool shownBefore, drawn;
    } flash[] = {{0, true, true}, {250, true, true}, {249, true, true}, {1, true, false}, {100, false, false}};
    for (const Step& s : flash) {
        SCOPED_TRACE(s.advance);
        clock.advance(s.advance);
        EXPECT_EQ(lines().orderLinesShown(), s.shownBefore);
        paintPattern();
        const std::vector<uint16_t> before = viewPixels();
        if (lines().orderLinesShown()) lines().drawOrderLines(*view_);
        EXPECT_EQ(lines().entryCount() > 0, s.drawn);
        EXPECT_EQ(WorldEffectsFixture::firstDifference(viewPixels(), before).empty(), !s.drawn);
    }

    // Held: no flash while held; shown until the frame after the release, which draws nothing.
    lines().setOrderLinesHeld(true);
    lines().flashOrderIndicators();
    EXPECT_FALSE(lines().flashing());
    // Ten times the length of a flash, to prove that a held list does not run out with time.
    clock.advance(5000);
    lines().drawOrderLines(*view_);
    EXPECT_EQ(lines().entryCount(), 1);
    lines().setOrderLinesHeld(false);
    EXPECT_TRUE(lines().orderLinesShown());
    paintPattern();
    const std::vector<uint16_t> before = viewPixels();
    lines().drawOrderLines(*view_);
    EXPECT_EQ(WorldEffectsFixture::firstDifference(viewPixels(), before), "");
    EXPECT_EQ(lines().entryCount(), 0);
    EXPECT_FALSE(lines().orderLinesShown());

    // A flash across the wrap of the millisecond clock lasts its 500 ms too.
    clock.advance(0u - platform::timeGetTime() - 200);
    lines().flashOrderIndicators();
    clock.advance(499);
    lines().drawOrderLines(*view_);
    EXPECT_TRUE(lines().flashing());
    clock.advance(1);
    lines().drawOrderLines(*view_);
    EXPECT_FALSE(lines().flashing());
}

TEST_P(OrderLinesTest, TheEndSquareGrowsAndShrinksWithThePhase) {
    // A conversion marker at a tile: no line, just the square (and the icon, absent here).
    world::Unit& u = unit(kLocal, 400, 200, 20);
    // The order's tile (0, 0) plays no part in where the marker goes: it is expected at the unit's
    // own point, (400, 200).
    u.orders.appendRecord(order(world::kOrderConvert, 0, 0));
    select(u);
    // Held rather than flashed, so the marker stays up through all sixteen steps however long they
    // take together.
    lines().setOrderLinesHeld(true);
    // Side of the square for each phase. It grows from 2 to 10, shrinks to 4 at phase 8, then runs
    // the same sizes backwards, so phase 15 matches phase 1.
    const int sizes[16] = {2, 4, 6, 8, 10, 10, 8, 6, 4, 6, 8, 10, 10, 8, 6, 4};
    for (int phase = 0; phase < 16; ++phase) {
        SCOPED_TRACE(phase);
        paintPattern();
        const std::vector<uint16_t> before = viewPixels();
        if (phase > 0) clock.advance(view::kOrderDashStepMs);
        lines().drawOrderLines(*view_);
        ASSERT_EQ(lines().dashPhase(), phase);
        // Folds phases 9 to 15 back onto 7 to 1. Green and blue follow the folded value, from 127
        // at phase 0 up to 16 * 8 + 127 = 255 at phase 8.
        const int p = phase > 8 ? 16 - phase : phase;
        const uint16_t expected = colour(0, 16 * p + 127, 16 * p + 127);
        int left = 999, right = -1, top = 999, bottom = -1, count = 0;
        for (int y = 180; y < 220; ++y)
            for (int x = 380; x < 420; ++x)
                if (backPixel(x, y) == expected && before[static_cast<size_t>(y) * viewtest::kEffectsViewWidth + x] != expected) {
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                    ++count;
                }
        const int size = sizes[phase];
        EXPECT_EQ(right - left + 1, size);
        EXPECT_EQ(bottom - top + 1, size);
        EXPECT_EQ(left, 400 - size / 2);
        // The corners belong to two sides each, hence the 4 taken off: a side of 10 gives 36
        // pixels, and a side of 2 gives 4, its whole area.
        EXPECT_EQ(count, 4 * size - 4);  // an outline
    }
}

TEST_P(OrderLinesTest, TheLineIsDottedEveryEightPixelsWithThePhaseDotAsAPlus) {
    world::Unit& u = unit(kLocal, 100, 100, 20);
    u.orders.appendRecord(order(world::kOrderMove, 5, 4));  // centre (176, 108)
    select(u);
    paintPattern();
    const std::vector<uint16_t> before = viewPixels();
    const auto under = [&](int x, int y) { return before[static_cast<size_t>(y) * viewtest::kEffectsViewWidth + x]; };
    lines().flashOrderIndicators();
    lines().drawOrderLines(*view_);
    ASSERT_EQ(lines().dashPhase(), 0);
    const uint16_t green = rgb555 ? 0x83E0 : 0x07E0;
    // Expected half-and-half mix of the pattern and the green. The mask clears the lowest bit of
    // each channel so that the shift cannot spill into the channel below; white in the 565 format
    // becomes 0x7BEF + 0x03E0 = 0x7FCF. In the 555 format the top bit lies outside the mask and is
    // taken from the pattern.
    const auto half = [&](uint16_t a) {
        const uint16_t mask = rgb555 ? 0x7BDE : 0xF7DE;
        return static_cast<uint16_t>((rgb555 ? a & 0x8000 : 0) | (((a & mask) >> 1) + ((green & mask) >> 1)));
    };
    // The longer axis is x (76 pixels): dots at k * 8 along it, 0-9.
    for (int k = 0; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // Integer division rounds the offset on the shorter axis down: dot 9 is at x 172 and y 100
        // + 576 / 76 = 107. A tenth dot would be 80 pixels along, past the end at 76.
        const int x = 100 + 76 * k * 8 / 76, y = 100 + 8 * k * 8 / 76;
        EXPECT_EQ(backPixel(x, y), green);
        // At phase 0 the dots 0 and 8 have arms in full green; the arms of the dots between them
        // are mixed with what lies underneath.
        if (k % 8 == 0) {
            EXPECT_EQ(backPixel(x + 1, y), green);
            EXPECT_EQ(backPixel(x, y - 1), green);
        } else {
            EXPECT_EQ(backPixel(x + 1, y), half(under(x + 1, y)));
            EXPECT_EQ(backPixel(x, y - 1), half(under(x, y - 1)));
        }
    }
    EXPECT_EQ(backPixel(104, 100), under(104, 100));  // between two dots
    // The end square of a line to a tile at phase 0: 2 x 2 in (0, 191, 0).
    for (const auto& [x, y] : {std::pair{175, 107}, std::pair{176, 107}, std::pair{175, 108}, std::pair{176, 108}})
        EXPECT_EQ(backPixel(x, y), colour(0, 191, 0));
}

TEST_P(OrderLinesTest, DrawingStaysInTheViewAndItsBoundsReachTheRedrawList) {
    // The view scrolled by (5, 4) tiles; the line leaves the view at the bottom.
    view_->setViewTarget(5, 4);
    view_->updateView();
    ASSERT_EQ(view_->viewX(1), 160);
    // The scroll moves the view's origin to world pixel (160, 96), so the unit appears at view
    // pixel (300, 400). The order's tile is (15, 33), whose centre (496, 804) is view pixel (336,
    // 708), well below the view.
    world::Unit& u = unit(kLocal, 160 + 300, 96 + 400, 20);
    u.orders.appendRecord(order(world::kOrderMove, (160 + 340) / 32, (96 + 700) / 24));
    select(u);
    paintPattern();
    std::vector<uint16_t> below;
    for (int y = viewtest::kEffectsViewHeight; y < 600; ++y)
        for (int x = 0; x < 800; ++x) below.push_back(backPixel(x, y));
    // Emptied just before the draw, so the rectangles checked afterwards were added by the draw
    // itself. The list is cleared again further down to test invalidateOrderLines() on its own.
    view_->redrawList().clear();
    lines().flashOrderIndicators();
    lines().drawOrderLines(*view_);
    ASSERT_EQ(lines().entryCount(), 1);
    std::vector<uint16_t> after;
    for (int y = viewtest::kEffectsViewHeight; y < 600; ++y)
        for (int x = 0; x < 800; ++x) after.push_back(backPixel(x, y));
    EXPECT_EQ(after, below);
    EXPECT_EQ(backPixel(300, 400), rgb555 ? 0x83E0 : 0x07E0);  // the first dot, in view pixels

    // Every view pixel of the entry's bounds lies in a rectangle of the list, now and when the
    // next frame invalidates it.
    const auto covered = [&]() {
        // Entry bounds are in world pixels and rectangles in view pixels, hence the 160 and 96
        // taken off. Bounds are clipped to the view first, since pixels outside it need no redraw.
        // The rectangles exclude their right and bottom edges, and inactive ones in the list do
        // not count.
        const view::OrderLine& e = lines().entry(0);
        const view::RedrawList& list = view_->redrawList();
        for (int y = std::max(e.top - 96, 0); y <= std::min(e.bottom - 96, viewtest::kEffectsViewHeight - 1); ++y)
            for (int x = std::max(e.left - 160, 0); x <= std::min(e.right - 160, viewtest::kEffectsViewWidth - 1); ++x) {
                bool in = false;
                for (int i = 0; i < list.count && !in; ++i)
                    in = list.active[i] && x >= list.rects[i].left && x < list.rects[i].right && y >= list.rects[i].top &&
                         y < list.rects[i].bottom;
                if (!in) return false;
            }
        return true;
    };
    EXPECT_TRUE(covered());
    view_->redrawList().clear();
    lines().invalidateOrderLines(*view_);
    EXPECT_TRUE(covered());
}

TEST_P(OrderLinesTest, FramesDrawTheFlashAndTheWorldOverItWhenItEnds) {
    world::Unit& u = unit(kLocal, 200, 150, 20);
    u.orders.appendRecord(order(world::kOrderMove, 12, 10));
    u.orders.appendRecord(order(world::kOrderMove, 4, 14));
    select(u);
    ASSERT_TRUE(view_->renderFrame(-1, -1, -1, -1));
    // The reference picture is taken with the unit already selected, so the lines are what sets
    // the later frames apart from it.
    const std::vector<uint16_t> plain = viewPixels();
    lines().flashOrderIndicators();
    // The frames fall at 0, 120, 240, 360 and 480 ms, each inside the 500 ms of the flash.
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(view_->renderFrame(-1, -1, -1, -1));
        EXPECT_NE(WorldEffectsFixture::firstDifference(viewPixels(), plain), "");
        clock.advance(120);
    }
    // 600 ms on: the flash is over and the frame draws the world back where the lines were.
    ASSERT_TRUE(view_->renderFrame(-1, -1, -1, -1));
    EXPECT_EQ(WorldEffectsFixture::firstDifference(viewPixels(), plain), "");
    EXPECT_FALSE(lines().orderLinesShown());
}

INSTANTIATE_TEST_SUITE_P(Formats, OrderLinesTest, WORLD_EFFECTS_FORMATS);

// With the demo's order icons sheet as graphic 102.
class OrderIconsTest : public OrderLinesTest {
protected:
    void addGraphics(datakit::CatalogueSource& catalogue, std::vector<datakit::ArchiveEntrySource>& pictures) override {
        while (catalogue.graphics.size() + 1 < view::kOrderIconsGraphic) catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
        catalogue.graphics.push_back(gfxtest::picture("OrderIcons.bmp", datakit::kOrderIconsWidth, datakit::kOrderIconsHeight, true));
        pictures.push_back(datakit::orderIconsPicture());
    }
    // The pixels that differ from the icon in cell (sx, sy) of the sheet drawn with its top-left
    // at (x, y): where the sheet has a colour, that colour (the icon is drawn last); below the
    // view, what was there.
    int iconMismatches(int sx, int sy, int x, int y, const std::vector<uint16_t>& belowView) {
        const std::vector<uint32_t> sheet = datakit::orderIconsPixels();
        int mismatches = 0;
        for (int dy = 0; dy < 32; ++dy)
            for (int dx = 0; dx < 32; ++dx) {
                const uint32_t rgb = sheet[static_cast<size_t>((sy + dy) * datakit::kOrderIconsWidth + sx + dx)];
                const int px = x + dx, py = y + dy;
                if (py >= viewtest::kEffectsViewHeight) {
                    // The height test comes first and short-circuits, so rows past the bottom of
                    // the 800 x 600 screen are neither read nor counted.
                    mismatches += py < 600 && backPixel(px, py) != belowView[static_cast<size_t>(py - viewtest::kEffectsViewHeight) * 800 + px];
                } else if (rgb != 0xFF00FF) {
                    // Sheet pixels of 0xFF00FF never get here: they are the see-through part of
                    // the icon, where the line or square underneath may show.
                    mismatches += backPixel(px, py) != colour(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF));
                }
            }
        return mismatches;
    }
};

TEST_P(OrderIconsTest, IconsComeFromTheirColumnAndPulseRowClippedToTheView) {
    struct Case {
        const char* what;
        int type;
        int phase;
        int x, y;  // the end point, in view pixels
        // Top-left of the expected cell in the sheet. The columns for strike, convert and unload
        // are 32 pixels apart, and so are the pulse rows at 491, 523 and 555. Phase 13 folds to 16
        // - 13 = 3 and so shares its row with phase 3.
        int sx, sy;
    } cases[] = {
        {"strike, phase 0", world::kOrderStrike, 0, 400, 200, 392, 491},
        {"convert, phase 3", world::kOrderConvert, 3, 400, 200, 424, 523},
        {"unload, phase 6", world::kOrderUnload, 6, 400, 200, 456, 555},
        {"convert, phase 13 (p 3)", world::kOrderConvert, 13, 400, 200, 424, 523},
        {"unload at the view's bottom", world::kOrderUnload, 1, 300, 450, 456, 491},
    };
    // The target of the strike case, standing at the very point where the icon is expected.
    unit(kEnemy, 400, 200, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A striking unit stands apart at (100, 100), because its line ends at the target. The
        // other types put their marker on the unit itself, so that unit is placed at the expected
        // end point.
        world::Unit& u = unit(kLocal, c.type == world::kOrderStrike ? 100 : c.x, c.type == world::kOrderStrike ? 100 : c.y,
                              70 + static_cast<int>(units_.size()));
        u.orders.appendRecord(order(c.type, 0, 0, 60));
        select(u);
        lines().setOrderLinesHeld(true);
        // Steps the phase up one draw at a time. It has to begin at 0 in every case: the unload
        // case expects 6 after six steps, although the case before it ended at 3.
        for (int i = 0; i < c.phase; ++i) {
            clock.advance(view::kOrderDashStepMs);
            lines().drawOrderLines(*view_);
        }
        // Painted after the stepping, to wipe out what those draws left behind; the comparison
        // then sees the single drawOrderLine() below.
        paintPattern();
        std::vector<uint16_t> below;
        for (int y = viewtest::kEffectsViewHeight; y < 600; ++y)
            for (int x = 0; x < 800; ++x) below.push_back(backPixel(x, y));
        lines().collectOrderLines();
        ASSERT_EQ(lines().entryCount(), 1);
        ASSERT_EQ(lines().dashPhase(), c.phase);
        lines().drawOrderLine(0);
        // Half of the 32 pixel cell is taken off both coordinates, as the icon is centred on the
        // end point. For the case at (300, 450) it covers the rows 434 to 465.
        EXPECT_EQ(iconMismatches(c.sx, c.sy, c.x - 16, c.y - 16, below), 0);
        lines().setOrderLinesHeld(false);
        registry().removeFromSelection(u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OrderIconsTest, WORLD_EFFECTS_FORMATS);

}  // namespace
