// Sight and line of sight: the sight shapes, the ray table and the passes that write the live
// grid.
//
// Placeholder bodies: the sight passes see nothing yet.
#include "view/fog_map.h"

namespace view {

bool FogMap::revealSight(int, int, int, int, int, int) { return false; }
bool FogMap::refreshSight(int, int, int, int, int, int) { return false; }
void FogMap::markSightRecheck(int, int, int) {}
void FogMap::expireSightRechecks(int, int, int, int) {}
bool FogMap::hasLineOfSight(int, int, int, int, int) { return true; }
int FogMap::sightHeightAt(int, int) const { return 0; }
void FogMap::buildSightShapes() {}
void FogMap::buildSightRays() {}
const SightShape& FogMap::sightShape(int kind, int radius, int facing) const {
    return sightShapes_[kind][radius][facing];
}
const SightRay& FogMap::sightRay(int dx, int dy) const {
    return sightRays_[(dx + kSightRadiusMax) * kSightRayWindow + (dy + kSightRadiusMax)];
}

}  // namespace view
