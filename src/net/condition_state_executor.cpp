// The condition state executor.
#include "net/condition_state_executor.h"

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/world_state.h"

namespace net {

void applyUnitCondition(const uint8_t* payload, uint32_t length, int32_t) {
    if (world::isHost()) return;
    const auto state = world::unpackConditionState(payload, length);
    world::WorldState* game = world::currentWorld();
    if (!state || !game || !world::ObjectRegistry::validSide(state->side)) return;
    // On a guest this call may send query 320 for an unknown id. The state itself is dropped, not
    // kept until the unit appears.
    if (!checkUnitSync(state->id)) return;
    world::GameObject* object = game->registry().findObject(state->id, state->side);
    // The kind test must stay ahead of the static_cast below, which checks nothing itself: an id
    // can name a building as well as a unit.
    if (!object || object->getKind() != world::kUnit || object->side != state->side) return;
    world::applyConditionState(static_cast<world::Unit&>(*object), state->record, state->stamp);
}

void registerConditionStateExecutor() { registerCommandHandler(world::kConditionStateCode, &applyUnitCondition); }

}  // namespace net
