// The heroes' experience of a battle and the victory or defeat screen: the experience rules by
// case, the level-ups, who won, the screen's lines, where Continue leads, the saved game removed
// once the battle counted, and a hero whose death is final deleted for good.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "campaign/trigger_statistics.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "datakit/game_text_writer.h"
#include "datakit/victory_screen_writer.h"
#include "frontend/battle_results.h"
#include "frontend/hero_experience.h"
#include "frontend/hero_select.h"
#include "frontend/main_menu.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"
#include "frontend/victory_defeat.h"
#include "ui/screen_help.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/net_session.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_files.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "support/revision_scope.h"
#include "support/user_hero_archive.h"
#include "ui/help_fixture.h"
#include "view/fog_map.h"

namespace {

using namespace frontend;

// Indexes into the per-side tables. resetBattle puts the first two sides into the battle; side 2
// joins in the tests that call takePart for it.
constexpr int kLocal = 0, kComputer = 1, kFriend = 2;
// Index into a side record's eventCounters. A nonzero count there costs a hero a quarter of its
// gain, or the hero itself when its death is final.
constexpr int kHeroDiedCounter = 10;

// Three settings have to agree for a side to count: the active mark, the level and the computer
// slot. A human side gets a level too, though the cases below vary it for the computer side.
void takePart(int side, bool computer, int16_t aiLevel = 2) {
    game::playerHeader(side).active = 1;
    game::playerHeader(side).aiLevel = aiLevel;
    game::setComputerSlot(side, computer);
}

// A normal (not short) battle on a 64 map at build level 5 with the fog of war alone, which leave
// the experience as it stands: the local human side 0 against computer side 1 (level 2).
void resetBattle() {
    // The resets run first, because the lines below write the battle's own values into the state
    // just reset. A case then changes what differs from this battle.
    game::resetGameSetup();
    game::resetGameInPlay();
    campaign::resetPlayerStatistics();
    for (rules::SideHeroRecord& side : rules::sideHeroRecords()) side = {};
    for (int side = 0; side < game::kSideCount; ++side) rules::questsDone(side) = 0;
    game::localPlayer() = kLocal;
    takePart(kLocal, false);
    takePart(kComputer, true);
    game::gameHeader().width = 64;
    game::GameOptions& options = game::gameOptions();
    options.fogOfWar = 1;
    options.buildLevel = 5;
    game::gameMode() = game::kSinglePlayer;
    core::advancedOptions() = {};
    rules::HeroRecord& hero = rules::currentHero();
    // The record is cleared before the name and level go in. The name also ties the hero to its
    // archive entry and to the Brand.ZQ3 save that later tests look for.
    hero.clear();
    hero.setName("Brand");
    hero.setLevel(1);
    // The results of the previous battle are wiped as well, so a test that loops over cases can't
    // pass on an outcome, level-up or deletion mark left by the case before.
    sideOutcome() = {};
    sideExperience() = {};
    sideLevelUp() = {};
    levelCounters() = {};
    battleHeroDeleted() = 0;
}

using testsupport::RevisionScope;

// Runs the experience rules without any screen. The fog map pointer is global, so it is set aside
// as null for the test and put back afterwards.
class BattleExperience : public ::testing::Test {
protected:
    void SetUp() override {
        savedFog = view::fogMap();
        view::fogMap() = nullptr;
        resetBattle();
    }
    void TearDown() override {
        resetBattle();
        // This has to follow resetBattle, which marks side 1 as a computer again through takePart.
        // In the other order the slot would stay set for later tests.
        game::setComputerSlot(kComputer, false);
        view::fogMap() = savedFog;
    }
    view::FogMap* savedFog = nullptr;
};

// Each row starts from the standard battle, applies one change and compares the gain that
// computeBattleExperience returns with a sum written out by its parts.
TEST_F(BattleExperience, TheRulesOfABattle) {
    struct Case {
        const char* what;
        int outcome;
        // A plain function pointer is enough because the setups capture nothing: they change the
        // global game state directly, after resetBattle has rebuilt it.
        void (*setup)();
        int local;  // the local hero's gain
    };
    // A row with an empty or small setup plays on the 64 map, where the map adds nothing: a win
    // gives 80, plus 10 for the enemy side and 5 for beating its level 2, so 95. That is the base
    // for the rows written with 95. Divisions drop the remainder: 95 * 3 / 4 is 71, 100 >> 3 is 12
    // and 40 / 3 is 13, which makes the human ally row 63.
    const Case cases[] = {
        // A won short battle at build level 3 with victory condition 0; twice that for a hero whose
        // death would be final and who survived.
        {"short win", 1, [] { game::setShortGame(true), game::gameOptions().buildLevel = 3; }, 1},
        {"short win, final death", 1,
         [] { game::setShortGame(true), game::gameOptions().buildLevel = 3, rules::currentHero().put32(84, 1); }, 2},
        {"short win, no build level", 1, [] { game::setShortGame(true), game::gameOptions().buildLevel = 0; }, 5},
        {"short win, campaign", 1, [] { game::setShortGame(true), game::gameMode() = game::kCampaign; }, 5},
        {"short loss, condition 11", 0, [] { game::setShortGame(true), game::gameOptions().victoryCondition = 11; }, 3},
        {"short loss", 0, [] { game::setShortGame(true); }, 0},
        // A lone winner on a 128 map: 5 + 80, then 10 for the enemy side and 5 for beating it.
        {"lone winner on 128", 1, [] { game::gameHeader().width = 128; }, 100},
        {"build level 0", 1, [] { game::gameHeader().width = 128, game::gameOptions().buildLevel = 0; }, 100 >> 3},
        {"build level 3", 1, [] { game::gameHeader().width = 128, game::gameOptions().buildLevel = 3; }, 80},
        {"no fog rules", 1, [] { game::gameHeader().width = 128, game::gameOptions().fogOfWar = 0; }, 80},
        {"hidden map alone", 1, [] { game::gameHeader().width = 128, game::gameOptions().fogOfWar = 0, game::gameOptions().hiddenMap = 1; }, 90},
        {"fog and hidden map", 1, [] { game::gameHeader().width = 128, game::gameOptions().hiddenMap = 1; }, 110},
        // A loss: 4 and nothing for the enemies.
        {"loss", 0, [] {}, 4},
        // Quests, the hero's kills, the side's kills and the heroes it killed.
        {"quests and kills", 0,
         [] {
             // The four counts live in three different places: the quest table, the side's hero
             // record and the campaign statistics. Together they add 116 to the 4 for a loss, so
             // the row expects 120.
             rules::questsDone(kLocal) = 7;
             rules::sideHeroRecord(kLocal).eventCounters[3] = 35;
             campaign::unitStatistics(kLocal).killed = 120;
             campaign::sideEventCount(kLocal, 7) = 2;
         },
         4 + 50 + 6 + 5 * 8 + 20},
        // A human ally shares: divisor 3, 40 for the win; a level 5 computer enemy is worth 40.
        {"human ally", 1, [] { takePart(kFriend, false), game::setSidesAllied(kLocal, kFriend, true), game::playerHeader(kComputer).aiLevel = 5; },
         40 / 3 + 40 + 10},
        // The computer's handicap 4 over the human's 0 raises its level by one: worth 10.
        {"handicap", 1, [] { game::playerHeader(kComputer).handicap = 4; }, 10 + 80 + 10},
        {"eliminated enemy on a loss", 0, [] { game::sideGameState(kComputer).out = 1; }, 4 + 10},
        {"IAmTheGreatest", 1, [] { core::advancedOptions().iAmTheGreatest = 1; }, 95 + 100},
        {"the hero died", 1, [] { rules::sideHeroRecord(kLocal).eventCounters[kHeroDiedCounter] = 1; }, 95 * 3 / 4},
        {"top level", 1, [] { rules::currentHero().setLevel(999); }, 0},
        {"experience lock", 1, [] { rules::currentHero().raw[rules::heroRevision().layout.progressLocked] = 1; }, 0},
        {"no heroes", 1, [] { game::gameOptions().optionSwitch[game::kNoHeroesSwitch] = 1; }, 0},
        {"tournament hero", 1, [] { rules::currentHero().raw[4] = 1; }, 0},
    };
    for (const Case& c : cases) {
        resetBattle();
        // Nonzero starting values keep the gain apart from the total: a win worth 100 must return
        // 100 and leave 1100 in the hero's record.
        rules::currentHero().setExperience(1000);
        rules::sideHeroRecord(kComputer).experience = 500;
        c.setup();
        // computeBattleExperience takes no argument, so the outcome has to be in sideOutcome
        // before the call. The setup comes earlier still, so both calls see the changed battle.
        fillSideOutcome(c.outcome);
        // Heroes that are not stored, are locked or play with heroes switched off return 0, and
        // the checks on the totals are skipped for them. The top-level hero is still checked: it
        // gains 0 and must keep its 1000.
        const bool counted = !rules::currentHero().notStored() && !rules::currentHero().progressLocked() &&
                             !game::gameOptions().optionSwitch[game::kNoHeroesSwitch];
        EXPECT_EQ(computeBattleExperience(), c.local) << c.what;
        if (!counted) continue;
        EXPECT_EQ(rules::currentHero().experience(), 1000 + c.local) << c.what;
        EXPECT_EQ(sideExperience()[kLocal], 1000 + c.local) << c.what << ": the side's record starts from the hero's";
        // Compared with the side's record as it stands after the call, so this asks that the two
        // agree, not that the computer's 500 stayed unchanged.
        EXPECT_EQ(sideExperience()[kComputer], rules::sideHeroRecord(kComputer).experience) << c.what;
    }
}

// The same battle is rated under both revisions and must give 230 in the current one and 95 in the
// earlier one.
TEST_F(BattleExperience, BothRevisionsRateLargeMapsAndTheHighestComputerLevel) {
    struct Case {
        core::RevisionId revision;
        int local;
    };
    // A win on a 320 map over a level 7 computer side: 20 for the map, 120 for the enemy now; the
    // earlier revision knows neither.
    for (const Case& c : {Case{core::RevisionId::Current, 20 + 80 + 10 + 120}, Case{core::RevisionId::Earlier, 80 + 10 + 5}}) {
        // Chosen before resetBattle so that the reset and the calculation run under the same
        // revision. The object lives for one pass of the loop.
        RevisionScope revision(c.revision);
        resetBattle();
        game::gameHeader().width = 320;
        game::playerHeader(kComputer).aiLevel = 7;
        fillSideOutcome(1);
        EXPECT_EQ(computeBattleExperience(), c.local);
    }
}

// The local side's outcome is given and the other sides get the opposite, including those that
// take no part in the battle. No alliance is set here.
TEST_F(BattleExperience, TheOtherSidesWinWhenTheLocalSideLoses) {
    fillSideOutcome(0);
    for (int side = 0; side < kExperienceSides; ++side) EXPECT_EQ(sideOutcome()[side], side == kLocal ? 0 : 1) << side;
    fillSideOutcome(1);
    for (int side = 0; side < kExperienceSides; ++side) EXPECT_EQ(sideOutcome()[side], side == kLocal ? 1 : 0) << side;
    // The computer side, a loser of 0 experience in a short game at build level 3, still has its
    // record kept for the results screen.
    game::setShortGame(true);
    game::gameOptions().buildLevel = 3;
    rules::sideHeroRecord(kComputer).experience = 70;
    // The returned gain belongs to the local hero and doesn't matter here; the check is on the
    // table entry of side 1.
    computeBattleExperience();
    EXPECT_EQ(sideExperience()[kComputer], 70);
}

// awardHeroExperience turns experience into points and counters but leaves the level alone. It
// returns true when there is something to show, which can be old unspent points without a new
// level.
TEST_F(BattleExperience, LevelUps) {
    struct Case {
        const char* what;
        int32_t level;
        int32_t experience;
        int16_t attributePoints, skillPoints;
        bool result;
        // The shown count is the larger of the two point totals after the award. In the last row 0
        // and 2 points become 1 and 3 with the level gained, so 3 are shown and 1 is gained.
        int16_t shown, gained;
    };
    // Fits in 32 bits, yet lies beyond the thresholds these rows need, so what stops the rise is
    // the limit of four levels or the top level 999.
    const int32_t far = 2'000'000'000;
    const Case cases[] = {
        {"nothing reached", 3, rules::experienceForLevel(4) - 1, 0, 0, false, 0, 0},
        {"two levels", 1, rules::experienceForLevel(3), 0, 0, true, 2, 2},
        {"four at most", 1, far, 0, 0, true, 4, 4},
        {"998 rises to the top only", 998, far, 0, 0, true, 1, 1},
        {"at the top", 999, far, 0, 0, false, 0, 0},
        {"points still to spend", 3, 0, 3, 1, true, 3, 0},
        {"points and a level", 3, rules::experienceForLevel(4), 0, 2, true, 3, 1},
    };
    for (const Case& c : cases) {
        resetBattle();
        rules::HeroRecord& hero = rules::currentHero();
        hero.setLevel(c.level);
        hero.setExperience(c.experience);
        hero.setAttributePoints(c.attributePoints);
        hero.setSkillPoints(c.skillPoints);
        EXPECT_EQ(awardHeroExperience(), c.result) << c.what;
        EXPECT_EQ(levelCounters().levelsToShow, c.shown) << c.what;
        EXPECT_EQ(levelCounters().levelsGained, c.gained) << c.what;
        // Each level gained adds one attribute point and one skill point to whatever was still
        // unspent.
        EXPECT_EQ(hero.attributePoints(), c.attributePoints + c.gained) << c.what;
        EXPECT_EQ(hero.skillPoints(), c.skillPoints + c.gained) << c.what;
        EXPECT_EQ(hero.level(), c.level) << c.what << ": the level itself rises on the level-up screens";
        // The side's mark follows the levels gained, not the return value: with points still to
        // spend the call returns true and the mark stays 0.
        EXPECT_EQ(sideLevelUp()[kLocal], c.gained > 0) << c.what;
    }

    // Other sides: a human's hero that reached a level shows it; a computer's never does.
    resetBattle();
    takePart(kFriend, false);
    // Both sides get the same level 2 and exactly the experience for level 3, so the one
    // difference left between them is who plays them.
    for (int side : {kComputer, kFriend}) {
        rules::sideHeroRecord(side).level = 2;
        rules::sideHeroRecord(side).experience = rules::experienceForLevel(3);
    }
    awardHeroExperience();
    EXPECT_EQ(sideLevelUp()[kFriend], 1);
    EXPECT_EQ(sideLevelUp()[kComputer], 0);
    // A tournament hero has none.
    rules::currentHero().raw[4] = 1;
    // Enough experience for several levels is given first, so the false result can't come from a
    // lack of it.
    rules::currentHero().setExperience(far);
    EXPECT_FALSE(awardHeroExperience());
}

// The screen over the demo interface, with a user folder and hero archive of the test's own.
class VictoryScreen : public uitest::HelpFixture {
protected:
    // The base fixture and the archive come up before resetBattle. The 128 map makes a plain win
    // worth 100, and the outcome flag of 1 makes Continue treat the battle as hero play.
    void SetUp() override {
        HelpFixture::SetUp();
        archive.open();
        savedFog = view::fogMap();
        view::fogMap() = nullptr;
        resetBattle();
        game::gameHeader().width = 128;
        setHeroOutcomeFlag(1);
        core::switches() = {};
        raceVictoryCounts() = {};
        // The texts are built in memory and parsed into the table, so the labels can be compared
        // word for word with known sentences.
        const std::string texts = datakit::gameTextFileContent(datakit::victoryScreenGameTexts());
        ASSERT_TRUE(core::gameTextTable().parse(texts.data(), texts.size()));
    }
    // Continue may already have closed the screen or opened the retinue, so each close is guarded.
    // Screens and session go first, while the interface of the base fixture still exists; the base
    // is torn down last.
    void TearDown() override {
        if (isVictoryDefeatOpen()) closeVictoryDefeat();
        if (isRetinueScreenOpen()) closeRetinueScreens(false);
        if (core::appGlobals().session) net::destroyNetSession(core::appGlobals().session);
        core::appGlobals().session = nullptr;
        setHeroOutcomeFlag(0);
        core::gameTextTable().clear();
        core::switches() = {};
        resetBattle();
        game::setComputerSlot(kComputer, false);
        view::fogMap() = savedFog;
        archive.close();
        HelpFixture::TearDown();
    }
    // A missing control or line gives "(none)", so a check against an empty text also proves that
    // the line is there.
    std::string label(int id, int line) {
        ui::ControlInstance* c = manager.findControl(kVictoryDefeatScreen, id, line);
        return c ? c->text : "(none)";
    }
    // Hands the event straight to the screen's handler, without going through the interface's own
    // dispatch.
    static void send(int kind, int control, int value = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.value = value;
        onVictoryDefeatEvent(e);
    }
    static void clickContinue() { send(ui::kEventClick, kVictoryContinueButton); }
    static std::string savePath() { return platform::resolvePath(std::string(core::savedGamesFolder()) + "\\Brand.ZQ3"); }
    // The content is a dummy, as the tests ask just whether the file exists. The unnamed stream
    // closes at the end of its statement, so the file is complete before the check.
    static void writeSave() {
        std::ofstream(savePath(), std::ios::binary) << "saved";
        ASSERT_TRUE(rules::heroSaveExists());
    }

    testsupport::UserHeroArchive archive;
    view::FogMap* savedFog = nullptr;
};

TEST_F(VictoryScreen, ShowsTheHeroTheBattleAndItsExperience) {
    campaign::unitStatistics(kLocal).created = 12;
    campaign::unitStatistics(kLocal).killed = 7;
    campaign::buildingStatistics(kLocal).destroyed = 3;
    rules::currentHero().setLevel(10);
    // The win lifts the hero from 50 below the threshold to 50 above it. The expected 100 also
    // shows that the 7 kills set above add nothing to the gain.
    rules::currentHero().setExperience(rules::experienceForLevel(11) - 50);  // 100 more reach one level
    // Entering the screen works out the experience and awards the points. The lines and the new
    // attribute point are therefore checked before any click on Continue.
    enterVictoryDefeat(1);
    ASSERT_TRUE(isVictoryDefeatOpen());
    EXPECT_TRUE(manager.isScreenOpen(kVictoryDefeatScreen));
    EXPECT_EQ(victoryDefeatOutcome(), 1);
    EXPECT_EQ(label(kVictoryHeroName, 0), "Brand");
    EXPECT_EQ(label(kVictoryTitle, 0), "Victory");
    const char* values[] = {"12", "0", "7", "0", "0", "3"};
    for (int i = 0; i < kVictoryStatistics; ++i) EXPECT_EQ(label(kVictoryValues, i), values[i]) << i;
    EXPECT_EQ(label(kVictoryCaptions, 0), "Units created");
    EXPECT_EQ(label(kVictoryCaptions, 5), "Buildings destroyed");
    EXPECT_EQ(label(kVictoryExperience, 0), "Your hero gains 100 experience.");
    EXPECT_EQ(label(kVictoryExperience, 1), "Your hero has reached a new level!");
    EXPECT_EQ(rules::currentHero().attributePoints(), 1);
    closeVictoryDefeat();

    resetBattle();
    game::gameOptions().optionSwitch[game::kNoHeroesSwitch] = 1;
    enterVictoryDefeat(0);
    EXPECT_EQ(label(kVictoryTitle, 0), "Defeat");
    EXPECT_EQ(label(kVictoryExperience, 0), "This battle was fought without heroes.");
}

// Each row names where Continue must lead. With points waiting neither the main menu nor the
// retinue is expected, as the level-up comes first.
TEST_F(VictoryScreen, ContinueLeadsOnByTheBattleAndTheHero) {
    struct Case {
        const char* what;
        bool tournament, heroPlay;
        int outcome;
        int16_t skillPoints;
        bool mainMenu, retinue;
        int32_t level, victories;
    };
    // A hero at level 1 with nothing of the next level: no level-up unless points are waiting.
    const Case cases[] = {
        {"tournament", true, true, 1, 0, true, false, 1, 0},
        {"no hero play", false, false, 1, 0, true, false, 1, 0},
        {"to the retinue", false, true, 1, 0, false, true, 1, 1},
        {"a defeat counts no victory", false, true, 0, 0, false, true, 1, 0},
        {"points waiting", false, true, 1, 2, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        resetBattle();
        game::gameHeader().width = 128;
        // Any race would do as long as it matches the index 3 read from raceVictoryCounts below.
        game::playerHeader(kLocal).race = 3;
        game::setShortGame(true);  // 1 experience: no new level
        core::advancedOptions().tournamentMode = c.tournament;
        setHeroOutcomeFlag(c.heroPlay ? 1 : 0);
        // resetBattle doesn't touch these counts, so without this line a victory from one row
        // would still be there in the next.
        raceVictoryCounts() = {};
        rules::currentHero().setSkillPoints(c.skillPoints);
        enterVictoryDefeat(c.outcome);
        // The count of openings keeps growing over the rows, so it is read just before the click
        // and compared as a difference.
        const int menus = mainMenuOpenings();
        clickContinue();
        EXPECT_FALSE(isVictoryDefeatOpen()) << c.what;
        EXPECT_EQ(mainMenuOpenings(), menus + (c.mainMenu ? 1 : 0)) << c.what;
        if (!c.skillPoints) {
            EXPECT_EQ(isRetinueScreenOpen(), c.retinue) << c.what;
        }
        EXPECT_EQ(rules::currentHero().level(), c.level) << c.what;
        // The hero's own count and the count for its race must move together: one more for a won
        // hero battle, none for a defeat, a tournament or a battle without hero play.
        EXPECT_EQ(rules::currentHero().value352(), c.victories) << c.what;
        EXPECT_EQ(raceVictoryCounts()[3], c.victories) << c.what;
        if (isRetinueScreenOpen()) closeRetinueScreens(false);
    }

    // A new level waiting: the level rises by the levels gained before the level-up screens.
    resetBattle();
    game::gameHeader().width = 128;
    rules::currentHero().setExperience(rules::experienceForLevel(3));
    enterVictoryDefeat(1);
    // At least two levels, not exactly two: the battle's 100 comes on top of experience that
    // already equals the threshold of level 3.
    ASSERT_GE(levelCounters().levelsGained, 2);
    // Copied before the click, so the check doesn't depend on what Continue and the level-up
    // screens do with the counter.
    const int gained = levelCounters().levelsGained;
    clickContinue();
    EXPECT_EQ(rules::currentHero().level(), 1 + gained);
}

TEST_F(VictoryScreen, TheResultsScreenHoldsTheEventsWhileItShows) {
    enterVictoryDefeat(1);
    send(ui::kEventClick, kVictoryResultsButton);
    ASSERT_TRUE(isBattleResultsOpen());
    clickContinue();
    EXPECT_TRUE(isVictoryDefeatOpen()) << "no events while the results show";
    // While the results show, the way back goes through their own handler; after that the victory
    // screen answers events again.
    ui::InterfaceEvent back;
    back.kind = ui::kEventClick;
    back.control = kResultsBackButton;
    onBattleResultsEvent(back);
    EXPECT_FALSE(isBattleResultsOpen());
    send(ui::kEventHighlightChanged, kVictoryContinueButton);
    EXPECT_EQ(label(kVictoryHint, 1), "On to your hero and retinue");
    send(ui::kEventHighlightChanged, kVictoryResultsButton);
    EXPECT_EQ(label(kVictoryHint, 1), "The battle's results, side by side");
    send(ui::kEventHighlightChanged, 0);
    EXPECT_EQ(label(kVictoryHint, 1), "");
    // F1 (its code in the event's control, as the interface hands keys over) shows the help again.
    ui::closeScreenHelp();
    // The help was closed just before, so a page found now must come from this key.
    send(ui::kEventKey, kKeyF1);
    EXPECT_NE(ui::screenHelpPage(), nullptr);
    EXPECT_EQ(ui::currentHelpScreen(), kVictoryHelpScreen);
    ui::closeScreenHelp();
    clickContinue();
    EXPECT_FALSE(isVictoryDefeatOpen());
}

// The save is removed on entering the screen, not on Continue, and needs two things: the switch
// that allows it and a battle that counted. The short defeat earns 0, so its save stays.
TEST_F(VictoryScreen, TheSavedGameGoesOnceTheBattleCounted) {
    struct Case {
        const char* what;
        bool noDelete;
        int outcome;
        bool short_;
        bool kept;
    };
    for (const Case& c : {Case{"counted", false, 1, false, false}, Case{"NODELETE", true, 1, false, true},
                          Case{"nothing gained", false, 0, true, true}}) {
        resetBattle();
        game::gameHeader().width = 128;
        game::setShortGame(c.short_);
        core::switches().deleteFinishedHeroSave = !c.noDelete;
        writeSave();
        enterVictoryDefeat(c.outcome);
        EXPECT_EQ(rules::heroSaveExists(), c.kept) << c.what;
        EXPECT_EQ(label(kVictoryNotes, 0), c.kept ? "" : "The hero's saved game has been removed.") << c.what;
        closeVictoryDefeat();
        // Two of the cases leave the file in place. Removing it lets the next case start with the
        // save it writes itself.
        platform::deleteFile(savePath());
    }
}

TEST_F(VictoryScreen, AHeroWhoseDeathIsFinalIsDeleted) {
    rules::HeroRecord& hero = rules::currentHero();
    // Stored before the final-death mark is set, so there is an archive entry whose removal can be
    // seen.
    rules::storeCurrentHero();
    ASSERT_TRUE(rules::heroArchiveHolds("Brand"));
    writeSave();
    // Deletion needs this mark together with the death counted below. The rules table shows each
    // alone: the mark doubles a survivor's short win, and the death takes a quarter of the gain.
    hero.put32(84, 1);
    hero.setExperience(500);
    rules::sideHeroRecord(kLocal).eventCounters[kHeroDiedCounter] = 1;
    enterVictoryDefeat(0);
    EXPECT_FALSE(rules::heroArchiveHolds("Brand"));
    EXPECT_FALSE(platform::fileExists(savePath()));
    EXPECT_EQ(battleHeroDeleted(), 1);
    EXPECT_EQ(hero.experience(), 500) << "nothing earned";
    // The experience line holds a single space, not an empty text.
    EXPECT_EQ(label(kVictoryExperience, 0), " ");
    // The outcome flag is still 1 from SetUp, which would otherwise lead a hero on to its retinue;
    // the deletion has to override that.
    const int menus = mainMenuOpenings();
    clickContinue();
    EXPECT_EQ(mainMenuOpenings(), menus + 1) << "a deleted hero goes back to the menu";
    EXPECT_FALSE(isRetinueScreenOpen());
}

}  // namespace
