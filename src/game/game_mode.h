#pragma once
// The kind of game the program plays (single player, network, campaign, tutorial, editor) and the
// retinue screens' open flags, read by every subsystem and set by the front end's retinue screens.
#include <cstdint>

namespace game {

enum GameModeValue : int16_t { kSinglePlayer = 0, kMultiplayer = 1, kCampaign = 2, kTutorial = 3, kEditor = 4 };

int16_t& gameMode();
// The retinue screen (before or after a battle) is open.
bool isRetinueScreenOpen();
void setRetinueScreenOpen(bool open);
// The hall of the fallen is open over the retinue screen.
bool isAfterBattleRetinueOpen();
void setAfterBattleRetinueOpen(bool open);

}  // namespace game
