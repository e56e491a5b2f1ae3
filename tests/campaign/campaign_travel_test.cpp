// Journeys over the campaign map on a small campaign: the marker's glide on the display's frame
// steps, arrival, the ambush half way with its dialog and the pending battle it saves, the battle
// dialog's payment and cancel, and the refusal of a battle that cannot be fought.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_travel.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_sound_writer.h"
#include "datakit/interface_writer.h"
#include "frontend/hero_screens_fixture.h"
#include "platform/files.h"
#include "support/recording_sound_library.h"

namespace {

using namespace campaign;

// What the campaign asked of the screens above it.
struct Asked {
    // Each entry is "title: first line", as the showMessage hook in SetUp joins them; the other
    // lines of a message are dropped.
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> launches;  // map, race
    // The answer of the canLaunchBattle hook. A test sets it to false to have a battle refused,
    // and SetUp brings back true with a fresh Asked.
    bool launchable = true;
};
// The hook lambdas capture nothing and write here, so the record lives at namespace scope. SetUp
// replaces it, so nothing noted by one test reaches the next.
Asked asked;

// The hero's race heads the list of allied races, and the race button shows it as "277/3" in the
// strings written by reopenInterface.
constexpr int kHeroRace = 3;
constexpr int kCost = 40;

class CampaignTravelTest : public frontendtest::HeroScreensFixture {
protected:
    // The order matters: reopenInterface closes the fixture's interface and opens the one that
    // defines kHeroMarkerScreen, buildCampaign gives the map its locations, and the marker screen
    // is opened last because it needs both.
    void SetUp() override {
        HeroScreensFixture::SetUp();
        reopenInterface();
        asked = Asked{};
        CampaignHooks& hooks = campaignHooks();
        // Answers true at once and ignores the result callback, so a test sees that a message was
        // asked for but never a reply to it.
        hooks.showMessage = [](const char* title, const char* line1, const char*, const char*, const char*, const char*,
                               CampaignMessageResult) {
            asked.messages.push_back(std::string(title) + ": " + line1);
            return true;
        };
        hooks.canLaunchBattle = [](int) { return asked.launchable; };
        // Notes the map and race and reports success without starting anything. A test that wants
        // the battle's outcome calls finishPendingAction itself.
        hooks.launchBattle = [](int map, int race, int) {
            asked.launches.emplace_back(map, race);
            return true;
        };
        rules::currentHero().setRace(kHeroRace);
        buildCampaign();
        installCampaignTravelScreens();
        ASSERT_TRUE(manager.openScreen(kHeroMarkerScreen, 0, 0, kCampaignMapDepth, nullptr));
    }
    void TearDown() override {
        // The hooks and the campaign state are global and outlive the fixture, so both are put
        // back before the base fixture closes down.
        campaignHooks() = CampaignHooks{};
        resetCampaign();
        HeroScreensFixture::TearDown();
    }

    // The demo interface with the marker, the ambush dialog and the battle dialog, and the race
    // and dialog strings reading "group/entry".
    void reopenInterface() {
        datakit::InterfaceSource s = datakit::demoInterface(false);
        // The controls are added before the screens below, which place them by the same ids.
        datakit::addControlOnce(s, datakit::colourPanelControl(23990, "Travel marker", 22, 22, {200, 40, 40}));
        datakit::addControlOnce(s, datakit::captionButtonControl(kAmbushFightButton, "Fight", 80, 20, -1, 0));
        datakit::addControlOnce(s, datakit::captionButtonControl(kRaceChoiceButton, "Race", 120, 20, -1, 0));
        datakit::addControlOnce(s, datakit::captionButtonControl(kBattleFightButton, "Battle fight", 80, 20, -1, 0));
        datakit::addControlOnce(s, datakit::captionButtonControl(kBattleCancelButton, "Battle cancel", 80, 20, -1, 0));
        datakit::addControlOnce(s, datakit::labelControl(kBattleTitleLabel, "Battle title", 300, 2));
        datakit::addControlOnce(s, datakit::xciControl(kAmbushDraw, "Ambush painter", 7, 25, 700, 500));
        datakit::addControlOnce(s, datakit::xciControl(kBattleDialogDraw, "Battle painter", 7, 25, 700, 500));
        s.screens.push_back(datakit::xciScreen(kHeroMarkerScreen, "Marker", {{23990, 0, 0, 0, 0, 0, 0}}));
        s.screens.push_back(datakit::xciScreen(
            kAmbushScreen, "Ambush", {{kAmbushDraw, 0, 0, 0, 0, 0, 0}, {kAmbushFightButton, 0, 300, 400, 1, 0, 0}, {kRaceChoiceButton, 0, 260, 350, 1, 0, 0}}));
        s.screens.push_back(datakit::xciScreen(kBattleDialogScreen, "Battle",
                                               {{kBattleDialogDraw, 0, 0, 0, 0, 0, 0},
                                                {kBattleFightButton, 0, 200, 420, 1, 0, 0},
                                                {kBattleCancelButton, 0, 300, 420, 1, 0, 0},
                                                {kRaceChoiceButton, 0, 180, 370, 1, 0, 0},
                                                {kBattleTitleLabel, 0, 200, 100, 1, 0, 0}}));
        // Every group gets eight entries, so a race name tells where it was looked up: race 5
        // reads "277/5" and race 9, the second of the next group, "278/1".
        for (int g : {277, 278, 349, 316, 317}) {
            std::vector<std::string> texts;
            for (int i = 0; i < 8; ++i) texts.push_back(std::to_string(g) + "/" + std::to_string(i));
            datakit::setStringGroup(s, static_cast<size_t>(g), texts);
        }
        // The interface in use is closed first; the new one and its strings are then written to
        // the harness folder and opened from there.
        manager.closeInterface();
        const std::string root = harness.folder.path();
        ASSERT_TRUE(datakit::writeInterface(root + "/Orm4Int35.xci", root + "/English/XCIStrings35DR.txt", s));
        ASSERT_TRUE(manager.openInterface((root + "/Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw));
    }

    // Two locations linked by a three-day land road, the hero at the first; an ambush the first
    // location's list always rolls when `ambushed`; a battle action at the first location.
    static void buildCampaign(bool ambushed = false) {
        // Starting from a reset lets a test call this again for a second journey: the day is 0
        // again and no battle is pending. Whatever a test changes in the campaign state must
        // therefore be set after this call.
        resetCampaign();
        Campaign& c = campaignState();
        setCampaignName("Traveller");
        c.locationCount = 2;
        // The x values are 201 apart, an odd distance, so the point half way shows the rounding:
        // 100 + 201 / 2 gives 200. The y values give 300.
        const struct {
            const char* code;
            int32_t x, y;
        } places[] = {{"LOC_FORD", 100, 400}, {"LOC_HILL", 301, 200}};
        for (int i = 0; i < 2; ++i) {
            CampaignLocation& l = c.locations[i];
            copyField(l.code, places[i].code);
            copyField(l.name, places[i].code);
            l.x = places[i].x;
            l.y = places[i].y;
            l.shown = 1;
            l.linkCount = 1;
            // With two places, 1 - i is the other one, so the road runs both ways. A link holds
            // its target as a code and as an index, and since the table is filled by hand the two
            // must be kept in step.
            copyField(l.links[0].code, places[1 - i].code);
            l.links[0].location = static_cast<int16_t>(1 - i);
            l.links[0].travelTime = 3;
        }
        c.ambushCount = 1;
        CampaignAmbush& a = c.ambushes[0];
        copyField(a.code, "AMB_WOLVES");
        copyField(a.name, "Wolves");
        // With all four chances at 100 the ambush comes whichever of them the roll reads, so the
        // tests don't depend on the hero's standing with a race.
        a.allyChance = a.friendChance = a.neutralChance = a.enemyChance = 100;
        a.map = 0;
        // The ambush belongs to the first location's list with the kind for leaving it; the second
        // location has none, so just the journey from 0 to 1 is halted.
        if (ambushed) {
            c.locations[0].ambushCount = 1;
            copyField(c.locations[0].ambushCodes[0], a.code);
            c.locations[0].ambushIndexes[0] = 0;
            c.locations[0].ambushKinds[0] = kAmbushLeave;
        }
        c.mapCount = 1;
        copyField(c.maps[0].code, "MAP_FORD");
        c.actionCount = 1;
        CampaignAction& battle = c.actions[0];
        copyField(battle.code, "ACT_RAID");
        copyField(battle.name, "Raid");
        battle.type = kActionBattle;
        // Map index 0 is the map entry filled above, and it is the number the launch hook later
        // reports.
        battle.battle.map = 0;
        battle.battle.cost = kCost;
        c.locations[0].actionCount = 1;
        copyField(c.locations[0].actionCodes[0], battle.code);
        c.locations[0].actionIndexes[0] = 0;
        // On by default; the sound test overrides it after each build.
        c.options.dialogSounds = 1;
        setCurrentLocation(0, false);
        // glide() takes enabled input as the end of a journey, so input has to be on before
        // startTravel switches it off.
        setCampaignMapInput(true);
    }

    // Frame steps until the marker's glide ends (the journey arrived or halted); their number.
    int glide() {
        int steps = 0;
        // The limit keeps a marker that never arrives from hanging the test. Such a run returns
        // 1000, which the step counts expected by the tests then expose.
        while (!campaignMapView().inputEnabled && steps < 1000) {
            harness.display->stepLayerMoves();
            ++steps;
        }
        return steps;
    }

    // Picks a row of the race popup by setting the list's value and sending the pick event
    // straight to the manager. The popup must already be open through a click on the race button.
    // Row 0 is the hero's own race, so row 1 is the first ally.
    void pickRace(int line) {
        ui::ControlInstance* list = manager.findControl(ui::kPopupMenuScreen, ui::kPopupMenuList, 0);
        ASSERT_NE(list, nullptr) << "the race popup is open";
        list->value = line;
        ui::InterfaceEvent pick;
        pick.kind = ui::kEventListPick;
        pick.control = ui::kPopupMenuList;
        manager.onPopupMenuEvent(pick);
    }

    // Reads from that offset up to the first zero byte, so whatever follows a code in its field
    // plays no part. The caller has to make sure that the bytes reach that far.
    static std::string progressText(const std::vector<uint8_t>& bytes, size_t at) {
        return std::string(reinterpret_cast<const char*>(bytes.data() + at));
    }
};

// The first two cases are the same road in both directions and must give the same point: 100 + 201
// / 2 = 200 and 200 + 200 / 2 = 300. Halves are dropped, so 5 and 6 give 5, and 0 and 1199 give
// 599.
TEST_F(CampaignTravelTest, TheMidpointIsTheSmallerCoordinatePlusHalfTheDifference) {
    const struct {
        int32_t ax, ay, bx, by, x, y;
    } cases[] = {{100, 400, 301, 200, 200, 300}, {301, 200, 100, 400, 200, 300}, {5, 5, 5, 6, 5, 5}, {0, 0, 1199, 1199, 599, 599}};
    for (const auto& t : cases) {
        // No case expects -1, so a coordinate left unwritten shows up as a failure.
        int32_t x = -1, y = -1;
        journeyMidpoint(t.ax, t.ay, t.bx, t.by, x, y);
        EXPECT_EQ(x, t.x) << t.ax << "," << t.bx;
        EXPECT_EQ(y, t.y) << t.ay << "," << t.by;
    }
}

TEST_F(CampaignTravelTest, AJourneyWithoutAmbushGlidesArrivesAddsTheDaysAndSaves) {
    const int32_t day = campaignState().day;
    startTravel(1, 0);
    EXPECT_FALSE(campaignMapView().inputEnabled) << "no input while the marker glides";
    // The hero belongs to the origin until the glide ends; the location and the day change on
    // arrival, not at the start.
    EXPECT_EQ(campaignState().currentLocation, 0);
    // More than one step proves that the marker moved over several frames and didn't jump to its
    // goal.
    EXPECT_GT(glide(), 1);
    EXPECT_TRUE(campaignMapView().inputEnabled);
    EXPECT_EQ(campaignState().currentLocation, 1);
    // Three is the travelTime that buildCampaign gives the link.
    EXPECT_EQ(campaignState().day, day + 3);
    EXPECT_FALSE(travelState().active);
    const ui::ScreenRecord* marker = manager.screenRecord(kHeroMarkerScreen);
    // The marker's screen lies kMarkerSize to the left of and above the location's point.
    EXPECT_EQ(marker->x, 301 - kMarkerSize);
    EXPECT_EQ(marker->y, 200 - kMarkerSize);
    // The saved progress holds the arrival.
    const std::vector<uint8_t> saved = encodeCampaignProgress();
    // The rebuilt campaign has the hero back at location 0 on day 0, so the arrival and the three
    // days checked below can come only from the saved file. Encoding the loaded state again must
    // give the same bytes.
    resetCampaign();
    buildCampaign();
    ASSERT_TRUE(loadCampaignProgress());
    EXPECT_EQ(encodeCampaignProgress(), saved);
    EXPECT_EQ(campaignState().currentLocation, 1);
    EXPECT_EQ(campaignState().day, day + 3);
}

TEST_F(CampaignTravelTest, AnAmbushHaltsTheMarkerHalfWayInHalfTheTime) {
    startTravel(1, 0);
    const int plain = glide();
    // The second journey needs a fresh campaign, since the first one left the hero at the
    // destination with three days gone.
    buildCampaign(true);
    startTravel(1, 0);
    const int halted = glide();
    // The display steps moves once a present period (40 ms here).
    EXPECT_EQ(plain, kTravelMs / 40);
    EXPECT_EQ(halted, kAmbushTravelMs / 40);
    const ui::ScreenRecord* marker = manager.screenRecord(kHeroMarkerScreen);
    // The halt is the journey's midpoint, (200, 300) for these two places, less the marker's size.
    EXPECT_EQ(marker->x, 200 - kMarkerSize);
    EXPECT_EQ(marker->y, 300 - kMarkerSize);
    ASSERT_TRUE(manager.isScreenOpen(kAmbushScreen));
    EXPECT_EQ(campaignState().currentLocation, 0) << "the hero waits at the origin";
    EXPECT_EQ(campaignState().day, 0) << "no days pass before the battle";
}

TEST_F(CampaignTravelTest, AnAmbushBattleSavesItsJourneyAndAWinAfterALoadEndsItAtTheDestination) {
    if (!canStartCampaignBattle(0)) GTEST_SKIP() << "the campaign battle start answers no battle in this build";
    buildCampaign(true);
    // A rating of 20 makes race 6 an ally, so the popup lists races 3 and 6 and row 1 is race 6,
    // the race expected in the launch. It is set after buildCampaign, which would reset it.
    campaignState().diplomacy[6] = 20;
    startTravel(1, 0);
    glide();
    ASSERT_TRUE(manager.isScreenOpen(kAmbushScreen));
    ui::InterfaceEvent choose = click(kRaceChoiceButton);
    // The event is handed straight to the dialog's handler, so no mouse position or frame step is
    // involved.
    ambushDialogEvents(choose);
    pickRace(1);
    ui::InterfaceEvent fight = click(kAmbushFightButton);
    ambushDialogEvents(fight);
    EXPECT_FALSE(manager.isScreenOpen(kAmbushScreen));
    ASSERT_EQ(asked.launches.size(), 1u);
    EXPECT_EQ(asked.launches[0], (std::pair{0, 6})) << "the ambush's battle map with the chosen ally";
    EXPECT_EQ(campaignState().currentLocation, 0);

    // The pending battle as saved: kind, destination at the action and location codes, the ambush.
    std::vector<uint8_t> saved;
    ASSERT_TRUE(platform::readWholeFile(campaignProgressPath(), saved));
    // The size is checked first because the lines below read at fixed offsets into the block.
    ASSERT_GE(saved.size(), static_cast<size_t>(kProgressBlockBytes));
    // The kind is one byte at 132 and the codes follow 32 bytes apart, at 133, 165 and 197. An
    // ambush stores its destination in both of the first two, where a battle action stores its own
    // code in the first.
    EXPECT_EQ(saved[132], kPendingAmbush);
    EXPECT_EQ(progressText(saved, 133), "LOC_HILL");
    EXPECT_EQ(progressText(saved, 165), "LOC_HILL");
    EXPECT_EQ(progressText(saved, 197), "AMB_WOLVES");

    // A fresh start from the file alone: the won battle ends the journey at the destination.
    resetCampaign();
    buildCampaign(true);
    ASSERT_TRUE(loadCampaignProgress());
    EXPECT_EQ(campaignState().currentLocation, 0);
    // Loading alone leaves the hero at the origin; it is the win that moves him on to the
    // destination kept with the pending battle.
    finishPendingAction(true);
    EXPECT_EQ(campaignState().currentLocation, 1);
}

TEST_F(CampaignTravelTest, AnAmbushThatCannotBeFoughtIsToldAndTheJourneyArrives) {
    buildCampaign(true);
    // The refusal comes from the hook, not from the campaign's data, so the ambush still halts the
    // marker and opens its dialog as usual.
    asked.launchable = false;
    startTravel(1, 0);
    glide();
    ASSERT_TRUE(manager.isScreenOpen(kAmbushScreen));
    ui::InterfaceEvent fight = click(kAmbushFightButton);
    ambushDialogEvents(fight);
    EXPECT_EQ(asked.messages.size(), 1u);
    EXPECT_TRUE(asked.launches.empty());
    EXPECT_EQ(campaignState().pending.kind, kPendingAction) << "no pending battle written";
    // An index of -1 marks that no battle is pending. The kind can't tell it alone, because
    // kPendingAction is also the kind of a real battle action.
    EXPECT_EQ(campaignState().pending.index, -1);
    EXPECT_EQ(campaignState().currentLocation, 1);
    EXPECT_TRUE(campaignMapView().inputEnabled);
}

TEST_F(CampaignTravelTest, TheDialogSoundsPlayOnlyWithTheirOption) {
    testsupport::SoundRig rig;
    std::vector<datakit::DemoSoundFile> sounds;
    // The four files share one tone, since the test counts the samples started and doesn't ask
    // which they were.
    for (const char* name : {"Land.wav", "Sail.wav", "Ambush.wav", "Battle.wav"}) sounds.push_back({name, datakit::demoEffectSounds().front().tone});
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", datakit::archiveFileBytes(datakit::soundArchiveEntries(sounds))));
    rig.makeEngine();
    // A plain journey starts one sample, an ambushed one a second when it halts, and the battle
    // dialog one of its own. With the option off each case must start none.
    const struct {
        bool ambushed, battle;
        size_t played;  // with the option on
    } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 1}};
    for (const int option : {1, 0}) {
        for (const auto& t : cases) {
            buildCampaign(t.ambushed);
            // Set after buildCampaign, which switches the option on.
            campaignState().options.dialogSounds = static_cast<int16_t>(option);
            // Cleared before each case so that the count holds just the samples of that case.
            rig.library.clearCalls();
            if (t.battle) {
                openBattleDialog(0, "ACT_RAID");
            } else {
                startTravel(1, 0);
                glide();
            }
            EXPECT_EQ(rig.library.count("startSample"), option ? t.played : 0u) << option << t.ambushed << t.battle;
        }
    }
}

// The hero's race comes first and the allies follow in rising order, however they were rated: 19,
// 0 and 7 give 3, 0, 7, 19. A hero's race that is itself rated as an ally isn't listed twice.
TEST_F(CampaignTravelTest, TheAlliedRacesAreTheHerosThenEveryRaceOfCategoryZero) {
    const struct {
        std::vector<int> allies;  // races rated as allies besides the hero's
        std::vector<int> list;
    } cases[] = {{{}, {kHeroRace}}, {{19, 0, 7}, {kHeroRace, 0, 7, 19}}, {{kHeroRace, 2}, {kHeroRace, 2}}};
    for (const auto& t : cases) {
        // Clears the ratings of the case before, which would otherwise add their races to this
        // list.
        std::fill(std::begin(campaignState().diplomacy), std::end(campaignState().diplomacy), int16_t{0});
        for (int r : t.allies) campaignState().diplomacy[r] = 20;
        const AmbushRaceList list = buildAllyRaceList(kHeroRace);
        std::vector<int> got;
        for (int16_t r : list.races) {
            // Negative entries are unused places in the list and are left out of the comparison.
            if (r >= 0) got.push_back(r);
        }
        EXPECT_EQ(got, t.list);
        EXPECT_EQ(list.chosen, 0);
    }
    // Eight names to a group: race 9 is 8 + 1, entry 1 of the second group; race 23 is 16 + 7, the
    // last entry of the third; 24 lies past the end and gives an empty name.
    EXPECT_STREQ(campaignRaceName(9), "278/1");
    EXPECT_STREQ(campaignRaceName(23), "349/7");
    EXPECT_STREQ(campaignRaceName(24), "");
}

TEST_F(CampaignTravelTest, EveryDialogStartsOnTheHerosRaceWhateverWasChosenBefore) {
    campaignState().diplomacy[5] = 20;
    openBattleDialog(0, "ACT_RAID");
    ui::InterfaceEvent choose = click(kRaceChoiceButton);
    battleDialogEvents(choose);
    pickRace(1);
    // The choice is a row of the list, not a race number: row 1 holds race 5 here, as the button's
    // text confirms.
    EXPECT_EQ(battleRaceList().chosen, 1);
    EXPECT_STREQ(manager.findControl(kBattleDialogScreen, kRaceChoiceButton, 0)->text, "277/5");
    ui::InterfaceEvent cancel = click(kBattleCancelButton);
    battleDialogEvents(cancel);

    // The cancelled dialog left row 1 chosen, so row 0 here shows that opening sets the choice
    // back.
    openBattleDialog(0, "ACT_RAID");
    EXPECT_EQ(battleRaceList().chosen, 0);
    EXPECT_STREQ(manager.findControl(kBattleDialogScreen, kRaceChoiceButton, 0)->text, "277/3");
    // The ambush dialog keeps a race list of its own and is opened here without a journey, to
    // check the same start for it.
    openAmbushDialog();
    EXPECT_EQ(ambushRaceList().chosen, 0);
    EXPECT_STREQ(manager.findControl(kAmbushScreen, kRaceChoiceButton, 0)->text, "277/3");
}

TEST_F(CampaignTravelTest, TheFightButtonNeedsTheCostAndCancelChangesNothing) {
    // Tries both sides of the limit: with 39 crowns the fight button is in state 3, with exactly
    // 40 in state 0, the state the cancel button has either way.
    for (const auto& [gold, fightState] : {std::pair{kCost - 1, 3}, std::pair{kCost, 0}}) {
        campaignState().crowns = gold;
        openBattleDialog(0, "ACT_RAID");
        EXPECT_EQ(state(kBattleDialogScreen, kBattleFightButton), fightState) << gold;
        EXPECT_EQ(state(kBattleDialogScreen, kBattleCancelButton), 0);
        ui::InterfaceEvent cancel = click(kBattleCancelButton);
        battleDialogEvents(cancel);
        EXPECT_FALSE(manager.isScreenOpen(kBattleDialogScreen));
    }
    // The last round began with exactly the cost, so an unchanged sum shows that neither opening
    // nor cancelling the dialog takes payment.
    EXPECT_EQ(campaignState().crowns, kCost);
    EXPECT_EQ(campaignState().pending.index, -1);
    EXPECT_FALSE(campaignProgressExists()) << "nothing saved";
}

TEST_F(CampaignTravelTest, ABattleThatCannotBeFoughtTakesNoGold) {
    campaignState().crowns = kCost;
    // The hero can pay, so the refusal has to come from the launch check. It must come before the
    // payment, or the crowns would be gone without a battle.
    asked.launchable = false;
    openBattleDialog(0, "ACT_RAID");
    ui::InterfaceEvent fight = click(kBattleFightButton);
    battleDialogEvents(fight);
    EXPECT_EQ(asked.messages.size(), 1u);
    EXPECT_EQ(campaignState().crowns, kCost);
    EXPECT_EQ(campaignState().pending.index, -1);
    EXPECT_FALSE(campaignProgressExists());
}

TEST_F(CampaignTravelTest, PayingTheWholeGoldStartsTheBattleWithThePendingAction) {
    if (!canStartCampaignBattle(0)) GTEST_SKIP() << "the campaign battle start answers no battle in this build";
    campaignState().crowns = kCost;
    openBattleDialog(0, "ACT_RAID");
    ui::InterfaceEvent fight = click(kBattleFightButton);
    battleDialogEvents(fight);
    // The cost was all he had, so 40 - 40 leaves 0: spending the last crown is allowed.
    EXPECT_EQ(campaignState().crowns, 0);
    const PendingBattle& p = campaignState().pending;
    EXPECT_EQ(p.kind, kPendingAction);
    EXPECT_EQ(p.index, 0);
    EXPECT_STREQ(p.code, "ACT_RAID");
    EXPECT_STREQ(p.locationCode, "LOC_FORD");
    ASSERT_EQ(asked.launches.size(), 1u);
    // No race was picked, so the battle is launched with the first row, the hero's own.
    EXPECT_EQ(asked.launches[0], (std::pair{0, kHeroRace}));
    std::vector<uint8_t> saved;
    ASSERT_TRUE(platform::readWholeFile(campaignProgressPath(), saved));
    EXPECT_EQ(saved[132], kPendingAction);
    // For a battle action the first code is that of the action itself, not of a destination as for
    // an ambush.
    EXPECT_EQ(progressText(saved, 133), "ACT_RAID");
}

}  // namespace
