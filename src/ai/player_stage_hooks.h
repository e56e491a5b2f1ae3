#pragma once
// What a computer player's turn asks of its stages: the production requests and their run, the
// army group list, the ability AI and the merging of four workers. The default hooks run those
// stages (production_requests.h, army_group_list.h, ability_ai.h); a test may install its own to
// watch or replace a stage.
#include <cstdint>

namespace ai {

class ComputerPlayer;
struct ProductionRequest;

class PlayerStageHooks {
public:
    virtual ~PlayerStageHooks() = default;
    // The open requests step (assign false), or idle objects are given tasks (assign true).
    virtual void runRequests(ComputerPlayer& player, bool assign);
    // A request whose object left the roster is cancelled and freed.
    virtual void cancelRequest(ComputerPlayer& player, ProductionRequest* request);
    // The army group list's update of the turn; a unit taken out of its group.
    virtual void updateArmyGroups(ComputerPlayer& player);
    virtual void removeFromArmyGroup(ComputerPlayer& player, int32_t unitId, int groupSlot);
    // The ability AI of the side, then the damaged-building timer (the ability AI's own steps).
    virtual void useAbilitiesForPlayer(ComputerPlayer& player);
    virtual void tickDamagedBuildingTimer(ComputerPlayer& player);
    // Four workers merged into one (the planner asks for it).
    virtual void mergeFourUnits(ComputerPlayer& player);
};

PlayerStageHooks& playerStageHooks();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setPlayerStageHooks(PlayerStageHooks* hooks);

}  // namespace ai
