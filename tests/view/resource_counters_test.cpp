// The resource counters and the unit count box: their places per layout and screen width, the
// rectangles they give the redraw list, and which icons and digits land where.
#include "frontend/game_lifecycle.h"
#include "overlay_fixture.h"

#include <vector>

#include "rules/rule_services.h"
#include "view/resource_counters.h"
#include "world/side_tick.h"

namespace {

using viewtest::box;
using viewtest::glyph;
using viewtest::OverlayDraw;

// Each test reaches the counters through the overlays of the current view, so a test that swaps
// the view gets the new one's counters on its next call.
class ResourceCountersTest : public viewtest::OverlayFixture {
protected:
    view::ResourceCounters& counters() { return overlays().resourceCounters(); }
    // The parameters are signed while the counters show unsigned numbers, so -1 stands for 65535.
    // The values go straight into the local player's array; nothing here asks for a redraw.
    void setStocks(int16_t r0, int16_t r1, int16_t r2, int16_t r3) {
        int16_t* stocks = game::playerResources(game::rulesLocalPlayer());
        stocks[0] = r0;
        stocks[1] = r1;
        stocks[2] = r2;
        stocks[3] = r3;
    }
};

TEST_F(ResourceCountersTest, LayoutsPlaceTheFourCountersByScreenWidth) {
    struct Case {
        int width, layout, counter, x, y;
    };
    // Counters are 55 pixels apart in a row and 23 in a column: layout 4 on 800 starts at 575, so
    // counter 3 is at 575 + 3 * 55 = 740, and layout 5 puts it at y = 5 + 3 * 23 = 74. Layout 4
    // shifts by the extra width (1024 gives 740 + 224 = 964), but 640 keeps the places of 800.
    const Case cases[] = {
        {800, 1, 3, 5, 99},      {1600, 1, 0, 5, 30},     {1024, 2, 2, 185, 5},    {800, 3, 0, 292, 5},
        {1024, 3, 1, 459, 5},    {1280, 3, 3, 457, 5},    {1600, 3, 2, 402, 5},    {800, 4, 0, 575, 5},
        {1024, 4, 3, 964, 5},    {1280, 4, 1, 1110, 5},   {1600, 4, 0, 1375, 5},   {800, 5, 3, 740, 74},
        {1024, 5, 1, 964, 28},   {1280, 5, 2, 1220, 51},  {1600, 5, 3, 1540, 74},  {640, 4, 3, 740, 5},
    };
    for (const Case& c : cases) {
        build(c.width);
        // The case before left another layout set, so this also shows that each build starts again
        // from layout 4.
        EXPECT_EQ(counters().layout(), 4) << c.width;
        counters().setResourceCounterLayout(c.layout);
        // No case expects -1, so a position that was never written cannot pass.
        int x = -1, y = -1;
        ASSERT_TRUE(counters().counterPosition(c.counter, x, y)) << c.width << " layout " << c.layout;
        EXPECT_EQ(x, c.x) << c.width << " layout " << c.layout << " counter " << c.counter;
        EXPECT_EQ(y, c.y) << c.width << " layout " << c.layout << " counter " << c.counter;
    }
}

TEST_F(ResourceCountersTest, ChangingTheLayoutRedrawsOldAndNewPlacesAndLayoutZeroHides) {
    counters().setResourceCounterLayout(1);
    // Cover is asked for, not equality, because the redraw list widens rectangles to 8-pixel
    // columns: 575 to 625 becomes 568 to 632.
    EXPECT_TRUE(redrawCovers({575, 5, 50, 20}));  // layout 4's first counter
    EXPECT_TRUE(redrawCovers({740, 5, 50, 20}));
    EXPECT_TRUE(redrawCovers({5, 99, 50, 20}));   // layout 1's last

    // Layouts outside 0-5 are refused.
    for (int layout : {-1, 6, 99}) {
        // A refused value leaves the earlier layout in force; it neither hides the counters nor
        // falls back to 4.
        counters().setResourceCounterLayout(layout);
        EXPECT_EQ(counters().layout(), 1) << layout;
    }

    counters().setResourceCounterLayout(0);
    // Emptied after the switch to layout 0, so that the count below comes from the invalidate call
    // alone.
    clearRedraw();
    int x = 0, y = 0;
    EXPECT_FALSE(counters().counterPosition(0, x, y));
    counters().invalidateResourceCounters(-1);
    EXPECT_EQ(view_->redrawList().count, 0);
    counters().drawResourceCounters(whole());
    EXPECT_TRUE(sprites.empty());

    // One counter alone, then all four.
    counters().setResourceCounterLayout(4);
    // The switch back to layout 4 marks all four places; without this the check that counter 3 is
    // untouched would fail.
    clearRedraw();
    counters().invalidateResourceCounters(2);
    EXPECT_TRUE(redrawCovers({685, 5, 50, 20}));
    EXPECT_FALSE(redrawCovers({740, 5, 50, 20}));
    counters().invalidateResourceCounters(-1);
    EXPECT_TRUE(redrawCovers({740, 5, 50, 20}));
}

TEST_F(ResourceCountersTest, EachCounterShowsItsIconAndItsResourceRightAligned) {
    // Counters show resources 0, 1, 3, 2 with icon frames 0, 2, 1, 3; a stock is an unsigned
    // 16-bit number, its last digit at x + 33 + digits / 2, 7 pixels a digit.
    setStocks(0, 10, -1, 7);
    counters().drawResourceCounters(whole());
    // Digits come last first, each 7 pixels further left. For 65535 the last one is at 740 + 33 +
    // 5 / 2 = 775 and the first at 747. Stock 2 (-1) appears in the fourth counter and stock 3 (7)
    // in the third.
    const std::vector<OverlayDraw> expected = {
        box(0, 575, 5), glyph(0, 608, 10),                                                               // 0
        box(2, 630, 5), glyph(0, 664, 10), glyph(1, 657, 10),                                            // 10
        box(1, 685, 5), glyph(7, 718, 10),                                                               // 7
        box(3, 740, 5), glyph(5, 775, 10), glyph(3, 768, 10), glyph(5, 761, 10), glyph(5, 754, 10), glyph(6, 747, 10),  // 65535
    };
    EXPECT_EQ(sprites, expected);

    // Only the counters under the rectangle, and nothing before a world is loaded.
    sprites.clear();
    // x 700 to 710 lies inside the third counter only, which spans 685 to 735.
    counters().drawResourceCounters({700, 0, 10, 10});
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0], box(1, 685, 5));
    sprites.clear();
    view_ = std::make_unique<view::GameView>();
    view_->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    overlays().resourceCounters().drawResourceCounters(whole());
    EXPECT_TRUE(sprites.empty());
}

TEST_F(ResourceCountersTest, UnitBoxCentresSizeAndLimitInPlayOnly) {
    struct Case {
        int32_t size, limit;
        // The last digit is at 16 + 7 * (digits - 1) / 2 for the size and 44 plus the same for the
        // limit, rounded down: 12 ends at 16 + 3 = 19, 150 at 44 + 7 = 51.
        std::vector<OverlayDraw> digits;  // after the box and the separator
    };
    const Case cases[] = {
        {12, 150, {glyph(2, 19, 10), glyph(1, 12, 10), glyph(0, 51, 10), glyph(5, 44, 10), glyph(1, 37, 10)}},
        {0, 5, {glyph(0, 16, 10), glyph(5, 44, 10)}},
        // Three digits at most: larger numbers show 999, negative ones 0.
        {1500, -3, {glyph(9, 23, 10), glyph(9, 16, 10), glyph(9, 9, 10), glyph(0, 44, 10)}},
    };
    for (const Case& c : cases) {
        world.registry().armySize[0] = c.size;
        world.registry().armyLimit[0] = c.limit;
        sprites.clear();
        counters().drawUnitCountBox(whole());
        std::vector<OverlayDraw> expected = {box(8, 5, 5), glyph(10, 36, 10)};
        expected.insert(expected.end(), c.digits.begin(), c.digits.end());
        EXPECT_EQ(sprites, expected) << c.size << " / " << c.limit;
    }
    counters().invalidateUnitCountBox();
    EXPECT_TRUE(redrawCovers(view::kUnitCountBox));

    sprites.clear();
    game::gameMode() = game::kEditor;
    // Both the mode and the play flag are changed, so the empty result does not tell which of them
    // hides the box.
    game::setPlayMode(0);
    counters().drawUnitCountBox(whole());
    EXPECT_TRUE(sprites.empty());
    game::setPlayMode(1);
}

TEST_F(ResourceCountersTest, StockAndArmyChangesRedrawTheirCounters) {
    // The service calls below are given no view, so the one whose list is checked has to be the
    // global one.
    view::gameView() = view_.get();
    struct Case {
        int resource;
        view::ViewRect counter;  // layout 4 on 800
    };
    // The argument is a resource, not a counter place: resource 3 marks the third counter at 685
    // and resource 2 the fourth at 740.
    for (const Case& c : {Case{0, {575, 5, 50, 20}}, Case{1, {630, 5, 50, 20}}, Case{3, {685, 5, 50, 20}},
                          Case{2, {740, 5, 50, 20}}}) {
        clearRedraw();
        rules::ruleServices().redrawResourceCounter(c.resource);
        EXPECT_TRUE(redrawCovers(c.counter)) << c.resource;
        EXPECT_FALSE(redrawCovers(view::kUnitCountBox)) << c.resource;
    }
    clearRedraw();
    // Resources run from 0 to 3, so 4 matches no counter and marks nothing.
    rules::ruleServices().redrawResourceCounter(4);
    EXPECT_EQ(view_->redrawList().count, 0);
    world::sideServices().redrawArmyCounters();
    EXPECT_TRUE(redrawCovers(view::kUnitCountBox));
}

}  // namespace
