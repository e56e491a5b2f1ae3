// The condition state executor: guests take the host's state for the unit the command names;
// the host ignores its own, and a command naming no unit of that side changes nothing.
#include <gtest/gtest.h>

#include "net/condition_state_executor.h"
#include "world/game_services.h"
#include "world/unit_conditions.h"
#include "world/unit_test_support.h"

using namespace world;

namespace {

// Packs the condition state of a probe unit into a record, applies it as a received command and
// looks at what became of a real unit on the map. The probe only supplies values and an identity;
// the target changes only if the machine is a guest, the record is whole, it names that unit and
// side, and its stamp is newer than the last one taken. The host switch is shared state, so it is
// set before a record is applied and reset after each test.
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
    // A marker, not an id to send: each case places a new unit, whose id is known only then, and
    // the probe takes that id in its place.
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
        // A fresh unit for each case. One kept from the first case would still show the values
        // taken there, and the cases that must change nothing would appear to have changed it.
        Unit& target = placeUnit(row, 5, 5, 1);
        Unit probe(*world_);
        probe.id = c.id == kTarget ? target.id : c.id;
        // The side is 16 bits wide, so 70000 arrives as 70000 - 65536 = 4464, still far from a
        // real side.
        probe.side = static_cast<int16_t>(c.side);
        probe.auraTimer = 77;
        probe.stats.condition = kConditionNoAttack;
        const auto bytes = packConditionState(probe, 9);
        setHostForTest(c.host);
        // The buffer is always complete; only the stated length is one less in the short case, so
        // it is the length that must cause the refusal.
        net::applyUnitCondition(bytes.data(), static_cast<uint32_t>(c.length), 1);
        EXPECT_EQ(target.auraTimer == 77 && target.stats.condition == kConditionNoAttack, c.taken) << c.what;
    }
}

TEST_F(ConditionStateExecutorTest, AGuestKeepsTheNewestStampAndTheRecordTravelsWhole) {
    openMap(16, 16);
    Unit& target = placeUnit(armyType("AFOO", 1, 0), 5, 5, 1);
    setHostForTest(false);
    // Stamp 500 is taken and sets 10. 400 is older and the second 500 is equal, so both leave 10.
    // 501 is newer and sets 40, and a stamp far ahead still counts as newer and sets 50.
    const struct {
        uint32_t stamp;
        uint8_t timer;
        uint8_t kept;
    } steps[] = {{500, 10, 10}, {400, 20, 10}, {500, 30, 10}, {501, 40, 40}, {0x7FFFFFF0u, 50, 50}};
    for (const auto& step : steps) {
        Unit probe(*world_);
        probe.id = target.id;
        probe.side = 1;
        probe.auraTimer = step.timer;
        const auto bytes = packConditionState(probe, step.stamp);
        net::applyUnitCondition(bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
        EXPECT_EQ(target.auraTimer, step.kept) << step.stamp;
    }

    // Every field at its limit comes back as it went.
    Unit probe(*world_);
    probe.id = 13999;
    probe.side = 6;
    probe.auraTimer = 255;
    // The unit's condition word travels as the record's auraStatus, so it is compared under that
    // name below.
    probe.stats.condition = 0xFFFF;
    for (uint8_t& byte : probe.conditionBlock) byte = 0xFF;
    const auto bytes = packConditionState(probe, 0xFFFFFFFFu);
    const auto state = unpackConditionState(bytes.data(), bytes.size());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->id, 13999);
    EXPECT_EQ(state->side, 6);
    EXPECT_EQ(state->stamp, 0xFFFFFFFFu);
    EXPECT_EQ(state->record.auraTimer, 255);
    EXPECT_EQ(state->record.auraStatus, 0xFFFF);
    EXPECT_EQ(state->record.block[15], 0xFF);
    // Every field was filled with large values and the block and stamp with ones, so a zero here
    // shows that this byte belongs to none of them.
    EXPECT_EQ(bytes[23], 0);
}

}  // namespace
