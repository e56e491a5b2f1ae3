/*
 * Sets up gtest cases that draw the control panel and then judge the result pixel by pixel in the
 * back buffer. SetUp opens a headless display on a generated catalogue, hands it to the
 * application globals, saves and resets the process-wide game state, paints the pictures and lays
 * out the panel. A test then fills the back buffer with one flat value, calls the drawing code and
 * compares pixels with the same value functions that painted the sources, so expected colours are
 * not written out twice. TearDown undoes the global changes in time for the base fixture to take
 * its world down.
 */
#pragma once
// The control panel drawn over a headless 1024 x 768 display in either pixel format: a catalogue
// whose panel pictures are blank surfaces of the sizes the panel takes them in, painted in flat
// values of their own (each piece the tests look for in a value no other picture uses), a panel
// laid out for 1024 (so the hover and focus boxes exist) and the map actions' world with its game
// view. Every raw value stays below 0x8000, so none is the colour key in either format.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/app_globals.h"
#include "frontend/front_end.h"
#include "frontend/random_map.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/control_panel_draw.h"
#include "ui/map_action_fixture.h"
#include "ui/random_map_progress.h"
#include "view/minimap.h"

namespace paneltest {

constexpr int kWidth = 1024, kHeight = 768;
// changedOutside and changedInside count a pixel holding this value as not drawn on.
constexpr uint16_t kSentinel = 0x0821;

// The values painted into the pictures.
constexpr uint16_t kBackground = 0x0101;  // the panel bitmap
constexpr uint16_t kWell = 0x0202;        // the wells of the card sheet's pressed row
// Columns run 0 to 9 and rows 0 to 1, so two values per column suffice: column 3, row 1 gives
// 0x0307.
inline uint16_t cardBlock(int column, int row) { return static_cast<uint16_t>(0x0300 + 2 * column + row); }
// The row is a pixel offset (0, 32 or 64), not an index, hence the division. Icon 5 at row 64
// gives 0x1000 + 20 + 2 = 0x1016.
inline uint16_t icon(int n, int row) { return static_cast<uint16_t>(0x1000 + 4 * n + row / 32); }
inline uint16_t panelButton(int row, int column) { return static_cast<uint16_t>(0x0400 + 4 * row + column); }
constexpr uint16_t kPortrait = 0x0501, kLevelUpPicture = 0x0502, kEmptyPortrait = 0x0503, kPortraitFrame = 0x0504;
// The hero bars' rows: hit points full/empty, mana full/empty, experience full/empty.
constexpr uint16_t kBarRows[6] = {0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x0606};
// Each bar row starts where the one above ends (44 + 4 = 48), and the last ends at 52, the full
// height of slot 21. A change here must be matched in kBarRowHeight.
constexpr int kBarRowY[6] = {0, 11, 22, 33, 44, 48};
constexpr int kBarRowHeight[6] = {11, 11, 11, 11, 4, 4};
inline uint16_t gaugeStep(int s) { return static_cast<uint16_t>(0x0700 + s); }
// Eight values per veteran state: veteran 1, half 3 gives 0x0720 + 8 + 3 = 0x072B.
inline uint16_t smallBadge(int veteran, int half) { return static_cast<uint16_t>(0x0720 + 8 * veteran + half); }
constexpr uint16_t kBadgeSheet = 0x0740;
inline uint16_t barDigit(int d) { return static_cast<uint16_t>(0x0800 + d); }
inline uint16_t smallDigit(int d) { return static_cast<uint16_t>(0x0810 + d); }
inline uint16_t resourceIcon(int i) { return static_cast<uint16_t>(0x0820 + i); }
constexpr uint16_t kLevelPip = 0x0830, kFivePip = 0x0831, kQuestMarker = 0x0832, kEmptyMark = 0x0833, kPieces = 0x0834;
constexpr uint16_t kTerrain = 0x0900, kOtherPicture = 0x0A00;

// The slot is the graphic's number counted from 1, and SetUp subtracts 1 to index the catalogue.
struct SlotSize {
    int slot, width, height;
    bool keyed;
};
// The panel's pictures at the sizes the drawing reads them in.
inline const SlotSize kPanelSlots[] = {
    {85, kWidth, 189, false}, {188, 1340, 268, true}, {189, 112 * 32, 96, true}, {461, 120, 120, true},
    {14, 98, 98, false},      {132, 98, 98, false},   {19, 98, 98, false},       {20, 24, 42, true},
    {21, 98, 52, false},      {102, 648, 715, true},  {190, 302, 78, false},     {191, 36, 36, true},
    {392, 309, 129, false},   {393, 192, 20, true},   {479, 309, 129, false},    {321, 352, 176, true},
    {464, 98, 98, false},     {465, 720, 180, true},  {466, 256, 50, true},
};
// The minimap's layers and pictures.
inline const SlotSize kMinimapSlots[] = {
    {94, 128, 128, false}, {95, 128, 128, true},  {96, 128, 128, true},  {97, 128, 128, true},
    {98, 128, 128, true},  {105, 128, 128, true}, {106, 128, 128, true}, {107, 128, 128, true},
    {108, 128, 128, true}, {109, 64 * 18, 64, true}, {110, 128, 128, true}, {282, 128, 128, true},
    {430, 128, 128, false}, {515, 128, 128, true}, {632, 110, 8, true},  {633, 40, 5, true},
};

// Derived fixtures get the map world of MapActionTest, while the DeviceCase parameter supplies the
// pixel format and the row padding, so one test body covers several surface layouts.
class PanelDrawTest : public testsupport::MapActionTest, public ::testing::WithParamInterface<gfxtest::DeviceCase> {
protected:
    // The order matters: the world comes first, the catalogue must be complete when the harness
    // opens, painting needs the open display, and the panel rectangle is set after setPanelLayout
    // so that the layout call cannot replace it.
    void SetUp() override {
        MapActionTest::SetUp();
        datakit::CatalogueSource catalogue;
        // Graphic n is entry n - 1.
        for (int i = 1; i <= view::kMinimapSmallIconSlot; ++i) catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
        for (const SlotSize* list : {kPanelSlots, kMinimapSlots}) {
            // The loop variable is a plain pointer, which no longer carries the array's length, so
            // the length is found by asking which array it points to.
            const size_t count = list == kPanelSlots ? std::size(kPanelSlots) : std::size(kMinimapSlots);
            for (size_t i = 0; i < count; ++i)
                catalogue.graphics[static_cast<size_t>(list[i].slot - 1)] =
                    gfxtest::picture("", list[i].width, list[i].height, list[i].keyed);
        }
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 2)) << harness.display->lastError;
        ASSERT_EQ(display().screenWidth(), kWidth);
        // The globals get a bare pointer, while the harness keeps ownership. TearDown clears it
        // before the harness member is destroyed.
        core::appGlobals().display = harness.display.get();
        // These accessors hand out shared objects by reference. The copies are taken before the
        // resets below, so that TearDown can put back what was there for other tests in the same
        // process.
        savedOptions_ = game::gameOptions();
        savedMode_ = game::gameMode();
        savedHero_ = rules::currentHero();
        savedRecord_ = rules::sideHeroRecord(0);
        savedQuest_ = rules::questRecord(0);
        game::gameOptions() = game::GameOptions{};
        game::gameMode() = game::kSinglePlayer;
        rules::currentHero().clear();
        rules::sideHeroRecord(0) = rules::SideHeroRecord{};
        rules::questRecord(0) = rules::QuestRecord{};
        ui::clearCommandCard();
        paintPictures();
        ui::setPanelLayout(panel, kWidth);
        // The panel spans the full width and touches the bottom edge of the 768-line screen.
        panel.panelRect = {0, kHeight - ui::kPanelHeight, kWidth, ui::kPanelHeight};
        panel.wideLayout = panel.focusShown = 1;
    }
    // The minimap is closed while the display is still registered, and the hero pointer that
    // makeHero put in the registry is dropped before the base fixture tears down the world.
    void TearDown() override {
        view::closeMinimap();
        registry().sideHero[0] = nullptr;
        registry().sideHeroId[0] = -1;
        ui::clearCommandCard();
        game::gameOptions() = savedOptions_;
        game::gameMode() = savedMode_;
        ui::randomMapProgressScreenOpen() = false;
        rules::currentHero() = savedHero_;
        rules::sideHeroRecord(0) = savedRecord_;
        rules::questRecord(0) = savedQuest_;
        core::appGlobals().display = nullptr;
        MapActionTest::TearDown();
    }

    gfx::Display& display() { return *harness.display; }
    uint16_t pixel(int x, int y) { return harness.backPixel(x, y); }

    // Paints a rectangle of a picture under a lock. There is no clipping, so the rectangle must
    // lie inside the picture. A failed lock ends only this call, because a fatal gtest assertion
    // returns from the function it stands in.
    void paint(int slot, int x, int y, int w, int h, uint16_t value) {
        int pitch = 0;
        uint16_t* pixels = display().lockGraphic(slot, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr) << slot;
        for (int row = y; row < y + h; ++row) {
            // The pitch is in bytes and may exceed two bytes per pixel times the width when rows
            // are padded, so rows are stepped through a byte pointer.
            uint16_t* line = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + row * pitch);
            for (int column = x; column < x + w; ++column) line[column] = value;
        }
        display().unlockGraphic(slot);
    }
    // Works from general to particular: every picture gets a flat fill first, then the pieces of
    // interest are painted over it. Moving a fill below its pieces would wipe them out.
    void paintPictures() {
        for (const SlotSize& s : kPanelSlots) harness.fillGraphic(s.slot, kOtherPicture);
        // Magenta has a different 16-bit value in each pixel format, so the key is computed from
        // the test parameter.
        for (const SlotSize& s : kMinimapSlots) harness.fillGraphic(s.slot, gfx::magentaKey(GetParam().format == platform::PixelFormat::Rgb555));
        harness.fillGraphic(view::kMinimapTerrainSlot, kTerrain);
        harness.fillGraphic(85, kBackground);
        for (int column = 0; column < 10; ++column)
            for (int row = 0; row < 2; ++row) paint(188, 134 * column, 134 * row, 134, 134, cardBlock(column, row));
        // Nine 38-pixel wells, 43 apart and 8 in from the block's edge, go over the lower row of
        // card blocks painted just before. Well 5 is column 2, row 1, so it starts 94 across its
        // block and at y 134 + 8 + 43 = 185.
        for (int column = 0; column < 10; ++column)
            for (int b = 0; b < 9; ++b) paint(188, 134 * column + 8 + 43 * (b % 3), 134 + 8 + 43 * (b / 3), 38, 38, kWell);
        // Icons count from 1 but the sheet starts at x 0, so icon 5 starts at x 128. The three
        // rows fill the sheet's 96 lines.
        for (int n = 1; n <= 112; ++n)
            for (int row = 0; row < 96; row += 32) paint(189, 32 * (n - 1), row, 32, 32, icon(n, row));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) paint(461, 30 * column, 30 * row, 30, 30, panelButton(row, column));
        harness.fillGraphic(14, kPortrait);
        harness.fillGraphic(132, kLevelUpPicture);
        harness.fillGraphic(19, kEmptyPortrait);
        harness.fillGraphic(20, kPortraitFrame);
        for (int i = 0; i < 6; ++i) paint(21, 0, kBarRowY[i], 98, kBarRowHeight[i], kBarRows[i]);
        harness.fillGraphic(102, kBadgeSheet);
        for (int s = 0; s < 16; ++s) paint(102, 97, 7 * s, 44, 7, gaugeStep(s));
        // The last badge ends at 491 + 8 * 28 = 715, exactly the height given to slot 102, so
        // neither number can change alone.
        for (int veteran = 0; veteran < 2; ++veteran)
            for (int half = 0; half < 8; ++half) paint(102, 28 * veteran, 491 + 28 * half, 28, 28, smallBadge(veteran, half));
        harness.fillGraphic(321, kPieces);
        // Two digit strips sit directly under each other: the 9-line digits end at y 25, where the
        // 8-line ones begin. Digit 3 is at x 202 in both.
        for (int d = 0; d < 10; ++d) {
            paint(321, 184 + 6 * d, 16, 6, 9, barDigit(d));
            paint(321, 184 + 6 * d, 25, 6, 8, smallDigit(d));
        }
        // Four icons stand 16 apart in one row, and the fifth starts the next row at y 125.
        const int resources[5][2] = {{170, 108}, {186, 108}, {202, 108}, {218, 108}, {170, 125}};
        for (int i = 0; i < 5; ++i) paint(321, resources[i][0], resources[i][1], 16, 16, resourceIcon(i));
        paint(321, 306, 96, 12, 12, kLevelPip);
        paint(321, 319, 108, 12, 12, kFivePip);
        paint(321, 260, 19, 18, 21, kQuestMarker);
        paint(321, 160, 33, 5, 7, kEmptyMark);
    }

    // The back buffer filled with the sentinel.
    void fillBackBuffer() { harness.fillGraphic(0, kSentinel); }
    // The pixels outside a rectangle that are no longer the sentinel, and whether any inside is.
    int changedOutside(int x, int y, int w, int h) {
        int changed = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                // The right and bottom edges are exclusive, so rectangles given as origin and size
                // can be passed straight in.
                const bool inside = px >= x && px < x + w && py >= y && py < y + h;
                if (!inside && pixel(px, py) != kSentinel) ++changed;
            }
        return changed;
    }
    // Stops at the first changed pixel. Coordinates are not clipped, so the rectangle must be on
    // the screen.
    bool changedInside(int x, int y, int w, int h) {
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px)
                if (pixel(px, py) != kSentinel) return true;
        return false;
    }

    // The local side's hero, alive, with its side's record.
    world::Unit& makeHero(int hitPoints = 100, int maximum = 100) {
        // The registry keeps both the pointer and the id, and the two are set together so that
        // they name the same unit. A second call makes the new unit side 0's hero.
        world::Unit& h = hero(5, 5, 0);
        h.stats.hitPoints = static_cast<int16_t>(hitPoints);
        h.stats.maxHitPoints = static_cast<int16_t>(maximum);
        registry().sideHero[0] = &h;
        registry().sideHeroId[0] = h.id;
        return h;
    }

    gfxtest::DisplayHarness harness;
    ui::ControlPanel panel;
    game::GameOptions savedOptions_;
    int16_t savedMode_ = 0;
    rules::HeroRecord savedHero_;
    rules::SideHeroRecord savedRecord_;
    rules::QuestRecord savedQuest_;
};

}  // namespace paneltest
