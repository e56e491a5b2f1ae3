// Interim world effects and terrain tile store.
#include "view/world_effects.h"

namespace view {

namespace {
int loads = 0;
}

void loadParticleDefinitions() { ++loads; }
void initDecalPools(int, int) {}
void loadDecalEffects() {}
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
