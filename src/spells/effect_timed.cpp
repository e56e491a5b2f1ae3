// The effect command's records on the units' timed-effect lists.
#include "spells/effect_timed.h"

#include "world/timed_effects.h"
#include "world/unit.h"

namespace spells {

bool attachTimedEffects(const EffectCommand& command, world::Unit& unit, world::Figure* visual, int32_t now) {
    // The clock is made unsigned before the duration is added, so a sum past INT32_MAX stays
    // defined.
    const uint32_t expiry = static_cast<uint32_t>(now) + command.duration;
    bool took = false;
    for (int r = 0; r < command.recordCount && r < kEffectRecordMax; ++r) {
        // One visual can belong to one effect only, so records after the first get null.
        world::Figure* own = r == 0 ? visual : nullptr;
        world::TimedEffect* node = world::newTimedEffect(command.records[static_cast<size_t>(r)], expiry, &unit, own,
                                                         static_cast<int16_t>(command.spellKey));
        // A record that yields no node is skipped and the rest still attach. If that is the first
        // record, nobody holds the visual and the function answers false.
        if (!node) continue;
        world::addTimedEffect(unit.timedEffects, node);
        took = took || own != nullptr;
    }
    return took;
}

void clearUnitTimedEffects(world::Unit& unit) { world::clearTimedEffects(unit.timedEffects); }

bool hasTimedEffects(const world::Unit& unit) { return !unit.timedEffects.empty(); }

bool timedEffectsKeepVisuals() { return true; }

int strongestEffectStrength(const world::Unit& unit, int kind) {
    // The null check turns an absent kind into strength 0.
    const world::EffectRecord* record = world::strongestEffect(unit.timedEffects, static_cast<int16_t>(kind));
    return record ? record->value() : 0;
}

}  // namespace spells
