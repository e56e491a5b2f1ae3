// The demo set's campaign from the start of a new campaign through a won battle to a fresh load of
// its files: the progress and journal written, the start location and its neighbours shown, the
// battle's crowns, journal entry and day, and the same state read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "core/xml_reader.h"
#include "datakit/demo_campaign.h"
#include "datakit/demo_set.h"
#include "datakit/demo_triggers.h"
#include "campaign/trigger_table.h"
#include "frontend/campaign_services.h"
#include "frontend/scenario_file.h"
#include "frontend/setup_room.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"

namespace {

using namespace campaign;

// Runs the campaign code against real files: a fixture writes the demo set into temporary folders,
// points the global folder paths, archives and hooks at them, and puts them back afterwards. The
// tests name the campaign before loading it, then look at the shared campaign state and at what
// lies on disk. This list is filled by the cut scene hook and stands outside the fixture, so the
// hook's lambda can reach it without a capture.
std::vector<std::string> cutScenes;

// Counts from the file on disk, not from campaign state. A journal that can't be read gives -1,
// which keeps it apart from a readable one with 0 entries.
int journalEntries() {
    core::XmlReader reader;
    if (!reader.setXmlFile(campaignJournalPath().c_str()) || !reader.loadXmlFile()) return -1;
    core::XmlNode* journal = reader.findXmlElement("Journal");
    return journal ? reader.countXmlChildrenNamed(journal, "Entry") : -1;
}

class DemoCampaign : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first ASSERT, because TearDown runs even when SetUp stops early and
        // would otherwise put back empty paths.
        saved_ = core::folderPaths();
        ASSERT_TRUE(datakit::writeDemoSet(install_.path()));
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", install_.path().c_str());
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", user_.path().c_str());
        std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", temp_.path().c_str());
        platform::setConfigFolderOverride(config_.path());
        ASSERT_TRUE(archives_.initArchiveManager());
        savedArchives_ = core::appGlobals().archives;
        core::appGlobals().archives = &archives_;
        rules::currentHero().clear();
        rules::currentHero().setName("Aldric");
        rules::currentHero().setRace(0);
        rules::currentHero().setLevel(1);
        cutScenes.clear();
        campaignHooks() = CampaignHooks{};
        // Goes in after the hooks are cleared and before the services are installed; the intro
        // expected in the first test is recorded only if that installation leaves this hook in
        // place.
        campaignHooks().playCutScene = [](const char* name) { cutScenes.emplace_back(name); };
        frontend::installCampaignServices();
        resetCampaign();
    }
    void TearDown() override {
        campaignHooks() = CampaignHooks{};
        resetCampaign();
        rules::currentHero().clear();
        // The global pointer must let go of archives_ here, since the member is destroyed with the
        // fixture right after.
        core::appGlobals().archives = savedArchives_;
        platform::setConfigFolderOverride("");
        core::folderPaths() = saved_;
    }

    // Looks a location up by its code. A value-returning function can't use ASSERT, so an unknown
    // code is reported by name and the negative index still goes back to the caller.
    static int at(const char* code) {
        const int i = findLocation(code);
        EXPECT_GE(i, 0) << code;
        return i;
    }

    // Members are built in the order declared, so install_ has to come before working_, which
    // takes its path; destruction runs in reverse and ends working_ while that folder still
    // exists.
    testsupport::TempFolder install_, user_, temp_, config_;
    testsupport::ScopedWorkingFolder working_{install_.path()};
    core::FolderPaths saved_;
    core::ArchiveManager archives_;
    core::ArchiveManager* savedArchives_ = nullptr;
};

TEST_F(DemoCampaign, ANewCampaignsWonBattleIsReadBackFromItsFiles) {
    setCampaignName("Aldric");
    // No campaign of this name exists yet, so this load starts one and plays the intro. The
    // identical call further down finds the files and plays nothing.
    ASSERT_TRUE(loadCampaign(true));
    EXPECT_EQ(cutScenes, std::vector<std::string>{"Intro.bik"});
    ASSERT_TRUE(campaignProgressExists());
    // This reference is held across resetCampaign and the second load, so the later checks rely on
    // both changing this object in place.
    Campaign& c = campaignState();
    EXPECT_EQ(c.locationCount, datakit::kDemoLocationCount);
    EXPECT_EQ(c.currentLocation, at(datakit::kDemoGreyholm));
    EXPECT_TRUE(isLocationShown(at(datakit::kDemoAshford)));
    EXPECT_TRUE(isLocationShown(at(datakit::kDemoSalthaven))) << "a sea route's end is a neighbour too";
    EXPECT_FALSE(isLocationShown(at(datakit::kDemoMirewatch)));
    EXPECT_FALSE(isLocationShown(at(datakit::kDemoStonegate)));
    EXPECT_EQ(core::preferences().campaignDifficulty, c.options.difficulty);
    // Later checks compare with this count, because starting a campaign may already have written
    // entries. Without the check below, an unreadable journal (-1) followed by an empty one (0)
    // would pass as one entry added.
    const int entriesAtStart = journalEntries();
    ASSERT_GE(entriesAtStart, 0);

    // The battle's scenario is read through the front end for its rating.
    const int battle = findActionByCode(datakit::kDemoBattleAction);
    ASSERT_GE(battle, 0);
    bool active[8];
    ASSERT_TRUE(frontend::readCampaignBattleScenario(datakit::kDemoBattleScenario, active));
    EXPECT_TRUE(active[0] && active[1]);
    EXPECT_STREQ(frontend::setupRoom().scenarioName, datakit::kDemoBattleScenario);
    EXPECT_FALSE(frontend::readCampaignBattleScenario("..\\Mirewatch", active)) << "only a bare file name";
    EXPECT_GE(rateCampaignBattle(c.actions[battle], 0), 0);

    // Travel to Mirewatch and win its battle.
    setCurrentLocation(at(datakit::kDemoMirewatch), true);
    // Taken after the journey, so the differences below measure the battle alone.
    const int32_t crowns = c.crowns;
    const int32_t day = c.day;
    // Stands in for a fought battle: the pending record is filled by hand, with action and
    // location each given both as index and as code. The two must agree, which is why the journey
    // to Mirewatch comes first.
    c.pending = PendingBattle{};
    c.pending.kind = kPendingAction;
    c.pending.index = static_cast<int16_t>(battle);
    copyField(c.pending.code, datakit::kDemoBattleAction);
    c.pending.location = c.currentLocation;
    copyField(c.pending.locationCode, datakit::kDemoMirewatch);
    // The return value is the experience won; crowns, day and journal change as side effects and
    // are checked separately.
    EXPECT_EQ(finishPendingAction(true), datakit::kDemoBattleXp);
    EXPECT_EQ(c.crowns, crowns + datakit::kDemoBattleCrowns);
    EXPECT_EQ(c.day, day + 1);
    EXPECT_EQ(journalEntries(), entriesAtStart + 1);

    // What the files hold comes back on a fresh load.
    std::vector<uint8_t> shown;
    // Copied out because c itself is wiped and refilled below.
    for (int i = 0; i < c.locationCount; ++i) shown.push_back(c.locations[i].shown);
    const std::vector<int16_t> diplomacy(c.diplomacy, c.diplomacy + kCampaignRaces);
    // The whole encoded progress is compared as well, which catches a difference in encoded fields
    // that have no check of their own. No save is called here, so the values return only if the
    // campaign code has already written them.
    const std::vector<uint8_t> written = encodeCampaignProgress();
    resetCampaign();
    cutScenes.clear();
    setCampaignName("Aldric");
    ASSERT_TRUE(loadCampaign(true));
    EXPECT_TRUE(cutScenes.empty()) << "a campaign that exists is not started again";
    EXPECT_EQ(c.currentLocation, at(datakit::kDemoMirewatch));
    EXPECT_EQ(c.crowns, crowns + datakit::kDemoBattleCrowns);
    EXPECT_EQ(c.day, day + 1);
    EXPECT_EQ(std::vector<int16_t>(c.diplomacy, c.diplomacy + kCampaignRaces), diplomacy);
    for (int i = 0; i < c.locationCount; ++i) EXPECT_EQ(c.locations[i].shown, shown[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(encodeCampaignProgress(), written);
    // Loading an existing campaign must not add an entry of its own.
    EXPECT_EQ(journalEntries(), entriesAtStart + 1);
}

// The battle maps: Mirewatch's scenario is won ten seconds in, its twin lost; Salthaven's battle
// is fought on a random map.
TEST_F(DemoCampaign, TheBattleScenariosDecideTheirBattleAndOneMapIsRandom) {
    for (const bool victory : {true, false}) {
        const char* name = victory ? datakit::kDemoBattleScenario : datakit::kDemoDefeatScenario;
        SCOPED_TRACE(name);
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(platform::readWholeFile(install_.path() + "/CampaignScenario/" + name + ".scn", bytes));
        // Taken over the whole file, the checksum of an intact scenario comes to 0, so no expected
        // value has to be kept here.
        EXPECT_EQ(frontend::scenarioChecksum(bytes.data(), bytes.size()), 0u) << "the checksum holds";
        // Guards the unsigned subtraction in the next line, which would wrap round for a shorter
        // file.
        ASSERT_GT(bytes.size(), size_t{kTriggerTableBytes + 8});
        // The trigger table ends 8 bytes before the end of the file. In a file 100 bytes longer
        // than the table, it starts at offset 92.
        platform::ByteReader in(bytes.data() + bytes.size() - 8 - kTriggerTableBytes, kTriggerTableBytes);
        auto table = std::make_unique<TriggerTable>();
        ASSERT_TRUE(readTriggerTable(in, *table));
        const Trigger& outcome = table->triggers[1];
        EXPECT_EQ(outcome.condition, 0);
        EXPECT_EQ(outcome.time, datakit::kDemoBattleOutcomeSecond);
        EXPECT_EQ(outcome.player, 0);
        // The trigger actions' victory (3) and defeat (4); their names clash with the campaign's
        // action kinds.
        EXPECT_EQ(outcome.actions[0].type, victory ? 3 : 4);
        bool active[8];
        EXPECT_TRUE(frontend::readCampaignBattleScenario(name, active));
    }

    setCampaignName("Aldric");
    ASSERT_TRUE(loadCampaign(true));
    const Campaign& c = campaignState();
    EXPECT_EQ(c.mapCount, datakit::kDemoBattleMapCount);
    // The result is an index into c.maps, so a negative one has to stop the test before it is
    // used.
    const int lost = findCampaignMap(datakit::kDemoDefeatBattleMap);
    ASSERT_GE(lost, 0);
    EXPECT_STREQ(c.maps[lost].scenario, datakit::kDemoDefeatScenario);
    const int raiders = findActionByCode(datakit::kDemoRandomBattleAction);
    ASSERT_GE(raiders, 0);
    EXPECT_EQ(c.actions[raiders].type, kActionBattle);
    // An action's battle refers to its map by index, so it can be compared with the lookup's
    // result and used directly on c.maps.
    EXPECT_EQ(c.actions[raiders].battle.map, findCampaignMap(datakit::kDemoRandomBattleMap));
    EXPECT_EQ(c.maps[c.actions[raiders].battle.map].random, 1);
}

}  // namespace
