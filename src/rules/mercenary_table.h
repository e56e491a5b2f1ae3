#pragma once
// The mercenary table as start-up loads it.
//
// Interim: until the mercenary table is built, loading succeeds with no mercenaries.

namespace rules {

bool loadMercenaries();

}  // namespace rules
