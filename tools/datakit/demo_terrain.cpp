/*
 * Draws and describes a small set of terrain types in code and packs them into one archive with an
 * XML description beside it. The table of types drives the archive: each entry yields tile data
 * for the game's rules and an indexed picture whose pixels come one at a time from
 * demoTilesetIndex. The colours come from a separate table chosen by the same type code.
 * demoTilesetColour combines the same two functions, so it tells which colour went into the
 * picture at a given pixel.
 */
#include "datakit/demo_terrain.h"

#include "datakit/terrain_panel_writer.h"
#include "datakit/terrain_writer.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>

namespace datakit {

namespace {

// Size of one tile in the tileset picture, in pixels. The wave in demoTilesetIndex wraps with a
// mask of 31 and so relies on the width of 32.
constexpr int kTileW = 32, kTileH = 24;

// The code's third letter selects the drawing and, for 'H', the heights; a letter that
// demoTilesetIndex does not handle gives a picture of index 0 throughout. The closing flag has to
// agree with demoTilesetColours, which has separate tables for TGH2 and TGW9 alone. The order here
// is also the order of the archive entries.
const std::vector<DemoTerrainType> kTypes = {
    {"TGX0", "Meadow", 0, 1, 1, false},  {"TGM1", "Mud", 0, 1, 1, false},   {"TGH2", "Hill", 1, 1, 1, true},
    {"TGF5", "Flowers", 0, 3, 3, false}, {"TGS3", "Sand", 2, 1, 1, false},  {"TGR4", "Rocks", 3, 1, 1, false},
    {"TGW9", "Water", 0, 9, 4, true},
    // Two more hills and the flat ground that a random map's start areas turn them into.
    {"TCH6", "Crag", 1, 1, 1, false},    {"TUH7", "Knoll", 1, 1, 1, false}, {"TKX0", "Pasture", 0, 1, 1, false},
    {"TJX0", "Heath", 0, 1, 1, false},
};

// The flowers' frame durations in milliseconds.
constexpr int32_t kFlowerDurations[3] = {500, 500, 800};

// Indexes of the shared table.
constexpr uint8_t kMeadow = 16, kMud = 20, kSand = 24, kRock = 28, kFlowerMeadow = 32, kBlossom = 36, kSpeck = 39,
                  kCliff = 40, kPuddle = 44;
// Indexes of the own tables (the same numbers, other colours).
constexpr uint8_t kHillSlope = 16, kHillTop = 20, kWaterBody = 16, kFoam = 20;

std::vector<uint32_t> sharedColours() {
    std::vector<uint32_t> table(256, 0);
    const uint32_t meadow[] = {0x4C8C2C, 0x5CA038, 0x3C7424, 0x6CB444};
    const uint32_t mud[] = {0x7C5430, 0x8C6038, 0x6C4828, 0x9C7044};
    const uint32_t sand[] = {0xD8C088, 0xE4CC94, 0xC8B078, 0xF0DCA8};
    const uint32_t rock[] = {0x808080, 0x909090, 0x707070, 0xA0A0A0};
    const uint32_t flowerMeadow[] = {0x548C34, 0x64A040, 0x447830, 0x74B44C};
    const uint32_t cliff[] = {0x484848, 0x545454, 0x3C3C3C, 0x606060};
    // Each ground takes four neighbouring indexes, its base plus a shade of 0 to 3, so bases must
    // lie at least four apart: mud fills 20 to 23 and sand starts at 24.
    for (int i = 0; i < 4; ++i) {
        table[kMeadow + i] = meadow[i];
        table[kMud + i] = mud[i];
        table[kSand + i] = sand[i];
        table[kRock + i] = rock[i];
        table[kFlowerMeadow + i] = flowerMeadow[i];
        table[kCliff + i] = cliff[i];
    }
    // Three blossom colours, picked by frame % 3. They take 36 to 38, and the speck at 39 fills
    // the last place before the cliff at 40.
    table[kBlossom] = 0xF0E040;
    table[kBlossom + 1] = 0xE04040;
    table[kBlossom + 2] = 0xF8F8F8;
    table[kSpeck] = 0x2C5C1C;
    table[kPuddle] = 0x4C4038;
    table[255] = 0xFF00FF;
    return table;
}

// Used for TGH2 alone. TCH6 and TUH7 draw with the same indexes but the shared table, where 16 to
// 19 are the meadow's greens.
std::vector<uint32_t> hillColours() {
    std::vector<uint32_t> table(256, 0);
    const uint32_t slope[] = {0x8C9C3C, 0x9CAC48, 0x7C8C30, 0xACBC54};
    const uint32_t top[] = {0xC8C870, 0xD8D880, 0xB8B860, 0xE8E890};
    for (int i = 0; i < 4; ++i) {
        table[kHillSlope + i] = slope[i];
        table[kHillTop + i] = top[i];
    }
    table[255] = 0xFF00FF;
    return table;
}

std::vector<uint32_t> waterColours() {
    std::vector<uint32_t> table(256, 0);
    const uint32_t body[] = {0x2050A0, 0x2860B0, 0x184490, 0x3070C0};
    for (int i = 0; i < 4; ++i) table[kWaterBody + i] = body[i];
    // Foam follows directly after the water shades 16 to 19, so adding a shade to the base never
    // reaches it.
    table[kFoam] = 0xC0E0F8;
    table[255] = 0xFF00FF;
    return table;
}

// The hill's height at tile column x: a ridge of 5 down columns 9 and 10, falling to 2 at the
// sides. A few levels, as the game's rules expect: every level changes a shot's chance to hit by
// a tenth and its damage by a share, so a steep hill would make its top unreachable to archers.
int hillHeight(int x) { return 2 + (19 - std::abs(2 * x - 19)) / 6; }

// The rocks' cliff: the two middle rows of the two-high type.
bool cliffRow(int y) { return y == 9 || y == 10; }

// The base tile is chosen first because plainTerrainType takes it as input; the loops afterwards
// adjust single tiles. TGH2 has no line of its own and passes on TerrainTileData's defaults.
TerrainTypeData typeData(const DemoTerrainType& demo) {
    TerrainTileData tile;
    const std::string code = demo.code;
    if (code == "TGX0" || code == "TGF5" || code == "TKX0" || code == "TJX0" || code == "TCH6" || code == "TUH7")
        tile = {2, 0, 1};
    if (code == "TGM1") tile = {1, 2, 1};
    if (code == "TGS3") tile = {1, 3, 1};
    if (code == "TGR4") tile = {6, 5, 1};
    if (code == "TGW9") tile = {0, 6, 0};
    TerrainTypeData typeData = plainTerrainType(code, demo.sizeKind, tile);
    typeData.frameCount = static_cast<uint8_t>(demo.frameCount);
    typeData.animated = demo.frameCount > 1 ? 1 : 0;
    // The common value must be set before the flowers' own: in the other order their 500, 500 and
    // 800 would be lost.
    for (int32_t& duration : typeData.durations) duration = 200;
    if (code == "TGF5") std::copy(std::begin(kFlowerDurations), std::end(kFlowerDurations), typeData.durations);
    for (int x = 0; x < kTerrainSide; ++x) {
        for (int y = 0; y < kTerrainSide; ++y) {
            TerrainTileData& t = typeData.tiles[x][y];
            // Column 3 gives 2 + (19 - 13) / 6 = 3, and column 9 gives 2 + 18 / 6 = 5.
            if (code[2] == 'H') t.height = static_cast<uint8_t>(hillHeight(x));
            // Replaces the whole tile, not single fields. The drawing asks cliffRow as well, so
            // the picture and the rules keep the same rows.
            if (code == "TGR4" && cliffRow(y)) t = {12, 9, 0};
        }
    }
    return typeData;
}

// The right and bottom borders are excluded: left 3 with width 2 covers columns 3 and 4.
bool inside(int lx, int ly, int left, int top, int width, int height) {
    return lx >= left && lx < left + width && ly >= top && ly < top + height;
}

}  // namespace

const std::vector<DemoTerrainType>& demoTerrainTypes() { return kTypes; }

// Returns a pointer into the shared table, which the caller does not own, or null for an unknown
// code.
const DemoTerrainType* demoTerrainType(const std::string& code) {
    for (const DemoTerrainType& type : kTypes) {
        if (code == type.code) return &type;
    }
    return nullptr;
}

// An unknown code or a point outside the picture gives index 0. The height checked covers all
// picture frames, not just the first.
uint8_t demoTilesetIndex(const std::string& code, int x, int y) {
    const DemoTerrainType* type = demoTerrainType(code);
    if (!type || x < 0 || y < 0 || x >= tilesetWidth(type->sizeKind) || y >= tilesetHeight(type->sizeKind, type->pictureFrames)) {
        return 0;
    }
    // Frames lie below one another. Tile and shade come from the row within the frame, so the
    // ground stays the same while only blossoms and waves change.
    const int stride = tilesetFrameStride(type->sizeKind);
    const int frame = y / stride, frameY = y % stride;
    const int tx = x / kTileW, ty = frameY / kTileH, lx = x % kTileW, ly = frameY % kTileH;
    // One tile to the right adds 1 and one down adds 2, so tiles sharing an edge never have the
    // same shade. Tile (3, 2) gives (3 + 4) % 4 = 3.
    const int shade = (tx + 2 * ty) % 4;
    // Details keep to the tile's edges; the middle (columns 8-23, rows 6-17) shows the shade.
    const bool speck = inside(lx, ly, 3, 3, 2, 1) || inside(lx, ly, 27, 19, 2, 1);
    // The lookup succeeded, so the code is one from the table and has a third letter. Types that
    // share the letter share the drawing: TKX0 and TJX0 look like TGX0.
    switch (code[2]) {
        case 'X': return static_cast<uint8_t>(speck ? kSpeck : kMeadow + shade);
        case 'M': return static_cast<uint8_t>(inside(lx, ly, 2, 2, 4, 2) || inside(lx, ly, 25, 19, 5, 3) ? kPuddle : kMud + shade);
        case 'H': return static_cast<uint8_t>((hillHeight(tx) >= 12 ? kHillTop : kHillSlope) + shade);
        case 'F': {
            if (inside(lx, ly, 3, 18, 3, 3) || inside(lx, ly, 25, 2, 3, 3)) return static_cast<uint8_t>(kBlossom + frame % 3);
            return static_cast<uint8_t>(speck ? kSpeck : kFlowerMeadow + shade);
        }
        case 'S': return static_cast<uint8_t>(kSand + shade);
        case 'R': return static_cast<uint8_t>((cliffRow(ty) ? kCliff : kRock) + shade);
        case 'W': {
            // A wave along the top of every tile that runs right by 8 pixels a frame.
            const int waveStart = frame * 8;
            // The mask wraps negative differences too. In frame 3 the wave starts at 24 and covers
            // columns 24 to 31 and 0 to 3: column 3 gives (3 - 24) & 31 = 11, column 4 gives 12
            // and is out. Frame 4 would match frame 0.
            const bool wave = ly >= 2 && ly < 4 && ((lx - waveStart) & 31) < 12;
            return static_cast<uint8_t>(wave ? kFoam : kWaterBody + shade);
        }
        default: return 0;
    }
}

// Codes without a table of their own, unknown ones included, get the shared table. Each table has
// 256 entries, so no uint8_t index can run past it.
std::vector<uint32_t> demoTilesetColours(const std::string& code) {
    const DemoTerrainType* type = demoTerrainType(code);
    if (type && code == "TGH2") return hillColours();
    if (type && code == "TGW9") return waterColours();
    return sharedColours();
}

uint32_t demoTilesetColour(const std::string& code, int x, int y) { return demoTilesetColours(code)[demoTilesetIndex(code, x, y)]; }

std::vector<ArchiveEntrySource> demoTerrainEntries() {
    std::vector<ArchiveEntrySource> entries;
    for (const DemoTerrainType& type : kTypes) {
        const int width = tilesetWidth(type.sizeKind), height = tilesetHeight(type.sizeKind, type.pictureFrames);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // Pixels are stored row by row from the top, one byte each, with the frames following
            // one another.
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = demoTilesetIndex(type.code, x, y);
        }
        for (ArchiveEntrySource& entry :
             terrainTypeEntries(typeData(type), tilesetBitmapBytes(width, height, pixels, demoTilesetColours(type.code)))) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::vector<TerrainItem> demoTerrainPackItems() {
    auto heading = [](const char* element, int type, const char* name) {
        TerrainItem item;
        item.element = element;
        item.type = type;
        item.name = name;
        return item;
    };
    // Edge codes name the subgroups of the neighbours that a type fits between.
    auto tile = [](const char* code, int subgroup, bool fitted, bool usedInFit) {
        // The code must be in kTypes, since the result is used without a null test.
        const DemoTerrainType& type = *demoTerrainType(code);
        TerrainItem item;
        item.element = "Tile";
        item.id = code;
        item.name = type.name;
        if (type.ownPalette) item.palette = type.name;
        const bool big = type.sizeKind == 1;
        item.big = big ? "yes" : "no";
        item.edge.clear();
        // Repeats the subgroup for each edge part, 12 for a big type and 8 otherwise; sand becomes
        // "3,3,3,3,3,3,3,3". The text is cleared beforehand because this loop only appends.
        for (int k = 0; k < (big ? 12 : 8); ++k) item.edge += (k ? "," : "") + std::to_string(subgroup);
        item.smooth = fitted ? "yes" : "no";
        item.useInSmooth = usedInFit ? "yes" : "no";
        return item;
    };
    // Each tile follows the heading of its subgroup, and its number repeats that heading's: TGR4
    // carries 5, as "Cliff" does.
    return {heading("Group", 1, "Grass"),    heading("SubGroup", 2, "Meadow"), tile("TGX0", 2, true, true),
            tile("TGM1", 2, true, true),     tile("TGH2", 2, false, false),    tile("TGF5", 2, false, false),
            tile("TCH6", 2, false, false),   tile("TUH7", 2, false, false),    tile("TKX0", 2, false, false),
            tile("TJX0", 2, false, false),   heading("SubGroup", 3, "Sand"),  tile("TGS3", 3, false, true),     heading("Group", 4, "Rock"),
            heading("SubGroup", 5, "Cliff"), tile("TGR4", 5, false, false),    heading("Group", 6, "Water"),
            heading("SubGroup", 7, "Lake"),  tile("TGW9", 7, true, true)};
}

bool writeDemoTerrain(const std::string& installFolder) {
    const std::string folder = installFolder + "/Assets/Terrain/";
    const std::string description = terrainPackXml(demoTerrainPackItems());
    std::vector<ArchiveEntrySource> entries = demoTerrainEntries();
    for (ArchiveEntrySource& picture : terrainPackPictures()) entries.push_back(std::move(picture));
    // The description is written only after the archive succeeded; if it then fails, the archive
    // stays on disk and the result is false.
    return writeArchive(folder + "Grassland.xcr", entries) &&
           platform::writeFileAtomically(folder + "Grassland.en", description.data(), description.size());
}

}  // namespace datakit
