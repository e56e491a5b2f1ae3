/*
 * Forwards each stage of a computer player's turn to the free function that runs it, so a caller
 * that goes through playerStageHooks() gets either these defaults or the installed replacement.
 */
#include "ai/player_stage_hooks.h"

#include "ai/ability_ai.h"
#include "ai/army_group_list.h"
#include "ai/computer_player.h"
#include "ai/production_requests.h"

namespace ai {

namespace {
PlayerStageHooks defaultHooks;
// Not owned: a replacement must outlive its stay here.
PlayerStageHooks* installed = nullptr;
}  // namespace

// The ai:: prefix is needed: inside the class the bare name would find this method and call it
// again without end.
void PlayerStageHooks::runRequests(ComputerPlayer& player, bool assign) { ai::runRequests(player, assign); }
void PlayerStageHooks::cancelRequest(ComputerPlayer& player, ProductionRequest* request) { ai::cancelRequest(player, request); }
void PlayerStageHooks::updateArmyGroups(ComputerPlayer& player) { ai::updateArmyGroups(player); }
void PlayerStageHooks::removeFromArmyGroup(ComputerPlayer& player, int32_t unitId, int groupSlot) {
    ai::removeFromArmyGroup(player, unitId, groupSlot);
}
void PlayerStageHooks::useAbilitiesForPlayer(ComputerPlayer& player) { ai::useAbilitiesForPlayer(player.side()); }
void PlayerStageHooks::tickDamagedBuildingTimer(ComputerPlayer& player) { ai::tickDamagedBuildingTimer(player.side()); }
void PlayerStageHooks::mergeFourUnits(ComputerPlayer& player) { ai::mergeFourUnits(player); }

PlayerStageHooks& playerStageHooks() { return installed ? *installed : defaultHooks; }
void setPlayerStageHooks(PlayerStageHooks* hooks) { installed = hooks; }

}  // namespace ai
