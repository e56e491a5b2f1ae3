#pragma once
// Terrain test fixtures: an installation folder (the working folder) holding terrain packs of
// procedural types written by datakit, the archive manager that the program reaches through its
// globals, a display in the test's pixel format when a test draws, and a game view over them.
#include "core/app_globals.h"
#include "datakit/archive_writer.h"
#include "datakit/pack_writer.h"
#include "datakit/terrain_writer.h"
#include "frontend/loading_screen.h"
#include "game/game_rules_state.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "gfx/sprite_set.h"
#include "view/game_view.h"
#include "view/render_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace terraintest {

// A terrain type of a test pack: its record and its tileset (procedural unless `picture` is set).
struct PackType {
    datakit::TerrainTypeData typeData;
    int pictureFrames = 1;
    int first = 0;    // the procedural picture's first palette index
    int variant = 0;  // its colour table
    bool ownPalette = false;
    bool fit = false, useInFit = false, big = false;
    std::string edge = "0,0,0,0,0,0,0,0";
    std::vector<uint8_t> picture;  // when not empty, the ".BMP" entry as it stands
};

// Tile (x, y) of every test type: height x * 10 + y, kind x, walkable y odd.
inline datakit::TerrainTypeData testTypeData(const std::string& code, int sizeKind, int frameCount = 1) {
    datakit::TerrainTypeData typeData = datakit::plainTerrainType(code, sizeKind);
    for (int x = 0; x < datakit::kTerrainSide; ++x) {
        for (int y = 0; y < datakit::kTerrainSide; ++y) {
            typeData.tiles[x][y] = {static_cast<uint8_t>(x * 10 + y), static_cast<uint8_t>(x), static_cast<uint8_t>(y & 1)};
        }
    }
    typeData.frameCount = static_cast<uint8_t>(frameCount);
    typeData.animated = frameCount > 1 ? 1 : 0;
    return typeData;
}

inline PackType packType(const std::string& code, int sizeKind, int first, int frameCount = 1, int pictureFrames = 1) {
    PackType t;
    t.typeData = testTypeData(code, sizeKind, frameCount);
    t.first = first;
    t.pictureFrames = pictureFrames;
    return t;
}

// The back-buffer colour of palette index i of a procedural table in palette 0.
inline uint16_t proceduralColour(int index, int variant, bool rgb555) {
    const uint32_t c = datakit::proceduralTerrainColour(index, variant);
    return gfx::buildColour(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), rgb555);
}

// Fog answers for the drawing tests: the block of a tile is wholly unseen in odd tile columns;
// the fog state of every area is `areaState`.
class StripedFog : public view::RenderHooks {
public:
    bool fogOfWarOn() const override { return on; }
    int fogStateOfArea(int, int, int, int) const override { return areaState; }
    bool blockWhollyUnseen(int tileX, int) const override { return (tileX & 1) != 0; }
    bool on = true;
    int areaState = 2;
};

class TerrainHarness {
public:
    TerrainHarness() : working_(display.folder.path()) {
        display.folder.makeFolder("Assets/Terrain");
        display.archives.initArchiveManager();
        core::appGlobals().archives = &display.archives;
        game::resetGameRulesState();
        frontend::loadingProgressShown().clear();
        gfx::mainSpriteSet().defaultPalette = 0;
    }
    ~TerrainHarness() {
        view::setRenderHooks(nullptr);
        view.reset();
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        gfx::mainSpriteSet().defaultPalette = 0;
    }

    // The archive entries of the types.
    static std::vector<datakit::ArchiveEntrySource> packEntries(const std::vector<PackType>& types) {
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const PackType& t : types) {
            std::vector<uint8_t> picture = t.picture.empty()
                                               ? datakit::proceduralTilesetBytes(t.typeData.sizeKind, t.pictureFrames, t.first, t.variant)
                                               : t.picture;
            for (auto& entry : datakit::terrainTypeEntries(t.typeData, std::move(picture))) entries.push_back(std::move(entry));
        }
        return entries;
    }

    // Writes "Assets/Terrain/<name>.xcr" and its description (one group and subgroup holding the
    // types in order) and opens the archive as start-up does.
    void writePack(const std::string& name, const std::vector<PackType>& types, int group = 1, int subgroup = 2) {
        writePackFiles(name, packEntries(types), types, group, subgroup);
    }
    void writePackFiles(const std::string& name, const std::vector<datakit::ArchiveEntrySource>& entries,
                        const std::vector<PackType>& types, int group = 1, int subgroup = 2) {
        ASSERT_TRUE(datakit::writeArchive(display.folder / ("Assets/Terrain/" + name + ".xcr"), entries));
        std::vector<datakit::TerrainItem> items = {{"Group", group, "Group"}, {"SubGroup", subgroup, "Subgroup"}};
        for (const PackType& t : types) {
            datakit::TerrainItem tile{"Tile", 0, t.typeData.code};
            tile.id = t.typeData.code;
            tile.palette = t.ownPalette ? "own" : "default";
            tile.edge = t.edge;
            tile.smooth = t.fit ? "yes" : "no";
            tile.useInSmooth = t.useInFit ? "yes" : "no";
            tile.big = t.big ? "yes" : "no";
            items.push_back(tile);
        }
        display.folder.write("Assets/Terrain/" + name + ".en", datakit::terrainPackXml(items));
        ASSERT_GE(display.archives.openArchive(("Assets\\Terrain\\" + name + ".xcr").c_str(), false, true), 0);
    }

    // Opens an 800 x 600 display in a pixel format (the back buffer starts black).
    void openDisplay(const gfxtest::DeviceCase& device) {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 16, 16)};
        ASSERT_TRUE(display.open(catalogue, {}, device.format, device.padding, 1));
        core::appGlobals().display = display.display.get();
        rgb555 = device.format == platform::PixelFormat::Rgb555;
    }

    // A view with the terrain types of the packs loaded and a picture budget.
    view::TerrainSystem& makeView(int grid = view::kViewBlocks, int32_t budget = 64 << 20) {
        view = std::make_unique<view::GameView>(grid);
        EXPECT_TRUE(view->terrain().reloadTerrainTypes());
        view->terrain().setPictureBudget(budget);
        return view->terrain();
    }
    // A constructed view of an 800 x 456 area over a map of the given size.
    view::TerrainSystem& constructView(int mapWidth = 64, int mapHeight = 64, int grid = view::kViewBlocks) {
        view = std::make_unique<view::GameView>(grid);
        view->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, mapWidth, mapHeight);
        EXPECT_TRUE(view->isGameViewValid());
        return view->terrain();
    }

    uint16_t back(int x, int y) const { return display.backPixel(x, y); }

    gfxtest::DisplayHarness display;
    testsupport::ScopedWorkingFolder working_;
    std::unique_ptr<view::GameView> view;
    bool rgb555 = false;
};

}  // namespace terraintest
