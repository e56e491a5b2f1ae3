// Army.cfg and Building.cfg with more rows than a 16-bit count can hold: the readers keep what
// their tables hold and ignore the rest.
#include "datakit/cfg_table_writer.h"
#include "game_data_fixture.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/type_records.h"

#include <cstdio>

namespace {

using namespace rules;
using gamedbtest::GameDataFixture;

constexpr int kManyRows = 32'770;  // one past 32,767 is where a 16-bit count turns negative

std::string code(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%03X", 'A' + n / 4096 % 26, n % 4096);
    return text;
}

// Headings 0 .. kManyRows - 1; the list names the first row, then heading 1 and a heading whose
// 16-bit entry -(n + 2) would wrap into a row index.
std::vector<datakit::CfgSection> headingsAndList(const std::string& firstCode) {
    std::vector<std::string> headings(kManyRows, "    Heading");
    std::vector<std::string> list(kManyRows, " " + firstCode);
    list.insert(list.begin(), {"HEADING 0", " " + firstCode, "HEADING 1", "HEADING 32767", "HEADING 32769"});
    return {{"[HEADINGS]", headings}, {"[LIST]", list}};
}

// kManyRows rows of distinct codes, each written by `write`.
template <typename Row, typename Write>
std::vector<std::string> manyRows(Write write) {
    std::vector<std::string> rows;
    rows.reserve(kManyRows);
    for (int n = 0; n < kManyRows; ++n) {
        Row row;
        row.code = code(n);
        row.races = "H";
        rows.push_back(write(row));
    }
    return rows;
}

TEST_F(GameDataFixture, TablesOfMoreThan32767RowsKeepWhatTheTypeTablesHold) {
    const std::vector<std::string> armies = manyRows<datakit::ArmyCfgRow>([](const auto& row) { return datakit::armyCfgRow(row); });
    std::vector<datakit::CfgSection> sections = {{"[ARMIES]", armies}, {"[HEROES]", {armies[0]}}};
    for (datakit::CfgSection& s : headingsAndList(code(0))) sections.push_back(std::move(s));
    auto armyFile = platform::Stream::open(folder_.write("Army.cfg", datakit::cfgFileContent(sections)), "r");
    ASSERT_TRUE(readArmyTable(armyFile.get()));
    EXPECT_EQ(armyCount(), kArmyTypeRows);
    EXPECT_EQ(heroCount(), 0);
    EXPECT_EQ(armyCode(kArmyTypeRows - 1), makeTypeCode(code(kArmyTypeRows - 1).c_str()));
    EXPECT_EQ(armyHeadingCount(), kManyRows);
    ASSERT_GE(armyListCount(), 4);
    // Heading 0, row 0, a gap and heading 1; the two headings past 32766 add nothing.
    EXPECT_EQ(armyListEntry(0), -2);
    EXPECT_EQ(armyListEntry(1), 0);
    EXPECT_EQ(armyListEntry(2), -1);
    EXPECT_EQ(armyListEntry(3), -3);
    for (int i = 4; i < armyListCount(); ++i) ASSERT_EQ(armyListEntry(i), 0) << i;

    sections = {{"[BUILDINGS]", manyRows<datakit::BuildingCfgRow>([](const auto& row) { return datakit::buildingCfgRow(row); })}};
    for (datakit::CfgSection& s : headingsAndList(code(0))) sections.push_back(std::move(s));
    for (const char* header : {"[RULES]", "[PRODUCTION]", "[CONSTRUCTION]", "[DEPENDENCIES]"}) sections.push_back({header, {}});
    auto buildingFile = platform::Stream::open(folder_.write("Building.cfg", datakit::cfgFileContent(sections)), "r");
    ASSERT_TRUE(readBuildingTable(buildingFile.get()));
    EXPECT_EQ(buildingCount(), kBuildingTypeRows);
    EXPECT_EQ(buildingCode(kBuildingTypeRows - 1), makeTypeCode(code(kBuildingTypeRows - 1).c_str()));
    ASSERT_GE(buildingListCount(), 4);
    EXPECT_EQ(buildingListEntry(3), -3);
    for (int i = 4; i < buildingListCount(); ++i) ASSERT_EQ(buildingListEntry(i), 0) << i;
}

}  // namespace
