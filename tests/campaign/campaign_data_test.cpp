// The campaign's data files read back from what the data kit writes: the demo campaign split
// between the language folder's archive and the loose folder, the references and two-way links,
// the limits of every list, and what damaged or out-of-range input leaves behind.
#include "campaign/campaign.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_hooks.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/campaign_data_writer.h"
#include "datakit/demo_campaign.h"
#include "platform/files.h"
#include "rules/type_code.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace campaign;
using namespace datakit;

// Checks that campaign files written by the data kit come back as the expected records in the one
// shared campaign state. The fixture points the global folder paths at temporary folders and
// installs its own archive manager; a test then writes archived and loose files, loads them and
// reads campaignState. The revision set before a load decides which archive is read and how many
// locations fit, so the writer has to be told the same one. Paths, archive pointer, revision,
// hooks and campaign are globals, so they are put back after a test.
class CampaignDataTest : public ::testing::Test {
protected:
    // The old paths are copied before the folder names are overwritten, and the old archive
    // pointer before it is replaced, since TearDown restores both. The reset at the end lets a
    // test start without records from an earlier one.
    void SetUp() override {
        saved_ = core::folderPaths();
        std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", temp_.path().c_str());
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", user_.path().c_str());
        useInstall(std::make_unique<testsupport::TempFolder>());
        ASSERT_TRUE(archives_.initArchiveManager());
        savedArchives_ = core::appGlobals().archives;
        core::appGlobals().archives = &archives_;
        resetCampaign();
    }
    void TearDown() override {
        // Put back while archives_ still exists; the global pointer would dangle once the fixture
        // is destroyed.
        core::appGlobals().archives = savedArchives_;
        core::folderPaths() = saved_;
        core::setRevision(core::RevisionId::Current);
        // An empty set of hooks drops the function a test may have installed.
        campaignHooks() = CampaignHooks{};
        resetCampaign();
    }

    // A fresh installation folder.
    void useInstall(std::unique_ptr<testsupport::TempFolder> folder) {
        // The assignment destroys the previous folder object, so the fixture holds one
        // installation at a time. The global path has to follow at once, and it is cut to kMaxPath
        // - 1 characters if it is longer.
        install_ = std::move(folder);
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", install_->path().c_str());
    }
    const std::string& install() const { return install_->path(); }
    // Archive entries are unpacked into this folder while they are read, so a file left here is an
    // extraction that was not cleaned up.
    bool tempFolderEmpty() const { return std::filesystem::is_empty(temp_.path()); }

    // An unknown code is reported as a failure and answered with location 0, so the index -1 does
    // not reach the array. A fatal assertion cannot be used here because it needs a function that
    // returns void.
    static const CampaignLocation& location(const char* code) {
        const int i = findLocation(code);
        EXPECT_GE(i, 0) << code;
        return campaignState().locations[i < 0 ? 0 : i];
    }
    // Links are matched by their written code and not by the resolved index, so a link to an
    // unknown location can be found too. The result points into the campaign state, so use it
    // before the next load; null means there is no such link.
    static const LocationLink* linkTo(const CampaignLocation& from, const char* code) {
        for (int i = 0; i < from.linkCount; ++i)
            if (std::strcmp(from.links[i].code, code) == 0) return &from.links[i];
        return nullptr;
    }

    testsupport::TempFolder temp_;
    testsupport::TempFolder user_;
    std::unique_ptr<testsupport::TempFolder> install_;
    core::FolderPaths saved_;
    core::ArchiveManager archives_;
    core::ArchiveManager* savedArchives_ = nullptr;
};

TEST_F(CampaignDataTest, DemoCampaignLoadsArchiveBeforeLooseAndResolvesEveryReference) {
    const DemoCampaignFiles files = demoCampaignFiles();
    // The false selects the current revision's archive; the next test passes true for the earlier
    // one.
    ASSERT_TRUE(writeCampaignFiles(install(), false, files.archived, files.loose));
    ASSERT_TRUE(loadCampaignData());
    const Campaign& c = campaignState();

    // The archive's locations in its order (not the names' order), then the loose ones.
    ASSERT_EQ(c.locationCount, kDemoLocationCount);
    // The first three come from the archive and the last two from the loose folder; the next test
    // finds just those two when the archive is absent.
    const char* order[] = {kDemoGreyholm, kDemoAshford, kDemoMirewatch, kDemoSalthaven, kDemoStonegate};
    for (int i = 0; i < kDemoLocationCount; ++i) EXPECT_STREQ(c.locations[i].code, order[i]);
    EXPECT_EQ(c.actionCount, kDemoActionCount);
    EXPECT_EQ(c.ambushCount, 1);
    EXPECT_EQ(c.mapCount, kDemoBattleMapCount);
    EXPECT_EQ(c.globalCount, 2);
    EXPECT_EQ(c.bonusCount, 2);
    EXPECT_TRUE(tempFolderEmpty()) << "extracted entries are deleted";

    // The one-way causeway gives Mirewatch a sea link back with Ashford's time, code and name.
    const CampaignLocation& mirewatch = location(kDemoMirewatch);
    // Ashford lists Mirewatch but not the reverse, so the loader has to build this link itself.
    // The built link copies the travel time of the one it answers and takes the other location's
    // name as its text.
    const LocationLink* back = linkTo(mirewatch, kDemoAshford);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->land, 0);
    EXPECT_EQ(back->travelTime, kDemoAshfordMirewatchDays);
    EXPECT_STREQ(back->text, "Ashford");
    EXPECT_EQ(back->location, findLocation(kDemoAshford));
    // Routes as written: the road is land ("Land" or no type), the ferry sea.
    const CampaignLocation& greyholm = location(kDemoGreyholm);
    EXPECT_EQ(linkTo(greyholm, kDemoAshford)->land, 1);
    EXPECT_EQ(linkTo(location(kDemoAshford), kDemoGreyholm)->land, 1);
    EXPECT_EQ(linkTo(greyholm, kDemoSalthaven)->land, 0);
    EXPECT_EQ(linkTo(greyholm, kDemoSalthaven)->location, findLocation(kDemoSalthaven));
    EXPECT_EQ(location(kDemoSalthaven).linkCount, 1) << "a listed link back adds none";

    // Actions, ambushes and maps by code; conditions by variable.
    EXPECT_EQ(greyholm.actionIndexes[1], findActionByCode(kDemoChoiceAction));
    const CampaignLocation& ashford = location(kDemoAshford);
    EXPECT_EQ(ashford.ambushIndexes[0], 0);
    EXPECT_EQ(ashford.ambushKinds[0], kAmbushAny);
    const CampaignAction& battle = c.actions[findActionByCode(kDemoBattleAction)];
    EXPECT_EQ(battle.type, kActionBattle);
    EXPECT_EQ(battle.battle.map, 0);
    EXPECT_EQ(c.ambushes[0].map, 0);
    EXPECT_EQ(c.ambushes[0].enemyChance, kDemoAmbushChances[3]);
    // For a check condition, side is an index into a list of variables and global tells which
    // list: 1 for the campaign's, 0 for the location's own.
    const CampaignCondition& entry = location(kDemoStonegate).conditions[0];
    EXPECT_EQ(entry.kind, kConditionCheck);
    EXPECT_EQ(entry.operation, kOpEqual);
    EXPECT_EQ(entry.global, 1);
    EXPECT_EQ(entry.side, findGlobalVariable(kDemoGateVariable));

    // The kinds' own parts.
    EXPECT_EQ(battle.battle.rewardCount, 3);
    // A reward's type decides which field counts: items and experience carry a number in data,
    // while variable and video rewards carry a name in variable.
    EXPECT_EQ(battle.battle.rewards[2].type, kRewardVariable);
    EXPECT_STREQ(battle.battle.rewards[2].variable, "TAKEN");
    // Presence and importance are separate flags, so the defeat entry below can be present without
    // being important.
    EXPECT_EQ(battle.battle.victory.present, 1);
    EXPECT_EQ(battle.battle.victory.important, 1);
    EXPECT_EQ(battle.battle.defeat.present, 1);
    EXPECT_EQ(battle.battle.defeat.important, 0);
    const CampaignAction& choice = c.actions[findActionByCode(kDemoChoiceAction)];
    EXPECT_STREQ(choice.choice.labels[1], "Go to the gate");
    // The index is the option, so option 0 gives three rewards and option 1 two. In the rewards
    // array the second index is the position within that option.
    EXPECT_EQ(choice.choice.rewardCount[0], 3);
    EXPECT_EQ(choice.choice.rewardCount[1], 2);
    EXPECT_EQ(choice.choice.rewards[0][2].type, kRewardItem);
    EXPECT_EQ(choice.choice.rewards[0][2].data, kDemoRewardItem);
    EXPECT_EQ(choice.choice.rewards[1][0].data, kDemoChoiceXp);
    EXPECT_EQ(choice.choice.rewards[1][1].type, kRewardVideo);
    EXPECT_STREQ(choice.choice.rewards[1][1].variable, kDemoIntroVideo);
    EXPECT_EQ(choice.choice.diplomacyCount[1], 1);
    EXPECT_EQ(choice.choice.diplomacy[1][0].modification, -5);
    EXPECT_EQ(choice.choice.journal[1].important, 1);
    const CampaignAction& retinue = c.actions[findActionByCode(kDemoRetinueAction)];
    // The unit is stored in the form makeTypeCode gives, so the expected text is converted the
    // same way.
    EXPECT_EQ(retinue.retinue.unitCode, rules::makeTypeCode(kDemoRetinueUnit));
    EXPECT_EQ(retinue.retinue.level, kDemoRetinueLevel);
    EXPECT_EQ(retinue.retinue.cost, kDemoRetinueCost);
    EXPECT_EQ(c.actions[findActionByCode(kDemoXpAction)].xp.cost, kDemoXpCost);
    const CampaignAction& market = c.actions[findActionByCode(kDemoMerchantAction)];
    EXPECT_EQ(market.shop.buyPrice, kDemoMerchantBuyPercent);
    EXPECT_EQ(market.shop.sellPrice, kDemoMerchantSellPercent);
    ASSERT_EQ(market.shop.count, 3);
    EXPECT_EQ(market.shop.entries[1].index, kDemoMerchantItems[1]);
    EXPECT_EQ(market.shop.entries[2].random, 1);
    const CampaignAction& tavern = c.actions[findActionByCode(kDemoTavernAction)];
    ASSERT_EQ(tavern.mercenaries.count, 3);
    EXPECT_EQ(tavern.mercenaries.entries[0].index, kDemoTavernMercenaries[0]);
    EXPECT_EQ(tavern.mercenaries.entries[0].side, -1);
    EXPECT_EQ(c.actions[findActionByCode(kDemoWelcomeAction)].replayable, 1);
    EXPECT_EQ(c.actions[findActionByCode(kDemoGateAction)].replayable, 0);
    const CampaignMap& map = c.maps[0];
    EXPECT_STREQ(map.scenario, kDemoBattleScenario);
    EXPECT_EQ(map.random, 0);
    // Sides are stored under their own number with a presence flag, so describing side 1 leaves
    // slot 2 unset. The level flags work alike: the relative level was given and the fixed one was
    // not.
    EXPECT_EQ(map.sidePresent[1], 1);
    EXPECT_EQ(map.sidePresent[2], 0);
    EXPECT_EQ(map.sides[1].relativeLevelSet, 1);
    EXPECT_EQ(map.sides[1].fixedLevelSet, 0);
    EXPECT_EQ(map.sides[1].noRetinue, 1);
    EXPECT_EQ(map.sides[1].noHero, 0);
    EXPECT_EQ(map.heroes[1].levelSet, 1);
    EXPECT_EQ(map.heroes[1].classSet, 0);
    EXPECT_EQ(c.bonuses[0].kind, kDemoArmorBonusKind);
    EXPECT_EQ(c.bonuses[1].kind, kDemoSpeedBonusKind);
}

TEST_F(CampaignDataTest, EachRevisionReadsItsOwnArchiveAndLooseFilesLoadWithoutOne) {
    const DemoCampaignFiles files = demoCampaignFiles();
    ASSERT_TRUE(writeCampaignFiles(install(), false, files.archived, files.loose));
    // The installation holds the current archive, which this revision does not look for. The
    // return value reports the missing archive, not whether records arrived: two locations and
    // both bonuses still load from loose files.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_FALSE(loadCampaignData()) << "no \"Campaign.xcr\"";
    EXPECT_EQ(campaignState().locationCount, 2) << "the loose locations still load";
    EXPECT_EQ(campaignState().globalCount, 0) << "\"Global.var\" is only in the archive";
    EXPECT_EQ(campaignState().bonusCount, 2);

    // No loose files are passed this time, but those of the first write are still in the folder,
    // so the location count reaches the full set.
    ASSERT_TRUE(writeCampaignFiles(install(), true, files.archived, {}));
    EXPECT_TRUE(loadCampaignData());
    EXPECT_EQ(campaignState().locationCount, kDemoLocationCount);
    EXPECT_EQ(campaignState().globalCount, 2);
    // A loose "Global.var" is read in place of the archive's.
    ASSERT_TRUE(writeCampaignFiles(install(), true, {}, {{"Global.var", campaignGlobalsXml({{0, "LOOSE", 7}})}}));
    loadCampaignData();
    // The loose list has a single variable at index 0, so a count of 1 leaves no room for the
    // archive's two.
    EXPECT_EQ(campaignState().globalCount, 1);
    EXPECT_EQ(findGlobalVariable("LOOSE"), 0);

    // Starts with text in it, so the check below shows that a failed extraction clears the output
    // path instead of leaving the old value.
    char out[core::kMaxPath] = "x";
    const std::string archive = install() + "\\English\\Campaign.xcr";
    EXPECT_FALSE(extractCampaignEntry(archive.c_str(), "Missing.loc", "TempLoc.loc", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(CampaignDataTest, LoadingKeepsTheCampaignNameAndAFirstStartPlaysTheIntro) {
    const DemoCampaignFiles files = demoCampaignFiles();
    ASSERT_TRUE(writeCampaignFiles(install(), false, files.archived, files.loose));
    // Static so that the hook's lambda can write to it without a capture. It keeps its value if
    // the test is repeated in one process, hence the clear.
    static std::string played;
    played.clear();
    campaignHooks().playCutScene = [](const char* name) { played = name; };
    // Set before the load, which replaces the records but has to leave the name alone.
    setCampaignName("Aldric");
    EXPECT_TRUE(loadCampaign(false));
    EXPECT_STREQ(campaignState().name, "Aldric") << "the progress file is named after it";
    EXPECT_EQ(campaignState().locationCount, kDemoLocationCount);
    EXPECT_EQ(played, "");
    // A first start without saved progress starts a new campaign and plays the intro.
    EXPECT_TRUE(loadCampaign(true));
    EXPECT_EQ(played, "Intro.bik");
}

// ---- edge cases, each on a loose folder of its own

struct EdgeCase {
    const char* what;
    // Builds the input when the case runs; check then reads the campaign state after the load.
    std::function<std::vector<CampaignFile>()> files;
    std::function<void()> check;
    // Last and defaulted, so a case that leaves it out runs under the current revision.
    bool earlier = false;
};

// A minimal location whose code doubles as its name; a case adds just the fields it is about.
CampaignLocationDesc place(const std::string& code) {
    CampaignLocationDesc l;
    l.code = code;
    l.name = code;
    return l;
}
// The file takes its name from the code, so codes must differ within a case or two locations would
// share one file.
CampaignFile locationFile(const CampaignLocationDesc& l) { return {l.code + ".loc", campaignLocationXml(l)}; }

std::vector<CampaignFile> manyLocations(int n) {
    std::vector<CampaignFile> files;
    // Numbering from 100 gives all the names three digits, so name order equals number order: 61
    // files run from L100 to L160.
    for (int i = 0; i < n; ++i) files.push_back(locationFile(place("L" + std::to_string(100 + i))));
    return files;
}

const std::vector<EdgeCase>& edgeCases() {
    // The table is built once, on first use. Its lambdas capture nothing and run later, one case
    // at a time, when the folder and revision are set.
    static const std::vector<EdgeCase> cases = {
        {"an existing link back takes the first location's time and keeps its route",
         [] {
             CampaignLocationDesc a = place("A"), b = place("B");
             // The two directions disagree: A says 5 days, B says 2 by land. A comes first, so 5
             // ends up on both sides, and B's own link is changed in place instead of a second one
             // being added.
             a.links = {{"B", "to B", 5, ""}};
             b.links = {{"A", "to A", 2, "Land"}};
             return std::vector<CampaignFile>{locationFile(a), locationFile(b)};
         },
         [] {
             const Campaign& c = campaignState();
             EXPECT_EQ(c.locations[1].linkCount, 1);
             EXPECT_EQ(c.locations[1].links[0].travelTime, 5);
             EXPECT_EQ(c.locations[1].links[0].land, 1);
             EXPECT_EQ(c.locations[0].links[0].travelTime, 5);
         }},
        {"17 links keep the first 16 and a full location gets no link back",
         [] {
             CampaignLocationDesc a = place("A"), full = place("FULL");
             // X0 to X16 make 17 links, so X16 is dropped and X15 sits in the last slot, 15. No
             // location has these codes, so they also cover the failed lookup.
             for (int i = 0; i < 17; ++i) a.links.push_back({"X" + std::to_string(i), "", 1, ""});
             // Sixteen links fill this location exactly, so the return link that B's link calls
             // for finds no slot.
             for (int i = 0; i < 16; ++i) full.links.push_back({"Y" + std::to_string(i), "", 1, ""});
             CampaignLocationDesc b = place("B");
             b.links = {{"FULL", "", 1, ""}};
             return std::vector<CampaignFile>{locationFile(a), locationFile(b), locationFile(full)};
         },
         [] {
             const Campaign& c = campaignState();
             EXPECT_EQ(c.locations[0].linkCount, kMaxLinks);
             EXPECT_STREQ(c.locations[0].links[15].code, "X15");
             EXPECT_EQ(c.locations[0].links[0].location, -1) << "an unknown code resolves to -1";
             // Still the sixteen written links: the return link that did not fit leaves the count
             // alone.
             EXPECT_EQ(c.locations[findLocation("FULL")].linkCount, kMaxLinks);
         }},
        {"61 locations keep 60", [] { return manyLocations(61); },
         [] {
             EXPECT_EQ(campaignState().locationCount, 60);
             // Slot 59 holds the 60th file, 100 + 59 = 159, so the one left out is the last, L160.
             EXPECT_STREQ(campaignState().locations[59].code, "L159");
         }},
        {"61 locations keep 50 in the earlier revision", [] { return manyLocations(61); },
         [] { EXPECT_EQ(campaignState().locationCount, 50); }, true},
        {"a map named RANDOM in any case is random",
         [] {
             CampaignMapDesc random, scenario;
             // The known victory words load as 2, while the unknown words of the next map load as
             // 0. The random map keeps its size as well.
             random.code = "M0", random.file = "RANDOM", random.randomData = true, random.size = 2, random.victory = "KILL ARMIES";
             scenario.code = "M1", scenario.file = "Fields", scenario.victory = "no such condition";
             CampaignMapSideDesc outside;
             // Side 8 lies past the end of the range; the hero below tries the other end with -1.
             outside.id = 8;
             scenario.sides = {outside};
             CampaignMapHeroDesc hero;
             hero.id = -1;
             scenario.heroes = {hero};
             return std::vector<CampaignFile>{{"A.map", campaignMapXml(random)}, {"B.map", campaignMapXml(scenario)}};
         },
         [] {
             const Campaign& c = campaignState();
             EXPECT_EQ(c.maps[0].random, 1);
             EXPECT_EQ(c.maps[0].size, 2);
             EXPECT_EQ(c.maps[0].victory, 2);
             EXPECT_EQ(c.maps[1].random, 0);
             EXPECT_EQ(c.maps[1].victory, 0);
             // Every slot is looked at, so an id that was wrapped or clamped into the range would
             // show up too.
             for (int s = 0; s < kMapSides; ++s) {
                 EXPECT_EQ(c.maps[1].sidePresent[s], 0) << "side 8 and hero -1 are ignored";
                 EXPECT_EQ(c.maps[1].heroPresent[s], 0);
             }
         }},
        {"a condition's variable is the global one before the location's",
         [] {
             CampaignLocationDesc l = place("A");
             // BOTH has index 1 in the location and index 3 among the globals, so the stored index
             // tells which list was searched first.
             l.variables = {{0, "LOCAL", 1}, {1, "BOTH", 2}};
             l.conditions = {{"check", "gt", "BOTH", 0}, {"check", "ne", "LOCAL", 0}, {"check", "eq", "NONE", 0},
                             {"diplomacy", "ge", "", 0, 7, 15}};
             CampaignActionDesc a;
             a.code = "ACT", a.conditions = {{"defeat", "add", "LOCAL", 3}, {"check", "le", "BOTH", 9}};
             return std::vector<CampaignFile>{
                 locationFile(l), {"A.act", campaignActionXml(a)},
                 {"Global.var", campaignGlobalsXml({{0, "OTHER", 0}, {3, "BOTH", 4}})}};
         },
         [] {
             const Campaign& c = campaignState();
             const CampaignCondition* l = c.locations[0].conditions;
             // BOTH gives the global list and index 3. LOCAL is missing there and falls to the
             // location's index 0. NONE is in neither list and ends as -1 with global 0.
             EXPECT_EQ(l[0].global, 1);
             EXPECT_EQ(l[0].side, 3);
             EXPECT_EQ(l[0].operation, kOpGreater);
             EXPECT_EQ(l[1].global, 0);
             EXPECT_EQ(l[1].side, 0);
             EXPECT_EQ(l[2].global, 0);
             EXPECT_EQ(l[2].side, -1);
             EXPECT_EQ(l[3].kind, kConditionDiplomacy);
             EXPECT_EQ(l[3].side, 7) << "a diplomacy condition keeps its race";
             EXPECT_EQ(l[3].value, 15);
             const CampaignCondition* a = c.actions[0].conditions;
             EXPECT_EQ(a[0].kind, kConditionDefeat);
             EXPECT_EQ(a[0].global, 0);
             EXPECT_EQ(a[0].side, 0);
             // A check condition in an action finds the same global variable, at index 3.
             EXPECT_EQ(a[1].global, 1);
             EXPECT_EQ(a[1].side, 3);
         }},
        {"bonus words: unknown keeps kind 0, index 20 is ignored like variable index 20",
         [] {
             CampaignLocationDesc l = place("A");
             // Index 20 is one past the last slot and -1 one before the first, so of these three
             // just KEPT is stored.
             l.variables = {{20, "TOO_FAR", 1}, {-1, "BELOW", 1}, {2, "KEPT", 1}};
             return std::vector<CampaignFile>{
                 locationFile(l),
                 {"Global.bon", campaignBonusesXml({{0, "a", "", 1, 1, "cold resistance"}, {1, "b", "", 1, 1, "Armor"},
                                                    {19, "c", "", 3, 2, "hero skill"}, {20, "d", "", 1, 1, "armor"}})},
                 {"Global.var", campaignGlobalsXml({{20, "TOO_FAR", 1}, {4, "LAST", 5}})}};
         },
         [] {
             const Campaign& c = campaignState();
             EXPECT_EQ(c.bonuses[0].kind, 88);
             EXPECT_EQ(c.bonuses[1].kind, 0) << "words are compared with case";
             EXPECT_EQ(c.bonuses[19].kind, 99);
             EXPECT_EQ(c.bonuses[19].value, 3);
             // The count is the highest used index plus one, not the number of records: bonuses at
             // 0, 1 and 19 give 20, the global at 4 gives 5 and the location variable at 2 gives
             // 3. Code that walks up to a count therefore meets empty slots.
             EXPECT_EQ(c.bonusCount, 20);
             EXPECT_EQ(c.globalCount, 5);
             EXPECT_EQ(findGlobalVariable("TOO_FAR"), -1);
             EXPECT_EQ(c.locations[0].variableCount, 3);
             EXPECT_EQ(findLocationVariable(0, "TOO_FAR"), -1);
             EXPECT_EQ(findLocationVariable(0, "BELOW"), -1);
         }},
        {"damaged XML or a wrong root adds no record and loading goes on",
         [] {
             // The failures are an unclosed attribute quote, a well-formed file with another root,
             // an empty file and an action cut off in the middle. D.loc follows three of them, so
             // its record shows that loading goes on past a bad file.
             return std::vector<CampaignFile>{{"A.loc", "<Location code=\"BROKEN><Name>x</Name></Location>"},
                                              {"B.loc", "<Place code=\"WRONG\"/>"},
                                              {"C.loc", ""},
                                              {"D.loc", campaignLocationXml(place("GOOD"))},
                                              {"E.act", "<Action code=\"A\" type=\"battle\"><Name>x</Name"}};
         },
         [] {
             EXPECT_EQ(campaignState().locationCount, 1);
             // GOOD in slot 0 means the failed files did not use up a slot.
             EXPECT_STREQ(campaignState().locations[0].code, "GOOD");
         }},
        {"texts are cut to their fields and choice elements outside 0-1 are ignored",
         [] {
             CampaignLocationDesc l = place("A");
             // 40 characters go in and 31 stay. The first paragraph goes from 1100 to 1023 and the
             // action's name from 60 to 47.
             l.name = std::string(40, 'n');
             l.paragraphs = {std::string(1100, 'p'), "2", "3", "4", "5"};
             CampaignActionDesc a;
             a.code = "ACT", a.type = "choice", a.name = std::string(60, 'a');
             // Options are stored by their number and not by their position in the file: 2 is
             // dropped, and the 1 written after it still reaches slot 1.
             a.options = {{0, "zero"}, {2, "two"}, {1, "one"}};
             // The amounts 0 to 5 match the order of writing, so a 3 in slot 3 shows that the
             // first rewards are kept in order. The last field is the option; the experience
             // reward below names option 2 and must not turn up in option 1.
             for (int i = 0; i < 6; ++i) a.rewards.push_back({"crowns", i, "", "", "", 0});
             a.rewards.push_back({"xp", 9, "", "", "", 2});
             // All 23 changes go to option 1, where the count stops at kMaxDiplomacyChanges.
             for (int i = 0; i < 23; ++i) a.diplomacy.push_back({i, 1, 0, 9, 1});
             a.journals = {{true, false, {"j"}, 3}};
             CampaignActionDesc r;
             r.code = "RET", r.type = "retinue";
             r.unit = CampaignUnitDesc{"Named", "fixed", 4, 3, "AHF"};
             return std::vector<CampaignFile>{locationFile(l), {"A.act", campaignActionXml(a)}, {"B.act", campaignActionXml(r)}};
         },
         [] {
             const Campaign& c = campaignState();
             EXPECT_EQ(std::strlen(c.locations[0].name), 31u);
             EXPECT_EQ(std::strlen(c.locations[0].description[0]), 1023u);
             EXPECT_STREQ(c.locations[0].description[3], "4");
             const ChoicePart& choice = c.actions[0].choice;
             EXPECT_EQ(std::strlen(c.actions[0].name), 47u);
             EXPECT_STREQ(choice.labels[0], "zero");
             EXPECT_STREQ(choice.labels[1], "one");
             EXPECT_EQ(choice.rewardCount[0], kMaxRewards);
             EXPECT_EQ(choice.rewardCount[1], 0);
             EXPECT_EQ(choice.rewards[0][3].data, 3);
             EXPECT_EQ(choice.diplomacyCount[1], kMaxDiplomacyChanges);
             // The journal was written for option 3, so neither option may have one and the sum of
             // the two flags is 0.
             EXPECT_EQ(choice.journal[0].present + choice.journal[1].present, 0);
             const RetinuePart& retinue = c.actions[1].retinue;
             // The flag says that a name set was given and the next field holds its number, the 4
             // from the description.
             EXPECT_EQ(retinue.nameSetFlag, 1);
             EXPECT_EQ(retinue.nameSet, 4);
             EXPECT_STREQ(retinue.unitName, "Named");
             EXPECT_EQ(retinue.unitCode, rules::makeTypeCode("AHF"));
         }},
    };
    return cases;
}

TEST_F(CampaignDataTest, EdgeCasesOfTheDataFiles) {
    for (const EdgeCase& edge : edgeCases()) {
        SCOPED_TRACE(edge.what);
        // Loose files stay in a folder after a load, so a shared one would mix the records of
        // different cases.
        useInstall(std::make_unique<testsupport::TempFolder>());
        // Set on every turn, because the case for the earlier revision would otherwise leave its
        // limit of 50 locations to the cases after it.
        core::setRevision(edge.earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        ASSERT_TRUE(writeCampaignFiles(install(), edge.earlier, {}, edge.files()));
        // Nothing is reset between cases: a load starts from empty records, and the exact counts
        // in the checks depend on that. The result is not looked at, since a case is judged by the
        // state it leaves.
        loadCampaignData();
        edge.check();
    }
}

}  // namespace
