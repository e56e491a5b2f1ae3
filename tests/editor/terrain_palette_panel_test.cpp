// The editor's terrain mode on the demo installation: the grouped list that opens and closes,
// the picked terrain's picture and block size, the fill by the blocks a type covers, and the
// brush with the minimap rectangle it redraws.
#include "editor/terrain_palette_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "gfx/display.h"
#include "support/game_start_harness.h"
#include "ui/interface_manager.h"
#include "ui/xci_file.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"

namespace {

using editor::kTerrainList;
using editor::kTerrainPanelScreen;

// Terrain is set in blocks of 10 x 10 tiles, so 64 tiles need 7 blocks a side and the last block
// reaches past the map: it starts at tile 60 and only four of its ten tiles exist.
constexpr int kMapTiles = 64, kMapBlocks = 7;
// Written over the minimap's terrain picture before a fill or a stroke; a pixel that still holds
// it afterwards was not redrawn. The checks need it to differ from the tile colours they compare
// with.
constexpr uint16_t kUntouched = 0x1234;

// Drives the panel and the brush by handing their callbacks events built here, so no test depends
// on where a control lies on the screen. What a callback would read from the interface, such as
// the selected list line, has to be set up before the event is sent.
class TerrainPanel : public ::testing::Test {
protected:
    // The world comes first because the view and its terrain are reached through it. The view is
    // put at tile (0, 0) so that the brush tests can name tiles by fixed screen points, and the
    // panel is filled only once its screen is open.
    void SetUp() override {
        ASSERT_TRUE(harness.ready()) << harness.error();
        editor::resetEditorState();
        editor::EditorState& state = editor::editorState();
        state.mode = editor::kModeTerrain;
        state.scenarioLoaded = 1;
        ASSERT_TRUE(frontend::createWorld(kMapTiles, kMapTiles, 0));
        view::gameView()->scrollViewTo(0, 0);
        view::gameView()->updateView();
        editor::reloadTerrainPalette();
        ASSERT_TRUE(ui().openScreen(kTerrainPanelScreen, editor::kPanelX, editor::kPanelY, editor::kPanelDepth,
                                    editor::terrainPanelCallback));
        editor::fillTerrainPanel();
    }
    // GoogleTest runs this even when an assertion in SetUp failed, hence the check of the harness
    // before its interface is used.
    void TearDown() override {
        view::closeMinimap();
        if (harness.ready()) ui().closeScreen(kTerrainPanelScreen);
        frontend::freeWorld();
        editor::resetEditorState();
    }

    ui::InterfaceManager& ui() { return harness.interface(); }
    // Asks the game view on each call instead of keeping a reference, because one test makes a
    // second world halfway through. It must not be called without a world.
    static view::TerrainSystem& terrain() { return view::gameView()->terrain(); }
    static int indexOf(const char* code) { return terrain().findTerrainType(view::terrainCodeOf(code)); }

    // A missing list gives an empty result, so a test fails on the comparison and not on a null
    // pointer.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        const ui::ControlInstance* list = ui().findControl(kTerrainPanelScreen, kTerrainList, 0);
        for (int i = 0; list && i < list->lineCount; ++i) out.emplace_back(list->line(i));
        return out;
    }
    // Every group closed, line 0 selected.
    void resetList() {
        editor::fillTerrainList(0, 0, -1);
        ui().selectListLine(kTerrainPanelScreen, kTerrainList, 0, 0);
    }
    int selectedLine() { return ui().listSelection(kTerrainPanelScreen, kTerrainList, 0); }
    std::string sizeText() {
        const ui::ControlInstance* label = ui().findControl(kTerrainPanelScreen, editor::kTerrainSizeText, 0);
        return label ? label->text : "";
    }
    // A left pick of a list line, as the list reports it.
    void pick(int line, int kind = ui::kEventListPick, int flags = 1) {
        // The event carries no line number, so the line must be selected before the callback runs.
        // Flag 1 stands for the left button and 2 for the right.
        ui().selectListLine(kTerrainPanelScreen, kTerrainList, 0, line);
        ui::InterfaceEvent event;
        event.kind = kind;
        event.control = kTerrainList;
        event.flags = flags;
        editor::terrainPanelCallback(event);
    }
    static void click(int control) {
        ui::InterfaceEvent event;
        event.kind = ui::kEventClick;
        event.control = control;
        editor::terrainPanelCallback(event);
    }
    // Calls the brush directly, past the session's map callback, so a stroke refused while a
    // dialog is open is refused by the brush itself. The coordinates are screen pixels, not tiles.
    static void brush(int kind, int x, int y) {
        ui::InterfaceEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        editor::terrainBrush(event);
    }
    // Takes block coordinates, not tiles, and dereferences the result unchecked, so the block must
    // lie in the grid.
    static const view::MapBlock& block(int bx, int by) { return *terrain().block(bx, by); }
    // TGX0 covers a single block, so this leaves a uniform map on which another terrain's code
    // stands out.
    static void plainMap() { editor::fillMapWithTerrain(indexOf("TGX0")); }
    uint16_t minimapPixel(int x, int y) { return harness.display().graphicSlot(view::kMinimapTerrainSlot)->surface->pixel(x, y); }
    void markMinimap() {
        gfx::Display& d = harness.display();
        // A failed assertion in a helper ends only the helper; the calling test goes on and
        // reports its own failures.
        ASSERT_TRUE(d.loadGraphic(view::kMinimapTerrainSlot));
        int pitch = 0;
        uint16_t* pixels = d.lockGraphic(view::kMinimapTerrainSlot, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        // The pitch is in bytes, so a row's address is worked out on a byte pointer and only then
        // cast back to 16-bit pixels.
        for (int y = 0; y < view::kMinimapSize; ++y)
            for (int x = 0; x < view::kMinimapSize; ++x) reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch)[x] = kUntouched;
        d.unlockGraphic(view::kMinimapTerrainSlot);
    }

    testsupport::GameStartHarness harness;
};

// The demo pack: Grass (Meadow: eight tiles; Sand: one), Rock (Cliff: one), Water (Lake: one).
const std::vector<std::string> kClosed = {"* Grass", "* Rock", "* Water"};
// A star marks a closed group and a dash an open one. Sub-groups are indented by three spaces
// before their mark and tiles by eight without one, so the strings show the nesting as well as the
// order.
const std::vector<std::string> kGrassOpen = {"- Grass", "   *  Meadow", "   *  Sand", "* Rock", "* Water"};

TEST_F(TerrainPanel, GroupsAndSubGroupsOpenAndCloseAndTilesShowOnlyUnderBoth) {
    const std::vector<std::string> meadowTiles = {"        Meadow", "        Mud",     "        Hill",  "        Flowers",
                                                  "        Crag",   "        Knoll",   "        Pasture", "        Heath"};
    std::vector<std::string> meadowOpen = {"- Grass", "   -  Meadow"};
    // With Meadow open the lines are Grass 0, Meadow 1, its tiles 2 to 9, Sand 10, Rock 11 and
    // Water 12; the picks below count on this.
    meadowOpen.insert(meadowOpen.end(), meadowTiles.begin(), meadowTiles.end());
    meadowOpen.insert(meadowOpen.end(), {"   *  Sand", "* Rock", "* Water"});
    struct Case {
        const char* what;
        std::vector<int> picks;
        std::vector<std::string> shown;
        int selected;
    };
    const Case cases[] = {
        {"all closed", {}, kClosed, 0},
        {"a group picked opens", {0}, kGrassOpen, 0},
        {"picked twice it closes", {0, 0}, kClosed, 0},
        {"another group closes the first with its sub-groups", {0, 3}, {"* Grass", "- Rock", "   *  Cliff", "* Water"}, 1},
        {"a sub-group of the open group shows its tiles", {0, 1}, meadowOpen, 1},
        {"another sub-group closes the first", {0, 1, 10},
         {"- Grass", "   *  Meadow", "   -  Sand", "        Sand", "* Rock", "* Water"}, 2},
        {"a tile pick keeps the list", {0, 1, 4}, meadowOpen, 4},
        {"a closed group hides its open sub-group's tiles", {0, 1, 0}, kClosed, 0},
        {"and reopens with its sub-groups closed", {0, 1, 0, 0}, kGrassOpen, 0},
        {"a sub-group picked twice closes", {0, 1, 1}, kGrassOpen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list keeps what was opened before, so without this a case's line numbers would point
        // at the wrong entries.
        resetList();
        for (int line : c.picks) pick(line);
        EXPECT_EQ(lines(), c.shown);
        EXPECT_EQ(selectedLine(), c.selected);
    }
    // A right press (a double pick with flag 2) opens nothing.
    resetList();
    pick(0, ui::kEventListDoublePick, 2);
    EXPECT_EQ(lines(), kClosed);
    pick(0, ui::kEventListDoublePick, 1);
    EXPECT_EQ(lines(), kGrassOpen);
    // While a dialog is open the list takes no picks.
    editor::editorState().dialogOpen = 1;
    pick(0);
    EXPECT_EQ(lines(), kGrassOpen);
}

TEST_F(TerrainPanel, OpeningThePanelPicksTheFirstEntryAndPutsTheTileGridOn) {
    // Nothing is picked here: the checks read what SetUp's filling of the panel left behind.
    gfx::Display& d = harness.display();
    // A group comes first: no terrain.
    EXPECT_EQ(editor::editorState().terrain.selectedTerrain, -1);
    EXPECT_EQ(selectedLine(), 0);
    EXPECT_STREQ(d.graphicEntry(editor::kTerrainPictureGraphic)->imageName, "xxxx.bmp");
    EXPECT_EQ(sizeText(), ui::interfaceStringOrEmpty(editor::kTerrainSizeGroup, editor::kNoTerrainSizeEntry));
    EXPECT_TRUE(d.loadGraphic(editor::kTerrainPictureGraphic));
    EXPECT_TRUE(view::gameView()->tileGrid());
    EXPECT_FALSE(view::gameView()->overlays().cursor().shown());
    // A dialog keeps the palette as it is.
    editor::editorState().dialogOpen = 1;
    editor::reloadTerrainPalette();
    editor::editorState().dialogOpen = 0;
    EXPECT_EQ(lines(), kClosed);
}

TEST_F(TerrainPanel, APickedTileShowsItsPictureAndBlockSize) {
    gfx::Display& d = harness.display();
    struct Case {
        const char* code;
        std::vector<int> picks;
        const char* size;
    };
    const Case cases[] = {
        {"TGX0", {0, 1, 2}, "10 x 10"},
        {"TGH2", {0, 1, 4}, "20 x 20"},
        {"TGS3", {0, 2, 3}, "20 x 10"},
        {"TGR4", {1, 2, 3}, "10 x 20"},
        {"TGW9", {2, 3, 4}, "10 x 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resetList();
        for (int line : c.picks) pick(line);
        const int index = indexOf(c.code);
        ASSERT_GT(index, 0);
        EXPECT_EQ(editor::editorState().terrain.selectedTerrain, index);
        // The picture is named after the terrain code, for example "TGH2i.bmp" for TGH2.
        EXPECT_EQ(d.graphicEntry(editor::kTerrainPictureGraphic)->imageName, std::string(c.code) + "i.bmp");
        EXPECT_EQ(d.graphicEntry(editor::kTerrainPictureGraphic)->archiveName, terrain().archiveOf(index));
        EXPECT_TRUE(d.loadGraphic(editor::kTerrainPictureGraphic));
        EXPECT_EQ(sizeText(), c.size);
    }
    // A group line picks no terrain; "xxxx.bmp" is found in the pack's archive too.
    pick(0);
    EXPECT_EQ(editor::editorState().terrain.selectedTerrain, -1);
    EXPECT_STREQ(d.graphicEntry(editor::kTerrainPictureGraphic)->imageName, "xxxx.bmp");
    EXPECT_TRUE(d.loadGraphic(editor::kTerrainPictureGraphic));
}

TEST_F(TerrainPanel, FillKeepsEveryQuadrantOfLargeTypes) {
    ASSERT_TRUE(view::openMinimap(0, editor::kMinimapX, editor::kMinimapY));
    struct Case {
        const char* code;
        bool twoWide, twoHigh;
    };
    const Case cases[] = {{"TGX0", false, false}, {"TGH2", true, true}, {"TGS3", true, false}, {"TGR4", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plainMap();
        // Marked after the plain fill, so that only the fill under test can replace the marks.
        markMinimap();
        editor::fillMapWithTerrain(indexOf(c.code));
        for (int bx = 0; bx < kMapBlocks; ++bx) {
            for (int by = 0; by < kMapBlocks; ++by) {
                // A large type's picture is split over its blocks: an odd column adds 1 and an odd
                // row adds 2. Block (3, 5) is quadrant 3 of a 20 x 20 type, 1 of a 20 x 10 and 2
                // of a 10 x 20. With seven blocks a side the last column and row are even, so they
                // hold only the first half.
                const int quadrant = (c.twoWide ? bx % 2 : 0) + (c.twoHigh ? 2 * (by % 2) : 0);
                EXPECT_EQ(block(bx, by).code, view::terrainCodeOf(c.code)) << bx << "," << by;
                EXPECT_EQ(block(bx, by).quadrant, quadrant) << bx << "," << by;
            }
        }
        // The whole minimap terrain is drawn again (two pixels a tile).
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{127, 127}, std::pair{64, 30}})
            EXPECT_EQ(minimapPixel(x, y), view::minimapTileColour(x / 2, y / 2)) << x << "," << y;
    }
}

TEST_F(TerrainPanel, TheFillButtonFillsOnlyWithAPickedTerrain) {
    plainMap();
    // SetUp left a group line selected, so no terrain is picked and the plain map must survive the
    // click.
    click(editor::kTerrainFillButton);
    EXPECT_EQ(block(3, 3).code, view::terrainCodeOf("TGX0"));
    pick(0);
    pick(1);
    pick(3);  // Mud
    click(editor::kTerrainFillButton);
    // Walks the diagonal from block (0, 6) to (6, 0), which meets each row and each column once.
    for (int b = 0; b < kMapBlocks; ++b) EXPECT_EQ(block(b, kMapBlocks - 1 - b).code, view::terrainCodeOf("TGM1")) << b;
}

TEST_F(TerrainPanel, TheBrushPaintsUnderPressAndDragAndKeepsItsPointWhileHeld) {
    const int mud = indexOf("TGM1");
    const uint32_t mudCode = view::terrainCodeOf("TGM1");
    using Blocks = std::vector<std::pair<int, int>>;
    struct Step {
        int kind, x, y;
    };
    struct Case {
        const char* what;
        int selected;
        int dialogOpen;
        std::vector<Step> steps;
        Blocks painted;
    };
    // Tiles are 32 x 24 pixels and the view starts at tile (0, 0): (100, 100) is tile (3, 4) in
    // block (0, 0), (400, 100) tile (12, 4) in block (1, 0), (700, 300) tile (21, 12) in (2, 1).
    const Case cases[] = {
        {"a press", mud, 0, {{ui::kEventPress, 100, 100}}, {{0, 0}}},
        {"a drag paints along its path", mud, 0, {{ui::kEventPress, 100, 100}, {ui::kEventDragMove, 400, 100}}, {{0, 0}, {1, 0}}},
        {"held reuses the last point", mud, 0, {{ui::kEventDragMove, 400, 100}, {ui::kEventHeld, 700, 300}}, {{1, 0}}},
        {"no terrain picked", -1, 0, {{ui::kEventPress, 100, 100}}, {}},
        {"a dialog open", mud, 1, {{ui::kEventPress, 100, 100}}, {}},
        {"other events", mud, 0, {{ui::kEventClick, 100, 100}, {ui::kEventMove, 100, 100}}, {}},
    };
    // Block (2, 1) lies under the held event's own point. It must stay plain, which shows that the
    // brush used the last drag point instead.
    const Blocks watched = {{0, 0}, {1, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plainMap();
        editor::EditorState& state = editor::editorState();
        // Cleared after the plain fill, so the later check sees only what the brush did to it.
        state.mapChanged = 0;
        state.terrain.selectedTerrain = static_cast<int16_t>(c.selected);
        state.dialogOpen = c.dialogOpen;
        for (const Step& s : c.steps) brush(s.kind, s.x, s.y);
        for (const auto& [bx, by] : watched) {
            const bool painted = std::find(c.painted.begin(), c.painted.end(), std::pair{bx, by}) != c.painted.end();
            EXPECT_EQ(block(bx, by).code == mudCode, painted) << bx << "," << by;
        }
        EXPECT_EQ(state.mapChanged, c.painted.empty() ? 0 : 1);
        state.dialogOpen = 0;
    }
    // Off the map: a 16-tile map inside the block grid, a point on tile (18, 4) of block (1, 0).
    ASSERT_TRUE(frontend::createWorld(16, 16, 0));
    editor::editorState().terrain.selectedTerrain = static_cast<int16_t>(mud);
    // Pixel 600 is in tile column 18, past the 16-tile map, while 420 is in column 13. Both belong
    // to block (1, 0), so the refusal has to come from the tile and not from the block.
    brush(ui::kEventPress, 600, 100);
    EXPECT_NE(block(1, 0).code, mudCode);
    brush(ui::kEventPress, 420, 100);
    EXPECT_EQ(block(1, 0).code, mudCode);
}

TEST_F(TerrainPanel, TheBrushRedrawsTheMinimapOverTheBlocksItSet) {
    ASSERT_TRUE(view::openMinimap(0, editor::kMinimapX, editor::kMinimapY));
    // Tile (37, 52): its block starts at (30, 50); two pixels a tile, the map ends at row 63.
    struct Case {
        const char* code;
        int width, height;
    };
    const Case cases[] = {{"TGM1", 10, 10}, {"TGH2", 20, 20}, {"TGS3", 20, 10}, {"TGR4", 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plainMap();
        markMinimap();
        editor::editorState().terrain.selectedTerrain = static_cast<int16_t>(indexOf(c.code));
        view::gameView()->scrollViewTo(30, 40);
        view::gameView()->updateView();
        int px = 0, py = 0;
        // The screen point is asked of the view, so the test holds wherever the scroll came to
        // rest. One pixel is added to land inside the tile and not on its corner.
        view::gameView()->tileToScreen(37, 52, px, py);
        brush(ui::kEventPress, px + 1, py + 1);
        ASSERT_EQ(terrain().tileTerrainCode(37, 52), view::terrainCodeOf(c.code));
        // The window starts four tiles left of and above the block and runs to column 54, past the
        // widest rectangle's last column 49. Below, a height of 10 ends at row 59 and leaves rows
        // 60 and 62 to be found untouched; a height of 20 is cut off by the map's end.
        for (int ty = 46; ty < kMapTiles; ty += 2) {
            for (int tx = 26; tx < 56; tx += 2) {
                const bool inside = tx >= 30 && tx < 30 + c.width && ty >= 50 && ty < 50 + c.height;
                const uint16_t expected = inside ? view::minimapTileColour(tx, ty) : kUntouched;
                ASSERT_EQ(minimapPixel(tx * 2, ty * 2), expected) << tx << "," << ty;
            }
        }
    }
}

// Needs no world: the rectangle follows from the tile and the size kind alone. Tile (37, 52)
// rounds down to (30, 50), and the result is not cut to a map, so a height of 20 is reported in
// full although it would reach row 69.
TEST(TerrainBrushRect, FollowsTheBlocksOfTheSizeKindAndTheEarlierRevisionDropsKindFour) {
    struct Case {
        int kind;
        bool earlier;
        bool drawn;
        int width, height;
    };
    // Kind 4 gives the same rectangle as kind 1, except with the earlier flag, where the function
    // returns false; kind 3 is the same either way.
    const Case cases[] = {
        {0, false, true, 10, 10}, {1, false, true, 20, 20}, {2, false, true, 20, 10}, {3, false, true, 10, 20},
        {4, false, true, 20, 20}, {3, true, true, 10, 20},  {4, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The starting values match none of the expected ones, so an output left unwritten is
        // noticed.
        int left = -1, top = -1, width = 0, height = 0;
        EXPECT_EQ(editor::terrainBrushRect(37, 52, c.kind, c.earlier, left, top, width, height), c.drawn) << c.kind << c.earlier;
        if (!c.drawn) continue;
        EXPECT_EQ(left, 30);
        EXPECT_EQ(top, 50);
        EXPECT_EQ(width, c.width) << c.kind;
        EXPECT_EQ(height, c.height) << c.kind;
    }
}

}  // namespace
