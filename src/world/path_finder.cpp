// Interim path object.
#include "world/path_finder.h"

namespace world {

void freePath(PathFinder*) {}

}  // namespace world
