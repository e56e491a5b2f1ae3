// The map viewer's single-player game without a window: units and buildings that the creation
// commands ask for are created by the world and drawn over the ground, in both back-buffer
// formats.
#include "datakit/demo_set.h"
#include "demo_map_points.h"
#include "mapview/map_viewer.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "platform/instance_lock.h"
#include "rules/type_code.h"
#include "world/figures/figure.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using rules::makeTypeCode;

class DemoMapLoad : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(datakit::writeDemoSet(root.path()));
        platform::setInstanceLockFolderOverride(root.path());
        working = std::make_unique<testsupport::ScopedWorkingFolder>(root.path());
        mapview::MapViewerOptions options;
        options.rgb555 = GetParam();
        options.animation = false;
        std::string error;
        ASSERT_TRUE(viewer.open(options, error)) << error;
        viewer.display()->stopPresentThread();
    }
    void TearDown() override {
        viewer.close();
        working.reset();
        platform::setDeviceConfig(platform::DeviceConfig{});
        platform::setInstanceLockFolderOverride("");
    }

    // The objects of a side's list.
    static std::vector<world::GameObject*> sideObjects(int side) {
        std::vector<world::GameObject*> objects;
        for (world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext) objects.push_back(o);
        return objects;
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

    testsupport::SystemFixture machine;
    testsupport::TempFolder root;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
    mapview::MapViewer viewer;
};

TEST_P(DemoMapLoad, CreatedUnitsAndBuildingsStandOnTheirTilesAndAreDrawn) {
    ASSERT_TRUE(viewer.game().isOpen());
    EXPECT_TRUE(net::isHost());
    EXPECT_TRUE(net::controlsPlayer(0));
    EXPECT_TRUE(net::controlsPlayer(1));  // the computer player's side, on the host

    net::CreateUnitRequest unit;
    unit.command.side = 0;
    unit.command.code = makeTypeCode("AHFM");
    unit.command.x = 6 * 32 + 16;
    unit.command.y = 5 * 24 + 12;
    ASSERT_TRUE(net::sendCreateUnit(unit));
    net::CreateBuildingRequest building;
    building.side = 1;
    building.code = makeTypeCode("BDK0");
    building.x = 14 * 32 + 16;
    building.y = 10 * 24 + 12;
    ASSERT_TRUE(net::sendCreateBuilding(building));
    // Nothing is made before the world runs what waits.
    EXPECT_TRUE(sideObjects(0).empty());
    net::runPendingCreations();

    const std::vector<world::GameObject*> own = sideObjects(0), computer = sideObjects(1);
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(computer.size(), 1u);
    ASSERT_NE(own[0]->figure, nullptr);
    EXPECT_EQ(own[0]->figure->code, makeTypeCode("AHFM"));
    EXPECT_EQ(own[0]->figure->tileX, 6);
    EXPECT_EQ(own[0]->figure->tileY, 5);
    EXPECT_EQ(computer[0]->figure->code, makeTypeCode("BDK0"));

    viewer.view()->requestRedraw();
    viewer.frame(platform::timeGetTime());
    EXPECT_GE(viewer.game().figures().drawCount(), 2);
    EXPECT_GT(pixelsOverGround(own[0]->figure->screenRect), 50) << "the unit's sprite";
    EXPECT_GT(pixelsOverGround(computer[0]->figure->screenRect), 500) << "the building's sprite";
    EXPECT_EQ(pixelsOverGround({0, 10 * 24, 5 * 32, 8 * 24}), 0) << "ground far from both";
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoMapLoad, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
