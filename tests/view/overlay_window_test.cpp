// The map viewer's overlays in a real 1024 x 768 window on a virtual X screen, started on the demo
// set: the four resource counters in layout 4, the unit count box, the countdown and the
// information box stand exactly where the screen width puts them. Each box's own edge columns
// and rows show the box, the pixels just outside show the demo map's ground. Once per back-buffer
// format.
#include "datakit/demo_set.h"
#include "demo_map_points.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

struct Box {
    const char* what;
    int x, y, width, height;
};

// The overlays' rectangles on a 1024-wide screen.
constexpr Box kBoxes[] = {
    {"counter 0", 799, 5, 50, 20}, {"counter 1", 854, 5, 50, 20},   {"counter 2", 909, 5, 50, 20},
    {"counter 3", 964, 5, 50, 20}, {"unit count box", 5, 5, 60, 20}, {"countdown", 954, 60, 60, 20},
    {"information box", 182, 5, 500, 50},
};

// The points on a box's own edges, and the points just outside them (inside the screen).
void edgePoints(const Box& b, std::vector<testsupport::ScreenPoint>& inner, std::vector<testsupport::ScreenPoint>& outer) {
    for (int y = b.y; y < b.y + b.height; ++y) {
        inner.push_back({b.x, y});
        inner.push_back({b.x + b.width - 1, y});
        outer.push_back({b.x - 1, y});
        outer.push_back({b.x + b.width, y});
    }
    for (int x = b.x; x < b.x + b.width; ++x) {
        inner.push_back({x, b.y});
        inner.push_back({x, b.y + b.height - 1});
        outer.push_back({x, b.y - 1});
        outer.push_back({x, b.y + b.height});
    }
}

class OverlayWindow : public ::testing::TestWithParam<bool> {
protected:
    std::string errors() const { return root.read("stderr.txt"); }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_P(OverlayWindow, CountersCountdownAndInformationBoxStandWhereTheScreenWidthPutsThem) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    const bool rgb555 = GetParam();
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    ASSERT_TRUE(screen.start(root / "screen", 1024, 768));
    std::vector<std::string> words{root / "install", "STILL", "OVERLAYS"};
    if (rgb555) words.push_back("RGB555");
    ASSERT_TRUE(program.start(VALDREKON_MAPVIEW, words, root / "tmp",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));

    // The view starts at the map's corner; the screen shows the view pixel for pixel.
    auto ground = [&](const testsupport::ScreenPoint& p) {
        return viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555);
    };
    // A figure or a neighbouring box may stand just outside an edge; nearly all of the outside
    // shows the ground, and every pixel of the box's own edges shows the box.
    struct Count {
        size_t boxed = 0, innerTotal = 0, bare = 0, outerTotal = 0;
    };
    std::vector<Count> counts(std::size(kBoxes));
    auto placed = [&] {
        bool all = true;
        for (size_t i = 0; i < std::size(kBoxes); ++i) {
            std::vector<testsupport::ScreenPoint> inner, outer;
            edgePoints(kBoxes[i], inner, outer);
            const std::vector<int64_t> in = screen.pixels(inner), out = screen.pixels(outer);
            Count c;
            c.innerTotal = inner.size();
            c.outerTotal = outer.size();
            for (size_t k = 0; k < inner.size(); ++k) c.boxed += in[k] != ground(inner[k]) ? 1 : 0;
            for (size_t k = 0; k < outer.size(); ++k) c.bare += out[k] == ground(outer[k]) ? 1 : 0;
            counts[i] = c;
            all = all && c.boxed == c.innerTotal && c.bare * 10 >= c.outerTotal * 8;
        }
        return all;
    };
    const bool shown = testsupport::waitUntil(kWaitMs, placed);
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        SCOPED_TRACE(kBoxes[i].what);
        EXPECT_EQ(counts[i].boxed, counts[i].innerTotal) << "edge pixels showing the box";
        EXPECT_GE(counts[i].bare * 10, counts[i].outerTotal * 8)
            << counts[i].bare << " of " << counts[i].outerTotal << " pixels round the box show the ground";
    }
    EXPECT_TRUE(shown) << errors();

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, OverlayWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
