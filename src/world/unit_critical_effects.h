#pragma once
// Lasting marks that critical hits and spells leave on a unit: fear on its behaviour profile,
// slowing, stun, mana and experience drain and an armour penalty. Each critical effect arrives as its own game command and is carried out on every machine.
#include <cstdint>

namespace world {

class Unit;

// Fear of a level 0-2: behaviour profile 4 for 15 s, 60 s or 180 s. Nothing for a unit without
// hit points, one already under fear of the same or a higher level, or a level outside 0-2; a
// raised level keeps the profile saved by the first and shows no new visual.
void startProfileEffect(Unit& unit, int level);
// Slowed for 8 s (timed effect of bonus kind 48, strength 6).
void iceEffect(Unit& unit);
// Stunned for a number of seconds (timed effect of bonus kind 70, strength 10).
void stunEffect(Unit& unit, int seconds);
// Mana lost, not below 0 (a hero's is its side's hero record's).
void manaDrain(Unit& unit, int amount);
// Experience lost, not below 0: an ordinary unit's own, the local player's hero's in the current
// hero record;
// heroes of other players keep theirs.
void experienceDrain(Unit& unit, int amount);
// The armour penalty grows by the amount.
void armourPenalty(Unit& unit, int amount);
// A wound: on the host the effect "EZ62" (action 19) of the strength is asked for the unit.
void woundEffect(Unit& unit, int strength);
// The unit turns to stone or crystal: it is taken out of play and dies with the attacker (found
// by side and id) as its killer. Nothing for a unit that has died already.
void petrify(Unit& unit, int attackerSide, int32_t attackerId);
void crystallize(Unit& unit, int attackerSide, int32_t attackerId);

// Rage, for a unit that can rage: switched on for 120 s (a human side pays 10 of its first
// resource and needs them), switched off at once. False when it cannot be switched on.
bool setRage(Unit& unit, bool on);
// The magic bonus state (active while the value is not 0) and the hidden state, each with the
// game time it ends at as its value (a hidden state of 0 lasts until it is cleared); the figure
// is redrawn.
void setMagicBonus(Unit& unit, int32_t value, uint8_t second, uint8_t third, uint8_t fourth);
void setHidden(Unit& unit, bool flag, int32_t value);
// The fear effect, rage, the magic bonus and the hidden state end once the game time reaches
// their ends (the per-second tick).
void endTimedStates(Unit& unit, int32_t now);

}  // namespace world
