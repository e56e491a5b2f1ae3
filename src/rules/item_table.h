#pragma once
// The item table as start-up loads it.
//
// Interim: until the item table is built, loading succeeds with no items.

namespace rules {

bool loadItems();

}  // namespace rules
