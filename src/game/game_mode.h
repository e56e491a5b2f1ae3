#pragma once
// The kind of game the program plays (single player, network, campaign, tutorial, editor) and the
// retinue screens' open flags, read by every subsystem.
//
// Interim: until the retinue screens are built, neither is ever open.
#include <cstdint>

namespace game {

enum GameModeValue : int16_t { kSinglePlayer = 0, kMultiplayer = 1, kCampaign = 2, kTutorial = 3, kEditor = 4 };

int16_t& gameMode();
bool isRetinueScreenOpen();
bool isAfterBattleRetinueOpen();

}  // namespace game
