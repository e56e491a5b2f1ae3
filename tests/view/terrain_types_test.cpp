// Terrain type records, loading from the terrain packs, map blocks and tile queries.
#include "terrain_fixture.h"

#include <algorithm>
#include <functional>

namespace {

using terraintest::packType;
using terraintest::PackType;
using terraintest::TerrainHarness;
using view::TerrainSystem;

TEST(TerrainRecord, ReadsTheWrittenRecordWithRunTimeFieldsCleared) {
    datakit::TerrainTypeData typeData = terraintest::testTypeData("TABC", 3, 4);
    for (int i = 0; i < 9; ++i) typeData.durations[i] = 100 * (i + 1);
    std::vector<uint8_t> bytes = datakit::terrainTypeBytes(typeData);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(view::kTerrainTypeBytes));
    // Run-time fields in a file are not taken: loaded flag, age, image.
    bytes[1604] = 1;
    bytes[1608] = bytes[1609] = 0x7F;
    bytes[1648] = 0xAB;

    view::TerrainType type;
    type.age = 5;
    ASSERT_TRUE(view::decodeTerrainType(bytes.data(), bytes.size(), type));
    EXPECT_EQ(type.code, view::terrainCodeOf("TABC"));
    EXPECT_EQ(type.code, datakit::terrainCode("TABC"));
    EXPECT_EQ(type.tiles[15][3].height, 153);  // column-major: tile (15, 3)
    EXPECT_EQ(type.tiles[15][3].kind, 15);
    EXPECT_EQ(type.tiles[15][3].walkable, 1);
    EXPECT_EQ(type.animated, 1);
    EXPECT_EQ(type.frameCount, 4);
    EXPECT_EQ(type.sizeKind, 3);
    EXPECT_EQ(type.durations[8], 900);
    EXPECT_EQ(type.loaded, 0);
    EXPECT_EQ(type.age, 0);
    EXPECT_EQ(type.image, nullptr);
}

TEST(TerrainRecord, FrameCountsAndShortRecords) {
    struct Case {
        int frameCount;
        size_t size;
        bool accepted;
        int stored;
    };
    const Case cases[] = {
        {0, 1652, true, 1},   // none counts as one
        {1, 1652, true, 1},   {9, 1652, true, 9},  // water
        {10, 1652, false, 0},  // would read past the nine durations
        {255, 1652, false, 0}, {3, 1651, false, 0}, {3, 0, false, 0},
        {3, 1700, true, 3},  // a longer entry: its first 1652 bytes
    };
    for (const Case& c : cases) {
        datakit::TerrainTypeData typeData = datakit::plainTerrainType("TFRM", 0);
        typeData.frameCount = static_cast<uint8_t>(c.frameCount);
        std::vector<uint8_t> bytes = datakit::terrainTypeBytes(typeData);
        bytes.resize(c.size, 0);
        view::TerrainType type;
        EXPECT_EQ(view::decodeTerrainType(bytes.data(), bytes.size(), type), c.accepted) << c.frameCount << " " << c.size;
        if (c.accepted) {
            EXPECT_EQ(type.frameCount, c.stored);
        }
    }
}

// Loading from the pack archives.
class TerrainLoading : public ::testing::Test {
protected:
    TerrainHarness h;
};

TEST_F(TerrainLoading, TypesFromThePacksInTileNumberOrder) {
    PackType hill = packType("THIL", 1, 0);
    hill.ownPalette = true;
    hill.big = true;
    hill.fit = true;
    hill.edge = "1,2,3,4,5,6,7,8,9,10,11,12";
    h.writePack("Land", {packType("TGX0", 0, 0), hill});
    h.writePack("More", {packType("TSEA", 0, 0)}, 3, 4);
    TerrainSystem& terrain = h.makeView();

    EXPECT_EQ(frontend::loadingProgressShown(), std::vector<int>{10});
    EXPECT_EQ(terrain.terrainTypeCount(), 3);
    // Tile numbers start at 1; slot 0 stays empty.
    EXPECT_EQ(terrain.findTerrainType(view::terrainCodeOf("TGX0")), 1);
    EXPECT_EQ(terrain.findTerrainType(view::terrainCodeOf("THIL")), 2);
    EXPECT_EQ(terrain.findTerrainType(view::terrainCodeOf("TSEA")), 3);
    EXPECT_EQ(terrain.findTerrainType(view::terrainCodeOf("NONE")), -1);
    EXPECT_EQ(terrain.type(0)->code, 0u);

    EXPECT_EQ(terrain.archiveOf(1), "Land.xcr");
    EXPECT_EQ(terrain.archiveOf(3), "More.xcr");
    // The pack number names the shared set; a type with its own palette has one.
    EXPECT_EQ(terrain.sharedPaletteOf(1), 0);
    EXPECT_EQ(terrain.sharedPaletteOf(3), 1);
    EXPECT_EQ(terrain.paletteSetOf(1), terrain.paletteSetOf(0));
    EXPECT_NE(terrain.paletteSetOf(1), terrain.paletteSetOf(3));
    const view::PaletteSet* own = terrain.paletteSetOf(2);
    EXPECT_NE(own, terrain.paletteSetOf(1));
    EXPECT_NE(own, terrain.paletteSetOf(3));
    EXPECT_EQ(own->converted, 0);

    // Subgroup -> group, group -> corner code, the flags, twelve codes for a big tile.
    const view::TerrainPackParams* params = terrain.packParams(2);
    EXPECT_EQ(params->group, 2);
    EXPECT_EQ(params->cornerCode, 1);
    EXPECT_EQ(params->fit, 1);
    EXPECT_EQ(params->useInFit, 0);
    EXPECT_EQ(params->twelveCodes, 1);
    EXPECT_EQ(params->codes[11], 12);
    EXPECT_EQ(terrain.packParams(3)->group, 4);
    EXPECT_EQ(terrain.packParams(3)->cornerCode, 3);
    EXPECT_EQ(terrain.packParams(4096), nullptr);
}

TEST_F(TerrainLoading, RefusedEntriesAndNumbers) {
    // A short record, one whose checksum fails (tested whether or not the archive asks for it)
    // and a good one, in one archive.
    auto entries = TerrainHarness::packEntries({packType("TGUD", 0, 0), packType("TBAD", 0, 0), packType("TBAE", 0, 0),
                                                packType("TSHO", 0, 0)});
    entries[6].data.pop_back();  // "TSHO.ter": 1651 bytes
    entries[4].verify = false;   // "TBAE.ter"
    std::vector<uint8_t> archive = datakit::archiveFileBytes(entries);
    // Corrupt a tile byte of both "TBAD" and "TBAE" records after writing, as a damaged file is.
    for (const char* code : {"TBAD", "TBAE"}) {
        const uint32_t value = datakit::terrainCode(code);
        // The record starts with the code and tile (0, 0), all zero.
        const uint8_t start[8] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                                  static_cast<uint8_t>(value >> 24), 0, 0, 0, 0};
        auto at = std::search(archive.begin(), archive.end(), start, start + 8);
        ASSERT_NE(at, archive.end()) << code;
        at[100] ^= 0x5A;
    }
    h.display.folder.write("Assets/Terrain/Mixed.xcr", std::string(archive.begin(), archive.end()));
    ASSERT_GE(h.display.archives.openArchive("Assets\\Terrain\\Mixed.xcr", false, true), 0);
    view::GameView view;
    TerrainSystem& terrain = view.terrain();
    const int16_t codes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    EXPECT_TRUE(terrain.loadTerrainType("Mixed.xcr", "TGUD", 5, false, 127, 0, 0, codes, false, false, false));
    EXPECT_EQ(terrain.packParams(5)->codes[7], 8);
    EXPECT_EQ(terrain.packParams(5)->codes[8], 0);  // eight codes without the twelve-code flag
    struct Case {
        const char* name;
        int index;
        bool ownPalette;
        int shared;
        const char* why;
    };
    const Case refused[] = {
        {"TSHO", 6, false, 0, "1651 bytes"},
        {"TBAD", 6, false, 0, "checksum"},
        {"TBAE", 6, false, 0, "checksum without the verify flag"},
        {"TNON", 6, false, 0, "no entry"},
        {"TGUD", 4096, false, 0, "tile number past the type table"},
        {"TGUD", -1, false, 0, "negative tile number"},
        {"TGUD", 6, false, 128, "pack number past the shared sets"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(terrain.loadTerrainType("Mixed.xcr", c.name, c.index, c.ownPalette, c.shared, 0, 0, codes, false, false, false))
            << c.why;
    }
    EXPECT_EQ(terrain.type(6)->code, 0u);
    // With its own palette the pack number is not used.
    EXPECT_TRUE(terrain.loadTerrainType("Mixed.xcr", "TGUD", 6, true, 500, 0, 0, codes, false, false, true));
    EXPECT_EQ(terrain.packParams(6)->codes[11], 12);
}

TEST_F(TerrainLoading, AMissingTypeEndsTheWalkAndNoTypeFailsTheLoad) {
    h.writePackFiles("Land", TerrainHarness::packEntries({packType("TGX0", 0, 0)}),
                     {packType("TGX0", 0, 0), packType("TMIS", 0, 0), packType("TLAT", 0, 0)});
    view::GameView view;
    EXPECT_TRUE(view.terrain().reloadTerrainTypes());
    EXPECT_EQ(view.terrain().terrainTypeCount(), 2);  // the refused tile's number
    EXPECT_EQ(view.terrain().findTerrainType(view::terrainCodeOf("TLAT")), -1);

    datakit::TerrainItem missing{"Tile", 0, "Missing"};
    missing.id = "TMIS";
    h.display.folder.write("Assets/Terrain/Land.en", datakit::terrainPackXml({missing}));
    EXPECT_FALSE(view.terrain().reloadTerrainTypes());
    EXPECT_EQ(view.terrain().findTerrainType(view::terrainCodeOf("TGX0")), -1);
}

// Map blocks and tile queries over a view's block grid.
class TerrainBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        h.writePack("Land", {packType("TGX0", 0, 0), packType("TWID", 2, 0), packType("TBIG", 1, 0), packType("THIG", 3, 0)});
    }
    TerrainSystem& make(int grid = view::kViewBlocks) {
        TerrainSystem& terrain = h.makeView(grid);
        index = [&terrain](const char* code) { return static_cast<int>(terrain.findTerrainType(view::terrainCodeOf(code))); };
        return terrain;
    }
    TerrainHarness h;
    std::function<int(const char*)> index;
};

TEST_F(TerrainBlocks, TileQueriesReadTheQuadrantShown) {
    TerrainSystem& terrain = make();
    // Block 1 shows quadrant 0 of the one-block type: tile (15, 3) is the type's tile (5, 3).
    terrain.setMapBlock(15, 3, index("TGX0"));
    EXPECT_EQ(terrain.tileHeight(15, 3), 53);
    EXPECT_EQ(terrain.tileQuadrant(15, 3), 0);
    // A two-wide type put at block 0 shows its right half in block 1: the type's tile (15, 3).
    terrain.setMapBlock(0, 0, index("TWID"));
    EXPECT_EQ(terrain.tileQuadrant(15, 3), 1);
    EXPECT_EQ(terrain.tileHeight(15, 3), 153);
    EXPECT_EQ(terrain.tileTerrainKind(15, 3), 15);
    EXPECT_EQ(terrain.tileWalkable(15, 3), 1);
    EXPECT_EQ(terrain.tileWalkable(15, 4), 0);
    EXPECT_EQ(terrain.tileTerrainCode(15, 3), view::terrainCodeOf("TWID"));
    EXPECT_EQ(terrain.tileTerrainIndex(15, 3), index("TWID"));
    EXPECT_EQ(terrain.terrainSizeKind(index("TWID")), 2);
    // A two-high type: the block below shows quadrant 2, tile (x, y + 10) of the type.
    terrain.setMapBlock(40, 40, index("THIG"));
    EXPECT_EQ(terrain.tileQuadrant(42, 53), 2);
    EXPECT_EQ(terrain.tileHeight(42, 53), 33);
    // The view answers for the world's movement grid.
    EXPECT_EQ(h.view->tileHeight(15, 3), 153);
}

TEST_F(TerrainBlocks, BigTypesStayInsideTheGrid) {
    TerrainSystem& terrain = make();
    terrain.setMapBlock(0, 0, index("TGX0"));
    terrain.setMapBlock(0, 10, index("TGX0"));
    const view::MapBlock before = *terrain.block(0, 1);
    // A two-by-two type at block column 63 sets only the blocks of column 63.
    terrain.setMapBlock(635, 0, index("TBIG"));
    EXPECT_EQ(terrain.block(63, 0)->index, index("TBIG"));
    EXPECT_EQ(terrain.block(63, 0)->quadrant, 0);
    EXPECT_EQ(terrain.block(63, 1)->index, index("TBIG"));
    EXPECT_EQ(terrain.block(63, 1)->quadrant, 2);
    EXPECT_EQ(terrain.block(62, 0)->index, 0);
    EXPECT_EQ(terrain.block(0, 0)->index, index("TGX0"));
    EXPECT_EQ(terrain.block(0, 1)->code, before.code);
    EXPECT_EQ(terrain.block(0, 1)->quadrant, before.quadrant);
    // At the bottom right corner only the corner block changes.
    terrain.setMapBlock(639, 639, index("TBIG"));
    EXPECT_EQ(terrain.block(63, 63)->index, index("TBIG"));
    EXPECT_EQ(terrain.block(63, 63)->quadrant, 0);
}

TEST_F(TerrainBlocks, OutsideTheGridNothingChangesAndQueriesAnswerZero) {
    struct Grid {
        int blocks;
        int tiles;
    };
    for (const Grid grid : {Grid{view::kViewBlocks, 640}, Grid{view::kViewBlocksEarlier, 320}}) {
        TerrainSystem& terrain = make(grid.blocks);
        const int last = grid.tiles - 1;
        terrain.setMapBlock(last, last, index("TWID"));
        EXPECT_EQ(terrain.tileHeight(last, last), 99) << grid.blocks;
        EXPECT_EQ(terrain.tileTerrainCode(last, 0), 0u);  // still the empty slot 0
        for (const auto& [x, y] : {std::pair{grid.tiles, 0}, std::pair{0, grid.tiles}, std::pair{-1, 0}, std::pair{0, -5},
                                   std::pair{100000, 100000}}) {
            h.view->redrawList().fullRedraw = 0;
            terrain.setMapBlock(x, y, index("TGX0"));
            EXPECT_EQ(h.view->redrawList().fullRedraw, 1);  // the flag is set all the same
            EXPECT_EQ(terrain.tileHeight(x, y), 0) << x << "," << y;
            EXPECT_EQ(terrain.tileTerrainKind(x, y), 0);
            EXPECT_EQ(terrain.tileWalkable(x, y), 0);
            EXPECT_EQ(terrain.tileTerrainCode(x, y), 0u);
            EXPECT_EQ(terrain.tileTerrainIndex(x, y), 0);
            EXPECT_EQ(terrain.tileQuadrant(x, y), 0);
        }
        // Type indexes outside the table change nothing.
        for (int bad : {-1, 4096, 40000}) {
            terrain.setMapBlock(last, last, bad);
            EXPECT_EQ(terrain.tileTerrainIndex(last, last), index("TWID")) << bad;
        }
        EXPECT_EQ(terrain.block(grid.blocks, 0), nullptr);
        EXPECT_EQ(terrain.terrainSizeKind(4096), 0);
    }
}

TEST_F(TerrainBlocks, UnknownCodesResolveToTypeZero) {
    TerrainSystem& terrain = make();
    terrain.setMapBlock(0, 0, index("TWID"));
    terrain.setMapBlock(100, 0, index("THIG"));
    terrain.block(0, 0)->code = view::terrainCodeOf("GONE");
    terrain.block(10, 0)->index = 4000;  // as a map file may leave it
    terrain.resolveMapBlockTypes();
    EXPECT_EQ(terrain.block(0, 0)->index, 0);
    EXPECT_EQ(terrain.block(1, 0)->index, index("TWID"));
    EXPECT_EQ(terrain.block(10, 0)->index, index("THIG"));
    // An index a map file set outside the table answers as nothing.
    terrain.block(20, 0)->index = 9999;
    EXPECT_EQ(terrain.tileHeight(205, 5), 0);
    EXPECT_EQ(terrain.tileTerrainCode(205, 5), 0u);
}

}  // namespace
