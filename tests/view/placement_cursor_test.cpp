/*
 * Tests the placement cursor in two stages: first its state alone, on a bare view, then what it
 * draws into a view with a display. The state tests read the range check, footprint, frame row and
 * placed object straight back from the cursor. The drawing tests move the pointer, draw once and
 * compare the sprites caught by a recording drawer, or read pixels from the back buffer when the
 * footprint outline is drawn directly. Type tables, game mode, local side and sprite drawer are
 * shared by the whole program, so each test that changes them relies on a destructor or on
 * TearDown to put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame_render_fixture.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "platform/threads.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"
#include "world/world_state.h"

namespace {

using view::CursorSprite;

// Swaps in empty type tables for a test and puts the program's back afterwards.
class ScratchTypeTables {
public:
    // The copy must be taken before the constructor body empties the tables. Both the copy and the
    // blank set are made on the heap, so no full TypeTables object lies on the stack.
    ScratchTypeTables() : saved_(std::make_unique<rules::TypeTables>(rules::typeTables())) {
        rules::typeTables() = *std::make_unique<rules::TypeTables>();
    }
    ~ScratchTypeTables() { rules::typeTables() = *saved_; }

    // Appends a row at the current count and returns the footprint inside the live table, so a
    // test fills it by assigning to the result. Since the tables start empty, the rows added here
    // are the ones a lookup can find. army and feature do the same for their own tables.
    rules::Footprint& building(const char* code) {
        rules::TypeTables& t = rules::typeTables();
        rules::BuildingType& row = t.buildings[t.buildingCount++];
        row.code = rules::makeTypeCode(code);
        return row.footprint;
    }
    rules::Footprint& army(const char* code) {
        rules::TypeTables& t = rules::typeTables();
        rules::ArmyType& row = t.armies[t.armyCount++];
        row.code = rules::makeTypeCode(code);
        return row.footprint;
    }
    rules::Footprint& feature(const char* code) {
        rules::TypeTables& t = rules::typeTables();
        rules::FeatureType& row = t.features[t.featureCount++];
        row.code = rules::makeTypeCode(code);
        return row.footprint;
    }

private:
    std::unique_ptr<rules::TypeTables> saved_;
};

// Width and height are not clamped, so a test can claim more cells than there are masks, such as
// 20 x 18. Masks beyond kFootprintRows are dropped, and rows without a mask keep the Footprint
// default.
rules::Footprint footprint(int width, int height, std::vector<uint16_t> masks = {}, int16_t cursorValue = 0) {
    rules::Footprint f;
    f.width = static_cast<uint8_t>(width);
    f.height = static_cast<uint8_t>(height);
    for (size_t i = 0; i < masks.size() && i < rules::kFootprintRows; ++i) f.rowMask[i] = masks[i];
    f.cursorValue = cursorValue;
    return f;
}

// Compares all mask rows, also those below the footprint's height, so leftover bits from an
// earlier type count as a difference.
bool sameFootprint(const rules::Footprint& a, const rules::Footprint& b) {
    if (a.width != b.width || a.height != b.height || a.cursorValue != b.cursorValue) return false;
    for (int i = 0; i < rules::kFootprintRows; ++i)
        if (a.rowMask[i] != b.rowMask[i]) return false;
    return true;
}

TEST(PlacementCursor, RangeCircleInTiles) {
    view::GameView view;
    view::PlacementCursor cursor(view);
    // Gives a pixel inside the tile but off its corner, so the check has to divide down to tiles:
    // tile (3, 4) becomes (101, 116), and 101 / 32 = 3, 116 / 24 = 4.
    const auto at = [](int tx, int ty) { return std::pair<int, int>{tx * 32 + 5, ty * 24 + 20}; };
    struct Case {
        int radius;  // -1: no circle
        int tx, ty;
        bool in;
    };
    // The border belongs to the circle: with radius 5, tile (5, 1) gives 25 + 1 = 26 and is out,
    // while (5, 0) gives exactly 25 and is in. Radius 0 still admits the centre tile.
    const Case cases[] = {
        {-1, 3, 4, true}, {-1, 200, 150, true},                     // no circle: everywhere
        {5, 3, 4, true},  {5, 4, 4, false}, {5, 5, 0, true},        // 9 + 16 = 25; 32 > 25
        {5, 0, 5, true},  {5, 5, 1, false}, {0, 0, 0, true}, {0, 1, 0, false},
    };
    for (const Case& c : cases) {
        cursor.setPlacementCursor(true, 0, 0, 0, nullptr);  // clears any circle
        if (c.radius >= 0) {
            EXPECT_TRUE(cursor.setPlacementRange(c.radius, 0, 0));
        }
        const auto [px, py] = at(c.tx, c.ty);
        EXPECT_EQ(cursor.isInPlacementRange(px, py), c.in) << c.radius << ": " << c.tx << "," << c.ty;
    }
    // Hiding clears the circle too.
    cursor.setPlacementRange(1, 0, 0);
    // Tile (9, 9) lies 81 + 81 = 162 from the centre, far over the radius 1 squared, so the next
    // check can pass only if hiding dropped the circle.
    cursor.setPlacementCursor(false, 0, 0, 0, nullptr);
    EXPECT_TRUE(cursor.isInPlacementRange(at(9, 9).first, at(9, 9).second));
}

TEST(PlacementCursor, ShowingTakesTheTypeFootprintAndFrameRow) {
    ScratchTypeTables types;
    const rules::Footprint hut = footprint(3, 2, {0b100, 0}, 7);
    types.building("BHUT") = hut;
    types.army("AAEA") = footprint(1, 1);
    types.army("AOGR") = footprint(2, 2, {0, 1});
    types.feature("FTRE") = footprint(2, 1, {2});
    rules::Footprint oversized = footprint(20, 18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, -3);
    types.building("BBIG") = oversized;
    // Only the width and height are expected to shrink, 20 to 16 and 18 to 15. The masks and the
    // cursor value -3 must come through unchanged.
    rules::Footprint cut = oversized;
    cut.width = 16;
    cut.height = 15;

    struct Case {
        const char* code;
        int row;
        int shownRow;
        bool valid;
        rules::Footprint expected;
    };
    // A code without a usable type is still shown, just with an invalid footprint. Such codes come
    // right after valid ones, AAEF after AAEA and BNON after FTRE, so a footprint left over from
    // the previous call would be noticed.
    const Case cases[] = {
        {"AAEA", 3, 0, true, footprint(1, 1)},  // these units keep row 0
        {"AAEF", 5, 0, false, {}},              // ... with or without a type row
        {"AAEW", 2, 0, false, {}},
        {"ACSO", 7, 0, false, {}},
        {"AOGR", 3, 3, true, footprint(2, 2, {0, 1})},
        {"BHUT", 2, 2, true, hut},
        {"BBIG", 1, 1, true, cut},  // 16 columns and 15 rows at most
        {"FTRE", 4, 4, true, footprint(2, 1, {2})},
        {"BNON", 1, 1, false, {}},  // no such type
        {"XHUT", 1, 1, false, {}},  // no type letter
    };
    view::GameView view;
    view::PlacementCursor cursor(view);
    int object = 0;
    // Only the address matters: the cursor has to return the same pointer. Nothing may read a
    // GameObject through it, as there is just an int behind it.
    const auto* placing = reinterpret_cast<const world::GameObject*>(&object);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(cursor.setPlacementCursor(true, rules::makeTypeCode(c.code), 6, c.row, placing));
        EXPECT_TRUE(cursor.shown());
        EXPECT_EQ(cursor.frameRow(), c.shownRow);
        EXPECT_EQ(cursor.frameColumn(), 6);
        EXPECT_EQ(cursor.placingObject(), placing);
        EXPECT_EQ(cursor.footprintValid(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(sameFootprint(cursor.footprint(), c.expected));
        }
    }
    // The object is passed along on purpose: hiding must forget it even when the caller names one.
    EXPECT_FALSE(cursor.setPlacementCursor(false, 0, 0, 0, placing));
    EXPECT_FALSE(cursor.shown());
    EXPECT_EQ(cursor.placingObject(), nullptr);
}

// --- drawing ---------------------------------------------------------------------------------

// Frame hooks that also lay out walls.
class WallHooks : public viewtest::RecordingHooks {
public:
    // Replaces whatever the caller's list held. It answers whether or not placingWalls is set, so
    // that flag alone decides if the walls appear.
    void plannedWalls(std::vector<view::PlannedWall>& out) const override { out = walls; }
    std::vector<view::PlannedWall> walls;
};

// Draws the cursor of a real view and records its sprites instead of painting them, unless a test
// clears the recording drawer. The fixture also owns the render hooks, so they last as long as the
// view uses them in a test.
class CursorDrawTest : public viewtest::FrameFixture {
protected:
    // The base SetUp comes first because the display's pixel format is read right after it. The
    // hooks are in place before the view is built.
    void SetUp() override {
        FrameFixture::SetUp();
        view::setRenderHooks(&wallHooks);
        wallHooks.rgb555 = display->isRgb555();
        buildView(0, 0);
        view::setCursorSpriteDrawer([this](const CursorSprite& s) { sprites.push_back(s); });
        savedMode = game::gameMode();
        savedSide = game::localPlayer();
    }
    // The sprite drawer holds a pointer to this test and must go before the test object does. Play
    // mode is set to 1 rather than restored, and side 3 gets a default header. The world is freed
    // only if the test has not done so already, before the base class takes its own parts down.
    void TearDown() override {
        view::setCursorSpriteDrawer({});
        game::gameMode() = savedMode;
        game::setPlayMode(1);
        game::localPlayer() = savedSide;
        game::playerHeader(3) = game::PlayerHeader{};
        if (world::currentWorld()) world::freeWorldState();
        FrameFixture::TearDown();
    }
    // A world whose movement grid lies over the view's map.
    world::MovementGrid& makeWorld() {
        world::WorldState* w = world::createWorldState();
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(w->grid().createMovementGrid(view_.get(), viewtest::kMapTiles, viewtest::kMapTiles));
        return w->grid();
    }
    // The cursor takes its position from the display's pointer, not from an argument. Clearing the
    // list first makes its size the number of sprites of this one draw.
    void drawAt(int mouseX, int mouseY) {
        display->onMouseMoved(mouseX, mouseY);
        sprites.clear();
        view_->overlays().cursor().drawPlacementCursor();
    }
    uint16_t outline() const { return gfx::buildColour(100, 125, 150, display->isRgb555()); }

    WallHooks wallHooks;
    std::vector<CursorSprite> sprites;
    int16_t savedMode = 0, savedSide = 0;
};

TEST_P(CursorDrawTest, TintsByWhetherItMayBePlaced) {
    view::PlacementCursor& cursor = view_->overlays().cursor();
    world::MovementGrid& grid = makeWorld();
    grid.markGridRect(8, 8, 1, 1);  // a taken cell
    game::gameMode() = game::kSinglePlayer;
    game::setPlayMode(1);
    game::localPlayer() = 3;
    // Side 3 has colour 4, so a ramp of 4 proves that the colour was looked up and the side number
    // was not used instead.
    game::playerHeader(3).colour = 4;

    struct Case {
        int mouseX, mouseY;  // pointer: tile (mouseX / 32, mouseY / 24)
        int radius;          // -1: no range circle around tile (2, 2)
        int mode2;
    };
    // With radius 2 around tile (2, 2), tile (3, 2) gives 1, within 4, and tile (6, 2) gives 16,
    // outside it. The pointer at x 200 is in column 6, since 200 / 32 = 6.
    const Case cases[] = {
        {100, 50, -1, view::kCursorModeAllowed},   // tile (3, 2), free
        {8 * 32 + 3, 8 * 24 + 1, -1, view::kCursorModeRefused},  // the taken cell
        {100, 50, 2, view::kCursorModeAllowed},    // inside the circle
        {200, 50, 2, view::kCursorModeRefused},    // tile (6, 2): outside, though free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseX);
        view_->redrawList().clear();
        // Showing the cursor clears any circle, so the range has to be set after this call, not
        // before.
        cursor.setPlacementCursor(true, rules::makeTypeCode("XTST"), 2, 1, nullptr);
        if (c.radius >= 0) cursor.setPlacementRange(c.radius, 2, 2);
        drawAt(c.mouseX, c.mouseY);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].mode1, view::kCursorModeRange);
        EXPECT_EQ(sprites[0].mode2, c.mode2);
        // The sprite snaps to the centre of the pointer's tile: (100, 50) gives (96 + 16, 48 + 12)
        // = (112, 60).
        EXPECT_EQ(sprites[0].x, c.mouseX - c.mouseX % 32 + 16);
        EXPECT_EQ(sprites[0].y, c.mouseY - c.mouseY % 24 + 12);
        EXPECT_EQ(sprites[0].frameRow, 1);
        EXPECT_EQ(sprites[0].frameColumn, 2);
        EXPECT_EQ(sprites[0].rampIndex, -1);  // not a unit or building
    }

    // The rectangle: 64 pixels around a picture without bounds sideways, 48 up and down.
    const view::ViewRect r = cursor.lastRect();
    // The last case left the pointer at (200, 50), whose tile centre is (208, 60), so the
    // rectangle starts at (144, 12).
    EXPECT_EQ(r.x, 208 - 64);
    EXPECT_EQ(r.y, 60 - 48);
    EXPECT_EQ(r.width, 128);
    EXPECT_EQ(r.height, 96);
    bool listed = false;
    const view::RedrawList& list = view_->redrawList();
    // One active entry has to cover the whole rectangle, but it may be larger, so the test does
    // not depend on how the list widens its entries.
    for (int i = 0; i < list.count; ++i)
        listed |= list.active[i] && list.rects[i].left <= r.x && list.rects[i].top <= r.y &&
                  list.rects[i].right >= r.x + r.width && list.rects[i].bottom >= r.y + r.height;
    EXPECT_TRUE(listed);

    // Units and buildings take the local side's colour in play, the neutral one in the editor.
    struct Ramp {
        const char* code;
        int16_t mode;
        int ramp;
    };
    // Side 3 keeps colour 4 throughout, so the 6 in the editor comes from the mode and not from
    // the header. A feature has no side colour and gives -1.
    for (const Ramp& c : {Ramp{"BTST", game::kSinglePlayer, 4}, Ramp{"ATST", game::kMultiplayer, 4},
                          Ramp{"BTST", game::kEditor, 6}, Ramp{"FTST", game::kSinglePlayer, -1}}) {
        game::gameMode() = c.mode;
        game::setPlayMode(c.mode == game::kEditor ? 0 : 1);
        cursor.setPlacementCursor(true, rules::makeTypeCode(c.code), 0, 0, nullptr);
        drawAt(100, 50);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].rampIndex, c.ramp) << c.code;
    }

    // Without a world nothing may be placed; at or below the view's bottom nothing is drawn.
    world::freeWorldState();
    // The same point was allowed while the world existed. The cursor is still drawn, only tinted
    // as refused.
    drawAt(100, 50);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].mode2, view::kCursorModeRefused);
    drawAt(100, 456);
    EXPECT_TRUE(sprites.empty());
    cursor.setPlacementCursor(false, 0, 0, 0, nullptr);
    drawAt(100, 50);
    EXPECT_TRUE(sprites.empty());
}

TEST_P(CursorDrawTest, WallsBeingLaidOutDrawWithTheCursor) {
    view::PlacementCursor& cursor = view_->overlays().cursor();
    cursor.setPlacementCursor(true, rules::makeTypeCode("BWTA"), 0, 0, nullptr);
    wallHooks.walls = {{rules::makeTypeCode("BWTA"), 4, 5}, {rules::makeTypeCode("BWTB"), 5, 5}};

    // Reset here so that the 1 checked at the end can only come from the draw with walls.
    view_->redrawList().fullRedraw = 0;
    wallHooks.placingWalls = false;  // not laying out: the cursor alone
    drawAt(100, 50);
    EXPECT_EQ(sprites.size(), 1u);
    EXPECT_EQ(view_->redrawList().fullRedraw, 0);

    wallHooks.placingWalls = true;
    drawAt(100, 50);
    ASSERT_EQ(sprites.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        // The cursor is sprite 0 and the walls follow in the order the hooks list them: i = 1 is
        // column 4 at x 144, i = 2 is column 5 at x 176.
        EXPECT_EQ(sprites[i].x, (3 + static_cast<int>(i)) * 32 + 16);
        EXPECT_EQ(sprites[i].y, 5 * 24 + 12);
        EXPECT_EQ(sprites[i].mode1, view::kCursorModeRange);
        EXPECT_EQ(sprites[i].mode2, view::kCursorModeWall);
        EXPECT_EQ(sprites[i].frameRow, 0);
        EXPECT_EQ(sprites[i].frameColumn, 0);
    }
    EXPECT_EQ(view_->redrawList().fullRedraw, 1);

    // Through the sprite drawing itself: codes without pictures leave the view as it was.
    view::setCursorSpriteDrawer({});
    // The pixel read below, (112, 60), is the centre of the tile under the pointer, where the
    // cursor would have painted.
    harness.fillGraphic(0, 0);
    {
        platform::RecursiveLock hold(display->displayLock());
        drawAt(100, 50);
    }
    EXPECT_EQ(harness.backPixel(112, 60), 0);
}

TEST_P(CursorDrawTest, NotchedFootprintOutline) {
    // Three columns, two rows; the top right cell is free (its bit set).
    const rules::Footprint notched = footprint(3, 2, {0b100, 0});
    const uint16_t black = 0, line = outline();
    harness.fillGraphic(0, black);
    {
        platform::RecursiveLock hold(display->displayLock());
        // The point (112, 60) lies in tile (3, 2). Three columns reach one tile to its left, so
        // they start at 2 * 32 = 64, while two rows start at the point's own row, 2 * 24 = 48.
        view::drawFootprintOutline(*view_, notched, 112, 60, false);  // cells from (64, 48), 32 x 24 each
    }
    struct Pixel {
        int x, y;
        const char* what;
        int expect;  // 1 the outline colour, 0 untouched, 2 a fading stroke (neither)
    };
    // Lines lie on the taken cells' own pixels: the side next to the free cell is at x 127, the
    // last column of the middle cell, and its bottom is at y 72, the first row of the cell below.
    // Edges between two taken cells show only short strokes at their ends.
    const Pixel pixels[] = {
        {80, 48, "top of the first cell", 1},
        {112, 48, "top of the second cell", 1},
        {144, 48, "above the free cell", 0},
        {127, 60, "the free cell's left side", 1},
        {144, 72, "the free cell's bottom, top of the cell below", 1},
        {159, 84, "right end of the lower row", 1},
        {144, 95, "bottom of the lower row", 1},
        {64, 60, "left side, upper row", 1},
        {64, 84, "left side, lower row", 1},
        {144, 60, "inside the free cell", 0},
        {95, 60, "the middle of an inner column edge", 0},
        {80, 71, "the middle of an inner row edge", 0},
        {95, 49, "an inner column edge's upper end", 2},
        {95, 70, "an inner column edge's lower end", 2},
        {65, 71, "an inner row edge's left end", 2},
        {126, 71, "an inner row edge's right end", 2},
        {160, 84, "right of the footprint", 0},
        {80, 96, "below the footprint", 0},
    };
    for (const Pixel& p : pixels) {
        const uint16_t got = harness.backPixel(p.x, p.y);
        // A fading stroke has no fixed shade here; it only has to differ from both the background
        // and the full outline colour.
        const bool right = p.expect == 1 ? got == line : p.expect == 0 ? got == black : got != black && got != line;
        EXPECT_TRUE(right) << p.what << ": " << got;
    }
}

TEST_P(CursorDrawTest, OutlineKeepsToTheViewAndTheMasks) {
    const uint16_t black = 0;
    // Near the view's bottom (456): the lower row's lines stay off the strip below.
    harness.fillGraphic(0, black);
    {
        platform::RecursiveLock hold(display->displayLock());
        view::drawFootprintOutline(*view_, footprint(2, 2), 48, 444, false);  // cells from (32, 432), (32, 456)
    }
    EXPECT_EQ(harness.backPixel(40, 432), outline());
    EXPECT_EQ(harness.backPixel(32, 450), outline());
    // Column 32 is where the lower row's left side would run, so any line drawn past the view's
    // bottom would show up here.
    for (int y = 456; y < 500; ++y) EXPECT_EQ(harness.backPixel(32, y), black) << y;

    // A footprint claiming 20 x 18 cells draws as its 16 x 15 masks.
    const auto image = [&](const rules::Footprint& f) {
        harness.fillGraphic(0, black);
        platform::RecursiveLock hold(display->displayLock());
        view::drawFootprintOutline(*view_, f, 400, 60, false);
        return viewPixels(*display->backBufferSurface());
    };
    // Set bits also sit at the limits that are kept: 0x8000 frees column 15 of row 2, and 0x4001
    // frees columns 0 and 14 of row 14, the last row. An outline that stopped short of 16 x 15 or
    // ran past it would differ from the cut copy.
    rules::Footprint big = footprint(20, 18, {1, 0, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4001});
    rules::Footprint cut = big;
    cut.width = 16;
    cut.height = 15;
    EXPECT_EQ(firstDifference(image(big), image(cut)), "");

    // Units two or three cells wide reach one row higher.
    harness.fillGraphic(0, black);
    {
        platform::RecursiveLock hold(display->displayLock());
        view::drawFootprintOutline(*view_, footprint(2, 1), 112, 60, true);
        view::drawFootprintOutline(*view_, footprint(1, 1), 304, 60, true);
    }
    EXPECT_EQ(harness.backPixel(112, 24), outline());  // top of the 2-wide unit: one row up
    // Had the top stayed on the pointer's own row, its line would cross this pixel.
    EXPECT_EQ(harness.backPixel(112, 48), black);
    EXPECT_EQ(harness.backPixel(304, 48), outline());  // a 1-wide one on its own tile
}

// The expected line colour is built from the display's own format, so the same checks hold for
// each device case.
INSTANTIATE_TEST_SUITE_P(PixelFormats, CursorDrawTest, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
