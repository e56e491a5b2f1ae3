// The unit behaviour profile set: the built-in profiles' texts and icons by revision, and the
// profile files of the CustomUnitAI folder (which ones count, the names file's texts over the
// header's, bytes taken as they stand, at most 100 profiles in all).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ai/unit_profile_set.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/game_text_writer.h"
#include "datakit/unit_profile_writer.h"
#include "rules/display_names.h"
#include "support/temp_folder.h"

namespace {

// Each test works in its own temporary install folder. Folder paths, revision, game text and
// display names are global, so whatever a test changes there has to be undone in TearDown, or the
// next test would see it.
class UnitProfileSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy must be taken before the lines below overwrite the paths; it also holds the
        // userFoldersCreated flag, which TearDown puts back along with them.
        saved_ = core::folderPaths();
        std::snprintf(core::folderPaths().install, sizeof core::folderPaths().install, "%s", install_.path().c_str());
        core::folderPaths().userFoldersCreated = false;
        install_.makeFolder("CustomUnitAI");
    }
    void TearDown() override {
        core::folderPaths() = saved_;
        core::setRevision(core::RevisionId::Current);
        core::freeGameText();
        rules::freeDisplayNames();
    }
    // The bytes are passed as an iterator range, not as a C string, because a profile file
    // contains zero bytes and would otherwise be cut at the first one.
    void writeProfile(const std::string& file, const datakit::UnitProfileFile& profile) const {
        const std::vector<uint8_t> bytes = datakit::unitProfileFileBytes(profile);
        install_.write("CustomUnitAI/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // Leaves out the first entries, up to from, which lets a caller skip the built-in profiles and
    // compare just what the files added.
    static std::vector<std::pair<std::string, int>> namesAndIcons(const std::vector<ai::UnitProfileInfo>& set, size_t from) {
        std::vector<std::pair<std::string, int>> out;
        for (size_t i = from; i < set.size(); ++i) out.emplace_back(set[i].name, set[i].value);
        std::sort(out.begin(), out.end());  // the folder's listing order is the system's
        return out;
    }

    testsupport::TempFolder install_;
    core::FolderPaths saved_;
};

TEST_F(UnitProfileSetTest, BuiltInProfilesTakeTheirTextsAndIconsByRevision) {
    const std::string texts = datakit::gameTextFileContent(datakit::unitProfileGameTexts(false), 1000);
    ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    const struct {
        core::RevisionId revision;
        size_t count;
    } cases[] = {{core::RevisionId::Current, 10}, {core::RevisionId::Earlier, 9}};
    // Both arrays are in profile order, not in text order: the seventh profile uses text 543,
    // between 549 and 551. The description is the text right after the name, so 537 pairs with
    // 538. The earlier revision has nine profiles and never reads the last entry.
    const int icons[] = {0, 1, 2, 3, 4, 9, 7, 5, 6, 1};
    const int nameTexts[] = {537, 539, 541, 545, 547, 549, 543, 551, 553, 678};
    for (const auto& c : cases) {
        core::setRevision(c.revision);
        const std::vector<ai::UnitProfileInfo> set = ai::builtInUnitProfiles();
        // Has to stop the test on a mismatch, since a larger set would read past the ten-entry
        // arrays below.
        ASSERT_EQ(set.size(), c.count);
        for (size_t i = 0; i < set.size(); ++i) {
            EXPECT_EQ(set[i].value, icons[i]) << i;
            EXPECT_EQ(set[i].name, core::gameText(nameTexts[i])) << i;
            EXPECT_EQ(set[i].description, core::gameText(nameTexts[i] + 1)) << i;
            // Without this, texts that failed to load could go unnoticed, as two empty strings
            // compare equal.
            EXPECT_FALSE(set[i].name.empty()) << i;
        }
    }
}

// Each rejected file differs from a loadable one in one respect: record size, version, magic,
// letter case of the magic, length or extension. The short file keeps 254 + 1203 bytes, one less
// than the header and a 1204-byte record need. In crlf.uai the icon 0x0A0D is itself a CR LF pair
// in the file, so a reader that translated line ends would damage the icon as well as the
// description.
TEST_F(UnitProfileSetTest, OnlyWholeMatchingFilesAddAProfile) {
    const struct {
        const char* file;
        datakit::UnitProfileFile profile;
        bool loaded;
    } cases[] = {
        {"valid.uai", {.name = "Valid", .description = "Fine.", .icon = 3}, true},
        {"record1203.uai", {.name = "Size", .recordSize = 1203}, false},
        {"version2.uai", {.name = "Version", .version = 2}, false},
        {"magic.uai", {.name = "Magic", .magic = "UnitAIV2"}, false},
        {"lowercase.uai", {.name = "Case", .magic = "unitaiv1"}, false},
        {"short.uai", {.name = "Short", .keptBytes = 254 + 1203}, false},
        {"header.uai", {.name = "Header", .keptBytes = 254}, false},
        // CR LF bytes stay as they are: the icon after them is read where it lies.
        {"crlf.uai", {.name = "Lines", .description = "One\r\nTwo", .icon = 0x0A0D}, true},
        {"other.txt", {.name = "Other"}, false},
    };
    std::vector<std::pair<std::string, int>> expected;
    for (const auto& c : cases) {
        writeProfile(c.file, c.profile);
        if (c.loaded) expected.emplace_back(c.profile.name, c.profile.icon);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<ai::UnitProfileInfo> set = ai::builtInUnitProfiles();
    // Files are appended behind the entries already in the set, so this index separates the two
    // groups.
    const size_t builtIn = set.size();
    ai::loadUnitProfileFiles(set);
    EXPECT_EQ(namesAndIcons(set, builtIn), expected);
    for (size_t i = builtIn; i < set.size(); ++i) {
        // Searched by name because the position depends on the folder listing; the comparison
        // above already proves that the entry exists.
        if (set[i].name == "Lines") {
            EXPECT_EQ(set[i].description, "One\r\nTwo");
        }
    }
}

TEST_F(UnitProfileSetTest, TheNamesFileReplacesTheHeaderTextsByTheFilesBareName) {
    const std::string names = install_.write(
        "Names35.cfg", "[CUAI_NAME_GUARD] Guard\r\n[CUAI_DESC_GUARD] Holds its ground.\r\n[CUAI_NAME_SCOUT] Scout\r\n");
    // The names must be loaded before the profile files are read, because the replacement happens
    // during that load and the set is not touched afterwards.
    ASSERT_TRUE(rules::loadDisplayNamesFrom(names));
    ASSERT_TRUE(datakit::writeDemoUnitProfiles(install_.path()));
    // Name and description are looked up separately. The key is built from the file name in
    // capitals, so scout.uai finds CUAI_NAME_SCOUT and loses "Runner", but keeps its own
    // description as no CUAI_DESC_SCOUT exists. plain.uai has no entry at all and keeps both
    // texts.
    writeProfile("scout.uai", {.name = "Runner", .description = "Kept: the names file has none.", .icon = 2});
    writeProfile("plain.uai", {.name = "Plain", .description = "Own texts.", .icon = 4});
    // Starts empty, so the expected size of 3 counts files alone: the demo profile and the two
    // written above.
    std::vector<ai::UnitProfileInfo> set;
    ai::loadUnitProfileFiles(set);
    ASSERT_EQ(set.size(), 3u);
    std::sort(set.begin(), set.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const struct {
        const char *name, *description;
        int icon;
    } expected[] = {{"Guard", "Holds its ground.", datakit::kDemoProfileIcon},
                    {"Plain", "Own texts.", 4},
                    {"Scout", "Kept: the names file has none.", 2}};
    for (size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].name, expected[i].name);
        EXPECT_EQ(set[i].description, expected[i].description);
        EXPECT_EQ(set[i].value, expected[i].icon);
    }
}

TEST_F(UnitProfileSetTest, FilesStopAtAHundredProfiles) {
    // Ten built-in profiles leave room for 90, so 95 valid files go past the limit by five. Which
    // five are left out depends on the listing order, so only the total is checked. The broken
    // file must not use up a place: a limit counted in files instead of profiles could end at 99.
    for (int i = 0; i < 95; ++i) writeProfile("p" + std::to_string(i) + ".uai", {.name = "P" + std::to_string(i), .icon = 1});
    writeProfile("broken.uai", {.name = "Broken", .version = 2});
    std::vector<ai::UnitProfileInfo> set = ai::builtInUnitProfiles();
    ASSERT_EQ(set.size(), 10u);
    ai::loadUnitProfileFiles(set);
    EXPECT_EQ(set.size(), 100u);
    EXPECT_TRUE(std::none_of(set.begin(), set.end(), [](const auto& p) { return p.name == "Broken"; }));
}

TEST_F(UnitProfileSetTest, TheSetIsMadeOnceAndHoldsAtLeastTheBuiltInProfiles) {
    std::vector<ai::UnitProfileInfo>* set = ai::getUnitProfileSet();
    ASSERT_NE(set, nullptr);
    // The same pointer on a second call means callers share one set: a change made through it is
    // seen by everyone and has to be undone by whoever made it.
    EXPECT_EQ(ai::getUnitProfileSet(), set);
    // A lower bound and not an exact count, since profile files may have added to the built-in
    // ones.
    EXPECT_GE(set->size(), 10u);
}

}  // namespace
