// The drag box's rectangle and the wall planner: snapping to the anchor's grid of two tiles, the
// refused tiles, the 64-segment limit, and the pieces each segment shows; the view's and the
// command handlers' default hooks answering from them.
#include "net/play_services.h"
#include "rules/type_code.h"
#include "ui/drag_box.h"
#include "ui/screen_state.h"
#include "ui/wall_plan.h"
#include "view/render_hooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both corners belong to the rectangle, so each side is the difference plus one: from 100 to 130
// is 31 wide, from 50 to 90 is 41 high. The left and top come from the smaller coordinates, and a
// drag along one row still gives height 1.
TEST(DragBoxTest, RectangleIsTheSameWhicheverWayItIsDragged) {
    struct Case {
        const char* name;
        int ax, ay, cx, cy;
        bool shown;
        ui::DragRect rect;
    };
    const Case cases[] = {
        {"down-right", 100, 50, 130, 90, true, {100, 50, 31, 41}},
        {"up-left", 130, 90, 100, 50, true, {100, 50, 31, 41}},
        {"up-right", 100, 90, 130, 50, true, {100, 50, 31, 41}},
        {"one row", 10, 10, 20, 10, true, {10, 10, 11, 1}},
        {"corner on the anchor", 40, 40, 40, 40, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DragBox box;
        box.armDragBox(c.ax, c.ay);
        // A null pointer only asks whether there is a rectangle to show.
        EXPECT_FALSE(box.dragBoxRect(nullptr));  // armed, not yet dragged
        EXPECT_TRUE(box.moveDragBox(c.cx, c.cy));
        // A box dragged back onto its anchor is still active although it has no rectangle to show.
        EXPECT_TRUE(box.isDragBoxActive());
        ui::DragRect r;
        ASSERT_EQ(box.dragBoxRect(&r), c.shown);
        EXPECT_EQ(box.dragBoxRect(nullptr), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.width, c.rect.width);
        EXPECT_EQ(r.height, c.rect.height);
    }
}

TEST(DragBoxTest, OnlyAnArmedBoxMovesAndCancelEndsIt) {
    ui::DragBox box;
    // Without an anchor a move is refused and changes nothing.
    EXPECT_FALSE(box.moveDragBox(5, 5));
    EXPECT_FALSE(box.isDragBoxActive());
    box.armDragBox(0, 0);
    box.moveDragBox(9, 9);
    // Ending the drag stores the final corner and makes the box inactive but leaves it armed, so
    // the corner can still be read; cancelling clears both states.
    box.endDragBox(12, 14);
    EXPECT_FALSE(box.isDragBoxActive());
    EXPECT_TRUE(box.isDragArmed());
    EXPECT_EQ(box.cornerX(), 12);
    EXPECT_EQ(box.cornerY(), 14);
    box.moveDragBox(3, 3);
    box.cancelDragBox();
    EXPECT_FALSE(box.isDragArmed());
    EXPECT_FALSE(box.isDragBoxActive());
    EXPECT_FALSE(box.dragBoxRect(nullptr));
}

// A map of 64 x 48 tiles where walls fit everywhere but on the blocked tiles.
class FakeSite final : public ui::WallSite {
public:
    int mapWidth() const override { return width; }
    int mapHeight() const override { return height; }
    // The wall's code is ignored, so a refusal in these tests comes from the tile alone.
    bool wallFits(rules::TypeCode, int x, int y) const override { return !blocked.count({x, y}); }
    // Open to the tests, which widen the map or block tiles before laying.
    int width = 64, height = 48;
    std::set<std::pair<int, int>> blocked;
};

struct Tile {
    int x, y;
    // Lets whole vectors of tiles be compared in one check.
    bool operator==(const Tile&) const = default;
};

// Tiles in the order they were laid, the anchor first.
std::vector<Tile> segmentTiles(const ui::WallPlan& plan) {
    std::vector<Tile> tiles;
    for (int i = 0; i < plan.wallSegmentCount(); ++i) {
        Tile t{};
        uint32_t code = 0;
        plan.wallSegment(i, t.x, t.y, code);
        tiles.push_back(t);
    }
    return tiles;
}

std::vector<std::string> segmentCodes(const ui::WallPlan& plan) {
    std::vector<std::string> codes;
    for (int i = 0; i < plan.wallSegmentCount(); ++i) {
        int x = 0, y = 0;
        uint32_t code = 0;
        plan.wallSegment(i, x, y, code);
        // Four characters of the code and the closing zero.
        char text[5];
        rules::typeCodeText(code, text);
        codes.push_back(text);
    }
    return codes;
}

// The last character of a piece follows from its neighbours: 1 with segments to the left and right
// only, 2 with segments above and below only, 0 for ends, corners and crossings. The digit of the
// starting code does not count, so "BWE1" laid two down shows "BWE0" twice.
TEST(WallPlanTest, PiecesFollowTheNeighboursTwoTilesAway) {
    struct Case {
        const char* name;
        const char* code;
        Tile start;
        std::vector<Tile> points;
        std::vector<std::string> pieces;
    };
    // In "a corner" the tile (6, 4) lies between (4, 4) and (8, 4) and shows 1, while (4, 4) has
    // neighbours to the right and below and shows 0. "A crossing" also shows that a new point need
    // not touch the one laid before it.
    const Case cases[] = {
        {"five across", "BWE0", {2, 2}, {{4, 2}, {6, 2}, {8, 2}, {10, 2}}, {"BWE0", "BWE1", "BWE1", "BWE1", "BWE0"}},
        {"two down", "BWE1", {2, 2}, {{2, 4}}, {"BWE0", "BWE0"}},
        {"four down", "BWN0", {2, 2}, {{2, 4}, {2, 6}, {2, 8}}, {"BWN0", "BWN2", "BWN2", "BWN0"}},
        {"a crossing", "BWG2", {4, 4}, {{2, 4}, {6, 4}, {4, 2}, {4, 6}}, {"BWG0", "BWG0", "BWG0", "BWG0", "BWG0"}},
        {"a corner", "BWG0", {4, 4}, {{6, 4}, {8, 4}, {4, 6}}, {"BWG0", "BWG1", "BWG0", "BWG0"}},
        {"a code outside the families stays", "BWRA", {2, 2}, {{4, 2}, {6, 2}}, {"BWRA", "BWRA", "BWRA"}},
    };
    const FakeSite site;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::WallPlan plan;
        ASSERT_TRUE(plan.startWallLaying(rules::makeTypeCode(c.code), c.start.x, c.start.y));
        for (const Tile& t : c.points) EXPECT_TRUE(plan.addWallPoint(t.x, t.y, site)) << t.x << "," << t.y;
        // Read after the last point, because a segment's piece can change when a later one lands
        // beside it.
        EXPECT_EQ(segmentCodes(plan), c.pieces);
    }
}

// Each coordinate drops to the nearest one at or below the pointer with the anchor's parity. With
// the anchor at (3, 3) the pointer (10, 9) gives (9, 9), since 10 is even and 9 is already odd.
TEST(WallPlanTest, DiagonalDragSnapsToTheAnchorsParityAndSkipsTilesWhereTheWallDoesNotFit) {
    FakeSite site;
    site.blocked = {{7, 7}};
    ui::WallPlan plan;
    ASSERT_TRUE(plan.startWallLaying(rules::makeTypeCode("BWE0"), 3, 3));
    struct Step {
        Tile pointer;
        bool added;
    };
    const Step steps[] = {
        {{4, 4}, false},  // snaps back onto the anchor
        {{5, 5}, true}, {{6, 6}, false},  // (5, 5) again
        {{7, 7}, false},                  // blocked
        {{8, 8}, false},                  // snaps to the blocked (7, 7)
        {{10, 9}, true},                  // (9, 9)
        {{12, 12}, true},                 // (11, 11)
    };
    // The steps share one plan, so their order matters: (6, 6) is refused only because (5, 5) was
    // laid just before.
    for (const Step& s : steps) EXPECT_EQ(plan.addWallPoint(s.pointer.x, s.pointer.y, site), s.added) << s.pointer.x;
    // The blocked (7, 7) leaves a gap; the plan goes on from (9, 9) without filling it.
    EXPECT_EQ(segmentTiles(plan), (std::vector<Tile>{{3, 3}, {5, 5}, {9, 9}, {11, 11}}));
    EXPECT_EQ(plan.lastX(), 11);
    EXPECT_EQ(plan.lastY(), 11);
}

// The map is 64 x 48, so the last tile is (63, 47). With an odd anchor a pointer on column 0 or
// row 0 would snap to -1 and is refused, while an even anchor keeps 0 as it is.
TEST(WallPlanTest, RefusedTiles) {
    struct Case {
        const char* name;
        Tile anchor, pointer;
        bool added;
    };
    const Case cases[] = {
        {"negative x", {2, 2}, {-1, 4}, false},
        {"negative y", {2, 2}, {4, -2}, false},
        {"past the last column", {2, 2}, {64, 4}, false},
        {"past the last row", {2, 2}, {4, 48}, false},
        {"column 0 with an odd anchor", {3, 2}, {0, 4}, false},
        {"row 0 with an odd anchor", {2, 3}, {4, 0}, false},
        {"corner tile with an even anchor", {2, 2}, {0, 0}, true},
        {"last tile snaps inside", {3, 3}, {63, 47}, true},
    };
    const FakeSite site;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::WallPlan plan;
        plan.startWallLaying(rules::makeTypeCode("BWE0"), c.anchor.x, c.anchor.y);
        EXPECT_EQ(plan.addWallPoint(c.pointer.x, c.pointer.y, site), c.added);
        // The anchor counts as a segment, so a refused pointer leaves 1.
        EXPECT_EQ(plan.wallSegmentCount(), c.added ? 2 : 1);
    }
}

TEST(WallPlanTest, SixtyFourSegmentsAtMostAndTheReleaseHandsThemOver) {
    FakeSite site;
    // On the usual 64 columns the map's edge would stop the wall after 32 segments, before the
    // limit could be reached.
    site.width = 400;
    ui::WallPlan plan;
    EXPECT_FALSE(plan.startWallLaying(rules::makeTypeCode("BWTA"), 0, 0));  // not a laying code
    EXPECT_FALSE(plan.addWallPoint(2, 0, site));                           // nothing started
    ASSERT_TRUE(plan.startWallLaying(rules::makeTypeCode("BWE0"), 0, 0));
    EXPECT_TRUE(plan.isPlacingWalls());
    int added = 0;
    // Offers 99 tiles; the anchor already holds one of the 64 places, so 63 are taken and the rest
    // refused.
    for (int x = 2; x < 200; x += 2) added += plan.addWallPoint(x, 0, site) ? 1 : 0;
    EXPECT_EQ(added, ui::kWallSegmentLimit - 1);
    EXPECT_EQ(plan.wallSegmentCount(), ui::kWallSegmentLimit);
    int x = 0, y = 0;
    uint32_t code = 0;
    // Valid indexes end at 63, whose tile lies at 63 * 2 = 126.
    EXPECT_FALSE(plan.wallSegment(ui::kWallSegmentLimit, x, y, code));
    ASSERT_TRUE(plan.wallSegment(63, x, y, code));
    EXPECT_EQ(x, 126);

    // Handing over returns the number of segments and empties the plan, but the count stays
    // readable through handedWallCount. More points are refused until a new wall is started.
    EXPECT_EQ(plan.handOverWallPlan(), ui::kWallSegmentLimit);
    EXPECT_FALSE(plan.isPlacingWalls());
    EXPECT_EQ(plan.wallSegmentCount(), 0);
    EXPECT_EQ(plan.handedWallCount(), ui::kWallSegmentLimit);
    EXPECT_FALSE(plan.addWallPoint(2, 2, site));

    plan.startWallLaying(rules::makeTypeCode("BWN1"), 5, 5);
    plan.cancelWallLaying();
    EXPECT_FALSE(plan.isPlacingWalls());
    // A cancelled plan leaves nothing to hand over, not even its anchor.
    EXPECT_EQ(plan.handOverWallPlan(), 0);
}

}  // namespace

namespace {

// The game view and the command handlers reach the game screen's state through their default
// hooks.
TEST(ScreenStateHooksTest, ViewAndCommandsSeeTheScreensBoxPlanAndGroups) {
    // This state is shared by the whole program, so the test clears it before and after to keep
    // other tests apart from it.
    ui::ScreenState& state = ui::screenState();
    state.clearScreenState();
    view::RenderHooks hooks;
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(hooks.dragBox(x, y, w, h));
    state.dragBox.armDragBox(200, 150);
    state.dragBox.moveDragBox(120, 190);
    ASSERT_TRUE(hooks.dragBox(x, y, w, h));
    // The drag went left and down: the left edge is 120 and the width 200 - 120 + 1 = 81; the top
    // is 150 and the height 190 - 150 + 1 = 41.
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({120, 150, 81, 41}));
    state.dragBox.cancelDragBox();
    EXPECT_FALSE(hooks.dragBox(x, y, w, h));

    FakeSite site;
    state.wallPlan.startWallLaying(rules::makeTypeCode("BWE0"), 2, 2);
    state.wallPlan.addWallPoint(4, 2, site);
    EXPECT_TRUE(hooks.isPlacingWalls());
    std::vector<view::PlannedWall> walls;
    hooks.plannedWalls(walls);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[1].tileX, 4);
    EXPECT_EQ(walls[1].code, rules::makeTypeCode("BWE0"));
    state.wallPlan.handOverWallPlan();
    // The vector still holds the two walls from before, so the hook has to empty it, not merely
    // add nothing.
    hooks.plannedWalls(walls);
    EXPECT_FALSE(hooks.isPlacingWalls());
    EXPECT_TRUE(walls.empty());

    state.groups.groups[3].used = 1;
    state.groups.groups[3].ids[0] = 50;
    net::PlayServices services;
    // The replacement reaches the screen's own groups through the default hooks: id 50 in group 3
    // becomes 60 in the same place.
    services.replaceInSelectionGroups(50, 60);
    EXPECT_EQ(state.groups.groups[3].ids[0], 60);
    state.clearScreenState();
}

}  // namespace
