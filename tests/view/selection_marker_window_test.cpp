// The markers round selected units in a real window: the map viewer plays the demo map as a game
// on a virtual X screen. A box dragged over side 0's row of four units puts a green ring round
// each and a full health bar under it; the group sent onto side 1's axeman fights it, and the
// axeman, clicked, shows a red ring and a bar whose lost part is dark red.
#include "datakit/demo_scenario_writer.h"
#include "datakit/health_marker_writer.h"
#include "demo_map_points.h"
#include "support/map_viewer_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
// A unit's hot spot (its feet) is its tile's middle; its ring's left and right arcs cross the row
// 12 above at 19 and 20 pixels either side, its bar's inside runs from 21 left to 20 right of it,
// 7 to 11 below.
constexpr int feetX(int tileX) { return tileX * 32 + 16; }
constexpr int feetY(int tileY) { return tileY * 24 + 12; }
// Side 1's axeman of the demo map.
constexpr int kAxemanX = 17, kAxemanY = 11;

class SelectionMarkerRealWindow : public ::testing::Test, protected testsupport::MapViewerWindow {
protected:
    static int64_t shown(int64_t rgb) { return viewtest::shownDemoColour(rgb, false); }
    static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    std::string mismatches(const std::vector<testsupport::ScreenPoint>& points, const std::vector<int64_t>& expected) const {
        const std::vector<int64_t> now = screen.pixels(points);
        std::ostringstream out;
        for (size_t i = 0; i < points.size(); ++i)
            if (now[i] != expected[i]) out << " (" << points[i].x << "," << points[i].y << ": " << std::hex << now[i] << " not " << expected[i] << std::dec << ")";
        return out.str();
    }
    bool shows(const std::vector<testsupport::ScreenPoint>& points, const std::vector<int64_t>& expected) const {
        return testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(points) == expected; });
    }
};

TEST_F(SelectionMarkerRealWindow, DraggedUnitsShowRingsAndBarsAndAHurtEnemyWhatItLost) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(startGameScreen({"GAME", "STILL"}, kWaitMs)) << errors();

    // The row's first and last unit: the outer arcs of their rings and the left of the first's bar
    // (the others' rings and bars lie between them).
    const int first = datakit::kDemoGroupFirstColumn, last = datakit::kDemoGroupLastColumn, row = datakit::kDemoGroupRow;
    const int y = feetY(row);
    const std::vector<testsupport::ScreenPoint> marked = {
        {feetX(first) - 20, y - 12}, {feetX(first) - 19, y - 12}, {feetX(last) + 18, y - 12}, {feetX(last) + 19, y - 12},
        {feetX(first) - 20, y + 9},
    };
    const std::vector<int64_t> unmarked = screen.pixels(marked);
    const std::vector<int64_t> markedColours = {shown(datakit::kOwnMarkerColour), shown(datakit::kOwnMarkerColour),
                                                shown(datakit::kOwnMarkerColour), shown(datakit::kOwnMarkerColour),
                                                shown(datakit::kBarFullColour)};
    EXPECT_NE(unmarked, markedColours) << "nothing round the units before they are chosen";

    // A box from above-left of the row to below-right of it.
    ASSERT_TRUE(run("mousemove " + at(feetX(first) - 24, y - 40) + " mousedown 1 sleep 0.2 mousemove " +
                    at(feetX(last), y) + " sleep 0.2 mousemove " + at(feetX(last) + 20, y + 8) +
                    " sleep 0.2 mouseup 1 sleep 0.3 mousemove 400 400"));
    EXPECT_TRUE(shows(marked, markedColours)) << "the rings and the bar:" << mismatches(marked, markedColours) << "; " << errors();

    // The group onto the axeman, then the axeman chosen: a red ring, and the bar loses from its
    // right end as the blows land.
    const int ax = feetX(kAxemanX), ay = feetY(kAxemanY);
    ASSERT_TRUE(run("mousemove " + at(ax, ay - 12) + " click 3 sleep 0.3 click 1 sleep 0.2 mousemove 400 400"));
    const std::vector<testsupport::ScreenPoint> enemy = {{ax - 20, ay - 12}, {ax - 19, ay - 12}, {ax + 18, ay + 9}};
    const std::vector<int64_t> hurtColours = {shown(datakit::kOtherMarkerColour), shown(datakit::kOtherMarkerColour),
                                              shown(datakit::kBarLostColour)};
    EXPECT_TRUE(shows(enemy, hurtColours)) << "the hurt axeman:" << mismatches(enemy, hurtColours) << "; " << errors();

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

}  // namespace
