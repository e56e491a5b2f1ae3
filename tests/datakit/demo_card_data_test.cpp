// What the demo set gives the command card, read back through the game's own readers: the
// militia camp and its militia, the farm, the farmhand and the yeoman it can become at a price of
// its own, and the dwarves' brew with its research in their barracks.
#include <gtest/gtest.h>

#include <array>

#include "datakit/demo_codes.h"
#include "datakit/demo_game_data.h"
#include "gfx/sprite_set.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/demo_set_fixture.h"

namespace {

using rules::makeTypeCode;

// The tests query free functions in rules and gfx that take no handle to the demo set, so their
// answers depend on the load in SetUp having run first.
class DemoCardData : public ::testing::Test {
protected:
    // A failed load is fatal, so googletest skips the test's body, but TearDown still runs and
    // unload is called even then.
    void SetUp() override { ASSERT_TRUE(demo.load()); }
    void TearDown() override { demo.unload(); }

    testsupport::DemoSetGame demo;
};

TEST_F(DemoCardData, TheCardsUnitsAndBuildingsAreInTheTablesOfBothRaces) {
    for (const char* unit : {datakit::kDemoSpawnUnitCode, datakit::kDemoMorphSource, datakit::kDemoMorphTarget}) {
        SCOPED_TRACE(unit);
        const rules::TypeCode code = makeTypeCode(unit);
        ASSERT_NE(rules::findUnitType(code), nullptr);
        const int row = rules::unitTypeIndex(code);
        ASSERT_GE(row, 0);
        // The row number the demo data puts in a unit's stats must equal the row the game's lookup
        // finds for the same code, or stats and type would not match up.
        EXPECT_EQ(datakit::demoUnitStats(unit, 0, 0).typeIndex, row);
        // Races are looked up by army row, a separate index from the unit type row above;
        // buildings below use one row for both checks.
        EXPECT_TRUE(rules::armyHasRace(rules::armyRowIndex(code), 0));
        EXPECT_TRUE(rules::armyHasRace(rules::armyRowIndex(code), 1));
        EXPECT_GE(gfx::mainSpriteSet().findAnimation(code), 0);
    }
    for (const char* building : {datakit::kDemoSpawnBuildingCode, datakit::kDemoFarmCode}) {
        SCOPED_TRACE(building);
        const rules::TypeCode code = makeTypeCode(building);
        ASSERT_NE(rules::findBuildingType(code), nullptr);
        const int row = rules::buildingRowIndex(code);
        EXPECT_EQ(datakit::demoBuildingRow(building), row);
        EXPECT_TRUE(rules::buildingHasRace(row, 0));
        EXPECT_TRUE(rules::buildingHasRace(row, 1));
    }
}

TEST_F(DemoCardData, TheYeomanCostsSeventyOfResourceOneFromAFarmhand) {
    for (int side : {0, 1}) {
        // A fresh record for each side keeps side 0's price from passing for side 1's.
        rules::CostRecord cost;
        rules::CostQuery query;
        query.code = makeTypeCode(datakit::kDemoMorphTarget);
        // Naming the farmhand as builder asks for the price of the change. Resources count from
        // zero, so the 70 stands second in the array.
        query.builder = makeTypeCode(datakit::kDemoMorphSource);
        query.player = static_cast<int16_t>(side);
        query.record = &cost;
        ASSERT_TRUE(rules::typeCost(query));
        EXPECT_EQ((std::array<int16_t, 4>{cost.costs[0], cost.costs[1], cost.costs[2], cost.costs[3]}),
                  (std::array<int16_t, 4>{0, 70, 0, 0}));
    }
}

TEST_F(DemoCardData, TheDwarvesTakeTheBrewAndResearchItInTheirBarracks) {
    for (const char* unit : {"ADWK", "ADFM", "ADAR"}) EXPECT_NE(rules::armyFlags(makeTypeCode(unit)) & 0x2u, 0u) << unit;
    // Masking with 0x2 leaves the other flags free to differ. The human units and the militia must
    // have the bit clear, so setting it for everyone would fail here.
    for (const char* unit : {"AHWK", "AHFM", "AHAR", datakit::kDemoSpawnUnitCode})
        EXPECT_EQ(rules::armyFlags(makeTypeCode(unit)) & 0x2u, 0u) << unit;
    EXPECT_EQ(rules::productionSlotCode(1, makeTypeCode("BDBA"), 2), makeTypeCode(datakit::kDemoBrewUpgrade));
    EXPECT_EQ(rules::productionSlotLevel(1, makeTypeCode("BDBA"), 2), 2);
    // The humans' barracks researches the drill in that slot.
    EXPECT_EQ(rules::productionSlotCode(0, makeTypeCode("BHBA"), 2), makeTypeCode(datakit::kDemoDrillUpgrade));
}

}  // namespace
