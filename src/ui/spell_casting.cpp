// Interim: casting is not built yet; no cast begins.
#include "ui/spell_casting.h"

namespace ui {

bool beginCast(world::Unit*, int, SpellCastSource*) { return false; }

}  // namespace ui
