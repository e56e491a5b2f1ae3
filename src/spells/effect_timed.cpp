// Timed effects through the unit services until the units carry their own lists.
#include "spells/effect_timed.h"

#include "world/unit.h"
#include "world/unit_services.h"

namespace spells {

bool attachTimedEffects(const EffectCommand& command, world::Unit& unit, world::Figure*, int32_t now) {
    world::UnitServices& services = world::unitServices();
    const auto end = static_cast<int32_t>(static_cast<uint32_t>(now) + command.duration);
    for (int r = 0; r < command.recordCount && r < kEffectRecordMax; ++r) {
        const EffectRecord& record = command.records[static_cast<size_t>(r)];
        services.addTimedEffect(unit, record.kind, static_cast<int16_t>(record.strength), end);
    }
    return false;
}

void clearUnitTimedEffects(world::Unit& unit) { world::unitServices().removeTimedEffects(unit); }

bool hasTimedEffects(const world::Unit&) { return false; }

bool timedEffectsKeepVisuals() { return false; }

int strongestEffectStrength(const world::Unit& unit, int kind) {
    return world::unitServices().strongestEffect(unit, kind);
}

}  // namespace spells
