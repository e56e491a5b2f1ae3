// Interim: the game screen's neighbours answer nothing until they are built.
#include "ui/game_screen_services.h"

#include "net/player_commands.h"
#include "ui/building_card_actions.h"
#include "ui/unit_card_actions.h"
#include "world/unit_services.h"

namespace ui {
namespace {
GameScreenServices defaults;
// Null means the defaults answer; the pointer isn't owned or deleted here, so an installed object
// must stay alive until it is replaced.
GameScreenServices* installed = nullptr;
}  // namespace

void GameScreenServices::sendGameCommand(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommand(code, payload, length, true);
}

// The ui:: qualifier is needed: inside the member the plain name finds the member itself, which
// takes no argument.
void GameScreenServices::openBuildingWindow() { ui::openBuildingWindow(0); }
void GameScreenServices::openPickList() { ui::openPickList(0); }

void GameScreenServices::sendTimerState() { net::sendTimerState(); }

GameScreenServices& gameScreenServices() { return installed ? *installed : defaults; }
void setGameScreenServices(GameScreenServices* services) { installed = services; }

}  // namespace ui
