// A building's production and research.
// Bodies to be filled: production, its queue and the rally point.
#include "world/building.h"

namespace world {

bool Building::startProduction(rules::TypeCode) { return false; }
void Building::cancelProduction() {}
void Building::cancelQueued(int) {}
int16_t Building::producedUnitProfile() const { return unitProfileSet ? unitProfile : int16_t{-1}; }
bool Building::takesRallyPoint() const { return false; }
bool Building::canRecruit() const { return false; }
void Building::setRallyPoint(int x, int y) {
    stats.rallyX = static_cast<int16_t>(x);
    stats.rallyY = static_cast<int16_t>(y);
}
bool Building::getRallyPoint(int& x, int& y) const {
    if (stats.rallyX >= 0) {
        x = stats.rallyX;
        y = stats.rallyY;
        return true;
    }
    x = y = -1;
    return false;
}
bool Building::productionTick(int32_t) {
    if (lifeState != kLifeDead) lifeState = stats.production ? kLifeBusy : kLifeIdle;
    return false;
}

bool queueBuildingProduction(WorldState&, int, int32_t, rules::TypeCode) { return false; }

}  // namespace world
