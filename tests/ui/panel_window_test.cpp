// The control panel in a real window: the map viewer plays the demo map in the game screen under
// a virtual X screen with side 0's demo hero, and the screenshot's sample points show the
// selected unit's card icons, the hero's level-up picture and both bar fills, a minimap in the
// map's colours and the strip between the regions; a right click on the portrait opens the
// attribute window at its place.
#include "datakit/demo_set.h"
#include "datakit/panel_picture_writer.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kPanelTop = 450;
constexpr int64_t kStripFieldColour = 0x2C2A22;  // a field of the strip between two panel regions
constexpr int64_t kFirstIconColour = 0xB04030;   // command icon 1, the first button of a unit's card
// The attribute window's place at 800 x 600.
constexpr int kWindowLeft = 185, kWindowTop = 20, kWindowWidth = 430, kWindowHeight = 417;

class PanelWindow : public ::testing::TestWithParam<bool> {
protected:
    std::string errors() const { return root.read("stderr.txt"); }
    bool run(const std::string& command) const { return screen.run("xdotool " + command) == 0; }
    int64_t shown(uint32_t rgb) const { return viewtest::shownDemoColour(rgb, GetParam()); }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_P(PanelWindow, TheGameScreensPanelShowsTheSelectionAndTheHeroAndTheLevelUpOpensFromThePortrait) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    ASSERT_TRUE(screen.start(root / "screen", 800, 600));
    std::vector<std::string> words{root / "install", "GAME", "STILL", "HERO"};
    if (GetParam()) words.push_back("RGB555");
    ASSERT_TRUE(program.start(VALDREKON_MAPVIEW, words, root / "tmp",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));

    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    const testsupport::ScreenPoint portrait{190, 460};  // inside the portrait, below its frame's top
    const testsupport::ScreenPoint hitPoints{186, 560};  // the left end of the hit-point bar, before its digits
    const testsupport::ScreenPoint mana{186, 575};       // the left end of the mana bar, before its digits
    const testsupport::ScreenPoint firstIcon{665, 469};  // inside the first card button's icon
    const bool up = testsupport::waitUntil(kWaitMs, [&] {
        return screen.pixels({strip})[0] == shown(kStripFieldColour) &&
               screen.pixels({portrait})[0] == shown(datakit::kLevelUpPictureColour);
    });
    ASSERT_TRUE(up) << "the panel did not show the hero's level-up; " << errors();
    EXPECT_EQ(screen.pixels({hitPoints})[0], shown(datakit::kHeroBarRows[0].colour)) << "the hit-point bar has its fill";
    EXPECT_EQ(screen.pixels({mana})[0], shown(datakit::kHeroBarRows[2].colour)) << "the mana bar has its fill";

    // The minimap shows the map: many colours, none of them its region's background.
    std::vector<testsupport::ScreenPoint> minimap;
    for (int y = 460; y < 580; y += 8)
        for (int x = 24; x < 144; x += 8) minimap.push_back({x, y});
    std::set<int64_t> colours;
    for (int64_t c : screen.pixels(minimap)) colours.insert(c);
    EXPECT_GE(colours.size(), 4u);
    EXPECT_EQ(colours.count(shown(datakit::kPanelRegionColours[1])), 0u);

    // The start window with the demo game's victory condition holds the game: Escape closes it
    // (a second one would end the viewer).
    ASSERT_TRUE(run("key Escape sleep 0.3"));
    // A click on one of side 0's farmers gives the card of one unit.
    ASSERT_TRUE(run("mousemove 144 210 click 1 sleep 0.2 mousemove 400 300"));
    const bool card = testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({firstIcon})[0] == shown(kFirstIconColour); });
    EXPECT_TRUE(card) << "no card icons for the selected unit; " << errors();

    // A right click on the portrait opens the attribute window at its place and nowhere else.
    std::vector<testsupport::ScreenPoint> inside, outside;
    for (int y = kWindowTop + 4; y < kWindowTop + kWindowHeight - 4; y += 12)
        for (int x = kWindowLeft + 4; x < kWindowLeft + kWindowWidth - 4; x += 12) inside.push_back({x, y});
    for (int y = kWindowTop; y < kWindowTop + kWindowHeight; y += 12) outside.insert(outside.end(), {{kWindowLeft - 3, y}, {kWindowLeft + kWindowWidth + 2, y}});
    const std::vector<int64_t> insideBefore = screen.pixels(inside), outsideBefore = screen.pixels(outside);
    ASSERT_TRUE(run("mousemove 230 500 click 3 sleep 0.2 mousemove 790 440"));
    size_t changed = 0;
    const bool opened = testsupport::waitUntil(kWaitMs, [&] {
        const std::vector<int64_t> now = screen.pixels(inside);
        changed = 0;
        for (size_t i = 0; i < now.size(); ++i) changed += now[i] != insideBefore[i] ? 1 : 0;
        return changed * 10 >= inside.size() * 9;
    });
    EXPECT_TRUE(opened) << changed << " of " << inside.size() << " points of the window's place changed; " << errors();
    EXPECT_EQ(screen.pixels(outside), outsideBefore) << "the window reaches outside its place";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, PanelWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
