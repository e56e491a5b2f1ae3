// What the demo set gives the control panel, read back through the game's own readers: the
// catalogue's panel pictures at their sizes, the panel bitmap of each display width coloured
// region by region where the panel's layout puts the regions, the card sheet's highlighted
// wells and the numbered icons; the minimap's screen 126 with its hold area and hover bar; and
// on the demo map side 0's battle mage with its mana and its gatehouse with a rally point and a
// garrison. Pixels in both back-buffer formats.
#include "datakit/demo_codes.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_files_fixture.h"
#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "datakit/panel_picture_writer.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/images.h"
#include "platform/instance_lock.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/type_code.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "view/demo_map_points.h"
#include "view/map_viewer_fixture.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the demo's panel data back along the game's own routes and compares it with the expected
// sizes, places and colours. The picture tests go through load, which binds a name to a graphic
// slot and copies the locked surface into a packed array, so that a pixel is found at y * width +
// x. The minimap test opens a backdrop and then a screen, hit-tests points and presents frames to
// read the back buffer. The map test uses another fixture, which opens the viewer, and walks side
// 0's list of objects.
class DemoPanelFiles : public testsupport::DemoInstallFiles {
protected:

    // Binds a picture to a slot as the panel does, loads it and copies its pixels.
    bool load(int slot, const std::string& image, int& width, int& height, std::vector<uint16_t>* pixels = nullptr) {
        // An empty name leaves the slot with the picture it already has.
        if (!image.empty()) display->setGraphicImageName(slot, image.c_str());
        // The size is asked for only after a successful load; width and height mean nothing to the
        // caller when the result is false.
        if (!display->loadGraphic(slot) || !display->graphicSize(slot, width, height)) return false;
        // Callers that want the size alone stop here, and the surface is never locked for them.
        if (!pixels) return true;
        int pitch = 0;
        const uint16_t* p = display->lockGraphic(slot, nullptr, &pitch);
        if (!p) return false;
        pixels->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // The pitch counts bytes and may exceed twice the width, so each row's start is found on a
        // byte pointer and only then read as 16-bit pixels. Stepping by width instead would skew
        // the copy on a padded surface.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                (*pixels)[static_cast<size_t>(y * width + x)] = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + y * pitch)[x];
        // The copy has to be complete by now, since the pointer is not valid once the surface is
        // unlocked.
        display->unlockGraphic(slot);
        return true;
    }

};

// The screens below are opened for hit tests and drawing alone, so their events can be ignored.
int onNothing(ui::InterfaceEvent&) { return 0; }

TEST_P(DemoPanelFiles, EveryPanelPictureLoadsAtTheSizeThePanelReadsItAt) {
    struct Picture {
        int slot;
        std::string image;  // bound by the panel; empty: the catalogue's own
        int width, height;
        bool atLeast;  // the sheet only has to cover the pieces the panel takes from it
    };
    // Sheets made of equal cells give their width as count times cell width, so 112 icons of 32
    // make 3584. Slots 85, 465 and 466 come up repeatedly with different names, which also shows
    // that a slot can be bound anew after it has been loaded.
    const std::vector<Picture> pictures = {
        {85, "Panel_800.bmp", 800, 189, false},           {85, "Panel_1024.bmp", 1024, 189, false},
        {85, "Panel_1280.bmp", 1280, 189, false},         {85, "Panel_1600.bmp", 1600, 189, false},
        {188, "Panel_Buttons.bmp", 1340, 268, false},     {189, "Panel_Icons.bmp", 112 * 32, 96, false},
        {14, "Portrait00.bmp", 98, 98, false},            {465, "PowerupsHuman.bmp", 37 * 90, 180, false},
        {466, "PowerupsHuman_Small.bmp", 37 * 32, 50, false}, {465, "PowerupsDwarf.bmp", 26 * 90, 180, false},
        {466, "PowerupsDwarf_Small.bmp", 26 * 32, 50, false}, {461, "", 120, 120, false},
        {392, "", 309, 129, false},                       {479, "", 309, 129, false},
        {321, "", 340, 174, true},                        {102, "", 648, 715, true},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::to_string(p.slot) + " " + p.image);
        int width = 0, height = 0;
        ASSERT_TRUE(load(p.slot, p.image, width, height)) << display->lastError;
        if (p.atLeast) {
            EXPECT_GE(width, p.width);
            EXPECT_GE(height, p.height);
        } else {
            EXPECT_EQ(width, p.width);
            EXPECT_EQ(height, p.height);
        }
    }
}

TEST_P(DemoPanelFiles, EachWidthsPanelBitmapColoursTheRegionsOfItsLayout) {
    // The layout per display width: the panel's base, and the regions card, minimap, hero,
    // information, hover and focus box (x, y, width, height; -1: none on this width).
    struct Layout {
        int width, base;
        int rects[6][4];
    };
    // The regions keep their arrangement on every width. Going from one width to the next moves
    // them right by half the difference and down with the base: from 1024 to 1280 the card goes
    // from x 761 to 889, which is 128, and from y 621 to 877, the same 256 as the base. A changed
    // region therefore has to change in all rows that have it.
    const Layout layouts[] = {
        {800, 456, {{649, 453, 134, 134}, {20, 456, 128, 128}, {150, 456, 133, 128}, {304, 452, 342, 144}, {-1}, {-1}}},
        {1024, 624, {{761, 621, 134, 134}, {132, 624, 128, 128}, {262, 624, 133, 128}, {416, 620, 342, 144}, {915, 622, 101, 132},
                     {8, 622, 101, 132}}},
        {1280, 880, {{889, 877, 134, 134}, {260, 880, 128, 128}, {390, 880, 133, 128}, {544, 876, 342, 144}, {1043, 878, 101, 132},
                     {136, 878, 101, 132}}},
        {1600, 1056, {{1049, 1053, 134, 134}, {420, 1056, 128, 128}, {550, 1056, 133, 128}, {704, 1052, 342, 144},
                      {1203, 1054, 101, 132}, {296, 1054, 101, 132}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE("width " + std::to_string(l.width));
        int width = 0, height = 0;
        std::vector<uint16_t> pixels;
        ASSERT_TRUE(load(85, "Panel_" + std::to_string(l.width) + ".bmp", width, height, &pixels));
        // Screen point (x, y) shows bitmap pixel (x, y - base + 45).
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>((y - l.base + 45) * width + x)]; };
        std::set<uint16_t> regionColours;
        for (int r = 0; r < 6; ++r) {
            const int* rect = l.rects[r];
            // Skipping a missing region also keeps its colour out of the set counted below. The
            // check inside fails if a wider layout is ever given a missing region.
            if (rect[0] < 0) {
                EXPECT_EQ(l.width, 800) << "only the narrowest panel has no side boxes";
                continue;
            }
            // The constant is converted to the display's own 16-bit format first, so the
            // comparison holds in both formats.
            const uint16_t expected = colour(datakit::kPanelRegionColours[static_cast<size_t>(r)]);
            // Both are the last pixels inside the region, hence the minus one: the card at 1024
            // ends at x 761 + 134 - 1 = 894.
            const int right = rect[0] + rect[2] - 1, bottom = rect[1] + rect[3] - 1;
            EXPECT_EQ(at(rect[0], rect[1]), expected) << "region " << r << " top left";
            EXPECT_EQ(at(right, bottom), expected) << "region " << r << " bottom right";
            EXPECT_NE(at(rect[0] - 1, rect[1]), expected) << "region " << r << " left of it";
            // The pixel below the region is used while it is still within the panel, which ends at
            // base + 144. The information region at 800 gives 596, below the limit of 600. A
            // region that reached the edge would be tested above its top instead, so that the
            // index stays inside the bitmap.
            EXPECT_NE(at(right, bottom + 1 < l.base + 144 ? bottom + 1 : rect[1] - 1), expected) << "region " << r << " outside";
            regionColours.insert(expected);
        }
        // A set drops duplicates, so two regions of one colour, or two colours that become equal
        // in 16 bits, make the count too small.
        EXPECT_EQ(regionColours.size(), l.width == 800 ? 4u : 6u) << "one colour per region";
        // By the mapping above this is row 143 + 45 = 188, the last of the bitmap's 189 rows, so
        // the offset is tested at its far end too.
        EXPECT_EQ(at(l.width - 1, l.base + 143), colour(datakit::kPanelBaseColour)) << "the panel's last corner";
    }
}

TEST_P(DemoPanelFiles, TheCardSheetHighlightsOneWellAColumnAndEveryIconShowsItsNumber) {
    int width = 0, height = 0;
    std::vector<uint16_t> sheet;
    ASSERT_TRUE(load(188, "Panel_Buttons.bmp", width, height, &sheet));
    const auto sheetAt = [&](int x, int y) { return sheet[static_cast<size_t>(y * width + x)]; };
    // The well of button b at (8 + 43 x column, 8 + 43 x row): gold-edged only in column b + 1.
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 2; ++row)
            for (int b = 0; b < 9; ++b) {
                // Button 4 in column 5 of the upper row is sampled at x = 670 + 8 + 43 = 721 and y
                // = 8 + 43 = 51.
                const int x = 134 * column + 8 + 43 * (b % 3), y = 134 * row + 8 + 43 * (b / 3);
                // Comparing two truth values tests both directions: the right well must be gold
                // and every other well must not. Column 0 matches no button, so it has no gold
                // well at all.
                EXPECT_EQ(sheetAt(x, y) == colour(0xE0B040), column == b + 1) << "column " << column << " row " << row << " button " << b;
            }
    std::vector<uint16_t> icons;
    // This load overwrites width and height, and sheetAt refers to that same width, so it must not
    // be used from here on.
    ASSERT_TRUE(load(189, "Panel_Icons.bmp", width, height, &icons));
    const uint16_t key = gfx::magentaKey(GetParam());
    std::set<std::vector<uint16_t>> normal;
    for (int n = 1; n <= 112; ++n) {
        SCOPED_TRACE("icon " + std::to_string(n));
        // The sheet's three rows hold each icon's normal, pressed and disabled look. Icons count
        // from 1, so icon 112 starts at x = 32 * 111 = 3552.
        std::vector<uint16_t> rows[3];
        for (int row = 0; row < 3; ++row)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) rows[row].push_back(icons[static_cast<size_t>((32 * row + y) * width + 32 * (n - 1) + x)]);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(rows[row].front(), key) << "a keyed corner in row " << row;
            // Index 16 * 32 + 2 is the third pixel of the icon's middle row, close to the left
            // edge but already inside the shape.
            EXPECT_NE(rows[row][16 * 32 + 2], key) << "the icon itself in row " << row;
        }
        EXPECT_NE(rows[0], rows[1]) << "pressed differs from normal";
        EXPECT_NE(rows[0], rows[2]) << "disabled differs from normal";
        normal.insert(rows[0]);
    }
    // Whole pixel blocks are compared in the set, so two icons that look the same would leave
    // fewer than 112.
    EXPECT_EQ(normal.size(), 112u) << "every icon looks different";
}

TEST_P(DemoPanelFiles, ScreenOneTwentySixTakesTheMinimapsPressesAndShowsItsHoverBar) {
    const ui::ControlDef* area = manager.findControlDef(datakit::kMinimapPictureControl);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->kind, ui::kButton);
    EXPECT_EQ(area->style, ui::kHoldArea);
    EXPECT_EQ(area->width, 128);
    EXPECT_EQ(area->height, 128);
    const ui::ControlDef* bar = manager.findControlDef(datakit::kMinimapHoverControl);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind, ui::kPicture);

    // Opened by the panel at the 800-wide minimap's place with depth 1000.
    constexpr int kLeft = 20, kTop = 456;
    // The backdrop comes first, then the screen, then the states of its controls, because the
    // later calls name the screen that was opened here.
    ASSERT_TRUE(manager.openBackdrop(datakit::kGameScreenBackdrop, onNothing));
    ASSERT_TRUE(manager.openScreen(datakit::kPanelMinimapScreen, kLeft, kTop, 1000, onNothing));
    ASSERT_TRUE(manager.setControlState(datakit::kPanelMinimapScreen, datakit::kMinimapPictureControl, 0, 0));
    ASSERT_TRUE(manager.setControlState(datakit::kPanelMinimapScreen, datakit::kMinimapHoverControl, 0, 0));
    // The area covers x 20 to 147 and y 456 to 583, so an offset of 127 is the last pixel inside
    // it in either direction.
    for (const auto& [x, y] : {std::pair{kLeft, kTop}, std::pair{kLeft + 127, kTop + 127}, std::pair{kLeft + 64, kTop + 64}}) {
        // Starting from -1 makes the comparison below fail if the call finds a control but does
        // not report its screen.
        int screen = -1;
        const ui::ControlInstance* hit = manager.controlAtPoint(x, y, &screen);
        ASSERT_NE(hit, nullptr) << x << ", " << y;
        EXPECT_EQ(hit->id, datakit::kMinimapPictureControl);
        EXPECT_EQ(screen, datakit::kPanelMinimapScreen);
    }
    // This point is one pixel left of the area, and the next is one row below it, at y 584, where
    // the bar begins.
    EXPECT_EQ(manager.controlAtPoint(kLeft - 1, kTop + 64, nullptr), nullptr);
    EXPECT_EQ(manager.controlAtPoint(kLeft + 64, kTop + 128, nullptr), nullptr) << "the bar takes no presses";

    // The bar below the minimap: dim at offset (0, 0), bright at (100, 100).
    const auto barPixel = [&] {
        // The screen is invalidated first so that the frame is drawn anew; otherwise the pixel
        // could be left over from an earlier one. It is read at (84, 585), just under the minimap.
        display->invalidateScreen();
        EXPECT_TRUE(display->presentFrame(false, true, true, false));
        return display->backBufferSurface()->pixel(kLeft + 64, kTop + 129);
    };
    EXPECT_EQ(barPixel(), colour(datakit::kMinimapHoverDim));
    ASSERT_TRUE(manager.setControlPictureOffset(datakit::kPanelMinimapScreen, datakit::kMinimapHoverControl, 0, 100, 100));
    EXPECT_EQ(barPixel(), colour(datakit::kMinimapHoverBright));
    // Going back to the first offset shows that the bar follows each change and does not merely
    // switch once.
    ASSERT_TRUE(manager.setControlPictureOffset(datakit::kPanelMinimapScreen, datakit::kMinimapHoverControl, 0, 0, 0));
    EXPECT_EQ(barPixel(), colour(datakit::kMinimapHoverDim));
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoPanelFiles, ::testing::Values(false, true), viewtest::formatName);

// The demo map as the map viewer's game loads it; the pixel format does not matter here.
class DemoPanelMap : public viewtest::MapViewerTest {};

TEST_P(DemoPanelMap, SideZeroHasItsBattleMageWithManaAndItsGatehouseWithRallyPointAndGarrison) {
    ASSERT_NO_FATAL_FAILURE(openViewer(mapview::MapViewerOptions{}));
    const rules::TypeCode mage = rules::makeTypeCode(datakit::kDemoManaUnitCode);
    const rules::TypeCode gatehouse = rules::makeTypeCode(datakit::kDemoRallyGarrisonCode);
    EXPECT_EQ(rules::armyManaMax(mage), datakit::kDemoManaUnitMaxMana);
    EXPECT_EQ(rules::armyManaStart(mage), datakit::kDemoManaUnitStartMana);
    // The lookup gives a negative row for a code it does not know, so this is checked before the
    // row is used to read the garrison.
    const int row = rules::buildingRowIndex(gatehouse);
    ASSERT_GE(row, 0);
    EXPECT_EQ(rules::buildingGarrison(row), datakit::kDemoRallyGarrisonCapacity);

    const world::ObjectRegistry* registry = world::objectRegistry();
    ASSERT_NE(registry, nullptr);
    const world::Unit* unit = nullptr;
    const world::Building* building = nullptr;
    for (const world::GameObject* o = registry->sideList(0); o; o = o->sideNext) {
        // The type code is read from the figure, so an object without one is passed over.
        if (!o->figure) continue;
        // The kind is tested before the cast, because the list mixes units and buildings. If
        // several objects match, the last one in the list is kept.
        if (o->kind == world::kUnit && o->figure->code == mage) unit = static_cast<const world::Unit*>(o);
        if (o->kind == world::kBuilding && o->figure->code == gatehouse) building = static_cast<const world::Building*>(o);
    }
    ASSERT_NE(unit, nullptr) << "the battle mage stands on the map";
    EXPECT_EQ(unit->figure->tileX, datakit::kDemoManaUnitX);
    EXPECT_EQ(unit->figure->tileY, datakit::kDemoManaUnitY);
    EXPECT_EQ(unit->maxMana, datakit::kDemoManaUnitMaxMana);
    EXPECT_EQ(unit->mana, datakit::kDemoManaUnitStartMana);
    // Together these two lines fix the usable mana at exactly 40: a cost of 40 can be paid and one
    // of 41 cannot.
    EXPECT_TRUE(unit->hasMana(40)) << "both of its card abilities can be paid";
    EXPECT_FALSE(unit->hasMana(41));

    ASSERT_NE(building, nullptr) << "the gatehouse stands on the map";
    EXPECT_TRUE(building->takesRallyPoint());
    EXPECT_EQ(building->garrisonCapacity(false), datakit::kDemoRallyGarrisonCapacity);
    EXPECT_EQ(building->garrisonCount, 0) << "a garrison building holds units, not the rally-only mark";
    // Starting from -1 keeps a call that reports success without filling in the point from passing
    // unnoticed.
    int x = -1, y = -1;
    ASSERT_TRUE(building->getRallyPoint(x, y));
    EXPECT_EQ(x, datakit::kDemoGatehouseRallyX);
    EXPECT_EQ(y, datakit::kDemoGatehouseRallyY);
    // Both lie in the first view, where the demo's first clicks find them.
    for (const world::GameObject* o : {static_cast<const world::GameObject*>(unit), static_cast<const world::GameObject*>(building)}) {
        // The limits are exclusive, so column 24 and row 17 are the last that pass.
        EXPECT_LT(o->figure->tileX, 25);
        EXPECT_LT(o->figure->tileY, 18);
    }
}

INSTANTIATE_TEST_SUITE_P(Format, DemoPanelMap, ::testing::Values(false), viewtest::formatName);

}  // namespace
