#pragma once
// The dispatch table of spell execution: one entry per spell id of the revision (0-211; -3 to
// 151 in the earlier revision). Ids 0-159 lead to the spells' effect routines, 160-209 lead
// nowhere, 210 and 211 (150 and 151 in the earlier revision) to the two unit abilities that are
// also spells; the earlier revision's ids -3 to -1 lead nowhere.
//
// A routine receives the caster, the level and the fields of the cast's target that its spell
// reads (`routineTarget`); the other fields are zero.
#include "world/game_object.h"
#include "world/spell_target.h"

namespace spells {

using SpellRoutine = void (*)(world::GameObject& caster, int level, const world::SpellTarget& target);

// Whether the id has an entry in the running revision's dispatch table.
bool isDispatchedSpellId(int spellId);
// The entry's routine; null for an id outside the table or an entry that leads nowhere.
SpellRoutine spellRoutine(int spellId);

// The target as the id's routine receives it: tile and choice for 11, 25, 42, 63, 66, 68, 76, 86
// and 152; tile, object and choice for 29, 49 and 157; the object's low 16 bits for 28 and 47;
// tile and object for the summons 10, 14, 15, 17, 19, 20, 24, 27, 34, 35, 37, 40, 41, 43, 58,
// 79, 102, 107, 109, 116, 137, 140, 141, 146, 150, 151 and 156; nothing for the rest.
world::SpellTarget routineTarget(int spellId, const world::SpellTarget& target);

}  // namespace spells
