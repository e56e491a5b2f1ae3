// Interim item table.
#include "rules/item_table.h"

namespace rules {

bool loadItems() { return true; }

}  // namespace rules
