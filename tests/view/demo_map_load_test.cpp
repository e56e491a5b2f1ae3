// The map viewer's single-player game without a window: the demo map is read, its units,
// buildings, features, item piles and emitter stand on their tiles, and the units and buildings
// are drawn over the ground; a map file cut short or with a bad chunk size is refused. In both
// back-buffer formats.
#include "datakit/demo_scenario_writer.h"
#include "demo_map_points.h"
#include "map_viewer_fixture.h"
#include "net/control_authority.h"
#include "platform/files.h"
#include "rules/type_code.h"
#include "world/building.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_pool.h"
#include "world/particle_defs.h"
#include "world/unit.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rules::makeTypeCode;

class DemoMapLoad : public viewtest::MapViewerTest {
protected:
    void SetUp() override {
        mapview::MapViewerOptions options;
        options.animation = false;
        ASSERT_NO_FATAL_FAILURE(openViewer(options));
    }

    // How many pixels of a rectangle of the view differ from the ground the demo map shows there
    // (the view at 0, 0, so that world pixels are view pixels).
    int pixelsOverGround(const world::FigureRect& r) {
        const bool rgb555 = GetParam();
        const platform::Surface& back = *viewer.display()->backBufferSurface();
        const view::GameView& view = *viewer.view();
        int differing = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, view.viewHeightPixels()); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, view.viewWidthPixels()); ++x)
                if (back.pixel(x, y) != viewtest::backBufferColour(viewtest::demoMapColour(x, y, 0, 0), rgb555)) ++differing;
        return differing;
    }
};

// What stands on the figure map: each figure's kind, code, owner's side and tile.
struct Placed {
    int type;
    rules::TypeCode code;
    int side;
    int x, y;
    const world::Figure* figure;
};
std::vector<Placed> placedFigures(const world::FigureMap& map) {
    std::vector<Placed> placed;
    for (int row = 0; row < map.figureRowCount(); ++row)
        for (const world::Figure* f = map.firstFigureInRow(row); f; f = f->rowNext)
            placed.push_back({f->type, f->code, f->owner ? f->owner->side : -1, f->tileX, f->tileY, f});
    return placed;
}

int figureTypeOf(const std::string& tag) {
    if (tag == "BLDH") return world::kBuildingFigure;
    if (tag == "ARMH") return world::kArmyFigure;
    if (tag == "FTRH") return world::kFeatureFigure;
    if (tag == "ITMH") return world::kItemFigure;
    return world::kEffectEmitter;
}

TEST_P(DemoMapLoad, EveryObjectOfTheMapStandsOnItsTileAndIsDrawnOverTheGround) {
    ASSERT_TRUE(viewer.view()->isWorldLoaded());
    EXPECT_TRUE(net::isHost());
    EXPECT_TRUE(net::controlsPlayer(1));  // the computer player's side, on the host

    const std::vector<Placed> placed = placedFigures(viewer.game().figures());
    world::ObjectPool& pool = *world::currentWorld()->objectPool();
    // The map's smoke comes from a particle definition of the game data.
    ASSERT_NE(world::particleDefs().find(datakit::kDemoEmitterId), nullptr);
    int expected = 0;
    for (const datakit::DemoMapObject& o : datakit::demoMapObjects()) {
        SCOPED_TRACE(std::string(o.tag) + " " + o.code);
        const int type = figureTypeOf(o.tag);
        const bool named = type != world::kItemFigure && type != world::kEffectEmitter;
        const auto at = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) {
            return p.type == type && p.x == o.tileX && p.y == o.tileY && (!named || p.code == makeTypeCode(o.code));
        });
        ++expected;
        ASSERT_NE(at, placed.end());
        if (type == world::kBuildingFigure || type == world::kArmyFigure) {
            EXPECT_EQ(at->side, o.side);
        }
        if (type == world::kArmyFigure) {
            EXPECT_EQ(static_cast<const world::Unit*>(at->figure->owner)->stats.level, o.level);
        }
        if (std::string(o.code) == "BRG1") {
            EXPECT_EQ(static_cast<const world::Building*>(at->figure->owner)->stats.resourceLeft[0], 8000);
        }
    }
    // Nothing else: no copies, nothing the map does not hold.
    EXPECT_EQ(static_cast<int>(placed.size()), expected);
    // The pile of slots holds its three items, the random treasure among them.
    const auto slots = std::find_if(datakit::demoMapObjects().begin(), datakit::demoMapObjects().end(),
                                    [](const datakit::DemoMapObject& o) { return std::string(o.code) == "slots"; });
    ASSERT_NE(slots, datakit::demoMapObjects().end());
    int slotPiles = 0;
    for (int i = 0; i < pool.items.capacity(); ++i) {
        if (!pool.items.slotInUse(i)) continue;
        const world::Item& pile = *pool.items.slot(i);
        if (pile.record.tileX != slots->tileX || pile.record.tileY != slots->tileY) continue;
        ++slotPiles;
        EXPECT_EQ(pile.record.count, 3);
    }
    EXPECT_EQ(slotPiles, 1);

    // One frame: every unit and building is drawn where it stands.
    viewer.frame(platform::timeGetTime());
    for (const Placed& p : placed) {
        if (p.type != world::kBuildingFigure && p.type != world::kArmyFigure) continue;
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_GT(pixelsOverGround(p.figure->screenRect), 50);
    }
}

// A map file that stops short, or a chunk whose size cannot even hold its head, is refused with
// the reason, and the viewer does not open.
TEST_P(DemoMapLoad, ABrokenMapFileIsRefusedWithItsReason) {
    viewer.close();
    const std::vector<uint8_t> demo = datakit::demoMapBytes();
    std::vector<uint8_t> badSize = demo;
    badSize[4] = 7;  // the first chunk's size word: 7 bytes, less than its head
    badSize[5] = badSize[6] = badSize[7] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"no end mark", std::vector<uint8_t>(demo.begin(), demo.end() - 8), "ends before its end mark"},
        {"a head cut short", std::vector<uint8_t>(demo.begin(), demo.begin() + 5), "ends before its end mark"},
        {"a size below the head", badSize, "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::writeFileAtomically(root / "Scenario/Demo.map", c.bytes.data(), c.bytes.size()));
        mapview::MapViewerOptions options;
        options.rgb555 = GetParam();
        std::string error;
        EXPECT_FALSE(viewer.open(options, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        viewer.close();
        EXPECT_EQ(world::currentWorld(), nullptr);
        EXPECT_EQ(world::figureMap(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoMapLoad, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
