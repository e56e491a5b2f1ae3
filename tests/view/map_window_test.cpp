// The map viewer program in a real window on a virtual X screen of the picture's size, started
// on the demo set: the screen shows the demo tilesets' colours where the demo map puts them, and
// after one Right-arrow key the same colours 32 pixels further left. Once per back-buffer format.
#include "datakit/demo_set.h"
#include "demo_map_points.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

class MapWindow : public ::testing::TestWithParam<bool> {};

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
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", 800, 600));

    std::vector<std::string> arguments = {root / "install"};
    if (rgb555) arguments.push_back("RGB555");
    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.start(VALDREKON_MAPVIEW, arguments, root / "tmp",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));
    auto errors = [&] {
        std::ifstream in(root / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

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

INSTANTIATE_TEST_SUITE_P(Formats, MapWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
