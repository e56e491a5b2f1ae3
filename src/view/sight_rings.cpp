// For now: the sight rings' declared parts; nothing is shown until they are built.
#include "view/sight_rings.h"

#include "view/world_effects.h"

namespace view {

void SightRings::construct() {}
void SightRings::showSightRings(int, const HeroRingEntry*) {}
void SightRings::hideSightRings() {}
bool SightRings::ringsOn() const { return false; }
bool SightRings::sightRingsActive() { return false; }
void SightRings::refreshSightRings() {}
void SightRings::eraseSightRings(GameView&) {}
void SightRings::drawSightRings(GameView&) {}

}  // namespace view
