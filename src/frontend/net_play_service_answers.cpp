// The front end's answers to the play services: a player taken out of a starting game, the
// start of play once everybody is ready, an illusion's statistics, the loading screen's commands
// and the main menu; the computer players of a side handed over and of a new host.
#include "net/play_services.h"

#include "ai/computer_player_set.h"

#include "frontend/game_lifecycle.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/start_placement.h"

namespace net {

void PlayServices::removePlayer(int side) { frontend::removePlayer(side); }
void PlayServices::finishGameStart() { frontend::finishGameStart(); }
void PlayServices::initIllusionStats(int side, rules::TypeCode code, world::UnitStats& stats) {
    frontend::initIllusionStats(side, code, stats);
}
void PlayServices::registerLoadingScreenCommands() { frontend::registerLoadingScreenCommands(); }
void PlayServices::openMainMenu(int first, int reason) { frontend::openMainMenu(first, reason); }
void PlayServices::createComputerPlayer(int side) { ai::handOverSideToComputer(side); }
void PlayServices::rebuildComputerPlayers() { ai::rebuildGameComputerPlayers(); }

}  // namespace net
