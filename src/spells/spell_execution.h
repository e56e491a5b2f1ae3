#pragma once
// Spell execution, the last step of every cast: it takes the mana, starts a hero's cast
// cooldown, shows the failure of a failed cast and runs the spell's routine. It runs when a
// unit's cast order is carried out (on the machine that controls the caster, and everywhere for
// a failed cast) and for the spells of a hero's worn items as the hero strikes (without paying
// mana); the world reaches it through its unit services.
#include "world/game_object.h"
#include "world/spell_target.h"

namespace spells {

// Game texts over the caster.
constexpr int kCastFailedText = 1170;     // a failed cast
constexpr int kCastLevelText = 1171;      // a successful cast, formatted with the level
constexpr int kCastCooldownText = 1210;   // the hero still rests from its last cast
constexpr int kCastReadyText = 1211;      // the rest is over

// Carries out a spell of a level (0 or below: the cast failed) for a caster at a target; with
// `payMana` false it costs nothing. An id outside the revision's dispatch table does nothing.
// A unit pays its reduced cost (at least 1), anything else (a building) the table cost; the cost
// comes off the caster's side's hero mana, which stops at 0. A hero under cooldown casts nothing
// (the local player's hero says so); otherwise a hero's cooldown starts and, when it pays, its
// side's casting bonus ends. The routine runs after all of that, whatever it then does.
void executeSpell(world::GameObject& caster, int spellId, int level, const world::SpellTarget& target, bool payMana);

}  // namespace spells
