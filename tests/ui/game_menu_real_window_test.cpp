// The game menu reached as a player reaches it, on the map viewer's game screen in a virtual
// 800 x 600 X screen: the panel's menu button shows the three bars of a menu; a click on it opens
// the game menu, and so does Alt+G; Escape closes it. (With no window open the viewer ends on
// Escape; the program's Escape on the map is walked in tests/app.)
#include "datakit/panel_picture_writer.h"
#include "support/map_viewer_window.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
// The menu button at (620, 507): its first bar and the gap below it.
constexpr int kMenuButtonX = 620, kMenuButtonY = 507;
const testsupport::ScreenPoint kBar{kMenuButtonX + 15, kMenuButtonY + 9}, kGap{kMenuButtonX + 15, kMenuButtonY + 12};
// Three points of the game menu's panel at (380, 12), away from its labels and close button.
const std::vector<testsupport::ScreenPoint> kMenuPanel = {{380 + 20, 12 + 20}, {380 + 380, 12 + 200}, {380 + 20, 12 + 410}};

class GameMenuRealWindow : public ::testing::Test, protected testsupport::MapViewerWindow {
protected:
    static int64_t shown(int64_t rgb) { return viewtest::shownDemoColour(rgb, false); }
    // The menu's panel: one colour at all three points, other than the map showed there.
    bool menuShown(const std::vector<int64_t>& map) const {
        const std::vector<int64_t> now = screen.pixels(kMenuPanel);
        return now[0] == now[1] && now[1] == now[2] && now != map;
    }
    int64_t pixel(const testsupport::ScreenPoint& point) const { return screen.pixels({point})[0]; }
};

TEST_F(GameMenuRealWindow, TheMenuButtonAndAltGOpenTheMenuAndEscapeClosesIt) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(startGameScreen({"GAME", "STILL"}, kWaitMs)) << errors();
    ASSERT_TRUE(run("mousemove 790 300 sleep 0.3"));
    const std::vector<int64_t> map = screen.pixels(kMenuPanel);

    // The menu button, drawn as a menu.
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return pixel(kBar) == shown(datakit::kPanelMenuButtonBars); }))
        << "the button's bars";
    EXPECT_NE(pixel(kGap), pixel(kBar));

    // A click on it opens the game menu; Escape closes it.
    const std::string button = std::to_string(kMenuButtonX + 15) + " " + std::to_string(kMenuButtonY + 15);
    ASSERT_TRUE(run("mousemove " + button + " click 1 sleep 0.3 mousemove 790 300"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return menuShown(map); })) << "the menu button opens the menu; " << errors();
    ASSERT_TRUE(run("key Escape"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !menuShown(map); })) << "Escape closes the menu";

    // Alt+G opens it as well.
    ASSERT_TRUE(run("key alt+g"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return menuShown(map); })) << "Alt+G opens the menu";
    ASSERT_TRUE(run("key Escape"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return !menuShown(map); })) << "Escape closes the menu";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

}  // namespace
