// What the demo set gives the game screen, read back through the game's own readers: the
// interface file's game backdrop lets the map show and its panel strip lies along the bottom of
// an 800 x 600 screen; the catalogue holds fourteen different cursor shapes; and the demo map,
// loaded as the map viewer's game, puts side 0's group in the first view with open ground to its
// right, while the rule tables know the stone walls that are laid with the mouse. In both
// back-buffer formats.
#include "core/app_globals.h"
#include "datakit/catalogue_writer.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_files_fixture.h"
#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/images.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "view/demo_map_points.h"
#include "view/game_view.h"
#include "view/map_viewer_fixture.h"
#include "world/figures/figure.h"
#include "world/figures/particle_burst.h"
#include "world/game_object.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/path_class_table.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCursorSize = 32;

class DemoScreenFiles : public testsupport::DemoInstallFiles {};

int onNothing(ui::InterfaceEvent&) { return 0; }

TEST_P(DemoScreenFiles, TheGameBackdropLetsTheMapShowAndThePanelStripLiesAlongTheBottom) {
    const ui::BackdropRecord* backdrop = manager.backdropRecord(datakit::kGameScreenBackdrop);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->moves, 1);
    EXPECT_EQ(backdrop->ticks, 1);
    EXPECT_EQ(backdrop->keys, 1);
    const ui::ControlDef* strip = manager.findControlDef(datakit::kPanelStripPictureControl);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->kind, ui::kPicture);
    const ui::ControlDef* input = manager.findControlDef(datakit::kPanelStripControl);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->kind, ui::kButton) << "the game screen enables the strip's input area";

    // What the view drew stays under the backdrop; the strip opened at the 800-wide panel top
    // covers the 150 rows below it, its gold edge on top, the minimap's dark well at its left.
    constexpr int kPanelTop = 450;
    const uint16_t map = colour(0x306090);
    display->backBufferSurface()->fill(nullptr, map);
    ASSERT_TRUE(manager.openBackdrop(datakit::kGameScreenBackdrop, onNothing));
    ASSERT_TRUE(manager.openScreen(datakit::kPanelStripScreen, 0, kPanelTop, 150, onNothing));
    ASSERT_TRUE(manager.setControlState(datakit::kPanelStripScreen, datakit::kPanelStripControl, 0, 0));
    display->invalidateScreen();
    ASSERT_TRUE(display->presentFrame(false, true, true, false));
    struct Probe {
        const char* what;
        int x, y;
        uint16_t expected;
    };
    const Probe probes[] = {
        {"map, top left", 0, 0, map},          {"map, above the strip", 400, kPanelTop - 1, map},
        {"map, right edge", 799, 300, map},     {"strip's gold edge", 0, kPanelTop, colour(0xC79164)},
        {"gold edge, right", 799, kPanelTop + 2, colour(0xC79164)}, {"edge's shadow", 400, kPanelTop + 3, colour(0x1E140A)},
        {"minimap well", 70, 520, colour(0x101010)}, {"well's frame", 8, 520, colour(0xA07040)},
        {"last row", 300, 599, colour(0x3A2614)},
    };
    for (const Probe& p : probes) EXPECT_EQ(backPixel(p.x, p.y), p.expected) << p.what;

    // A press on the strip goes to its input area, so the panel's screen takes it, not the map.
    int screen = -2;
    const ui::ControlInstance* pressed = manager.controlAtPoint(400, 520, &screen);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->id, datakit::kPanelStripControl);
    EXPECT_EQ(screen, datakit::kPanelStripScreen);
}

TEST_P(DemoScreenFiles, CursorShapesOneToFourteenDifferAndKeepTheirHotSpots) {
    const gfx::CatalogueTables& tables = display->catalogue();
    ASSERT_EQ(tables.cursorCount, datakit::kDemoCursorShapes + 1);
    ASSERT_TRUE(display->loadGraphic(2));
    int pitch = 0;
    const uint16_t* sheet = display->lockGraphic(2, nullptr, &pitch);
    ASSERT_NE(sheet, nullptr);
    const auto pixelAt = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(sheet) + y * pitch)[x]; };
    std::set<std::vector<uint16_t>> pictures;
    for (int shape = 1; shape <= datakit::kDemoCursorShapes; ++shape) {
        SCOPED_TRACE("shape " + std::to_string(shape));
        const gfx::CursorShape& c = tables.cursors[shape];
        ASSERT_GE(c.frameCount, 1);
        EXPECT_EQ(c.width, kCursorSize);
        EXPECT_EQ(c.height, kCursorSize);
        EXPECT_EQ(c.frameCount, shape == 2 ? 2 : 1) << "only the panel's pointer pulses";
        std::vector<uint16_t> picture;
        for (int y = 0; y < kCursorSize; ++y)
            for (int x = 0; x < kCursorSize; ++x) picture.push_back(pixelAt(c.frames[0].x + x, c.frames[0].y + y));
        pictures.insert(picture);
        const bool centred = shape == datakit::kDemoAttackCursor || shape == datakit::kDemoMoveCursor || shape == datakit::kDemoTargetCursor;
        const int hot = centred ? datakit::kDemoCursorCentre : 0;
        EXPECT_EQ(c.hotX, hot);
        EXPECT_EQ(c.hotY, hot);
        // The hot spot is on the picture, not on the colour key.
        EXPECT_NE(pixelAt(c.frames[0].x + hot, c.frames[0].y + hot), gfx::magentaKey(GetParam()));
    }
    display->unlockGraphic(2);
    EXPECT_EQ(pictures.size(), static_cast<size_t>(datakit::kDemoCursorShapes)) << "every shape looks different";
}

// The plain pointers (the game's, the front end's over a button, pressed on one and elsewhere,
// and the busy one) are the arrow alone on the colour key of the back buffer's format: nothing
// of them but the arrow follows the pointer.
TEST_P(DemoScreenFiles, ThePlainPointersAreTheArrowAlone) {
    const gfx::CatalogueTables& tables = display->catalogue();
    ASSERT_TRUE(display->loadGraphic(2));
    int pitch = 0;
    const uint16_t* sheet = display->lockGraphic(2, nullptr, &pitch);
    ASSERT_NE(sheet, nullptr);
    const auto pixelAt = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(sheet) + y * pitch)[x]; };
    for (int shape = 1; shape <= 5; ++shape) {
        const gfx::CursorShape& c = tables.cursors[shape];
        int beside = 0;
        for (int frame = 0; frame < c.frameCount; ++frame)
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x) {
                    const bool arrow = y < 20 && x <= y / 2;
                    if (!arrow && pixelAt(c.frames[frame].x + x, c.frames[frame].y + y) != gfx::magentaKey(GetParam())) ++beside;
                }
        EXPECT_EQ(beside, 0) << "shape " << shape << " draws beside its arrow";
    }
    display->unlockGraphic(2);
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoScreenFiles, ::testing::Values(false, true), viewtest::formatName);

class DemoGameMap : public viewtest::MapViewerTest {};

TEST_P(DemoGameMap, SideZerosGroupStandsInTheFirstViewWithOpenGroundToItsRight) {
    ASSERT_NO_FATAL_FAILURE(openViewer(mapview::MapViewerOptions{}));
    const view::GameView& view = *viewer.view();
    const int viewTilesWide = view.viewWidthPixels() / 32, viewTilesHigh = 450 / 24;
    const world::ObjectRegistry* registry = world::objectRegistry();
    ASSERT_NE(registry, nullptr);
    std::set<int> columns;
    for (const world::GameObject* o = registry->sideList(0); o; o = o->sideNext) {
        if (o->kind != world::kUnit || !o->figure) continue;
        const int x = o->figure->tileX, y = o->figure->tileY;
        EXPECT_LT(x, viewTilesWide);
        EXPECT_LT(y, viewTilesHigh);
        if (y == datakit::kDemoGroupRow) columns.insert(x);
    }
    std::set<int> group;
    for (int x = datakit::kDemoGroupFirstColumn; x <= datakit::kDemoGroupLastColumn; ++x) group.insert(x);
    EXPECT_EQ(columns, group) << "side 0's units side by side in their row";
    ASSERT_GE(group.size(), 3u);
    const world::MovementGrid& grid = world::currentWorld()->grid();
    for (int x = datakit::kDemoGroupLastColumn + 1; x <= datakit::kDemoGroupOpenColumn; ++x) {
        EXPECT_TRUE(grid.passableWithUnits(x, datakit::kDemoGroupRow, 1, world::kMoveGround)) << "column " << x;
        EXPECT_TRUE(grid.passableWithUnits(x, datakit::kDemoGroupRow - 1, 1, world::kMoveGround)) << "column " << x;
    }
    EXPECT_LT(datakit::kDemoGroupOpenColumn, viewTilesWide);

    // The click markers' bursts (kinds 2, 4, 8, 16 and 32 are their colour flags) find their
    // particle sprites.
    for (int kind : {2, 4, 8, 16, 32})
        EXPECT_GE(gfx::mainSpriteSet().findAnimation(world::burstSpriteCode(kind)), 0) << "marker kind " << kind;

    // The stone walls the mouse lays: in the rule tables, their sprites in the local race's set.
    for (const char* code : datakit::kDemoLaidWallCodes) {
        SCOPED_TRACE(code);
        EXPECT_NE(rules::findBuildingType(rules::makeTypeCode(code)), nullptr);
        EXPECT_GE(gfx::mainSpriteSet().findAnimation(rules::makeTypeCode(code)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoGameMap, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
