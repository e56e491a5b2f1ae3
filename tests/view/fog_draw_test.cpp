// Fog drawing: the pieces chosen from a block's ring, the block refresh of both layers (spreading,
// map edges, redraw rectangles), the fog state of an area and the two drawing passes in both
// pixel formats.
#include "view/fog_map.h"

#include "datakit/fog_picture_writer.h"
#include "platform/clock.h"
#include "terrain_fixture.h"

#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using view::FogMap;

// A ring with the given positions covered (0) and the others clear.
std::vector<int> piecesOf(const std::vector<int>& covered) {
    uint8_t ring[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (int p : covered) ring[p] = 0;
    const view::FogBlockPieces pieces = FogMap::selectFogPieces(ring);
    return std::vector<int>(pieces.codes, pieces.codes + pieces.count);
}

std::vector<int> codesOf(const view::FogBlockPieces& pieces) { return std::vector<int>(pieces.codes, pieces.codes + pieces.count); }

TEST(FogPieces, CoveredRunsOfTheRingChooseTheirCodes) {
    struct Case {
        const char* name;
        std::vector<int> covered;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"ring clear (the centre is not looked at)", {}, {57}},
        {"every position covered", {0, 1, 2, 3, 4, 5, 6, 7}, {56}},
        {"top middle alone: fog8 inverted", {1}, {45}},
        {"top-left alone", {0}, {0}},
        {"all but the top-left", {1, 2, 3, 4, 5, 6, 7}, {1}},
        {"a run over position 0 is one piece", {6, 7, 0, 1}, {42}},
        {"alternating positions: four pieces", {0, 2, 4, 6}, {0, 4, 6, 2}},
        {"a run open at the end with position 0 clear", {6, 7}, {19}},
        {"the last run joins the first, the middle one stays", {7, 0, 3}, {17, 35}},
    };
    for (const Case& c : cases) EXPECT_EQ(piecesOf(c.covered), c.codes) << c.name;
}

TEST(FogPieces, TableDrawsEachRunAndItsComplementWithOnePicture) {
    auto fog = std::make_unique<FogMap>();
    fog->buildFogPieceTable();
    using Entry = std::tuple<int, int, int, int>;  // picture, mirror left-right, top-bottom, inverted
    auto entry = [&](int code) {
        const view::FogPieceEntry& e = fog->pieceEntry(code);
        return Entry{e.picture, e.mirrorX, e.mirrorY, e.inverted};
    };
    const std::pair<int, Entry> named[] = {
        {FogMap::fogRunCode(0, 1), {0, 0, 0, 0}},  // only the top-left tile covered: fog1 as it is
        {FogMap::fogRunCode(2, 3), {0, 1, 0, 0}},  {FogMap::fogRunCode(4, 5), {0, 1, 1, 0}},
        {FogMap::fogRunCode(6, 7), {0, 0, 1, 0}},  {FogMap::fogRunCode(1, 0), {0, 0, 0, 1}},
        {45, {7, 0, 0, 1}},                        {42, {6, 1, 0, 0}},
        {31, {3, 1, 1, 1}},                        {view::kFogPieceCovered, {10, 0, 0, 0}},
        {view::kFogPieceClear, {10, 0, 0, 1}},
    };
    for (const auto& [code, expected] : named) EXPECT_EQ(entry(code), expected) << "code " << code;

    // Every run has its own code below 56, and the complement run is the same picture inverted.
    std::set<int> codes;
    for (int s = 0; s < 8; ++s) {
        for (int e = 0; e < 8; ++e) {
            if (s == e) {
                EXPECT_EQ(FogMap::fogRunCode(s, e), -1);
                continue;
            }
            const int code = FogMap::fogRunCode(s, e), complement = FogMap::fogRunCode(e, s);
            ASSERT_GE(code, 0);
            ASSERT_LT(code, view::kFogPieceCovered);
            codes.insert(code);
            auto [picture, mirrorX, mirrorY, inverted] = entry(code);
            EXPECT_EQ(entry(complement), (Entry{picture, mirrorX, mirrorY, 1 - inverted})) << s << " to " << e;
        }
    }
    EXPECT_EQ(codes.size(), 56u);
    EXPECT_EQ(FogMap::fogRunCode(-1, 2), -1);
    EXPECT_EQ(FogMap::fogRunCode(2, 8), -1);
}

// A fog map over a constructed view of a test pack; the waits of the construction pass on a
// manual clock.
class FogHarness {
public:
    // A drawing test opens its display first and writes the terrain pack after it.
    explicit FogHarness(bool writeTerrain = true) {
        platform::setClock(&clock);
        if (writeTerrain) writeLand();
    }
    void writeLand() { h.writePack("Land", {terraintest::packType("TGX0", 0, 0)}); }
    ~FogHarness() {
        fog.reset();
        platform::setClock(nullptr);
    }

    // viewBlocks: view::kViewBlocks, or kViewBlocksEarlier for the earlier revision's grids.
    FogMap& build(uint8_t fogOfWar, uint8_t hiddenMap, int mapWidth = 64, int mapHeight = 64, int viewBlocks = view::kViewBlocks) {
        h.constructView(mapWidth, mapHeight, viewBlocks);
        return makeFog(fogOfWar, hiddenMap);
    }
    FogMap& makeFog(uint8_t fogOfWar, uint8_t hiddenMap) {
        fog.reset();
        fog = std::make_unique<FogMap>(h.view->blockGrid() == view::kViewBlocksEarlier ? view::kFogGridSizeEarlier : view::kFogGridSize);
        fog->constructFogMap(fogOfWar, hiddenMap, *h.view);
        return *fog;
    }
    // Sets a live tile seen (both bytes) or not and marks its blocks for both layers.
    void setSeen(int x, int y, uint8_t seen) {
        view::FogCell& cell = fog->liveCellRef(x, y);
        cell.visible = seen;
        cell.explored = seen;
        fog->markFogOfWarBlocksDirty(x, y, 1, 1);
        fog->markHiddenMapBlocksDirty(x, y);
    }
    void refreshAll(bool addRedraw = false) {
        fog->refreshFogOfWarBlocks(0, 0, fog->mapWidth(), fog->mapHeight(), addRedraw);
        fog->refreshFogBlocks(0, 0, fog->mapWidth(), fog->mapHeight(), addRedraw);
    }

    platform::ManualClock clock{1000};
    terraintest::TerrainHarness h;
    std::unique_ptr<FogMap> fog;
};

using Tile = std::pair<int, int>;

TEST(FogRefresh, ShownTilesTakeTheirOuterNeighbours) {
    FogHarness f;
    FogMap& fog = f.build(1, 1);
    struct Case {
        const char* name;
        Tile seen;
        std::set<Tile> shown;  // the tiles of the 9 x 9 corner that show it
    };
    const std::vector<Case> cases = {
        {"left of a left-middle tile", {2, 4}, {{2, 4}, {3, 4}}},
        {"a block corner clears the three touching corners", {2, 2}, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {"above a top-middle tile", {4, 2}, {{4, 2}, {4, 3}}},
        {"a centre spreads nowhere", {4, 4}, {{4, 4}}},
        {"the left border copies the tile itself", {0, 4}, {{0, 4}}},
        {"the top-left corner of the map", {0, 0}, {{0, 0}}},
        {"the top border", {5, 0}, {{5, 0}, {6, 0}}},
    };
    for (const Case& c : cases) {
        f.setSeen(c.seen.first, c.seen.second, 1);
        f.refreshAll();
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                const bool expected = c.shown.count({x, y}) != 0;
                EXPECT_EQ(fog.shownCell(x, y).visible, expected ? 1 : 0) << c.name << ": visible (" << x << ", " << y << ")";
                EXPECT_EQ(fog.shownCell(x, y).explored, expected ? 1 : 0) << c.name << ": explored (" << x << ", " << y << ")";
            }
        }
        f.setSeen(c.seen.first, c.seen.second, 0);
        f.refreshAll();
    }
}

TEST(FogRefresh, TilesPastTheMapsFarEdgesCountAsCovered) {
    struct Case {
        int width, height;
        int rightCode, bottomCode, cornerCode;  // middle of the last column, of the last row; the corner
        int viewBlocks = view::kViewBlocks;
    };
    const Case cases[] = {
        {64, 64, 36, 49, 1},
        {65, 66, 39, 57, 39},
        {640, 640, 36, 49, 1},  // the last block reaches past the grid
        {320, 320, 39, 50, 24, view::kViewBlocksEarlier},  // the earlier revision's smaller grid
    };
    for (const Case& c : cases) {
        FogHarness f;
        FogMap& fog = f.build(1, 1, c.width, c.height, c.viewBlocks);
        ASSERT_EQ(fog.gridSize(), c.viewBlocks == view::kViewBlocks ? view::kFogGridSize : view::kFogGridSizeEarlier);
        for (int x = 0; x < c.width; ++x) {
            for (int y = 0; y < c.height; ++y) {
                fog.liveCellRef(x, y).visible = 1;
                fog.liveCellRef(x, y).explored = 1;
            }
        }
        fog.refreshAfterLoad();
        const int lastX = fog.blocksWide() - 1, lastY = fog.blocksHigh() - 1;
        const std::vector<int> right{c.rightCode}, bottom{c.bottomCode}, corner{c.cornerCode};
        for (bool hidden : {false, true}) {
            auto pieces = [&](int bx, int by) { return codesOf(hidden ? fog.hiddenMapPieces(bx, by) : fog.fogOfWarPieces(bx, by)); };
            EXPECT_EQ(pieces(lastX, 5), right) << c.width << " x " << c.height << (hidden ? " hidden" : " fog");
            EXPECT_EQ(pieces(5, lastY), bottom) << c.width << " x " << c.height << (hidden ? " hidden" : " fog");
            EXPECT_EQ(pieces(lastX, lastY), corner) << c.width << " x " << c.height << (hidden ? " hidden" : " fog");
        }
        // Cells off the map stay 0.
        EXPECT_EQ(fog.shownCell(c.width, 10).visible, 0);
        EXPECT_EQ(fog.shownCell(c.width, 10).explored, 0);
        EXPECT_EQ(fog.shownCell(10, c.height).visible, 0);
    }
}

TEST(FogRefresh, RedrawsOnlyTheBlocksWhosePiecesChanged) {
    FogHarness f;
    FogMap& fog = f.build(1, 1);
    f.h.view->setViewTarget(3, 6);
    f.h.view->updateView();
    view::RedrawList& redraw = f.h.view->redrawList();
    // A block rectangle in view pixels for the view at tile (3, 6).
    auto blockRect = [](int bx, int by) {
        const int x = (3 * bx - 3) * 32, y = (3 * by - 6) * 24;
        return std::make_tuple(x, y, x + 96, y + 72);
    };
    struct Step {
        const char* name;
        std::vector<Tile> seen;
        std::set<std::tuple<int, int, int, int>> rects;
    };
    const std::vector<Step> steps = {
        {"a centre tile leaves every ring covered", {{7, 10}}, {}},
        {"a corner tile changes the four blocks it touches",
         {{6, 9}},
         {blockRect(1, 2), blockRect(2, 2), blockRect(1, 3), blockRect(2, 3)}},
        {"marked again without a change", {{6, 9}}, {}},
    };
    for (const Step& step : steps) {
        redraw.clear();
        for (const Tile& t : step.seen) f.setSeen(t.first, t.second, 1);
        fog.refreshFogOfWarBlocks(0, 0, 64, 64, true);
        std::set<std::tuple<int, int, int, int>> rects;
        for (int i = 0; i < redraw.count; ++i) {
            if (redraw.active[i]) rects.insert({redraw.rects[i].left, redraw.rects[i].top, redraw.rects[i].right, redraw.rects[i].bottom});
        }
        EXPECT_EQ(rects, step.rects) << step.name;
        EXPECT_FALSE(redraw.fullRedraw) << step.name;
        for (int bx = 0; bx < fog.blocksWide(); ++bx) {
            for (int by = 0; by < fog.blocksHigh(); ++by) ASSERT_EQ(fog.fogOfWarDirty(bx, by), 0) << step.name;
        }
    }
    // Without the request nothing is added, though the pieces change.
    redraw.clear();
    f.setSeen(6, 9, 0);
    fog.refreshFogOfWarBlocks(0, 0, 64, 64, false);
    EXPECT_EQ(redraw.count, 0);
    EXPECT_EQ(codesOf(fog.fogOfWarPieces(2, 3)), std::vector<int>{view::kFogPieceCovered});
}

TEST(FogRefresh, RefreshRectanglesAreCutToTheMap) {
    FogHarness f;
    FogMap& fog = f.build(1, 1);
    f.setSeen(0, 0, 1);
    f.setSeen(63, 63, 1);
    // A rectangle hanging over the top-left corner refreshes the corner block only; the far one
    // stays dirty until a rectangle over the far corner comes.
    fog.refreshFogOfWarBlocks(-5, -5, 8, 8, false);
    EXPECT_EQ(codesOf(fog.fogOfWarPieces(0, 0)), std::vector<int>{FogMap::fogRunCode(1, 0)});
    EXPECT_EQ(fog.fogOfWarDirty(21, 21), 1);
    fog.refreshFogOfWarBlocks(60, 60, 1000, 1000, false);
    EXPECT_EQ(codesOf(fog.fogOfWarPieces(21, 21)), std::vector<int>{FogMap::fogRunCode(1, 0)});
    fog.refreshFogOfWarBlocks(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false);
    fog.refreshFogOfWarBlocks(INT32_MAX, 0, INT32_MAX, 10, false);
}

TEST(FogRefresh, FogStateOfAreasAndWhollyUnseenBlocks) {
    FogHarness f;
    FogMap& fog = f.build(1, 0);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 64; ++y) fog.liveCellRef(x, y).visible = 1;
    }
    fog.markFogOfWarBlocksDirty(0, 0, 64, 64);
    fog.refreshFogOfWarBlocks(0, 0, 64, 64, false);
    // Columns 0-9 are seen; column 9 starts a block, so nothing spreads past it.
    struct Case {
        const char* name;
        int x, y, width, height;
        int state;
    };
    const Case cases[] = {
        {"all visible", 0, 0, 5 * 32, 5 * 24, 0},
        {"all covered", 20 * 32, 0, 64, 48, 1},
        {"across the edge", 8 * 32, 0, 4 * 32, 24, 2},
        {"the far edge's tile counts", 0, 0, 10 * 32, 24, 2},
        {"far off the grid", 100000, 100000, 32, 24, 1},
        {"from the far negative end", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(fog.fogStateOfRect(c.x, c.y, c.width, c.height), c.state) << c.name;
    EXPECT_FALSE(fog.blockWhollyUnseen(4, 4));
    EXPECT_TRUE(fog.blockWhollyUnseen(40, 40));
    EXPECT_FALSE(fog.blockWhollyUnseen(-1, 4));
    EXPECT_FALSE(fog.blockWhollyUnseen(64 * 3, 4));  // past the map's blocks

    // Without the fog of war nothing is greyed.
    FogMap& hiddenOnly = f.makeFog(0, 1);
    EXPECT_EQ(hiddenOnly.fogStateOfRect(20 * 32, 0, 64, 48), 0);
    EXPECT_FALSE(hiddenOnly.blockWhollyUnseen(40, 40));
}

// --- drawing ---------------------------------------------------------------------------------

constexpr int kFixtureColours = 13;  // picture values 0-7 shade, 8-12 are colours

// The fixture picture's value at (u, v): no symmetry, so a wrong mirroring shows.
uint8_t fixtureValue(int u, int v) { return static_cast<uint8_t>((u * 7 + v * 3 + u * v) % kFixtureColours); }

std::unique_ptr<view::FogPicture> fixturePicture(bool rgb555, int width = view::kFogBlockWidth, int height = view::kFogBlockHeight) {
    auto picture = std::make_unique<view::FogPicture>();
    picture->width = width;
    picture->height = height;
    picture->pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) picture->pixels[static_cast<size_t>(v) * static_cast<size_t>(width) + static_cast<size_t>(u)] = fixtureValue(u, v);
    for (int p = 8; p < kFixtureColours; ++p) picture->colours[p] = gfx::buildColour(40 * (p - 7), 255 - 30 * p, 17 * p, rgb555);
    return picture;
}

// The hidden map's darkening of one component: k x f(level) / 16.
int darkComponent(int k, int level) {
    constexpr int f[8] = {0, 2, 4, 7, 9, 12, 14, 16};
    return k * f[level] / 16;
}

uint16_t darkened(uint16_t d, int level, bool rgb555) {
    if (rgb555) {
        return static_cast<uint16_t>((d & 0x8000) | darkComponent((d >> 10) & 31, level) << 10 |
                                     darkComponent((d >> 5) & 31, level) << 5 | darkComponent(d & 31, level));
    }
    return static_cast<uint16_t>(darkComponent(d >> 11, level) << 11 | darkComponent((d >> 5) & 63, level) << 5 | darkComponent(d & 31, level));
}

class FogDrawing : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        f.h.openDisplay(GetParam());
        f.writeLand();
        rgb555 = f.h.rgb555;
        ground = gfx::buildColour(200, 120, 40, rgb555);
    }
    // A view of 640 x 400 pixels placed at (16, 8) of the back buffer, scrolled to tile (3, 3).
    void placeView() {
        f.h.view = std::make_unique<view::GameView>();
        f.h.view->constructGameView(0, 0, 800, 600, kViewLeft, kViewTop, 640, 400, 64, 64);
        ASSERT_TRUE(f.h.view->isGameViewValid());
        f.h.view->setViewTarget(3, 3);
        f.h.view->updateView();
    }
    void fillBack() { f.h.display.fillGraphic(0, ground); }

    static constexpr int kViewLeft = 16, kViewTop = 8;
    FogHarness f{false};
    bool rgb555 = false;
    uint16_t ground = 0;
};

enum class Shade { None, Grey, Dark };

// Only the bottom-right tile of block (2, 1) seen: its one piece is code 7, fog1 mirrored both
// ways and inverted, drawn mirrored and inverted in whichever layer draws it.
TEST_P(FogDrawing, PiecesAreDrawnMirroredAndInverted) {
    struct Case {
        const char* name;
        uint8_t fogOfWar, hiddenMap;
        bool hiddenPass;
        Shade shade;         // how block (2, 1) is drawn
        bool coveredBlack;   // wholly covered blocks turn black (else they stay for the terrain)
    };
    const Case cases[] = {
        {"fog of war", 1, 0, false, Shade::Grey, false},
        {"hidden map", 0, 1, true, Shade::Dark, true},
        {"both: the fog pass leaves the shared edge to the black one", 1, 1, false, Shade::None, false},
        {"both: the hidden-map pass", 1, 1, true, Shade::Dark, true},
    };
    placeView();
    for (const Case& c : cases) {
        FogMap& fog = f.makeFog(c.fogOfWar, c.hiddenMap);
        f.setSeen(8, 5, 1);
        f.refreshAll();
        ASSERT_EQ(codesOf(c.hiddenPass ? fog.hiddenMapPieces(2, 1) : fog.fogOfWarPieces(2, 1)), std::vector<int>{7}) << c.name;
        fog.installFogPicture(0, fixturePicture(rgb555));
        const view::GreyShadeTable* grey = fog.greyShadeTable();
        if (c.shade == Shade::Grey) {
            ASSERT_NE(grey, nullptr) << c.name;
        }
        fillBack();
        if (c.hiddenPass) fog.drawHiddenMapPass(nullptr);
        else fog.drawFogOfWarPass(nullptr);

        // Block (2, 1) is at map pixel (192, 72), view pixel (96, 0).
        const int left = kViewLeft + 96, top = kViewTop;
        int wrong = 0;
        for (int v = 0; v < 72 && wrong < 5; ++v) {
            for (int u = 0; u < 96 && wrong < 5; ++u) {
                const uint8_t p = fixtureValue(95 - u, 71 - v);
                uint16_t expected = ground;
                if (c.shade != Shade::None) {
                    if (p >= 8) expected = fog.pictureSlot(0).picture->colours[p];
                    else if (c.shade == Shade::Grey) expected = grey->entries[ground][(7 - p) / 2];
                    else expected = darkened(ground, 7 - p, rgb555);
                }
                const uint16_t actual = f.h.back(left + u, top + v);
                if (actual != expected) {
                    ++wrong;
                    ADD_FAILURE() << c.name << ": block pixel (" << u << ", " << v << ") value " << int(p) << " is " << std::hex
                                  << actual << ", expected " << expected;
                }
            }
        }
        // Block (5, 4), wholly covered, at view pixel (384, 216); outside the view nothing moves.
        EXPECT_EQ(f.h.back(kViewLeft + 400, kViewTop + 230), c.coveredBlack ? 0 : ground) << c.name;
        EXPECT_EQ(f.h.back(kViewLeft - 1, kViewTop + 230), ground) << c.name;
        EXPECT_EQ(f.h.back(kViewLeft + 640, kViewTop + 230), ground) << c.name;
        EXPECT_EQ(f.h.back(kViewLeft + 100, kViewTop + 400), ground) << c.name;
    }
}

// The hidden map over an unexplored map: every block is black, within the rectangle only.
TEST_P(FogDrawing, HiddenMapBlacksOutTheRectangleOnly) {
    f.h.constructView(64, 64);
    FogMap& fog = f.makeFog(0, 1);
    struct Case {
        const char* name;
        view::ViewRect rect;
        std::vector<Tile> black, untouched;  // view pixels
    };
    const Case cases[] = {
        {"right and bottom edges on block borders: the next parts are empty",
         {0, 0, 96, 72},
         {{0, 0}, {95, 71}},
         {{96, 0}, {0, 72}, {96, 72}}},
        {"inside blocks", {100, 80, 50, 30}, {{100, 80}, {149, 109}}, {{99, 80}, {150, 109}, {149, 110}, {100, 79}}},
        {"cut to the view", {700, 400, 300, 300}, {{799, 455}, {700, 400}}, {{799, 456}, {699, 400}}},
        {"empty", {300, 300, 0, 40}, {}, {{300, 300}, {299, 300}}},
    };
    for (const Case& c : cases) {
        fillBack();
        fog.drawHiddenMapPass(&c.rect);
        for (const Tile& t : c.black) EXPECT_EQ(f.h.back(t.first, t.second), 0) << c.name << " at " << t.first << ", " << t.second;
        for (const Tile& t : c.untouched) EXPECT_EQ(f.h.back(t.first, t.second), ground) << c.name << " at " << t.first << ", " << t.second;
    }
    // The fog of war is off: its pass draws nothing.
    fillBack();
    fog.drawFogOfWarPass(nullptr);
    EXPECT_EQ(f.h.back(10, 10), ground);
}

// What cannot be drawn is left alone: shades without a grey table, pieces of a picture smaller
// than a block, anything without a display.
TEST_P(FogDrawing, DrawsWhatItCanWithoutTableOrPicture) {
    placeView();
    enum class Loss { GreyTable, SmallPicture, Display };
    const std::pair<Loss, const char*> cases[] = {
        {Loss::GreyTable, "no grey table"}, {Loss::SmallPicture, "picture smaller than a block"}, {Loss::Display, "no display"}};
    for (const auto& [loss, name] : cases) {
        FogMap& fog = f.makeFog(1, 0);
        f.setSeen(8, 5, 1);
        f.refreshAll();
        if (loss == Loss::GreyTable) fog.destroyFogMap();  // lets go of the table and the pictures
        fog.installFogPicture(0, loss == Loss::SmallPicture ? fixturePicture(rgb555, 95, 72) : fixturePicture(rgb555));
        fillBack();
        gfx::Display* display = core::appGlobals().display;
        if (loss == Loss::Display) core::appGlobals().display = nullptr;
        fog.drawFogOfWarPass(nullptr);
        core::appGlobals().display = display;
        ASSERT_EQ(fog.greyShadeTable() == nullptr, loss == Loss::GreyTable) << name;
        int wrong = 0;
        for (int v = 0; v < 72 && wrong < 5; ++v) {
            for (int u = 0; u < 96 && wrong < 5; ++u) {
                const uint8_t p = fixtureValue(95 - u, 71 - v);
                const bool coloured = loss == Loss::GreyTable && p >= 8;
                const uint16_t expected = coloured ? fog.pictureSlot(0).picture->colours[p] : ground;
                if (f.h.back(kViewLeft + 96 + u, kViewTop + v) != expected) {
                    ++wrong;
                    ADD_FAILURE() << name << ": block pixel (" << u << ", " << v << ")";
                }
            }
        }
    }
}

// The demo set's pictures, read from the effects archive: every covered run of block (2, 1)'s ring
// darkens exactly its covered tiles to black (tile centres, away from the soft border).
TEST_P(FogDrawing, DemoPicturesBlackenEachRunsTilesOnly) {
    f.h.display.folder.makeFolder("Assets/Effects");
    ASSERT_TRUE(datakit::writeArchive(f.h.display.folder / "Assets/Effects/Effects1.xcr", datakit::fogPictureEntries()));
    ASSERT_GE(f.h.display.archives.openArchive("Assets\\Effects\\Effects1.xcr", false, true), 0);
    f.h.constructView(64, 64);
    f.h.view->terrain().setPictureBudget(64 << 20);
    FogMap& fog = f.makeFog(0, 1);
    constexpr int kRingX[8] = {0, 1, 2, 2, 2, 1, 0, 0}, kRingY[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    const view::ViewRect block{192, 72, 96, 72};
    for (int s = 0; s < 8; ++s) {
        for (int e = 0; e < 8; ++e) {
            if (s == e) continue;
            bool covered[8] = {};
            for (int p = s; p != e; p = (p + 1) % 8) covered[p] = true;
            for (int p = 0; p < 8; ++p) f.setSeen(6 + kRingX[p], 3 + kRingY[p], covered[p] ? 0 : 1);
            fog.refreshFogBlocks(0, 0, 64, 64, false);
            ASSERT_EQ(codesOf(fog.hiddenMapPieces(2, 1)), std::vector<int>{FogMap::fogRunCode(s, e)}) << s << " to " << e;
            fillBack();
            fog.drawHiddenMapPass(&block);
            for (int p = 0; p < 8; ++p) {
                const uint16_t centre = f.h.back(block.x + 32 * kRingX[p] + 16, block.y + 24 * kRingY[p] + 12);
                EXPECT_EQ(centre, covered[p] ? darkened(ground, 0, rgb555) : ground) << "run " << s << " to " << e << ", position " << p;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FogDrawing, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
