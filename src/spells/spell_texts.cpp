// Interim spell texts.
#include "spells/spell_texts.h"

namespace spells {

void loadSpellTexts() {}

}  // namespace spells
