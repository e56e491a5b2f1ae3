// The army room check of summons.
#include "spells/army_room.h"

#include "rules/type_records.h"
#include "spells/spell_services.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace spells {

bool canAffordUnit(int side, rules::TypeCode type) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validSide(side)) return false;
    int size = 1;
    if (type != 0) {
        const rules::ArmyType* row = rules::findUnitType(type);
        // This refusal is silent; only a full army is announced.
        if (!row) return false;
        size = row->size;
    }
    // Landing exactly on the limit is allowed: with 48 in use and a limit of 50, size 2 fits and
    // size 3 does not.
    if (registry->armySize[side] + size <= registry->armyLimit[side]) return true;
    SpellServices& services = spellServices();
    if (side == services.localSide()) services.announceNoArmyRoom();
    return false;
}

}  // namespace spells
