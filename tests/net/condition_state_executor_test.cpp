// The condition state executor: guests take the host's state for the unit the command names;
// the host ignores its own, and a command naming no unit of that side changes nothing.
#include <gtest/gtest.h>

#include "net/condition_state_executor.h"
#include "world/game_services.h"
#include "world/unit_conditions.h"
#include "world/unit_test_support.h"

using namespace world;

namespace {

class ConditionStateExecutorTest : public testsupport::UnitTest {
protected:
    void TearDown() override {
        resetGameServicesForTest();
        UnitTest::TearDown();
    }
};

TEST_F(ConditionStateExecutorTest, GuestsTakeTheStateOfTheNamedUnitOnly) {
    openMap(16, 16);
    const rules::ArmyType& row = armyType("AFOO", 1, 0);
    const int32_t buildingId = building(1)->id;
    constexpr int32_t kTarget = -5;  // the case's own unit
    struct Case {
        const char* what;
        bool host;
        int32_t id;
        int32_t side;
        size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"guest", false, kTarget, 1, kConditionStateBytes, true},
        {"host", true, kTarget, 1, kConditionStateBytes, false},
        {"other side", false, kTarget, 2, kConditionStateBytes, false},
        {"side out of range", false, kTarget, 70000, kConditionStateBytes, false},
        {"unknown id", false, 13999, 1, kConditionStateBytes, false},
        {"a building", false, buildingId, 1, kConditionStateBytes, false},
        {"short", false, kTarget, 1, kConditionStateBytes - 1, false},
    };
    for (const Case& c : cases) {
        Unit& target = placeUnit(row, 5, 5, 1);
        Unit probe(*world_);
        probe.id = c.id == kTarget ? target.id : c.id;
        probe.side = static_cast<int16_t>(c.side);
        probe.auraTimer = 77;
        probe.stats.condition = kConditionNoAttack;
        const auto bytes = packConditionState(probe, 9);
        setHostForTest(c.host);
        net::applyUnitCondition(bytes.data(), static_cast<uint32_t>(c.length), 1);
        EXPECT_EQ(target.auraTimer == 77 && target.stats.condition == kConditionNoAttack, c.taken) << c.what;
    }
}

}  // namespace
