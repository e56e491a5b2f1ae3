// The fog map record: which grid the three queries read for each pair of switches, inside and
// outside the view; the map-revealing upgrade; the block marking on the largest map; the saved
// chunk "SFWC" byte for byte in both revisions, and the damaged chunks it refuses.
#include "view/fog_map.h"

#include "core/revision.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "terrain_fixture.h"
#include "view/view_services.h"
#include "world/figures/figure_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

class FogMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock);  // the construction's waits pass at once
        harness.writePack("Grassland", {terraintest::packType("TGX0", 0, 0)});
    }
    void TearDown() override {
        view::freeGameView();
        platform::setClock(nullptr);
        core::setRevision(core::RevisionId::Current);
        game::gameOptions() = {};
    }
    // The program's view (800 x 456: 25 x 19 tiles at (0, 0)) and its fog map.
    view::FogMap& create(uint8_t fogOfWar, uint8_t hiddenMap, int mapSize = 64) {
        EXPECT_NE(view::createGameView(800, false, mapSize, mapSize), nullptr);
        view::FogMap* fog = view::createFogMap(fogOfWar, hiddenMap);
        EXPECT_NE(fog, nullptr);
        EXPECT_EQ(view::fogMap(), fog);
        return *fog;
    }
    static std::vector<uint8_t> chunk(const view::FogMap& fog) {
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        EXPECT_TRUE(fog.writeFogChunk(out));
        return bytes;
    }

    terraintest::TerrainHarness harness;
    platform::ManualClock clock;
};

TEST_F(FogMapTest, QueriesReadTheShownGridInsideTheViewAndTheLiveGridOutside) {
    // Inside the view the shown cell holds (visible, explored) and the live cell the opposite;
    // outside it is the other way round, so each answer tells which grid was read. The view's
    // right edge (x = 25) still counts as inside.
    struct Case {
        uint8_t fogOfWar, hiddenMap, visible, explored;
        bool tileVisible, cellVisible, explored_;
    };
    const Case cases[] = {
        // both rules off: everything answers visible
        {0, 0, 0, 0, true, true, true},
        // fog of war: the visible byte decides, explored is answered as it stands
        {1, 0, 1, 0, true, true, false},
        {1, 0, 0, 1, false, false, true},
        // hidden map: the explored byte decides the cell, the tile needs it too
        {0, 1, 0, 1, true, true, true},
        {0, 1, 1, 0, false, false, false},
        // both: a fogged explored tile is not visible but explored
        {1, 1, 0, 1, false, false, true},
        {1, 1, 1, 1, true, true, true},
        {1, 1, 1, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fog " + std::to_string(c.fogOfWar) + " hidden " + std::to_string(c.hiddenMap) + " visible " +
                     std::to_string(c.visible) + " explored " + std::to_string(c.explored));
        view::FogMap& fog = create(c.fogOfWar, c.hiddenMap);
        EXPECT_EQ(fog.fogFlagA(), c.fogOfWar != 0);
        EXPECT_EQ(fog.fogFlagB(), c.hiddenMap != 0);
        const view::FogCell set{c.visible, c.explored, 0, 0};
        const view::FogCell opposite{static_cast<uint8_t>(!c.visible), static_cast<uint8_t>(!c.explored), 0, 0};
        for (const int x : {3, 25}) {
            fog.shownCellRef(x, 4) = set;
            fog.liveCellRef(x, 4) = opposite;
            EXPECT_EQ(fog.isTileVisible(x, 4), c.tileVisible) << x;
            EXPECT_EQ(fog.isCellVisible(x, 4), c.cellVisible) << x;
            EXPECT_EQ(fog.isTileExplored(x, 4), c.explored_) << x;
        }
        fog.shownCellRef(26, 4) = opposite;
        fog.liveCellRef(26, 4) = set;
        EXPECT_EQ(fog.isCellVisible(26, 4), c.cellVisible);
        EXPECT_EQ(fog.isTileExplored(26, 4), c.explored_);
    }
}

TEST_F(FogMapTest, TilesOffTheGridAnswerAsCellsOutsideTheMap) {
    view::FogMap& fog = create(1, 1);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {641, 0}, {0, 641}, {INT32_MAX, INT32_MIN}}) {
        EXPECT_FALSE(fog.isTileVisible(x, y));
        EXPECT_FALSE(fog.isCellVisible(x, y));
        EXPECT_FALSE(fog.isTileExplored(x, y));
        EXPECT_EQ(fog.liveCell(x, y).recheck, 0);
    }
    // Inside the grid but off the map: the cell stays zero.
    EXPECT_EQ(fog.liveCell(64, 3).recheck, 0);
    EXPECT_EQ(fog.liveCell(63, 3).recheck, 1);
}

TEST_F(FogMapTest, TheRevealingUpgradeAnswersVisibleEverywhereAndKeepsTheGrids) {
    view::FogMap& fog = create(1, 1);
    EXPECT_FALSE(fog.isCellVisible(40, 40));
    view::revealWholeMap();
    EXPECT_FALSE(fog.fogFlagA());
    EXPECT_FALSE(fog.fogFlagB());
    for (const int x : {0, 40, 700}) {
        EXPECT_TRUE(fog.isTileVisible(x, 40));
        EXPECT_TRUE(fog.isCellVisible(x, 40));
        EXPECT_TRUE(fog.isTileExplored(x, 40));
    }
    EXPECT_EQ(fog.liveCell(40, 40).recheck, 1);
    EXPECT_TRUE(view::gameView()->redrawList().fullRedraw);
}

TEST_F(FogMapTest, FiguresPlacementSpritesAndTheFrameAskTheProgramsFogMap) {
    view::FogMap& fog = create(1, 1);
    fog.shownCellRef(3, 3) = {1, 1, 0, 0};
    const view::GameViewPlacement placement(*view::gameView());
    const world::FigureServices& figures = world::figureServices();
    const view::RenderHooks& hooks = view::renderHooks();
    EXPECT_TRUE(placement.fogOfWarOn() && placement.hiddenMapOn());
    EXPECT_TRUE(figures.fogOfWar() && figures.hiddenMap());
    EXPECT_TRUE(hooks.fogOfWarOn() && hooks.hiddenMapOn());
    for (const auto& [x, visible] : std::vector<std::pair<int, bool>>{{3, true}, {4, false}}) {
        EXPECT_EQ(placement.isCellVisible(x, 3), visible);
        EXPECT_EQ(placement.isTileExplored(x, 3), visible);
        EXPECT_EQ(figures.isCellVisible(x, 3), visible);
        EXPECT_EQ(figures.isTileVisible(x, 3), visible);
        EXPECT_EQ(gfx::spriteViewServices().isCellVisible(x, 3), visible);
    }
    // Without a fog map every tile is visible.
    view::freeFogMap();
    EXPECT_EQ(view::fogMap(), nullptr);
    EXPECT_FALSE(placement.fogOfWarOn() || figures.hiddenMap() || hooks.fogOfWarOn());
    EXPECT_TRUE(placement.isCellVisible(4, 3) && figures.isCellVisible(4, 3) && gfx::spriteViewServices().isCellVisible(4, 3));
}

TEST_F(FogMapTest, SwitchedOffTheRecordDoesNoWork) {
    view::FogMap& fog = create(0, 0);
    EXPECT_EQ(fog.liveCell(5, 5).recheck, 0);  // the grids are filled only when a rule is on
    fog.markFogOfWarBlocksDirty(0, 0, 10, 10);
    fog.markHiddenMapBlocksDirty(5, 5);
    EXPECT_EQ(fog.fogOfWarDirty(0, 0), 0);
    EXPECT_EQ(fog.hiddenMapDirty(1, 1), 0);
    EXPECT_TRUE(fog.isCellVisible(5, 5));
}

TEST_F(FogMapTest, BlockMarkingCoversTheLargestMapAndEndsAtItsLastBlock) {
    view::FogMap& fog = create(1, 1, 512);
    EXPECT_EQ(fog.blocksWide(), 171);
    EXPECT_EQ(fog.blocksHigh(), 171);
    // The construction refreshed every block of both layers.
    EXPECT_EQ(fog.fogOfWarDirty(170, 170), 0);
    EXPECT_EQ(fog.hiddenMapDirty(0, 0), 0);

    // One block of margin round the rectangle, cut at the map's last block.
    fog.markFogOfWarBlocksDirty(500, 9, 30, 3);
    for (int bx = 165; bx <= 171; ++bx) {
        for (int by = 1; by <= 6; ++by) {
            const bool inside = bx <= 170 && by >= 2 && by <= 5;
            EXPECT_EQ(fog.fogOfWarDirty(bx, by), inside ? 1 : 0) << bx << ", " << by;
        }
    }
    fog.markHiddenMapBlocksDirty(511, 0);
    EXPECT_EQ(fog.hiddenMapDirty(169, 0), 1);
    EXPECT_EQ(fog.hiddenMapDirty(170, 1), 1);
    EXPECT_EQ(fog.hiddenMapDirty(171, 0), 0);
    EXPECT_EQ(fog.hiddenMapDirty(168, 0), 0);

    // Rectangles from the ends of the 32-bit range mark what lies on the map and no further.
    fog.markFogOfWarBlocksDirty(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    fog.markFogOfWarBlocksDirty(INT32_MAX - 1, 0, INT32_MAX, 1);
    EXPECT_EQ(fog.fogOfWarDirty(171, 0), 0);
    EXPECT_EQ(fog.fogOfWarDirty(0, 171), 0);
}

TEST_F(FogMapTest, TheSavedChunkHoldsBothGridsCellByCell) {
    view::FogMap& fog = create(1, 1);
    fog.liveCellRef(5, 7) = {1, 1, 0, 1};
    fog.shownCellRef(7, 5) = {0, 1, 1, 0};
    const std::vector<uint8_t> bytes = chunk(fog);
    ASSERT_EQ(bytes.size(), 3287056u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SFWC");
    platform::ByteReader head(bytes.data() + 4, 4);
    EXPECT_EQ(head.u32(), view::kFogChunkLength);
    const size_t live = 8 + (5 * 641 + 7) * 4;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + live, bytes.begin() + live + 4), (std::vector<uint8_t>{1, 1, 0, 1}));
    const size_t shown = 8 + 641 * 641 * 4 + (7 * 641 + 5) * 4;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + shown, bytes.begin() + shown + 4), (std::vector<uint8_t>{0, 1, 1, 0}));

    // Read back into a fresh record: the same chunk again.
    view::FogMap& loaded = create(1, 1);
    platform::ByteReader in(bytes.data() + 8, bytes.size() - 8);
    ASSERT_TRUE(loaded.readFogChunk(in, view::kFogChunkLength));
    EXPECT_EQ(chunk(loaded), bytes);
    loaded.refreshAfterLoad();
    EXPECT_TRUE(view::gameView()->redrawList().dirty || view::gameView()->redrawList().fullRedraw);
}

TEST_F(FogMapTest, SwitchedOffTheChunkIsAllZero) {
    const std::vector<uint8_t> bytes = chunk(create(0, 0));
    ASSERT_EQ(bytes.size(), 3287056u);
    EXPECT_EQ(std::count(bytes.begin() + 8, bytes.end(), 0), static_cast<ptrdiff_t>(bytes.size() - 8));
}

TEST_F(FogMapTest, TheEarlierRevisionSavesSmallerGrids) {
    core::setRevision(core::RevisionId::Earlier);
    view::FogMap& fog = create(1, 0);
    EXPECT_EQ(fog.gridSize(), 321);
    fog.liveCellRef(2, 3) = {1, 0, 0, 1};
    const std::vector<uint8_t> bytes = chunk(fog);
    ASSERT_EQ(bytes.size(), 824336u);
    platform::ByteReader head(bytes.data() + 4, 4);
    EXPECT_EQ(head.u32(), 824336u);
    EXPECT_EQ(bytes[8 + (2 * 321 + 3) * 4], 1);
    EXPECT_EQ(bytes[8 + (2 * 321 + 3) * 4 + 3], 1);
}

TEST_F(FogMapTest, DamagedChunksFailTheLoad) {
    view::FogMap& fog = create(1, 1);
    std::vector<uint8_t> bytes = chunk(fog);
    const std::vector<uint8_t> body(bytes.begin() + 8, bytes.end());
    struct Case {
        const char* what;
        uint32_t length;
        size_t size;
    };
    const Case cases[] = {
        {"the earlier revision's length", view::kFogChunkLengthEarlier, body.size()},
        {"a length one short", view::kFogChunkLength - 1, body.size()},
        {"a chunk one byte short", view::kFogChunkLength, body.size() - 1},
        {"only the first grid", view::kFogChunkLength, body.size() / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ByteReader in(body.data(), c.size);
        EXPECT_FALSE(fog.readFogChunk(in, c.length));
    }

    // Cells off the map that a damaged chunk sets are cleared, and flags read as 0 or 1.
    std::vector<uint8_t> odd = body;
    odd[(600 * 641 + 600) * 4] = 1;
    odd[(3 * 641 + 3) * 4 + 2] = 7;
    platform::ByteReader in(odd.data(), odd.size());
    ASSERT_TRUE(fog.readFogChunk(in, view::kFogChunkLength));
    EXPECT_EQ(fog.liveCell(600, 600).visible, 0);
    EXPECT_EQ(fog.liveCell(3, 3).recheck, 1);
}

}  // namespace
