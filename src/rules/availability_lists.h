#pragma once
// The local player's lists of buildings and units that have become available, rechecked when
// availability changes.
//
// Interim: until the game statistics are built, a recheck reports what a test set up.
namespace rules {

struct AvailabilityChange {
    bool buildings = false;
    bool units = false;
};

AvailabilityChange recheckAvailableLists(int player);
void setAvailabilityRecheck(AvailabilityChange (*recheck)(int player));  // null: nothing changes

}  // namespace rules
