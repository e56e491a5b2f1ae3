// The demo set's neutral buildings at work, headless: the demo data written and loaded, its lair
// and trading post placed on the neutral side from their own rows, and the world driven only by
// the per-side tick under the game clock. The lair sends its creatures when its time comes; the
// trading post is stocked 2000 ms into the game.
#include <gtest/gtest.h>

#include "building_fixture.h"
#include "demo_set_fixture.h"
#include "world/building.h"
#include "world/building_stats.h"
#include "world/figures/figure.h"
#include "world/side_tick.h"
#include "world/world_state.h"
#include "world_fixture.h"
#include "world_lists_fixture.h"

namespace {

using namespace world;

class NeutralDemo : public testsupport::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(demo_.load());
        setBuildingServices(&services_);
        services_.time = 0;
        world_->startNewGame();
        startSideTicks(registry(), 0);
    }
    void TearDown() override {
        setBuildingServices(nullptr);
        demo_.unload();
        WorldTest::TearDown();
    }
    Building& neutralBuilding(const char* code, int x, int y) {
        Building* b = building(kNeutralSide);
        EXPECT_NE(b, nullptr);
        b->figure->code = rules::makeTypeCode(code);
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        BuildingStats stats;
        EXPECT_TRUE(initBuildingStats(kNeutralSide, b->figure->code, stats)) << code;
        b->initStats(stats);
        b->joinSideList();
        return *b;
    }
    void runUntil(int32_t end) {
        for (int32_t now = services_.time; now <= end; now += 250) {
            services_.time = now;
            tickSides(registry(), now);
        }
    }

    testsupport::DemoSetGame demo_;
    testsupport::FakeBuildingServices services_;
};

TEST_F(NeutralDemo, TheLairSendsItsCreaturesOnTime) {
    Building& lair = neutralBuilding("BLBM", 10, 10);
    Building& post = neutralBuilding("BMSH", 20, 10);
    EXPECT_EQ(lair.lair, 1);
    ASSERT_NE(post.record(), nullptr);
    EXPECT_EQ(post.record()->shop, 1);

    runUntil(2000);
    ASSERT_EQ(world_->ambientActivity().nodes().size(), 1u);
    ASSERT_EQ(world_->merchantStock().nodes().size(), 1u);
    EXPECT_EQ(world_->merchantStock().nodes()[0].buildingId, post.id);
    // The first spawn is due after the longest interval and its die (1 here).
    const int32_t due = world_->ambientActivity().nodes()[0].nextSpawn;
    EXPECT_EQ(due, 2000 + 150000);
    runUntil(due - 250);
    EXPECT_EQ(services_.codesSent(kCmdCreateUnit), 0);
    runUntil(due + 2000);
    const auto requests = testsupport::creationRequests(services_);
    ASSERT_EQ(requests.size(), 1u);  // one "AUIX" before four minutes
    EXPECT_EQ(requests[0].code, "AUIX");
    EXPECT_EQ(requests[0].side, kNeutralSide);
    EXPECT_EQ(requests[0].effect, "EZ08");
}

}  // namespace
