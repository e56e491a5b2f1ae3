// Resource buildings and keeps: their share of a side's income and their stock.
// Bodies to be filled: income, exhaustion and the stock helpers.
#include "world/building.h"

namespace world {

void Building::income(int32_t*, int32_t*, bool, int, const uint8_t*) {}
bool Building::producesResources() const {
    for (int16_t rate : stats.resourceRate)
        if (rate > 0) return true;
    return false;
}
bool Building::isResourceBuilding() const { return isResourceBuildingCode(code()); }
bool Building::isKeep() const { return isKeepCode(code()); }
int16_t Building::remainingResource() const { return 0; }
void Building::setRemainingResource(int) {}
int16_t Building::resourceKindProduced() const { return -1; }

}  // namespace world
