// Interim availability lists.
#include "rules/availability_lists.h"

namespace rules {

namespace {
// Null until a callback is installed, and then both flags of the returned AvailabilityChange keep
// their default of false.
AvailabilityChange (*source)(int) = nullptr;
}

AvailabilityChange recheckAvailableLists(int player) { return source ? source(player) : AvailabilityChange{}; }
void setAvailabilityRecheck(AvailabilityChange (*recheck)(int)) { source = recheck; }

}  // namespace rules
