/*
 * Keeps the game mode and two screen flags as file-level values; the mode is changed through a
 * returned reference, the flags through setters.
 */
#include "game/game_mode.h"

namespace game {
namespace {
int16_t mode = kSinglePlayer;
bool retinueOpen = false;
bool hallOpen = false;
}  // namespace

int16_t& gameMode() { return mode; }
bool isRetinueScreenOpen() { return retinueOpen; }
void setRetinueScreenOpen(bool open) { retinueOpen = open; }
bool isAfterBattleRetinueOpen() { return hallOpen; }
void setAfterBattleRetinueOpen(bool open) { hallOpen = open; }

}  // namespace game
