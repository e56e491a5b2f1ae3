// The redraw list: clipping and 8-pixel alignment, containment, merging of near rectangles, the
// cap that turns into a full redraw, and the clean-up before drawing; and the frame-rate measure
// with the slowness counter that the effects read.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/frame_rate.h"
#include "gfx/sprite_view_services.h"
#include "view/redraw_list.h"

namespace {

using view::RedrawList;
using view::RedrawRect;

const view::ViewRect kView{0, 0, 800, 456};

std::vector<RedrawRect> activeRects(const RedrawList& list) {
    std::vector<RedrawRect> out;
    for (int i = 0; i < list.count; ++i)
        if (list.active[i]) out.push_back(list.rects[i]);
    return out;
}

::testing::AssertionResult holds(const RedrawList& list, std::vector<RedrawRect> expected) {
    const std::vector<RedrawRect> got = activeRects(list);
    bool same = got.size() == expected.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = got[i].left == expected[i].left && got[i].top == expected[i].top && got[i].right == expected[i].right &&
               got[i].bottom == expected[i].bottom;
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "list holds";
    for (const RedrawRect& r : got) failure << " (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return failure;
}

struct OfferCase {
    int x, y, width, height;
    bool stored;
    RedrawRect expected;
};

TEST(RedrawList, OfferedRectanglesAreClippedToTheViewAndAlignedToEightPixels) {
    const OfferCase cases[] = {
        {3, 5, 10, 10, true, {0, 5, 16, 15}},
        {8, 0, 8, 8, true, {8, 0, 16, 8}},
        {9, 0, 8, 8, true, {8, 0, 24, 8}},          // 9-17 spans two 8-pixel columns
        {-10, -4, 30, 10, true, {0, 0, 24, 6}},     // the parts above and left of the view are cut
        {790, 450, 40, 40, true, {784, 450, 800, 456}},
        {800, 0, 8, 8, false, {}},                  // right of the view
        {0, 456, 8, 8, false, {}},                  // below it
        {-8, 0, 8, 8, false, {}},                   // ends at its left edge
        {0, -8, 8, 8, false, {}},
        {100, 100, 0, 10, false, {}},               // empty
        {100, 100, 10, -5, false, {}},
    };
    for (const OfferCase& c : cases) {
        RedrawList list;
        list.add(c.x, c.y, c.width, c.height, true, kView);
        EXPECT_EQ(list.dirty, 1) << c.x << "," << c.y;  // offered, even when dropped
        if (c.stored) EXPECT_TRUE(holds(list, {c.expected})) << c.x << "," << c.y << " " << c.width << "x" << c.height;
        else EXPECT_EQ(list.count, 0) << c.x << "," << c.y;
    }
}

TEST(RedrawList, ContainmentKeepsTheLargerRectangle) {
    RedrawList list;
    list.add(100, 100, 200, 100, false, kView);
    list.add(120, 120, 16, 16, false, kView);  // inside: nothing changes
    EXPECT_TRUE(holds(list, {{96, 100, 304, 200}}));
    list.add(400, 300, 16, 16, false, kView);
    list.add(392, 290, 64, 40, false, kView);  // contains the second: takes its slot
    EXPECT_TRUE(holds(list, {{96, 100, 304, 200}, {392, 290, 456, 330}}));
    EXPECT_EQ(list.count, 2);
}

TEST(RedrawList, NearRectanglesMergeOnlyWhenAsked) {
    RedrawList merged, apart;
    for (RedrawList* list : {&merged, &apart}) list->add(0, 0, 8, 8, list == &merged, kView);
    merged.add(40, 40, 8, 8, true, kView);
    apart.add(40, 40, 8, 8, false, kView);
    EXPECT_TRUE(holds(merged, {{0, 0, 48, 48}}));
    EXPECT_TRUE(holds(apart, {{0, 0, 8, 8}, {40, 40, 48, 48}}));

    // Edges exactly 64 pixels apart are not near.
    RedrawList far;
    far.add(0, 0, 8, 8, true, kView);
    far.add(64, 64, 8, 8, true, kView);
    EXPECT_EQ(activeRects(far).size(), 2u);
    // Near in x by the right edges and in y by the bottom edges.
    RedrawList byFarEdges;
    byFarEdges.add(0, 300, 760, 100, true, kView);
    byFarEdges.add(720, 0, 48, 400, true, kView);
    EXPECT_TRUE(holds(byFarEdges, {{0, 0, 768, 400}}));
}

TEST(RedrawList, TheNinetyFirstRectangleTurnsIntoAFullRedraw) {
    // A grid of small rectangles 96 pixels apart, none near another.
    const view::ViewRect wide{0, 0, 1600, 1056};
    RedrawList list;
    for (int i = 0; i < view::kRedrawLimit; ++i) list.add((i % 10) * 96, (i / 10) * 96, 8, 8, true, wide);
    ASSERT_EQ(list.count, view::kRedrawLimit);
    EXPECT_EQ(list.fullRedraw, 0);
    list.add(1200, 900, 8, 8, true, wide);
    EXPECT_EQ(list.fullRedraw, 1);
    EXPECT_EQ(list.count, view::kRedrawLimit);
    // Once everything is redrawn, offers are not even noted.
    list.dirty = 0;
    list.add(0, 0, 8, 8, true, wide);
    EXPECT_EQ(list.dirty, 0);
    EXPECT_EQ(list.count, view::kRedrawLimit);

    list.clear();
    EXPECT_EQ(list.fullRedraw, 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(activeRects(list).empty());
}

TEST(RedrawList, CoalescingDropsCoveredRectanglesAndJoinsNearOnes) {
    // Laid out by hand, as offers without merging and the moves of a scroll leave it.
    RedrawList list;
    auto put = [&](RedrawRect r) {
        list.rects[list.count] = r;
        list.active[list.count] = 1;
        ++list.count;
    };
    put({0, 0, 16, 16});        // inside the next one
    put({0, 0, 64, 64});
    put({8, 8, 24, 24});        // inside the one before
    put({40, 40, 80, 80});      // near the second
    put({400, 300, 408, 308});  // far from everything
    list.coalesce();
    EXPECT_TRUE(holds(list, {{0, 0, 80, 80}, {400, 300, 408, 308}}));
    EXPECT_EQ(list.count, 5);  // merged-away rectangles are deactivated, not removed
}

// --- the frame-rate measure and the slowness counter ---------------------------------------

// Frames `interval` ms apart until the average over the last ten is 1000 / interval.
void settleAt(uint32_t& now, uint32_t interval) {
    for (int i = 0; i < 2 * gfx::kFrameRateWindow; ++i) gfx::measureFrameRate(now += interval);
}

TEST(FrameRate, TheSlownessCounterFollowsTheAverageFrameRate) {
    struct Case {
        uint32_t interval;  // ms between frames
        int average;
        int before, after;  // the counter around one more frame
    };
    const Case cases[] = {
        {166, 6, 3, 20},   // at 6 or below it is full at once
        {100, 10, 3, 4},   // 12 or below: one up
        {83, 12, 3, 4},
        {83, 12, 20, 20},  // up to 20
        {76, 13, 3, 2},    // above 12: one down
        {40, 25, 0, 0},    // down to 0
    };
    for (const Case& c : cases) {
        gfx::resetFrameRate();
        uint32_t now = 5000;
        settleAt(now, c.interval);
        EXPECT_EQ(gfx::averageFrameRate(), c.average) << c.interval;
        gfx::setSlownessCounter(c.before);
        gfx::measureFrameRate(now += c.interval);
        EXPECT_EQ(gfx::slownessCounter(), c.after) << c.interval << " ms from " << c.before;
    }
    gfx::resetFrameRate();
}

TEST(FrameRate, TheAverageIsTakenEveryTenFramesFromTheFirstFramesTenMilliseconds) {
    gfx::resetFrameRate();
    EXPECT_EQ(gfx::averageFrameRate(), gfx::kStartFrameRate);
    // The first frame counts as 10 ms (100 per second), the next nine 200 ms apart (5 each):
    // (100 + 45) / 10 = 14 after the tenth frame, 60 before it.
    uint32_t now = 70000;
    gfx::measureFrameRate(now);
    for (int i = 1; i < 9; ++i) gfx::measureFrameRate(now += 200);
    EXPECT_EQ(gfx::averageFrameRate(), 60);
    EXPECT_EQ(gfx::slownessCounter(), 0);
    gfx::measureFrameRate(now += 200);
    EXPECT_EQ(gfx::averageFrameRate(), 14);
    // Two frames in the same millisecond count as 1 ms apart, not as a division by zero.
    gfx::measureFrameRate(now);
    EXPECT_EQ(gfx::frameRateMeasure().rateSum, 1000);
    gfx::resetFrameRate();
}

TEST(FrameRate, TheEffectsReadTheSlownessCounter) {
    gfx::setSlownessCounter(25);
    EXPECT_EQ(gfx::slownessCounter(), gfx::kSlownessLimit);
    gfx::setSlownessCounter(7);
    EXPECT_EQ(gfx::spriteViewServices().renderLoadLevel(), 7);  // what the decals ask
    gfx::setSlownessCounter(-3);
    EXPECT_EQ(gfx::slownessCounter(), 0);
}

}  // namespace
