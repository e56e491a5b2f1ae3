// The demo terrain pack and the demo map through the real loaders and the map viewer, without a
// window: the pack's types with their tiles, the palettes they share or own, and the whole view
// drawn exactly as the demo tilesets show it, before and after a one-tile scroll, in both
// back-buffer formats.
#include "datakit/demo_map_layout.h"
#include "datakit/demo_terrain.h"
#include "demo_map_points.h"
#include "map_viewer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DemoMap : public viewtest::MapViewerTest {
protected:
    void SetUp() override {
        mapview::MapViewerOptions options;
        options.animation = false;  // every block stays at its first frame
        options.figures = false;    // the ground alone
        ASSERT_NO_FATAL_FAILURE(openViewer(options));
    }

    int index(const char* code) const { return viewer.view()->terrain().findTerrainType(view::terrainCodeOf(code)); }

    // Every pixel of the view against the demo tilesets with the view at (left, top); the first
    // few differences are reported.
    void expectWholeView(int left, int top) {
        const bool rgb555 = GetParam();
        platform::Surface& back = *viewer.display()->backBufferSurface();
        const view::GameView& view = *viewer.view();
        ASSERT_EQ(view.viewX(), left);
        ASSERT_EQ(view.viewY(), top);
        int wrong = 0;
        for (int y = 0; y < view.viewHeightPixels(); ++y) {
            for (int x = 0; x < view.viewWidthPixels(); ++x) {
                const uint16_t expected = viewtest::backBufferColour(viewtest::demoMapColour(x, y, left, top), rgb555);
                if (back.pixel(x, y) == expected) continue;
                if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << back.pixel(x, y) << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

};

TEST_P(DemoMap, PackLoadsEveryTypeWithItsTilesAndPalettes) {
    const view::TerrainSystem& terrain = viewer.view()->terrain();
    for (const datakit::DemoTerrainType& type : datakit::demoTerrainTypes()) {
        SCOPED_TRACE(type.code);
        const int i = index(type.code);
        ASSERT_GE(i, 0);
        const view::TerrainType* record = terrain.type(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->sizeKind, type.sizeKind);
        EXPECT_EQ(record->frameCount, type.frameCount);
        EXPECT_EQ(record->animated != 0, type.frameCount > 1);
        // The shared types use one palette set, the hill and the water one of their own each.
        const bool own = terrain.paletteSetOf(i) != terrain.paletteSetOf(index("TGX0"));
        EXPECT_EQ(own, type.ownPalette);
    }
    EXPECT_NE(terrain.paletteSetOf(index("TGH2")), terrain.paletteSetOf(index("TGW9")));

    // Tiles of the map (the layout puts the hill at blocks 1-2 of rows 0-1, water at block 0 of
    // row 1, the rocks at block 3 of rows 0-1).
    const view::GameView& view = *viewer.view();
    EXPECT_EQ(view.tileHeight(10, 5), 2);   // the hill's west foot
    EXPECT_EQ(view.tileHeight(19, 5), 5);  // its ridge, both sides of the quadrant seam
    EXPECT_EQ(view.tileHeight(20, 15), 5);
    EXPECT_EQ(view.tileHeight(29, 15), 2);  // its east foot
    EXPECT_EQ(view.tileTerrainKind(4, 14), 6);  // water: splashes, nothing stands on it
    EXPECT_EQ(view.tileWalkable(4, 14), 0);
    EXPECT_EQ(view.tileTerrainKind(3, 4), 0);  // meadow
    EXPECT_NE(view.tileWalkable(3, 4), 0);
    EXPECT_EQ(view.tileTerrainKind(34, 5), 5);  // rocks, with a cliff of kind 9 across the middle
    EXPECT_EQ(view.tileTerrainKind(34, 9), 9);
    EXPECT_EQ(view.tileWalkable(34, 10), 0);
    EXPECT_EQ(view.tileTerrainKind(15, 25), 3);  // sand
    EXPECT_EQ(view.tileTerrainKind(35, 25), 2);  // mud
}

TEST_P(DemoMap, BlocksFollowTheLayout) {
    const view::TerrainSystem& terrain = viewer.view()->terrain();
    const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
    for (int column = 0; column < layout.blockColumns; ++column) {
        for (int row = 0; row < layout.blockRows; ++row) {
            const datakit::DemoMapBlock& expected = layout.block(column, row);
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row) + " " + expected.code);
            EXPECT_EQ(terrain.tileTerrainIndex(column * 10, row * 10), index(expected.code.c_str()));
            EXPECT_EQ(terrain.tileQuadrant(column * 10, row * 10), expected.quadrant);
        }
    }
}

TEST_P(DemoMap, ViewShowsTheTilesetsExactlyBeforeAndAfterAOneTileScroll) {
    viewer.frame(platform::timeGetTime());
    expectWholeView(0, 0);
    viewer.onKey(mapview::kKeyRight);
    EXPECT_EQ(viewer.view()->viewX(), 1);
    viewer.frame(platform::timeGetTime());
    expectWholeView(1, 0);
    viewer.onKey(mapview::kKeyDown);
    viewer.onKey(mapview::kKeyDown);
    viewer.frame(platform::timeGetTime());
    expectWholeView(1, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoMap, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
