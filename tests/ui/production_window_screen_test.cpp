// The production window and the behaviour profile pick list in a real window: the map viewer
// plays the demo map as a game on a virtual X screen. A click on side 0's keep and one on the
// card's recruit button open the keep's production window at its place for an 800-pixel screen:
// the first cell shows the worker's picture in its unavailable look (the side holds nothing) over
// its two cost lines, the icons of resources 1 and 0 from the bottom up; the next cell stays
// empty. Escape closes it. A click on a footman and one on the card's behaviour button open the
// pick list, kept inside the view: the ten built-in profiles and the install's profile file,
// sorted by name, each with its icon; over the profile file's row the tooltip shows, and a click
// there closes the list.
#include "datakit/overlay_sprite_writer.h"
#include "datakit/panel_picture_writer.h"
#include "support/map_viewer_window.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int64_t kPanelGrey = 0x464646, kCellGrey = 0x282828;  // the window's fill and its cells
constexpr int kKeepX = 170, kKeepY = 150;         // on side 0's keep
constexpr int kFootmanX = 144, kFootmanY = 210;   // on one of side 0's footmen
// Card buttons: b at (676 + 43 (b mod 3), 480 + 43 (b div 3)).
constexpr int kRecruitX = 719, kRecruitY = 480, kBehaviourX = 762, kBehaviourY = 523;
// The production window at 800 x 600 and its first two cells.
constexpr int kWindowX = 95, kWindowY = 6, kCellX = kWindowX + 95, kCellY = kWindowY + 58;
// The pick list, opened at the behaviour button: moved left to end 8 pixels before the view's
// edge, and up to end 48 pixels above the view's bottom (456) with 11 profiles (14 rows).
constexpr int kListX = 800 - 380 - 8, kListY = 456 - 14 * 16 - 48;
// The profiles by name, with their icons: the built-in ones and the install's "Guard".
const struct {
    const char* name;
    int icon;
} kSortedProfiles[] = {{"Berserk", 4}, {"Bodyguard", 6}, {"Defend", 2}, {"Escort", 5},   {"Guard", 8}, {"Hold Fast", 1},
                       {"Obedient", 3}, {"Rampage", 1}, {"Return", 7}, {"Timid", 0}, {"Wander", 9}};
constexpr int kGuardRow = 4;

class ProductionRealWindow : public ::testing::Test, protected testsupport::MapViewerWindow {
protected:
    static int64_t shown(int64_t rgb) { return viewtest::shownDemoColour(rgb, false); }
    static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    // The points whose colours differ from those expected, with what they show.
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

TEST_F(ProductionRealWindow, AKeepsProductionWindowAndTheProfilePickListShowOnTheGameScreen) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(startGameScreen({"GAME", "STILL"}, kWaitMs)) << errors();

    // The keep, then its recruit button.
    ASSERT_TRUE(run("mousemove " + at(kKeepX, kKeepY) + " click 1 sleep 0.5 mousemove " +
                      at(kRecruitX, kRecruitY) + " click 1 sleep 0.3 mousemove 790 300"));
    // Bottom line resource 1, above it resource 0: each icon's middle at (cell + 9, line + 8).
    const int bottomLine = kCellY + 69, upperLine = bottomLine - 21;
    const std::vector<testsupport::ScreenPoint> window = {
        {kWindowX + 30, kWindowY + 30},         // the window's fill
        {kCellX + 3, kCellY + 3},               // the worker's unavailable picture
        {kCellX + 107 + 50, kCellY + 50},       // the empty second cell
        {kCellX + 9, bottomLine + 8},           // resource 1's icon
        {kCellX + 9, upperLine + 8},            // resource 0's icon
    };
    const std::vector<int64_t> windowColours = {
        shown(kPanelGrey), shown(kPanelGrey), shown(kCellGrey),
        shown(datakit::resourceIconColour(1)), shown(datakit::resourceIconColour(0))};
    EXPECT_TRUE(shows(window, windowColours)) << "the production window:" << mismatches(window, windowColours) << "; " << errors();
    const std::vector<int64_t> open = screen.pixels(window);
    ASSERT_TRUE(run("key Escape sleep 0.3"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(window) != open; })) << "Escape closes it";

    // A footman, then the behaviour button: the list at its place, each row's icon in sorted order.
    ASSERT_TRUE(run("mousemove " + at(kFootmanX, kFootmanY) + " click 1 sleep 0.5 mousemove " +
                      at(kBehaviourX, kBehaviourY) + " click 1 sleep 0.3"));
    std::vector<testsupport::ScreenPoint> icons;
    std::vector<int64_t> iconColours;
    for (size_t i = 0; i < std::size(kSortedProfiles); ++i) {
        icons.push_back({kListX + 18, kListY + 18 + 18 * static_cast<int>(i)});
        iconColours.push_back(shown(datakit::profileIconColour(kSortedProfiles[i].icon)));
    }
    EXPECT_TRUE(shows(icons, iconColours)) << "the pick list's icons:" << mismatches(icons, iconColours) << "; " << errors();

    // Over the Guard row: its tooltip right of the pointer, black inside a gold frame.
    const int hoverX = kListX + 60, hoverY = kListY + 10 + 18 * kGuardRow + 5;
    ASSERT_TRUE(run("mousemove " + at(hoverX, hoverY) + " sleep 0.3"));
    const std::vector<testsupport::ScreenPoint> tooltip = {{hoverX + 32 + 1, hoverY + 30}, {hoverX + 32 + 3, hoverY + 22}};
    const std::vector<int64_t> tooltipColours = {shown(0xD2B464), 0};
    EXPECT_TRUE(shows(tooltip, tooltipColours)) << "the tooltip:" << mismatches(tooltip, tooltipColours) << "; " << errors();

    // A click on the row closes the list at the release.
    ASSERT_TRUE(run("click 1 sleep 0.3 mousemove 790 300"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(icons) != iconColours; })) << "the list closes";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

}  // namespace
