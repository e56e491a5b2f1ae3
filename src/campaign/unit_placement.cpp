// The shared free-cell search of the placement services.
#include "campaign/unit_placement.h"

#include "world/free_tile.h"

namespace campaign {

bool placeUnit(int x, int y, int& outX, int& outY, int moveLayer, int footprint) {
    return world::placeUnit(x, y, outX, outY, moveLayer, footprint);
}

}  // namespace campaign
