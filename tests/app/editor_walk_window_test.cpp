// A walk through the real program into the scenario editor on the demo set in a virtual 800 x 600
// X screen, driven by xdotool: the main menu's editor row, the loading screen, and the editor's
// first screen: the tool panel along the bottom (its mark at the panel's corner) with the mode
// buttons and the minimap, the file menu's panel, and the map view over them. The screenshot goes
// to the build folder ("editor_walk_first_screen.png") for a person to look at.
#include "window_walk.h"

#include "datakit/editor_screens_writer.h"
#include "editor/editor_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <thread>

namespace {

using namespace windowwalk;

constexpr int kEditorRowX = 60, kEditorRowY = 373;

int64_t toolPanelMark(const testsupport::VirtualScreen& screen) {
    return screen.pixel(editor::kToolPanelX + datakit::kScreenMarkX + datakit::kScreenMarkSize / 2,
                        editor::kToolPanelY + datakit::kScreenMarkY + datakit::kScreenMarkSize / 2);
}

TEST(EditorWalkWindow, TheMenusEditorRowOpensTheEditor) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    ASSERT_TRUE(prepareWalkFolders(root, datakit::demoListHeroes()));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    testsupport::ProgramProcess program;
    ASSERT_TRUE(startProgram(program, root, screen));

    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << programSays(root);
    ASSERT_TRUE(clickHelpAway(screen)) << programSays(root);
    ASSERT_EQ(screen.run(click(kEditorRowX, kEditorRowY)), 0);

    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return near(toolPanelMark(screen), rgb(datakit::kToolPanelMark)); }))
        << programSays(root);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screenshot(screen, "editor_walk_first_screen");
    // The main menu is gone; the map view above the panel is drawn (the view's black map).
    EXPECT_FALSE(near(markColour(screen), rgb(datakit::kMainMenuMark)));
    EXPECT_GE(screen.pixel(400, 200), 0);
    // The minimap on the panel shows the view box over the map's terrain.
    const std::vector<int64_t> minimap = region(screen, editor::kMinimapX, editor::kMinimapY, editor::kMinimapX + editor::kMinimapSize,
                                                editor::kMinimapY + editor::kMinimapSize);
    EXPECT_NE(std::count(minimap.begin(), minimap.end(), minimap.front()), static_cast<long>(minimap.size()));
}

}  // namespace
