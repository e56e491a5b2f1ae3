// The editor session: starting it from the main menu's loading screen into the file menu, a
// start that cannot make its world going back to the main menu with a message, the mode state
// machine and its panel slides, the map view's input by mode, edge scrolling, the minimap, the
// message boxes swallowing input and running their continuations, and leaving on the quit
// question's yes.
//
// The mode panels of the file menu and the terrain mode are other screens' work: these tests put
// stand-in screens of the demo interface in their entries, so the slides can be watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cstdint>
#include <vector>

#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/scenario_list.h"
#include "game/game_in_play.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "support/game_start_harness.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "world/editor_tool_state.h"
#include "world/path_finder.h"

namespace {

using editor::EditorState;
using editor::editorState;

constexpr int kMessageScreen = 341;
// Stand-in panels: the information dialog, the abandoned-start notice and the start wait dialog.
constexpr int kFilePanel = 26, kTerrainPanel = 168, kUnitsPanel = 279;
constexpr int kLeftButton = 1;

// Records every sleep on the way to the harness's clock.
class SleepRecorder final : public platform::Clock {
public:
    explicit SleepRecorder(platform::ManualClock& inner) : inner_(inner) {}
    uint32_t milliseconds() override { return inner_.milliseconds(); }
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        inner_.sleep(ms);
    }
    platform::WallTime wallTime() override { return inner_.wallTime(); }
    std::vector<uint32_t> sleeps;

private:
    platform::ManualClock& inner_;
};

// Map handler calls, by mode.
std::array<int, editor::kEditorModes> handled{};
template <int Mode>
void countHandler(const ui::InterfaceEvent&) {
    ++handled[Mode];
}
template <int... Modes>
void installCountingHandlers(std::integer_sequence<int, Modes...>) {
    ((editor::editorMapHandlers()[Modes] = countHandler<Modes>), ...);
}

int continuationRuns = 0;
int32_t answerSeen = -1;
void recordAnswer() {
    ++continuationRuns;
    answerSeen = editorState().lastAnswer;
}
void storeAnother() {
    ++continuationRuns;
    editorState().pendingAction = recordAnswer;
}

class EditorSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        savedPanels_ = editor::editorModePanels();
        savedHandlers_ = editor::editorMapHandlers();
        editor::editorModePanels()[editor::kModeFileMenu] = {kFilePanel, nullptr, nullptr};
        editor::editorModePanels()[editor::kModeTerrain] = {kTerrainPanel, nullptr, nullptr};
        editor::editorModePanels()[editor::kModeUnits] = {kUnitsPanel, nullptr, nullptr};
        installCountingHandlers(std::make_integer_sequence<int, editor::kEditorModes>{});
        handled.fill(0);
        continuationRuns = 0;
        answerSeen = -1;
        editor::resetEditorState();
        frontend::loadingProgressShown().clear();
    }
    void TearDown() override {
        editor::editorModePanels() = savedPanels_;
        editor::editorMapHandlers() = savedHandlers_;
        platform::setClock(&harness_.clock());
        frontend::resetGameLifecycle();
        editor::resetEditorState();
        editor::editorMusicStopped() = 0;
        game::setPlayMode(1);
        harness_.display().holdPresents(false);
        harness_.display().setPresentArea(-1, 0, 0, 0);
    }

    // The main menu's editor choice as the player makes it.
    void chooseEditor() {
        frontend::editorStartHook() = nullptr;
        editor::installEditor();
        frontend::runMainMenuChoice(frontend::kChoiceEditor);
    }
    ui::InterfaceManager& ui() { return harness_.interface(); }
    bool panelAt(int screen, int x, int y) {
        const ui::ScreenRecord* s = ui().screenRecord(screen);
        return ui().isScreenOpen(screen) && s && s->x == x && s->y == y;
    }
    // A started editor with a scenario of size x size tiles loaded.
    void startWithScenario(int size) {
        editor::startEditor();
        ASSERT_TRUE(frontend::createWorld(size, size, 0, 800));
        view::gameView()->setWorldLoaded();
        editorState().scenarioLoaded = 1;
        editor::refreshEditorPanel();
    }
    void click(int x, int y) {
        ui().interfaceMouseMove(x, y, 0);
        ui().interfaceLeftDown(x, y, kLeftButton);
        ui().interfaceLeftUp(x, y, 0);
    }
    static ui::InterfaceEvent event(int kind, int x, int y, int control = 0, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.control = control;
        e.index = index;
        return e;
    }

    testsupport::GameStartHarness harness_;
    std::array<editor::EditorModePanel, 13> savedPanels_;
    std::array<editor::EditorMapHandler, 13> savedHandlers_;
};

TEST_F(EditorSession, TheMenuChoiceStartsTheEditorInTheFileMenu) {
    campaign::triggerTable().count = 5;
    campaign::triggerTable().triggers[3].inUse = 1;
    SleepRecorder sleeps(harness_.clock());
    platform::setClock(&sleeps);
    chooseEditor();
    platform::setClock(&harness_.clock());

    const EditorState& s = editorState();
    EXPECT_EQ(s.mode, editor::kModeFileMenu);
    EXPECT_EQ(s.scenarioLoaded, 0);
    EXPECT_EQ(s.placeDelay, (std::array<int32_t, 3>{100, 100, 100}));
    EXPECT_EQ(s.placeSoundDelay, 200);
    EXPECT_EQ(s.placementSide, -1);
    EXPECT_EQ(s.editedSide, -1);
    EXPECT_EQ(s.artifactNameCount, 16);
    EXPECT_STRNE(s.defaultArtifactNames[15].data(), "");
    EXPECT_TRUE(s.workBufferHeld);
    EXPECT_EQ(campaign::triggerTable().count, 0);
    EXPECT_EQ(campaign::triggerTable().triggers[3].inUse, 0);

    // The loading screen from 20 to 100 percent with its waits, then closed.
    const std::vector<int>& shown = frontend::loadingProgressShown();
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(std::vector<int>(shown.end() - 9, shown.end()), (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90, 100}));
    const std::vector<uint32_t> waits = {300, 200, 300, 400, 300, 200, 350, 200, 100};
    // In order, the screen's own closing pause may come between them.
    auto at = sleeps.sleeps.begin();
    for (uint32_t wait : waits) {
        at = std::find(at, sleeps.sleeps.end(), wait);
        ASSERT_NE(at, sleeps.sleeps.end()) << wait;
        ++at;
    }
    EXPECT_FALSE(frontend::isLoadingScreenOpen());

    // The world without play: a 40 x 40 map under an 800 x 448 view.
    EXPECT_EQ(game::isPlayMode(), 0);
    const view::GameView* v = view::gameView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->mapWidth(), 40);
    EXPECT_EQ(v->viewWidthPixels(), 800);
    EXPECT_EQ(v->viewHeightPixels(), 448);
    EXPECT_FALSE(v->tileGrid());
    EXPECT_TRUE(view::minimapState().open);
    EXPECT_EQ(view::minimapState().screenX, 11);
    EXPECT_EQ(view::minimapState().screenY, 459);

    // The frame: backdrop 6 to the map view, the tool panel with the file menu's panel slid in,
    // the mode buttons hidden while no scenario exists, the panel strip presented.
    EXPECT_EQ(ui().backdropCallback(), editor::editorMapViewCallback);
    EXPECT_TRUE(panelAt(editor::kToolPanelScreen, 0, 448));
    EXPECT_TRUE(panelAt(kFilePanel, 150, 452));
    EXPECT_EQ(ui().findControl(editor::kToolPanelScreen, editor::kModeButton, 0)->state, 3);
    EXPECT_EQ(ui().selectedRadioButton(editor::kToolPanelScreen, editor::kModeRadioGroup), editor::kModeFileMenu);
    EXPECT_TRUE(harness_.display().presentsHeld());
    EXPECT_EQ(harness_.display().presentArea().y, 448);
    EXPECT_EQ(frontend::scenarioFilterFlags(), 0x200);
    EXPECT_EQ(core::appGlobals().session->localPlayerName(), "Human Player");
    EXPECT_EQ(editor::editorMusicStopped(), 1);
    EXPECT_FALSE(ui().isScreenOpen(frontend::kMainMenuScreen));
}

// Without terrain packs no view can be made: what was made goes and the player is told so over
// the main menu.
TEST_F(EditorSession, AStartWithoutAMapGoesBackToTheMainMenuWithAMessage) {
    harness_.closeTerrainPacks();
    chooseEditor();
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_FALSE(frontend::isLoadingScreenOpen());
    EXPECT_FALSE(editorState().workBufferHeld);
    EXPECT_FALSE(ui().isScreenOpen(editor::kToolPanelScreen));
    EXPECT_NE(ui().backdropCallback(), editor::editorMapViewCallback);
    EXPECT_TRUE(ui().isScreenOpen(frontend::kMainMenuScreen));
    EXPECT_TRUE(ui().isScreenOpen(kMessageScreen));
    EXPECT_EQ(editor::editorMusicStopped(), 0);
    EXPECT_EQ(game::isPlayMode(), 1);
}

// Before any scenario exists every panel mode, the events mode too, ends in the file menu and
// nothing slides; choosing the current mode again does nothing either.
TEST_F(EditorSession, PanelModesBeforeAScenarioStayInTheFileMenu) {
    editor::startEditor();
    for (int mode : {0, 2, 4, 8, 12, 9}) {
        const int sounds = editor::editorSliderSounds();
        editor::setEditorMode(mode, false);
        EXPECT_EQ(editorState().mode, editor::kModeFileMenu) << mode;
        EXPECT_EQ(editor::editorSliderSounds(), sounds) << mode;
        EXPECT_TRUE(panelAt(kFilePanel, 150, 452)) << mode;
        EXPECT_FALSE(ui().isScreenOpen(kTerrainPanel)) << mode;
    }
}

TEST_F(EditorSession, ModesSlideTheirPanelsAndLeavingTheTerrainRebuildsTheSectors) {
    startWithScenario(64);
    editor::setEditorMode(editor::kModeTerrain, false);
    EXPECT_EQ(editorState().mode, editor::kModeTerrain);
    EXPECT_FALSE(ui().isScreenOpen(kFilePanel));
    EXPECT_TRUE(panelAt(kTerrainPanel, 150, 452));
    EXPECT_EQ(ui().findControl(editor::kToolPanelScreen, editor::kModeButton, 0)->state, 0);

    const int sounds = editor::editorSliderSounds();
    editor::setEditorMode(editor::kModeTerrain, false);
    EXPECT_EQ(editor::editorSliderSounds(), sounds);

    world::PathContext* paths = frontend::worldPathContext();
    ASSERT_NE(paths, nullptr);
    paths->sectors.freeSectorGraph();
    view::gameView()->terrain().setTileGrid(true);
    editor::editorModePanels()[editor::kModeUnits] = {};  // a mode whose panel is not built
    editor::setEditorMode(editor::kModeUnits, false);
    EXPECT_TRUE(paths->sectors.built());
    EXPECT_TRUE(view::gameView()->tileGrid());  // leaving the terrain keeps the grid
    EXPECT_FALSE(ui().isScreenOpen(kTerrainPanel));  // slid out of the input order
    EXPECT_EQ(editor::editorSliderSounds(), sounds + 1);

    // Leaving the file menu closes its panel at once; the mode's panel slides in.
    editor::editorModePanels()[editor::kModeUnits] = {kUnitsPanel, nullptr, nullptr};
    editor::setEditorMode(editor::kModeFileMenu, false);
    EXPECT_TRUE(panelAt(kFilePanel, 150, 452));
    editor::setEditorMode(editor::kModeUnits, false);
    EXPECT_FALSE(ui().isScreenOpen(kFilePanel));
    EXPECT_TRUE(panelAt(kUnitsPanel, 150, 452));
}

// Presses, drags and held events over the map go to the mode's handler by the table; nothing
// over the panel strip, and nothing while a box is open or a side window blocks the map.
TEST_F(EditorSession, MapInputGoesToTheModesHandlerByKind) {
    startWithScenario(64);
    struct Case {
        int mode, kind, y;
        bool taken;
    } cases[] = {
        {0, 1, 200, true},  {0, 3, 200, true},  {0, 4, 200, true},  {2, 1, 200, true},  {2, 3, 200, false},
        {5, 3, 200, true},  {5, 4, 200, false}, {4, 1, 200, true},  {9, 1, 200, true},  {11, 1, 200, false},
        {11, 4, 200, false},
        {0, 1, 460, false},
    };
    for (const Case& c : cases) {
        handled.fill(0);
        editorState().mode = static_cast<int16_t>(c.mode);
        ui::InterfaceEvent e = event(c.kind, 400, c.y);
        EXPECT_EQ(editor::editorMapViewCallback(e), 0);
        EXPECT_EQ(handled[static_cast<size_t>(c.mode)], c.taken ? 1 : 0) << c.mode << " kind " << c.kind << " y " << c.y;
    }
    editorState().mode = 0;
    editorState().inputBlocked = 1;
    ui::InterfaceEvent press = event(1, 400, 200);
    EXPECT_EQ(editor::editorMapViewCallback(press), 1);
    EXPECT_EQ(handled[0], 0);
}

// The minimap recentres the view in every mode: a press at x 100 on a 192-tile map centres
// column 133 and places no unit.
TEST_F(EditorSession, AMinimapPressInTheUnitsModeRecentresAndPlacesNothing) {
    startWithScenario(192);
    editor::setEditorMode(editor::kModeUnits, false);
    ASSERT_EQ(editorState().mode, editor::kModeUnits);
    ui().interfaceMouseMove(100, 459 + 64, 0);
    ui().interfaceLeftDown(100, 459 + 64, kLeftButton);
    ui().interfaceLeftUp(100, 459 + 64, 0);
    const view::GameView* v = view::gameView();
    EXPECT_EQ(v->scrollTargetX(), 133 - v->viewWidthTiles() / 2);
    EXPECT_EQ(v->scrollTargetY(), 96 - v->viewHeightTiles() / 2);
    EXPECT_EQ(handled[editor::kModeUnits], 0);
}

TEST_F(EditorSession, ThePointerOnAnyScreenEdgeScrollsTwoTilesATick) {
    startWithScenario(192);
    struct Case {
        int x, y, dx, dy;
    } cases[] = {{0, 300, -2, 0}, {799, 300, 2, 0}, {400, 0, 0, -2}, {400, 599, 0, 2}, {0, 0, -2, -2}, {400, 300, 0, 0}};
    view::GameView* v = view::gameView();
    for (const Case& c : cases) {
        v->setViewTarget(50, 50);
        harness_.display().setMousePosition(c.x, c.y);
        ui::InterfaceEvent tick = event(ui::kEventTick, c.x, c.y);
        editor::editorMapViewCallback(tick);
        EXPECT_EQ(v->scrollTargetX(), 50 + c.dx) << c.x << "," << c.y;
        EXPECT_EQ(v->scrollTargetY(), 50 + c.dy) << c.x << "," << c.y;
    }
}

// While a box is up every editor callback swallows its input; its answer closes it, sets the
// last answer and runs the continuation once.
TEST_F(EditorSession, BoxesSwallowInputAndRunTheirContinuation) {
    startWithScenario(64);
    editorState().pendingAction = recordAnswer;
    editor::confirmEditorDialog("Leave the editor?", "", "", true);
    ASSERT_EQ(editorState().dialogOpen, 1);
    EXPECT_TRUE(panelAt(editor::kVeilScreen, 0, 448));

    ui::InterfaceEvent radio = event(ui::kEventRadioChosen, 0, 0, editor::kModeRadioGroup, editor::kModeTerrain);
    editor::toolPanelCallback(radio);
    editor::setEditorMode(editor::kModeTerrain, false);
    ui::InterfaceEvent press = event(1, 400, 200);
    EXPECT_EQ(editor::editorMapViewCallback(press), 1);
    EXPECT_EQ(editorState().mode, editor::kModeFileMenu);
    EXPECT_EQ(handled[editor::kModeFileMenu], 0);

    // No.
    click(290 + 260 - 30 - 40, 448 + 106 + 15);
    EXPECT_EQ(editorState().dialogOpen, 0);
    EXPECT_EQ(continuationRuns, 1);
    EXPECT_EQ(answerSeen, 0);
    EXPECT_EQ(editorState().pendingAction, nullptr);
    EXPECT_FALSE(ui().isScreenOpen(editor::kYesNoBoxScreen));
    EXPECT_FALSE(ui().isScreenOpen(editor::kVeilScreen));

    // An OK box whose continuation asks again keeps the new continuation.
    editorState().pendingAction = storeAnother;
    editor::confirmEditorDialog("Saved.", nullptr, nullptr, false);
    click(290 + 90 + 40, 448 + 106 + 15);
    EXPECT_EQ(continuationRuns, 2);
    EXPECT_EQ(editorState().pendingAction, recordAnswer);
}

TEST_F(EditorSession, QuittingLeavesOnlyOnYes) {
    startWithScenario(64);
    editorState().pendingAction = editor::leaveEditor;
    editor::confirmEditorDialog("Quit?", "", "", true);
    click(290 + 260 - 30 - 40, 448 + 106 + 15);  // no
    EXPECT_EQ(editorState().lastAnswer, 0);
    EXPECT_TRUE(ui().isScreenOpen(editor::kToolPanelScreen));
    EXPECT_TRUE(frontend::worldRecordsExist());

    editorState().pendingAction = editor::leaveEditor;
    editor::confirmEditorDialog("Quit?", "", "", true);
    click(290 + 30 + 40, 448 + 106 + 15);  // yes
    EXPECT_EQ(editorState().lastAnswer, 1);
    EXPECT_EQ(editorState().mode, -1);
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_FALSE(ui().isScreenOpen(editor::kToolPanelScreen));
    EXPECT_FALSE(ui().isScreenOpen(kFilePanel));
    EXPECT_TRUE(ui().isScreenOpen(frontend::kMainMenuScreen));
    EXPECT_FALSE(harness_.display().presentsHeld());
    EXPECT_FALSE(editorState().workBufferHeld);
    EXPECT_EQ(editor::editorMusicStopped(), 0);
}

// The 17 marker codes are registered in category 6 from "Effects1.xcr", whose demo set holds
// their pictures; the world's placed sprites take their type index from the same list.
TEST_F(EditorSession, MarkerSpritesAreRegisteredFromTheEffectsArchive) {
    editor::startEditor();
    editor::registerEditorMarkers();
    const gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    ASSERT_EQ(sprites.categoryCount(6), 17);
    const struct {
        int n;
        const char* code;
    } cases[] = {{0, "EOSR"}, {5, "EOSY"}, {6, "EEE0"}, {15, "EEE9"}, {16, "EEBX"}};
    for (const auto& c : cases) {
        ASSERT_NE(sprites.slot(6, c.n), nullptr) << c.code;
        EXPECT_EQ(sprites.slot(6, c.n)->code, gfx::spriteCode(c.code)) << c.code;
        EXPECT_EQ(sprites.slot(6, c.n)->archive, "Effects1.xcr") << c.code;
        const gfx::AniHeader* header = sprites.header(sprites.globalAnimationIndex(6, c.n));
        ASSERT_NE(header, nullptr) << c.code;
        EXPECT_GT(header->actions[0].frameWidth, 0) << c.code << ": its picture is in the archive";
    }
    EXPECT_EQ(editorState().markerCodes.size(), 17u);
    EXPECT_EQ(world::editorSpriteIndex(gfx::spriteCode("EEBX")), 16);
}

// The file menu's dialogs: the veil over the tool panel at the depth asked, the dialog sliding
// in from below with the slider sound; closing takes both away.
TEST_F(EditorSession, EditorDialogsSlideInOverTheVeil) {
    startWithScenario(64);
    const int sounds = editor::editorSliderSounds();
    ASSERT_TRUE(editor::openEditorDialog(kUnitsPanel, nullptr, 300));
    EXPECT_TRUE(panelAt(kUnitsPanel, 150, 452));
    EXPECT_TRUE(panelAt(editor::kVeilScreen, 0, 448));
    EXPECT_EQ(ui().screenRecord(editor::kVeilScreen)->depth, 300);
    EXPECT_GT(ui().screenRecord(kUnitsPanel)->depth, 300);
    EXPECT_EQ(editor::editorSliderSounds(), sounds + 1);
    editor::closeEditorDialog(kUnitsPanel);
    EXPECT_FALSE(ui().isScreenOpen(kUnitsPanel));
    EXPECT_FALSE(ui().isScreenOpen(editor::kVeilScreen));
}

// The pointer: 1 over the map, 2 over a panel control that takes input, 3 while one is held, 4
// elsewhere on the panel; a release clears the hold.
TEST_F(EditorSession, ThePointerShapeFollowsTheMapThePanelAndTheHold) {
    startWithScenario(64);
    const int buttonX = 0 + 604 + 10, buttonY = 448 + 6 + 10;  // mode button 0
    struct Case {
        int kind, x, y, shape;
        uint8_t held;
    } cases[] = {
        {ui::kEventMove, 400, 200, 1, 0},           {ui::kEventMove, buttonX, buttonY, 2, 0},
        {ui::kEventMove, 300, 500, 4, 0},           {ui::kEventLeftDown, buttonX, buttonY, 3, 1},
        {ui::kEventMove, 300, 500, 3, 1},           {ui::kEventLeftUp, 300, 500, 4, 0},
        {ui::kEventRightDown, buttonX, buttonY, 3, 1}, {ui::kEventRightUp, 400, 200, 1, 0},
    };
    for (const Case& c : cases) {
        editor::updateEditorCursor(event(c.kind, c.x, c.y));
        EXPECT_EQ(harness_.display().cursorShape(), c.shape) << c.kind << " at " << c.x << "," << c.y;
        EXPECT_EQ(editorState().dragCursor, c.held) << c.kind << " at " << c.x << "," << c.y;
    }
}

}  // namespace
