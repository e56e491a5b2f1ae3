#pragma once
// The feature packs ("Assets\Features\*.<language>") with their feature list for the editor's
// palette and the binding of every feature to its type record and animation; the terrain packs
// ("Assets\Terrain\*.<language>") whose tiles go to the terrain system, the terrain group table
// and the editor's terrain palette.
#include "rules/type_code.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

constexpr int kFeatureEntries = 520;
constexpr int kTerrainGroupTypes = 256;
constexpr int kPaletteEntries = 1300;
constexpr int kPaletteHeadings = 512;  // slots 0-3 are the editor's, 508 for groups and subgroups
constexpr int16_t kPaletteEnd = -699;

struct FeatureEntry {
    char name[32] = {};
    char packFile[24] = {};
    char idText[5] = {};
    uint8_t isFeature = 0;
    int16_t icon = 0;
    TypeCode code = 0;
    int32_t delay = 0;
    int32_t firstFrame = 0;
};

int loadFeatureTable();
const FeatureEntry* featureEntry(int index);
int featureEntryCount();
TypeCode featureEntryCode(int index);
int32_t featureEntryDelay(int index);
int32_t featureEntryFirstFrame(int index);
bool featureEntryIsFeature(int index);
int findFeaturePackIndex(TypeCode code);
int16_t featureIconOfCode(TypeCode code);

// What the terrain packs hand each of their tiles to: the map view's terrain system. The tile's
// values arrive as its terrain type's: tile number -> index, pack number -> shared palette set
// (0 with an own palette), subgroup -> group, group -> corner code, the edge values -> codes,
// smooth, useinsmooth and big -> fit, use-in-fit and twelve codes.
class TerrainTypeLoader {
public:
    virtual ~TerrainTypeLoader() = default;
    // False refuses the tile, which ends the walk over the packs.
    virtual bool loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette,
                                 int group, int cornerCode, const int16_t* codes, bool fit, bool useInFit,
                                 bool twelveCodes) = 0;
};

// Walks the terrain packs, records the terrain groups and hands every tile to `terrain` (null:
// every tile is taken as handed); the number of tiles handed out, the refused one included.
int loadTerrainPacks(TerrainTypeLoader* terrain);
void clearTerrainGroups();
void markTerrainGroup(int type);
void setTerrainGroupOf(int subgroupType, int group);
bool terrainGroupDefined(int type);
int terrainGroupOf(int type);
// The alternative group of a terrain group for fitting: the group that the table records for it
// (the parent group of a subgroup, a group itself), or the number itself when the table does
// not know it. It "uses the alias" when that differs from the number.
int terrainGroupAlias(int group);
bool terrainGroupUsesAlias(int group);

struct TerrainPalette {
    std::vector<std::string> headings;   // slots; 0-3 stay empty for the editor
    std::vector<std::string> tileNames;  // by tile number
    std::vector<int16_t> entries;        // ends with -699
    std::vector<int16_t> groups;         // ends with -699
};
int buildTerrainPalette();
const TerrainPalette& terrainPalette();

}  // namespace rules
