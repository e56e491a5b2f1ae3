#pragma once
// The demo terrain pack "Assets\Terrain\Grassland" (archive and pack description): eleven terrain
// types with their ".ter" records and 8-bit tilesets.
//
//   code  name       blocks        frames            palette   tiles
//   TGX0  Meadow     one           1                 shared    the default ground
//   TGM1  Mud        one           1                 shared    kind 2 (footprints)
//   TGH2  Hill       two by two    1                 own       a ridge of heights down the middle
//   TGS3  Sand       two wide      1                 shared    kind 3
//   TGR4  Rocks      two high      1                 shared    kind 5, a cliff of kind 9 (unwalkable)
//   TGF5  Flowers    one           3 (animated)      shared    blossoms change colour
//   TGW9  Water      one           9 (water, 4 drawn) own     kind 6, unwalkable
//   TCH6  Crag       two by two    1                 shared    the hill's heights
//   TUH7  Knoll      two by two    1                 shared    the hill's heights
//   TKX0  Pasture    one           1                 shared    the crag's flat variant
//   TJX0  Heath      one           1                 shared    the knoll's flat variant
//
// The shared types take their colours from one table (the pack's shared palette set is built from
// whichever of their tilesets is read first). The hill and the water have tables of their own
// whose indexes overlap the shared table's with other colours, so a palette mix-up shows.
//
// Every tile of a tileset has one shade of its type, chosen by the tile's column and row so that
// neighbouring tiles in a row differ; small details (specks, blossoms, waves) stay off the tiles'
// middle, whose colour the tests sample.
#include "datakit/archive_writer.h"
#include "datakit/pack_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct DemoTerrainType {
    const char* code;
    const char* name;
    int sizeKind;       // 0 one block, 1 two by two, 2 two wide, 3 two high
    int frameCount;     // the record's count (9: water)
    int pictureFrames;  // frames in the tileset picture
    bool ownPalette;
};

// The types in pack order ("TGX0" first).
const std::vector<DemoTerrainType>& demoTerrainTypes();
// The type of a code, or null.
const DemoTerrainType* demoTerrainType(const std::string& code);

// The palette index of pixel (x, y) of a type's tileset picture (top row first, frames stacked
// downwards); 0 for an unknown code or a point outside the picture.
uint8_t demoTilesetIndex(const std::string& code, int x, int y);
// The 256 colours (0xRRGGBB) of a type's tileset bitmap.
std::vector<uint32_t> demoTilesetColours(const std::string& code);
// The colour (0xRRGGBB) a type's picture holds at (x, y).
uint32_t demoTilesetColour(const std::string& code, int x, int y);

// The ".ter" and ".BMP" entries of every type, for the archive "Grassland.xcr".
std::vector<ArchiveEntrySource> demoTerrainEntries();
// The children of the pack description "Grassland.en": groups, subgroups and the tiles.
std::vector<TerrainItem> demoTerrainPackItems();
// Writes "Assets/Terrain/Grassland.xcr" (the types' entries and the editor's terrain pictures)
// and "Assets/Terrain/Grassland.en" into an installation folder whose "Assets/Terrain" exists;
// false on failure.
bool writeDemoTerrain(const std::string& installFolder);

}  // namespace datakit
