// AI settings: the defaults at their file offsets in both revisions, which files a record takes
// (header fields, short bodies, the other revision's files), the per-slot store, the personality
// name of a slot turned into a path, and the display names the personality lists show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_settings.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "platform/paths.h"
#include "datakit/ai_settings_writer.h"
#include "rules/display_names.h"
#include "support/temp_folder.h"

namespace {

using core::RevisionId;

// Fixture that gives each test an install folder of its own with an empty CustomAI folder in it,
// where the code under test looks for personality files. The folder paths, the current revision
// and the loaded display names are process-wide state, so the fixture puts them back after each
// test.
class AiSettingsTest : public ::testing::Test {
protected:
    // The old paths are copied before the install path is overwritten, since TearDown can restore
    // only what was read first. snprintf cuts a path that does not fit the fixed array and still
    // ends it with a NUL.
    void SetUp() override {
        saved_ = core::folderPaths();
        std::snprintf(core::folderPaths().install, sizeof core::folderPaths().install, "%s", install_.path().c_str());
        core::folderPaths().userFoldersCreated = false;
        install_.makeFolder("CustomAI");
    }
    void TearDown() override {
        core::folderPaths() = saved_;
        core::setRevision(RevisionId::Current);
        rules::freeDisplayNames();
    }
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return install_.write("CustomAI/" + name, std::string(bytes.begin(), bytes.end()));
    }
    static std::vector<uint8_t> bodyOf(const ai::AiSettings& s) { return {s.body().begin(), s.body().end()}; }
    static ai::AiSettings defaults(RevisionId revision) {
        ai::AiSettings s(revision);
        ai::setAiDefaults(s);
        return s;
    }

    testsupport::TempFolder install_;
    core::FolderPaths saved_;
};

// Puts size bytes together, the lowest first. Two bytes are sign-extended, so FF FF gives -1, and
// four bytes get their sign from the last cast, while a single byte stays 0 to 255. There is no
// bounds check: at + size must lie within the bytes.
int32_t valueAt(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    if (size == 2) return static_cast<int16_t>(v);
    return static_cast<int32_t>(v);
}

TEST_F(AiSettingsTest, DefaultsSitAtTheFileOffsetsOfEachRevision) {
    struct Case {
        size_t at;
        int size;
        int32_t current, earlier;  // the same field: the earlier revision's offsets differ
        size_t earlierAt;
    };
    // Entries are 8 bytes wide after an 8-byte start, which fixes where each table begins.
    // Current: 8 + 36 * 8 = 296, 296 + 46 * 8 = 664, 664 + 36 * 8 = 952. Earlier: 8 + 40 * 8 =
    // 328, 328 + 40 * 8 = 648, 648 + 30 * 8 = 888. A changed entry count therefore moves what
    // follows it.
    const Case cases[] = {
        {0, 2, -1, -1, 0},          {4, 2, -1, -1, 4},  // fileMarker
        {8 + 4, 1, 1, 1, 8 + 4},    {8 + 5, 1, 50, 50, 8 + 5},        // unit entry 0
        {8 + 35 * 8 + 5, 1, 50, 50, 8 + 39 * 8 + 5},                    // the last unit entry
        {296 + 4, 1, 1, 1, 328 + 4}, {296 + 45 * 8 + 5, 1, 50, 50, 328 + 39 * 8 + 5},  // research
        {664 + 4, 1, 50, 50, 648 + 4}, {664 + 35 * 8 + 4, 1, 50, 50, 648 + 29 * 8 + 4},  // building values
        {952, 1, 0, 0, 888},        {9716, 1, 0, 0, 10452},
        {9720, 4, 0, 0, 10456},     // the four paces
        {9724, 1, 50, 50, 10460},   {9725, 1, 20, 20, 10461},  {9726, 1, 50, 50, 10462}, {9727, 1, 40, 40, 10463},
        {9728, 1, 1, 1, 10464},     {9729, 1, 1, 1, 10465},    {9730, 1, 0, 0, 10466},
        {9731, 1, 70, 70, 10467},   {9732, 1, 100, 100, 10468}, {9733, 1, 70, 70, 10469}, {9734, 1, 40, 40, 10470},
        {9736, 4, 10, 10, 10472},   {9736 + 16, 4, 15, 15, 10472 + 16}, {9736 + 20, 4, 6, 6, 10472 + 20},
        {9760, 4, 12, 12, 10496},   {9760 + 12, 4, 10, 10, 10496 + 12}, {9760 + 16, 4, 7, 17, 10496 + 16},
        {9760 + 20, 4, 9, 9, 10496 + 20},
    };
    const std::vector<uint8_t> current = bodyOf(defaults(RevisionId::Current));
    const std::vector<uint8_t> earlier = bodyOf(defaults(RevisionId::Earlier));
    // ASSERT, because valueAt reads without a check and the last case ends on the last byte: 9760
    // + 20 + 4 = 9784, and 10496 + 20 + 4 = 10520.
    ASSERT_EQ(current.size(), 9784u);
    ASSERT_EQ(earlier.size(), 10520u);
    for (const Case& c : cases) {
        EXPECT_EQ(valueAt(current, c.at, c.size), c.current) << c.at;
        EXPECT_EQ(valueAt(earlier, c.earlierAt, c.size), c.earlier) << c.earlierAt;
    }
    // Past each table nothing is set: the first byte after the last unit entry is research's code.
    EXPECT_EQ(current[296], 0);
    EXPECT_EQ(earlier[328], 0);

    // The accessors over the same defaults.
    const struct {
        RevisionId revision;
        // The counts are those the offsets above imply. groupMax4 is the one default among the
        // cases that differs between the revisions, 7 against 17.
        int units, research, buildings, groupMax4;
    } tables[] = {{RevisionId::Current, 36, 46, 36, 7}, {RevisionId::Earlier, 40, 40, 30, 17}};
    for (const auto& t : tables) {
        const ai::AiSettings s = defaults(t.revision);
        EXPECT_EQ(s.fileMarker(), -1);
        EXPECT_EQ(s.unitEntryCount(), t.units);
        EXPECT_EQ(s.researchEntryCount(), t.research);
        EXPECT_EQ(s.buildingValueCount(), t.buildings);
        EXPECT_TRUE(s.unitEnabled(t.units - 1));
        EXPECT_EQ(s.researchWeight(t.research - 1), 50);
        EXPECT_EQ(s.buildingValue(t.buildings - 1), 50);
        // Just outside each table: excluded, nothing.
        EXPECT_FALSE(s.unitEnabled(t.units));
        EXPECT_FALSE(s.researchEnabled(-1));
        EXPECT_EQ(s.buildingValue(t.buildings), 0);
        EXPECT_EQ(s.groupSizes(4).max, t.groupMax4);
        EXPECT_EQ(s.groupSizes(0).min, 10);
        // Six maxima of 4 bytes start at 9760, so index 6 would read at 9784, past the end of the
        // body; it gives 0 instead.
        EXPECT_EQ(s.groupSizes(6).max, 0);
        EXPECT_EQ(s.keepGuardWeight(), 100);
        EXPECT_TRUE(s.mayMoveHome());
        EXPECT_EQ(s.upgradePace(), 0);
    }
}

// Each refused case differs from the accepted file in one byte or is cut short, so it shows that
// this one field or length is enough to refuse the file.
TEST_F(AiSettingsTest, OnlyAWholeFileWithEveryHeaderFieldRightIsTaken) {
    const ai::AiSettings file = datakit::demoAggressiveAi(RevisionId::Current);
    const std::vector<uint8_t> whole = datakit::aiSettingsFileBytes(file, "Warlord");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    std::vector<Case> cases = {{"whole", whole, true}};
    // Works on a copy of the good file and replaces a single byte. In the wider numbers that is
    // the low byte: 9784 is 0x2638, so 0x39 at offset 0 makes it 9785.
    const auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = whole;
        bytes[at] = value;
        return bytes;
    };
    cases.push_back({"size 9785", changed(0, 9785 & 0xFF), false});
    cases.push_back({"value at 4 is 49", changed(4, 49), false});
    cases.push_back({"value at 8 is 5", changed(8, 5), false});
    cases.push_back({"value at 12 is 5", changed(12, 5), false});
    cases.push_back({"scalar offset 9717", changed(16, 9717 & 0xFF), false});
    cases.push_back({"magic V1.1", changed(28, '1'), false});
    cases.push_back({"magic without its NUL", changed(29, 'X'), false});
    cases.push_back({"body one byte short", {whole.begin(), whole.end() - 1}, false});
    cases.push_back({"header only", {whole.begin(), whole.begin() + 56}, false});
    cases.push_back({"header cut", {whole.begin(), whole.begin() + 40}, false});
    std::vector<uint8_t> longer = whole;
    // Surplus bytes are allowed and ignored: the record must equal the plain file's body, with
    // none of the 0xEE bytes in it.
    longer.insert(longer.end(), 100, 0xEE);
    cases.push_back({"bytes after the body", longer, true});
    for (const Case& c : cases) {
        const std::string path = writeFile("case.ai", c.bytes);
        // Over a record that is neither the defaults nor the file.
        ai::AiSettings record = defaults(RevisionId::Current);
        datakit::setAiScalar(record, ai::ai_scalar::kWorkerPace, 3);
        // Taken before the read, so that a refusal can be shown to leave every byte as it was. The
        // file one byte short is the hard case: its header is right, and the record still may not
        // end up partly filled.
        const std::vector<uint8_t> before = bodyOf(record);
        EXPECT_EQ(ai::readAiSettings(record, path.c_str()), c.taken) << c.what;
        EXPECT_EQ(bodyOf(record), c.taken ? bodyOf(file) : before) << c.what;
    }
    ai::AiSettings record = defaults(RevisionId::Current);
    EXPECT_FALSE(ai::readAiSettings(record, (install_ / "CustomAI/none.ai").c_str()));
    EXPECT_FALSE(ai::readAiSettings(record, nullptr));
    EXPECT_EQ(bodyOf(record), bodyOf(defaults(RevisionId::Current)));
}

// The revision that counts is the one the record was made for; the test does not set the
// process-wide one. Of the four pairs of writer and reader only the two equal ones are taken, and
// a refused record keeps its own defaults.
TEST_F(AiSettingsTest, EachRevisionRefusesTheOthersFiles) {
    for (const RevisionId writer : {RevisionId::Current, RevisionId::Earlier}) {
        const ai::AiSettings file = datakit::demoCautiousAi(writer);
        const std::string path = writeFile("cautious.ai", datakit::aiSettingsFileBytes(file, "Cautious"));
        for (const RevisionId reader : {RevisionId::Current, RevisionId::Earlier}) {
            ai::AiSettings record = defaults(reader);
            EXPECT_EQ(ai::readAiSettings(record, path.c_str()), writer == reader);
            EXPECT_EQ(bodyOf(record), writer == reader ? bodyOf(file) : bodyOf(defaults(reader)));
        }
    }
    // The earlier file's scalars at its own offsets: defence pace 150, group type 4 at most 17.
    const std::string path = writeFile("old.ai", datakit::aiSettingsFileBytes(datakit::demoCautiousAi(RevisionId::Earlier), "Old"));
    ai::AiSettings record = defaults(RevisionId::Earlier);
    ASSERT_TRUE(ai::readAiSettings(record, path.c_str()));
    EXPECT_EQ(record.defencePace(), 150);
    EXPECT_EQ(record.groupSizes(4).max, 17);
    EXPECT_FALSE(record.mayMoveHome());
    EXPECT_EQ(record.buildingValueCode(0), rules::makeTypeCode("BHTW"));
    EXPECT_EQ(record.buildingValue(0), 140);
}

TEST_F(AiSettingsTest, TheStoreKeepsOneRecordPerSlotAndReReadsItsFile) {
    ai::AiSettingsStore store;
    // getAiSettings makes a record on demand, but -1 and 6 lie outside the slots and get null, so
    // a caller with an unchecked slot must test the result.
    for (const int slot : {-1, 6}) EXPECT_EQ(store.getAiSettings(slot, nullptr), nullptr) << slot;
    // existingAiSettings only looks: it must not make a record, and the refused calls above must
    // not have left one either.
    for (int slot = 0; slot < ai::kAiSettingsSlots; ++slot) EXPECT_EQ(store.existingAiSettings(slot), nullptr) << slot;

    const std::string path = writeFile("Aggressive.ai", datakit::aiSettingsFileBytes(datakit::demoAggressiveAi(RevisionId::Current), "W"));
    ai::AiSettings* first = store.getAiSettings(3, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bodyOf(*first), bodyOf(defaults(RevisionId::Current)));
    // A slot's record is filled in place, so the pointer from the first call still holds and now
    // shows the file's values.
    ai::AiSettings* second = store.getAiSettings(3, path.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->unitPace(), 160);
    // Asked again with the path: the file is read again over whatever the record holds.
    datakit::setAiScalar(*first, ai::ai_scalar::kUnitPace, 1);
    EXPECT_EQ(store.getAiSettings(3, path.c_str()), first);
    EXPECT_EQ(first->unitPace(), 160);
    // A missing file leaves the record as it is.
    EXPECT_EQ(store.getAiSettings(3, (install_ / "CustomAI/gone.ai").c_str())->unitPace(), 160);
    EXPECT_EQ(store.existingAiSettings(2), nullptr);
    store.freeAiSettings();
    EXPECT_EQ(store.existingAiSettings(3), nullptr);
    // A new record for the slot starts from the defaults again.
    EXPECT_EQ(store.getAiSettings(3, nullptr)->unitPace(), 0);
}

TEST_F(AiSettingsTest, AFileOfDefaultsWithMarkerMinusOneIsLikeNoFile) {
    const std::string path = writeFile("plain.ai", datakit::aiSettingsFileBytes(defaults(RevisionId::Current), "Plain"));
    // Two stores, because slot 0 of a single one would hand out the same record twice and compare
    // it with itself.
    ai::AiSettingsStore withFile, without;
    const ai::AiSettings* read = withFile.getAiSettings(0, path.c_str());
    const ai::AiSettings* none = without.getAiSettings(0, nullptr);
    EXPECT_EQ(read->fileMarker(), -1);
    EXPECT_EQ(read->upgradePace(), 0);
    EXPECT_EQ(bodyOf(*read), bodyOf(*none));
}

TEST_F(AiSettingsTest, APersonalityNameFindsOnlyABareFileInCustomAi) {
    writeFile("Aggressive.ai", {});
    // 31 characters is the longest name a 32-byte field can hold with its terminator. The files
    // are empty because finding a personality depends on its name and place, not on its contents.
    const std::string thirtyOne(31, 'L');
    writeFile(thirtyOne, {});
    install_.write("Secret.ai", "");  // beside the folder, not in it
    // Only a bare name counts, in upper or lower case. A name with a folder or drive part is
    // refused even where the file it leads to exists, and so is one with a tab in it.
    const struct {
        std::string field;  // the 32-byte field's text
        const char* found;  // the bare name found, or null
    } cases[] = {
        {"Aggressive.ai", "Aggressive.ai"},
        {"aggressive.AI", "Aggressive.ai"},
        {"", nullptr},
        {"Missing.ai", nullptr},
        {"..\\Secret.ai", nullptr},
        {"../Secret.ai", nullptr},
        {"CustomAI\\Aggressive.ai", nullptr},
        {"C:Aggressive.ai", nullptr},
        {"Aggressive.ai\tx", nullptr},
    };
    for (const auto& c : cases) {
        char field[32] = {};
        std::memcpy(field, c.field.data(), std::min(c.field.size(), sizeof field));
        const std::string path = ai::locatePersonality(field, sizeof field);
        if (!c.found) {
            EXPECT_EQ(path, "") << c.field;
            continue;
        }
        ASSERT_FALSE(path.empty()) << c.field;
        EXPECT_TRUE(platform::equalsNoCase(core::stripFolder(path.c_str()), c.found)) << path;
    }
    // A field without a terminator is read only up to its last byte but one.
    char full[32];
    std::memset(full, 'L', sizeof full);
    const std::string path = ai::locatePersonality(full, sizeof full);
    ASSERT_FALSE(path.empty());
    // The 32 letters come out as 31, the name of the file written above. Had the last byte been
    // read as text too, no file would have matched.
    EXPECT_EQ(std::string(core::stripFolder(path.c_str())), thirtyOne);
    EXPECT_EQ(ai::locatePersonality(nullptr, 32), "");
}

TEST_F(AiSettingsTest, ListsShowTheNamesTableTextElseTheHeadersCutNameElseTheBaseName) {
    const std::string names = install_.write("Names35.cfg", "[CAI_AGGRESSIVE] Aggressive\r\n");
    ASSERT_TRUE(rules::loadDisplayNamesFrom(names));
    ASSERT_TRUE(datakit::writeDemoAiSettings(install_.path()));
    const ai::AiSettings body = defaults(RevisionId::Current);
    datakit::AiSettingsHeader longName = datakit::aiSettingsHeader(RevisionId::Current, std::string(22, 'Q'));
    longName.race = 3;
    writeFile("Long.ai", datakit::aiSettingsFileBytes(longName, body.body()));
    writeFile("Nameless.ai", datakit::aiSettingsFileBytes(body, ""));
    // 30 bytes are less than the 56-byte header, so no name can be taken from the file and its
    // base name is shown.
    writeFile("Stub.ai", std::vector<uint8_t>(30, 'S'));
    const struct {
        const char* file;
        std::string shown;
    } cases[] = {{datakit::kDemoAggressiveAiFile, "Aggressive"},
                 {datakit::kDemoCautiousAiFile, datakit::kDemoCautiousAiHeaderName},
                 {"Long.ai", std::string(21, 'Q')},
                 {"Nameless.ai", "Nameless"},
                 {"Stub.ai", "Stub"}};
    for (const auto& c : cases) {
        // The length includes the terminator because the last byte of a field is not read as text;
        // with strlen alone, Long.ai would be looked up as Long.a.
        const std::string path = ai::locatePersonality(c.file, std::strlen(c.file) + 1);
        ASSERT_FALSE(path.empty()) << c.file;
        EXPECT_EQ(ai::aiFileDisplayName(path.c_str()), c.shown) << c.file;
    }
    ai::AiFileHead head;
    ASSERT_TRUE(ai::readAiFileHead((install_ / "CustomAI/Long.ai").c_str(), head));
    EXPECT_EQ(head.race, 3);
    EXPECT_EQ(std::string(head.displayName), std::string(21, 'Q'));
    EXPECT_FALSE(ai::readAiFileHead((install_ / "CustomAI/Stub.ai").c_str(), head));
    // The demo's personalities are whole files of the current revision.
    ai::AiSettingsStore store;
    const ai::AiSettings* aggressive = store.getAiSettings(1, (install_ / "CustomAI/Aggressive.ai").c_str());
    EXPECT_EQ(bodyOf(*aggressive), bodyOf(datakit::demoAggressiveAi(RevisionId::Current)));
    // The defaults carry marker -1, so another value shows that the record came from the file.
    EXPECT_NE(aggressive->fileMarker(), -1);
}

}  // namespace
