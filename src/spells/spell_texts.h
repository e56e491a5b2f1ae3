#pragma once
// Spell texts as start-up loads them.
//
// Interim: until the spell subsystem is built no spell texts are read.

namespace spells {

void loadSpellTexts();

}  // namespace spells
