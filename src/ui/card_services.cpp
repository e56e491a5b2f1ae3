// Interim: the command card's neighbours answer nothing until they are built.
#include "ui/card_services.h"

#include "rules/quests.h"
#include "ui/game_menu_window.h"
#include "ui/inventory_window.h"
#include "ui/level_up_window.h"
#include "ui/options_window.h"
#include "ui/quest_window.h"
#include "ui/saved_game_window.h"

namespace ui {
namespace {
CardServices defaults;
// Borrowed, not owned: nothing here deletes it, so whoever installs an object must keep it alive
// until null or another object replaces it.
CardServices* installed = nullptr;
}  // namespace

// The `ui::` prefix is required: without it the name would resolve to this member, which would
// then call itself.
void CardServices::openLevelUpWindow(int variant) { ui::openLevelUpWindow(variant); }
void CardServices::openInventoryWindow() { ui::openInventoryWindow(-1); }
void CardServices::openGameMenuWindow() { constructGameMenuWindow(); }
void CardServices::openNetworkStatusWindow() { constructNetworkStatusWindow(); }
void CardServices::openOptionsWindow() { constructOptionsWindow(); }
void CardServices::openHeroSheetWindow(int) { openHeldQuestWindow(); }
void CardServices::openSaveWindow(int) { openSavedGameWindow(); }
void CardServices::openQuestWindow() { openHeldQuestWindow(); }
bool CardServices::sideQuestRecord(int side) const { return rules::questRecord(side).active != 0; }

// Decided on each call, so a caller that keeps the reference across setCardServices stays on the
// former object.
CardServices& cardServices() { return installed ? *installed : defaults; }
void setCardServices(CardServices* services) { installed = services; }

}  // namespace ui
