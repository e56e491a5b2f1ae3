#pragma once
// The effect command's one meeting point with the units' timed-effect lists: attaching the
// command's records, clearing a unit's list, and the questions the search and the summons ask.
#include <cstdint>

#include "spells/effect_command.h"

namespace world {
class Figure;
class Unit;
}  // namespace world

namespace spells {

// Each of the command's records becomes a timed effect of the unit ending at now + duration,
// keyed by the command's effect key; the first takes the attached visual (which then ends with
// it). True when a record took the visual.
bool attachTimedEffects(const EffectCommand& command, world::Unit& unit, world::Figure* visual, int32_t now);
// Every timed effect of the unit ends.
void clearUnitTimedEffects(world::Unit& unit);
bool hasTimedEffects(const world::Unit& unit);
// Whether a unit's timed effect keeps the attached visual and ends it with itself.
bool timedEffectsKeepVisuals();
// The strength of the unit's strongest timed effect of a kind; 0 when none.
int strongestEffectStrength(const world::Unit& unit, int kind);

}  // namespace spells
