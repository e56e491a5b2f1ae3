/*
 * Loads small configuration tables and pack archives through the rules readers and compares the
 * resulting records with the text they were written from. The army and building tests compose rows
 * with the datakit writers, run the reader, then query the tables by row index or type code, so
 * the order of the written rows matters. The Requirements tests skip the files: they put records
 * into the requirements table, change what a player has, and check counts, announcements and
 * production entries. The tables, options and revision are shared program state, so what a test
 * sets stays until something resets it.
 */
#include "audio/announcer.h"
#include "campaign/trigger_statistics.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/pack_writer.h"
#include "datakit/sprite_writer.h"
#include "game_data_fixture.h"
#include "rules/rules_revision.h"
#include "rules/side_heroes.h"
#include "rules/type_requirements.h"

namespace {

using namespace rules;
using datakit::ArmyCfgRow;
using gamedbtest::GameDataFixture;

// Each call writes the same name, table.cfg, so a test finishes reading one stream before it asks
// for the next. The caller owns the returned stream, while the file belongs to the folder.
std::unique_ptr<platform::Stream> cfgStream(testsupport::TempFolder& folder, const std::string& content) {
    return platform::Stream::open(folder.write("table.cfg", content), "r");
}

// The defaults give a unit of the first race column with no attack and no missile, so a test
// spells out just the columns it is about.
ArmyCfgRow unit(const std::string& code, char attack = '-', const std::string& missile = "----") {
    ArmyCfgRow row;
    row.code = code;
    row.races = "H";
    row.attackKind = attack;
    row.missile = missile;
    row.name = "Unit " + code;
    return row;
}

TEST_F(GameDataFixture, ArmyTableColumnsListAndLimits) {
    // The order fixes the row numbers used below: AHFM 0, AHAR 1, AHNO 2, the short AHSH 3, and
    // AHFL, appended later, 4.
    std::vector<std::string> armies = {datakit::armyCfgRow(unit("AHFM")), datakit::armyCfgRow(unit("AHAR", 'F', "EMF0")),
                                       datakit::armyCfgRow(unit("AHNO", '-', "EMXX")), "    AHSH SM"};
    ArmyCfgRow flagged = unit("AHFL");
    flagged.flags = "SGIXLIAM";
    flagged.extra1 = 12;
    flagged.extra2 = 3456;
    flagged.manaMax = 100;
    flagged.manaStart = 40;
    flagged.mark3 = true;
    // Longer than the record can hold: the check at the end expects the first 23 characters
    // followed by the terminator.
    flagged.name = std::string(40, 'N');
    armies.push_back(datakit::armyCfgRow(flagged));
    auto file = cfgStream(folder_, datakit::cfgFileContent(
                                       {{"[ARMIES]", armies},
                                        {"[HEROES]", {datakit::armyCfgRow(unit("AHFM"))}},
                                        {"[HEADINGS]", {"    First", "    Second"}},
                                        {"[LIST]", {"HEADING 0", " AHFM", "HEADING 1", " AHAR", " AXXX", "HEADING 7", "NOT A HEADING"}}}));
    ASSERT_TRUE(readArmyTable(file.get()));
    // The short line counts as a row like the four complete ones.
    ASSERT_EQ(armyCount(), 5);
    ASSERT_EQ(heroCount(), 1);
    // Headings with gaps; an unknown code adds nothing; an out-of-range heading is ignored; an
    // unreadable row is heading 0.
    std::vector<int16_t> list;
    for (int i = 0; i < armyListCount(); ++i) list.push_back(armyListEntry(i));
    // Heading n is stored as -2 - n, a unit as its row number, and -1 closes a group before the
    // next heading. So HEADING 0 and AHFM give -2, 0; HEADING 1 and AHAR give -1, -3, 1; AXXX and
    // HEADING 7 add nothing, not even a -1; the last row gives -1, -2.
    EXPECT_EQ(list, (std::vector<int16_t>{-2, 0, -1, -3, 1, -1, -2}));

    EXPECT_EQ(armyRecord(1)->attackKind, 3);
    EXPECT_EQ(armyMissileFor(makeTypeCode("AHAR"), 3), makeTypeCode("EMF0"));
    EXPECT_EQ(armyRecord(2)->missile, 0u);  // no attack kind: the missile columns are ignored
    // A short line: every missing column reads as '-'.
    EXPECT_EQ(armyRecord(3)->code, makeTypeCode("AHSH"));
    EXPECT_EQ(armyRecord(3)->flags, 1u << 29);  // M is no flag letter in column 10
    EXPECT_EQ(armyRecord(3)->races[0], 0);
    EXPECT_STREQ(armyRecord(3)->name, "");
    const ArmyRecord& f = *armyRecord(4);
    // Bit 29 comes from the leading S, the same letter that sets it in the short row.
    EXPECT_EQ(f.flags, (1u << 29) | (1u << 25) | (1u << 11) | (1u << 31) | (1u << 13) | (1u << 22) | (1u << 16) | (1u << 15) |
                           (1u << 18));
    EXPECT_EQ(f.extraValue1, 12);
    EXPECT_EQ(f.extraValue2, 3456);
    EXPECT_EQ(f.manaMax, 100);
    EXPECT_EQ(f.manaStart, 40);
    EXPECT_EQ(f.unitFlag3, 1);
    EXPECT_EQ(std::string(f.name), std::string(23, 'N'));
    // The hero with an army's code: the lookups find the army row.
    EXPECT_EQ(armyRowIndex(makeTypeCode("AHFM")), 0);
    // An unknown code also gives 0, so the index alone does not tell a caller whether the code was
    // found or is that of the first row.
    EXPECT_EQ(armyRowIndex(makeTypeCode("AZZZ")), 0);

    // A section that runs to the end of the file ends the load.
    auto open = cfgStream(folder_, "[ARMIES]\n    AHFM\n[HEROES]\n[HEADINGS]\n[LIST]\n HAHA\n");
    EXPECT_FALSE(readArmyTable(open.get()));
}

TEST_F(GameDataFixture, ArmyTableRowsBeyondCapacityAndEarlierColumns) {
    std::vector<std::string> armies, heroes;
    // Codes run from A100 to A399, which keeps each one four characters long and different from
    // the others.
    for (int i = 0; i < 300; ++i) armies.push_back(datakit::armyCfgRow(unit("A" + std::to_string(100 + i))));
    for (int i = 0; i < 5; ++i) heroes.push_back(datakit::armyCfgRow(unit("AH" + std::to_string(10 + i))));
    auto file = cfgStream(folder_, datakit::cfgFileContent({{"[ARMIES]", armies}, {"[HEROES]", heroes}, {"[HEADINGS]", {}}, {"[LIST]", {}}}));
    ASSERT_TRUE(readArmyTable(file.get()));
    EXPECT_EQ(armyCount(), kArmyTypeRows);
    // Armies and heroes share the same rows: once the armies have filled them, none of the five
    // heroes gets in. The surplus is dropped and the load still succeeds.
    EXPECT_EQ(heroCount(), 0);

    // The reader chooses its column layout by the current revision, so the switch has to come
    // before the read.
    core::setRevision(core::RevisionId::Earlier);
    ArmyCfgRow row = unit("AOLD", 'P', "EMA0");
    row.races = "H--------------K";  // race 15 is the last one
    row.manaMax = 30;
    row.mark2 = true;
    row.name = "Old";
    auto earlier = cfgStream(folder_, datakit::cfgFileContent(
                                          {{"[ARMIES]", {datakit::armyCfgRow(row, 16)}}, {"[HEROES]", {}}, {"[HEADINGS]", {}}, {"[LIST]", {}}}));
    // The result is kept and asserted after the revision is put back. A failing ASSERT leaves the
    // test at once and would otherwise leave the earlier revision set for the tests that follow.
    const bool read = readArmyTable(earlier.get());
    core::setRevision(core::RevisionId::Current);
    ASSERT_TRUE(read);
    EXPECT_EQ(armyRecord(0)->races[15], 1);
    EXPECT_EQ(armyRecord(0)->missile, makeTypeCode("EMA0"));
    EXPECT_EQ(armyRecord(0)->manaMax, 30);
    EXPECT_EQ(armyRecord(0)->unitFlag2, 1);
    EXPECT_STREQ(armyRecord(0)->name, "Old");
}

TEST_F(GameDataFixture, BuildingTablesRulesAndSidePackBinding) {
    datakit::BuildingCfgRow keep;
    keep.code = "BHK0";
    keep.level = '2';
    keep.category = 'S';
    keep.races = "H";
    // The position is the race number: '-' at 0 and a letter at 1 mean that race 1 alone can
    // recruit here.
    keep.recruits = "-D";
    keep.garrison = '4';
    keep.shop = 'X';
    keep.name = "Keep";
    // Only the code differs, so any difference between the two loaded rows comes from the side
    // pack.
    datakit::BuildingCfgRow hall = keep;
    hall.code = "BHHA";
    datakit::RuleCfgRow rule;
    rule.code = "BHK0";
    // A written 0 is a value of its own, unlike the costs left unset here, which go out as '-'.
    rule.cost0 = 0;
    rule.cost3 = 7;
    rule.hitPoints = 900;
    rule.range = 3;
    const std::string content = datakit::cfgFileContent(
        {{"[BUILDINGS]", {datakit::buildingCfgRow(keep), datakit::buildingCfgRow(hall)}},
         {"[HEADINGS]", {"    Main"}},
         {"[LIST]", {" BHK0"}},
         {"[RULES]", {datakit::ruleCfgRow(rule)}},
         {"[PRODUCTION]", {datakit::productionCfgRow("BHK0", 'O', {"L-AHWK", "T-AHFM"}, {"BHHA"}, 4)}},
         {"[CONSTRUCTION]", {datakit::constructionCfgRow('H', '1', {"L-BHK0"})}},
         {"[DEPENDENCIES]", {datakit::dependencyCfgRow('O', "BHK0", {"BXXX"}, 9)}}});
    writeSystemArchive({datakit::archiveTextEntry("Building.cfg", content)});

    // The pack binds BHK0 from the patch archive; BHHA is in neither archive, so binding stops
    // before BZZZ.
    BuildingType type;
    ASSERT_TRUE(datakit::writeArchive(folder_ / "PatchData.xcr", {{"BHK0.BUI", datakit::buildingTypeBytes(type)}}));
    ASSERT_TRUE(datakit::writeArchive(folder_ / "Assets/Sides/Men.xcr", {{"BZZZ.BUI", datakit::buildingTypeBytes(type)},
                                                                           {"BHK0.ANI", datakit::aniHeaderBytes(gfx::AniHeader{})}}));
    folder_.write("Assets/Sides/Men.en", datakit::sidePackXml("Men", {{"Building", "Great Keep", "BHK0"},
                                                                       {"building", "Hall", "BHHA"},
                                                                       {"Building", "Z", "BZZZ"}}));
    // Both archives must be open before the table is loaded, because binding looks in them for the
    // building types.
    openArchive("PatchData.xcr");
    openArchive("Assets\\Sides\\Men.xcr");
    loadBuildingTable();
    ASSERT_EQ(buildingCount(), 2);
    EXPECT_EQ(typeTables().buildingCount, 2);
    // The pack's title replaces the name "Keep" from the table row, both in the record and in the
    // type tables.
    EXPECT_STREQ(buildingRecord(0)->name, "Great Keep");
    EXPECT_STREQ(typeTables().buildings[0].name, "Great Keep");
    EXPECT_EQ(typeTables().buildings[0].code, makeTypeCode("BHK0"));
    // The building type was found in the patch archive but its sprite in the side archive, so the
    // slot names Men.xcr. The next slot stays empty because BHHA was never bound.
    EXPECT_EQ(gfx::mainSpriteSet().slot(1, 0)->archive, "Men.xcr");
    EXPECT_EQ(gfx::mainSpriteSet().slot(1, 1)->code, 0u);
    EXPECT_EQ(buildingRowValue36(0), 2);
    EXPECT_EQ(buildingCategory(0), 3);
    EXPECT_EQ(buildingGarrison(0), 4);
    EXPECT_EQ(buildingRowFlag(0), 1);
    // Player 2 is moved to race 1, the one marked in the recruits column.
    game::playerRace(2) = 1;
    EXPECT_TRUE(buildingRecruits(0, 2));
    EXPECT_FALSE(buildingRecruits(0, 0));

    // Each array starts with a value of its own, so an entry that the rule row leaves alone can be
    // told from one it sets.
    int16_t costs[4] = {5, 5, 5, 5};
    int16_t base[5] = {1, 1, 1, 1, 1};
    int16_t armour[5] = {2, 2, 2, 2, 2};
    int16_t attack[3] = {3, 3, 3};
    ASSERT_TRUE(ruleCostValues(makeTypeCode("BHK0"), 0, costs, nullptr));
    EXPECT_EQ(costs[0], 0);  // a 0 sets the cost
    EXPECT_EQ(costs[1], 5);  // '-' keeps it
    EXPECT_EQ(costs[3], 7);
    ASSERT_TRUE(buildingRuleValues(makeTypeCode("BHK0"), 0, base, armour, attack));
    EXPECT_EQ(base[kHitPoints], 900);
    EXPECT_EQ(armour[0], 2);
    EXPECT_EQ(attack[2], 3);
    EXPECT_FALSE(ruleCostValues(makeTypeCode("BHK0"), 1, costs, nullptr));

    // The rows for race 'O' are looked up as race 5. A letter in front of a slot's code becomes a
    // negative level: 'L' gives -4 and 'T' gives -2.
    EXPECT_EQ(productionSlotLevel(5, makeTypeCode("BHK0"), 0), -4);
    EXPECT_EQ(productionSlotLevel(5, makeTypeCode("BHK0"), 1), -2);
    // Read as a plain digit, 'L' comes out as 76 - 48 = 28.
    EXPECT_EQ(constructionSlotLevel(0, 1, 0), 'L' - '0');  // 'L' is no marker in construction slots
    EXPECT_EQ(productionSlotCode(5, makeTypeCode("BHK0"), 99), 0u);

    // Dependency row, then the production row appended to it: the production row wins.
    ASSERT_EQ(dependencyCount(), 2);
    EXPECT_EQ(buildTypeRequirements(), 2);
    const TypeRequirements* record = findPlayerTypeRecord(makeTypeCode("BHK0"));
    ASSERT_NE(record, nullptr);
    // Both rows describe BHK0 for race 5, so BHHA and 4 stand where the dependency row had put
    // BXXX and 9.
    EXPECT_EQ(record->required[5][0], makeTypeCode("BHHA"));
    EXPECT_EQ(record->depValue[5], 4);
}

// Gives each test a requirements table with a few known records and an empty announcement log. The
// watches and availability lists are global, so TearDown clears them; a watch left on would let a
// later test make announcements of its own.
class Requirements : public GameDataFixture {
protected:
    void SetUp() override {
        buildTypeRequirements();
        for (const char* code : {"BAE0", "BAE1", "BAE2", "BAE5", "AHFM", "BHK0", "BHBA"}) addTypeRecord(makeTypeCode(code));
        audio::announcementsMade().clear();
    }
    void TearDown() override {
        setBuildingWatch(false);
        setUnitWatch(false);
        campaign::availabilityLists() = campaign::AvailabilityLists{};
    }
    // The code must already have a record, since the lookup result is used without a null check;
    // SetUp adds those the tests count.
    static int count(const char* code, int player) { return findPlayerTypeRecord(makeTypeCode(code))->available[player]; }
};

TEST_F(Requirements, FamiliesAndCounts) {
    // Enabling a level also counts for the levels below it, so BAE0, BAE1 and BAE2 each go to 1.
    // Disabling BAE1 then takes one from BAE1 and BAE0 and leaves BAE2 alone.
    enableTypeForPlayer(1, makeTypeCode("BAE2"));
    EXPECT_EQ(count("BAE0", 1) + count("BAE1", 1) + count("BAE2", 1), 3);
    disableTypeForPlayer(1, makeTypeCode("BAE1"));
    EXPECT_EQ(count("BAE0", 1), 0);
    EXPECT_EQ(count("BAE1", 1), 0);
    EXPECT_TRUE(isTypeAvailable(1, makeTypeCode("BAE2")));
    disableTypeForPlayer(1, makeTypeCode("BAE0"));
    EXPECT_EQ(count("BAE0", 1), 0);  // never below 0
    // BAE5 stands outside that chain: enabling it raises its own count and not that of BAE0.
    enableTypeForPlayer(2, makeTypeCode("BAE5"));
    EXPECT_EQ(count("BAE5", 2), 1);
    EXPECT_EQ(count("BAE0", 2), 0);
    // Nothing has enabled AHFM for player 4, yet its record is enough to make it available; AZZZ
    // has no record.
    EXPECT_TRUE(isTypeAvailable(4, makeTypeCode("AHFM")));
    EXPECT_FALSE(isTypeAvailable(4, makeTypeCode("AZZZ")));
    enableTypeForPlayer(9, makeTypeCode("BAE0"));  // a player outside 0-6 is ignored
    EXPECT_FALSE(isTypeAvailable(9, makeTypeCode("BAE0")));
}

TEST_F(Requirements, AnnouncementsForTheLocalPlayer) {
    setBuildingWatch(true);
    setUnitWatch(true);
    // The local player's building list holds "BHBA", which needs "BHK0" for the player's race.
    campaign::AvailabilityLists& lists = campaign::availabilityLists();
    lists.buildings[0] = static_cast<int32_t>(makeTypeCode("BHBA"));
    // -1 ends the list.
    lists.buildings[1] = -1;
    // The requirement has to be in place before BHK0 is enabled, because it is the enabling that
    // triggers the check for newly possible buildings.
    setTypeRequirements(game::playerRace(0), makeTypeCode("BHBA"), makeTypeCode("BHK0"), 0, 0, 0, 1);
    enableTypeForPlayer(0, makeTypeCode("BHK0"));
    EXPECT_EQ(audio::announcementsMade(), (std::vector<int>{23}));  // news once, not again
    audio::announcementsMade().clear();
    enableTypeForPlayer(1, makeTypeCode("BHK0"));  // not the local player
    disableTypeForPlayer(0, makeTypeCode("BHK0"));
    EXPECT_TRUE(audio::announcementsMade().empty());
}

TEST_F(Requirements, TableRefusesTheRecordPastItsSlots) {
    // Codes built from the slot number never repeat, so each call takes a new slot until the table
    // is full.
    for (int i = requirementsTable().count; i < requirementSlots(); ++i) ASSERT_TRUE(addTypeRecord(0x10000000u + static_cast<uint32_t>(i)));
    EXPECT_EQ(requirementsTable().count, 950);
    EXPECT_FALSE(addTypeRecord(makeTypeCode("BNEW")));
    EXPECT_EQ(findPlayerTypeRecord(makeTypeCode("BNEW")), nullptr);
    EXPECT_EQ(requirementsTable().count, 950);
}

TEST_F(Requirements, ProductionAllowedAndEntries) {
    // In these four calls the last argument must be below the third: 2 and 0 pass against 3, while
    // 3 against 3 and 0 against 0 fail.
    EXPECT_TRUE(productionAllowed(0, makeTypeCode("BHK0"), 3, 2));
    EXPECT_FALSE(productionAllowed(0, makeTypeCode("BHK0"), 3, 3));
    EXPECT_TRUE(productionAllowed(0, makeTypeCode("BHK0"), 3, 0));
    EXPECT_FALSE(productionAllowed(0, makeTypeCode("BHK0"), 0, 0));
    // For AHHX the hero's hit points decide: 5 allows it and -1 refuses it, with the other
    // arguments unchanged.
    rules::setHeroHitPoints(0, 5);
    EXPECT_TRUE(productionAllowed(0, makeTypeCode("AHHX"), 3, -1));
    rules::setHeroHitPoints(0, -1);
    EXPECT_FALSE(productionAllowed(0, makeTypeCode("AHHX"), 3, -1));
    game::setGameOptionByte(29, 1);
    // Level 0 against 3 passed above, so the refusal comes from the option byte just set.
    EXPECT_FALSE(productionAllowed(0, makeTypeCode("AADR"), 3, 0));
    game::setGameOptionByte(31, 1);
    EXPECT_FALSE(productionAllowed(0, makeTypeCode("BAE1"), 3, 1));
    game::playerBarFlagL(2) = 1;
    EXPECT_FALSE(productionAllowed(2, makeTypeCode("AHFM"), 3, -4));
    game::setBuildLevelCapOption(9);
    // The option is not taken as it stands: 9 gives a limit of 5.
    EXPECT_EQ(buildLevelLimit(), 5);

    // BHBA needs two buildings that player 0 has not been given, while BHK0 needs AHFM, which is
    // available through its record. The first entry therefore stops at its requirements and the
    // second goes on to the cost check.
    setTypeRequirements(0, makeTypeCode("BHBA"), makeTypeCode("BAE0"), makeTypeCode("BAE1"), 0, 0, 1);
    setTypeRequirements(0, makeTypeCode("BHK0"), makeTypeCode("AHFM"), 0, 0, 0, 1);
    ProductionEntry entries[3];
    initProductionEntry(makeTypeCode("BHBA"), entries[0]);
    initProductionEntry(makeTypeCode("BHK0"), entries[1]);
    initProductionEntry(makeTypeCode("BQQQ"), entries[2]);
    entries[0].cost[0] = 500;
    entries[1].cost[2] = 10;
    // One short of the 10 that the second entry costs.
    game::playerResources(0)[2] = 9;
    ASSERT_TRUE(checkProductionEntries(0, entries, 3));
    EXPECT_EQ(entries[0].missingRequirement, 1);
    EXPECT_EQ(entries[0].cannotAfford, 0);  // the costs are not compared
    EXPECT_EQ(entries[1].cannotAfford, 1);
    EXPECT_EQ(entries[1].offered + entries[2].offered, 0);
    // Having exactly the cost is enough. A fresh entry is used so that no result of the first
    // check carries over.
    game::playerResources(0)[2] = 10;
    ProductionEntry affordable;
    initProductionEntry(makeTypeCode("BHK0"), affordable);
    affordable.cost[2] = 10;
    checkProductionEntries(0, &affordable, 1);
    EXPECT_EQ(affordable.offered, 1);
}

}  // namespace
