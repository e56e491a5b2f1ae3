#include "game/game_mode.h"

namespace game {
namespace {
int16_t mode = kSinglePlayer;
}  // namespace

int16_t& gameMode() { return mode; }
bool isRetinueScreenOpen() { return false; }
bool isAfterBattleRetinueOpen() { return false; }

}  // namespace game
