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

int loadTerrainPacks(bool terrain);
void clearTerrainGroups();
void markTerrainGroup(int type);
void setTerrainGroupOf(int subgroupType, int group);
bool terrainGroupDefined(int type);
int terrainGroupOf(int type);

struct TerrainPalette {
    std::vector<std::string> headings;   // slots; 0-3 stay empty for the editor
    std::vector<std::string> tileNames;  // by tile number
    std::vector<int16_t> entries;        // ends with -699
    std::vector<int16_t> groups;         // ends with -699
};
int buildTerrainPalette();
const TerrainPalette& terrainPalette();

}  // namespace rules
