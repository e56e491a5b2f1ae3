// The game screen in a real 800 x 600 window on a virtual X screen: the map viewer plays the demo
// map as a game (its GAME word) and xdotool works the mouse. Once the control panel strip shows
// along the bottom, a box dragged over side 0's four units and a right click on open ground to
// their right send them there: their old place shows the ground again, the pixels round the
// target change, and the units the program lists when it ends stand round the target. The
// pointer resting on the screen's right edge then scrolls the view. A second game stores the
// boxed group with Ctrl+1, drops the selection with a click on open ground and takes it back
// with "1"; scrolled away, "1" again brings the view back over the group. Once per back-buffer
// format.
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kTileWidth = 32, kTileHeight = 24;
constexpr int kPanelTop = 450;                    // the strip's top on an 800-wide screen
constexpr int64_t kStripFieldColour = 0x2C2A22;  // a field of the strip between two panel regions, below the view
// Open ground right of the group and up, far enough from side 1's axeman that nobody fights.
constexpr int kTargetX = 10, kTargetY = 7;
constexpr int kRestX = 600, kRestY = 420;  // where the pointer waits, away from both places

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Points every 2 pixels over tiles [left, right] x [top, bottom] (the thin figures standing on
// the lower row are drawn over the upper one).
std::vector<testsupport::ScreenPoint> tilePoints(int left, int top, int right, int bottom) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = top * kTileHeight; y < (bottom + 1) * kTileHeight; y += 2)
        for (int x = left * kTileWidth; x < (right + 1) * kTileWidth; x += 2) points.push_back({x, y});
    return points;
}

size_t countDiffering(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

struct UnitLine {
    std::string code;
    int x = 0, y = 0;
};

// The "unit <code> <x> <y>" lines the program writes when it ends.
std::vector<UnitLine> unitLines(const std::string& text) {
    std::vector<UnitLine> units;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        UnitLine unit;
        if (words >> word && word == "unit" && words >> unit.code >> unit.x >> unit.y) units.push_back(unit);
    }
    return units;
}

// The numbers of the "selected <n>" lines, in order.
std::vector<int> selectionSizes(const std::string& text) {
    std::vector<int> sizes;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        int n = 0;
        if (words >> word && word == "selected" && words >> n) sizes.push_back(n);
    }
    return sizes;
}

// The last "view <x> <y>" line; (-1, -1) without one.
std::pair<int, int> viewLine(const std::string& text) {
    std::pair<int, int> at{-1, -1};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        int x = 0, y = 0;
        if (words >> word && word == "view" && words >> x >> y) at = {x, y};
    }
    return at;
}

// Whether `part` occurs in `whole` in order (not necessarily side by side).
bool inOrder(const std::vector<int>& whole, const std::vector<int>& part) {
    size_t next = 0;
    for (int n : whole)
        if (next < part.size() && n == part[next]) ++next;
    return next == part.size();
}

class GameWindow : public ::testing::TestWithParam<bool> {
protected:
    std::string errors() const { return root.read("stderr.txt"); }
    bool run(const std::string& command) const { return screen.run("xdotool " + command) == 0; }
    // Points over the map, clear of the strip below it.
    static std::vector<testsupport::ScreenPoint> mapGrid() {
        std::vector<testsupport::ScreenPoint> grid;
        for (int y = 60; y < kPanelTop - 20; y += 48)
            for (int x = 40; x < 760; x += 80) grid.push_back({x, y});
        return grid;
    }
    // The pointer on the right edge until most of the grid shows something else than `before`.
    void scrollRight(const std::vector<testsupport::ScreenPoint>& grid, const std::vector<int64_t>& before) {
        ASSERT_TRUE(run("mousemove " + at(799, 300)));
        size_t changed = 0;
        const bool scrolled = testsupport::waitUntil(kWaitMs, [&] {
            changed = countDiffering(screen.pixels(grid), before);
            return changed * 10 >= grid.size() * 6;
        });
        EXPECT_TRUE(scrolled) << changed << " of " << grid.size() << " points changed; " << errors();
    }
    // The points that do not show their expected colours, with what they show.
    std::string mismatches(const std::vector<testsupport::ScreenPoint>& points, const std::vector<int64_t>& expected) const {
        const std::vector<int64_t> now = screen.pixels(points);
        std::ostringstream out;
        out << std::hex;
        for (size_t i = 0; i < points.size() && i < now.size() && i < expected.size(); ++i)
            if (now[i] != expected[i]) out << " (" << std::dec << points[i].x << "," << points[i].y << std::hex << ": " << now[i] << " not " << expected[i] << ")";
        return out.str();
    }
    // The demo map in the game screen of the map viewer, on the virtual screen.
    void startGame(bool rgb555) {
        for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
        ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
        ASSERT_TRUE(screen.start(root / "screen", 800, 600));
        std::vector<std::string> words{root / "install", "GAME", "STILL"};
        if (rgb555) words.push_back("RGB555");
        ASSERT_TRUE(program.start(VALDREKON_MAPVIEW, words, root / "tmp",
                                  testsupport::userMachineEnvironment(root.path(), screen.display()),
                                  root / "stderr.txt"));
        // The start window with the demo game's victory condition is open once the strip shows and
        // holds the game: Escape closes it (a second one would end the viewer).
        const testsupport::ScreenPoint strip{295, kPanelTop + 110};
        const int64_t stripColour = viewtest::shownDemoColour(kStripFieldColour, rgb555);
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({strip})[0] == stripColour; })) << errors();
        ASSERT_TRUE(run("key Escape sleep 0.3"));
    }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_P(GameWindow, ABoxAndARightClickMoveTheGroupAndThePointerAtTheEdgeScrolls) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startGame(rgb555));

    // The group's tiles and the ground under them with the view at (0, 0): the window has no
    // frame (no window manager), so view pixels are screen pixels.
    const std::vector<testsupport::ScreenPoint> oldPlace =
        tilePoints(datakit::kDemoGroupFirstColumn, datakit::kDemoGroupRow - 1, datakit::kDemoGroupLastColumn, datakit::kDemoGroupRow);
    // Round the target: where a group ordered there stands (nothing else stands or moves there).
    const std::vector<testsupport::ScreenPoint> target = tilePoints(kTargetX - 2, kTargetY - 3, kTargetX + 3, kTargetY + 1);
    std::vector<int64_t> ground;
    for (const testsupport::ScreenPoint& p : oldPlace) ground.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555));
    // Tile middles that show bare ground once the view is drawn.
    std::vector<testsupport::ScreenPoint> bareGround;
    std::vector<int64_t> bareColours;
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) {
        bareGround.push_back({p.x, p.y});
        bareColours.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555));
    }
    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    const int64_t stripColour = viewtest::shownDemoColour(kStripFieldColour, rgb555);

    // The game screen is up once its panel strip shows and the view is drawn; the units stand in
    // their row over the ground (thin figures: a few of the points show them).
    ASSERT_TRUE(run("mousemove " + at(kRestX, kRestY)));
    std::vector<int64_t> before;
    size_t unitPixels = 0;
    const bool shown = testsupport::waitUntil(kWaitMs, [&] {
        if (screen.pixels({strip})[0] != stripColour || screen.pixels(bareGround) != bareColours) return false;
        before = screen.pixels(oldPlace);
        unitPixels = countDiffering(before, ground);
        return unitPixels * 50 >= oldPlace.size() && unitPixels * 2 <= oldPlace.size();
    });
    ASSERT_TRUE(shown) << "no panel strip at " << strip.x << "," << strip.y << " (" << std::hex << screen.pixels({strip})[0]
                       << std::dec << "), no ground or no units over it (" << unitPixels << " of " << oldPlace.size()
                       << " points);" << mismatches(bareGround, bareColours) << "; " << errors();
    const std::vector<int64_t> targetBefore = screen.pixels(target);

    // A box from the ground above-left of the group (below the keep) to below-right of it, then
    // a right click on the target tile; the pointer goes back to rest.
    const int boxLeft = datakit::kDemoGroupFirstColumn * kTileWidth - 18, boxTop = datakit::kDemoGroupRow * kTileHeight - 20;
    const int boxRight = (datakit::kDemoGroupLastColumn + 1) * kTileWidth + 12, boxBottom = (datakit::kDemoGroupRow + 1) * kTileHeight - 2;
    ASSERT_TRUE(run("mousemove " + at(boxLeft, boxTop) + " mousedown 1 sleep 0.1 mousemove " + at(boxLeft + 40, boxTop + 10) +
                    " sleep 0.1 mousemove " + at((boxLeft + boxRight) / 2, boxBottom - 5) + " sleep 0.1 mousemove " +
                    at(boxRight, boxBottom) + " sleep 0.1 mouseup 1 sleep 0.3"));
    ASSERT_TRUE(run("mousemove " + at(kTargetX * kTileWidth + kTileWidth / 2, kTargetY * kTileHeight + kTileHeight / 2) +
                    " sleep 0.1 click 3 sleep 0.2 mousemove " + at(kRestX, kRestY)));

    // Most of what showed the units shows the ground again, and the units stand round the target.
    size_t bare = 0, arrived = 0;
    const bool moved = testsupport::waitUntil(kWaitMs, [&] {
        const std::vector<int64_t> now = screen.pixels(oldPlace);
        bare = 0;
        for (size_t i = 0; i < oldPlace.size(); ++i) bare += before[i] != ground[i] && now[i] == ground[i] ? 1 : 0;
        arrived = countDiffering(screen.pixels(target), targetBefore);
        return bare * 3 >= unitPixels * 2 && arrived * 3 >= unitPixels;
    });
    EXPECT_TRUE(moved) << bare << " of " << unitPixels << " unit pixels show the ground, " << arrived
                       << " pixels changed round the target; " << errors();
    // They come to a halt: two looks at the target a moment apart nearly agree.
    size_t stirring = 0;
    const bool halted = testsupport::waitUntil(kWaitMs, [&] {
        const std::vector<int64_t> first = screen.pixels(target);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        stirring = countDiffering(screen.pixels(target), first);
        return stirring * 100 <= target.size();
    });
    EXPECT_TRUE(halted) << stirring << " of " << target.size() << " points still change round the target";

    // The pointer on the right edge scrolls the view to the right: the picture moves under a
    // grid of points over the map (the strip below it stays).
    const std::vector<testsupport::ScreenPoint> grid = mapGrid();
    const std::vector<int64_t> still = screen.pixels(grid);
    ASSERT_NO_FATAL_FAILURE(scrollRight(grid, still));
    EXPECT_EQ(screen.pixels({strip})[0], stripColour) << "the strip stays below the scrolled view";
    ASSERT_TRUE(run("mousemove " + at(400, 300)));

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
    // The world: side 0's group of four and its battle mage, at least three of the group within
    // three tiles of the target.
    const std::vector<UnitLine> units = unitLines(errors());
    EXPECT_EQ(units.size(), 5u) << errors();
    int near = 0;
    for (const UnitLine& u : units) near += std::abs(u.x - kTargetX) <= 3 && std::abs(u.y - kTargetY) <= 3 ? 1 : 0;
    EXPECT_GE(near, 3) << errors();
}

TEST_P(GameWindow, ADigitKeySelectsItsGroupAgainAndThenCentresTheViewOnIt) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startGame(rgb555));

    // The game screen is up once its panel strip shows and the view is drawn.
    std::vector<testsupport::ScreenPoint> bareGround;
    std::vector<int64_t> bareColours;
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) {
        bareGround.push_back({p.x, p.y});
        bareColours.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555));
    }
    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    const int64_t stripColour = viewtest::shownDemoColour(kStripFieldColour, rgb555);
    ASSERT_TRUE(run("mousemove " + at(kRestX, kRestY)));
    const bool shown = testsupport::waitUntil(
        kWaitMs, [&] { return screen.pixels({strip})[0] == stripColour && screen.pixels(bareGround) == bareColours; });
    ASSERT_TRUE(shown) << "the game screen did not show: " << mismatches(bareGround, bareColours) << "; " << errors();

    // A box over the group, Ctrl+1, a left click on open ground (the selection goes), then "1".
    const int boxLeft = datakit::kDemoGroupFirstColumn * kTileWidth - 18, boxTop = datakit::kDemoGroupRow * kTileHeight - 20;
    const int boxRight = (datakit::kDemoGroupLastColumn + 1) * kTileWidth + 12, boxBottom = (datakit::kDemoGroupRow + 1) * kTileHeight - 2;
    ASSERT_TRUE(run("mousemove " + at(boxLeft, boxTop) + " mousedown 1 sleep 0.1 mousemove " + at(boxLeft + 40, boxTop + 10) +
                    " sleep 0.1 mousemove " + at((boxLeft + boxRight) / 2, boxBottom - 5) + " sleep 0.1 mousemove " +
                    at(boxRight, boxBottom) + " sleep 0.1 mouseup 1 sleep 0.3"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return inOrder(selectionSizes(errors()), {4}); }))
        << "the box selected no group; " << errors();
    ASSERT_TRUE(run("key ctrl+1 sleep 0.3"));
    ASSERT_TRUE(run("mousemove " + at(kTargetX * kTileWidth + kTileWidth / 2, kTargetY * kTileHeight + kTileHeight / 2) +
                    " sleep 0.1 click 1 sleep 0.3 mousemove " + at(kRestX, kRestY)));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return inOrder(selectionSizes(errors()), {4, 0}); }))
        << "the click on open ground kept the selection; " << errors();
    ASSERT_TRUE(run("key 1"));
    const bool again = testsupport::waitUntil(kWaitMs, [&] { return inOrder(selectionSizes(errors()), {4, 0, 4}); });
    EXPECT_TRUE(again) << "\"1\" did not select the group again; " << errors();

    // The pointer on the right edge scrolls the view away; "1" while the group is selected brings
    // the view back: the picture over the map is the one before the scroll again.
    const std::vector<testsupport::ScreenPoint> grid = mapGrid();
    const std::vector<int64_t> home = screen.pixels(grid);
    ASSERT_NO_FATAL_FAILURE(scrollRight(grid, home));
    ASSERT_TRUE(run("mousemove " + at(400, 300) + " sleep 0.3 key 1"));
    size_t away = 0;
    const bool back = testsupport::waitUntil(kWaitMs, [&] {
        away = countDiffering(screen.pixels(grid), home);
        return away * 10 <= grid.size();
    });
    EXPECT_TRUE(back) << away << " of " << grid.size() << " points differ from the view over the group";
    // The screenshot stays in the build folder as the test's record.
    std::error_code ignored;
    std::filesystem::copy_file(screen.frameFile(),
                               std::string("game_window_groups_") + (rgb555 ? "555" : "565") + ".xwd",
                               std::filesystem::copy_options::overwrite_existing, ignored);

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
    // The view stands where centring on any of the group's tiles puts it (the map's top-left
    // corner holds it), and the group is still the selection.
    EXPECT_EQ(viewLine(errors()), (std::pair<int, int>{0, 0})) << errors();
    const std::vector<int> sizes = selectionSizes(errors());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), 4) << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, GameWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
