// The demo set's units of the computer player's abilities, read back through the game's own
// readers: a summoner with the servants it calls, a harvester and a healer, in the tables of
// both races, the summoner and the healer with a mana pool that pays their abilities.
#include <gtest/gtest.h>

#include "datakit/demo_codes.h"
#include "datakit/demo_game_data.h"
#include "gfx/sprite_set.h"
#include "rules/army_config.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/demo_set_fixture.h"

namespace {

using rules::makeTypeCode;

class DemoAbilityUnits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.load()); }
    void TearDown() override { demo.unload(); }

    testsupport::DemoSetGame demo;
};

TEST_F(DemoAbilityUnits, EveryAbilityUnitIsInBothRacesTablesWithItsManaPool) {
    struct Case {
        const char* code;
        int manaMax, manaStart;
    } cases[] = {
        {datakit::kDemoSummonerCode, datakit::kDemoAbilityUnitMaxMana, datakit::kDemoAbilityUnitStartMana},
        {datakit::kDemoSummonedCode, 0, 0},
        {datakit::kDemoHarvesterCode, 0, 0},
        {datakit::kDemoHealerCode, datakit::kDemoAbilityUnitMaxMana, datakit::kDemoAbilityUnitStartMana},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const rules::TypeCode code = makeTypeCode(c.code);
        const rules::ArmyType* type = rules::findUnitType(code);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->size, 1) << "the summons need room for one each";
        const int row = rules::unitTypeIndex(code);
        ASSERT_GE(row, 0);
        EXPECT_EQ(datakit::demoUnitStats(c.code, 0, 0).typeIndex, row);
        EXPECT_TRUE(rules::armyHasRace(rules::armyRowIndex(code), 0));
        EXPECT_TRUE(rules::armyHasRace(rules::armyRowIndex(code), 1));
        EXPECT_GE(gfx::mainSpriteSet().findAnimation(code), 0);
        EXPECT_EQ(rules::armyManaMax(code), c.manaMax);
        EXPECT_EQ(rules::armyManaStart(code), c.manaStart);
    }
}

}  // namespace
