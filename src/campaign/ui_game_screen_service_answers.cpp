// Interim: the game screen's neighbours answer nothing until they are built; the control
// panel's calls (its input among them) reach the game's panel, the scene calls the scene player.
#include "ui/game_screen_services.h"


#include "ai/computer_player_set.h"
#include "ai/unit_profiles.h"
#include "campaign/game_outcome.h"
#include "campaign/scene_player.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "gfx/display.h"
#include "net/player_commands.h"
#include "rules/resources.h"
#include "ui/building_card_actions.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "ui/game_screen.h"
#include "ui/pick_list_window.h"
#include "ui/unit_card_actions.h"
#include "ui/victory_conditions_window.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"
#include "world/object_registry.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {
namespace {
// The fallback behind gameScreenServices(), so callers get a reference and need no null test even
// before anything is installed.
GameScreenServices defaults;
// Not owned here: only the pointer is kept, so an installed object must outlive its use, and null
// brings the defaults back.
GameScreenServices* installed = nullptr;
}  // namespace

void GameScreenServices::sendGameCommand(uint16_t code, const uint8_t* payload, uint32_t length) {
    // The closing true asks for guaranteed delivery, the choice that BuildingServices::sendCommand
    // leaves to its caller.
    world::unitServices().sendCommand(code, payload, length, true);
}

void GameScreenServices::tickTriggerTimers() {
    // The runtime is looked up on every call and never kept, so a tick without a running trigger
    // set does nothing.
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) campaign::tickTriggers(*runtime);
}

void GameScreenServices::fireKeyTrigger(int key) {
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) campaign::fireKeyTrigger(*runtime, key);
}

// The computer players of the running game: one scheduling step while the game screen runs.
bool GameScreenServices::computerPlayersExist() const { return ai::computerPlayerSet() != nullptr; }
void GameScreenServices::runComputerPlayers() {
    // The set is fetched again here instead of relying on an earlier computerPlayersExist()
    // answer, and the step gets the game screen's state as it is now.
    if (ai::ComputerPlayerSet* set = ai::computerPlayerSet()) set->runComputerPlayers(gameScreen().gameScreenState);
}

bool GameScreenServices::sceneRunning() const { return campaign::scenePlaying(); }
// The key code is ignored: whichever key arrives here skips the scene's speech.
void GameScreenServices::sceneKey(int32_t) { campaign::skipSceneSpeech(); }
void GameScreenServices::tickSceneFocus() { campaign::tickSceneFocus(); }

bool GameScreenServices::triggerSetExists() const { return campaign::triggerRuntime() != nullptr; }
void GameScreenServices::setTriggerSwitch(int index, bool on) {
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) campaign::setTriggerSwitch(*runtime, index, on);
}

void GameScreenServices::leaveGameAsVictory() { campaign::leaveGameAsVictory(); }
void GameScreenServices::leaveGameAsDefeat() { campaign::leaveGameAsDefeat(); }
void GameScreenServices::requestLeaveGame(int outcome) { campaign::requestLeaveGame(outcome); }

void GameScreenServices::buildDistanceVolumes() {
    // The volumes are worked out from the overall volume preference as it stands at this call, so
    // a later change of the preference needs another call.
    if (world::FigureMap* map = world::figureMap()) map->sounds.buildDistanceVolumes(core::preferences().overallVolume);
}

void GameScreenServices::refreshFigureSounds() { world::updateFigureSounds(); }

void GameScreenServices::refreshControlPanel() {
    if (ControlPanel* panel = controlPanel()) updateControlPanel(*panel);
}
void GameScreenServices::markPanelAllDirty() {
    // The ui:: is needed: inside the class the bare name finds this member, which takes no
    // argument, and hides the free function.
    if (ControlPanel* panel = controlPanel()) ui::markPanelAllDirty(*panel);
}
int GameScreenServices::panelCallback(InterfaceEvent& event) { return onPanelScreenEvent(event); }
void GameScreenServices::panelPointer(const InterfaceEvent& event) {
    if (ControlPanel* panel = controlPanel()) onPanelMouseMove(*panel, event);
}
bool GameScreenServices::minimapPointToTile(int x, int y, int& tileX, int& tileY) {
    const ControlPanel* panel = controlPanel();
    // Without a panel the test stops before minimapTileAt, so tileX and tileY keep the caller's
    // values on that path.
    return panel && minimapTileAt(*panel, x, y, tileX, tileY);
}
bool GameScreenServices::controlPanelExists() const { return controlPanel() != nullptr; }
void GameScreenServices::setHoverObject(int side, int32_t id) {
    ControlPanel* panel = controlPanel();
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!panel) return;
    // A missing registry does not end the call as a missing panel does; it counts as no object
    // found, so an old hover target is cleared rather than left standing.
    const world::GameObject* object = registry ? registry->findObject(id, side) : nullptr;
    // The side is compared again after the lookup: if side 1 is asked for and the object found
    // belongs to side 2, the hover is cleared instead of showing the wrong object.
    setHoverTarget(*panel, object && object->side == side ? object : nullptr);
}
void GameScreenServices::clearHoverObject() {
    if (ControlPanel* panel = controlPanel()) setHoverTarget(*panel, nullptr);
}
void GameScreenServices::setPanelModeFromSelection() {
    if (ControlPanel* panel = controlPanel()) setPanelValue(*panel, kPanelMode, selectionKind());
}
void GameScreenServices::rebuildCommandCard() {
    if (ControlPanel* panel = controlPanel()) ui::rebuildCommandCard(*panel, false);
}
void GameScreenServices::openMinimap() {
    if (ControlPanel* panel = controlPanel()) openPanelMinimap(*panel);
}

void GameScreenServices::resolveProfileWaits(int32_t id) {
    if (world::ObjectRegistry* registry = world::objectRegistry()) ai::resolveProfileWaits(*registry, id);
}

void GameScreenServices::openBuildingWindow() { ui::openBuildingWindow(0); }
void GameScreenServices::openPickList() {
    // Without a display these stay -1, and the pick list is opened with (-1, -1) instead of a
    // mouse position.
    int mouseX = -1, mouseY = -1;
    if (gfx::Display* d = core::appGlobals().display) d->getMousePosition(mouseX, mouseY);
    openPickListWindow(mouseX, mouseY);
}

bool GameScreenServices::showStartWindow(bool open) {
    // With open false nothing is opened or closed and the answer is false; otherwise true means
    // that a window really came up.
    return open && openVictoryConditionsWindow(false) != nullptr;
}

void GameScreenServices::sendTimerState() { net::sendTimerState(); }
void GameScreenServices::statisticsTick() { net::statisticsTick(); }
void GameScreenServices::resourceTick() { rules::resourceIncomeTick(core::gameTime()); }

// The choice is made on each call, so a newly installed object serves the next call, while a
// reference kept from earlier still names the old one.
GameScreenServices& gameScreenServices() { return installed ? *installed : defaults; }
void setGameScreenServices(GameScreenServices* services) { installed = services; }

}  // namespace ui
