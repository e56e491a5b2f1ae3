// A walk through the real program into the scenario editor on the demo set in a virtual 800 x 600
// X screen, driven by xdotool as a player drives it: the main menu's editor row and the editor's
// first screen; a new 64-tile scenario "T1"; the terrain panel's water painted across the map by
// dragging; Save; the open dialog with the saved scenario's preview, and opening it; Save again,
// which writes the same bytes; and Quit with its question back to the main menu. The screenshots
// go to the build folder ("editor_walk_*.png") for a person to look at.
#include "window_walk.h"

#include "datakit/editor_file_writer.h"
#include "datakit/editor_open_writer.h"
#include "datakit/editor_screens_writer.h"
#include "datakit/terrain_panel_writer.h"
#include "editor/editor_file_menu.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace windowwalk;

constexpr int kEditorRowX = 60, kEditorRowY = 373;

int64_t markAt(const testsupport::VirtualScreen& screen, int windowX, int windowY) {
    return screen.pixel(windowX + datakit::kScreenMarkX + datakit::kScreenMarkSize / 2,
                        windowY + datakit::kScreenMarkY + datakit::kScreenMarkSize / 2);
}

std::string clickAt(const datakit::ScreenPoint& p) {
    return "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
}

// Every ".SCN" file under the folder named "T1" (any case).
std::vector<std::string> scenarioFilesNamedT1(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name == "T1.SCN") found.push_back(entry.path().string());
    }
    return found;
}

// The number of pixels of a region that differ from the region's first pixel.
long differing(const std::vector<int64_t>& pixels) {
    return static_cast<long>(pixels.size()) - std::count(pixels.begin(), pixels.end(), pixels.front());
}

TEST(EditorWalkWindow, ANewScenarioIsPaintedSavedOpenedSavedAgainAndTheEditorLeft) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    ASSERT_TRUE(prepareWalkFolders(root, datakit::demoListHeroes()));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    testsupport::ProgramProcess program;
    ASSERT_TRUE(startProgram(program, root, screen));
    const auto says = [&] { return programSays(root); };
    const auto waitMark = [&](int x, int y, const datakit::XciColour& colour) {
        return testsupport::waitUntil(kWaitMs, [&] { return near(markAt(screen, x, y), rgb(colour)); });
    };
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // Save from the file menu: the warning that the sides have no start positions, then the saved
    // message, each closed with OK (the screenshot of the second when named).
    const auto save = [&](const std::string& shot) {
        if (screen.run(clickAt(datakit::fileMenuButtonSpot(editor::kSaveButton))) != 0) return false;
        for (int box = 0; box < 2; ++box) {
            if (!waitMark(editor::kBoxX, editor::kBoxY, datakit::kMessageBoxMark)) return false;
            pause(400);
            if (box == 1 && !shot.empty()) screenshot(screen, shot);
            if (screen.run(clickAt(datakit::editorOkPoint())) != 0) return false;
            // The saved message opens in the warning's place as the warning closes.
            pause(700);
        }
        return testsupport::waitUntil(kWaitMs, [&] { return !near(markAt(screen, editor::kBoxX, editor::kBoxY), rgb(datakit::kMessageBoxMark)); });
    };

    // The main menu's editor row: the tool panel along the bottom and the file menu's panel.
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
    ASSERT_TRUE(clickHelpAway(screen)) << says();
    ASSERT_EQ(screen.run(click(kEditorRowX, kEditorRowY)), 0);
    ASSERT_TRUE(waitMark(editor::kToolPanelX, editor::kToolPanelY, datakit::kToolPanelMark)) << says();
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kFileMenuMark)) << says();
    pause(800);
    screenshot(screen, "editor_walk_first_screen");
    EXPECT_FALSE(near(markColour(screen), rgb(datakit::kMainMenuMark)));
    const std::vector<int64_t> emptyMinimap = region(screen, editor::kMinimapX, editor::kMinimapY, editor::kMinimapX + editor::kMinimapSize,
                                                     editor::kMinimapY + editor::kMinimapSize);
    EXPECT_GT(differing(emptyMinimap), 0) << "the minimap shows its view box";

    // New: the name "T1" at the first size (64 tiles), Create.
    ASSERT_EQ(screen.run(clickAt(datakit::fileMenuButtonSpot(editor::kNewButton))), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kNewScenarioMark)) << says();
    pause(600);
    ASSERT_EQ(screen.run(clickAt(datakit::newScenarioDialogSpot(editor::kNameField))), 0);
    ASSERT_EQ(screen.run("xdotool type --delay 80 'T1'"), 0);
    pause(400);
    ASSERT_EQ(screen.run(clickAt(datakit::newScenarioDialogSpot(editor::kCreateButton))), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kFileMenuMark)) << says();
    pause(800);
    const int64_t meadow = screen.pixel(300, 200);

    // The terrain mode: open the water group, its lake and pick the water, then drag across the map.
    ASSERT_EQ(screen.run(clickAt(datakit::editorModeButtonPoint(editor::kModeTerrain))), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kTerrainPanelMark)) << says();
    pause(700);
    for (int line : {2, 3, 4}) {
        ASSERT_EQ(screen.run(clickAt(datakit::terrainListLinePoint(line))), 0);
        pause(400);
    }
    ASSERT_EQ(screen.run("xdotool mousemove 120 120 mousedown 1 sleep 0.2 mousemove 200 140 sleep 0.2 mousemove 300 160 sleep 0.2 "
                         "mousemove 420 200 sleep 0.2 mousemove 560 240 sleep 0.3 mouseup 1 mousemove 400 520"),
              0);
    pause(1200);
    screenshot(screen, "editor_walk_painted");
    const int64_t painted = screen.pixel(300, 160);
    EXPECT_FALSE(near(painted, meadow)) << std::hex << painted << " " << meadow;
    const std::vector<int64_t> paintedMinimap = region(screen, editor::kMinimapX, editor::kMinimapY, editor::kMinimapX + editor::kMinimapSize,
                                                       editor::kMinimapY + editor::kMinimapSize);
    EXPECT_NE(paintedMinimap, emptyMinimap) << "the minimap shows the water";

    // Save from the file menu, and the file.
    ASSERT_EQ(screen.run(clickAt(datakit::editorModeButtonPoint(editor::kModeFileMenu))), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kFileMenuMark)) << says();
    pause(700);
    ASSERT_TRUE(save("editor_walk_saved")) << says();
    const std::vector<std::string> files = scenarioFilesNamedT1(root.path());
    ASSERT_EQ(files.size(), 1u) << says();
    const std::string firstSave = fileText(files[0]);
    ASSERT_GT(firstSave.size(), 352u);

    // Open: the saved scenario's line shows its preview over the minimap, and opens.
    pause(600);
    ASSERT_EQ(screen.run(clickAt(datakit::fileMenuButtonSpot(editor::kOpenButton))), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kOpenDialogMark)) << says();
    pause(700);
    // The demo set's scenarios by title: Ford Council, Old Ford, Six Crowns, T1, ... (the protected
    // Sealed Rivers is not listed).
    constexpr int kT1Line = 3;
    ASSERT_EQ(screen.run(clickAt(datakit::openDialogListLine(kT1Line))), 0);
    pause(800);
    screenshot(screen, "editor_walk_open_preview");
    const std::vector<int64_t> preview = region(screen, editor::kMinimapX, editor::kMinimapY, editor::kMinimapX + editor::kMinimapSize,
                                                editor::kMinimapY + editor::kMinimapSize);
    EXPECT_GT(differing(preview), 0) << "the preview shows the painted water on the meadow";
    ASSERT_EQ(screen.run(clickAt(datakit::openDialogOpenButton())), 0);
    ASSERT_TRUE(waitMark(editor::kPanelX, editor::kPanelY, datakit::kFileMenuMark)) << says();
    pause(1000);
    screenshot(screen, "editor_walk_opened");
    EXPECT_FALSE(near(screen.pixel(300, 160), meadow)) << "the opened map shows the water";

    // Save again: the same bytes.
    ASSERT_TRUE(save("")) << says();
    const std::string secondSave = fileText(files[0]);
    const auto firstDifference = std::mismatch(firstSave.begin(), firstSave.end(), secondSave.begin(), secondSave.end());
    EXPECT_TRUE(firstDifference.first == firstSave.end() && firstDifference.second == secondSave.end())
        << "saving the opened scenario again changes its bytes: sizes " << firstSave.size() << " and " << secondSave.size()
        << ", first difference at " << (firstDifference.first - firstSave.begin());

    // Quit: the question, Yes, and the main menu.
    pause(600);
    ASSERT_EQ(screen.run(clickAt(datakit::fileMenuButtonSpot(editor::kQuitButton))), 0);
    ASSERT_TRUE(waitMark(editor::kBoxX, editor::kBoxY, datakit::kYesNoBoxMark)) << says();
    pause(400);
    ASSERT_EQ(screen.run(clickAt(datakit::editorYesPoint())), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
}

}  // namespace
