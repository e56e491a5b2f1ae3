#pragma once
// The world effects that a game data load prepares (particle definitions, decal pools and
// decal effects).
//
// Interim: until the map view's effects are built, the particle definitions are only counted;
// the decal pools are the real ground decals.

namespace view {

void loadParticleDefinitions();
void initDecalPools(int kinds, int decals);
void loadDecalEffects();
int worldEffectLoads();

}  // namespace view
