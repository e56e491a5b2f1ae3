/*
 * Checks how the province map is loaded into a shared list of records and how that list answers
 * whether a race may recruit an army type. A test writes province files into a temporary install
 * folder, calls loadProvinceMap() and then reads provinceRecords() or asks
 * provinceAllowsRecruit(). The load takes the owner states from a copy kept for the hero in the
 * documents folder, so a test that writes new province files must also delete or edit that copy if
 * new states are to count. Folders, hero, records and type tables are global, which is why they
 * are redirected, freed or put back by hand.
 */
#include "campaign/province_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dice.h"
#include "core/user_folders.h"
#include "datakit/province_map_writer.h"
#include "frontend/retinue_campaign.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"

namespace {

using campaign::loadProvinceMap;
using campaign::provinceAllowsRecruit;
using campaign::provinceRecords;
using datakit::ProvinceDescription;
using datakit::provinceTextLine;

// The members are public because the spoil functions of the last test reach them through a
// ProvinceMapTest reference, which protected access would not allow from the derived test class.
class ProvinceMapTest : public ::testing::Test {
public:
    void SetUp() override {
        // Both overrides come before setupUserFolders(), so that the folders it prepares lie in
        // the test's temporary ones and not among the real user's.
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        core::setupUserFolders(true);
        // The name becomes part of the copy's file name, so it is set before a load or copyPath()
        // asks for that path.
        rules::currentHero().setName("Aldric");
    }
    void TearDown() override {
        // The records outlive the fixture; a test that begins by asking with no records depends on
        // this.
        campaign::freeProvinceMap();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }

    // Replaces the files in the install folder only; a copy already made for the hero stays as it
    // is.
    void write(const std::vector<ProvinceDescription>& provinces, const std::string& cfg = "") {
        ASSERT_TRUE(datakit::writeProvinceMap(install.path(), provinces, cfg));
    }
    std::string copyPath() const { return platform::resolvePath(campaign::provinceCopyPath()); }
    std::vector<unsigned char> copyBytes() const {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(platform::readWholeFile(copyPath(), bytes));
        return bytes;
    }
    void writeCopy(const std::vector<unsigned char>& bytes) const {
        ASSERT_TRUE(platform::writeFileAtomically(copyPath(), bytes.data(), bytes.size()));
    }

    // The order of these members matters: the working folder is built from install, and it is
    // destroyed first, so the process has left the folder by the time install goes away.
    testsupport::TempFolder install, documents, temp;
    testsupport::ScopedWorkingFolder working{install.path()};
};

TEST_F(ProvinceMapTest, TheHerosCopyIsMadeOnceAndGivesTheStates) {
    // 8360 bytes: two records, the second of kind 11 for army type 5 held by race 2.
    write({{"North", 0, 0, 0, "Stored"}, {"South", campaign::kProvinceRecruitKind, 5, 2, ""}});
    // Two records make 8360 bytes, so one takes 4180.
    ASSERT_EQ(platform::fileSize(install / datakit::kProvinceRecordsPath), 8360);
    EXPECT_FALSE(platform::fileExists(copyPath()));

    // Taken by value before the load, since a reference would follow the very generator being
    // checked.
    const core::DiceGenerator shared = core::dice();
    ASSERT_TRUE(loadProvinceMap());
    EXPECT_EQ(core::dice().getDiceWord0(), shared.getDiceWord0()) << "the copy's rolls leave the game dice alone";
    EXPECT_EQ(core::dice().getDiceWord1(), shared.getDiceWord1());
    ASSERT_EQ(provinceRecords().size(), 2u);
    EXPECT_STREQ(provinceRecords()[0].name, "North");
    EXPECT_STREQ(provinceRecords()[0].description, "Stored");
    EXPECT_EQ(provinceRecords()[1].kind, campaign::kProvinceRecruitKind);
    EXPECT_EQ(provinceRecords()[1].key, 5);

    // The copy: the province file, then four rolls of 1d255; it is named after the hero.
    EXPECT_NE(copyPath().find("Quorvin.Aldric"), std::string::npos);
    std::vector<unsigned char> copy = copyBytes();
    ASSERT_EQ(copy.size(), 8364u);
    // A roll of 1d255 has no fixed value to expect; what can be checked is that it is not 0, and a
    // byte cannot exceed 255.
    for (size_t i = 8360; i < 8364; ++i) EXPECT_GE(copy[i], 1);

    // The hero's state lives in the copy: the province file's own state no longer counts, and
    // the copy is not made again.
    EXPECT_TRUE(provinceAllowsRecruit(2, 5));
    EXPECT_FALSE(provinceAllowsRecruit(1, 5));
    // One record's length plus the state offset reaches the state of the second record, South, and
    // changes its owner from race 2 to race 1. The four rolls stay unchanged at the end of the
    // file.
    copy[campaign::kProvinceRecordBytes + campaign::kProvinceStateOffset] = 1;
    writeCopy(copy);
    // The province file says race 2 again while the copy says race 1, so the answers below show
    // which of them is used.
    write({{"North", 0, 0, 0, ""}, {"South", campaign::kProvinceRecruitKind, 5, 2, ""}});
    ASSERT_TRUE(loadProvinceMap());
    EXPECT_EQ(provinceRecords()[1].state, 1);
    EXPECT_TRUE(provinceAllowsRecruit(1, 5));
    EXPECT_FALSE(provinceAllowsRecruit(2, 5));
    // Comparing every byte also covers the rolls and the edited state; a copy made anew would hold
    // race 2 there.
    EXPECT_EQ(copyBytes(), copy);
}

TEST_F(ProvinceMapTest, RecruitAnswers) {
    // No records at all, and records without kind 11: every recruit is allowed.
    EXPECT_TRUE(provinceAllowsRecruit(0, 3));
    // Both records have key 3 and state 1, yet races 0 and 2 are allowed too, because neither
    // record is of kind 11.
    write({{"A", 0, 3, 1, ""}, {"B", 10, 3, 1, ""}});
    ASSERT_TRUE(loadProvinceMap());
    for (int race : {0, 1, 2}) EXPECT_TRUE(provinceAllowsRecruit(race, 3));

    // The first kind-11 record with the key decides; other army types are allowed.
    write({{"A", 0, 3, 1, ""}, {"B", campaign::kProvinceRecruitKind, 3, 4, ""}, {"C", campaign::kProvinceRecruitKind, 3, 1, ""}});
    // The copy from the load above still describes the two older records, so it has to go before
    // three new ones are loaded.
    platform::deleteFile(copyPath());
    ASSERT_TRUE(loadProvinceMap());
    EXPECT_TRUE(provinceAllowsRecruit(4, 3));
    // Race 1 holds record C, but B comes first with the same key 3 and belongs to race 4, so race
    // 1 is refused.
    EXPECT_FALSE(provinceAllowsRecruit(1, 3));
    EXPECT_TRUE(provinceAllowsRecruit(1, 7));

    // The retinue asks by unit code: a code with no army type index is allowed.
    rules::TypeTables& tables = rules::typeTables();
    // The type tables are global, so the count and the four codes changed here are kept and put
    // back at the end.
    const uint16_t savedCount = tables.armyCount;
    const rules::TypeCode savedCodes[4] = {tables.armies[0].code, tables.armies[1].code, tables.armies[2].code,
                                           tables.armies[3].code};
    tables.armyCount = 4;
    // Slot 3 makes the code's index 3, the key of records B and C; slots 0 to 2 get a different
    // code so that the lookup cannot match earlier.
    tables.armies[3].code = rules::makeTypeCode("AHJX");
    for (int i = 0; i < 3; ++i) tables.armies[i].code = rules::makeTypeCode("ABBX");
    const auto& hooks = frontend::retinueCampaignHooks();
    ASSERT_NE(hooks.provinceAllowsRecruit, nullptr);
    EXPECT_TRUE(hooks.provinceAllowsRecruit(4, rules::makeTypeCode("AHJX")));
    EXPECT_FALSE(hooks.provinceAllowsRecruit(1, rules::makeTypeCode("AHJX")));
    // This code is in none of the four slots, so it has no index to compare with a record's key.
    EXPECT_TRUE(hooks.provinceAllowsRecruit(1, rules::makeTypeCode("AUCX")));
    tables.armyCount = savedCount;
    for (int i = 0; i < 4; ++i) tables.armies[i].code = savedCodes[i];
}

TEST_F(ProvinceMapTest, TextLinesLandInTheirRecordsAndFields) {
    const std::string longText(480, 'x');
    std::string cfg = "/ a comment line\r\n\r\n";
    // The second argument is the scenario and the third the record, both counted from 0:
    // "SCENRUL", 2, 1 ends up in records[1].rules[2].
    cfg += provinceTextLine("PROVNAME", 0, 1, "Harrowdale");
    cfg += provinceTextLine("PROVDESC", 0, 0, "Green hills.");
    cfg += provinceTextLine("SCENRUL", 2, 1, "Hold the bridge.");
    cfg += provinceTextLine("SCENVIC", 3, 0, "Won.");
    cfg += provinceTextLine("SCENVIC", 1, 1, longText);
    // Each text is cut to its field.
    cfg += provinceTextLine("PROVNAME", 0, 2, longText);
    cfg += provinceTextLine("PROVDESC", 0, 2, longText);
    cfg += provinceTextLine("SCENRUL", 0, 2, longText);
    cfg += provinceTextLine("SCENVIC", 3, 2, longText);
    // Lines naming no scenario or record, and lines too short to hold a text, change nothing
    // (the short lines follow a long one in the reader's buffer).
    cfg += "[CAMP_PROVDESC_1]\r\n[CAMP_PROVNAME_000]\r\n[CAMP_PROVNAME_abc] no number\r\n";
    cfg += provinceTextLine("SCENVIC", 4, 1, "scenario four");
    cfg += "[CAMP_SCENRUL9_001] scenario nine\r\n";
    // With three records the valid numbers are 0 to 2, so -1 and 3 test both edges and 999 a
    // number far outside.
    cfg += provinceTextLine("PROVNAME", 0, -1, "before the first");
    cfg += provinceTextLine("PROVNAME", 0, 3, "after the last");
    cfg += provinceTextLine("PROVNAME", 0, 999, "far after the last");
    // Westmarch gets no name line and keeps its stored name, while its stored description and the
    // second record's stored name are replaced by lines of the text file.
    write({{"Westmarch", 0, 0, 0, "Stored"}, {"Stored name", 0, 0, 0, ""}, {"Third", 0, 0, 0, ""}}, cfg);
    ASSERT_TRUE(loadProvinceMap());
    const auto& records = provinceRecords();
    ASSERT_EQ(records.size(), 3u);

    EXPECT_STREQ(records[0].name, "Westmarch");
    EXPECT_STREQ(records[0].description, "Green hills.");
    EXPECT_STREQ(records[0].victory[3], "Won.");
    EXPECT_STREQ(records[1].name, "Harrowdale");
    EXPECT_STREQ(records[1].description, "");
    EXPECT_STREQ(records[1].rules[2], "Hold the bridge.");
    EXPECT_EQ(std::string(records[1].victory[1]), longText);
    // The remaining scenario texts of this record must still be empty, which shows that a line
    // writes to its own field alone.
    for (int s = 0; s < campaign::kProvinceScenarios; ++s) {
        if (s != 2) {
            EXPECT_STREQ(records[1].rules[s], "") << s;
        }
        if (s != 1) {
            EXPECT_STREQ(records[1].victory[s], "") << s;
        }
    }

    // The kept lengths leave room for a terminator, so 63 characters come from a 64-byte field.
    // The same 480 characters fit whole into victory[1] above but are cut to 129 in victory[3], so
    // the victory texts do not share one limit.
    EXPECT_EQ(std::string(records[2].name), longText.substr(0, 63));
    EXPECT_EQ(std::string(records[2].description), longText.substr(0, 259));
    EXPECT_EQ(std::string(records[2].rules[0]), longText.substr(0, 127));
    EXPECT_EQ(std::string(records[2].victory[3]), longText.substr(0, 129));
}

TEST_F(ProvinceMapTest, FailuresLeaveNoRecords) {
    const std::vector<ProvinceDescription> one = {{"A", campaign::kProvinceRecruitKind, 3, 1, ""}};
    struct Case {
        const char* what;
        void (*spoil)(ProvinceMapTest&);
    };
    const Case cases[] = {
        {"no raster", [](ProvinceMapTest& t) { platform::deleteFile(t.install / datakit::kProvinceRasterPath); }},
        {"no province file", [](ProvinceMapTest& t) { platform::deleteFile(t.install / datakit::kProvinceRecordsPath); }},
        {"a copy without its rolls",
         [](ProvinceMapTest& t) {
             // One record and its rolls take 4180 + 4 = 4184 bytes; dropping one byte leaves three
             // rolls of four, and the load must refuse the copy.
             std::vector<unsigned char> copy = t.copyBytes();
             copy.resize(copy.size() - 1);
             t.writeCopy(copy);
         }},
        {"a copy that cannot be written",
         [](ProvinceMapTest& t) {
             // With the copy gone the load has to make a new one, and without the saved games
             // folder it has nowhere to put it.
             platform::deleteFile(t.copyPath());
             platform::removeFolderTree(platform::resolvePath(core::savedGamesFolder()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the damage of the previous case: the folders are set up again, a spoiled copy is
        // deleted, and write() brings back the deleted files.
        core::setupUserFolders(true);
        platform::deleteFile(copyPath());
        write(one);
        // A good load comes first, so the failing one has to drop records already held; race 2,
        // refused here, is allowed once they are gone.
        ASSERT_TRUE(loadProvinceMap());
        ASSERT_FALSE(provinceAllowsRecruit(2, 3));
        c.spoil(*this);
        EXPECT_FALSE(loadProvinceMap());
        EXPECT_TRUE(provinceRecords().empty());
        EXPECT_TRUE(provinceAllowsRecruit(2, 3));
    }

    // Without the text file the records keep their own texts.
    core::setupUserFolders(true);
    // The last case removed the saved games folder, which is why the folders were set up again
    // before this load.
    write(one);
    platform::deleteFile(install / datakit::kProvinceCfgPath);
    ASSERT_TRUE(loadProvinceMap());
    EXPECT_STREQ(provinceRecords()[0].name, "A");
}

}  // namespace
