// The leave confirmation in a real 800 x 600 window on a virtual X screen: the map viewer plays the
// demo map as a game (its GAME word). The leave key (Alt+R in the demo key map) draws the window
// over the map between (100, 90) and (700, 390), and nothing just outside it changes; Escape closes it
// and the map shows again where it stood, with the program still running. Once per back-buffer
// format.
#include "datakit/demo_set.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kPanelTop = 450;
constexpr int64_t kStripFieldColour = 0x2C2A22;  // a field of the strip between two panel regions
constexpr int kLeft = 100, kTop = 90, kRight = 700, kBottom = 390;  // the window, right and bottom excluded

size_t countDiffering(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

class LeaveWindow : public ::testing::TestWithParam<bool> {
protected:
    std::string errors() const { return root.read("stderr.txt"); }
    bool run(const std::string& command) const { return screen.run("xdotool " + command) == 0; }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_P(LeaveWindow, TheLeaveKeyShowsTheWindowAndEscapeGivesTheMapBack) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const bool rgb555 = GetParam();
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    ASSERT_TRUE(screen.start(root / "screen", 800, 600));
    std::vector<std::string> words{root / "install", "GAME", "STILL"};
    if (rgb555) words.push_back("RGB555");
    ASSERT_TRUE(program.start(VALDREKON_MAPVIEW, words, root / "tmp",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));

    // Points over the map, inside the window's place and outside it (bare ground of the demo map
    // that nothing stands on).
    std::vector<testsupport::ScreenPoint> inside, outside;
    std::vector<int64_t> outsideColours;
    for (int y = kTop; y < kBottom; y += 3)
        for (int x = kLeft; x < kRight; x += 3) inside.push_back({x, y});
    for (const viewtest::ViewPoint& p : viewtest::kDemoMapPoints) {
        if (p.x >= kLeft && p.x < kRight && p.y >= kTop && p.y < kBottom) continue;
        outside.push_back({p.x, p.y});
        outsideColours.push_back(viewtest::shownDemoColour(viewtest::demoMapColour(p.x, p.y, 0, 0), rgb555));
    }
    ASSERT_FALSE(outside.empty());
    // A ring just outside the window's edges.
    std::vector<testsupport::ScreenPoint> ring;
    for (int x = kLeft - 3; x < kRight + 3; x += 3) ring.insert(ring.end(), {{x, kTop - 3}, {x, kBottom + 2}});
    for (int y = kTop; y < kBottom; y += 3) ring.insert(ring.end(), {{kLeft - 3, y}, {kRight + 2, y}});
    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    const int64_t stripColour = viewtest::shownDemoColour(kStripFieldColour, rgb555);

    // The start window with the demo game's victory condition is open once the strip shows and
    // holds the game: Escape closes it (a second one would end the viewer).
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({strip})[0] == stripColour; })) << errors();
    ASSERT_TRUE(run("key Escape sleep 0.3"));
    // The game screen is up once its panel strip shows and the view is drawn.
    ASSERT_TRUE(run("mousemove 790 440"));
    const bool shown = testsupport::waitUntil(
        kWaitMs, [&] { return screen.pixels({strip})[0] == stripColour && screen.pixels(outside) == outsideColours; });
    ASSERT_TRUE(shown) << "the game screen did not show; " << errors();
    // The pointer moved before the window was up may not have reached the program: move it again
    // now, away from the window's place, and let the picture settle.
    ASSERT_TRUE(run("mousemove 780 440 sleep 0.2 mousemove 790 440"));
    std::vector<int64_t> map = screen.pixels(inside);
    testsupport::waitUntil(kWaitMs, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<int64_t> again = screen.pixels(inside);
        const bool settled = again == map;
        map = again;
        return settled;
    });
    const std::vector<int64_t> ringBefore = screen.pixels(ring);

    // The window draws inside its place only.
    ASSERT_TRUE(run("key alt+r"));
    size_t drawn = 0;
    const bool opened = testsupport::waitUntil(kWaitMs, [&] {
        drawn = countDiffering(screen.pixels(inside), map);
        return drawn >= 20;
    });
    ASSERT_TRUE(opened) << drawn << " points inside the window's place changed; " << errors();
    EXPECT_EQ(screen.pixels(outside), outsideColours) << "the map outside the window changed";
    const size_t ringChanged = countDiffering(screen.pixels(ring), ringBefore);
    EXPECT_LE(ringChanged * 50, ring.size()) << ringChanged << " of " << ring.size() << " points round the window changed";

    // Escape closes it: the map shows again where it stood.
    ASSERT_TRUE(run("key Escape"));
    size_t left = 0;
    const bool closed = testsupport::waitUntil(kWaitMs, [&] {
        left = countDiffering(screen.pixels(inside), map);
        return left * 200 <= inside.size();
    });
    EXPECT_TRUE(closed) << left << " of " << inside.size() << " points still differ from the map; " << errors();

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << "Escape ended the program; " << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, LeaveWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
