// A new scenario in the editor: the defaults it starts from, the empty map of the dialog's size,
// and the random map of Ctrl+R.
#include <cstring>

#include "audio/sound_sets.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "editor/editor_file_menu.h"
#include "editor/editor_file_menu_parts.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/scenario_side_settings.h"
#include "gfx/display.h"
#include "view/game_view.h"
#include "world/path_finder.h"

namespace editor {
namespace {

constexpr int kBusyCursor = 5;
constexpr int16_t kNewHandicap = 2, kNewBuildLevel = 5;
constexpr int kRandomTerrainSets = 7, kRandomResourceLevels = 3;

void newGameOptions(game::GameOptions& o) {
    // Saved before the reset below, which would otherwise wipe it: the victory condition is the
    // one option that outlives a new scenario.
    const int16_t victory = o.victoryCondition;
    o = game::GameOptions{};
    o.fogOfWar = 1;
    o.hiddenMap = 1;
    o.quests = 1;
    o.buildLevel = kNewBuildLevel;
    o.reserved24 = 1;
    o.victoryCondition = victory;
}

// Resets every side but keeps its resources, which are copied back from the header as it was. Race
// and colour both follow the side number, so side 3 gets race 3 and colour 3. A start of -1, -1
// stands for no position.
void newPlayerHeaders() {
    for (int side = 0; side < game::kSideCount; ++side) {
        game::PlayerHeader& p = game::playerHeader(side);
        const game::PlayerHeader before = p;
        p = game::PlayerHeader{};
        std::memcpy(p.resources, before.resources, sizeof p.resources);
        p.active = 1;
        p.race = static_cast<int16_t>(side);
        p.colour = static_cast<int16_t>(side);
        p.handicap = kNewHandicap;
        p.aiLevel = game::kDefaultAiLevel;
        p.startX = -1;
        p.startY = -1;
    }
}

// Leaves a table with exactly one trigger in use and no action in use. The default header is set
// before the single fields, so that the values given here are the ones that last.
void newTriggers() {
    clearEditorTriggers();
    campaign::TriggerTable& table = campaign::triggerTable();
    table.count = 1;
    campaign::Trigger& first = table.triggers[0];
    campaign::setDefaultTriggerHeader(first);
    first.inUse = 1;
    first.done = 0;
    first.conditional = 0;
    first.code = 0;
    first.areaX = -1;
    first.areaY = -1;
    first.firedCount = 1;
    first.maximum = 1;
    first.time = 0;
    for (campaign::TriggerAction& a : first.actions) a.inUse = 0;
}

// The header bytes every scenario the editor makes carries.
void markNewHeader() {
    game::ScenarioHeader& h = editorState().header;
    h.flag331 = 1;
    h.flag332 = 1;
    h.hasPreview = 1;
    h.checksum = 0xFFFFFFFFu;
}

void showBusyCursor() {
    if (gfx::Display* d = core::appGlobals().display) d->setCursorShape(kBusyCursor);
}

// What create and the random map do once the map stands: the minimap, the markers, the sound.
void finishNewMap() {
    reopenEditorMinimap();
    audio::loadSliderSound();
    registerEditorMarkers();
    markNewHeader();
    settleMapSize(false);
    editorState().namedObjects = 0;
}

// Both callers test this before they use the game view without a null check of their own.
bool worldMade() { return frontend::worldRecordsExist() && view::gameView(); }

}  // namespace

int16_t& randomMapSizeIndex() {
    static int16_t index = 0;
    return index;
}

// Takes back the scenarioLoaded flag that both callers set before making the map. The flag must be
// cleared before the panel refresh, which reads it to disable the mode buttons. The pending action
// is cleared before the box opens, so that closing the box runs nothing.
void reportMapNotMade() {
    EditorState& s = editorState();
    s.scenarioLoaded = 0;
    s.randomMapMade = 0;
    closeFileDialogs();
    setEditorMode(kModeFileMenu, false);
    refreshEditorPanel();
    s.pendingAction = nullptr;
    showFileMenuBox(kMessageGroup, 0, kMapFailedEntry, -1, false);
}

// Leaves the title and the size in the scenario header alone, so callers can still use what was
// chosen for them.
void applyNewScenarioDefaults() {
    EditorState& s = editorState();
    newGameOptions(s.gameOptions);
    newPlayerHeaders();
    for (int side = 0; side < game::kScenarioSideSettingsCount; ++side)
        game::setScenarioSideSettings(side, game::newScenarioSideSettings());
    s.startMarkers.fill(0);
    s.eventMarkers.fill(0);
    newTriggers();
}

void createScenario() {
    EditorState& s = editorState();
    s.randomMapMade = 0;
    applyNewScenarioDefaults();
    showBusyCursor();
    s.scenarioLoaded = 1;
    closeFileDialogs();
    // The world is checked only after createWorld reports success, and either failure ends in the
    // same message.
    if (!frontend::createWorld(s.header.width, s.header.height, 0) || !worldMade()) {
        reportMapNotMade();
        return;
    }
    view::GameView* view = view::gameView();
    view->terrain().resetMapTerrain();
    view->requestRedraw();
    refreshEditorPanel();
    finishNewMap();
}

void makeRandomScenario() {
    EditorState& s = editorState();
    applyNewScenarioDefaults();
    showBusyCursor();
    s.scenarioLoaded = 1;
    // Must come before the map is made, since the width passed below is read from the header.
    settleMapSize(true);
    // A title that is already there is kept; only an empty one is filled in.
    if (!s.header.title[0]) std::strcpy(s.header.title, "Random");
    // One die with a modifier of -1 gives an index from zero: 0 to 6 for the terrain set and 0 to
    // 2 for the resource level.
    const int terrainSet = core::rollDice(1, kRandomTerrainSets, -1);
    const int resourceLevel = core::rollDice(1, kRandomResourceLevels, -1);
    frontend::createRandomMapWorld(s.header.width, 0, terrainSet, 0, resourceLevel);
    if (!worldMade()) {
        reportMapNotMade();
        return;
    }
    // The grid is marked invalid before the rebuild, so that path finding works from the generated
    // terrain.
    if (world::PathContext* paths = frontend::worldPathContext()) {
        paths->invalidatePathGrid();
        paths->rebuildPathGrid();
    }
    view::gameView()->requestRedraw();
    refreshEditorPanel();
    finishNewMap();
    // Stored only after success, so a failed attempt leaves the size of the last random map that
    // was made.
    randomMapSizeIndex() = s.mapSizeIndex;
    s.randomMapMade = 1;
}

}  // namespace editor
