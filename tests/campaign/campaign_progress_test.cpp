// The campaign progress file's bytes, what reading mends and skips, failing writes, the journal's
// appended entries and the start of a new campaign.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_journal.h"
#include "campaign/campaign_progress.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "core/xml_reader.h"
#include "datakit/archive_writer.h"
#include "datakit/campaign_progress_writer.h"
#include "datakit/mercenaries_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"
#include "support/revision_scope.h"
#include "support/file_permissions.h"
#include "support/temp_folder.h"

namespace {

using namespace campaign;
using Bytes = std::vector<uint8_t>;

using testsupport::RevisionScope;

// A campaign "Arlen" whose saved-games folder, settings and language folder are the test's; the
// data: the start location, "LOC_FORD" with two variables, three globals, a battle, an ambush.
class CampaignProgress : public ::testing::Test {
protected:
    // The paths are copied first and then pointed at folders of the test's own, before the
    // campaign is reset and named. The locations, variables and actions are filled in directly,
    // with no data file read.
    void SetUp() override {
        savedPaths = core::folderPaths();
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", user.path().c_str());
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", install.path().c_str());
        platform::setConfigFolderOverride(config.path());
        resetCampaign();
        setCampaignName("Arlen");
        Campaign& c = campaignState();
        c.locationCount = 2;
        copyField(c.locations[0].code, "LOC_GREYHOLM");
        copyField(c.locations[1].code, "LOC_FORD");
        c.locations[1].variableCount = 2;
        copyField(c.locations[1].variables[0].name, "bridge");
        copyField(c.locations[1].variables[1].name, "toll");
        c.globalCount = 3;
        for (int i = 0; i < 3; ++i) copyField(c.globals[i].name, ("g" + std::to_string(i)).c_str());
        c.actionCount = 1;
        copyField(c.actions[0].code, "ACT_BATTLE");
        c.actions[0].type = kActionBattle;
        c.ambushCount = 1;
        copyField(c.ambushes[0].code, "AMB_WOLVES");
    }
    // The mercenary table is shared by the process and one test fills it, so it is cleared here
    // for the sake of the others.
    void TearDown() override {
        resetCampaign();
        rules::mercenaryTable().clearMercenaryTable();
        platform::setConfigFolderOverride("");
        core::folderPaths() = savedPaths;
    }

    static void decode(const Bytes& bytes) { decodeCampaignProgress(bytes.data(), bytes.size()); }
    static Bytes fileBytes(const std::string& path) {
        std::vector<unsigned char> bytes;
        platform::readWholeFile(path, bytes);
        return bytes;
    }
    // The campaign's folder is made first, since a test may write a journal before anything was
    // saved there. A failed ASSERT leaves just this helper, although the test still counts as
    // failed.
    static void writeFile(const std::string& path, const std::string& text) {
        ASSERT_TRUE(makeCampaignFolder());
        ASSERT_TRUE(platform::writeFileAtomically(path, text.data(), text.size()));
    }
    static std::string fileText(const std::string& path) {
        const Bytes bytes = fileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    testsupport::TempFolder user, install, config;
    core::FolderPaths savedPaths;
};

TEST_F(CampaignProgress, WritesTheBlockAndOneRecordPerVariableAndShownLocationAndReadsThemBack) {
    Campaign& c = campaignState();
    c.currentLocation = 1;
    copyField(c.currentLocationCode, "LOC_FORD");
    c.day = 412;
    // The ratings run from -20 to 37 and no two are alike, so a lost sign or a shift by one race
    // would show.
    for (int r = 0; r < kCampaignRaces; ++r) c.diplomacy[r] = static_cast<int16_t>(r * 3 - 20);
    c.crowns = 12345;
    c.bonusOwned[4] = 1;
    c.options = {2, 0, 1, 3};
    c.companions[1] = -1;
    for (int i = 0; i < 4; ++i) c.diceWords[i] = 1000 + i;
    c.pending.kind = kPendingAction;
    copyField(c.pending.code, "ACT_BATTLE");
    copyField(c.pending.locationCode, "LOC_FORD");
    for (int i = 0; i < 3; ++i) c.globals[i].value = 10 + i;
    c.locations[1].variables[0].value = -4;
    c.locations[1].variables[1].value = 99;
    c.locations[1].shown = 1;

    // The expected bytes come from a separate writer. Comparing with them checks the layout
    // itself, whereas a round trip through the campaign's own code could hide an error made in
    // both directions.
    datakit::ProgressValues v;
    v.currentLocation = 1;
    v.currentLocationCode = "LOC_FORD";
    v.day = 412;
    for (int r = 0; r < kCampaignRaces; ++r) v.diplomacy[static_cast<size_t>(r)] = static_cast<int16_t>(r * 3 - 20);
    v.crowns = 12345;
    v.bonusOwned[4] = 1;
    v.options = {2, 0, 1, 3};
    v.diceWords = {1000, 1001, 1002, 1003};
    v.pendingActionCode = "ACT_BATTLE";
    v.pendingLocationCode = "LOC_FORD";
    for (int16_t i = 0; i < 3; ++i)
        v.records.push_back(datakit::progressVariable(true, -1, i, "", "g" + std::to_string(i), 10 + i));
    // The records follow in a fixed order: the globals, then the variables of the location, then
    // the shown locations. Only LOC_FORD was marked shown, so there is one record of that kind.
    v.records.push_back(datakit::progressVariable(false, 1, 0, "LOC_FORD", "bridge", -4));
    v.records.push_back(datakit::progressVariable(false, 1, 1, "LOC_FORD", "toll", 99));
    v.records.push_back(datakit::progressShown("LOC_FORD"));
    const Bytes expected = datakit::campaignProgressBytes(v);
    ASSERT_EQ(expected.size(), 673u);  // 232 + 3 x 80 + 2 x 80 + 37 + 4

    EXPECT_EQ(encodeCampaignProgress(), expected);
    ASSERT_TRUE(saveCampaignProgress());
    EXPECT_EQ(campaignProgressPath(), std::string(core::savedGamesFolder()) + "\\Arlen\\Arlen.campaign");
    EXPECT_EQ(fileBytes(campaignProgressPath()), expected);

    // Everything the file holds is forgotten, then read back.
    c.currentLocation = -1;
    // Values are wiped but the codes and names of locations, actions and variables stay, because
    // the codes and names in the file are matched against them on reading.
    c.currentLocationCode[0] = 0;
    c.day = c.crowns = 0;
    std::memset(c.diplomacy, 0, sizeof c.diplomacy);
    std::memset(c.bonusOwned, 0, sizeof c.bonusOwned);
    c.options = {};
    c.diceWords[0] = -1;
    c.pending = {};
    for (auto& g : c.globals) g.value = 0;
    for (auto& var : c.locations[1].variables) var.value = 0;
    c.locations[1].shown = 0;
    EXPECT_TRUE(loadCampaignProgress());
    EXPECT_EQ(encodeCampaignProgress(), expected);
    // Index and location were cleared with the rest and are found again from the codes: ACT_BATTLE
    // is action 0 and LOC_FORD location 1.
    EXPECT_EQ(c.pending.index, 0);
    EXPECT_EQ(c.pending.location, 1);
}

TEST_F(CampaignProgress, EarlierRevisionBlockHoldsSixteenRatings) {
    RevisionScope earlier(core::RevisionId::Earlier);
    datakit::ProgressValues v;
    v.earlier = true;
    v.currentLocation = 1;
    v.currentLocationCode = "LOC_FORD";
    for (int r = 0; r < 16; ++r) v.diplomacy[static_cast<size_t>(r)] = static_cast<int16_t>(r + 1);
    v.crowns = 777;
    v.options = {0, 2, 0, 1};
    v.pendingKind = kPendingAmbush;
    v.pendingAmbushCode = "AMB_WOLVES";
    v.pendingActionCode = "LOC_GREYHOLM";  // a journey's battle: its destination
    const Bytes bytes = datakit::campaignProgressBytes(v);
    // Sixteen ratings of two bytes instead of twenty make the block 8 bytes shorter, 224 against
    // 232. The 4 bytes more are the end tag, as there are no records.
    ASSERT_EQ(bytes.size(), 224u + 4u);

    decode(bytes);
    const Campaign& c = campaignState();
    EXPECT_EQ(c.currentLocation, 1);
    // Race 15 is the last one read. Slot 16 must stay 0 and not pick up bytes of the next field,
    // and the right crowns show that reading went on at the proper place.
    EXPECT_EQ(c.diplomacy[15], 16);
    EXPECT_EQ(c.diplomacy[16], 0);
    EXPECT_EQ(c.crowns, 777);
    EXPECT_EQ(c.options.difficulty, 2);
    EXPECT_EQ(c.options.resolution, 1);
    EXPECT_EQ(c.pending.kind, kPendingAmbush);
    EXPECT_EQ(c.pending.index, 0);
    EXPECT_STREQ(c.pending.code, "AMB_WOLVES");
    EXPECT_EQ(c.pending.to, 0) << "the journey goes on to its destination after the battle";
    EXPECT_EQ(c.pending.from, 1) << "or back to where the hero waits";
    // Only the block is compared. The campaign has globals and location variables of its own, so
    // the written file carries records that the bytes read here don't have.
    const Bytes written = encodeCampaignProgress();
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 224), Bytes(bytes.begin(), bytes.begin() + 224));
}

// Renamed variables and unknown places are dropped, an unknown tag is passed over, and a record
// cut by the end of the file is not applied.
TEST_F(CampaignProgress, ReadingSkipsWhatTheDataNoLongerHasAndStopsAtTheFilesEnd) {
    datakit::ProgressValues v;
    v.currentLocationCode = "LOC_FORD";
    // The good records stand between the bad ones, so g1, toll and the shown mark also prove that
    // reading goes on after a renamed global, an unknown tag, a vanished location and a vanished
    // variable.
    v.records = {datakit::progressVariable(true, -1, 0, "", "g0_renamed", 5),
                 {"XXXX", {}},
                 datakit::progressVariable(true, -1, 1, "", "g1", 7),
                 datakit::progressVariable(false, 5, 0, "LOC_GONE", "bridge", 8),
                 datakit::progressVariable(false, 1, 9, "LOC_FORD", "gone", 8),
                 datakit::progressVariable(false, 1, 1, "LOC_FORD", "toll", 3),
                 datakit::progressShown("LOC_FORD")};
    // Without the end tag the reader is still looking for records when it comes to the cut one
    // appended below.
    v.endTag = false;
    Bytes bytes = datakit::campaignProgressBytes(v);
    const Bytes cut = datakit::progressVariable(true, -1, 2, "", "g2", 9).body;
    // The body holds no tag, so the tag is put in by hand. One byte is then left off the body,
    // enough to keep the value 9 from being applied to g2.
    bytes.insert(bytes.end(), {'C', 'C', 'V', 'A'});
    bytes.insert(bytes.end(), cut.begin(), cut.end() - 1);

    decode(bytes);
    const Campaign& c = campaignState();
    EXPECT_EQ(c.globals[0].value, 0);
    EXPECT_EQ(c.globals[1].value, 7);
    EXPECT_EQ(c.globals[2].value, 0);
    EXPECT_EQ(c.locations[1].variables[0].value, 0);
    EXPECT_EQ(c.locations[1].variables[1].value, 3);
    EXPECT_EQ(c.locations[1].shown, 1);
}

TEST_F(CampaignProgress, ReadingMendsFieldsOutsideTheirRanges) {
    const std::string xml = datakit::mercenariesXml({{"Band A", 1, 1, 0, 0, {}}, {"Band B", 1, 1, 0, 0, {}}});
    const std::string mercenaries = install.write("Mercenaries.xml", xml);
    rules::mercenaryTable().readMercenariesFile(mercenaries.c_str());
    // The table holds one entry more than the two bands in the file, so the valid numbers end at
    // 2. Companion 2 is therefore kept below, while 5 becomes -1.
    ASSERT_EQ(rules::mercenaryTable().count(), 3);
    // A resolution out of range falls back to this selected one. The value 2 differs from the 1
    // that the other three options fall back to, so the two sources can't be mixed up.
    core::preferences().resolutionSelected = 2;

    datakit::ProgressValues v;
    v.currentLocationCode = std::string(34, 'L');  // unterminated: no such location
    v.day = -5;
    // Values just outside the ranges, with the difficulty below and the others above: 3, -1, 2 and
    // 4 are read as 1, 1, 1 and the selected resolution 2.
    v.options = {3, -1, 2, 4};
    v.companions = {5, 2};
    v.pendingKind = 7;
    v.pendingActionCode = std::string(32, 'A');
    v.pendingLocationCode = "LOC_FORD";
    v.pendingAmbushCode = std::string(35, 'B');
    // The overlong texts match no location or variable of the campaign, so neither record has
    // anything to apply to.
    v.records = {datakit::progressVariable(false, 1, 0, std::string(32, 'C'), std::string(34, 'N'), 1),
                 datakit::progressShown(std::string(32, 'S'))};
    decode(datakit::campaignProgressBytes(v));

    const Campaign& c = campaignState();
    // An unknown location puts the hero at the start, which is also marked as shown. The code is
    // replaced along with the index, so the two agree.
    EXPECT_EQ(c.currentLocation, 0);
    EXPECT_STREQ(c.currentLocationCode, "LOC_GREYHOLM");
    EXPECT_EQ(c.locations[0].shown, 1);
    EXPECT_EQ(c.day, 0);
    EXPECT_EQ(c.options.scrollSpeed, 1);
    EXPECT_EQ(c.options.difficulty, 1);
    EXPECT_EQ(c.options.dialogSounds, 1);
    EXPECT_EQ(c.options.resolution, 2);
    EXPECT_EQ(c.companions[0], -1);
    EXPECT_EQ(c.companions[1], 2);
    // Kind 7 is no kind of pending event, so the whole entry is dropped. Even the location goes to
    // -1, although its code LOC_FORD exists.
    EXPECT_EQ(c.pending.index, -1);
    EXPECT_EQ(c.pending.location, -1);
    EXPECT_STREQ(c.pending.code, "");

    // A file shorter than the block leaves the state and puts the hero at the start.
    resetCampaign();
    // The reset took the locations away, so the start has to be entered again for the hero to be
    // put there.
    campaignState().locationCount = 1;
    copyField(campaignState().locations[0].code, "LOC_GREYHOLM");
    Bytes shortFile = datakit::campaignProgressBytes({});
    shortFile.resize(100);
    decode(shortFile);
    // The reference is to the one shared state, so it also sees what was reset and decoded after
    // it was taken.
    EXPECT_EQ(c.currentLocation, 0);
    EXPECT_EQ(c.companions[0], -1);
}

TEST_F(CampaignProgress, FailingWriteKeepsTheOldFile) {
    campaignState().crowns = 10;
    ASSERT_TRUE(saveCampaignProgress());
    const Bytes before = fileBytes(campaignProgressPath());
    // The call to chmod goes straight to the system, so the campaign's path with its backslashes
    // is first turned into a path the system understands.
    const std::string folder = platform::resolvePath(std::string(core::savedGamesFolder()) + "\\Arlen");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    {
        // A privileged thread passes over permission bits, and the write would then succeed. The
        // test counts only where the bits are known to bind.
        testsupport::ScopedPermissionChecks checks;
        if (!checks.active()) GTEST_SKIP() << "permissions cannot bind this thread";
        // A different amount, so that a file written after all would differ from the bytes kept
        // before.
        campaignState().crowns = 20;
        EXPECT_FALSE(saveCampaignProgress());
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(fileBytes(campaignProgressPath()), before);
}

TEST_F(CampaignProgress, AppendedEntriesAreEscapedAndReadBackAsXml) {
    Campaign& c = campaignState();
    BattlePart& battle = c.actions[0].battle;
    battle.victory.important = 1;
    copyField(battle.victory.paragraphs[0], "a < b & \"c\"");
    copyField(battle.victory.paragraphs[1], "the ford is ours");
    copyField(battle.victory.paragraphs[3], "never written: the third is empty");
    battle.rewardCount = 2;
    battle.rewards[0].type = kRewardCrowns;
    // The video stands second, behind a crowns reward, so finding it means looking through the
    // rewards and not just at the first. Its file name is kept in the reward's variable field.
    battle.rewards[1].type = kRewardVideo;
    copyField(battle.rewards[1].variable, "Ford.bik");
    CampaignAmbush& ambush = c.ambushes[0];
    copyField(ambush.defeat.paragraphs[0], "wolves");
    ambush.rewardCount = 1;
    ambush.rewards[0].type = kRewardVideo;
    copyField(ambush.rewards[0].variable, "..\\Ford.bik");  // not a bare name: no cut scene

    writeFile(campaignJournalPath(), datakit::journalFileText({{false, "", "Day 1", {"begun"}}}));
    // The arguments are the record's index, the answer and whether it is an ambush. This call
    // writes the victory of battle 0, the next one the defeat of ambush 0.
    ASSERT_TRUE(appendJournalEntry(0, 1, false));
    ASSERT_TRUE(appendJournalEntry(0, 0, true));
    const std::string text = fileText(campaignJournalPath());
    EXPECT_NE(text.find("\t\t<Paragraph>a &lt; b &amp; &quot;c&quot;</Paragraph>\r\n"), std::string::npos);
    // The 12 characters are the line break and the closing tag. The file must end exactly there,
    // without a further line break, for the next entry to be accepted.
    EXPECT_EQ(text.substr(text.size() - 12), "\r\n</Journal>");

    core::XmlReader reader;
    ASSERT_TRUE(reader.setXmlFile(campaignJournalPath().c_str()));
    ASSERT_TRUE(reader.loadXmlFile());
    core::XmlNode* journal = reader.findXmlElement("Journal");
    ASSERT_NE(journal, nullptr);
    struct Read {
        std::string important, video;
        std::vector<std::string> paragraphs;
    };
    std::vector<Read> entries;
    // The reader remembers one search at a time, and nextXmlChildNamed carries on the latest.
    // Looking for paragraphs inside this loop would lose the place among the entries, so this pass
    // reads just the attributes.
    for (core::XmlNode* e = reader.firstXmlChildNamed(journal, "Entry"); e; e = reader.nextXmlChildNamed()) {
        const char* video = reader.getXmlAttribute(e, "video");
        entries.push_back({reader.getXmlAttribute(e, "important"), video ? video : "", {}});
    }
    ASSERT_EQ(entries.size(), 3u);
    // Starts at 1, as entry 0 is the one written before the appends. Each round finds its entry
    // afresh by stepping i times from the first, because the paragraph search of the round before
    // has replaced the search for entries.
    for (size_t i = 1; i < 3; ++i) {
        core::XmlNode* e = reader.firstXmlChildNamed(journal, "Entry");
        for (size_t k = 0; k < i; ++k) e = reader.nextXmlChildNamed();
        for (core::XmlNode* p = reader.firstXmlChildNamed(e, "Paragraph"); p; p = reader.nextXmlChildNamed())
            entries[i].paragraphs.push_back(reader.getXmlText(p) ? reader.getXmlText(p) : "");
    }
    EXPECT_EQ(entries[1].important, "yes");
    EXPECT_EQ(entries[1].video, "Ford.bik");
    // The parsed text has the plain characters again, although the file holds them as entities.
    // The fourth paragraph is missing, since writing ended at the empty third.
    EXPECT_EQ(entries[1].paragraphs, (std::vector<std::string>{"a < b & \"c\"", "the ford is ours"}));
    EXPECT_EQ(entries[2].important, "no");
    EXPECT_EQ(entries[2].video, "");
    EXPECT_EQ(entries[2].paragraphs, std::vector<std::string>{"wolves"});
}

TEST_F(CampaignProgress, AppendLeavesJournalsItCannotEndAlone) {
    // Gives the victory one paragraph, so there is something to write and the refusals below are
    // due to the journal.
    campaignState().actions[0].battle.victory.paragraphs[0][0] = 'x';
    // Three endings that an entry can't be put before: a closing tag cut short, one followed by a
    // line break, and none at all. The file must stay the same to the last byte.
    for (const std::string& journal : {std::string("</Journal"), std::string("<Journal>\r\n</Journal>\r\n"),
                                       std::string("<Journal>\r\n")}) {
        SCOPED_TRACE(journal);
        writeFile(campaignJournalPath(), journal);
        EXPECT_FALSE(appendJournalEntry(0, 1, false));
        EXPECT_EQ(fileText(campaignJournalPath()), journal);
    }
    // Records without a block for the answer.
    writeFile(campaignJournalPath(), datakit::journalFileText({}));
    // The journal is sound now and the record is what fails: a message action has no victory,
    // action 1 is past the single action, and an ambush has no answer 2.
    campaignState().actions[0].type = kActionMessage;
    EXPECT_FALSE(appendJournalEntry(0, 1, false));
    EXPECT_FALSE(appendJournalEntry(1, 1, false));
    EXPECT_FALSE(appendJournalEntry(0, 2, true));
    EXPECT_EQ(fileText(campaignJournalPath()), datakit::journalFileText({}));
}

// The archive the data loader reads, holding the locations given; the same locations are set
// directly for a loader that reads nothing.
class NewCampaign : public CampaignProgress {
protected:
    void prepare(const char* location, int heroRace) {
        // One test calls this four times over the same install folder, so creating the folder must
        // also succeed when it is already there.
        ASSERT_TRUE(platform::createFolder(install.path() + "/English"));
        const std::string loc = std::string("<Location code=\"") + location + "\"><Name>Start</Name></Location>";
        for (const char* archive : {"/English/Campaign35.xcr", "/English/Campaign.xcr"})
            ASSERT_TRUE(datakit::writeArchive(install.path() + archive, {datakit::archiveTextEntry("Start.loc", loc)}));
        ASSERT_TRUE(datakit::writeJournalTemplate(install.path()));
        resetCampaign();
        setCampaignName("Arlen");
        campaignState().locationCount = 1;
        copyField(campaignState().locations[0].code, location);
        // The hero's race chooses the row of ratings a new campaign starts with.
        rules::currentHero().setRace(static_cast<int16_t>(heroRace));
    }
    void SetUp() override {
        CampaignProgress::SetUp();
        // Set after the base class has saved the paths, so the temporary folder is restored with
        // the others, and before the archive manager is started.
        std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", temp.path().c_str());
        ASSERT_TRUE(archives.initArchiveManager());
        savedArchives = core::appGlobals().archives;
        core::appGlobals().archives = &archives;
    }
    void TearDown() override {
        // The former archives come back before this fixture's own manager is destroyed, so the
        // shared pointer doesn't outlive what it points to.
        core::appGlobals().archives = savedArchives;
        rules::currentHero().setRace(0);
        CampaignProgress::TearDown();
    }
    // The working folder is the install folder. That folder belongs to the base class and is
    // therefore built before this member uses its path.
    testsupport::ScopedWorkingFolder working{install.path()};
    testsupport::TempFolder temp;
    core::ArchiveManager archives;
    core::ArchiveManager* savedArchives = nullptr;
};

TEST_F(NewCampaign, StartsWithTheTemplateJournalTheRacesRatingsAndNewOptions) {
    // The rows have twenty ratings in both revisions. For race 0 the earlier one has the same
    // first sixteen and zeros in the last four. Race 19 lies beyond its sixteen races and gets a
    // row of zeros.
    struct Case {
        core::RevisionId revision;
        int race;
        std::vector<int16_t> row;
    } cases[] = {
        {core::RevisionId::Current, 0, {20, 10, -10, 0, 0, -1, 7, 4, -5, 0, -1, -5, 4, -1, 0, 0, -1, -5, 0, 0}},
        {core::RevisionId::Current, 19, {0, -20, 3, 5, 10, 7, -2, -1, 0, -5, -5, 1, 0, 3, 0, 4, 2, 0, -10, 20}},
        {core::RevisionId::Earlier, 0, {20, 10, -10, 0, 0, -1, 7, 4, -5, 0, -1, -5, 4, -1, 0, 0, 0, 0, 0, 0}},
        {core::RevisionId::Earlier, 19, std::vector<int16_t>(20, 0)},
    };
    // Differs from the 1 given to the other three options, which shows that a new campaign takes
    // its resolution from the preferences.
    core::preferences().resolutionSelected = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.race);
        // Must stand before the data is prepared and the campaign started, as both are to run
        // under this revision. It ends with the round.
        RevisionScope revision(k.revision);
        prepare("LOC_GREYHOLM", k.race);
        // A journal left without its progress file is replaced.
        writeFile(campaignJournalPath(), "<Journal>old</Journal>");
        ASSERT_TRUE(startNewCampaign());
        EXPECT_EQ(fileText(campaignJournalPath()), datakit::journalTemplateText());
        EXPECT_TRUE(campaignProgressExists());
        const Campaign& c = campaignState();
        EXPECT_EQ(std::vector<int16_t>(c.diplomacy, c.diplomacy + kCampaignRaces), k.row);
        EXPECT_EQ(c.options.scrollSpeed, 1);
        EXPECT_EQ(c.options.difficulty, 1);
        EXPECT_EQ(c.options.dialogSounds, 1);
        EXPECT_EQ(c.options.resolution, core::preferences().resolutionSelected);
        EXPECT_STREQ(c.name, "Arlen");
        // Removes the progress file too, so that the next round again begins with a journal alone.
        deleteCampaignFiles();
        EXPECT_FALSE(platform::fileExists(campaignJournalPath()));
    }
}

TEST_F(NewCampaign, WithoutTheStartLocationAnswersFalse) {
    prepare("LOC_ELSEWHERE", 0);
    EXPECT_FALSE(startNewCampaign());
    // The hero is placed nowhere when the start is missing: the location stays at -1 and doesn't
    // fall to the one location there is.
    EXPECT_EQ(campaignState().currentLocation, -1);
}

}  // namespace
