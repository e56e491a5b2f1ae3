#pragma once
// Receiving a unit's steps: the move step (310) and the attack step (311) that the machine
// controlling a unit sends. Every machine stores the step in the unit's step slots; a machine
// that does not control the unit plays it on the unit's figure at once when no step is playing,
// else keeps it waiting in the next slot (a newer waiting step replaces an older one), and the
// unit's order step plays it when the running step ends. On the controlling machine the order
// engine has already started the figure's sequence, so the step is only recorded there.
#include <cstdint>

#include "world/command_handler_install.h"
#include "world/net_step.h"
#include "world/unit_commands.h"

namespace world {

class GameObject;
class Unit;
class WorldState;

struct MoveStepCommand {
    int side = 0;
    int speed = 0;
    int32_t unitId = 0;
    int tileX = 0, tileY = 0;  // low bytes
};
MoveStepCommand unpackMoveStep(const uint8_t* payload);
AttackStep unpackAttackStep(const uint8_t* payload);

// The attack step record a command makes, with the one-byte tiles made whole near the
// attacker's tile (the target tile near the target's when it is known).
PendingNetStep attackNetStep(const AttackStep& command, const Unit& attacker, const GameObject* target);

// A tile coordinate that travelled as its low byte: the tile nearest `near` with that low byte,
// never negative.
int nearestWholeTile(int lowByte, int near);

// A received step for a unit (tiles already whole). The conversion step (261) starts the
// figure's conversion at once on the controlling machine; elsewhere it plays or waits as the
// other steps do.
void receiveMoveStep(Unit& unit, int tileX, int tileY, int speed);
void receiveAttackStep(Unit& unit, const PendingNetStep& step);
void receiveConversionStep(Unit& unit, int tileX, int tileY);

// The handlers of 310 and 311 on a world. Commands naming an id that is not in step with the
// host's, a missing unit, a side that is not the unit's (or no side at all), or sent by a
// machine that does not act for the unit's side are dropped.
void applyMoveStep(WorldState& world, const uint8_t* payload, uint32_t length, int32_t sender);
void applyAttackStep(WorldState& world, const uint8_t* payload, uint32_t length, int32_t sender);

// Installs the two handlers in the command executor through its install routine (they act on
// the current world).
void registerUnitStepHandlers(InstallCommandHandler install);

}  // namespace world
