// Interim spell table: no spells.
#include "spells/spell_table.h"

namespace spells {

int spellCount() { return 0; }
const char* spellName(int) { return ""; }
int spellBaseManaCost(int) { return 0; }

}  // namespace spells
