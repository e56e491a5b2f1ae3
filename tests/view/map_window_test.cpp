// The map viewer program in a real window on a virtual X screen of the picture's size, started
// on the demo set: the screen shows the demo tilesets' colours where the demo map puts them, and
// after one Right-arrow key the same colours 32 pixels further left; the demo map's buildings
// stand over the ground where the map places them; with the fog on, clear ground round the
// viewer, grey where it looked before, black beyond, and a soft edge between; a storm lightens
// streaks over the ground and, once the rain has ended and the rings are off, leaves the picture
// of the dry map pixel for pixel; after nightfall the ground shows its night palette. Once per
// back-buffer format.
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_set.h"
#include "demo_map_points.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "view/terrain_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

class MapWindow : public ::testing::TestWithParam<bool> {
protected:
    // Writes the demo set, starts the virtual screen and the viewer on it with these words after
    // the data folder (and RGB555 for the 5-5-5 case).
    void startViewer(std::vector<std::string> words) { startViewer(program, std::move(words)); }
    // The same with another process; the demo set and the screen are made once.
    void startViewer(testsupport::ProgramProcess& process, std::vector<std::string> words) {
        if (!screenStarted) {
            for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
            ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
            ASSERT_TRUE(screen.start(root / "screen", 800, 600));
            screenStarted = true;
        }
        words.insert(words.begin(), root / "install");
        if (GetParam()) words.push_back("RGB555");
        ASSERT_TRUE(process.start(VALDREKON_MAPVIEW, words, root / "tmp",
                                  testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));
    }
    std::string errors() const {
        std::ifstream in(root / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
    bool screenStarted = false;
};

// What the screen should show at the sample points with the view at (left, 0).
std::vector<int64_t> expectedColours(const std::vector<testsupport::ScreenPoint>& points, int left, bool rgb555) {
    std::vector<int64_t> colours;
    for (const testsupport::ScreenPoint& p : points) colours.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, left, 0), rgb555));
    return colours;
}

TEST_P(MapWindow, ShowsTheDemoMapAndScrollsByATile) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startViewer({}));

    std::vector<testsupport::ScreenPoint> points, shifted;
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) {
        points.push_back({p.x, p.y});
        shifted.push_back({p.x - 32, p.y});
    }
    // The window has no frame (no window manager) and fills the screen, so view pixels are
    // screen pixels.
    const std::vector<int64_t> atStart = expectedColours(points, 0, rgb555);
    std::vector<int64_t> shown;
    const bool drawn = testsupport::waitUntil(kWaitMs, [&] {
        shown = screen.pixels(points);
        return shown == atStart;
    });
    ASSERT_TRUE(drawn) << "the demo map did not appear; " << errors();
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(viewtest::kDemoMapPoints[i].what);
        EXPECT_EQ(shown[i], atStart[i]);
    }

    // The pointer into the window gives it the keyboard (no window manager to focus it).
    ASSERT_EQ(screen.run("xdotool mousemove 790 590"), 0);
    ASSERT_EQ(screen.run("xdotool key Right"), 0);
    const std::vector<int64_t> afterScroll = expectedColours(points, 1, rgb555);
    std::vector<int64_t> moved;
    const bool scrolled = testsupport::waitUntil(kWaitMs, [&] {
        shown = screen.pixels(points);
        moved = screen.pixels(shifted);
        return shown == afterScroll && moved == atStart;
    });
    EXPECT_TRUE(scrolled) << errors();
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(viewtest::kDemoMapPoints[i].what);
        EXPECT_EQ(moved[i], atStart[i]) << "the colour 32 pixels to the left";
        EXPECT_NE(shown[i], atStart[i]) << "the next tile came under the point";
    }

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

// Another X client's window over the viewer's, then gone: the window system asks for the covered
// part again (no window manager keeps it), and the map shows there as before.
TEST_P(MapWindow, AWindowThatCoveredTheMapAndClosedLeavesTheMapShown) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xlogo")) GTEST_SKIP() << "no xlogo to cover the window with";
    ASSERT_NO_FATAL_FAILURE(startViewer({"STILL"}));
    std::vector<testsupport::ScreenPoint> points;
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) points.push_back({p.x, p.y});
    const std::vector<int64_t> map = expectedColours(points, 0, GetParam());
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(points) == map; })) << errors();

    const std::string pidFile = root / "cover.pid";
    ASSERT_EQ(screen.run("xlogo -geometry 800x600+0+0 >/dev/null 2>&1 & echo $! > '" + pidFile + "'"), 0);
    const bool covered = testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(points) != map; });
    const std::string pid = root.read("cover.pid");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(screen.run("kill " + pid), 0);
    ASSERT_TRUE(covered) << "the covering window did not show";
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(points) == map; })) << "the uncovered map stayed black; " << errors();

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

// Points every 8 pixels over the three by three tiles whose bottom middle tile is (x, y): where a
// figure standing on that tile is drawn.
std::vector<testsupport::ScreenPoint> pointsOver(int tileX, int tileY) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = (tileY - 2) * 24 + 4; y < (tileY + 1) * 24; y += 8)
        for (int x = (tileX - 1) * 32 + 4; x < (tileX + 2) * 32; x += 8)
            if (x >= 0 && y >= 0) points.push_back({x, y});
    return points;
}

TEST_P(MapWindow, ShowsTheDemoMapsBuildingsOverTheGround) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startViewer({"STILL"}));

    // The keeps, the mine, the quest site, the gatehouse and the shop, which stand exactly where
    // the map puts them; the view is at (0, 0).
    struct Shown {
        std::string what;
        std::vector<testsupport::ScreenPoint> points;
        std::vector<int64_t> ground;
    };
    std::vector<Shown> objects;
    for (const datakit::DemoMapObject& o : datakit::demoMapObjects()) {
        const std::string tag = o.tag;
        if (tag != "BLDH") continue;
        Shown shown{tag + " " + o.code, pointsOver(o.tileX, o.tileY), {}};
        for (const testsupport::ScreenPoint& p : shown.points)
            shown.ground.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555));
        objects.push_back(std::move(shown));
    }
    ASSERT_EQ(objects.size(), 6u);
    // Once the ground shows (the meadow left of the humans' keep), a quarter of the points at
    // least show the figures, not the ground.
    const testsupport::ScreenPoint meadow{16, 5 * 24 + 12};
    const int64_t meadowColour = viewtest::shownDemoColour(viewtest::demoMapColour(meadow.x, meadow.y, 0, 0), rgb555);
    std::vector<int> covered(objects.size());
    const bool drawn = testsupport::waitUntil(kWaitMs, [&] {
        if (screen.pixels({meadow})[0] != meadowColour) return false;
        bool all = true;
        for (size_t i = 0; i < objects.size(); ++i) {
            const std::vector<int64_t> pixels = screen.pixels(objects[i].points);
            covered[i] = 0;
            for (size_t k = 0; k < pixels.size(); ++k) covered[i] += pixels[k] != objects[i].ground[k] ? 1 : 0;
            all = all && covered[i] * 4 >= static_cast<int>(pixels.size());
        }
        return all;
    });
    std::string counts;
    for (size_t i = 0; i < objects.size(); ++i)
        counts += objects[i].what + " " + std::to_string(covered[i]) + "/" + std::to_string(objects[i].points.size()) + "; ";
    ASSERT_TRUE(drawn) << "the ground or the figures did not appear: " << counts << std::hex
                       << screen.pixels({meadow})[0] << " " << meadowColour << "; " << errors();
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_GE(covered[i] * 4, static_cast<int>(objects[i].points.size())) << objects[i].what;
        EXPECT_LT(covered[i], static_cast<int>(objects[i].points.size())) << objects[i].what << ": the ground round it shows too";
    }

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

// The red, green and blue of a screen colour.
struct Channels {
    int red, green, blue;
    int sum() const { return red + green + blue; }
};
Channels channels(int64_t colour) {
    return {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)};
}

TEST_P(MapWindow, FogShowsWhatTheViewerSeesHasSeenAndNeverSaw) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startViewer({"STILL", "FOG"}));

    // The viewer stands on tile (16, 9) and saw round (7, 9) before; the view is at (0, 0). Tile
    // (23, 1) lies beyond both.
    const testsupport::ScreenPoint here{16 * 32 + 16, 9 * 24 + 12}, before{7 * 32 + 16, 9 * 24 + 12}, never{23 * 32 + 16, 24 + 12};
    const int64_t clear = viewtest::shownDemoColour(viewtest::demoMapColour(here.x, here.y, 0, 0), rgb555);
    std::vector<int64_t> shown;
    const bool drawn = testsupport::waitUntil(kWaitMs, [&] {
        shown = screen.pixels({here, before, never});
        return shown[0] == clear && shown[2] == 0;
    });
    ASSERT_TRUE(drawn) << "the viewer's surroundings did not appear clear with black beyond; " << errors();
    // Where it looked before the terrain is grey: the three channels close together, not black.
    const Channels grey = channels(shown[1]);
    EXPECT_GT(grey.sum(), 0);
    EXPECT_LE(std::max({grey.red, grey.green, grey.blue}) - std::min({grey.red, grey.green, grey.blue}), 24)
        << std::hex << shown[1];
    EXPECT_NE(shown[1], viewtest::shownDemoColour(viewtest::demoMapColour(before.x, before.y, 0, 0), rgb555));

    // The edge of what it sees fades: along its row to the right, between the clear ground and the
    // black, some pixels are darkened but not black.
    std::vector<testsupport::ScreenPoint> row;
    for (int x = 19 * 32; x < 25 * 32; x += 2) row.push_back({x, here.y});
    const std::vector<int64_t> band = screen.pixels(row);
    int faded = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        const int full = channels(viewtest::shownDemoColour(viewtest::demoMapColour(row[i].x, row[i].y, 0, 0), rgb555)).sum();
        const int sum = channels(band[i]).sum();
        if (sum > 0 && sum * 10 < full * 9) ++faded;
    }
    EXPECT_GT(faded, 0) << "no soft edge between the seen ground and the black";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

// waitUntil for conditions that read the whole screen: bounded by the clock, not by the count
// of looks, since each look takes a while.
template <typename Condition>
bool waitWithin(int timeoutMs, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool met = false;
    testsupport::waitUntil(timeoutMs, [&] {
        met = condition();
        return met || std::chrono::steady_clock::now() >= deadline;
    });
    return met;
}

// Every pixel of the view (800 x 456), row by row.
std::vector<testsupport::ScreenPoint> viewPoints() {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = 0; y < 456; ++y)
        for (int x = 0; x < 800; ++x) points.push_back({x, y});
    return points;
}

// Whether a colour is a lightened copy of another: no channel darker, at least one lighter.
bool lighter(int64_t shown, int64_t under) {
    const Channels a = channels(shown), b = channels(under);
    return a.red >= b.red && a.green >= b.green && a.blue >= b.blue && a.sum() > b.sum();
}

TEST_P(MapWindow, AStormLightensStreaksAndLeavesTheDryPictureOnceItEnds) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const bool rgb555 = GetParam();
    const std::vector<testsupport::ScreenPoint> all = viewPoints();

    // The dry picture: the ground shows and two looks a moment apart agree.
    ASSERT_NO_FATAL_FAILURE(startViewer({"STILL"}));
    const testsupport::ScreenPoint meadow{16, 5 * 24 + 12};
    const int64_t meadowColour = viewtest::shownDemoColour(viewtest::demoMapColour(meadow.x, meadow.y, 0, 0), rgb555);
    std::vector<int64_t> dry, look;
    const bool settled = waitWithin(kWaitMs, [&] {
        if (screen.pixels({meadow})[0] != meadowColour) return false;
        look = screen.pixels(all);
        const bool same = look == dry;
        dry = look;
        return same;
    });
    ASSERT_TRUE(settled) << "the dry map did not settle; " << errors();
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();

    // The storm, with the local side's rings: most of the picture as dry, streaks lightened.
    testsupport::ProgramProcess stormy;
    ASSERT_NO_FATAL_FAILURE(startViewer(stormy, {"STILL", "STORM", "RINGS"}));
    int lightened = 0;
    const bool raining = waitWithin(kWaitMs, [&] {
        look = screen.pixels(all);
        size_t same = 0;
        lightened = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            same += look[i] == dry[i] ? 1 : 0;
            lightened += lighter(look[i], dry[i]) ? 1 : 0;
        }
        return same * 10 >= all.size() * 9 && lightened >= 200;
    });
    EXPECT_TRUE(raining) << "no lightened streaks over the dry picture (" << lightened << " pixels); " << errors();

    // R stops the rain and hides the rings: once the rain has died down, the dry picture again.
    ASSERT_EQ(screen.run("xdotool mousemove 790 590"), 0);
    ASSERT_EQ(screen.run("xdotool key r"), 0);
    size_t differing = 0;
    const bool cleared = waitWithin(kWaitMs, [&] {
        look = screen.pixels(all);
        differing = 0;
        for (size_t i = 0; i < all.size(); ++i) differing += look[i] != dry[i] ? 1 : 0;
        return differing == 0;
    });
    EXPECT_TRUE(cleared) << differing << " pixels differ from the dry picture; " << errors();

    ASSERT_TRUE(stormy.signal(SIGTERM));
    EXPECT_EQ(stormy.wait(kWaitMs), std::optional<int>(0)) << errors();
}

TEST_P(MapWindow, AfterNightfallTheGroundShowsItsNightPalette) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    const bool rgb555 = GetParam();
    ASSERT_NO_FATAL_FAILURE(startViewer({"STILL", "NIGHT"}));

    // The tilesets' colours at the sample points through palette 3 (dark blue), as the screen
    // shows them.
    std::vector<testsupport::ScreenPoint> points;
    std::vector<int64_t> night, day;
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) {
        points.push_back({p.x, p.y});
        const int64_t colour = viewtest::demoMapColour(p.x, p.y, 0, 0);
        uint32_t table[256] = {static_cast<uint32_t>(colour)};
        view::PaletteSet set;
        view::convertPaletteSet(set, table, rgb555);
        const platform::PixelFormat format = rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
        night.push_back(platform::shownColour(set.palettes[3][0], format, platform::identityGammaRamp()) & 0xFFFFFF);
        day.push_back(viewtest::shownDemoColour(colour, rgb555));
    }
    std::vector<int64_t> shown;
    const bool dark = testsupport::waitUntil(kWaitMs, [&] {
        shown = screen.pixels(points);
        return shown == night;
    });
    EXPECT_TRUE(dark) << errors();
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(viewtest::kDemoMapPoints[i].what);
        EXPECT_EQ(shown[i], night[i]);
        EXPECT_NE(night[i], day[i]);
    }

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, MapWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
