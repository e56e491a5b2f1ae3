// Interim: the impact rules of missiles are not built yet. A step strikes nothing, a strike,
// splash, breath, lightning or scatter landing does nothing; flights run their full path.
#include "world/figures/missile.h"

namespace world {

void missileStrikes(Missile& /*missile*/) {}
void missileHit(Missile& missile, GameObject& object, bool /*direct*/, bool /*bonusA*/, bool /*bonusB*/) {
    if (missile.lastHit != &object) missile.lastHit = &object;
}
void splashImpact(Missile& /*missile*/, GameObject* /*struck*/) {}
void breathSetup(Missile& missile) {
    missile.breathDirection = static_cast<uint8_t>(
        directionOfVector(missile.sourceTileX, missile.sourceTileY, missile.targetTileX, missile.targetTileY) % 8);
    missile.breathMirrored = missile.breathDirection == 0 || missile.breathDirection == 1 ||
                                     missile.breathDirection == 7
                                 ? 1
                                 : 0;
}
void breathImpact(Missile& /*missile*/, int /*x*/, int /*y*/) {}
void lightningStrike(Missile& /*missile*/) {}
void scatterArrival(Missile& /*missile*/) {}

}  // namespace world
