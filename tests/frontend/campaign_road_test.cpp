// The world campaign's road played headless on the demo set: a new campaign on the map, the
// journeys to Ashford and Mirewatch by the location menus, Mirewatch's battle by its dialog, the
// battle won by the scenario's trigger, the victory and retinue screens and the map again; the
// defeat battle with its journal entry and the offer of an easier difficulty; and an ambush on the
// road saved in mid-battle, loaded by a fresh program and won, which ends the journey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/video_player.h"
#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_travel.h"
#include "campaign/game_outcome.h"
#include "core/app_globals.h"
#include "core/xml_reader.h"
#include "datakit/demo_campaign.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/campaign_services.h"
#include "frontend/message_screen.h"
#include "frontend/game_lifecycle.h"
#include "frontend/hero_info.h"
#include "frontend/hero_select.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "frontend/saved_game.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_launch.h"
#include "frontend/setup_room_wiring.h"
#include "platform/messages.h"
#include "frontend/victory_defeat.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "support/game_start_harness.h"
#include "ui/game_screen.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"

namespace {

using namespace campaign;

constexpr int kHeroRace = 0;
// Enough program time for any stage of the road (a battle's trigger decides at ten seconds).
constexpr uint32_t kStageMs = 60000;

int journalEntries() {
    core::XmlReader reader;
    if (!reader.setXmlFile(campaignJournalPath().c_str()) || !reader.loadXmlFile()) return -1;
    core::XmlNode* journal = reader.findXmlElement("Journal");
    return journal ? reader.countXmlChildrenNamed(journal, "Entry") : -1;
}

bool journalHolds(const char* text) {
    std::vector<unsigned char> bytes;
    return platform::readWholeFile(campaignJournalPath(), bytes) &&
           std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos;
}

int at(const char* code) {
    const int i = findLocation(code);
    EXPECT_GE(i, 0) << code;
    return i;
}

// Every ambush of the campaign met always (100) or never (0).
void setAmbushChances(int16_t chance) {
    Campaign& c = campaignState();
    for (int i = 0; i < c.ambushCount; ++i) {
        CampaignAmbush& a = c.ambushes[i];
        a.allyChance = a.friendChance = a.neutralChance = a.enemyChance = chance;
    }
}

void click(ui::EventCallback events, int control) {
    ui::InterfaceEvent e;
    e.kind = ui::kEventClick;
    e.control = control;
    events(e);
}

// The chunk tags of the current hero's saved game, in their order.
std::vector<std::string> savedChunkTags() {
    std::vector<unsigned char> file;
    std::vector<uint8_t> plain;
    std::vector<std::string> tags;
    if (!platform::readWholeFile(frontend::savedGamePath(), file) ||
        !frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain))
        return tags;
    uint32_t previous = 0;
    for (size_t at = frontend::kSaveHeaderSizeBytes; at + 8 <= plain.size();) {
        const size_t size = frontend::saveChunkExtent(plain.data(), plain.size(), at, previous);
        if (size == 0) break;
        previous = platform::ByteReader(plain.data() + at, 4).u32();
        tags.emplace_back(reinterpret_cast<const char*>(plain.data() + at), 4);
        at += size;
    }
    return tags;
}

class CampaignRoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startProgram()); }
    void TearDown() override {
        harness_.reset();
        endProgram();
    }

    // The program as its start-up leaves it: the demo installation open, the front end's answers
    // to the campaign and the room's launch installed, and a hero chosen for the campaign.
    void startProgram() {
        harness_ = std::make_unique<testsupport::GameStartHarness>();
        ASSERT_TRUE(harness_->ready()) << harness_->error();
        savedLifecycle_ = frontend::lifecycleHooks();
        frontend::installSetupRoomServices();
        frontend::installRetinue();
        frontend::installCampaignServices();
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setName(hero_);
        hero.setRace(kHeroRace);
        hero.setLevel(1);
        frontend::setHeroOutcomeFlag(1);
    }
    void endProgram() {
        campaignHooks() = CampaignHooks{};
        frontend::battleEndCampaignHooks() = frontend::BattleEndCampaignHooks{};
        frontend::retinueCampaignHooks() = frontend::RetinueCampaignHooks{};
        frontend::lifecycleHooks() = savedLifecycle_;
        frontend::retinueState() = frontend::RetinueState{};
        net::executorServices().onLaunchCommand = nullptr;
        resetCampaign();
        setCurrentBattleMapIndex(-1);
        rules::currentHero().clear();
    }

    // One interface tick of the program, with the present that moves sliding windows.
    void tick() {
        harness_->run(testsupport::kHarnessTickMs);
        harness_->display().presentTick();
    }

    // Opens the location's menu and clicks its first row of the type.
    static void chooseMenuRow(int location, int type) {
        openLocationMenu(location, 400, 300);
        const LocationMenu& menu = locationMenu();
        ASSERT_EQ(menu.location, location) << "the menu opened";
        LocationAction action;
        for (int b = 0; b < menu.rowCount; ++b)
            if (menu.buttonRows[b] >= 0 && getLocationAction(location, menu.buttonRows[b], action) && action.type == type) {
                ui::InterfaceEvent e;
                e.kind = ui::kEventClick;
                e.control = menu.wide ? kWideMenuRowButton : kMenuRowButton;
                e.index = b;
                locationMenuEvents(e);
                EXPECT_FALSE(dialogOpen(menu.wide ? kWideLocationMenuScreen : kLocationMenuScreen)) << "the menu closed";
                return;
            }
        FAIL() << "no row of type " << type;
    }

    // A journey by the travel row of the destination's menu, until the marker has arrived or an
    // ambush has stopped it.
    void travelTo(int location) {
        ASSERT_NO_FATAL_FAILURE(chooseMenuRow(location, kActionTravel));
        ASSERT_TRUE(travelState().active) << "the marker glides";
        for (uint32_t ms = 0; ms < 5000 && travelState().active && !dialogOpen(kAmbushScreen); ms += testsupport::kHarnessTickMs) tick();
    }

    // A new campaign for the hero, who stands at Mirewatch; its battle action's index.
    void standAtMirewatch(const char* hero, int& battle) {
        hero_ = hero;
        rules::currentHero().setName(hero_);
        ASSERT_NO_FATAL_FAILURE(openNewCampaign());
        setCurrentLocation(at(datakit::kDemoMirewatch), true);
        battle = findActionByCode(datakit::kDemoBattleAction);
        ASSERT_GE(battle, 0);
    }

    static bool dialogOpen(int screen) { return core::appGlobals().interface->isScreenOpen(screen); }
    // The hero marker stands on that map point.
    static bool markerOn(int32_t mapX, int32_t mapY) {
        int x = 0, y = 0;
        heroMarkerPosition(mapX, mapY, x, y);
        const ui::ScreenRecord* marker = core::appGlobals().interface->screenRecord(kHeroMarkerScreen);
        return marker && marker->x == x && marker->y == y;
    }

    // The program runs from a battle's launch (or its load) until the campaign map is open again:
    // the retinue screen before the battle, the victory conditions, the game-over window, the
    // victory or defeat screen, the hero's level-up screens and the retinue screen after it are
    // each passed as the player passes them; which of them came is reported.
    struct Passed {
        bool retinueBefore = false, played = false, gameOver = false, victoryScreen = false, easierOffer = false,
             levelUp = false, retinueAfter = false;
        int outcome = -1;
    };
    Passed playToTheMap() {
        Passed seen;
        for (uint32_t ms = 0; ms < kStageMs && !isCampaignMapOpen(); ms += testsupport::kHarnessTickMs) {
            tick();
            testsupport::GameStartHarness::closeStartWindow();
            if (ui::gameScreenOpen()) seen.played = true;
            if (ui::openPopupKind() == ui::kPopupGameOver) {
                seen.gameOver = true;
                ui::InterfaceEvent escape;
                escape.kind = ui::kEventKey;
                escape.control = 27;
                ui::gameScreenCallback(escape);
            }
            if (dialogOpen(kEasierScreen)) {
                seen.easierOffer = true;
                click(easierDifficultyEvents, kEasierCloseButton);
            }
            if (frontend::isVictoryDefeatOpen() && !dialogOpen(kEasierScreen)) {
                seen.victoryScreen = true;
                seen.outcome = frontend::victoryDefeatOutcome();
                click(frontend::onVictoryDefeatEvent, frontend::kVictoryContinueButton);
            }
            if (frontend::levelUpState().open) {
                // The hero's new level: its points are kept for later.
                seen.levelUp = true;
                click(frontend::levelUpState().skills ? frontend::onSkillPointsEvent : frontend::onAttributePointsEvent,
                      frontend::kLevelUpDone);
            }
            if (frontend::isRetinueScreenOpen()) {
                (frontend::isRetinueBeforeBattle() ? seen.retinueBefore : seen.retinueAfter) = true;
                frontend::confirmRetinue();
            }
        }
        return seen;
    }

    // The map of a new campaign for the hero, as the hero selection opens it.
    void openNewCampaign() {
        openCampaignMap(hero_);
        // A new campaign begins with its intro, which takes the input until it is skipped.
        ASSERT_TRUE(audio::videoMessageFilter(platform::WM_KEYDOWN, kKeyEscape, 0));
        ASSERT_TRUE(isCampaignMapOpen());
        ASSERT_EQ(campaignState().currentLocation, at(datakit::kDemoGreyholm));
    }

    const char* hero_ = "Aldric";
    std::unique_ptr<testsupport::GameStartHarness> harness_;
    frontend::LifecycleHooks savedLifecycle_;
};

TEST_F(CampaignRoad, TheHeroTravelsToMirewatchWinsItsBattleAndComesBackToTheMap) {
    ASSERT_NO_FATAL_FAILURE(openNewCampaign());
    Campaign& c = campaignState();
    setAmbushChances(0);
    const int32_t startDay = c.day;

    ASSERT_NO_FATAL_FAILURE(travelTo(at(datakit::kDemoAshford)));
    EXPECT_EQ(c.currentLocation, at(datakit::kDemoAshford));
    EXPECT_TRUE(markerOn(c.locations[c.currentLocation].x, c.locations[c.currentLocation].y)) << "the glide ended there";
    EXPECT_EQ(c.day, startDay + datakit::kDemoGreyholmAshfordDays);
    EXPECT_TRUE(isLocationShown(at(datakit::kDemoMirewatch))) << "the arrival reveals the neighbours";
    ASSERT_NO_FATAL_FAILURE(travelTo(at(datakit::kDemoMirewatch)));
    ASSERT_EQ(c.currentLocation, at(datakit::kDemoMirewatch));
    EXPECT_EQ(c.day, startDay + datakit::kDemoGreyholmAshfordDays + datakit::kDemoAshfordMirewatchDays);

    // Mirewatch's battle row opens the battle dialog; its fight button starts the battle.
    const int mirewatch = c.currentLocation;
    ASSERT_NO_FATAL_FAILURE(chooseMenuRow(mirewatch, kActionBattle));
    ASSERT_TRUE(dialogOpen(kBattleDialogScreen));
    const int32_t crowns = c.crowns;
    const int32_t day = c.day;
    const int entries = journalEntries();
    ASSERT_GE(entries, 0);
    click(battleDialogEvents, kBattleFightButton);
    EXPECT_FALSE(isCampaignMapOpen()) << "the battle closes the map";
    EXPECT_EQ(game::gameMode(), game::kCampaign);
    EXPECT_EQ(currentBattleMap(), findCampaignMap(datakit::kDemoBattleMap));
    EXPECT_EQ(c.pending.kind, kPendingAction);
    EXPECT_STREQ(c.pending.code, datakit::kDemoBattleAction);

    const Passed seen = playToTheMap();
    EXPECT_TRUE(seen.retinueBefore);
    EXPECT_TRUE(seen.played);
    EXPECT_TRUE(seen.gameOver);
    EXPECT_TRUE(seen.victoryScreen);
    EXPECT_EQ(seen.outcome, 1);
    EXPECT_TRUE(seen.retinueAfter);
    EXPECT_FALSE(seen.easierOffer);
    ASSERT_TRUE(isCampaignMapOpen());
    EXPECT_EQ(c.crowns, crowns + datakit::kDemoBattleCrowns);
    EXPECT_EQ(c.day, day + 1);
    EXPECT_EQ(journalEntries(), entries + 1);
    EXPECT_TRUE(journalHolds("Mirewatch has fallen"));
    EXPECT_EQ(c.currentLocation, mirewatch);
    EXPECT_EQ(campaignMapView().inputEnabled, true);
}

TEST_F(CampaignRoad, ALostBattleWritesItsEntryAndOffersAnEasierDifficulty) {
    // The hero stands at Mirewatch, whose battle is fought on the battle map that is lost.
    int battle = -1;
    ASSERT_NO_FATAL_FAILURE(standAtMirewatch("Brannoc", battle));
    Campaign& c = campaignState();
    const int lost = findCampaignMap(datakit::kDemoDefeatBattleMap);
    c.actions[battle].battle.map = static_cast<int16_t>(lost);
    const int32_t crowns = c.crowns;
    const int entries = journalEntries();

    openBattleDialog(c.currentLocation, datakit::kDemoBattleAction);
    click(battleDialogEvents, kBattleFightButton);
    ASSERT_EQ(currentBattleMap(), lost);
    EXPECT_EQ(c.pending.index, battle);
    const Passed seen = playToTheMap();
    EXPECT_TRUE(seen.gameOver);
    EXPECT_TRUE(seen.victoryScreen);
    EXPECT_EQ(seen.outcome, 0);
    EXPECT_TRUE(seen.easierOffer);
    ASSERT_TRUE(isCampaignMapOpen());
    EXPECT_EQ(c.crowns, crowns) << "a defeat pays nothing";
    EXPECT_EQ(journalEntries(), entries + 1);
    EXPECT_TRUE(journalHolds("We were thrown back from Mirewatch"));
    EXPECT_EQ(c.currentLocation, at(datakit::kDemoMirewatch));
}

// A battle that cannot be fought (its battle map names no scenario file): the refusal's message
// closes with its own button, nothing is paid or pending, and the map stays open.
TEST_F(CampaignRoad, ARefusedBattlesMessageClosesWithItsButtonOnTheMap) {
    int battle = -1;
    ASSERT_NO_FATAL_FAILURE(standAtMirewatch("Dunmere", battle));
    Campaign& c = campaignState();
    copyField(c.maps[c.actions[battle].battle.map].scenario, "NoSuchScenario");
    const PendingBattle before = c.pending;

    openBattleDialog(c.currentLocation, datakit::kDemoBattleAction);
    click(battleDialogEvents, kBattleFightButton);
    ASSERT_TRUE(dialogOpen(frontend::kMessageScreen));
    click(frontend::onMessageScreenEvent, frontend::kMessageCentreButton);
    EXPECT_FALSE(dialogOpen(frontend::kMessageScreen));
    EXPECT_TRUE(isCampaignMapOpen());
    EXPECT_EQ(c.pending.kind, before.kind);
    EXPECT_EQ(c.pending.index, before.index);
}

TEST_F(CampaignRoad, AnAmbushSavedInBattleAndLoadedByAFreshProgramEndsTheJourneyWhenWon) {
    hero_ = "Corwen";
    rules::currentHero().setName(hero_);
    ASSERT_NO_FATAL_FAILURE(openNewCampaign());
    Campaign& c = campaignState();
    const int greyholm = c.currentLocation;
    const int ashford = at(datakit::kDemoAshford);
    setAmbushChances(100);
    const int32_t crowns = c.crowns;

    // The journey stops half way; the ambush dialog's fight button starts the battle.
    ASSERT_NO_FATAL_FAILURE(travelTo(ashford));
    ASSERT_TRUE(dialogOpen(kAmbushScreen));
    EXPECT_EQ(c.currentLocation, greyholm);
    int32_t midX = 0, midY = 0;
    journeyMidpoint(c.locations[greyholm].x, c.locations[greyholm].y, c.locations[ashford].x, c.locations[ashford].y, midX, midY);
    EXPECT_TRUE(markerOn(midX, midY)) << "the marker stopped half way";
    click(ambushDialogEvents, kAmbushFightButton);
    EXPECT_EQ(c.pending.kind, kPendingAmbush);
    EXPECT_STREQ(c.pending.code, datakit::kDemoAmbush);
    EXPECT_EQ(c.pending.to, ashford);
    EXPECT_EQ(currentBattleMap(), findCampaignMap(datakit::kDemoBattleMap));

    // Into the battle, saved well before its trigger decides it.
    for (uint32_t ms = 0; ms < kStageMs && !(ui::gameScreenOpen() && game::worldRunning()); ms += testsupport::kHarnessTickMs) {
        tick();
        if (frontend::isRetinueScreenOpen()) frontend::confirmRetinue();
    }
    ASSERT_TRUE(ui::gameScreenOpen());
    testsupport::GameStartHarness::closeStartWindow();
    tick();
    ASSERT_FALSE(gameIsOver());
    ASSERT_TRUE(frontend::saveGame());
    const std::vector<std::string> tags = savedChunkTags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), "SGCC"), tags.end()) << "a campaign game keeps its battle map";

    // A fresh program: nothing of the campaign in memory; the hero's saved game is loaded.
    harness_.reset();
    endProgram();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_EQ(c.locationCount, 0);
    ASSERT_TRUE(frontend::loadGame(0)) << frontend::loadFailureText(frontend::lastLoadResult());
    EXPECT_EQ(game::gameMode(), game::kCampaign);
    EXPECT_EQ(currentBattleMap(), findCampaignMap(datakit::kDemoBattleMap));
    EXPECT_EQ(c.pending.kind, kPendingAmbush);
    EXPECT_EQ(c.currentLocation, greyholm) << "the hero waits where the journey began";

    const CampaignAmbush& bandits = c.ambushes[findAmbushByCode(datakit::kDemoAmbush)];
    ASSERT_EQ(bandits.rewards[0].type, kRewardCrowns);
    const Passed seen = playToTheMap();
    EXPECT_TRUE(seen.gameOver);
    EXPECT_TRUE(seen.victoryScreen);
    EXPECT_EQ(seen.outcome, 1);
    ASSERT_TRUE(isCampaignMapOpen());
    EXPECT_EQ(c.currentLocation, ashford) << "the won ambush ends the journey at its destination";
    EXPECT_EQ(c.crowns, crowns + bandits.rewards[0].data);
    EXPECT_TRUE(journalHolds("Bandits ambushed us at Ashford"));
}

}  // namespace
