#pragma once
// A unit's mana as spells see it: what a spell costs the unit after its reductions, and mana
// given to it. A hero's mana lives in its side's hero record, another unit's in the unit.
namespace world {

class Unit;

// A base cost reduced by a percentage; reductions stop at 75 %.
int reducedManaCost(int baseCost, int reductionPercent);
// The spell's base cost less the unit's reduction (timed effect 36, and for a hero its side's
// bonus sum 36).
int spellManaCost(const Unit& unit, int spell);
// Mana (and with `alsoMaximum` the maximum too) changes by the amount.
void addMana(Unit& unit, int amount, bool alsoMaximum);
// As the local player's living hero strikes: each "cast spell" power of its seven worn items
// casts its spell at the hero's remembered spell target, without paying mana, when a die of 100
// rolls below the power's chance; nothing while item powers are off or the hero's casting
// rests. True when a spell was cast.
bool castItemSpells(Unit& hero);

}  // namespace world
