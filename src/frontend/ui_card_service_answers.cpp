// Interim: the command card's neighbours answer nothing until they are built.
#include "ui/card_services.h"

#include "ai/ability_ai.h"
#include "ai/unit_profiles.h"
#include "core/app_globals.h"
#include "core/game_text.h"
#include "frontend/game_lifecycle.h"
#include "frontend/options_screen.h"
#include "frontend/saved_game.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "rules/quests.h"
#include "ui/building_window.h"
#include "ui/exchange_window.h"
#include "ui/game_menu_window.h"
#include "ui/game_screen.h"
#include "ui/inventory_window.h"
#include "ui/level_up_window.h"
#include "ui/mouse_schemes.h"
#include "ui/options_window.h"
#include "ui/quest_window.h"
#include "ui/repair_window.h"
#include "ui/saved_game_window.h"
#include "ui/spell_book_window.h"
#include "ui/spell_casting.h"
#include "ui/tribute_window.h"
#include "view/message_lines.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {
namespace {
CardServices defaults;
// Null means that nothing is installed and `defaults` answers instead.
CardServices* installed = nullptr;
constexpr int kLoadMessageLine = -1;    // the global message line
constexpr int kLoadMessageColour = -2;  // the line keeps its colour
}  // namespace

// The `ui::` here and below is needed: inside a member the plain name finds the member first, so
// this call would otherwise call itself without end.
void CardServices::openLevelUpWindow(int variant) { ui::openLevelUpWindow(variant); }
void CardServices::openInventoryWindow() { ui::openInventoryWindow(-1); }
void CardServices::openGameMenuWindow() { constructGameMenuWindow(); }
void CardServices::openNetworkStatusWindow() { constructNetworkStatusWindow(); }
void CardServices::openTributeWindow() { ui::openTributeWindow(); }
void CardServices::openOptionsWindow() { constructOptionsWindow(); }
void CardServices::applyOptions(bool musicCheck) { frontend::applyOptions(musicCheck); }
void CardServices::openHeroSheetWindow(int) { openHeldQuestWindow(); }
void CardServices::openSaveWindow(int) { openSavedGameWindow(); }
void CardServices::openQuestWindow() { openHeldQuestWindow(); }
// Any nonzero lock value forbids saving, not just 1.
bool CardServices::savingForbidden() const { return game::saveLock() != 0; }
bool CardServices::saveGame() { return frontend::saveGame(); }
bool CardServices::readSaveHeader(SaveHeader& header) { return frontend::readSaveHeader(header); }
// A load the file refused leaves the running game as it was: it comes back, with the reason.
void CardServices::loadSavedGame() {
    if (frontend::loadGame(1)) return;
    // A load refused after the game was freed has gone back to the main menu itself.
    if (!frontend::worldRecordsExist()) return;
    // Reached only after a failed load whose world records still exist. A missing display skips
    // just this step; the world view and the input are still switched on again below.
    if (gfx::Display* d = core::appGlobals().display) d->setLoadingScreen(false);
    setWorldViewActive(1);
    setGameInputEnabled(true);
    if (view::WorldEffects* effects = view::worldEffects()) {
        // The text is set before the line is shown, and both calls must name the same line, or the
        // reason would not be the text that appears. Without world effects the game resumes with
        // no message.
        effects->messageLines().setMessageLineText(frontend::loadFailureText(frontend::lastLoadResult()), kLoadMessageLine);
        effects->messageLines().showMessageLine(2, 4, kLoadMessageColour, kLoadMessageLine);
    }
}
// Gives the profile to the local side's objects on the list and, for a profile that waits for a
// target, then switches the pointer mode. That switch does not depend on the loop: it happens even
// when no object took the profile.
void CardServices::setSelectionProfile(int profile) {
    world::ObjectRegistry* registry = world::objectRegistry();
    // Leaving here changes neither an object nor the pointer mode.
    if (!registry || !ai::heldUnitProfile(profile)) return;
    const int side = world::unitServices().localSide();
    // The walk starts at the registry's first object but follows `selNext`, so it reaches just the
    // objects chained by that link.
    for (world::GameObject* o = registry->firstObject(); o; o = o->selNext) {
        if (o->side != side) continue;
        // Units take the profile through the `ai` routine, while a building just has the number
        // stored, narrowed to 16 bits. Objects of other kinds are passed over.
        if (o->kind == world::kUnit) ai::setUnitProfile(static_cast<world::Unit&>(*o), profile, -1);
        else if (o->kind == world::kBuilding) static_cast<world::Building*>(o)->unitProfile = static_cast<int16_t>(profile);
    }
    // A profile that waits for a target lets the player pick it on the map.
    if (ai::profileWaitsForTarget(profile)) setPointerMode(kPointerProfileTarget, 0, 0, 0, 0);
}
void CardServices::beginCast(world::Unit* hero, int spell, int) { ui::beginCast(hero, spell, nullptr); }
void CardServices::openRepairWindow(world::Building& building) { constructRepairWindow(building); }
void CardServices::openSpellBookWindow(const SpellBookRecord& record) { constructSpellBookWindow(record); }
void CardServices::openBuildingWindowOn(const ProductionList& list, int mode) { constructBuildingWindow(list, mode); }
// `titleText` is a text number, resolved here; the window itself is handed the looked-up text.
void CardServices::openExchangeWindow(int titleText, int rate) {
    ui::openExchangeWindow(core::gameText(titleText), rate, false);
}
bool CardServices::abilityTargetsNear(const world::Building& building) { return ai::enemyFlaggedUnitNear(building); }
bool CardServices::abilityTargetsNearAny(const world::Building& building) { return ai::enemyUnitNear(building); }
bool CardServices::sideQuestRecord(int side) const { return rules::questRecord(side).active != 0; }

// The choice is made at each call, so a reference kept from before `setCardServices` still names
// the earlier object.
CardServices& cardServices() { return installed ? *installed : defaults; }
// Only the pointer is stored, so the object must outlive its use here; passing null brings
// `defaults` back.
void setCardServices(CardServices* services) { installed = services; }

}  // namespace ui
