// Interim: the later stages' default answers (nothing happens), and the ability AI's steps.
#include "ai/player_stage_hooks.h"

#include "ai/ability_ai.h"
#include "ai/computer_player.h"

namespace ai {

namespace {
PlayerStageHooks defaultHooks;
PlayerStageHooks* installed = nullptr;
}  // namespace

void PlayerStageHooks::useAbilitiesForPlayer(ComputerPlayer& player) { ai::useAbilitiesForPlayer(player.side()); }
void PlayerStageHooks::tickDamagedBuildingTimer(ComputerPlayer& player) { ai::tickDamagedBuildingTimer(player.side()); }

PlayerStageHooks& playerStageHooks() { return installed ? *installed : defaultHooks; }
void setPlayerStageHooks(PlayerStageHooks* hooks) { installed = hooks; }

}  // namespace ai
