// Terrain types, map blocks and tile queries.
#include "view/terrain_types.h"

#include "view/game_view.h"

namespace view {

TerrainSystem::TerrainSystem(GameView& view) : view_(view) {}
TerrainSystem::~TerrainSystem() = default;

bool TerrainSystem::loadTerrainType(const char*, const char*, int, bool, int, int, int, const int16_t*, bool, bool,
                                    bool) {
    return false;
}
bool TerrainSystem::reloadTerrainTypes() { return false; }
bool TerrainSystem::setPictureBudget(int32_t bytes) {
    budget_ = bytes;
    return true;
}
int16_t TerrainSystem::findTerrainType(uint32_t) const { return -1; }
void TerrainSystem::clearAll() {}
bool TerrainSystem::setMapBlock(int, int, int) { return true; }
void TerrainSystem::resolveMapBlockTypes() {}
void TerrainSystem::resetMapTerrain() {}
void TerrainSystem::prepareMapBlocks() {}
void TerrainSystem::smoothMapBlocks() {}
void TerrainSystem::setTileGrid(bool) {}
MapBlock* TerrainSystem::block(int, int) { return nullptr; }
const MapBlock* TerrainSystem::block(int, int) const { return nullptr; }
int TerrainSystem::tileHeight(int, int) const { return 0; }
uint8_t TerrainSystem::tileTerrainKind(int, int) const { return 0; }
int TerrainSystem::tileWalkable(int, int) const { return 0; }
uint32_t TerrainSystem::tileTerrainCode(int, int) const { return 0; }
int TerrainSystem::tileTerrainIndex(int, int) const { return 0; }
int TerrainSystem::tileQuadrant(int, int) const { return 0; }
int TerrainSystem::terrainSizeKind(int) const { return 0; }
const TilesetImage* TerrainSystem::tileTilesetImage(int) { return nullptr; }
bool TerrainSystem::ensureTileset(int) { return false; }
bool TerrainSystem::readTilesetBitmap(int32_t, int) { return false; }
void TerrainSystem::drawTerrain(const ViewRect*) {}
bool TerrainSystem::drawTerrainPiece(int, int, int, int, int, int, int, bool, int) { return false; }
void TerrainSystem::animateTerrain(uint32_t) {}
const TerrainType* TerrainSystem::type(int) const { return nullptr; }
const TerrainPackParams* TerrainSystem::packParams(int) const { return nullptr; }
const PaletteSet* TerrainSystem::paletteSetOf(int) const { return nullptr; }

void buildTeamColourRamps(bool) {}

}  // namespace view
