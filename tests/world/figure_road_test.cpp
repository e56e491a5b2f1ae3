// The road of a move order without a screen: a unit ordered across a 32 x 32 map with a wall
// plans its path, sends one move step per tile, its army figure walks each tile in the step
// duration of its speed, and the movement grid's load follows the unit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "figure_fixture.h"
#include "unit_test_support.h"
#include "world/unit_commands.h"

using namespace world;

namespace {

class MoveOrderRoad : public testsupport::UnitTest {
protected:
    void TearDown() override {
        stage_.map.releaseAllFigures();
        UnitTest::TearDown();
    }
    // One rendered frame: both clocks advance and the figure map runs its update.
    void frame(int ms) {
        core::setGameClock(core::gameTime() + ms);
        services.time = core::gameTime();
        stage_.map.updateFigures();
    }
    int groundLoad(int x, int y) { return grid().cellAt(x, y, 0)->load[0]; }

    testsupport::FigureStage stage_;
};

TEST_F(MoveOrderRoad, AUnitWalksAroundAWallToItsGoal) {
    // A wall down column 16 with a gap at the bottom.
    testsupport::AsciiMap ascii = testsupport::AsciiMap::filled(32, 32);
    for (int y = 0; y < 29; ++y) ascii.set(16, y, '#');
    make(ascii);
    setUnitPathContext(&context());
    stage_.services.addAnimation("AFOO", 3, {{1, FigureActionInfo{8, {-16, -40, 32, 48}, 0, 1, 20, 30}}});
    services.time = core::gameTime();

    Unit& u = placeUnit(striker("AFOO"), 4, 10, 2);
    auto* figure = static_cast<ArmyFigure*>(u.figure);
    figure->init(rules::makeTypeCode("AFOO"), 0, 0, 0, -1);
    figure->attachWorldUnit(u);
    figure->placeFigureAtTile(4, 10, &u);
    ASSERT_TRUE(figure->inRow);
    ASSERT_EQ(groundLoad(4, 10), 1);

    const int speed = clampStepSpeed(u.stepSpeed());
    const int duration = stepDurationForSpeed(speed);
    ASSERT_TRUE(u.orderMoveTo(27, 10, -1, 1, false, kPlaceReplace));

    int lastX = 4, lastY = 10;
    size_t seen = 0;
    int32_t lastStepTime = core::gameTime();
    std::vector<int32_t> tileTimes;
    for (int i = 0; i < 20000 && !(u.orders.empty() && !figure->animating); ++i) {
        frame(1);
        for (; seen < services.sent.size(); ++seen) {
            const auto& [code, payload] = services.sent[seen];
            if (code != kMoveStepCode) continue;
            ASSERT_EQ(payload.size(), 5u);
            EXPECT_EQ(payload[0] & 7, 2);           // the side
            EXPECT_EQ(payload[0] >> 3, speed);      // the speed
            EXPECT_EQ(payload[1] | payload[2] << 8, u.id);
            const int x = payload[3], y = payload[4];
            EXPECT_LE(std::abs(x - lastX), 1);
            EXPECT_LE(std::abs(y - lastY), 1);
            EXPECT_TRUE(x != 16 || y >= 29) << "through the wall at row " << y;
            tileTimes.push_back(core::gameTime() - lastStepTime);
            lastStepTime = core::gameTime();
            lastX = x;
            lastY = y;
        }
        // The grid load follows the figure's tile.
        ASSERT_EQ(groundLoad(figure->tileX, figure->tileY), 1) << i;
    }
    EXPECT_EQ(figure->tileX, 27);
    EXPECT_EQ(figure->tileY, 10);
    EXPECT_EQ(figure->pixelX, 27 * 32 + 16);
    EXPECT_EQ(figure->pixelY, 10 * 24 + 12);
    EXPECT_EQ(groundLoad(4, 10), 0);
    EXPECT_GT(tileTimes.size(), 23u);  // the way round the wall is longer than the straight line
    // Every tile after the first takes the step duration of the speed, within one frame.
    for (size_t i = 1; i < tileTimes.size(); ++i) EXPECT_NEAR(tileTimes[i], duration, 1 + duration % 8) << i;
    EXPECT_EQ(figure->state, 0);
}

}  // namespace
