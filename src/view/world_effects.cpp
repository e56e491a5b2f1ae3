// Interim world effects and terrain tile store.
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

std::vector<TerrainTile>& terrainTiles() {
    static std::vector<TerrainTile> tiles;
    return tiles;
}

bool addTerrainTile(const TerrainTile& tile) {
    terrainTiles().push_back(tile);
    return true;
}

}  // namespace view
