#pragma once
// Interim: until the spell subsystem is built, the spell table holds no spells.
//
// The spell table as item texts name its spells.

namespace spells {

// Number of spells in the table.
int spellCount();
// The spell's name; the empty text for a number outside 0 to spellCount() - 1.
const char* spellName(int number);
// The spell's base mana cost; 0 for a number outside the table.
int spellBaseManaCost(int number);

}  // namespace spells
