// The markers round selected objects, drawn by the map viewer without a window into its back
// buffer from the demo set's pictures: an unselected unit has none; a selected unit of the local
// side a green ring round its figure (with its level's gold pips) and its health bar under it,
// the lost part of a hurt one dark red; a unit of another side a red ring; a caster its mana strip
// over the bar; a grouped unit its group's digit; a unit converting its progress bar; a selected
// building a ring round its footprint and its wider bar. What lies outside the clip of a partial
// redraw is left alone. In both back-buffer formats.
#include "datakit/demo_codes.h"
#include "datakit/health_marker_writer.h"
#include "datakit/panel_picture_writer.h"
#include "demo_map_points.h"
#include "map_viewer_fixture.h"
#include "core/game_clock.h"
#include "platform/clock.h"
#include "rules/type_code.h"
#include "ui/screen_state.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Rect {
    int x, y, width, height;
};

class SelectionMarkers : public viewtest::MapViewerTest {
protected:
    void SetUp() override {
        // As a game: the pieces come from the game's graphics archive.
        mapview::MapViewerOptions options;
        options.animation = false;
        options.game = true;
        ASSERT_NO_FATAL_FAILURE(openViewer(options));
        ui::screenState().clearScreenState();
        draw();
    }
    void TearDown() override {
        ui::screenState().clearScreenState();
        MapViewerTest::TearDown();
    }

    // The figure of the object with this code on this tile (the view stands at 0, 0, so world
    // pixels are view pixels).
    world::Figure* figureAt(const char* code, int x, int y) {
        world::FigureMap& map = viewer.game().figures();
        for (world::Figure* f = map.firstFigureInRow(y); f; f = f->rowNext)
            if (f->tileX == x && f->code == rules::makeTypeCode(code)) return f;
        ADD_FAILURE() << code << " not found at " << x << "," << y;
        return nullptr;
    }
    void select(world::GameObject& object) { world::objectRegistry()->addToSelection(object); }
    void unselect(world::GameObject& object) { world::objectRegistry()->removeFromSelection(object); }
    // A whole frame, drawn anew.
    void draw() {
        viewer.view()->requestRedraw();
        viewer.frame(platform::timeGetTime());
    }
    // How many pixels of the rectangle show the colour (0xRRGGBB).
    int count(const Rect& r, uint32_t rgb) const {
        const platform::Surface& back = *viewer.display()->backBufferSurface();
        const uint16_t colour = viewtest::backBufferColour(rgb, GetParam());
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                if (back.pixel(x, y) == colour) ++n;
        return n;
    }
    // Round a unit standing at (px, py): the bands left and right of its figure where its ring
    // runs, and the row under its feet where its bar lies.
    static Rect leftOf(const world::Figure& f) { return {f.pixelX - 22, f.pixelY - 24, 8, 20}; }
    static Rect rightOf(const world::Figure& f) { return {f.pixelX + 14, f.pixelY - 24, 8, 20}; }
    static Rect barOf(const world::Figure& f) { return {f.pixelX - 22, f.pixelY + 6, 44, 7}; }
    int ring(const world::Figure& f, uint32_t rgb) const { return std::min(count(leftOf(f), rgb), count(rightOf(f), rgb)); }
};

TEST_P(SelectionMarkers, ASelectedUnitShowsItsRingAndBarsAndAHurtOneWhatItLost) {
    world::Figure* footman = figureAt("AHFM", 4, 9);  // side 0, level 3
    world::Figure* axeman = figureAt("ADFM", 17, 11);  // side 1
    world::Figure* caster = figureAt(datakit::kDemoManaUnitCode, 1, 3);
    ASSERT_TRUE(footman && axeman && caster);
    auto& unit = static_cast<world::Unit&>(*footman->owner);
    const Rect box{footman->pixelX - 22, footman->pixelY - 28, 44, 40};

    // Unselected: nothing round it.
    EXPECT_EQ(count(box, datakit::kOwnMarkerColour), 0);
    EXPECT_EQ(count(barOf(*footman), datakit::kBarFullColour), 0);

    // Selected, unhurt: the ring on both sides of the figure, its level's pips, a full bar.
    select(unit);
    draw();
    EXPECT_GT(ring(*footman, datakit::kOwnMarkerColour), 4);
    EXPECT_GT(count(box, datakit::kHeroMarkerColour), 8) << "the pips of level 3";
    EXPECT_EQ(count(barOf(*footman), datakit::kBarFullColour), 42 * 5);
    EXPECT_EQ(count(barOf(*footman), datakit::kBarLostColour), 0);

    // Hurt to half: the bar shows both what is left and what is lost.
    unit.setHitPoints(static_cast<int16_t>(unit.maxHitPoints(1) / 2));
    draw();
    const int left = count(barOf(*footman), datakit::kBarFullColour), lost = count(barOf(*footman), datakit::kBarLostColour);
    EXPECT_GT(left, 0);
    EXPECT_GT(lost, 0);
    EXPECT_EQ(left + lost, 42 * 5);

    // In group 3: the digit at the box's bottom-right corner.
    ui::SelectionGroup& group = ui::screenState().groups.groups[3];
    group.used = 1;
    group.ids[0] = unit.id;
    group.sides[0] = static_cast<int16_t>(unit.side);
    draw();
    EXPECT_GT(count({box.x + 44 - 5, box.y + 33 - 7, 5, 7}, datakit::kGroupDigitColour), 5);
    unselect(unit);

    // Another side's unit: a red ring, no green one.
    select(*axeman->owner);
    draw();
    EXPECT_GT(ring(*axeman, datakit::kOtherMarkerColour), 4);
    EXPECT_EQ(ring(*axeman, datakit::kOwnMarkerColour), 0);
    unselect(*axeman->owner);

    // A caster: its mana strip over its bar.
    auto& mage = static_cast<world::Unit&>(*caster->owner);
    ASSERT_GT(mage.maxMana, 0);
    mage.mana = static_cast<int16_t>(mage.maxMana / 2);
    select(mage);
    draw();
    EXPECT_GT(count(barOf(*caster), datakit::kManaFullColour), 0);
    EXPECT_GT(count(barOf(*caster), datakit::kManaEmptyColour), 0);
    EXPECT_GT(count(barOf(*caster), datakit::kBarFullColour), 0);
    unselect(mage);

    // A conversion half run: its progress bar over the figure, selected or not.
    unit.conversionActive = 1;
    unit.conversionStart = core::gameTime() - 5000;
    unit.conversionEnd = core::gameTime() + 5000;
    draw();
    const Rect progress{footman->pixelX - 16, footman->pixelY - 6, 32, 12};
    EXPECT_GT(count(progress, 0x004080), 0);
    EXPECT_GT(count(progress, 0x002040), 0);
}

TEST_P(SelectionMarkers, ASelectedBuildingShowsItsRingRoundItsFootprintAndItsBar) {
    world::Figure* keep = figureAt("BHK0", 5, 5);  // side 0, 4 x 4 tiles from column 4
    ASSERT_TRUE(keep);
    // The footprint: columns 4-7, rows 5-8; its middle at (192, 168). The ring runs left of the
    // keep's picture (which starts 16 pixels left of the footprint), the bar under the row below.
    const Rect leftOfKeep{4 * 32 - 40, 5 * 24, 24, 96};
    const Rect underKeep{4 * 32, 9 * 24 + 16, 128, 24};
    EXPECT_EQ(count(leftOfKeep, datakit::kOwnMarkerColour), 0);
    select(*keep->owner);
    draw();
    EXPECT_GT(count(leftOfKeep, datakit::kOwnMarkerColour), 20);
    // The building's bar: 74 x 5 inside, full.
    EXPECT_EQ(count(underKeep, datakit::kBarFullColour), 74 * 5);
    keep->owner->setHitPoints(static_cast<int16_t>(keep->owner->maxHitPoints(1) / 2));
    draw();
    EXPECT_GT(count(underKeep, datakit::kBarLostColour), 0);
    EXPECT_GT(count(underKeep, datakit::kBarFullColour), 0);
}

TEST_P(SelectionMarkers, APartialRedrawDrawsTheMarkerOnlyInsideItsClip) {
    world::Figure* footman = figureAt("AHFM", 4, 9);
    ASSERT_TRUE(footman);
    select(*footman->owner);
    // Only the left half of the unit is redrawn: its ring's left arc appears, the right one not.
    const world::FigureRect clip{footman->pixelX - 30, footman->pixelY - 40, 30, 60};
    viewer.game().figures().drawFigures(&clip);
    EXPECT_GT(count(leftOf(*footman), datakit::kOwnMarkerColour), 4);
    EXPECT_EQ(count(rightOf(*footman), datakit::kOwnMarkerColour), 0);
    EXPECT_EQ(count({footman->pixelX, footman->pixelY + 6, 22, 7}, datakit::kBarFullColour), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SelectionMarkers, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
