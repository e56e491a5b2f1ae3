// Drawing the view's terrain (quadrants, frames, clipping, palettes, fog and the editor grid)
// and the ageing and animation step, in both pixel formats.
#include "terrain_fixture.h"

namespace {

using terraintest::packType;
using terraintest::PackType;
using terraintest::proceduralColour;
using terraintest::TerrainHarness;
using view::TerrainSystem;

constexpr uint16_t kUntouched = 0x1234;  // what the back buffer holds before a test draws
constexpr int kOneBlockPicture = 320 * 240;

// The palette index a procedural type shows at view pixel (x, y) of a block drawn at (0, 0).
uint8_t indexAt(int first, int quadrant, int frame, int x, int y) {
    return datakit::proceduralTerrainIndex(first, quadrant, frame, x % 320 / 32, y % 240 / 24);
}

class TerrainDrawing : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        h.openDisplay(GetParam());
        PackType animated = packType("TANI", 0, 80, 3, 3);
        animated.typeData.durations[0] = 300;
        animated.typeData.durations[1] = 100;
        animated.typeData.durations[2] = 200;
        PackType bigAnimated = packType("TBAN", 1, 200, 2, 2);
        bigAnimated.typeData.durations[0] = bigAnimated.typeData.durations[1] = 150;
        PackType water = packType("TWAT", 0, 120, 9, 4);
        PackType small = packType("TSML", 0, 150);
        small.picture = datakit::tilesetBitmapBytes(200, 100, std::vector<uint8_t>(200 * 100, 151), datakit::proceduralTerrainColours());
        PackType spotted = packType("TSPT", 0, 160);  // index 255 in its left half
        std::vector<uint8_t> pixels = datakit::proceduralTilesetPixels(0, 1, 160);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 160; ++x) pixels[static_cast<size_t>(y) * 320 + x] = 255;
        spotted.picture = datakit::tilesetBitmapBytes(320, 240, pixels, datakit::proceduralTerrainColours());
        h.writePack("Land", {packType("TGX0", 0, 0), packType("TBIG", 1, 40), animated, water, small, spotted, bigAnimated,
                             packType("TCCC", 0, 4)});
        terrain = &h.constructView(64, 64);
        h.display.fillGraphic(0, kUntouched);
    }
    int index(const char* code) const { return terrain->findTerrainType(view::terrainCodeOf(code)); }
    const uint16_t* palette(const char* code, int p) const { return terrain->paletteSetOf(index(code))->palettes[p]; }

    TerrainHarness h;
    TerrainSystem* terrain = nullptr;
};

TEST_P(TerrainDrawing, EachBlockShowsItsQuadrantClippedToTheView) {
    terrain->setMapBlock(10, 0, index("TBIG"));  // blocks (1, 0), (2, 0), (1, 1), (2, 1)
    terrain->prepareMapBlocks();
    terrain->drawTerrain(nullptr);
    for (int y = 3; y < 456; y += 29) {
        for (int x = 5; x < 800; x += 37) {
            const int bx = x / 320, by = y / 240;
            const bool big = (bx == 1 || bx == 2) && by <= 1;
            const int quadrant = big ? (bx - 1) + by * 2 : 0;
            const uint8_t expected = indexAt(big ? 40 : 0, quadrant, 0, x, y);
            ASSERT_EQ(h.back(x, y), proceduralColour(expected, 0, h.rgb555)) << x << "," << y;
        }
    }
    // Below the view nothing is drawn.
    EXPECT_EQ(h.back(10, 456), kUntouched);
    EXPECT_EQ(h.back(799, 599), kUntouched);

    // A rectangle of the view: only its pixels.
    h.display.fillGraphic(0, kUntouched);
    const view::ViewRect rect{330, 230, 40, 30};
    terrain->drawTerrain(&rect);
    EXPECT_EQ(h.back(329, 240), kUntouched);
    EXPECT_EQ(h.back(330, 230), proceduralColour(indexAt(40, 0, 0, 330, 230), 0, h.rgb555));
    EXPECT_EQ(h.back(369, 259), proceduralColour(indexAt(40, 2, 0, 369, 259), 0, h.rgb555));
    EXPECT_EQ(h.back(370, 250), kUntouched);
    EXPECT_EQ(h.back(340, 260), kUntouched);
}

TEST_P(TerrainDrawing, PiecesAreClippedToTheirPicture) {
    terrain->setMapBlock(0, 0, index("TSML"));  // a 200 x 100 picture
    // Frame 2 of a type whose picture holds one frame; a map file's frame past the count.
    terrain->setMapBlock(10, 0, index("TANI"));
    terrain->setMapBlock(20, 0, index("TBIG"));
    terrain->block(2, 0)->animated = 1;
    terrain->block(2, 0)->frameCount = 3;
    terrain->block(2, 0)->frame = 2;
    terrain->setMapBlock(0, 10, index("TANI"));
    terrain->block(0, 1)->frame = 200;
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(199, 99), proceduralColour(151, 0, h.rgb555));
    EXPECT_EQ(h.back(200, 50), kUntouched);
    EXPECT_EQ(h.back(50, 100), kUntouched);
    EXPECT_EQ(h.back(660, 10), kUntouched);  // the frame lies below the picture
    EXPECT_EQ(h.back(330, 10), proceduralColour(indexAt(80, 0, 0, 330, 10), 0, h.rgb555));
    EXPECT_EQ(h.back(10, 250), proceduralColour(indexAt(80, 0, 0, 10, 250), 0, h.rgb555));  // frame 0 shown

    // Pieces asked for outside the picture or the back buffer draw what lies inside both.
    h.display.fillGraphic(0, kUntouched);
    EXPECT_TRUE(terrain->drawTerrainPiece(index("TGX0"), 300, 220, 320, 240, 0, 0, false, 0));
    EXPECT_EQ(h.back(19, 19), proceduralColour(indexAt(0, 0, 0, 319, 239), 0, h.rgb555));
    EXPECT_EQ(h.back(20, 5), kUntouched);
    EXPECT_EQ(h.back(5, 20), kUntouched);
    EXPECT_TRUE(terrain->drawTerrainPiece(index("TGX0"), -10, -10, 320, 240, 780, 580, false, 0));
    EXPECT_EQ(h.back(790, 590), proceduralColour(indexAt(0, 0, 0, 0, 0), 0, h.rgb555));
    EXPECT_EQ(h.back(799, 599), proceduralColour(indexAt(0, 0, 0, 9, 9), 0, h.rgb555));
    EXPECT_EQ(h.back(789, 595), kUntouched);  // before the picture's corner
    EXPECT_FALSE(terrain->drawTerrainPiece(index("TGX0"), -10, -10, 320, 240, 790, 590, false, 0));
    EXPECT_FALSE(terrain->drawTerrainPiece(index("TGX0"), 0, 240, 320, 240, 0, 0, false, 0));
    EXPECT_FALSE(terrain->drawTerrainPiece(index("TGX0"), 0, 0, 0, 240, 0, 0, false, 0));
    EXPECT_FALSE(terrain->drawTerrainPiece(index("TGX0"), 0, 0, 10, 10, 800, 0, false, 0));
    EXPECT_FALSE(terrain->drawTerrainPiece(4096, 0, 0, 10, 10, 0, 0, false, 0));
}

TEST_P(TerrainDrawing, LightingPaletteFogAndTransparency) {
    gfx::mainSpriteSet().defaultPalette = 5;
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(40, 30), palette("TGX0", 5)[indexAt(0, 0, 0, 40, 30)]);
    EXPECT_NE(palette("TGX0", 5)[indexAt(0, 0, 0, 40, 30)], palette("TGX0", 0)[indexAt(0, 0, 0, 40, 30)]);

    // Fog over a wholly unseen piece: the grey palette of the lighting's parity.
    terraintest::StripedFog fog;
    view::setRenderHooks(&fog);
    fog.areaState = 1;
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(40, 30), palette("TGX0", 7)[indexAt(0, 0, 0, 40, 30)]);
    gfx::mainSpriteSet().defaultPalette = 2;
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(40, 30), palette("TGX0", 6)[indexAt(0, 0, 0, 40, 30)]);
    // Mixed: tile by tile, grey where the fog block is wholly unseen (odd columns here).
    fog.areaState = 2;
    terrain->drawTerrain(nullptr);
    for (int x : {5, 40, 70, 100, 330, 363}) {
        const int p = (x / 32) & 1 ? 6 : 2;
        EXPECT_EQ(h.back(x, 30), palette("TGX0", p)[indexAt(0, 0, 0, x, 30)]) << x;
    }
    fog.on = false;
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(40, 30), palette("TGX0", 2)[indexAt(0, 0, 0, 40, 30)]);

    // Index 255 is skipped only when drawing with transparency.
    gfx::mainSpriteSet().defaultPalette = 0;
    h.display.fillGraphic(0, kUntouched);
    EXPECT_TRUE(terrain->drawTerrainPiece(index("TSPT"), 0, 0, 320, 240, 0, 0, true, 0));
    EXPECT_EQ(h.back(100, 100), kUntouched);
    EXPECT_EQ(h.back(200, 100), proceduralColour(indexAt(160, 0, 0, 200, 100), 0, h.rgb555));
    EXPECT_TRUE(terrain->drawTerrainPiece(index("TSPT"), 0, 0, 320, 240, 0, 0, false, 0));
    EXPECT_EQ(h.back(100, 100), proceduralColour(255, 0, h.rgb555));
}

TEST_P(TerrainDrawing, TheEditorGridMarksBlockEdges) {
    terrain->setTileGrid(true);
    EXPECT_EQ(h.view->redrawList().fullRedraw, 1);
    terrain->drawTerrain(nullptr);
    const uint16_t black = gfx::buildColour(0, 0, 0, h.rgb555);
    EXPECT_EQ(h.back(100, 0), black);    // top row of block (0, 0)
    EXPECT_EQ(h.back(100, 240), black);  // top row of block (0, 1)
    EXPECT_EQ(h.back(320, 100), black);  // left column of block (1, 0)
    EXPECT_EQ(h.back(640, 449), black);
    EXPECT_NE(h.back(640, 450), black);  // the left columns stop at screen row 450
    EXPECT_NE(h.back(100, 1), black);
    EXPECT_NE(h.back(321, 100), black);
    // A rectangle that starts inside a block draws no edge there.
    h.display.fillGraphic(0, kUntouched);
    const view::ViewRect rect{330, 10, 40, 30};
    terrain->drawTerrain(&rect);
    EXPECT_NE(h.back(330, 10), black);
    terrain->setTileGrid(false);
    terrain->drawTerrain(nullptr);
    EXPECT_NE(h.back(100, 0), black);
}

TEST_P(TerrainDrawing, WaterFollowsThePhaseAndAnimatedBlocksTheirDurations) {
    terrain->setMapBlock(0, 0, index("TWAT"));
    terrain->setMapBlock(10, 0, index("TANI"));
    terrain->setMapBlock(10, 10, index("TBAN"));  // two by two: blocks (1, 1) to (2, 2)
    terrain->prepareMapBlocks();
    h.view->setWaterAnimation(true);
    terrain->setNextAgeingTime(1000000);

    const int kFrames[] = {1, 2, 3, 2, 1, 2, 3, 2, 1, 0, 0, 1, 0};  // after each step from phase 0
    uint32_t now = 5000;
    for (int step = 0; step < 13; ++step, now += 201) {
        terrain->animateTerrain(now);
        ASSERT_EQ(terrain->waterPhase(), (step + 1) % 13) << step;
        ASSERT_EQ(view::waterFrameOfPhase(terrain->waterPhase()), kFrames[step]);
        terrain->drawTerrain(nullptr);
        ASSERT_EQ(h.back(40, 30), proceduralColour(indexAt(120, 0, kFrames[step], 40, 30), 0, h.rgb555)) << step;
    }
    // Within 200 ms the phase stays.
    terrain->animateTerrain(now - 201 + 150);
    EXPECT_EQ(terrain->waterPhase(), 0);

    // The animated type: frame + 1 at each due time, held for the new frame's duration.
    terrain->setMapBlock(10, 0, index("TANI"));
    terrain->setMapBlock(10, 10, index("TBAN"));
    struct Step {
        uint32_t at;
        int frame;
    };
    for (const Step s : {Step{100000, 1}, Step{100099, 1}, Step{100100, 2}, Step{100299, 2}, Step{100300, 0}, Step{100600, 1}}) {
        terrain->animateTerrain(s.at);
        EXPECT_EQ(terrain->block(1, 0)->frame, s.frame) << s.at;
    }
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(330, 30), proceduralColour(indexAt(80, 0, 1, 330, 30), 0, h.rgb555));
    // The two-by-two type's frame reaches its other quadrants inside the animated range (the
    // view's 25 x 19 tiles reach block row 1 only).
    const int bigFrame = terrain->block(1, 1)->frame;
    EXPECT_EQ(bigFrame, 1);  // three steps fell due
    EXPECT_EQ(terrain->block(2, 1)->frame, bigFrame);
    EXPECT_EQ(terrain->block(1, 2)->frame, 0);
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(670, 250), proceduralColour(indexAt(200, 1, bigFrame, 670, 250), 0, h.rgb555));

    // Without the option nothing animates; nor while the window is minimised.
    h.view->setWaterAnimation(false);
    const int phase = terrain->waterPhase();
    const int frame = terrain->block(1, 0)->frame;
    terrain->animateTerrain(200000);
    EXPECT_EQ(terrain->waterPhase(), phase);
    EXPECT_EQ(terrain->block(1, 0)->frame, frame);
    h.view->setWaterAnimation(true);
    h.display.display->minimised = 1;
    terrain->animateTerrain(300000);
    EXPECT_EQ(terrain->waterPhase(), phase);
    h.display.display->minimised = 0;
    terrain->animateTerrain(300000);
    EXPECT_NE(terrain->waterPhase(), phase);
}

TEST_P(TerrainDrawing, AScrolledViewDrawsAndAnimatesAroundItsPosition) {
    terrain->setMapBlock(10, 10, index("TBIG"));  // blocks (1, 1) to (2, 2)
    terrain->setMapBlock(30, 10, index("TWAT"));  // block (3, 1)
    h.view->setViewTarget(15, 12);
    h.view->updateView();
    ASSERT_EQ(h.view->viewX(0), 15);
    ASSERT_EQ(h.view->viewY(0), 12);
    terrain->drawTerrain(nullptr);
    // View pixel (x, y) is world pixel (480 + x, 288 + y).
    EXPECT_EQ(h.back(0, 0), proceduralColour(indexAt(40, 0, 0, 160, 48), 0, h.rgb555));
    EXPECT_EQ(h.back(200, 200), proceduralColour(indexAt(40, 3, 0, 40, 8), 0, h.rgb555));
    EXPECT_EQ(h.back(700, 400), proceduralColour(indexAt(0, 0, 0, 220, 208), 0, h.rgb555));
    EXPECT_EQ(h.back(500, 100), proceduralColour(indexAt(120, 0, 0, 20, 148), 0, h.rgb555));

    // A water step redraws the water block's area of the view, cut to the view.
    h.view->setWaterAnimation(true);
    terrain->setNextAgeingTime(1000000);
    h.view->redrawList().clear();
    terrain->animateTerrain(5000);
    const view::RedrawList& list = h.view->redrawList();
    EXPECT_EQ(list.fullRedraw, 0);
    bool found = false;
    for (int i = 0; i < list.count; ++i) {
        const view::RedrawRect& r = list.rects[i];
        found = found || (list.active[i] && r.left == 480 && r.top == 0 && r.right == 800 && r.bottom == 192);
    }
    EXPECT_TRUE(found);
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(500, 100), proceduralColour(indexAt(120, 0, 1, 20, 148), 0, h.rgb555));
}

TEST_P(TerrainDrawing, BadFrameFieldsFromAMapAreCheckedAtUse) {
    terrain->setMapBlock(10, 0, index("TANI"));
    h.view->setWaterAnimation(true);
    // A frame count of 0 animates as one frame; above nine nothing steps.
    terrain->block(1, 0)->frameCount = 0;
    terrain->block(1, 0)->frame = 7;
    terrain->animateTerrain(7000);
    EXPECT_EQ(terrain->block(1, 0)->frame, 0);
    terrain->block(1, 0)->frameCount = 40;
    terrain->block(1, 0)->frame = 30;
    terrain->block(1, 0)->nextFrameTime = 0;
    terrain->animateTerrain(8000);
    EXPECT_EQ(terrain->block(1, 0)->frame, 30);
    terrain->drawTerrain(nullptr);
    EXPECT_EQ(h.back(330, 30), proceduralColour(indexAt(80, 0, 0, 330, 30), 0, h.rgb555));
}

TEST_P(TerrainDrawing, TheLongestUnusedPictureIsEvicted) {
    terrain->setPictureBudget(2 * kOneBlockPicture + 100);
    terrain->setNextAgeingTime(10000);
    for (const bool useFirstAgain : {false, true}) {
        terrain->setPictureBudget(2 * kOneBlockPicture + 100);
        ASSERT_TRUE(terrain->ensureTileset(index("TGX0")));
        ASSERT_TRUE(terrain->ensureTileset(index("TSPT")));
        // Both age by one step; then one of them is used again.
        const uint32_t ageing = terrain->nextAgeingTime();
        terrain->animateTerrain(ageing);
        EXPECT_EQ(terrain->nextAgeingTime(), ageing + 10000);
        EXPECT_EQ(terrain->type(index("TGX0"))->age, 1);
        ASSERT_TRUE(terrain->ensureTileset(index(useFirstAgain ? "TGX0" : "TSPT")));
        ASSERT_TRUE(terrain->ensureTileset(index("TCCC")));
        EXPECT_EQ(terrain->type(index("TGX0"))->loaded, useFirstAgain ? 1 : 0) << useFirstAgain;
        EXPECT_EQ(terrain->type(index("TSPT"))->loaded, useFirstAgain ? 0 : 1) << useFirstAgain;
        EXPECT_EQ(terrain->pictureBytesUsed(), 2 * kOneBlockPicture);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TerrainDrawing, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
