// Values a unit takes when it enters play: who can rage and what a unit is worth to computer
// players.
#include <gtest/gtest.h>

#include "datakit/cfg_table_writer.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/unit_setup_extras.h"

using namespace world;

namespace {

class UnitSetupExtrasTest : public testsupport::UnitTest {};

TEST_F(UnitSetupExtrasTest, RageAbilityAndImportanceFollowKindCodeAndStatistics) {
    // A hero is worth 10000 whatever its statistics, and a unit that can convert gains 500: 148 +
    // 500 = 648. Flag 0x2 lets an ordinary AFOO rage but not a hero with the same code, while AMIX
    // and AJRX rage by code alone, AJRX even as a hero.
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
        // Speed and hit points stay 0 here so that placeUnit fills in 10 and 100; the expected 148
        // depends on those defaults.
        UnitStats stats;
        stats.combat = 7;
        stats.hero = c.hero ? 1 : 0;
        Unit& u = placeUnit(armyType(c.code, 1, 0), x++, 2, 0, stats);
        u.kindFlags = c.kindFlags;
        // The service double reports a converting unit only when this time is above 0, so it has
        // to be set before unitSetupExtras runs.
        services.conversionSeconds = c.conversionSeconds;
        unitSetupExtras(u);
        EXPECT_EQ(u.timedStateAble != 0, c.canRage) << c.code << " " << c.kindFlags;
        EXPECT_EQ(u.importance, c.importance) << c.code << " " << c.conversionSeconds;
    }
}

// The army table's converting mark is copied into ordinary units when they are created.
TEST_F(UnitSetupExtrasTest, ConvertingMarkComesFromTheArmyTableForOrdinaryUnits) {
    testsupport::TempFolder folder;
    datakit::ArmyCfgRow converter;
    converter.code = "AFCV";
    converter.races = "H";
    converter.name = "Converter";
    converter.mark2 = true;
    // Copied so that the two rows differ in nothing but code and mark.
    datakit::ArmyCfgRow plain = converter;
    plain.code = "AFOO";
    plain.mark2 = false;
    const std::string path = folder.write(
        "Army.cfg", datakit::cfgFileContent({{"[ARMIES]", {datakit::armyCfgRow(converter), datakit::armyCfgRow(plain)}},
                                             {"[HEROES]", {}},
                                             {"[HEADINGS]", {}},
                                             {"[LIST]", {}}}));
    auto file = platform::Stream::open(path, "r");
    // The table has to be loaded before units are placed, because placeUnit calls initStats, which
    // takes the mark over.
    ASSERT_TRUE(rules::readArmyTable(file.get()));
    openMap(16, 16);
    struct Case {
        const char* code;
        bool hero;
        bool converting;
    } cases[] = {{"AFCV", false, true}, {"AFOO", false, false}, {"AFCV", true, false}};
    int x = 1;
    for (const Case& c : cases) {
        UnitStats stats;
        stats.hero = c.hero ? 1 : 0;
        Unit& u = placeUnit(armyType(c.code, 1, 0), x++, 2, 0, stats);
        EXPECT_EQ(u.converting != 0, c.converting) << c.code << " " << c.hero;
        // Forcing the mark on shows that initStats also clears it: AFOO and the hero must return
        // to 0.
        u.converting = 1;
        u.initStats(stats, 0, 0);  // a unit taken again from the pool starts afresh
        EXPECT_EQ(u.converting != 0, c.converting) << c.code << " " << c.hero;
    }
    rules::freeArmyTables();
}

}  // namespace
