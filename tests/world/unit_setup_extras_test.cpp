// Values a unit takes when it enters play: who can rage and what a unit is worth to computer
// players.
#include <gtest/gtest.h>

#include "unit_test_support.h"
#include "world/unit_setup_extras.h"

using namespace world;

namespace {

class UnitSetupExtrasTest : public testsupport::UnitTest {};

TEST_F(UnitSetupExtrasTest, RageAbilityAndImportanceFollowKindCodeAndStatistics) {
    struct Case {
        const char* code;
        bool hero;
        uint32_t kindFlags;
        int conversionSeconds;
        bool canRage;
        int importance;
    };
    // Statistics: combat 7, speed 10, 100 hit points: 7 * 4 + 10 * 2 + 100 = 148.
    const Case cases[] = {
        {"AFOO", false, 0, 0, false, 148},   {"AFOO", false, 0x2, 0, true, 148}, {"AFOO", true, 0x2, 0, false, 10000},
        {"AMIX", false, 0, 0, true, 148},    {"AJRX", true, 0, 0, true, 10000},  {"AFOO", false, 0, 30, false, 648},
    };
    openMap(16, 16);
    int x = 1;
    for (const Case& c : cases) {
        UnitStats stats;
        stats.combat = 7;
        stats.hero = c.hero ? 1 : 0;
        Unit& u = placeUnit(armyType(c.code, 1, 0), x++, 2, 0, stats);
        u.kindFlags = c.kindFlags;
        services.conversionSeconds = c.conversionSeconds;
        unitSetupExtras(u);
        EXPECT_EQ(u.timedStateAble != 0, c.canRage) << c.code << " " << c.kindFlags;
        EXPECT_EQ(u.importance, c.importance) << c.code << " " << c.conversionSeconds;
    }
}

}  // namespace
