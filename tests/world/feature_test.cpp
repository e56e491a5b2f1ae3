// Features and map items: classes, footprints on the movement grid, the ambient animation,
// drawing (thinned, fogged, hidden in play), the dense clusters of trees and the four records.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/dice.h"
#include "datakit/feature_record_writer.h"
#include "feature_fixture.h"
#include "platform/byte_io.h"
#include "world/feature_records.h"
#include "world/figures/figure_map.h"
#include "world/movement_grid.h"
#include "world/path_finder.h"
#include "world/unit_services.h"

namespace {

using namespace world;
using testsupport::FeatureFixture;

// Places feature and item figures on a small map and checks what they leave behind: marked grid
// cells, recorded sprites, depth values and reports. A test adds type rows with featureRow, spawns
// figures by code with featureAt or itemAt, then reads the grid or the lists kept by the fake
// services. The type table and several settings are global, so loops that reuse a code drop the
// rows again between cases.
class FeatureTest : public FeatureFixture {};

// P with B or W gives 6, P with M or P gives 5, and unlisted pairs such as PX or TR give 0. The
// rows pile up over the loop, so the last check also compares row indices above 0.
TEST_F(FeatureTest, ClassComesFromTheSecondAndThirdLetters) {
    const struct {
        const char* code;
        int featureClass;
    } cases[] = {{"FPB1", 6}, {"FPW1", 6}, {"FPM1", 5}, {"FPP1", 5}, {"FRB1", 4},
                 {"FSH1", 5}, {"FSA1", 5}, {"FRM1", 0}, {"FPX1", 0}, {"FTR1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        featureRow(c.code);
        FeatureFigure* figure = featureAt(c.code, 3, 3);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->feature()->featureClass, c.featureClass);
        EXPECT_EQ(figure->feature()->featureRow, figure->typeIndex);
    }
}

// The cells a feature occupies: its footprint anchored on its tile (columns from x - (w-1)/2,
// rows from y down), cells with a set row-mask bit left free, cells outside the map or already
// holding an object left alone.
TEST_F(FeatureTest, FootprintMarksOnlyItsOwnCellsInsideTheMap) {
    struct Case {
        const char* name;
        int w, h;
        int x, y;
        bool noCells;
        std::set<std::pair<int, int>> expected;
    };
    // Worked for 3x2 at (5, 5): columns start at 5 - (3 - 1) / 2 = 4 and run to 6, rows are 5 and
    // 6, and the mask takes out (6, 5). At x = 15 the columns would be 14 to 16, and column 16
    // falls off the map.
    const Case cases[] = {
        {"3x2 in the open", 3, 2, 5, 5, false, {{4, 5}, {5, 5}, {4, 6}, {5, 6}, {6, 6}}},  // (6, 5) is free by its bit
        {"3x2 at the right edge", 3, 2, 15, 14, false, {{14, 14}, {15, 14}, {14, 15}, {15, 15}}},
        {"no cells", 3, 2, 5, 5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case keeps marks of the case before out of the scan below.
        map.releaseAllFigures();
        grid().freeMovementGrid();
        ASSERT_TRUE(grid().createMovementGrid(&terrain_, kMap, kMap));
        rules::FeatureType& row = featureRow("FPB1", c.w, c.h);
        // Bit n of a row's mask stands for the column n places from the footprint's left edge, so
        // 0x4 frees column 4 + 2 = 6 in the first case.
        row.footprint.rowMask[0] = 0x4;  // the third cell of the first row is free
        row.noCells = c.noCells ? 1 : 0;
        FeatureFigure* figure = featureAt("FPB1", c.x, c.y);
        ASSERT_NE(figure, nullptr);
        std::set<std::pair<int, int>> marked;
        // The scan covers the whole map so that a cell marked by mistake, far from the feature, is
        // found too.
        for (int y = 0; y < kMap; ++y)
            for (int x = 0; x < kMap; ++x) {
                const GridCell* cell = grid().cellAt(x, y, 0);
                if (cell->object == figure->owner) marked.insert({x, y});
                // The occupied flag, the object pointer and passability must tell the same story
                // on every cell; code that changes one has to change the others.
                EXPECT_EQ((cell->flags & kCellOccupied) != 0, cell->object != nullptr) << x << "," << y;
                EXPECT_EQ(grid().passableIgnoringUnits(x, y, 1, 0), cell->object == nullptr) << x << "," << y;
            }
        EXPECT_EQ(marked, c.expected);
        // Empties the type table, so the next case's FPB1 is again the one row with that code.
        rules::typeTables().featureCount = 0;
    }
}

// The sector graph learns of the cells a feature takes: they leave their regions.
TEST_F(FeatureTest, PlacingAFeatureRebuildsTheSectorsUnderIt) {
    PathContext paths(grid());
    // The sectors must be built before the feature is placed; otherwise the cells would have no
    // region to lose and the checks below would prove nothing.
    paths.rebuildPathGrid();
    ASSERT_TRUE(paths.sectors.built());
    // Makes the context known to the code that places figures, which is how the change of cells
    // reaches the sectors.
    setUnitPathContext(&paths);
    ASSERT_NE(grid().cellRegion(9, 9, 1), nullptr);
    featureRow("FRB1", 2, 2);
    ASSERT_NE(featureAt("FRB1", 9, 9), nullptr);  // cells (9, 9) to (10, 10)
    EXPECT_EQ(grid().cellRegion(9, 9, 1), nullptr);
    EXPECT_EQ(grid().cellRegion(10, 10, 1), nullptr);
    // The column just right of the footprint keeps its region, so the update does not spill over.
    EXPECT_NE(grid().cellRegion(11, 9, 1), nullptr);
    // The context is a local object; the global pointer to it must be gone before the test
    // returns.
    setUnitPathContext(nullptr);
}

// A width of 2 gives a left offset of (2 - 1) / 2 = 0, so both footprints start on their own tile
// and overlap at (6, 5). The first feature keeps that cell and the second takes just its free one.
TEST_F(FeatureTest, ACellThatHoldsAnObjectKeepsIt) {
    featureRow("FRB1", 2, 1);
    FeatureFigure* first = featureAt("FRB1", 5, 5);   // cells (5, 5) and (6, 5)
    FeatureFigure* second = featureAt("FRB1", 6, 5);  // cells (6, 5) and (7, 5)
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(grid().cellAt(6, 5, 0)->object, first->owner);
    EXPECT_EQ(grid().cellAt(7, 5, 0)->object, second->owner);
}

// A code without a type row is neither marked nor drawn (no footprint and animation of another
// row), and it is reported.
TEST_F(FeatureTest, ACodeWithoutATypeRowIsReportedAndLeftOut) {
    // A real row at index 0 is there on purpose: if a failed lookup fell back to the first row,
    // the figure would get its footprint and animation.
    featureRow("FTR1");
    FeatureFigure* figure = featureAt("FZZ9", 4, 4);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->typeIndex, -1);
    EXPECT_EQ(figure->animation, -1);
    EXPECT_EQ(figure->feature()->featureRow, -1);
    EXPECT_EQ(grid().cellAt(4, 4, 0)->object, nullptr);
    figure->draw(nullptr);
    EXPECT_TRUE(services.sprites.empty());
    // One report after both placing and drawing: the draw call adds none of its own.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("FZZ9"), std::string::npos);

    // The same rule holds for an editor sprite whose code is missing from the editor's list, and
    // its report is the second.
    EditorSprite sprite;
    sprite.init(rules::makeTypeCode("XQQ1"), 0, 0, 0, -1);
    EXPECT_EQ(sprite.animation, -1);
    sprite.draw(nullptr);
    EXPECT_TRUE(services.sprites.empty());
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FeatureTest, EditorSpriteTakesItsIndexFromTheEditorsList) {
    // The index is the position in this list, so XBB1 gets 1. The list is global and is emptied at
    // the end of the test.
    world::editorSpriteCodes() = {rules::makeTypeCode("XAA1"), rules::makeTypeCode("XBB1")};
    services.addAnimation("XBB1", 77, {{0, {1, {-8, -8, 16, 16}, 0, 0, 0, 0}}});
    auto* sprite = pool().spawnEditorSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->init(rules::makeTypeCode("XBB1"), 0, 0, 0, -1);
    sprite->placeFigureAtTile(2, 2, nullptr);
    EXPECT_EQ(sprite->typeIndex, 1);
    EXPECT_EQ(sprite->everSeen, 1);
    sprite->draw(nullptr);
    ASSERT_EQ(services.sprites.size(), 1u);
    EXPECT_EQ(services.sprites[0].animation, 77);
    world::editorSpriteCodes().clear();
}

// Where an item lies: the hero's pick-up finds it on its tile in every case; whether it blocks
// the cell depends on the kind of item and on play or the editor's tool state.
TEST_F(FeatureTest, ItemsOccupyTheirCellByKindAndMode) {
    const struct {
        const char* name;
        uint8_t mapItem;
        bool play;
        int16_t tool;
        bool occupied;
    } cases[] = {
        {"a pile in play", 0, true, 0, false},
        {"a single map item in play", 1, true, 0, true},
        {"a pile in the editor", 0, false, 0, true},
        {"a pile in the editor's tool state 12", 0, false, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map.releaseAllFigures();
        grid().freeMovementGrid();
        ASSERT_TRUE(grid().createMovementGrid(&terrain_, kMap, kMap));
        services.play = c.play;
        world::editorToolMode() = c.tool;
        MapItemRecord record = datakit::demoMapItem(3, 4, {5, 6});
        record.mapItem = c.mapItem;
        ItemFigure* figure = itemAt(record);
        ASSERT_NE(figure, nullptr);
        const GridCell* cell = grid().cellAt(3, 4, 0);
        // The ground item pointer is set in all four cases; just the object pointer and
        // passability follow the expected occupation.
        EXPECT_EQ(cell->groundItem, figure->owner);
        EXPECT_EQ(cell->object == figure->owner, c.occupied);
        EXPECT_EQ(grid().passableIgnoringUnits(3, 4, 1, 0), !c.occupied);
    }
}

TEST_F(FeatureTest, TheEditorShowsAPilesCountButNotAPowerUps) {
    services.addAnimation("IMAP", 60, {{0, {4, {-12, -16, 24, 24}, 0, 0, 0, 0}}});
    services.addAnimation("ERNX", 61, {{0, {5, {0, 0, 24, 8}, 0, 0, 0, 0}}});
    const struct {
        const char* name;
        bool play;
        int16_t kind;
        bool count;
    } cases[] = {{"in play", true, 0, false}, {"in the editor", false, 0, true}, {"a power-up in the editor", false, 15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.sprites.clear();
        services.play = c.play;
        // Three entries make a pile of three, which is why the count sprite below is expected at
        // frame 3.
        MapItemRecord record = datakit::demoMapItem(3, 4, {5, 6, 7});
        // The kind sits in the second value of the first slot; 15 is a power-up and gets no count.
        record.slots[0].values[1] = static_cast<uint32_t>(c.kind);
        ItemFigure* figure = itemAt(record);
        ASSERT_NE(figure, nullptr);
        figure->draw(nullptr);
        ASSERT_EQ(services.sprites.size(), c.count ? 2u : 1u);
        EXPECT_EQ(services.sprites[0].animation, 60);
        EXPECT_EQ(figure->everSeen, 1);
        if (!c.count) continue;
        EXPECT_EQ(services.sprites[1].animation, 61);
        EXPECT_EQ(services.sprites[1].frame, 3);
        // The count is placed relative to the item's own sprite, 20 pixels left and 30 up, so it
        // moves along with it.
        EXPECT_EQ(services.sprites[1].x, services.sprites[0].x - 20);
        EXPECT_EQ(services.sprites[1].y, services.sprites[0].y - 30);
    }
}

// What is drawn of a feature: nothing for an 'I' feature in play; the shade of a fogged tile.
TEST_F(FeatureTest, DrawingFollowsPlayModeAndFog) {
    const struct {
        const char* name;
        const char* code;
        bool play;
        bool fogged;
        bool drawn;
        int shade;
    } cases[] = {
        {"a rock in play", "FRK1", true, false, true, -1},
        {"a rock under fog", "FRK1", true, true, true, kFoggedShade},
        {"a hidden blocker in play", "FIB1", true, false, false, -1},
        {"a hidden blocker in the editor", "FIB1", false, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.sprites.clear();
        services.play = c.play;
        services.fog = c.fogged;
        services.invisibleTiles.clear();
        // The shade needs both conditions: fog switched on and the feature's own tile not visible.
        if (c.fogged) services.invisibleTiles[{4, 4}] = true;
        featureRow(c.code);
        FeatureFigure* figure = featureAt(c.code, 4, 4);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->everSeen, 1);
        figure->draw(nullptr);
        // The assertion stops a failing case here, before the next check indexes an empty list.
        ASSERT_EQ(services.sprites.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(services.sprites[0].mode2, c.shade);
        }
        figure->removeFromMap();
        rules::typeTables().featureCount = 0;
    }
}

TEST_F(FeatureTest, AmbientAnimationAdvancesOnlyWhenAllowedAndNotFogged) {
    featureRow("FOK7", 1, 1, 4);  // a code the feature list does not hold: no pause
    FeatureFigure* tree = featureAt("FOK7", 4, 4);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->animated, 1);
    ASSERT_EQ(tree->frameCount, 4);
    int32_t now = core::gameTime();
    // The time is counted locally and handed to tick, so the figure's clock can be moved on by 101
    // ms without touching the game time.
    const auto step = [&] {
        now += 101;
        tree->tick(now);
    };
    step();
    EXPECT_EQ(tree->frame, 1);
    // With four frames, three more steps go 2, 3 and back to 0.
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(tree->frame, 0);  // wrapped; no pause without one in the feature list
    step();
    EXPECT_EQ(tree->frame, 1);

    core::preferences().ambientAnimation = 0;
    step();
    EXPECT_EQ(tree->frame, 1);
    core::preferences().ambientAnimation = 1;
    services.fog = true;
    services.invisibleTiles[{4, 4}] = true;
    step();
    EXPECT_EQ(tree->frame, 1);
    EXPECT_EQ(tree->fogged, 1);
    services.invisibleTiles.clear();
    // Two steps passed without a frame change, yet the frame goes from 1 to 2: missed time is not
    // caught up.
    step();
    EXPECT_EQ(tree->frame, 2);
}

TEST_F(FeatureTest, DepthSortsBelowTheFootprint) {
    const struct {
        int h;
        bool walkOver;
        // The offsets fit (h - 1) x 12, less 48 for a walk-over feature, with a result of 0 turned
        // into 1. Height 3 gives 24; height 5 with walk-over gives 48 - 48 = 0 and so 1; height 1
        // with walk-over gives -48.
        int offset;
    } cases[] = {{1, false, 1}, {3, false, 24}, {5, true, 0}, {1, true, -48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        rules::FeatureType& row = featureRow("FRK1", 1, c.h);
        row.noCells = row.walkOver = c.walkOver ? 1 : 0;
        FeatureFigure* figure = featureAt("FRK1", 4, 4);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->feature()->walkOverFeature(), c.walkOver);
        EXPECT_EQ(figure->depth(), figure->pixelY + (c.offset == 0 ? 1 : c.offset));
        figure->removeFromMap();
        rules::typeTables().featureCount = 0;
    }
}

// A tree is thinned by how many tree-like, not thinned neighbours stand beside and below it:
// one never thins it, four always do; rocks (type index 25) do not count.
TEST_F(FeatureTest, DenseTreesAreThinned) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> neighbours;
        const char* neighbourCode;
        bool thinned;
    };
    const Case cases[] = {
        {"one neighbour", {{5, 6}}, "FTR1", false},
        {"four neighbours", {{4, 5}, {5, 6}, {5, 7}, {6, 6}}, "FTR1", true},
        {"four rocks", {{4, 5}, {5, 6}, {5, 7}, {6, 6}}, "FRK9", false},
    };
    // FTR1 takes index 0 and 24 fillers follow, so that the rock lands on index 25. Adding or
    // removing a row here would turn the rock into a tree-like neighbour or test another index.
    for (int i = 0; i < 25; ++i) featureRow(i == 0 ? "FTR1" : "FXX0");
    featureRow("FRK9");  // row 25
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Between the two limits chance decides, so twenty dice states are tried to show that one
        // neighbour and four neighbours leave nothing to chance.
        for (int seed = 0; seed < 20; ++seed) {
            map.releaseAllFigures();
            core::machineDice().setDiceState(static_cast<uint32_t>(seed * 7919 + 1), static_cast<uint32_t>(seed * 104729 + 3));
            FeatureFigure* tree = featureAt("FTR1", 5, 5);
            ASSERT_NE(tree, nullptr);
            for (const auto& [x, y] : c.neighbours) ASSERT_NE(featureAt(c.neighbourCode, x, y), nullptr);
            // Runs after all neighbours are placed, because the thinning counts the figures on the
            // map at this moment.
            markDenseFeatureClusters();
            ASSERT_EQ(tree->thinned, c.thinned ? 1 : 0) << "seed " << seed;
        }
    }
    services.sprites.clear();
    // The last round of the loop left its tree on (5, 5). It stood among rocks and is not thinned,
    // so the flag is set by hand to test the drawing alone.
    FeatureFigure* tree = static_cast<FeatureFigure*>(map.figureAtTile(5, 5));
    tree->thinned = 1;
    tree->draw(nullptr);
    ASSERT_EQ(services.sprites.size(), 1u);
    EXPECT_EQ(services.sprites[0].mode, kThinnedSpriteEffect);
}

}  // namespace
