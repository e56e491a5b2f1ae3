// Interim world effects.
#include "view/world_effects.h"

#include "gfx/decals.h"
#include "gfx/sprite_set.h"

namespace view {

namespace {
int loads = 0;
}

void loadParticleDefinitions() { ++loads; }
// The ground decal tables are made anew at every game start or load, then the kinds registered.
void initDecalPools(int kinds, int decals) { gfx::groundDecals().initDecals(kinds, decals); }
void loadDecalEffects() { gfx::groundDecals().registerDecalKinds(gfx::mainSpriteSet()); }
int worldEffectLoads() { return loads; }

}  // namespace view
