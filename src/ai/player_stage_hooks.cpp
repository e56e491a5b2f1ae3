// Interim: the later stages' default answers (nothing happens), the army groups' and the ability
// AI's steps.
#include "ai/player_stage_hooks.h"

#include "ai/ability_ai.h"
#include "ai/army_group_list.h"
#include "ai/computer_player.h"

namespace ai {

namespace {
PlayerStageHooks defaultHooks;
PlayerStageHooks* installed = nullptr;
}  // namespace

void PlayerStageHooks::updateArmyGroups(ComputerPlayer& player) { ai::updateArmyGroups(player); }
void PlayerStageHooks::removeFromArmyGroup(ComputerPlayer& player, int32_t unitId, int groupSlot) {
    ai::removeFromArmyGroup(player, unitId, groupSlot);
}
void PlayerStageHooks::useAbilitiesForPlayer(ComputerPlayer& player) { ai::useAbilitiesForPlayer(player.side()); }
void PlayerStageHooks::tickDamagedBuildingTimer(ComputerPlayer& player) { ai::tickDamagedBuildingTimer(player.side()); }

PlayerStageHooks& playerStageHooks() { return installed ? *installed : defaultHooks; }
void setPlayerStageHooks(PlayerStageHooks* hooks) { installed = hooks; }

}  // namespace ai
