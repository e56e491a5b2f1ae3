// Interim mercenary table.
#include "rules/mercenary_table.h"

namespace rules {

bool loadMercenaries() { return true; }

}  // namespace rules
