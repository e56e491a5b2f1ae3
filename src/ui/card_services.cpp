// Interim: the command card's neighbours answer nothing until they are built.
#include "ui/card_services.h"

#include "ui/game_menu_window.h"
#include "ui/level_up_window.h"
#include "ui/options_window.h"

namespace ui {
namespace {
CardServices defaults;
CardServices* installed = nullptr;
}  // namespace

void CardServices::openLevelUpWindow(int variant) { ui::openLevelUpWindow(variant); }
void CardServices::openGameMenuWindow() { constructGameMenuWindow(); }
void CardServices::openNetworkStatusWindow() { constructNetworkStatusWindow(); }
void CardServices::openOptionsWindow() { constructOptionsWindow(); }

CardServices& cardServices() { return installed ? *installed : defaults; }
void setCardServices(CardServices* services) { installed = services; }

}  // namespace ui
