/*
 * Brings the scenario editor up, switches between its modes and takes it down again. startEditor
 * hosts a local session, makes the world, opens the tool panel and calls setEditorMode for the
 * first panel; leaveEditor takes these down and reopens the main menu. A mode change closes the
 * old panel by the mode still held in editorState(), stores the new one and opens its panel from
 * the editorModePanels table. Two fields of that shared state steer it: dialogOpen blocks mode
 * changes, and scenarioLoaded decides whether a panel mode opens or falls back to the file menu.
 */
#include "editor/editor_session.h"

#include <cstring>

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/campaign.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/system_info.h"
#include "editor/editor_file_menu.h"
#include "editor/editor_state.h"
#include "editor/terrain_palette_panel.h"
#include "frontend/connection_screen.h"
#include "frontend/game_lifecycle.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/scenario_list.h"
#include "game/game_in_play.h"
#include "gfx/display.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/view_overlays.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/world_state.h"

namespace editor {
namespace {

constexpr int kStartMapTiles = 40;
constexpr int kEditorScreenWidth = 800;
constexpr int16_t kPlaceDelayStart = 100;
constexpr int32_t kPlaceSoundDelayStart = 200;
constexpr int kSessionPlayers = 6;
constexpr const char* kSessionName = "Single";
constexpr const char* kPlayerName = "Human Player";
constexpr uint16_t kEditorScenarioFilter = 0x200;
constexpr int kPanelStripY = 448, kPanelStripHeight = 152;
// Between the tool panel's 150 and a new panel's 200, so an outgoing panel does not share the
// depth of the one coming in.
constexpr int kOldPanelDepth = 190;
constexpr uint32_t kLeaveWaitMs = 1000;
constexpr int kFadeSteps = 6;
constexpr int kIntroTrack = 0;

// The loading screen's steps while the editor starts, and the wait after each.
struct LoadingStep {
    int percent;
    uint32_t waitMs;
};
// The waits add up to 2350 ms. The world is already made when these steps run, so the percentages
// pace the bar and do not measure work.
constexpr LoadingStep kLoadingSteps[] = {{20, 300}, {30, 200}, {40, 300}, {50, 400}, {60, 300},
                                         {70, 200}, {80, 350}, {90, 200}, {100, 100}};

// The mode labels: interface strings (group, entry) for buttons 0-9.
constexpr int kModeLabelStrings[kModeButtons][2] = {{45, 0}, {45, 2}, {45, 4}, {45, 6}, {46, 0},
                                                    {46, 2}, {46, 4}, {46, 6}, {47, 0}, {47, 2}};
constexpr int kMinimapTextGroup = 47, kMinimapTextEntry = 2;

// Any sixteen names of artifacts placed without a name of their own.
constexpr const char* kDefaultArtifactNames[kArtifactNames] = {
    "Amulet of Dawn",   "Ring of Embers",   "Crown of Frost",  "Staff of Tides",
    "Shield of Oaks",   "Blade of Dusk",    "Cloak of Winds",  "Helm of Stone",
    "Orb of Stars",     "Boots of Ash",     "Gauntlet of Iron", "Horn of Echoes",
    "Lantern of Souls", "Chalice of Rain",  "Mask of Shadows", "Banner of Kings"};

int sliderSounds = 0;

ui::InterfaceManager* manager() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }

// Leaves out the file menu (9), none (10), hidden (11) and -1, which do not fall back when no
// scenario is loaded.
bool isPanelMode(int mode) { return (mode >= 0 && mode <= 8) || mode == kModeItems; }
bool isObjectPanelMode(int mode) {
    return mode == kModeEffects || mode == kModeUnits || mode == kModeBuildings || mode == kModeFeatures || mode == kModeItems;
}

void setTileGrid(bool on) {
    if (view::GameView* v = view::gameView()) v->terrain().setTileGrid(on);
}

void hidePlacementCursor() {
    if (view::GameView* v = view::gameView()) v->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
}

void remarkObjects() {
    if (world::ObjectRegistry* registry = world::objectRegistry()) registry->remarkAllObjects();
}

// The terrain may have changed: the movement grid's terrain classes and the sector graph anew.
void rebuildTerrainPaths() {
    world::PathContext* paths = frontend::worldPathContext();
    if (!paths) return;
    paths->sectors.freeSectorGraph();
    paths->invalidatePathGrid();
    paths->rebuildPathGrid();
}

void openModePanel(int mode) {
    if (mode < 0 || mode >= kEditorModes) return;
    const EditorModePanel& panel = editorModePanels()[static_cast<size_t>(mode)];
    ui::InterfaceManager* m = manager();
    if (!panel.screen || !m) return;
    // A screen that fails to open ends it here, before the slide and the fill, which work on the
    // open screen.
    if (!m->openScreen(panel.screen, kPanelX, kPanelHiddenY, kPanelDepth, panel.callback)) return;
    m->slideScreen(panel.screen, kPanelX, kPanelY, kPanelSlideMs, false, nullptr);
    playEditorSlider();
    // The terrain panel's own fill turns the grid on; under another panel the grid and cursor left
    // by the previous mode must go.
    if (mode != kModeTerrain) {
        setTileGrid(false);
        hidePlacementCursor();
    }
    if (isObjectPanelMode(mode)) editorState().subTool = 0;
    if (panel.fill) panel.fill();
}

// The old mode's panel goes: the file menu's at once, the others slide out below the screen.
// Answers whether a shown items panel was closed.
bool closeModePanel(int mode) {
    EditorState& s = editorState();
    ui::InterfaceManager* m = manager();
    // Mode -1, held after leaving, gives screen 0 and does not index the table.
    const int screen = mode >= 0 && mode < kEditorModes ? editorModePanels()[static_cast<size_t>(mode)].screen : 0;
    if (mode == kModeFileMenu) {
        if (m && screen) {
            m->setScreenDepth(screen, kOldPanelDepth);
            m->closeScreen(screen);
        }
        setTileGrid(false);
        playEditorSlider();
        return false;
    }
    const bool slidingMode = (mode >= 0 && mode <= 8) || mode == kModeHidden || mode == kModeItems;
    if (!slidingMode) return false;
    // Without a scenario setEditorMode opens no panel for these modes, so there is nothing to
    // slide. The objects are re-marked here already, which is why the answer is false for the
    // items mode too.
    if (!s.scenarioLoaded) {
        if (mode == kModeEffects || mode == kModeItems) remarkObjects();
        if (mode == kModeStartPositions) setTileGrid(false);
        return false;
    }
    if (m && screen && m->isScreenOpen(screen)) {
        m->setScreenDepth(screen, kOldPanelDepth);
        m->slideScreen(screen, kPanelX, kPanelHiddenY, kPanelSlideMs, true, nullptr);
    }
    playEditorSlider();
    // Painting may have changed the ground that paths run over, so they are rebuilt as the terrain
    // mode ends.
    if (mode == kModeTerrain) rebuildTerrainPaths();
    else setTileGrid(false);
    if (mode == kModeHidden) hidePlacementCursor();
    return mode == kModeItems;
}


void clearEditorStartState() {
    // Has to run before the first setEditorMode: a dialogOpen of 1 left from an earlier run would
    // make that call return at once. A lastAnswer of 1 left over would let leaveEditor pass
    // without a new yes.
    EditorState& s = editorState();
    for (int i = 0; i < kArtifactNames; ++i)
        campaign::copyField(s.defaultArtifactNames[static_cast<size_t>(i)].data(), kArtifactNameBytes, kDefaultArtifactNames[i]);
    s.artifactNameCount = kArtifactNames;
    s.pendingAction = nullptr;
    s.dialogOpen = 0;
    s.lastAnswer = 0;
    s.featureDrag = 0;
    s.placeSoundDelay = kPlaceSoundDelayStart;
    s.placementSide = -1;
    s.editedSide = -1;
    s.eventMarkers.fill(0);
    s.startMarkers.fill(0);
    s.markerCodes.clear();
    s.header = game::ScenarioHeader{};
}

void startLocalEditorSession() {
    // Without a session object nothing is hosted and startEditor carries on.
    net::NetSession* session = core::appGlobals().session;
    if (!session) return;
    frontend::startLocalSession();
    session->setLocalPlayerName(kPlayerName);
    session->hostSession(kSessionName, kSessionPlayers, net::executeCommand);
}

// The start-up could not make the editor's world: what was made goes, the loading screen closes
// and the player is told so over the main menu.
void abandonStart() {
    EditorState& s = editorState();
    frontend::freeWorld();
    s.workBufferHeld = false;
    s.templatePaths.clear();
    // startEditor had already stored the file menu as the mode, but no panel is open yet, so the
    // mode is dropped directly and not through setEditorMode.
    s.mode = -1;
    if (ui::InterfaceManager* m = manager()) m->closeBackdrop();
    if (frontend::isLoadingScreenOpen()) frontend::closeLoadingScreen();
    if (net::NetSession* session = core::appGlobals().session) {
        session->scheduleTransportReset();
        session->stopHostEnumeration();
    }
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    game::setPlayMode(1);
    audio::playMusicTrack(kIntroTrack);
    // The menu comes first so that the message lies over it. editorMusicStopped needs no reset,
    // because startEditor sets it only at its very end.
    frontend::openMainMenu(0, 0);
    frontend::showMessageScreen(kEditorFailedTitle, kEditorFailedText, kEditorFailedReason, "OK", nullptr, nullptr, 0, false,
                                true, nullptr);
}

}  // namespace

std::array<EditorModePanel, 13>& editorModePanels() {
    // Built on the first call and handed out by reference, so an entry can be put in later. An
    // entry left empty has screen 0, and openModePanel then does nothing.
    static std::array<EditorModePanel, 13> panels = [] {
        std::array<EditorModePanel, 13> p{};
        p[kModeTerrain] = {kTerrainPanelScreen, terrainPanelCallback, fillTerrainPanel};
        p[kModeFileMenu] = {kFileMenuScreen, fileMenuCallback, fillFileMenuPanel};
        return p;
    }();
    return panels;
}

std::array<EditorMapHandler, 13>& editorMapHandlers() {
    static std::array<EditorMapHandler, 13> handlers = [] {
        std::array<EditorMapHandler, 13> h{};
        h[kModeTerrain] = terrainBrush;
        return h;
    }();
    return handlers;
}

void playEditorSlider() {
    ++sliderSounds;
    audio::playVoice(audio::interfaceVoices()[audio::kSliderVoice], 0, 0);
}

int editorSliderSounds() { return sliderSounds; }

void startEditor() {
    EditorState& s = editorState();
    ui::InterfaceManager* m = manager();
    gfx::Display* d = display();

    game::setPlayMode(0);
    s.workBufferHeld = true;
    s.templatePaths.clear();
    s.placeDelay.fill(kPlaceDelayStart);
    s.inputBlocked = 0;
    s.sprayedFeature = 0;
    s.featureDrag = 0;
    audio::stopMusic();

    startLocalEditorSession();
    clearEditorStartState();
    clearEditorTriggers();
    s.mode = kModeFileMenu;
    s.scenarioLoaded = 0;
    s.mapChanged = 0;

    if (m) {
        m->closeBackdrop();
        m->openBackdrop(kEditorBackdrop, editorMapViewCallback);
    }
    // The view (800 x 600 with the map view over the panel), the fog map, the figure map and the
    // registry; what was made is freed again when any of them cannot be.
    if (!frontend::createWorld(kStartMapTiles, kStartMapTiles, 0, kEditorScreenWidth)) {
        // Neither the tool panel nor the present strip is set up yet, so abandonStart has neither
        // to undo.
        abandonStart();
        return;
    }

    for (const LoadingStep& step : kLoadingSteps) {
        frontend::setLoadingProgress(step.percent);
        platform::sleepMs(step.waitMs);
    }
    if (frontend::isLoadingScreenOpen()) frontend::closeLoadingScreen();

    if (d) {
        // From here until leaveEditor releases them, presents are held and the present area is the
        // strip at y 448, whose 152 rows reach the screen's foot at 600.
        d->holdPresents(true);
        d->setPresentArea(0, kPanelStripY, kEditorScreenWidth, kPanelStripHeight);
    }

    if (m) {
        m->openScreen(kToolPanelScreen, kToolPanelX, kToolPanelY, kToolPanelDepth, toolPanelCallback);
        m->redrawScreen(kToolPanelScreen);
        m->setControlState(kToolPanelScreen, kMinimapControl, 0, 0);
        for (int i = 0; i < kModeButtons; ++i)
            m->setControlText(kToolPanelScreen, kModeButton, i, editorString(kModeLabelStrings[i][0], kModeLabelStrings[i][1]));
        m->setControlText(kToolPanelScreen, kMinimapControl, 0, editorString(kMinimapTextGroup, kMinimapTextEntry));
    }
    reopenEditorMinimap();

    // Loaded before setEditorMode, since opening the file menu's panel plays it.
    audio::loadSliderSound();
    if (m) m->selectRadioButton(kToolPanelScreen, kModeRadioGroup, s.mode);
    // Forced, because s.mode already equals the request and would otherwise end the call early.
    // Force also skips closing an old panel, and none is open.
    setEditorMode(s.mode, true);
    refreshEditorPanel();
    reloadTerrainPalette();
    setTileGrid(false);
    frontend::buildScenarioList(frontend::scenarioList(), kEditorScenarioFilter);
    if (d) d->setLoadingScreen(false);
    if (view::GameView* v = view::gameView()) v->overlays().resourceCounters().setResourceCounterLayout(0);
    editorMusicStopped() = 1;
}

void leaveEditor() {
    EditorState& s = editorState();
    if (s.lastAnswer != 1) return;
    ui::InterfaceManager* m = manager();
    gfx::Display* d = display();

    // Has to come while the world still exists: closing the terrain panel rebuilds the path grid.
    // Mode -1 opens no panel and does not fall back to the file menu.
    setEditorMode(-1, false);
    platform::sleepMs(kLeaveWaitMs);

    // The minimap and the game screen go before the world they show is freed.
    view::closeMinimap();
    ui::closeGameScreen();
    if (d) d->lockDisplay(true);
    freeEditorWorld();
    if (d) d->lockDisplay(false);

    if (m) m->closeScreen(kToolPanelScreen);
    audio::unloadLevelSounds();
    if (d) {
        // Takes back the present strip and the hold set by startEditor, before the fade and the
        // main menu need the screen.
        d->setPresentArea(-1, 0, 0, 0);
        d->invalidateScreen();
        d->holdPresents(false);
        d->cacheBudget = core::memoryBudgets().frontEndGraphicsCache;
    }

    if (m) m->closeBackdrop();
    if (d) d->fadeScreenOut(kFadeSteps, false);
    s.workBufferHeld = false;
    s.templatePaths.clear();
    game::setPlayMode(1);
    audio::playMusicTrack(kIntroTrack);
    frontend::openMainMenu(0, 0);
    editorMusicStopped() = 0;
}

void setEditorMode(int mode, bool force) {
    EditorState& s = editorState();
    if (s.dialogOpen == 1) return;
    // Before any scenario exists the panel modes end in the file menu: a request for one of them
    // is a request for the file menu (the events mode too), so the file menu stays as it is.
    bool fellBack = false;
    if (!s.scenarioLoaded && isPanelMode(mode)) {
        hidePlacementCursor();
        setTileGrid(false);
        mode = kModeFileMenu;
        fellBack = true;
    }
    if (!force && mode == s.mode) {
        // With no scenario and the file menu (9) up, a request for mode 2 becomes 9, equals s.mode
        // and does nothing more than this refresh.
        if (fellBack) refreshEditorPanel();
        return;
    }

    // The old panel is found through s.mode, so it has to close before the new mode is stored. A
    // forced change skips the closing altogether.
    const bool itemsPanelClosed = !force && closeModePanel(s.mode);
    s.mode = static_cast<int16_t>(mode);
    if (itemsPanelClosed) remarkObjects();
    // Modes 10, 11 and -1 open nothing here; the change to them ends with the old panel closed.
    if (mode == kModeFileMenu || (isPanelMode(mode) && s.scenarioLoaded)) openModePanel(mode);
    refreshEditorPanel();
}

int editorMode() { return editorState().mode; }

void freeEditorWorld() {
    // The graph and the grid's objects are cleared first, while the path context and the movement
    // grid still exist; freeWorld takes the grid itself.
    if (world::PathContext* paths = frontend::worldPathContext()) paths->sectors.freeSectorGraph();
    if (world::MovementGrid* grid = world::movementGrid()) grid->clearGridObjects();
    ui::destroyControlPanel();
    campaign::freeTriggerRuntime();
    // The view, the computer players, the world effects, the registry with its objects, the
    // figure map, the sprite set, the fog map and the movement grid.
    frontend::freeWorld();
}

void clearEditorTriggers() {
    campaign::TriggerTable& table = campaign::triggerTable();
    // Runs over the whole table and not just the first count slots, so stale ones are cleared too.
    // Fields not named here keep their values.
    for (campaign::Trigger& t : table.triggers) {
        t.firedCount = 0;
        t.time = 0;
        t.areaX = 0;
        t.areaY = 0;
        t.done = 0;
        t.inUse = 0;
    }
    table.count = 0;
}

// Only stores the function; the editor starts when the hook is called.
void installEditor() { frontend::editorStartHook() = startEditor; }

}  // namespace editor
