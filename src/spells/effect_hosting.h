#pragma once
// The effect command's inner steps shared by its handler, its host steps and its apply steps.
#include <cstdint>

#include "spells/effect_command.h"

namespace world {
class GameObject;
class Unit;
}  // namespace world

namespace spells {

// The object under the id when it lives here and is of the side (the caster must be: a request
// acts for its side alone). With `sync` the id goes through the id check first, which starts a
// repair for an id this machine does not know.
world::GameObject* findEffectObject(int32_t id, int side, bool sync);
// A target under its id: its side is the one the host found, whatever it has become here.
world::GameObject* findEffectTarget(int32_t id, bool sync);
// The unit behind an object, or null.
world::Unit* asUnit(world::GameObject* object);
// Whether a visual is one of the placed set, drawn at the object's base point (sort offset -1);
// a created unit gets such a visual at its tile.
bool placedVisual(uint32_t code);
// The running map's height in rows.
int effectMapHeight();
// The action's host step on the resolved targets; false drops the command.
bool runHostStep(EffectCommand& command, world::GameObject* caster);

}  // namespace spells
