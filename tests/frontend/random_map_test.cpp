// The random map generator: its dice and their first roll, the terrain sets and piece records,
// the grid sized from the map, the pieces laid on the demo terrain, features on the map's edge,
// the creature count, sets that can never make a map, and two processes making the same map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/revision.h"
#include "datakit/archive_writer.h"
#include "datakit/random_data_writer.h"
#include "frontend/random_map.h"
#include "frontend/start_placement.h"
#include "game/game_setup.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "view/view_services.h"
#include "world/demo_set_fixture.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

using frontend::PieceFeature;
using frontend::TerrainPiece;

// The parent test passes the seed and the result file to its child process through these two
// variables; without them the child test skips itself.
constexpr const char* kSeedVariable = "VK_RANDOM_MAP_SEED";
constexpr const char* kHashFileVariable = "VK_RANDOM_MAP_HASH_FILE";

// The map generator's state before a draw of 65535.
uint16_t seedBeforeTopDraw() {
    // Tries each 16-bit state against the generator's step, state * 25173 + 13849 cut to 16 bits.
    // The multiplier is odd, so the step maps states one to one and exactly one leads to 65535;
    // the return after the loop is not reached.
    for (uint32_t s = 0; s < 65536; ++s)
        if (static_cast<uint16_t>(s * 25173u + 13849u) == 65535) return static_cast<uint16_t>(s);
    return 0;
}

TEST(MapDice, RollsStayWithinTheirSidesAndTheTopDrawGivesTheLast) {
    frontend::setMapRandomSeed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // One die of five sides plus 1 gives 2 to 6. The set then has to hold five values, so
        // neither end of the range may be missing.
        const int v = frontend::rollMapDice(1, 5, 1);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    for (int sides : {1, 5, 10, 25, 99}) {
        // The next draw is the largest possible, 65535, which must scale to the last side and not
        // to one beyond it.
        frontend::setMapRandomSeed(seedBeforeTopDraw());
        EXPECT_EQ(frontend::rollMapDice(1, sides, 0), sides) << sides;
    }
    // Without dice to roll the result is the bonus alone, and the generator must not advance, or
    // later rolls for the same seed would change.
    const uint16_t before = frontend::mapRandomState();
    EXPECT_EQ(frontend::rollMapDice(0, 6, 4), 4);
    EXPECT_EQ(frontend::rollMapDice(-3, 6, -1), -1);
    EXPECT_EQ(frontend::mapRandomState(), before);
}

// Each test runs in a process of its own: the roll below is the process's first.
TEST(MapDice, FirstRollKeepsTheGameDiceALaunchSeeded) {
    // Giving the dice a state counts as seeding them, so the first map roll has to leave both
    // words as they are.
    core::dice().setDiceState(1234, 5678);
    frontend::setMapRandomSeed(99);
    frontend::rollMapDice(1, 6, 0);
    EXPECT_EQ(core::dice().getDiceWord0(), 1234u);
    EXPECT_EQ(core::dice().getDiceWord1(), 5678u);
    EXPECT_FALSE(core::dice().lazySeedPending());
}

TEST(MapDice, FirstRollSeedsGameDiceNothingSeededWithoutTouchingTheMapGenerator) {
    // The test needs game dice that nothing has seeded, which cannot be had if an earlier test in
    // the same process did so.
    if (!core::dice().lazySeedPending()) GTEST_SKIP() << "the game dice were seeded before this test";
    frontend::setMapRandomSeed(5);
    // The state after exactly one draw: 5 * 25173 + 13849 = 139714, which cut to 16 bits is 8642.
    // A second draw, or a reseeding of the map generator, would show here.
    const uint16_t expected = static_cast<uint16_t>(5u * 25173u + 13849u);
    frontend::rollMapDice(1, 6, 0);
    EXPECT_FALSE(core::dice().lazySeedPending());
    EXPECT_EQ(frontend::mapRandomState(), expected);
}

TEST(TerrainSets, NamesCountsAndTheCurrentSet) {
    const struct {
        int set;
        const char* name;
        int pieces;
    } cases[] = {{0, "clear", 61}, {1, "grass", 81}, {2, "HighGrass", 81}, {3, "oasis", 61}, {4, "lava", 41},
                 {5, "sand", 68},  {6, "cavern", 34}, {7, "snow", 61},     {8, "water", 55}, {9, "jungle", 73}};
    for (const auto& c : cases) {
        EXPECT_STREQ(frontend::terrainSetName(c.set), c.name);
        EXPECT_EQ(frontend::terrainSetPieceCount(c.set), c.pieces);
        // Lava, cavern and water are the sets with edge pieces of their own.
        EXPECT_EQ(frontend::terrainSetHasEdgePieces(c.set), c.set == 4 || c.set == 6 || c.set == 8);
    }
    // Numbers outside 0 to 9 give a null name and a count of zero, so a caller must check the name
    // before using it.
    EXPECT_EQ(frontend::terrainSetName(10), nullptr);
    EXPECT_EQ(frontend::terrainSetPieceCount(-1), 0);
    // The earlier revision reports 99 pieces whatever the set. The revision is shared state, so it
    // is put back straight afterwards.
    core::setRevision(core::RevisionId::Earlier);
    for (const auto& c : cases) EXPECT_EQ(frontend::terrainSetPieceCount(c.set), 99);
    core::setRevision(core::RevisionId::Current);
    // A set above 9 keeps the current one.
    EXPECT_TRUE(frontend::listTerrainPieces(6));
    EXPECT_TRUE(frontend::listTerrainPieces(10));
}

TEST(TerrainPieces, HeaderIs68BytesAndAShortOneIsMissing) {
    // The plain piece has 3 on its sides. Giving the right side a 9 of its own makes the byte
    // checks below tell the edges apart.
    TerrainPiece piece = datakit::plainTerrainPiece("TGX0", 3);
    piece.keep[4] = 1;
    piece.right = 9;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    frontend::writeTerrainPiece(out, piece);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(frontend::kPieceHeaderBytes));
    EXPECT_EQ(bytes[58], 3);  // top edge
    EXPECT_EQ(bytes[60], 9);  // right edge
    TerrainPiece back;
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(frontend::readTerrainPiece(in, back));
    EXPECT_EQ(back, piece);
    // One byte short is enough to refuse the header. The piece held a complete record from the
    // read before, so the mark checked next shows that a failed read overwrites it.
    platform::ByteReader shortIn(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(frontend::readTerrainPiece(shortIn, back));
    EXPECT_EQ(back.formatMark, frontend::kMissingPieceMark);
}

TEST(TerrainPieces, FeatureRecordsEndAtAnotherTagOrAShortRecordAndRefuseNegativePlaces) {
    auto feature = [](int32_t x, int32_t y) {
        PieceFeature f;
        // The value is stored low byte first, so its bytes 46 54 52 31 spell the tag in reading
        // order.
        f.code = 0x31525446;  // "FTR1"
        f.x = x;
        f.y = y;
        return f;
    };
    const TerrainPiece header = datakit::plainTerrainPiece("TGX0", 1);
    // The two middle records each have one negative coordinate. They are skipped without ending
    // the list, as the record at 50, 60 behind them is still read.
    const std::vector<PieceFeature> records = {feature(10, 20), feature(-1, 20), feature(30, -40), feature(50, 60)};
    std::vector<uint8_t> entry = datakit::terrainPieceBytes(header, records);
    ASSERT_EQ(entry.size(), static_cast<size_t>(frontend::kPieceFeatureOffset + 4 * frontend::kPieceFeatureBytes));
    EXPECT_EQ(frontend::readPieceFeatures(entry.data(), entry.size()),
              (std::vector<PieceFeature>{feature(10, 20), feature(50, 60)}));
    // A record cut short ends the list.
    EXPECT_EQ(frontend::readPieceFeatures(entry.data(), entry.size() - 1), (std::vector<PieceFeature>{feature(10, 20)}));
    // Another tag ends it too.
    entry[frontend::kPieceFeatureOffset + frontend::kPieceFeatureBytes] = 'X';
    // The spoilt tag belongs to the second record, which would have been skipped for its place
    // anyway. Here it stops the reading, so the good record at 50, 60 is no longer reached.
    EXPECT_EQ(frontend::readPieceFeatures(entry.data(), entry.size()), (std::vector<PieceFeature>{feature(10, 20)}));
    // An entry that ends where the features would begin is a piece without features.
    EXPECT_TRUE(frontend::readPieceFeatures(entry.data(), frontend::kPieceFeatureOffset).empty());
}

TEST(PieceGrid, CellsPerMapSizeCoverEveryTile) {
    // A cell covers 30 tiles and the count is rounded up: 64 / 30 gives 3 and 512 / 30 gives 18.
    // The pair 30 and 31 pins the border, where one tile more needs a second cell.
    const struct {
        int size, cells;
    } cases[] = {{64, 3}, {128, 5}, {192, 7}, {256, 9}, {320, 11}, {384, 13}, {512, 18}, {30, 1}, {31, 2}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(frontend::pieceGridCells(c.size), c.cells) << c.size;
}

TEST(CreatureGroups, RollAndMapFactorNeverBelowZero) {
    // The results fit (groups + roll) times a factor, rounded down: 1 for sizes 64 and 100, 1.5
    // for 128, 2 for 192, and 2.5 from 256 up. So 4 groups, roll 1 and size 128 give 7.5, hence 7.
    // No groups stay none even with a roll of 2, and 1 - 2 ends at 0 instead of -1.
    const struct {
        int groups, roll, size, expected;
    } cases[] = {
        {0, 2, 256, 0},   {1, -2, 64, 0},   {4, 2, 64, 6},    {4, 1, 128, 7},   {9, 0, 192, 18},
        {16, -2, 256, 35}, {24, 2, 320, 65}, {24, 2, 384, 65}, {24, 2, 512, 65}, {4, -1, 100, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontend::creatureGroupCount(c.groups, c.roll, c.size), c.expected)
            << c.groups << " " << c.roll << " " << c.size;
}

TEST(CreatureGroups, TableHoldsSixCodesPerSet) {
    // The table has to be filled before codes are read from it.
    frontend::fillCreatureCodes();
    EXPECT_EQ(frontend::creatureCode(6, 3), view::terrainCodeOf("ACTU"));
    EXPECT_EQ(frontend::creatureCode(7, 1), view::terrainCodeOf("ACSE"));
    EXPECT_EQ(frontend::creatureCode(3, 5), view::terrainCodeOf("ACCA"));
    // A set above 9 or a column above 5 gives code 0 instead of reading past the table.
    EXPECT_EQ(frontend::creatureCode(10, 0), 0u);
    EXPECT_EQ(frontend::creatureCode(0, 6), 0u);
}

TEST(FlatTerrain, VariantCodes) {
    const struct {
        const char* code;
        const char* flat;
    } cases[] = {{"TGH2", "TGX0"}, {"TCH6", "TKX0"}, {"TcH6", "TKX0"}, {"TUH7", "TJX0"}, {"TuR4", "TJX0"}};
    // The first two letters decide the flat ground, and the case of the second does not matter:
    // "TC" and "Tc" both give "TKX0".
    for (const auto& c : cases) EXPECT_EQ(frontend::flatTerrainCode(view::terrainCodeOf(c.code)), view::terrainCodeOf(c.flat)) << c.code;
}

// A world over the demo terrain and game data, as a game start makes it.
class RandomMapWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo_.load());
        archives().openArchive("Assets\\Terrain\\Grassland.xcr", false, true);
        // A fixed seed makes the tests that set none of their own repeat the same map.
        frontend::setMapRandomSeed(1);
    }
    // The world goes before the demo data it was built over.
    void TearDown() override {
        closeWorld();
        demo_.unload();
    }

    static core::ArchiveManager& archives() { return *core::appGlobals().archives; }

    // Builds the world in the order its parts depend on each other: the view, then the world and
    // its movement grid, which takes the view, then the path context over that grid. Closing any
    // earlier world first lets one test open several in turn.
    void openWorld(int size) {
        closeWorld();
        view_ = view::createGameView(800, false, size, size);
        ASSERT_NE(view_, nullptr);
        // The terrain types are reloaded only if the plain ground code is not known yet.
        if (view_->terrain().findTerrainType(view::terrainCodeOf("TGX0")) < 0) {
            ASSERT_TRUE(view_->terrain().reloadTerrainTypes());
        }
        world_ = std::make_unique<world::WorldState>();
        world::setCurrentWorld(world_.get());
        ASSERT_NE(world_->objectPool(), nullptr);
        world_->startNewGame();
        ASSERT_TRUE(world_->grid().createMovementGrid(view_, size, size));
        // The context is built over the world's own grid, so closeWorld drops it before the world.
        paths_ = std::make_unique<world::PathContext>(world_->grid());
        world::setUnitPathContext(paths_.get());
        figures_.initFigureMap(size);
        world::setFigureMap(&figures_);
    }
    // Takes the world apart in reverse: the figures are released while the world is still current,
    // and each shared pointer is cleared before the object behind it goes. Without a world it does
    // nothing, so openWorld and TearDown can both call it freely.
    void closeWorld() {
        if (!world_) return;
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setUnitPathContext(nullptr);
        paths_.reset();
        world::setCurrentWorld(nullptr);
        world_.reset();
        view::freeGameView();
        view_ = nullptr;
    }

    // Replaces "RandomData.xcr" by pieces 0 to count - 1 of a set made by `make`.
    template <typename Make>
    static void writePieces(int set, Make make) {
        std::vector<datakit::ArchiveEntrySource> entries;
        for (int n = 0; n < frontend::terrainSetPieceCount(set); ++n) {
            datakit::ArchiveEntrySource entry;
            // For set 1 the entries run from "grass0.GOM" to "grass80.GOM", as that set has 81
            // pieces.
            entry.name = std::string(frontend::terrainSetName(set)) + std::to_string(n) + ".GOM";
            entry.data = make(n);
            entries.push_back(std::move(entry));
        }
        ASSERT_TRUE(datakit::writeArchive("RandomData.xcr", entries));
    }

    int featureCount() {
        int count = 0;
        // Other kinds of figure on the map are passed over.
        figures_.forEachFigure([&](world::Figure& f) { count += f.type == world::kFeatureFigure ? 1 : 0; });
        return count;
    }
    // Whether "RandomData.xcr" is still open in a slot.
    static bool randomDataOpen() {
        for (int i = 0; i < archives().slotCount(); ++i) {
            const core::ArchiveSlot* slot = archives().slot(i);
            // A slot can be empty or closed, so both are checked before its path. The path
            // includes the folder, hence the search for a part of it.
            if (slot && slot->open && std::string(slot->fullPath).find("RandomData") != std::string::npos) return true;
        }
        return false;
    }

    testsupport::DemoSetGame demo_;
    // Not owned through this pointer: closeWorld releases the view with view::freeGameView and
    // then clears it.
    view::GameView* view_ = nullptr;
    std::unique_ptr<world::WorldState> world_;
    std::unique_ptr<world::PathContext> paths_;
    world::FigureMap figures_;
};

TEST_F(RandomMapWorld, FirstPiecesEdgePiecesAndNoPieceZeroPerSet) {
    const struct {
        // The range of the first piece and the lowest piece allowed along the top row and left
        // column. Water, set 8, must use its edge pieces there, from 7 up, while grass may use any
        // piece but 0.
        int set, lowestFirst, highestFirst, lowestEdge;
    } cases[] = {{1, 2, 6, 1}, {8, 7, 26, 7}};
    for (const auto& c : cases) {
        for (uint16_t seed : {1, 77, 4242}) {
            SCOPED_TRACE(std::to_string(c.set) + " seed " + std::to_string(seed));
            openWorld(128);
            frontend::setMapRandomSeed(seed);
            ASSERT_TRUE(frontend::generateRandomMap(c.set, 128, 0, 0, 0, true, true));
            frontend::PieceGrid& grid = frontend::pieceGrid();
            // 128 tiles at 30 to a cell need 5 columns and rows.
            ASSERT_EQ(grid.columns, 5);
            ASSERT_EQ(grid.rows, 5);
            EXPECT_GE(grid.cell(0, 0)->piece, c.lowestFirst);
            EXPECT_LE(grid.cell(0, 0)->piece, c.highestFirst);
            for (int r = 0; r < grid.rows; ++r) {
                for (int col = 0; col < grid.columns; ++col) {
                    const frontend::PieceCell& cell = *grid.cell(col, r);
                    EXPECT_GE(cell.piece, 1);
                    if (r == 0 || col == 0) {
                        EXPECT_GE(cell.piece, c.lowestEdge);
                    }
                    if (col > 0) {
                        // Neighbours must agree on the side they share. Together with the top and
                        // bottom check this covers each inner border of the grid once.
                        EXPECT_EQ(cell.header.left, grid.cell(col - 1, r)->header.right);
                    }
                    if (r > 0) {
                        EXPECT_EQ(cell.header.top, grid.cell(col, r - 1)->header.bottom);
                    }
                }
            }
            // The laid terrain is the pieces' (the centre block of the first piece), and the
            // archive is closed again.
            const frontend::PieceCell& first = *grid.cell(0, 0);
            // Entry 4 is the centre of a piece's three by three blocks, which for the first cell
            // is block 1, 1. A set keep flag means the piece leaves that block's ground alone, so
            // there is nothing to compare.
            if (!first.header.keep[4]) {
                EXPECT_EQ(view_->terrain().block(1, 1)->code, first.header.terrainCodes[4]);
            }
            EXPECT_FALSE(randomDataOpen());
            EXPECT_GT(featureCount(), 0);
        }
    }
}

TEST_F(RandomMapWorld, GridIsSizedFromTheMapAbove330Tiles) {
    openWorld(384);
    ASSERT_TRUE(frontend::generateRandomMap(1, 384, 0, 0, 0, true, true));
    // 13 cells of 30 tiles cover 390, enough for 384; 12 would cover just 360.
    EXPECT_EQ(frontend::pieceGrid().columns, 13);
    EXPECT_EQ(frontend::pieceGrid().rows, 13);
    for (const frontend::PieceCell& cell : frontend::pieceGrid().cells) EXPECT_GE(cell.piece, 1);
    // The last row and column of blocks got their ground from the pieces too.
    const frontend::PieceCell& last = *frontend::pieceGrid().cell(12, 12);
    // Cell 12 starts at block 36, so its centre is block 37, still within the 39 blocks of the
    // map.
    ASSERT_NE(view_->terrain().block(37, 37), nullptr);
    if (!last.header.keep[4]) {
        EXPECT_EQ(view_->terrain().block(37, 37)->code, last.header.terrainCodes[4]);
    }
}

// A feature 100 pixels right of a piece's corner lands on tile 3 of the piece but is measured
// at 100 / 10 = 10 tiles: in column 2 of a 64-tile map that is 70, off the map, and skipped.
TEST_F(RandomMapWorld, FeaturePlacesAreMeasuredInTenthsOfPixels) {
    const struct {
        int x, y, expected;
    } cases[] = {
        {100, 100, 4},  // columns and rows 0 and 1 only
        {30, 30, 9},    // 3 + 60 = 63: on the map in every cell
        {-5, 30, 0},    // refused
        {30, 40, 6},    // rows 0 and 1 only (4 + 60 = 64)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // All pieces are alike and join on every side, so whichever are drawn, each of the nine
        // cells offers the same single feature and the count depends on its place alone.
        writePieces(1, [&](int) {
            PieceFeature f;
            f.code = view::terrainCodeOf("FTR1");
            f.x = c.x;
            f.y = c.y;
            return datakit::terrainPieceBytes(datakit::plainTerrainPiece("TGX0", 1), {f});
        });
        openWorld(64);
        ASSERT_TRUE(frontend::generateRandomMap(1, 64, 0, 0, 0, true, true));
        EXPECT_EQ(featureCount(), c.expected);
    }
}

// Sets that never make a map end with false within the bound, the archive closed.
TEST_F(RandomMapWorld, SetsThatCannotMakeAMapEndWithinTheBound) {
    const struct {
        const char* what;
        int set;
        // One function per case makes piece n of the set; the cases differ in what keeps those
        // pieces from forming a map.
        std::vector<uint8_t> (*piece)(int n);
    } cases[] = {
        {"no piece joins its left neighbour", 1,
         [](int) {
             TerrainPiece p = datakit::plainTerrainPiece("TGX0", 1);
             // Each piece has 1 on its left side and 2 on its right, so the second cell of a row
             // finds no partner.
             p.right = 2;
             return datakit::terrainPieceBytes(p, {});
         }},
        {"edge pieces join only pieces 1-6", 8,
         [](int n) {
             TerrainPiece p = datakit::plainTerrainPiece("TGX0", 1);
             // The top row of set 8 takes pieces from 7 up. Their right side is 2, while the left
             // side of each piece is 1, so the row cannot be continued.
             if (n >= 7) p.right = 2;
             return datakit::terrainPieceBytes(p, {});
         }},
        {"a river down every piece parts the corners", 1,
         [](int) {
             TerrainPiece p = datakit::plainTerrainPiece("TGX0", 1);
             // Entries 1, 4 and 7 are the middle of the three rows. The edges still match, so the
             // pieces can be laid, and it is the water between the corners that rules the map out.
             p.terrainCodes[1] = p.terrainCodes[4] = p.terrainCodes[7] = view::terrainCodeOf("TGW9");
             return datakit::terrainPieceBytes(p, {});
         }},
        {"no piece has the format mark", 1,
         [](int) {
             TerrainPiece p = datakit::plainTerrainPiece("TGX0", 1);
             // The sides would join, so the altered mark is the only thing wrong with these
             // pieces.
             p.formatMark = 122;
             return datakit::terrainPieceBytes(p, {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePieces(c.set, c.piece);
        openWorld(64);
        EXPECT_FALSE(frontend::generateRandomMap(c.set, 64, 0, 0, 0, true, true));
        EXPECT_FALSE(randomDataOpen());
        // A failed attempt must not leave features behind in the world.
        EXPECT_EQ(featureCount(), 0);
    }
    // Without the archive nothing is built either.
    std::filesystem::remove("RandomData.xcr");
    openWorld(64);
    EXPECT_FALSE(frontend::generateRandomMap(1, 64, 0, 0, 0, true, true));
}

// Big hills around a start become their flat ground, on the map's own blocks only: a start by
// the edge of a 64-tile map (7 blocks) leaves the off-map quadrants of a hill as they are.
TEST_F(RandomMapWorld, StartAreasTurnBigHillsFlatOnTheMapOnly) {
    // 64 tiles give blocks 0 to 6, so block 7 lies off the map although a big hill placed at block
    // 6 reaches into it.
    openWorld(64);
    view::TerrainSystem& terrain = view_->terrain();
    auto index = [&](const char* code) { return terrain.findTerrainType(view::terrainCodeOf(code)); };
    auto code = [&](int bx, int by) { return terrain.block(bx, by)->code; };
    // The other sides are switched off so that flattening has just the one start set below to work
    // around.
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) game::playerHeader(side).active = 0;
    game::PlayerHeader& start = game::playerHeader(0);
    start.active = 1;
    start.startX = start.startY = 60;
    // Places are given in tiles, ten to a block, so 60, 60 is block 6, 6, the same spot as the
    // start.
    terrain.setMapBlock(60, 60, index("TCH6"));  // blocks 6-7 of rows 6-7
    terrain.setMapBlock(40, 40, index("TUH7"));  // blocks 4-5 of rows 4-5
    terrain.setMapBlock(30, 50, index("TGR4"));  // two high, not big
    frontend::flattenStartAreas(*view_);
    // The flat grounds of "TCH6" and "TUH7" respectively.
    const uint32_t pasture = view::terrainCodeOf("TKX0"), heath = view::terrainCodeOf("TJX0");
    EXPECT_EQ(code(6, 6), pasture);
    for (auto [bx, by] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}}) EXPECT_EQ(code(bx, by), heath) << bx << "," << by;
    // This quadrant of the first hill is off the map and keeps its code, while its neighbour at 6,
    // 6 has changed.
    EXPECT_EQ(code(7, 6), view::terrainCodeOf("TCH6"));
    EXPECT_EQ(code(3, 5), view::terrainCodeOf("TGR4"));
    EXPECT_EQ(code(3, 6), view::terrainCodeOf("TGR4"));
}

// ---- two processes, one seed

uint64_t mixHash(uint64_t h, uint64_t v) {
    // Takes the value in byte by byte, lowest first, with a multiplication after each. The result
    // therefore depends on the order of the values as well as on what they are.
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

// The map's blocks, its features in row order and the sides' starts.
uint64_t mapHash(view::GameView& view, world::FigureMap& figures) {
    uint64_t h = 1469598103934665603ull;
    // Rounded up so that a partly used last block counts: 128 tiles give 13 blocks.
    const int blocks = (view.mapWidth() + view::kBlockTiles - 1) / view::kBlockTiles;
    for (int by = 0; by < blocks; ++by)
        for (int bx = 0; bx < blocks; ++bx) {
            const view::MapBlock* b = view.terrain().block(bx, by);
            h = mixHash(h, b ? b->code : 0);
            h = mixHash(h, b ? b->quadrant : 0);
        }
    figures.forEachFigure([&](world::Figure& f) {
        h = mixHash(h, f.code);
        // The y position is cut to 16 bits before the two are joined; a negative one would
        // otherwise extend its sign over the bits of x.
        h = mixHash(h, static_cast<uint64_t>(f.pixelX) << 16 | static_cast<uint16_t>(f.pixelY));
    });
    for (int side = 0; side < 2; ++side) h = mixHash(h, static_cast<uint32_t>(frontend::chooseStartPosition(side, true)));
    return h;
}

// Adds nothing but a suite name, which lets the parent's filter start the child test alone.
class RandomMapProcess : public RandomMapWorld {};

// Started only by the test below: makes the map of its seed and writes the hash.
TEST_F(RandomMapProcess, Child) {
    const char* seed = std::getenv(kSeedVariable);
    const char* file = std::getenv(kHashFileVariable);
    if (!seed || !file) GTEST_SKIP() << "started only by SameSeedMakesTheSameMap";
    openWorld(128);
    frontend::setMapRandomSeed(static_cast<uint16_t>(std::atoi(seed)));
    // The set is drawn after seeding, so the choice between grass and water follows from the seed
    // too.
    const int terrainSet = frontend::rollMapDice(1, 2, 0) == 1 ? 1 : 8;
    ASSERT_TRUE(frontend::generateRandomMap(terrainSet, 128, 0, 0, 0, true, true));
    // Written only once the map is made. After a failure above there is no file, and the parent
    // sees an empty hash.
    std::ofstream(file) << mapHash(*view_, figures_);
}

TEST(RandomMapProcesses, SameSeedMakesTheSameMap) {
    // On Linux this link names the running program, so the child is this same test program.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    testsupport::TempFolder temp;
    const std::string folder = temp.path();
    auto run = [&](int seed, int copy) {
        // A file per run keeps a later process from overwriting an earlier hash.
        const std::string hashFile = folder + "/hash" + std::to_string(copy) + ".txt";
        testsupport::ProgramProcess process;
        std::map<std::string, std::string> environment = {{kSeedVariable, std::to_string(seed)},
                                                          {kHashFileVariable, hashFile},
                                                          {"LSAN_OPTIONS", testsupport::programLeakOptions()}};
        EXPECT_TRUE(process.start(program, {"--gtest_filter=RandomMapProcess.Child", "--gtest_brief=1"}, folder,
                                  environment, folder + "/errors" + std::to_string(copy) + ".txt", true));
        const std::optional<int> status = process.wait(240000);
        // Comparing with an optional also fails when the process gave no exit status.
        EXPECT_EQ(status, std::optional<int>(0));
        // A missing file leaves the hash empty without stopping here.
        std::ifstream in(hashFile);
        std::string hash;
        in >> hash;
        return hash;
    };
    const std::string first = run(1234, 0), second = run(1234, 1), other = run(999, 2);
    // Needed because a child that skips its test still exits with 0, and two empty hashes would
    // pass as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Guards against a hash that ignores the map: another seed has to give another value.
    EXPECT_NE(first, other);
}

}  // namespace
