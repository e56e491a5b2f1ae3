// Interim start placement: no start is chosen, no hero or building placed, the climate is plain.
#include "frontend/start_placement.h"

namespace frontend {

int32_t chooseStartPosition(int, bool) { return 0; }
void placeSideHero(int) {}
void placeStartAreaBuildings() {}
int placeResourceSites(int) { return 0; }
void placeExtraBuildings() {}
void placeTemples(int) {}
int16_t climateOfMap() { return 0; }
char* climateName() {
    static char name[16] = {};
    return name;
}

}  // namespace frontend
