// The game's answer to the end sequences' request to end the game: the front end's game end.
#include "campaign/game_outcome.h"
#include "frontend/game_lifecycle.h"

namespace campaign {

void OutcomeServices::endGame(int outcome) { frontend::endGame(outcome); }

}  // namespace campaign
