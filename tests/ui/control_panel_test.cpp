// The control panel: its layout for each display width, its values and dirty regions, what the
// frame update hands to the display's dirty list and in which order, the minimap's layer cycle,
// the minimap's alert box, the notices from the game and the selection's pages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/app_globals.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "rules/hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/map_action_fixture.h"
#include "ui/popup_window.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

using ui::ControlPanel;
using ui::PanelRect;

// Expected rectangles for the tables, brace-initialised in the order left, top, width, height.
// expectRect compares one with a panel rectangle field by field, and the operator== further down
// compares two of them inside a vector.
struct R {
    int x, y, w, h;
};
// Uses EXPECT and not ASSERT, so a wrong field still lets the others be checked, and the text in
// what tells which rectangle of a long run failed.
void expectRect(const PanelRect& r, R want, const char* what) {
    EXPECT_EQ(r.x, want.x) << what;
    EXPECT_EQ(r.y, want.y) << what;
    EXPECT_EQ(r.width, want.w) << what;
    EXPECT_EQ(r.height, want.h) << what;
}

struct LayoutCase {
    int width;
    // Screen row from which the panel's contents are placed: the minimap starts on it and the card
    // three pixels above it. The info, hover and focus rectangles count their y from it, so the
    // info area's -4 means 452 at width 800.
    int yBase;
    R minimap, hero, info, card, tribute, menu, spellBook, inventory, portrait, bar0, bar1, bar2, hover, focus;
    // Shift to the right against the 800 row, half of the extra width: 1024 gives (1024 - 800) / 2
    // = 112, which moves the minimap from 20 to 132 and the card from 649 to 761. The hover and
    // focus boxes have real rectangles from 1024 up.
    int c;
};

// The layout table, row by row; 640 takes the 800 row.
const LayoutCase kLayouts[] = {
    {800, 456, {20, 456, 128, 128}, {150, 456, 133, 128}, {304, -4, 342, 144}, {649, 453, 134, 134},
     {620, 545, 30, 30}, {620, 507, 30, 30}, {150, 547, 30, 30}, {150, 507, 30, 30}, {185, 456, 98, 98},
     {185, 567, 98, 11}, {185, 555, 98, 11}, {185, 579, 98, 4}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, 0},
    {1024, 624, {132, 624, 128, 128}, {262, 624, 133, 128}, {416, -4, 342, 144}, {761, 621, 134, 134},
     {732, 713, 30, 30}, {732, 675, 30, 30}, {262, 715, 30, 30}, {262, 675, 30, 30}, {297, 624, 98, 98},
     {297, 735, 98, 11}, {297, 723, 98, 11}, {297, 747, 98, 4}, {915, -2, 101, 132}, {8, -2, 101, 132}, 112},
    {1280, 880, {260, 880, 128, 128}, {390, 880, 133, 128}, {544, -4, 342, 144}, {889, 877, 134, 134},
     {860, 969, 30, 30}, {860, 931, 30, 30}, {390, 971, 30, 30}, {390, 931, 30, 30}, {425, 880, 98, 98},
     {425, 991, 98, 11}, {425, 979, 98, 11}, {425, 1003, 98, 4}, {1043, -2, 101, 132}, {136, -2, 101, 132}, 240},
    {1600, 1056, {420, 1056, 128, 128}, {550, 1056, 133, 128}, {704, -4, 342, 144}, {1049, 1053, 134, 134},
     {1020, 1145, 30, 30}, {1020, 1107, 30, 30}, {550, 1147, 30, 30}, {550, 1107, 30, 30}, {585, 1056, 98, 98},
     {585, 1167, 98, 11}, {585, 1155, 98, 11}, {585, 1179, 98, 4}, {1203, -2, 101, 132}, {296, -2, 101, 132}, 400},
};

TEST(ControlPanelLayout, EveryRowOfTheTableAndOtherWidthsTakeThe800Row) {
    struct Width {
        int width;
        int row;
    };
    // The last two widths have no row of their own. 1152 lies between the rows for 1024 and 1280
    // and must still fall back to row 0, not to a neighbour.
    for (Width w : {Width{800, 0}, Width{1024, 1}, Width{1280, 2}, Width{1600, 3}, Width{640, 0}, Width{1152, 0}}) {
        SCOPED_TRACE(w.width);
        const LayoutCase& c = kLayouts[w.row];
        ControlPanel panel;
        ui::setPanelLayout(panel, w.width);
        EXPECT_EQ(panel.yBase, c.yBase);
        // The panel's top edge lies six pixels above the base, so 456 gives 450 at width 800.
        EXPECT_EQ(panel.panelRect[1], c.yBase - 6);
        expectRect(panel.minimapRect, c.minimap, "minimap");
        expectRect(panel.heroRect, c.hero, "hero");
        expectRect(panel.infoRect, c.info, "info");
        expectRect(panel.cardRect, c.card, "card");
        expectRect(panel.tributeButtonRect, c.tribute, "tribute");
        expectRect(panel.menuButtonRect, c.menu, "menu");
        expectRect(panel.spellBookButtonRect, c.spellBook, "spell book");
        expectRect(panel.inventoryButtonRect, c.inventory, "inventory");
        expectRect(panel.portraitRect, c.portrait, "portrait");
        expectRect(panel.barRects[0], c.bar0, "bar 0");
        expectRect(panel.barRects[1], c.bar1, "bar 1");
        expectRect(panel.barRects[2], c.bar2, "bar 2");
        expectRect(panel.hoverRect, c.hover, "hover");
        expectRect(panel.focusRect, c.focus, "focus");
        // Positions at width 800, the last two repeating the first two. Only x takes the shift:
        // the first becomes 403 + 112 = 515 at width 1024, while y stays 69 at every width because
        // the base is not added to it.
        const int points[5][2] = {{403, 69}, {460, 35}, {304, 19}, {403, 69}, {460, 35}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(panel.infoPositions[i].x, c.c + points[i][0]);
            EXPECT_EQ(panel.infoPositions[i].y, points[i][1]);
        }
        // The badges take both offsets, the shift in x and the base in y: at width 1024 the first
        // one lies at 112 + 571 = 683 and 624 + 104 = 728.
        expectRect(panel.badgeRect1, {c.c + 571, c.yBase + 104, 16, 16}, "badge 1");
        expectRect(panel.badgeRect2, {c.c + 580, c.yBase + 67, 16, 16}, "badge 2");
    }
}

TEST(ControlPanelRaceWords, TwentyRowsAndSixteenInTheEarlierRevision) {
    EXPECT_STREQ(ui::raceWord(0), "Human");
    EXPECT_STREQ(ui::raceWord(1), "Dwarf");
    EXPECT_STREQ(ui::raceWord(15), "Goblin");
    EXPECT_STREQ(ui::raceWord(19), "Imp");
    // 20 is the first index past the table. An index outside it gives null and not an empty word,
    // so a caller has to test the pointer before building a name from it.
    EXPECT_EQ(ui::raceWord(20), nullptr);
    EXPECT_EQ(ui::raceWord(-1), nullptr);
    // The revision is shared by the whole process, so the test ends by setting Current again. Left
    // at Earlier, it would make later lookups of rows 16 to 19 return null.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_STREQ(ui::raceWord(15), "Goblin");
    EXPECT_EQ(ui::raceWord(16), nullptr);
    core::setRevision(core::RevisionId::Current);
}

// A panel laid out for a width with the wide flags its constructor would set, nothing dirty.
ControlPanel panelFor(int width) {
    ControlPanel panel;
    ui::setPanelLayout(panel, width);
    // Only 800 counts as narrow here. 640 would be flagged wide although it takes the 800 layout,
    // so pass 800 or one of the wide widths of the table.
    panel.wideLayout = panel.focusShown = width == 800 ? 0 : 1;
    return panel;
}
// Looks at the six region flags alone. The tip and erase flags are separate fields, and tests that
// care about them check them on their own.
bool nothingDirty(const ControlPanel& panel) {
    for (uint8_t d : panel.dirty)
        if (d) return false;
    return true;
}

TEST(ControlPanelValues, AChangeMarksItsRegionAndOnlyAChange) {
    // Runs one step past both ends of the six values, so -1 and 6 show that an index out of range
    // neither writes a value nor marks a region.
    for (int index = -1; index <= 6; ++index) {
        SCOPED_TRACE(index);
        ControlPanel panel = panelFor(1024);
        panel.panelValues = {3, 1, 1, 3, 1, 1};
        // A marker value: if setting an unchanged mode rebuilt the buttons, the pointed button
        // would not keep this 4.
        panel.activeButton = 4;
        // Passes the value already stored. For the two indexes out of range the value of entry 0
        // stands in, since reading the array at -1 or 6 would itself be undefined.
        ui::setPanelValue(panel, index, panel.panelValues[index >= 0 && index < 6 ? index : 0]);
        EXPECT_TRUE(nothingDirty(panel)) << "an unchanged value marks nothing";
        EXPECT_EQ(panel.activeButton, 4) << "an unchanged mode rebuilds nothing";
        // 2 differs from each starting value, 3 and 1 alike, so this call is a real change for
        // every valid index. Value and region share their number: changing value 3 marks region 3
        // and no other.
        ui::setPanelValue(panel, index, 2);
        for (int region = 0; region < ui::kPanelRegions; ++region)
            EXPECT_EQ(panel.dirty[region], region == index ? 1 : 0) << "region " << region;
        if (index < 0 || index > 5) EXPECT_EQ(panel.panelValues, (std::array<int16_t, 6>{3, 1, 1, 3, 1, 1}));
        else EXPECT_EQ(panel.panelValues[index], 2);
    }
}

// At width 800 regions 4 and 5, the hover and focus boxes, cannot become dirty by a direct mark,
// by a changed value or by marking everything. The wide panel at the end shows the same call
// reaching all six.
TEST(ControlPanelValues, TheNarrowPanelHasNoBoxRegions) {
    ControlPanel panel = panelFor(800);
    ui::markPanelDirty(panel, 4);
    ui::markPanelDirty(panel, 5);
    ui::setPanelValue(panel, 4, 7);
    ui::setPanelValue(panel, 5, 7);
    // Region numbers past either end are ignored and must not write outside the flags.
    ui::markPanelDirty(panel, 6);
    ui::markPanelDirty(panel, -1);
    EXPECT_TRUE(nothingDirty(panel));
    ui::markPanelAllDirty(panel);
    EXPECT_EQ(panel.dirty, (std::array<uint8_t, 6>{1, 1, 1, 1, 0, 0}));
    // Marking everything also sets these two flags, which the region array does not cover.
    EXPECT_EQ(panel.tipDirty, 1);
    EXPECT_EQ(panel.eraseDirty, 1);
    ControlPanel wide = panelFor(1600);
    ui::markPanelAllDirty(wide);
    EXPECT_EQ(wide.dirty, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
}

// The regions under a rectangle (the boxes and the information area taken below the base).
TEST(ControlPanelValues, MarkRegionsUnderARectangle) {
    struct Case {
        int width;
        R rect;
        std::array<uint8_t, 6> dirty;
    };
    // The third rectangle spans x 640 to 652 and y 452 to 456. The information area ends at 304 +
    // 342 = 646 and starts at 456 - 4 = 452, and the card starts at 649 and 453, so both are
    // touched. The first ends at 440, above them all. In the fourth, the hover box starts at 915
    // and 624 - 2 = 622, inside 900 to 920, while the card ends at 895.
    const Case cases[] = {
        {800, {0, 0, 800, 440}, {0, 0, 0, 0, 0, 0}},
        {800, {140, 500, 20, 10}, {0, 1, 1, 0, 0, 0}},      // the minimap and the hero's area
        {800, {640, 452, 12, 4}, {1, 0, 0, 1, 0, 0}},       // the information area and the card
        {1024, {900, 700, 20, 20}, {0, 0, 0, 0, 1, 0}},     // the hover box
        {1024, {0, 0, 1024, 768}, {1, 1, 1, 1, 1, 1}},
        {800, {0, 0, 800, 600}, {1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        ControlPanel panel = panelFor(c.width);
        ui::markRegionsUnder(panel, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        EXPECT_EQ(panel.dirty, c.dirty) << c.width << " " << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(panel.tipDirty, 0);
    }
    // With a tip shown the call marks the tip too, even for a single pixel in the corner that
    // touches no region. The loop above showed the flag staying 0 without a tip.
    ControlPanel shown = panelFor(800);
    shown.tipShown = 1;
    ui::markRegionsUnder(shown, 0, 0, 1, 1);
    EXPECT_EQ(shown.tipDirty, 1);
}

// The minimap's layer over 19 frames for the two fog options (fog word 1 or 2, hidden map 1),
// then the cycle again.
TEST(ControlPanelUpdate, MinimapStepCycle) {
    struct Case {
        int16_t fogOfWar;
        uint8_t hiddenMap;
        // Frames 1, 3, 5 and so on to 17 hold 5 when the fog word is 1 and 6 otherwise, and the
        // even frames hold 17 except frame 8. Frames 8 and 19 take the layer that depends on both
        // options, for example 7 and 10 in the first case but 8 and 8 in the second.
        std::vector<int16_t> steps;  // frames 1-19
    };
    const Case cases[] = {
        {1, 1, {5, 17, 5, 17, 5, 17, 5, 7, 5, 17, 5, 17, 5, 17, 5, 17, 5, 17, 10}},
        {0, 1, {6, 17, 6, 17, 6, 17, 6, 8, 6, 17, 6, 17, 6, 17, 6, 17, 6, 17, 8}},
        {0, 0, {6, 17, 6, 17, 6, 17, 6, 5, 6, 17, 6, 17, 6, 17, 6, 17, 6, 17, 5}},
        {2, 0, {6, 17, 6, 17, 6, 17, 6, 7, 6, 17, 6, 17, 6, 17, 6, 17, 6, 17, 7}},
    };
    for (const Case& c : cases) {
        // The options are shared by the process and the update reads them, so they are set before
        // the first frame and put back to their defaults after the last case.
        game::gameOptions().fogOfWar = c.fogOfWar;
        game::gameOptions().hiddenMap = c.hiddenMap;
        // A fresh panel for each case starts the cycle at its first frame. A reused one would
        // already stand one frame into the next round.
        ControlPanel panel = panelFor(800);
        std::vector<int16_t> seen;
        for (int frame = 0; frame < 19; ++frame) {
            ui::updateControlPanel(panel);
            seen.push_back(panel.panelValues[ui::kMinimapStep]);
        }
        EXPECT_EQ(seen, c.steps) << c.fogOfWar << " " << int(c.hiddenMap);
        // The 20th update repeats frame 1, so the cycle is 19 frames long.
        ui::updateControlPanel(panel);
        EXPECT_EQ(panel.panelValues[ui::kMinimapStep], c.steps[0]);
    }
    game::gameOptions() = game::GameOptions{};
}

// The alert box placed and clipped to the minimap; no map or a tile off it does nothing, and a
// second alert does not restart the first.
class AlertBoxTest : public ::testing::Test {
protected:
    // The current view is a global pointer. It is saved here because mapOf points it at a view
    // this fixture owns, and TearDown must put the old one back before that view is destroyed.
    void SetUp() override { saved_ = view::gameView(); }
    void TearDown() override {
        view::gameView() = saved_;
        // An alert may be remembered as an event place in the screen state, which outlives the
        // test and would otherwise show up in the next one.
        ui::screenState().clearScreenState();
    }
    // Makes a square map of the given number of tiles the current one. The minimap is 128 pixels
    // wide, so 128 tiles give one pixel a tile and 256 tiles half a pixel. A second call replaces
    // the first view.
    void mapOf(int tiles) {
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, tiles, tiles);
        view::gameView() = view_.get();
    }
    std::unique_ptr<view::GameView> view_;
    view::GameView* saved_ = nullptr;
};

TEST_F(AlertBoxTest, PlacedAndClippedToTheMinimap) {
    struct Case {
        int tiles, x, y;
        int left, top, width, height, clipLeft, clipTop;
    };
    // The box is 64 pixels square and centred on the tile. Tile 0 wants its left edge at 0 - 32 =
    // -32, so 32 pixels are clipped and 32 remain. Tile 127 starts at 95 and keeps 128 - 95 = 33.
    // On 256 tiles, 64 and 10 become pixels 32 and 5, so the left edge is 0 and the top -27,
    // leaving 64 - 27 = 37 rows.
    const Case cases[] = {
        {128, 0, 0, 0, 0, 32, 32, 32, 32},
        {128, 127, 127, 95, 95, 33, 33, 0, 0},
        {256, 64, 10, 0, 0, 64, 37, 0, 27},
        {128, 64, 64, 32, 32, 64, 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << ": " << c.x << "," << c.y);
        mapOf(c.tiles);
        ControlPanel panel = panelFor(800);
        ui::flashMinimapAt(panel, c.x, c.y, false);
        ASSERT_TRUE(panel.alertOn);
        EXPECT_EQ(panel.alertLeft, c.left);
        EXPECT_EQ(panel.alertTop, c.top);
        EXPECT_EQ(panel.alertWidth, c.width);
        EXPECT_EQ(panel.alertHeight, c.height);
        EXPECT_EQ(panel.alertClipLeft, c.clipLeft);
        EXPECT_EQ(panel.alertClipTop, c.clipTop);
    }
}

TEST_F(AlertBoxTest, ASecondAlertNoMapOrATileOffTheMapChangeNothing) {
    ControlPanel panel = panelFor(800);
    // mapOf has not run yet, so the alert has no map to be placed on and must stay off.
    ui::flashMinimapAt(panel, 0, 0, true);
    EXPECT_FALSE(panel.alertOn);
    mapOf(128);
    // The valid tiles are 0 to 127. Each pair steps just past one end of one axis while the other
    // coordinate stays valid.
    for (auto [x, y] : {std::pair{128, 5}, std::pair{5, 128}, std::pair{-1, 5}, std::pair{5, -1}}) {
        ui::flashMinimapAt(panel, x, y, true);
        EXPECT_FALSE(panel.alertOn) << x << "," << y;
    }
    // The calls above passed true, which also asks for the place to be remembered. Nothing was
    // stored, so a refused tile is turned away before that happens.
    EXPECT_EQ(ui::screenState().groups.places[0].used, 0);
    ui::flashMinimapAt(panel, 0, 0, false);
    // One update brings the counter to 1. Without it the check below could not tell a running
    // alert from one that had been started again.
    ui::updateControlPanel(panel);
    ui::flashMinimapAt(panel, 127, 127, true);
    // A restart at tile 127 would have given left 95 and width 33 in place of these values.
    EXPECT_EQ(panel.alertLeft, 0);
    EXPECT_EQ(panel.alertWidth, 32);
    EXPECT_EQ(panel.alertCounter, 1);
    // Remembered as an event place even so.
    EXPECT_EQ(ui::screenState().groups.places[0].x, 127);
    EXPECT_EQ(ui::screenState().groups.places[0].y, 127);
}

// On a display: the dirty regions go to the display's dirty list once, in the order 1, 2, 3, 0
// (region 3 below the base); the alert box plays frames 1-16 of the strip into the minimap's
// overlay layer, waits, and clears with frame 17 at the 100th frame. Both pixel formats.
class PanelDisplayTest : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        platform::setClock(&clock_);
        datakit::CatalogueSource catalogue;
        // Graphic n is entry n - 1.
        for (int i = 1; i <= ui::kPowerupsSmallSlot; ++i) catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
        // Eighteen frames side by side, numbered 0 to 17, as high as the alert box.
        catalogue.graphics[ui::kAlertStripSlot - 1] = gfxtest::picture("", ui::kAlertFrameWidth * 18, 64);
        catalogue.graphics[view::kMinimapOwnerSlot - 1] = gfxtest::picture("", 128, 128);
        ASSERT_TRUE(harness_.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        // Set only once the harness is open, because the panel finds its display through this
        // global. TearDown clears it after the panel is gone and before the harness is destroyed.
        core::appGlobals().display = harness_.display.get();
        saved_ = view::gameView();
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 128, 128);
        view::gameView() = &view_;
    }
    void TearDown() override {
        // The panel goes first, while the display and the view are still in place. The clock is a
        // member too, so its global pointer must be dropped before the fixture dies.
        ui::destroyControlPanel();
        view::gameView() = saved_;
        core::appGlobals().display = nullptr;
        ui::screenState().clearScreenState();
        platform::setClock(nullptr);
    }
    gfx::Display& display() { return *harness_.display; }
    std::vector<R> dirtyList() {
        std::vector<R> out;
        for (int i = 0; i < display().dirtyCount(); ++i) {
            const auto& r = display().dirtyRect(i);
            // Entries without a width are passed over, so the expected lists name just the
            // rectangles that cover something.
            if (r.width > 0) out.push_back({r.x, r.y, r.width, r.height});
        }
        return out;
    }
    // Presenting a frame is what empties the dirty list, so a test calls this between two updates
    // to see what the second one added.
    void clearDirtyList() { display().presentFrame(false, false, true, false); }
    // The pitch is counted in bytes, hence the step through a byte pointer before indexing by
    // pixel. A failed ASSERT here leaves this helper but not the test that called it.
    void setPixel(int slot, int x, int y, uint16_t value) {
        int pitch = 0;
        uint16_t* pixels = display().lockGraphic(slot, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch)[x] = value;
        display().unlockGraphic(slot);
    }

    platform::ManualClock clock_{5000};
    gfxtest::DisplayHarness harness_;
    view::GameView view_;
    view::GameView* saved_ = nullptr;
};

// These two stand in the same namespace as R so that googletest finds them when it compares and
// prints a vector of R.
bool operator==(const R& a, const R& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
void PrintTo(const R& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")"; }

TEST_P(PanelDisplayTest, DirtyRegionsEnterTheDirtyListOnceInRegionOrder) {
    ControlPanel& panel = ui::createControlPanel();
    EXPECT_EQ(panel.ready, 1);
    EXPECT_EQ(panel.wideLayout, 0);
    EXPECT_EQ(panel.panelRect, (std::array<int32_t, 4>{0, 450, 800, 150}));
    // Creation itself marks two regions. The update and the clearing that follow use them up, so
    // the next list holds just what this test marks.
    EXPECT_EQ(panel.dirty, (std::array<uint8_t, 6>{1, 0, 1, 0, 0, 0}));
    ui::updateControlPanel(panel);
    clearDirtyList();
    // The mode changes twice and the region is then marked directly, yet the information area must
    // enter the list once. The marks are also made out of order, with the card before the hero.
    ui::setPanelValue(panel, ui::kInfoMode, 4);
    ui::setPanelValue(panel, ui::kInfoMode, 3);
    ui::markPanelDirty(panel, ui::kRegionInfo);
    ui::markPanelDirty(panel, ui::kRegionCard);
    ui::markPanelDirty(panel, ui::kRegionHero);
    ui::updateControlPanel(panel);  // the minimap's layer changes every frame here
    EXPECT_EQ(dirtyList(),
              (std::vector<R>{{20, 456, 128, 128}, {150, 456, 133, 128}, {304, 452, 342, 144}, {649, 453, 134, 134}}));
    // An update hands each dirty flag on to drawPending and clears it, so the region is not listed
    // again by the next update.
    EXPECT_EQ(panel.drawPending, (std::array<uint8_t, 6>{1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(nothingDirty(panel));
    clearDirtyList();
    ui::updateControlPanel(panel);
    EXPECT_EQ(dirtyList(), (std::vector<R>{{20, 456, 128, 128}}));
}

TEST_P(PanelDisplayTest, TheAlertBoxPlaysItsFramesThenClears) {
    // Each frame of the strip in its own value, with its quarters told apart.
    ASSERT_TRUE(display().loadGraphic(ui::kAlertStripSlot));
    // Writes at 0, 32 and 63 in both directions of a frame. The value is frame * 4, plus 2 right
    // of the middle and 1 below it, so the lower right quarter of frame 5 holds 23.
    for (int frame = 0; frame < 18; ++frame)
        for (int y = 0; y < 64; y += 31)
            for (int x = 0; x < 64; x += 31)
                setPixel(ui::kAlertStripSlot, frame * 64 + x + (x ? 1 : 0), y + (y ? 1 : 0),
                         static_cast<uint16_t>(frame * 4 + (x ? 2 : 0) + (y ? 1 : 0)));
    // No strip pixel written above exceeds 17 * 4 + 3 = 71, so 0xFFFF means that nothing was
    // copied here.
    harness_.fillGraphic(view::kMinimapOwnerSlot, 0xFFFF);
    ControlPanel panel = panelFor(800);
    ui::flashMinimapAt(panel, 0, 0, false);  // the box's lower right quarter at the corner
    for (int update = 1; update <= 100; ++update) {
        ui::updateControlPanel(panel);
        const uint16_t corner = harness_.graphicPixel(view::kMinimapOwnerSlot, 0, 0);
        if (update <= 16) {
            // The box is clipped by 32 both ways, so the minimap's corner shows the strip at 32,
            // 32 of the frame. Update 1 plays frame 1, not frame 0, and gives 7, and update 16
            // gives 67.
            ASSERT_EQ(corner, update * 4 + 3) << update;
            // Wiped after each frame, so the next value must come from a new copy and not from the
            // one before.
            setPixel(view::kMinimapOwnerSlot, 0, 0, 0xFFFF);
            ASSERT_TRUE(panel.alertOn);
        } else if (update < 100) {
            // Updates 17 to 99 copy nothing, but the alert still counts as on and would turn a new
            // one away.
            ASSERT_EQ(corner, 0xFFFF) << update;
            ASSERT_TRUE(panel.alertOn);
        } else {
            EXPECT_EQ(corner, 17 * 4 + 3);
            EXPECT_FALSE(panel.alertOn);
        }
        // Just past the 32 by 32 pixels that are left of the box in this corner.
        ASSERT_EQ(harness_.graphicPixel(view::kMinimapOwnerSlot, 33, 33), 0xFFFF) << "outside the box";
    }
    // Off: the next frames copy nothing, and a new alert can start.
    setPixel(view::kMinimapOwnerSlot, 0, 0, 0xFFFF);
    ui::updateControlPanel(panel);
    EXPECT_EQ(harness_.graphicPixel(view::kMinimapOwnerSlot, 0, 0), 0xFFFF);
    ui::flashMinimapAt(panel, 64, 64, false);
    EXPECT_TRUE(panel.alertOn);
}

// The pictures bound for the width and the local player's race; a race outside the table binds
// no power-up pictures.
TEST_P(PanelDisplayTest, GraphicsBoundByWidthRaceAndPortrait) {
    const auto imageName = [this](int slot) { return std::string(display().graphicEntry(slot)->imageName); };
    // The header belongs to the process and not to the fixture, so the race is kept here and put
    // back at the end.
    const int16_t savedRace = game::playerHeader(0).race;
    // Row 1 of the race words is Dwarf, which becomes the middle of both power-up names. The
    // portrait number 7 is written with two digits, as 07.
    game::playerHeader(0).race = 1;
    rules::currentHero().put16(ui::kHeroPortraitOffset, 7);
    ui::createControlPanel();
    EXPECT_EQ(imageName(85), "Panel_800.bmp");
    EXPECT_EQ(imageName(188), "Panel_Buttons.bmp");
    EXPECT_EQ(imageName(189), "Panel_Icons.bmp");
    EXPECT_EQ(imageName(465), "PowerupsDwarf.bmp");
    EXPECT_EQ(imageName(466), "PowerupsDwarf_Small.bmp");
    EXPECT_EQ(imageName(14), "Portrait07.bmp");
    game::playerHeader(0).race = 20;
    // Overwrites the names from the first panel. Otherwise they would still be there after the
    // second creation, and the check could not tell a skipped binding from a repeated one.
    display().setGraphicImageName(465, "");
    display().setGraphicImageName(466, "");
    ui::createControlPanel();
    EXPECT_EQ(imageName(465), "");
    EXPECT_EQ(imageName(466), "");
    game::playerHeader(0).race = savedRace;
    rules::currentHero().put16(ui::kHeroPortraitOffset, 0);
}

// Runs every TEST_P of this fixture twice, once for each device case with its pixel format and
// padding.
INSTANTIATE_TEST_SUITE_P(Formats, PanelDisplayTest,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

// A popup that counts the checks of its subject.
class SubjectPopup : public ui::PopupWindow {
public:
    // Holds a reference to the fixture's counter, so the popup must be closed before the fixture
    // goes, which TearDown does.
    explicit SubjectPopup(int& checks) : ui::PopupWindow(100, 100, 0, 0), checks_(checks) { popupKind = 1; }
    void checkSubject() override { ++checks_; }
    void draw(int, int, int, int) override {}

private:
    int& checks_;
};

// Notices over a small world with the game's panel (wide, so that the boxes exist).
class PanelNoticeTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        ui::destroyControlPanel();
        // Keeps the address of the game's own panel and then overwrites its contents with the wide
        // layout, so changes that the world reports to that panel are seen through this pointer.
        panel_ = &ui::createControlPanel();
        *panel_ = panelFor(1024);
        view_.overlays().popup().openPopup(std::make_unique<SubjectPopup>(checks_));
    }
    void TearDown() override {
        view_.overlays().popup().closePopup();
        ui::destroyControlPanel();
        MapActionTest::TearDown();
    }
    void notice(int16_t kind, const world::GameObject& o) {
        ui::onPanelNotification(*panel_, ui::PanelNotice{kind, o.side, o.id});
    }
    // Clears the region flags and leaves modes, hover and focus as they are, so the next check
    // sees the marks of one notice.
    void clean() { panel_->dirty = {}; }

    ControlPanel* panel_ = nullptr;
    int checks_ = 0;
};

TEST_F(PanelNoticeTest, StateNoticesMarkTheSelectionTheHeroAndTheBoxes) {
    world::Unit& a = soldier(5, 5);
    world::Unit& b = soldier(6, 5);
    world::Unit& h = hero(8, 8);
    // Makes h the hero of side 0. A notice about it then marks the hero's region although h is not
    // selected.
    registry().sideHeroId[0] = h.id;
    select({&a});
    panel_->panelValues[ui::kInfoMode] = 3;
    clean();
    notice(0, b);
    EXPECT_EQ(panel_->dirty[ui::kRegionInfo], 0) << "not selected";
    notice(0, a);
    EXPECT_EQ(panel_->dirty[ui::kRegionInfo], 1);
    clean();
    notice(0, h);
    EXPECT_EQ(panel_->dirty, (std::array<uint8_t, 6>{0, 0, 1, 0, 0, 0}));
    clean();
    ui::setHoverTarget(*panel_, &b);
    ui::setFocusObject(*panel_, &b);
    // Setting the hover and focus objects may mark their boxes, so the flags are cleared before
    // the notice under test. One object in both boxes marks both.
    clean();
    notice(1, b);
    EXPECT_EQ(panel_->dirty, (std::array<uint8_t, 6>{0, 0, 0, 0, 1, 1}));
    clean();
    ui::onPanelNotification(*panel_, ui::PanelNotice{2, 0, 0});
    EXPECT_EQ(panel_->dirty, (std::array<uint8_t, 6>{0, 0, 1, 0, 0, 0}));
    ui::onPanelNotification(*panel_, ui::PanelNotice{9, 0, 0});
    // Six notices were sent: 0 for b, a and h, then 1, 2 and 9. The count includes the one about
    // an object that is not selected.
    EXPECT_EQ(checks_, 6) << "every notice checks the popup's subject once";
}

TEST_F(PanelNoticeTest, SeveralUnitsDownToOneTurnBothModesToOne) {
    world::Unit& a = soldier(5, 5);
    world::Unit& b = soldier(6, 5);
    world::Unit& c = soldier(7, 5);
    select({&a, &b, &c});
    panel_->panelValues[ui::kInfoMode] = 4;
    panel_->panelValues[ui::kPanelMode] = 4;
    notice(0, a);
    EXPECT_EQ(panel_->panelValues[ui::kInfoMode], 4) << "three selected";
    registry().removeFromSelection(c);
    notice(0, a);
    EXPECT_EQ(panel_->panelValues[ui::kInfoMode], 4) << "two selected, both alive";
    // b stays in the selection but no longer counts, which leaves one living unit, and the notice
    // moves both modes from 4 to 3.
    b.stats.hitPoints = 0;
    notice(0, b);
    EXPECT_EQ(panel_->panelValues[ui::kInfoMode], 3);
    EXPECT_EQ(panel_->panelValues[ui::kPanelMode], 3);
    // The modes are put back to 4 by hand, so that the second drop, by removing b from the
    // selection, is tested apart from the first.
    panel_->panelValues[ui::kInfoMode] = 4;
    panel_->panelValues[ui::kPanelMode] = 4;
    registry().removeFromSelection(b);
    notice(0, a);
    EXPECT_EQ(panel_->panelValues[ui::kInfoMode], 3);
    EXPECT_EQ(panel_->panelValues[ui::kPanelMode], 3);
}

TEST_F(PanelNoticeTest, ActivityOfTheSelectedBuildingKeepsThePointedButton) {
    world::Building& keep = site("BKEP", 10, 10);
    world::Unit& a = soldier(5, 5);
    select({&keep});
    panel_->panelValues[ui::kInfoMode] = 5;
    // A marker: the notice may redraw the page of the selected building, but it must not reset the
    // button under the pointer.
    panel_->activeButton = 2;
    clean();
    notice(1, a);
    EXPECT_EQ(panel_->dirty[ui::kRegionInfo], 0);
    notice(1, keep);
    EXPECT_EQ(panel_->dirty[ui::kRegionInfo], 1);
    EXPECT_EQ(panel_->activeButton, 2);
}

// The world's selection sets the information page and the card's mode; a dead object is no
// hover target.
TEST_F(PanelNoticeTest, SelectionChangesSetThePages) {
    world::Unit& a = soldier(5, 5);
    world::Unit& b = soldier(6, 5);
    world::Building& keep = site("BKEP", 10, 10);
    // Reads the information page first and the card's mode second. In the steps below both move
    // together: 3 for one unit, 4 for several, 5 for a building and 0 for nothing.
    const auto modes = [this] {
        return std::pair<int, int>{panel_->panelValues[ui::kInfoMode], panel_->panelValues[ui::kPanelMode]};
    };
    a.selectAlone(false);
    EXPECT_EQ(modes(), (std::pair{3, 3}));
    b.toggleSelect(false);
    EXPECT_EQ(modes(), (std::pair{4, 4}));
    b.toggleSelect(false);
    EXPECT_EQ(modes(), (std::pair{3, 3}));
    keep.selectAlone(false);
    EXPECT_EQ(modes(), (std::pair{5, 5}));
    registry().deselectAll();
    EXPECT_EQ(modes(), (std::pair{0, 0}));
    // With no hit points left, a is refused and the hover id is -1. The living b is then accepted.
    a.stats.hitPoints = 0;
    ui::setHoverTarget(*panel_, &a);
    EXPECT_EQ(panel_->hoverId, -1);
    ui::setHoverTarget(*panel_, &b);
    EXPECT_EQ(panel_->hoverSerial, b.id);
}

}  // namespace
