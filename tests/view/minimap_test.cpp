// The minimap's layers over a headless display in both pixel formats (packed and padded rows):
// marks kept inside the layer, the view box, the sampling of large maps, the terrain averages,
// what the local player last saw of a building, the earlier revision's differences and the
// thumbnail chunk's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/revision.h"
#include "datakit/catalogue_writer.h"
#include "datakit/pack_writer.h"
#include "datakit/terrain_writer.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/feature_packs.h"
#include "rules/type_records.h"
#include "terrain_fixture.h"
#include "view/fog_map.h"
#include "view/minimap.h"
#include "view/view_services.h"
#include "world/building.h"
#include "world/feature.h"
#include "world/figure_fixture.h"
#include "world/figures/feature_figure.h"
#include "world/object_pool.h"
#include "world/unit.h"

namespace {

using gfxtest::DeviceCase;
using terraintest::TerrainHarness;

constexpr int kLastGraphic = view::kMinimapSmallIconSlot;

// A catalogue of blank 1 x 1 surfaces with the minimap's graphics at their numbers.
datakit::CatalogueSource minimapCatalogue() {
    datakit::CatalogueSource catalogue;
    // The loop compares only the next graphic of this list, so the list has to be in ascending
    // order of number; one out of place would keep itself and those after it from being added.
    const std::vector<datakit::CatalogueGraphic> own = datakit::minimapGraphics("Pics.xcr");
    size_t next = 0;
    // A graphic's number is its place in the catalogue, counted from 1. The blank fillers keep the
    // minimap's own graphics at their numbers.
    for (int number = 1; number <= kLastGraphic; ++number) {
        if (next < own.size() && own[next].number == number) catalogue.graphics.push_back(own[next++]);
        else catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
    }
    return catalogue;
}

// The minimap's colour values, by format: side colours 0-6, named colours 0-6.
struct FormatColours {
    // Index 6 is the neutral side, which also stands in for sides and colours outside the range.
    uint16_t side[7];
    uint16_t named[7];
    uint16_t resource[4];
    // The key is the transparent colour: a pixel of a layer that holds it has nothing drawn on it.
    uint16_t key, viewBox, quest;
};
// Colours as they are stored in the layers with 5, 6 and 5 bits, so that tests can compare pixels
// directly.
constexpr FormatColours k565 = {{0xF800, 0x001F, 0x07E0, 0xA01F, 0x0000, 0xD466, 0x6228},
                                {0xFC31, 0x5B5F, 0x4D29, 0xBBBC, 0x4A46, 0xFD48, 0x7B2C},
                                {0xC605, 0xC65F, 0x2594, 0x8C51},
                                0xF81F,
                                0x07E0,
                                0xFFDF};
// In this format each value carries the top bit as well: pure red is 31 << 10 = 0x7C00 and is
// stored as 0xFC00. An expected value without that bit would never match.
constexpr FormatColours k555 = {{0xFC00, 0x801F, 0x83E0, 0xD01F, 0x8000, 0xEA26, 0xB108},
                                {0xFE11, 0xADBF, 0xA689, 0xDDDC, 0xA526, 0xFEA8, 0xBD8C},
                                {0xE305, 0xE33F, 0x92D4, 0xC631},
                                0xFC1F,
                                0x83E0,
                                0xFFFF};

// Terrain palette indexes of the test tilesets.
constexpr uint8_t kGreen = 1, kRed = 2, kBlack = 3;

std::vector<uint32_t> testColours() {
    std::vector<uint32_t> colours(256, 0x000000);
    colours[kGreen] = 0x00FF00;
    colours[kRed] = 0xFF0000;
    colours[kBlack] = 0x000000;
    // Each index gets a colour of its own with unlike components, for example 16 gives 0x102030.
    // The tileset below uses indexes up to 16 + 90 + 9 = 115.
    for (int i = 16; i < 256; ++i) colours[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x010203);
    return colours;
}

// A 320 x 240 tileset: every tile of the block in its own colour (index 16 + column * 10 + row)
// except tile (0, 0), green, and tile (1, 0), red in its left half and black in its right.
std::vector<uint8_t> testTileset() {
    std::vector<uint8_t> pixels(320 * 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The picture holds a block of 10 x 10 tiles, each 32 x 24 pixels. Column 3, row 2
            // therefore gets index 16 + 30 + 2 = 48.
            const int column = x / 32, row = y / 24;
            uint8_t index = static_cast<uint8_t>(16 + column * 10 + row);
            if (column == 0 && row == 0) index = kGreen;
            // An even split between red and black gives an average that can be worked out by hand
            // in the terrain test.
            if (column == 1 && row == 0) index = x % 32 < 16 ? kRed : kBlack;
            pixels[static_cast<size_t>(y) * 320 + x] = index;
        }
    }
    return pixels;
}

class Minimap : public testsupport::FigureTest, public ::testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        platform::setClock(&clock);
        map.initFigureMap(256);
        // The world is made as large as the largest map, so that objects can stand on tile 511.
        services.width = services.height = 512;
        const DeviceCase& device = GetParam();
        ASSERT_TRUE(h.display.open(minimapCatalogue(), datakit::minimapPictures(), device.format, device.padding, 1));
        // The minimap's functions take no display as an argument; they use the one set here, so it
        // must be in place before a test opens the minimap.
        core::appGlobals().display = h.display.display.get();
        h.rgb555 = device.format == platform::PixelFormat::Rgb555;
        colours = h.rgb555 ? &k555 : &k565;

        terraintest::PackType plain = terraintest::packType("TPLN", 0, 0);
        plain.picture = datakit::tilesetBitmapBytes(320, 240, testTileset(), testColours());
        // At 200 x 100 this picture ends before the last tiles of the block, whose rectangles
        // reach to 320 x 240. It serves the case of a tile without pixels.
        terraintest::PackType small = terraintest::packType("TSML", 0, 0);
        small.picture = datakit::tilesetBitmapBytes(200, 100, std::vector<uint8_t>(200 * 100, kGreen), testColours());
        h.writePack("Land", {plain, small});

        const rules::TypeTables& tables = rules::typeTables();
        // The type tables are global. Their rows and count are kept here and put back in TearDown,
        // so the test types do not leak into other tests.
        savedBuildings_.assign(tables.buildings, tables.buildings + rules::kBuildingTypeRows);
        savedBuildingCount_ = tables.buildingCount;
        rules::typeTables().buildingCount = 0;
        // One type for each footprint that matters to the size of a mark: 1, 2, 3, 4 and 6 tiles a
        // side.
        for (const auto& [code, size] : {std::pair{"BONE", 1}, {"BTWO", 2}, {"BTRI", 3}, {"BFOU", 4}, {"BSIX", 6}}) {
            rules::BuildingType& type = rules::typeTables().buildings[rules::typeTables().buildingCount++];
            type = rules::BuildingType{};
            type.code = rules::makeTypeCode(code);
            type.footprint.width = type.footprint.height = static_cast<uint8_t>(size);
        }
        game::resetGameSetup();
        // Each side's colour equals its number, so the colour expected for side n is simply entry
        // n of the table.
        for (int side = 0; side < 6; ++side) game::playerHeader(side).colour = static_cast<int16_t>(side);
        game::controlState().localSide = 0;
    }
    // The minimap is closed while its display and view still exist. The revision is set back here
    // because a test may end in the earlier one, and the clock is taken away before the fixture
    // that owns it is destroyed.
    void TearDown() override {
        view::closeMinimap();
        view::freeGameView();
        core::setRevision(core::RevisionId::Current);
        rules::TypeTables& tables = rules::typeTables();
        std::copy(savedBuildings_.begin(), savedBuildings_.end(), tables.buildings);
        tables.buildingCount = savedBuildingCount_;
        game::resetGameSetup();
        game::controlState().localSide = 0;
        platform::setClock(nullptr);
        FigureTest::TearDown();
    }

    // The program's view over a map of `tiles` a side, every block of the plain type.
    void makeMap(int tiles) {
        view::GameView* v = view::createGameView(800, false, tiles, tiles);
        ASSERT_NE(v, nullptr);
        // A terrain's index depends on what has been loaded, so it is looked up by code; a
        // negative answer means the pack did not provide it.
        const int plain = v->terrain().findTerrainType(view::terrainCodeOf("TPLN"));
        ASSERT_GE(plain, 0);
        for (int y = 0; y < tiles; y += view::kBlockTiles)
            for (int x = 0; x < tiles; x += view::kBlockTiles) v->terrain().setMapBlock(x, y, plain);
    }

    // Reads one pixel of a layer as its raw 16-bit value, in the format of the display under test.
    uint16_t at(int slot, int x, int y) { return h.display.graphicPixel(slot, x, y); }

    // Objects of a side outside 0-6 are made neutral and given the side in their statistics.
    world::Unit* unitAt(int16_t side, int x, int y) {
        world::Unit* u = unit(side <= 6 ? side : world::kNeutralSide);
        EXPECT_NE(u, nullptr);
        // The side is set again after creation: for 9 or 12 the object was made as a neutral one,
        // and only its statistics carry the odd number that the drawing has to cope with.
        u->stats.side = side;
        u->figure->moveFigureTo(x, y);
        return u;
    }
    world::Building* buildingAt(const char* code, int16_t side, int x, int y) {
        world::Building* b = building(side <= 6 ? side : world::kNeutralSide);
        EXPECT_NE(b, nullptr);
        // The code decides which of the test types, and so which footprint, the building has.
        b->figure->code = rules::makeTypeCode(code);
        b->stats.player = side;
        b->figure->moveFigureTo(x, y);
        return b;
    }

    platform::ManualClock clock;
    TerrainHarness h;
    const FormatColours* colours = nullptr;

private:
    std::vector<rules::BuildingType> savedBuildings_;
    uint16_t savedBuildingCount_ = 0;
};

TEST_P(Minimap, DrawsBeforeOpeningFailAndNoChunkIsWritten) {
    EXPECT_FALSE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    // The terrain switched off counts as success even with the minimap closed, while the same call
    // switched on fails.
    EXPECT_TRUE(view::drawMinimapTerrain(false, -1, -1, -1, -1));  // off: nothing to do
    EXPECT_FALSE(view::drawMinimapViewBox(0, 0));
    EXPECT_FALSE(view::drawMinimapUnits());
    EXPECT_FALSE(view::drawMinimapBuildings(false));
    EXPECT_FALSE(view::drawMinimapFeatureIcons());
    EXPECT_FALSE(view::drawMinimapHiddenMap());
    EXPECT_FALSE(view::drawMinimapFogOfWar());
    EXPECT_FALSE(view::drawMinimapMarkerSprites());
    EXPECT_FALSE(view::drawMinimapColourMarkers());

    const std::string path = h.display.folder / "Thumb.bin";
    platform::File file;
    ASSERT_TRUE(file.open(path, platform::Access::ReadWrite, platform::Share::None, platform::Disposition::CreateAlways));
    EXPECT_FALSE(view::writeMinimapThumbnail(file));
    // The refusal comes before the first byte, so a failed call leaves the file empty.
    EXPECT_EQ(file.size(), 0);

    // A size class outside 0-7 is refused before anything is loaded.
    for (int sizeClass : {-1, 8, 1000}) {
        EXPECT_FALSE(view::openMinimap(sizeClass, 0, 0)) << sizeClass;
        EXPECT_FALSE(h.display.display->graphicSlot(view::kMinimapTerrainSlot)->loaded);
    }
    // Open, closed again: the draws fail once more and the slots are unloaded.
    makeMap(128);
    ASSERT_TRUE(view::openMinimap(1, 10, 20));
    // The size class and position of a second opening are ignored: the map stays at the 128 tiles
    // of class 1 and does not become the 512 of class 7.
    EXPECT_TRUE(view::openMinimap(7, 0, 0));  // already open: unchanged
    EXPECT_EQ(view::minimapState().tiles, 128);
    EXPECT_TRUE(view::drawMinimapUnits());
    // A layer that cannot be locked: false, and the layer is left as it was.
    unitAt(1, 5, 5);
    // Holding the lock here makes the one inside the drawing fail. The drawing above had left the
    // layer blank, so the pixel at 5, 5 still being the key shows that the unit was not drawn.
    ASSERT_NE(h.display.display->lockGraphic(view::kMinimapUnitsSlot, nullptr, nullptr), nullptr);
    EXPECT_FALSE(view::drawMinimapUnits());
    h.display.display->unlockGraphic(view::kMinimapUnitsSlot);
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 5, 5), colours->key);
    EXPECT_TRUE(view::closeMinimap());
    EXPECT_FALSE(view::drawMinimapUnits());
    EXPECT_FALSE(h.display.display->graphicSlot(view::kMinimapBaseSlot)->loaded);
}

TEST_P(Minimap, MarksAreMovedBackInsideTheLayer) {
    struct Case {
        const char* what;
        int sizeClass, tileX, tileY;
        const char* building;  // null: a unit
        int pixelX, pixelY, size;
    };
    // A tile is scaled by 128 / tiles and then moved back so that the mark fits. On the 512 map,
    // tile 511 gives pixel 127, and a 2 x 2 mark moves to 126. On the 192 map, tile 2, 3 gives
    // pixel 1, 2. A 4 x 4 mark on tile 127 begins at 124.
    const Case cases[] = {
        {"unit on the last column", 1, 127, 5, nullptr, 126, 5, 2},
        {"unit on the last row", 1, 7, 127, nullptr, 7, 126, 2},
        {"unit at the origin", 1, 0, 0, nullptr, 0, 0, 2},
        {"4 x 4 mark on the last column", 1, 127, 9, "BFOU", 124, 9, 4},
        {"larger footprints take 4 x 4", 1, 126, 126, "BSIX", 124, 124, 4},
        {"2 x 2 mark", 1, 127, 3, "BTWO", 126, 3, 2},
        {"footprint 3 takes 2 x 2", 1, 40, 127, "BTRI", 40, 126, 2},
        {"single pixel on the edge", 1, 127, 127, "BONE", 127, 127, 1},
        {"unit on a 192 map's unsampled column", 2, 2, 3, nullptr, 1, 2, 2},
        {"unit on a 64 map", 0, 63, 10, nullptr, 126, 20, 2},
        {"unit on a 512 map", 7, 511, 100, nullptr, 126, 25, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the minimap anew with its own size class, since an open minimap would
        // keep the class of the case before.
        ASSERT_TRUE(view::openMinimap(c.sizeClass, 0, 0));
        world::Figure* figure =
            c.building ? buildingAt(c.building, 1, c.tileX, c.tileY)->figure : unitAt(1, c.tileX, c.tileY)->figure;
        const int slot = c.building ? view::kMinimapBuildingsSlot : view::kMinimapUnitsSlot;
        ASSERT_TRUE(c.building ? view::drawMinimapBuildings(false) : view::drawMinimapUnits());
        for (int dy = 0; dy < c.size; ++dy)
            for (int dx = 0; dx < c.size; ++dx) EXPECT_EQ(at(slot, c.pixelX + dx, c.pixelY + dy), colours->side[1]) << dx << "," << dy;
        // The pixels just outside the mark stay the blank overlay.
        if (c.pixelX > 0) {
            EXPECT_EQ(at(slot, c.pixelX - 1, c.pixelY), colours->key);
        }
        if (c.pixelY > 0) {
            EXPECT_EQ(at(slot, c.pixelX, c.pixelY - 1), colours->key);
        }
        // A mark that ends on column 127 has no pixel to its right inside the layer, so there is
        // nothing to compare.
        if (c.pixelX + c.size < 128) {
            EXPECT_EQ(at(slot, c.pixelX + c.size, c.pixelY), colours->key);
        }
        // The object is removed so that its mark cannot appear in the next case, where the pixels
        // around the mark must be blank.
        figure->removeFigure();
        ASSERT_TRUE(view::closeMinimap());
    }
    // Skipped, the buildings layer is left alone.
    EXPECT_TRUE(view::drawMinimapBuildings(true));
}

TEST_P(Minimap, TheViewBoxStaysInsideWithItsRightEdgeAtColumn126) {
    makeMap(128);
    ASSERT_TRUE(view::openMinimap(1, 0, 0));  // 800 wide screen, 128 tiles: 25 x 19
    const view::MinimapState& state = view::minimapState();
    ASSERT_EQ(state.boxWidth, 25);
    ASSERT_EQ(state.boxHeight, 19);
    struct Case {
        int centreX, centreY, left, top;
    };
    // The box begins half its size before the centre, 64 - 25 / 2 = 52, and is then kept inside
    // the layer. At 127 the left edge is held at 102, which puts the right edge at 126 and leaves
    // the last column free; at 5 the start would be negative and becomes 0.
    const Case cases[] = {{0, 0, 0, 0}, {127, 127, 127 - 25, 127 - 19}, {64, 40, 64 - 12, 40 - 9}, {5, 120, 0, 127 - 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centreX) + "," + std::to_string(c.centreY));
        ASSERT_TRUE(view::drawMinimapViewBox(c.centreX, c.centreY));
        // The edges belong to the box: 25 columns run from left to left + 24, and 19 rows from top
        // to top + 18.
        const int right = c.left + 24, bottom = c.top + 18;
        for (int x = c.left; x <= right; ++x) {
            EXPECT_EQ(at(view::kMinimapViewBoxSlot, x, c.top), colours->viewBox);
            EXPECT_EQ(at(view::kMinimapViewBoxSlot, x, bottom), colours->viewBox);
        }
        for (int y = c.top; y <= bottom; ++y) {
            EXPECT_EQ(at(view::kMinimapViewBoxSlot, c.left, y), colours->viewBox);
            EXPECT_EQ(at(view::kMinimapViewBoxSlot, right, y), colours->viewBox);
        }
        // Only the outline is drawn. The pixel inside the corner and the one beyond the right edge
        // stay transparent, also after the box of the case before, so each drawing clears the
        // layer first.
        EXPECT_EQ(at(view::kMinimapViewBoxSlot, c.left + 1, c.top + 1), colours->key);
        EXPECT_EQ(at(view::kMinimapViewBoxSlot, right + 1, c.top), colours->key);
        EXPECT_LE(right, 126);
    }
}

// The demo installation's catalogue carries the minimap's graphics: the blank overlay is the
// colour key, the icon strips have icons on it.
TEST_P(Minimap, TheDemoCatalogueHoldsTheMinimapGraphics) {
    testsupport::TempFolder install;
    ASSERT_TRUE(datakit::writeDemoGraphics(install.path()));
    core::ArchiveManager archives;
    ASSERT_TRUE(archives.initArchiveManager());
    ASSERT_GE(archives.openArchive((install / "Assets/Graphixs.xcr").c_str(), false, true), 0);
    // The test's display makes way for one over the demo catalogue.
    h.display.display.reset();
    h.display.display = std::make_unique<gfx::Display>();
    gfx::Display& demo = *h.display.display;
    const std::string catalogue = install / "Orm4Gfx35.xcg";
    gfx::DisplayOpenParams params;
    params.catalogue = catalogue.c_str();
    params.mode = 1;
    params.archives = &archives;
    params.cacheBudget = 18000000;
    params.windowClass = "MinimapDemo";
    params.title = "Minimap demo";
    ASSERT_TRUE(demo.openDisplay(params)) << demo.lastError << " " << demo.errorDetail;
    demo.stopPresentThread();
    // The global pointer still refers to the display just destroyed and must be moved to the new
    // one before the minimap is opened.
    core::appGlobals().display = &demo;
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapUnits());
    // There are no units, so the middle of the layer shows the blank overlay itself.
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 64, 64), colours->key);
    // The large strip is 110 x 8, eleven icons of 10 x 8; the small one is 40 x 5, eight icons of
    // 5 x 5. The corner must be transparent and the middle must not, which tells a real strip from
    // a blank surface.
    for (const auto& [slot, width, height] : {std::tuple{view::kMinimapLargeIconSlot, 110, 8}, {view::kMinimapSmallIconSlot, 40, 5}}) {
        int w = 0, hgt = 0;
        ASSERT_TRUE(demo.graphicSize(slot, w, hgt));
        EXPECT_EQ(w, width);
        EXPECT_EQ(hgt, height);
        EXPECT_EQ(at(slot, 0, 0), colours->key);
        EXPECT_NE(at(slot, width / 2, height / 2), colours->key);
    }
    for (int slot : {view::kMinimapThumbnailSlot, view::kMinimapOwnerSlot, view::kMinimapOwnerSlot2}) {
        int w = 0, hgt = 0;
        EXPECT_TRUE(demo.graphicSize(slot, w, hgt));
        EXPECT_EQ(w, 128);
    }
    ASSERT_TRUE(view::closeMinimap());
    // The display was opened with a pointer to the archives of this test, so it has to go before
    // they do at the end of the function. The global pointer is cleared so that TearDown does not
    // find the old one.
    h.display.display.reset();
    core::appGlobals().display = nullptr;
}

TEST(MinimapTables, ViewBoxByScreenWidthAndMapSize) {
    struct Case {
        bool earlier;
        int screenWidth, tiles, width, height;
    };
    // On an 800 screen a 512 map has a box of 6 x 4 in the current revision. The earlier one has
    // no entry of its own for that size and gives the 12 x 9 of a 256 map.
    const Case cases[] = {
        {false, 1600, 64, 100, 82}, {false, 1600, 384, 16, 13}, {false, 1280, 128, 40, 32}, {false, 1280, 384, 15, 10},
        {false, 1024, 192, 21, 17}, {false, 1024, 320, 13, 10}, {false, 800, 256, 12, 9},    {false, 640, 64, 50, 38},
        {false, 1600, 448, 12, 10}, {false, 1280, 512, 10, 8},  {false, 800, 512, 6, 4},
        // The earlier revision: 64, 128 and 192 only; everything else takes the column for 256.
        {true, 1600, 192, 33, 26},  {true, 1600, 320, 25, 20},  {true, 1024, 384, 16, 13},  {true, 800, 512, 12, 9},
    };
    for (const Case& c : cases) {
        // The revision is global and is read when the size is asked for, so it is set before each
        // lookup.
        core::setRevision(c.earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        int width = 0, height = 0;
        view::minimapViewBoxSize(c.screenWidth, c.tiles, width, height);
        EXPECT_EQ(width, c.width) << c.screenWidth << " " << c.tiles << (c.earlier ? " earlier" : "");
        EXPECT_EQ(height, c.height) << c.screenWidth << " " << c.tiles << (c.earlier ? " earlier" : "");
    }
    // The last cases leave the earlier revision set, and no fixture cleans up after a plain test.
    core::setRevision(core::RevisionId::Current);
}

TEST(MinimapTables, SizeClassesAndSampling) {
    // The revisions differ in classes 4 and 5 alone: 384 then 320 here, 320 then 384 in the
    // earlier one. A class number therefore means nothing without its revision.
    const int current[] = {64, 128, 192, 256, 384, 320, 448, 512};
    const int earlier[] = {64, 128, 192, 256, 320, 384, 448, 512};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(view::minimapTilesOfClass(c), current[c]);
    core::setRevision(core::RevisionId::Earlier);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(view::minimapTilesOfClass(c), earlier[c]);
    core::setRevision(core::RevisionId::Current);
    // A class past the last gives 0 tiles, which is how a caller can tell that it does not exist.
    EXPECT_EQ(view::minimapTilesOfClass(8), 0);

    // The tiles shown by pixels 0-5 of the sampling layers.
    struct Case {
        int tiles;
        int shown[6];
    };
    // A 192 map steps one and a half tiles a pixel, rounded down: 0, 1, 3, 4. A 320 map steps two
    // and a half, rounded up: 0, 3, 5, 8. For 448 there is no sampling, and the answer is -1.
    const Case cases[] = {
        {64, {0, 0, 1, 1, 2, 2}},  {128, {0, 1, 2, 3, 4, 5}},   {192, {0, 1, 3, 4, 6, 7}},   {256, {0, 2, 4, 6, 8, 10}},
        {320, {0, 3, 5, 8, 10, 13}}, {384, {0, 3, 6, 9, 12, 15}}, {512, {0, 4, 8, 12, 16, 20}}, {448, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        for (int p = 0; p < 6; ++p) EXPECT_EQ(view::minimapSampledTile(c.tiles, p), c.shown[p]) << c.tiles << " pixel " << p;
    // The last pixel shows a tile of the map.
    for (int tiles : {64, 128, 192, 256, 320, 384, 512}) EXPECT_LT(view::minimapSampledTile(tiles, 127), tiles);
}

TEST_P(Minimap, TerrainAveragesEachTileInFiveBitComponents) {
    makeMap(128);
    view::GameView& v = *view::gameView();
    // The block from tile 20 to 29 gets the small picture. Its tile 9, 9 would begin at pixel 288,
    // 216, outside the 200 x 100 that exist.
    v.terrain().setMapBlock(20, 0, v.terrain().findTerrainType(view::terrainCodeOf("TSML")));
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    struct Case {
        const char* what;
        int x, y;
        uint16_t rgb565, rgb555;
    };
    // Averages are made with 5 bits a component, so full green in the 565 format is 62 and not 63,
    // which gives 0x07C0. Half red is 31 * 16 / 32 = 15 with the fraction dropped. A tile with no
    // pixels of its own comes out as 0xFFFF.
    const Case cases[] = {
        {"green: the sixth green bit is dropped", 0, 0, 0x07C0, 0x83E0},
        {"half red, half black: 31 x 16 / 32", 1, 0, 15 << 11, 0x8000 | 15 << 10},
        {"a tileset smaller than the tile's rectangle", 29, 9, 0xFFFF, 0xFFFF},
        {"the same tile of the next block", 10, 0, 0x07C0, 0x83E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t expected = h.rgb555 ? c.rgb555 : c.rgb565;
        EXPECT_EQ(view::minimapTileColour(c.x, c.y), expected);
        // The layer and the function that gives a single tile's colour have to agree; other tests
        // rely on that function for their expected values.
        EXPECT_EQ(at(view::kMinimapTerrainSlot, c.x, c.y), expected);
    }
    // A rectangle redraws its own tiles only.
    h.display.fillGraphic(view::kMinimapTerrainSlot, 0x1234);
    // The numbers are a start and a size: two columns and one row from 1, 0. Columns 0 and 3 and
    // the row below keep the fill.
    ASSERT_TRUE(view::drawMinimapTerrain(true, 1, 0, 2, 1));
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 0, 0), 0x1234);
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 1, 0), h.rgb555 ? 0x8000 | 15 << 10 : 15 << 11);
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 2, 0), view::minimapTileColour(2, 0));
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 3, 0), 0x1234);
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 1, 1), 0x1234);
}

TEST_P(Minimap, A192MapDropsEveryThirdTileButPlotsUnitsThere) {
    makeMap(192);
    // The unit stands on column 2, a column the terrain of a 192 map leaves out.
    unitAt(2, 2, 0);
    ASSERT_TRUE(view::openMinimap(2, 0, 0));
    ASSERT_TRUE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    ASSERT_TRUE(view::drawMinimapUnits());
    // The tiles of a block's row have colours of their own; pixels 0-3 show tiles 0, 1, 3, 4.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) ASSERT_NE(view::minimapTileColour(a, 1), view::minimapTileColour(b, 1));
    // The terrain picks tiles by the sampling, while units are placed by scaling their own
    // position. Both are checked on the same map because they need not meet on the same pixel.
    const int shown[] = {0, 1, 3, 4};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(at(view::kMinimapTerrainSlot, p, 1), view::minimapTileColour(shown[p], 1)) << p;
    // Pixels 0-6 show the first block's columns 0, 1, 3, 4, 6, 7, 9: none shows column 2.
    for (int p = 0; p < 7; ++p) EXPECT_NE(at(view::kMinimapTerrainSlot, p, 1), view::minimapTileColour(2, 1)) << p;
    // The unit on tile 2 lies at 2 * 128 / 192 = 1.
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 1, 0), colours->side[2]);
    // The mark is moved to pixel 1 and not to 0, so the pixel before it stays transparent.
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 0, 0), colours->key);
}

TEST_P(Minimap, ABuildingCapturedUnseenKeepsTheColourLastSeen) {
    makeMap(128);
    view::FogMap* fog = view::createFogMap(1, 0);
    ASSERT_NE(fog, nullptr);
    // The tile is made visible in both sets of cells, the shown and the live one, so the result
    // does not depend on which of them the drawing reads.
    fog->shownCellRef(10, 10).visible = 1;
    fog->liveCellRef(10, 10).visible = 1;
    world::Building* seen = buildingAt("BTWO", 1, 10, 10);
    world::Building* never = buildingAt("BTWO", 3, 50, 50);
    world::Building* own = buildingAt("BTWO", 0, 80, 80);
    for (world::Building* b : {seen, never, own}) b->figure->seen = b->figure->everSeen = 0;  // seen through its tile
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    // This drawing does more than paint: for a building that is seen it also records the owner's
    // side, and later drawings use that record while the building is out of sight.
    ASSERT_TRUE(view::drawMinimapBuildings(false));
    EXPECT_EQ(at(view::kMinimapBuildingsSlot, 10, 10), colours->side[1]);
    EXPECT_EQ(at(view::kMinimapBuildingsSlot, 50, 50), colours->key);  // never seen: not drawn
    // Being one's own is no exception: without having been seen, the building is not drawn,
    // although its recorded side is 0.
    EXPECT_EQ(at(view::kMinimapBuildingsSlot, 80, 80), colours->key);   // own but never seen
    EXPECT_EQ(own->shownSide, 0);

    // Captured by side 2 while no one of the local side sees it: still side 1's colour.
    fog->shownCellRef(10, 10).visible = 0;
    // The owner changes with the tile out of sight, so the drawing has to go by the recorded side
    // 1 and not by the current owner.
    seen->stats.player = 2;
    ASSERT_TRUE(view::drawMinimapBuildings(false));
    EXPECT_EQ(at(view::kMinimapBuildingsSlot, 10, 10), colours->side[1]);
    // The sight pass marks it: the new owner's colour.
    seen->figure->seen = 1;
    // Either kind of sight is enough. The tile is still not visible, but the figure's own flag
    // lets the record follow the new owner.
    ASSERT_TRUE(view::drawMinimapBuildings(false));
    EXPECT_EQ(at(view::kMinimapBuildingsSlot, 10, 10), colours->side[2]);
}

TEST_P(Minimap, ResourceQuestNamedAndNeutralColours) {
    makeMap(128);
    struct Resource {
        int16_t rates[4];
        int kind;
    };
    // The kind is the first rate above zero in the order 0, 2, 1, 3 and not in plain order: with
    // rates 0, 3, 4, 5 it is 2, and only without rate 2 does rate 1 count.
    const Resource resources[] = {{{2, 3, 4, 5}, 0}, {{0, 3, 4, 5}, 2}, {{0, 3, 0, 5}, 1}, {{0, 0, 0, 5}, 3}};
    for (int i = 0; i < 4; ++i) {
        world::Building* b = buildingAt("BONE", 1, 10 * i, 0);
        std::copy(std::begin(resources[i].rates), std::end(resources[i].rates), b->stats.resourceRate);
    }
    world::Building* quest = buildingAt("BONE", 6, 60, 0);
    // A quest site has a colour of its own in place of the neutral side's, and its mark reaches at
    // least to pixel 63, 3.
    quest->questSite = 1;
    world::Building* named = buildingAt("BTWO", 3, 70, 0);
    // A name of its own moves a building from the side colours to the named ones, still chosen by
    // its side, 3. The same goes for the named unit of side 5.
    std::strcpy(named->stats.customName, "Old Keep");
    // 9 lies outside the colours 0-6, so side 4's building must come out neutral instead of
    // reading past the table.
    game::playerHeader(4).colour = 9;  // not a colour: neutral
    buildingAt("BTWO", 4, 80, 0);
    buildingAt("BTWO", 6, 90, 0);
    buildingAt("BTWO", 12, 100, 0);  // a side outside 0-6
    world::Unit* hero = unitAt(5, 20, 20);
    std::strcpy(hero->stats.name, "Ardan");
    unitAt(9, 30, 30);

    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapBuildings(false));
    ASSERT_TRUE(view::drawMinimapUnits());
    const int slot = view::kMinimapBuildingsSlot;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint16_t plain = colours->side[1], resource = colours->resource[resources[i].kind];
        // Rows 0-3 begin with 3, 2, 1 and 0 pixels of the side's colour.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(at(slot, 10 * i + column, row), column < 3 - row ? plain : resource) << column << "," << row;
    }
    // The last pixel of a 4 x 4 mark from column 60: the building's footprint is a single tile, so
    // without the quest this pixel would be blank.
    EXPECT_EQ(at(slot, 63, 3), colours->quest);
    EXPECT_EQ(at(slot, 70, 0), colours->named[3]);
    EXPECT_EQ(at(slot, 80, 0), colours->side[6]);
    EXPECT_EQ(at(slot, 90, 0), colours->side[6]);
    EXPECT_EQ(at(slot, 100, 0), colours->side[6]);
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 20, 20), colours->named[5]);
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 30, 30), colours->side[6]);
}

TEST_P(Minimap, UnitsThatAreNotShown) {
    makeMap(128);
    // Whether a concealed unit is drawn depends on whose it is, so the local side is fixed before
    // the units are judged.
    game::controlState().localSide = 1;
    world::Unit* dead = unitAt(1, 0, 0);
    dead->lifeState = world::kLifeDead;
    world::Unit* inside = unitAt(1, 10, 0);
    inside->inside = 1;
    // Inside and concealed together is drawn for the local side, while inside alone is not.
    // Concealment must therefore be looked at before the unit's being inside.
    world::Unit* hiddenInside = unitAt(1, 20, 0);
    hiddenInside->inside = 1;
    hiddenInside->concealed = 1;
    // The same flag has opposite results by owner: an enemy's concealed unit is left out, the
    // local side's is drawn.
    world::Unit* hiddenEnemy = unitAt(2, 30, 0);
    hiddenEnemy->concealed = 1;
    world::Unit* hiddenOwn = unitAt(1, 40, 0);
    hiddenOwn->concealed = 1;
    // A creature's code makes no difference in the current revision; in the earlier one the same
    // code keeps a unit off the layer.
    unitAt(2, 50, 0)->figure->code = rules::makeTypeCode("ACCA");  // a creature
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapUnits());
    const int slot = view::kMinimapUnitsSlot;
    EXPECT_EQ(at(slot, 0, 0), colours->key);
    EXPECT_EQ(at(slot, 10, 0), colours->key);
    EXPECT_EQ(at(slot, 20, 0), colours->side[1]);
    EXPECT_EQ(at(slot, 30, 0), colours->key);
    EXPECT_EQ(at(slot, 40, 0), colours->side[1]);
    EXPECT_EQ(at(slot, 50, 0), colours->side[2]);
}

TEST_P(Minimap, TheEarlierRevision) {
    // The revision is set before the map and the minimap are made, because it decides what class 4
    // means when the minimap is opened. TearDown sets it back.
    core::setRevision(core::RevisionId::Earlier);
    makeMap(320);
    unitAt(2, 50, 0)->figure->code = rules::makeTypeCode("ACCA");  // creatures are not drawn
    unitAt(2, 60, 0);
    view::FogMap* fog = view::createFogMap(1, 1);
    ASSERT_NE(fog, nullptr);
    // Class 4 is 320 tiles here: the terrain is drawn, the masks are not.
    ASSERT_TRUE(view::openMinimap(4, 0, 0));
    EXPECT_EQ(view::minimapState().tiles, 320);
    EXPECT_EQ(view::minimapState().boxWidth, 12);  // the column for 256 on an 800 screen
    ASSERT_TRUE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    ASSERT_TRUE(view::drawMinimapHiddenMap());
    ASSERT_TRUE(view::drawMinimapFogOfWar());
    ASSERT_TRUE(view::drawMinimapUnits());
    // On a 320 map pixel 1 shows tile 3, as 2.5 is rounded up.
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 1, 1), view::minimapTileColour(3, 3));
    EXPECT_EQ(at(view::kMinimapHiddenMapSlot, 1, 1), colours->key);
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 1, 1), colours->key);
    // Scaled to the layer, tile 50 is pixel 20 and tile 60 is pixel 24. The second unit shows that
    // the layer was drawn and that the first was left out for its code.
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 50 * 128 / 320, 0), colours->key);
    EXPECT_EQ(at(view::kMinimapUnitsSlot, 60 * 128 / 320, 0), colours->side[2]);
    ASSERT_TRUE(view::closeMinimap());

    // Class 5 is 384 tiles: no terrain either.
    ASSERT_TRUE(view::openMinimap(5, 0, 0));
    EXPECT_EQ(view::minimapState().tiles, 384);
    // A fill the terrain would overwrite. It is still there after the drawing, which nevertheless
    // answers true: a map size that is not drawn is no failure.
    h.display.fillGraphic(view::kMinimapTerrainSlot, 0x1234);
    ASSERT_TRUE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    EXPECT_EQ(at(view::kMinimapTerrainSlot, 1, 1), 0x1234);
}

TEST_P(Minimap, TheMasksMarkUnexploredAndFoggedTiles) {
    makeMap(128);
    view::FogMap* fog = view::createFogMap(1, 1);
    ASSERT_NE(fog, nullptr);
    // Three bands: columns 0-31 are explored and visible, 32-63 explored but fogged, and from 64
    // on neither. The checks sit on both sides of each border.
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            fog->liveCellRef(x, y).explored = fog->shownCellRef(x, y).explored = x < 64 ? 1 : 0;
            fog->liveCellRef(x, y).visible = fog->shownCellRef(x, y).visible = x < 32 ? 1 : 0;
        }
    }
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    // The terrain has to come before the fog, which takes its grey from the terrain pixel under
    // it.
    ASSERT_TRUE(view::drawMinimapTerrain(true, -1, -1, -1, -1));
    ASSERT_TRUE(view::drawMinimapHiddenMap());
    ASSERT_TRUE(view::drawMinimapFogOfWar());
    // Unexplored tiles are black, which in the 555 format still has the top bit set.
    const uint16_t unexplored = h.rgb555 ? 0x8000 : 0x0000;
    EXPECT_EQ(at(view::kMinimapHiddenMapSlot, 63, 5), colours->key);
    EXPECT_EQ(at(view::kMinimapHiddenMapSlot, 64, 5), unexplored);
    const auto grey = view::sharedGreyShadeTable(h.rgb555);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 31, 5), colours->key);
    // The terrain's colour is the row of the table and the first column its grey shade. Column 100
    // gets it as well: a tile that is not visible is fogged whether or not it was explored.
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 32, 5), grey->entries[at(view::kMinimapTerrainSlot, 32, 5)][0]);
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 100, 7), grey->entries[at(view::kMinimapTerrainSlot, 100, 7)][0]);

    // Without a grey table the fogged pixels stay transparent.
    view::minimapState().greyShades.reset();
    // The missing table is no failure. The drawing clears the layer, so the grey of the drawing
    // before does not remain either.
    ASSERT_TRUE(view::drawMinimapFogOfWar());
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 32, 5), colours->key);
    EXPECT_EQ(at(view::kMinimapFogOfWarSlot, 100, 7), colours->key);
}

TEST_P(Minimap, TheThumbnailChunkHoldsBlueGreenRedBytes) {
    makeMap(128);
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    // The terrain in one colour per row, one feature icon pixel over it.
    struct Pixel {
        uint16_t rgb565, rgb555;
        uint8_t blue, green565, green555, red;
    };
    // Components are widened by shifting: 5 bits times 8, 6 bits times 4. Full green is 63 * 4 =
    // 0xFC in one format and 31 * 8 = 0xF8 in the other, so full values never reach 0xFF.
    const Pixel rows[] = {
        {0x07E0, 0x83E0, 0x00, 0xFC, 0xF8, 0x00},  // green: G6 x 4 or G5 x 8
        {0xF800, 0xFC00, 0x00, 0x00, 0x00, 0xF8},
        {0x001F, 0x801F, 0xF8, 0x00, 0x00, 0x00},
        {0x0841, 0x8421, 0x08, 0x08, 0x08, 0x08},  // 1, 2 (1), 1
        {0xFFFF, 0xFFFF, 0xF8, 0xFC, 0xF8, 0xF8},
    };
    {
        gfx::Display& d = *h.display.display;
        int pitch = 0;
        uint16_t* terrain = d.lockGraphic(view::kMinimapTerrainSlot, nullptr, &pitch);
        ASSERT_NE(terrain, nullptr);
        for (int y = 0; y < 128; ++y) {
            // The pitch counts bytes, and on a padded device it is more than the 256 bytes of 128
            // pixels. Adding it to a 16-bit pointer would step twice as far.
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(terrain) + y * pitch);
            const Pixel& p = rows[y % 5];
            for (int x = 0; x < 128; ++x) row[x] = h.rgb555 ? p.rgb555 : p.rgb565;
        }
        d.unlockGraphic(view::kMinimapTerrainSlot);
        // This drawing clears the layer, so it has to come before the single pixel is set by hand,
        // which it would wipe out.
        ASSERT_TRUE(view::drawMinimapFeatureIcons());  // no features: the blank overlay
        uint16_t* icons = d.lockGraphic(view::kMinimapFeaturesSlot, nullptr, &pitch);
        ASSERT_NE(icons, nullptr);
        reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(icons) + 127 * pitch)[127] = h.rgb555 ? 0xFC00 : 0xF800;
        d.unlockGraphic(view::kMinimapFeaturesSlot);
    }
    const std::string path = h.display.folder / "Thumb.bin";
    {
        // The file lives in a block of its own, so it is closed before its contents are read back.
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
        ASSERT_TRUE(view::writeMinimapThumbnail(file));
    }
    const std::string bytes = h.display.folder.read("Thumb.bin");
    // 8 bytes of head and 128 * 128 * 3 = 49152 bytes of pixels.
    ASSERT_EQ(bytes.size(), 49160u);
    // After the four letters comes the size of the whole chunk, head included, with the low byte
    // first: 0xC008 is 49160.
    const uint8_t head[] = {'S', 'M', '2', '4', 0x08, 0xC0, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes.data(), head, 8), 0);
    // Rows follow each other without padding, three bytes a pixel after the head, whatever the
    // pitch of the surface was.
    const auto byteAt = [&](int x, int y, int k) { return static_cast<uint8_t>(bytes[8 + (static_cast<size_t>(y) * 128 + x) * 3 + k]); };
    for (int y = 0; y < 5; ++y) {
        SCOPED_TRACE(y);
        const Pixel& p = rows[y];
        EXPECT_EQ(byteAt(5, y, 0), p.blue);
        EXPECT_EQ(byteAt(5, y, 1), h.rgb555 ? p.green555 : p.green565);
        EXPECT_EQ(byteAt(5, y, 2), p.red);
    }
    // The icon pixel over the terrain's last pixel (row 127 is row 2 of the five: blue).
    EXPECT_EQ(byteAt(127, 127, 0), 0x00);
    EXPECT_EQ(byteAt(127, 127, 2), 0xF8);
    // The neighbour keeps the terrain's blue, since the key around the icon pixel lets the terrain
    // through.
    EXPECT_EQ(byteAt(126, 127, 0), 0xF8);

    // A file that takes no writes: false.
    platform::File readOnly;
    ASSERT_TRUE(readOnly.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
    EXPECT_FALSE(view::writeMinimapThumbnail(readOnly));

    // A scratch image that cannot be locked: nothing is written, and the answer is false.
    platform::File other;
    ASSERT_TRUE(other.open(h.display.folder / "Other.bin", platform::Access::Write, platform::Share::None,
                           platform::Disposition::CreateAlways));
    // The thumbnail is put together in this scratch image. With the lock held here that cannot
    // happen, and the file must not have received even its head.
    ASSERT_NE(h.display.display->lockGraphic(view::kMinimapThumbnailSlot, nullptr, nullptr), nullptr);
    EXPECT_FALSE(view::writeMinimapThumbnail(other));
    EXPECT_EQ(other.size(), 0);
    h.display.display->unlockGraphic(view::kMinimapThumbnailSlot);
}

TEST_P(Minimap, MarkDirtyAsksForTheScreenRectangle) {
    makeMap(128);
    gfx::Display& d = *h.display.display;
    // Looks for exactly this rectangle among those asked for, since opening the minimap or the
    // display may have asked for others.
    const auto asked = [&] {
        for (int i = 0; i < d.dirtyCount(); ++i) {
            const gfx::ScreenRect& r = d.dirtyRect(i);
            if (r.x == 600 && r.y == 400 && r.width == 128 && r.height == 128) return true;
        }
        return false;
    };
    view::markMinimapDirty();  // closed: nothing
    EXPECT_FALSE(asked());
    // The second and third arguments are the minimap's place on the screen; its size is always the
    // layer's 128 x 128.
    ASSERT_TRUE(view::openMinimap(1, 600, 400));
    view::markMinimapDirty();
    EXPECT_TRUE(asked());
}

// Feature types with minimap icons from a feature pack of the installation.
class MinimapFeatures : public Minimap {
protected:
    void SetUp() override {
        Minimap::SetUp();
        const rules::TypeTables& tables = rules::typeTables();
        // The feature table is global like the building table, and it is about to be loaded anew,
        // so its rows are kept first.
        savedFeatures_.assign(tables.features, tables.features + rules::kFeatureTypeRows);
        savedFeatureCount_ = tables.featureCount;
        rules::FeatureType type;
        type.footprint = datakit::solidFootprint(1, 1);
        const std::vector<uint8_t> record = datakit::featureTypeBytes(type);
        std::vector<datakit::FeatureItem> items;
        std::vector<datakit::ArchiveEntrySource> entries;
        // The types share one record with a 1 x 1 footprint and differ only in code and icon. Each
        // code needs both its entry in the archive and its item in the pack's list.
        for (const auto& [code, icon] : kIcons) {
            items.push_back({code, code, 100, 0, icon});
            entries.push_back(gfxtest::DisplayHarness::entry(std::string(code) + ".FEA", record));
        }
        h.display.folder.makeFolder("Assets/Features");
        ASSERT_TRUE(datakit::writeArchive(h.display.folder / "Assets/Features/Icons.xcr", entries));
        h.display.folder.write("Assets/Features/Icons.en", datakit::featurePackXml("icons", items));
        ASSERT_GE(h.display.archives.openArchive("Assets\\Features\\Icons.xcr", false, true), 0);
        // The answer is two more than the five types of the pack.
        ASSERT_EQ(rules::loadFeatureTable(), static_cast<int>(std::size(kIcons)) + 2);
    }
    void TearDown() override {
        // Without the pack the feature list is empty again.
        std::remove((h.display.folder / "Assets/Features/Icons.en").c_str());
        // Loading again with the list gone empties the table. The saved rows are copied back
        // afterwards, as this load would overwrite them.
        rules::loadFeatureTable();
        gfx::mainSpriteSet().freeSpriteSet();
        rules::TypeTables& tables = rules::typeTables();
        std::copy(savedFeatures_.begin(), savedFeatures_.end(), tables.features);
        tables.featureCount = savedFeatureCount_;
        Minimap::TearDown();
    }

    // Features belong to the neutral side here; their icon follows from the code through the
    // feature table.
    world::Figure* featureAt(const char* code, int x, int y) {
        world::Feature* f = feature(world::kNeutralSide);
        EXPECT_NE(f, nullptr);
        f->figure->code = rules::makeTypeCode(code);
        f->figure->moveFigureTo(x, y);
        return f->figure;
    }
    world::Figure* spriteAt(const char* code, int x, int y) {
        world::EditorSprite* sprite = pool().spawnEditorSprite();
        EXPECT_NE(sprite, nullptr);
        // A marker sprite has no table entry: the letters of its code alone decide what the
        // minimap shows for it.
        sprite->code = rules::makeTypeCode(code);
        sprite->moveFigureTo(x, y);
        return sprite;
    }

    // Icons 1-8 fill the small strip and 10-20 the large one. 9 and 21 lie just outside and have
    // no picture; 1, 3 and 12 are ordinary ones.
    static constexpr std::pair<const char*, int> kIcons[] = {{"FSML", 3}, {"FLRG", 12}, {"FNIN", 9}, {"FBIG", 21}, {"FONE", 1}};

private:
    std::vector<rules::FeatureType> savedFeatures_;
    uint16_t savedFeatureCount_ = 0;
};

TEST_P(MinimapFeatures, IconsComeFromTheirStripsAndAreCutBeforeColumnAndRow127) {
    // Checked first, so that a table that was not loaded properly is not taken for a fault in the
    // drawing.
    ASSERT_EQ(rules::featureIconOfCode(rules::makeTypeCode("FLRG")), 12);
    struct Case {
        const char* what;
        const char* code;
        int tileX, tileY;
        int strip, sx, sy, width, height;  // the part of the strip copied to the tile's pixel
    };
    // Icon 12 is the third of the large strip and begins at 20. At column 125 only 125 and 126 are
    // free, so 2 of its 10 columns are copied, and they come from the right: 20 + 8 = 28. Icon 3
    // on row 124 has 3 rows left and starts at row 5 - 3 = 2 of the strip.
    const Case cases[] = {
        {"a 5 x 5 icon", "FSML", 10, 10, view::kMinimapSmallIconSlot, 10, 0, 5, 5},
        {"icon 1", "FONE", 30, 10, view::kMinimapSmallIconSlot, 0, 0, 5, 5},
        {"a 10 x 8 icon", "FLRG", 40, 10, view::kMinimapLargeIconSlot, 20, 0, 10, 8},
        {"cut at the right: its right part", "FLRG", 125, 40, view::kMinimapLargeIconSlot, 28, 0, 2, 8},
        {"cut at the bottom: its bottom part", "FSML", 60, 124, view::kMinimapSmallIconSlot, 10, 2, 5, 3},
    };
    for (const Case& c : cases) featureAt(c.code, c.tileX, c.tileY);
    featureAt("FNIN", 80, 80);  // icon 9: none
    featureAt("FBIG", 90, 90);  // icon 21: none
    featureAt("FSML", 100, 127);  // nothing of it before row 127
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapFeatureIcons());
    const int slot = view::kMinimapFeaturesSlot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int shown = 0;
        for (int dy = 0; dy < c.height; ++dy) {
            for (int dx = 0; dx < c.width; ++dx) {
                const uint16_t icon = at(c.strip, c.sx + dx, c.sy + dy);
                // Transparent pixels match as well, so equal pixels alone prove little. The count
                // makes sure that some of the icon was really visible.
                shown += icon != colours->key;
                EXPECT_EQ(at(slot, c.tileX + dx, c.tileY + dy), icon) << dx << "," << dy;
            }
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(at(slot, c.tileX + c.width, c.tileY), colours->key);
    }
    // The last column and row stay blank along their whole length, whatever lies next to them.
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(at(slot, 127, i), colours->key);
        EXPECT_EQ(at(slot, i, 127), colours->key);
    }
    // Ten pixels, five across and two down, from the tile of each feature whose icon number has no
    // picture.
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(at(slot, 80 + d % 5, 80 + d / 5), colours->key);
        EXPECT_EQ(at(slot, 90 + d % 5, 90 + d / 5), colours->key);
    }
}

TEST_P(MinimapFeatures, EditorMarkersBySpriteCode) {
    // The two layers read the code differently: the first three letters EEE give a marker sprite,
    // the last letter a colour. So EEER appears on both layers, EEEQ only as a sprite and EEXK
    // only as a colour.
    spriteAt("EEER", 127, 0);   // a marker sprite, and red
    spriteAt("XYZb", 20, 20);   // a colour marker only (small letters count)
    spriteAt("EEEQ", 40, 40);   // a marker sprite only
    spriteAt("EEXK", 60, 60);   // black
    spriteAt("AAAY", 80, 127);  // yellow, moved up to row 124
    ASSERT_TRUE(view::openMinimap(1, 0, 0));
    ASSERT_TRUE(view::drawMinimapMarkerSprites());
    ASSERT_TRUE(view::drawMinimapColourMarkers());
    const uint16_t marker = h.rgb555 ? 0xB19F : 0x633F;
    const int sprites = view::kMinimapMarkerSpritesSlot, markers = view::kMinimapColourMarkersSlot;
    struct Case {
        int x, y;
        uint16_t sprite, colour;
    };
    // Marks are 4 x 4 and moved back inside: column 127 becomes 124, so 124, 0 and 127, 3 are
    // opposite corners of one mark, and 123, 0 just beside it is blank. The last letters R, B, K
    // and Y give side colours 0, 1, 4 and 5.
    const Case cases[] = {
        {124, 0, marker, colours->side[0]},      {127, 3, marker, colours->side[0]},
        {20, 20, colours->key, colours->side[1]}, {40, 40, marker, colours->key},
        {60, 60, colours->key, colours->side[4]}, {80, 124, colours->key, colours->side[5]},
        {83, 127, colours->key, colours->side[5]}, {123, 0, colours->key, colours->key},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(sprites, c.x, c.y), c.sprite) << c.x << "," << c.y;
        EXPECT_EQ(at(markers, c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

// Deriving from the other fixture does not bring its instantiation along, so each of the two needs
// its own.
INSTANTIATE_TEST_SUITE_P(Formats, MinimapFeatures, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

INSTANTIATE_TEST_SUITE_P(Formats, Minimap, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
