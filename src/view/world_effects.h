#pragma once
// The world effects that a game data load prepares (particle definitions, decal pools and
// decal effects) and the terrain system that takes the tiles of the terrain packs.
//
// Interim: until the map view is built, the particle definitions are only counted and the
// terrain system keeps the tiles it is handed; the decal pools are the real ground decals.
#include <cstdint>
#include <string>
#include <vector>

namespace view {

void loadParticleDefinitions();
void initDecalPools(int kinds, int decals);
void loadDecalEffects();
int worldEffectLoads();

struct TerrainTile {
    std::string packArchive;
    std::string id;
    int tileNumber = 0;
    bool ownPalette = false;
    int packNumber = 0;
    int subgroup = 0;
    int group = 0;
    int16_t edge[12] = {};
    bool smooth = false;
    bool useInSmooth = false;
    bool big = false;
};
// False when the terrain system refuses the tile.
bool addTerrainTile(const TerrainTile& tile);
std::vector<TerrainTile>& terrainTiles();

}  // namespace view
