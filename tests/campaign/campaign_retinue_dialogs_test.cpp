// The retinue dialogs of the campaign map on a small campaign built in memory, over the demo set's
// windows for them: the recruit and the replacement list, the training, and before a battle the
// army points and the companions, whose results go to the retinue through the campaign's hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "campaign/campaign_rules.h"
#include "core/archive_manager.h"
#include "core/game_text.h"
#include "datakit/game_text_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/retinue_dialogs_writer.h"
#include "platform/byte_io.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "support/user_hero_archive.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "world/unit_stats.h"

namespace {

using namespace campaign;

constexpr int kRecruitType = 1;  // unit type row of the recruits
// Distance in bytes from one retinue slot to the next in the raw hero record. The helpers below
// multiply it by the slot number.
constexpr int kRetinueBytes = rules::RetinueUnit::kSize;

// What the retinue screen was asked through the hooks.
struct RetinueCalls {
    // One pair per purchase, in call order, so an empty list proves that nothing was bought.
    std::vector<std::pair<int, int>> pointsBought;  // points, cost
    // What the retinuePointLimit hook answers. A test sets it before the dialog asks: 0 means
    // there are no points to spend, so the retinue is expected to go on by itself.
    int pointLimit = 0;
    int confirmed = 0;
    // One entry per call, holding the two companion slots as numbers. The number of entries shows
    // whether the choice was handed over once.
    std::vector<std::vector<int>> companionsTaken;
};
// At namespace scope, so the hook lambdas can write to it without capturing anything. SetUp and
// the loops over cases assign a new value, or counts would carry over from one case to the next.
RetinueCalls calls;

// The dialogs work on process-wide state: the campaign, the hero, the type tables, the hooks, the
// game texts and the interface pointer. SetUp fills all of these and TearDown empties or restores
// them, so that no test depends on the one before it.
class CampaignRetinueDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the archive is opened and put back after it is closed, so the paths in
        // force before the test return whatever happens to them in between.
        savedPaths = core::folderPaths();
        archive.open();
        savedTables = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::TypeTables& t = rules::typeTables();
        // Just two rows exist: AHBX in row 0 for the units already in the retinue, and AHKX in row
        // 1 for the recruits. A code such as ZZZZ therefore matches no type.
        t.armyCount = 2;
        t.armies[0].code = rules::makeTypeCode("AHBX");
        t.armies[kRecruitType].code = rules::makeTypeCode("AHKX");
        // The recruit test compares against this 12: a recruit at the lowest level keeps it, a
        // higher one must differ from it.
        t.armies[kRecruitType].baseStats[rules::kCombatValue] = 12;
        t.armies[kRecruitType].baseStats[rules::kHitPoints] = 40;
        resetCampaign();
        setCampaignName("Arlen");
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setName("Arlen");
        hero.setAttribute(3, 8);  // a retinue of three
        hero.setExperience(100);
        calls = RetinueCalls{};
        CampaignHooks& hooks = campaignHooks();
        // Takes the cost off the crowns as well as noting the call, because the purchase of
        // points, payment included, runs through this hook.
        hooks.addRetinuePoints = [](int points, int cost) {
            calls.pointsBought.push_back({points, cost});
            campaignState().crowns -= cost;
        };
        hooks.retinuePointLimit = [] { return calls.pointLimit; };
        hooks.confirmRetinue = [] { ++calls.confirmed; };
        // The two bytes are copied into a vector of int, so the record does not rely on the
        // caller's array and compares directly with a case's expected list.
        hooks.setCompanionsTaken = [](const uint8_t taken[2]) { calls.companionsTaken.push_back({taken[0], taken[1]}); };
        const std::string texts = datakit::gameTextFileContent(datakit::retinueDialogGameTexts(false));
        // A fatal failure in SetUp makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(core::gameTextTable().parse(texts.data(), texts.size()));
        openInterface();
        here = addLocation("LOC_A");
        setCurrentLocation(here, false);
    }
    void TearDown() override {
        // The windows are closed while the interface pointer is still set and the manager still
        // has its controls. A test that stopped halfway may have left one of them open.
        for (int window : {kRecruitWindow, kRetinueReplaceWindow, kTrainingWindow, kArmyPointsWindow, kCompanionChoiceWindow})
            manager.closeScreen(window);
        // The manager is a member of the fixture and dies with it, so the global pointer must not
        // outlive the test.
        core::appGlobals().interface = nullptr;
        core::gameTextTable().clear();
        campaignHooks() = CampaignHooks{};
        resetCampaign();
        rules::currentHero().clear();
        rules::typeTables() = *savedTables;
        archive.close();
        core::folderPaths() = savedPaths;
    }

    // Builds the demo windows as a source, writes them to the temporary folder and reads them back
    // through the manager, so the tests run on controls that went through the file format.
    void openInterface() {
        datakit::InterfaceSource s;
        datakit::addRetinueDialogsInterface(s, false);
        ASSERT_TRUE(datakit::writeInterface(folder / "Test.xci", folder / "XCIStrings35DR.txt", s));
        // The folder is handed over with a trailing slash, which folder.path() is given here by
        // hand.
        manager.setLanguageFolder((folder.path() + "/").c_str());
        ASSERT_TRUE(manager.readInterfaceFile((folder / "Test.xci").c_str())) << manager.lastError;
        core::appGlobals().interface = &manager;
        // Kept so that str() can look up the expected texts in the same source the windows were
        // written from.
        strings = s;
    }

    static Campaign& c() { return campaignState(); }
    // Appends a location, shown from the start and with its code doubling as its name, and returns
    // its index. After a reset the first one added becomes the new value of here.
    static int addLocation(const char* code) {
        const int i = c().locationCount++;
        copyField(c().locations[i].code, code);
        copyField(c().locations[i].name, code);
        c().locations[i].shown = 1;
        return i;
    }
    // Enters the action twice: in the campaign's own list and in the list of the location here, so
    // here must be set first. The reference returned lets the caller fill in the part that belongs
    // to the type.
    CampaignAction& addAction(const char* code, int32_t type) {
        const int i = c().actionCount++;
        CampaignAction& a = c().actions[i];
        copyField(a.code, code);
        a.type = type;
        CampaignLocation& l = c().locations[here];
        copyField(l.actionCodes[l.actionCount], code);
        // The code and the index of an action share one position in the location's lists. The
        // count goes up only on this line, so the code has to be written before it.
        l.actionIndexes[l.actionCount++] = static_cast<int16_t>(i);
        return a;
    }
    // The level goes in as the campaign data states it, counted from 1, and is not limited here.
    // The dialog does that, which the cases with 0, -3 and 25 rely on.
    CampaignAction& addRecruit(int level, int cost, const char* unit = "AHKX") {
        CampaignAction& a = addAction("ACT_RECRUIT", kActionRetinue);
        copyField(a.retinue.unitName, "Brannoc");
        a.retinue.level = static_cast<int16_t>(level);
        a.retinue.unitCode = rules::makeTypeCode(unit);
        a.retinue.cost = static_cast<int16_t>(cost);
        return a;
    }
    CampaignAction& addTrainer(int price) {
        CampaignAction& a = addAction("ACT_TRAIN", kActionXp);
        a.replayable = 1;
        // The price of one lot of training. Each lot brings 10 experience, so three lots at 20
        // cost 60 and bring 30.
        a.xp.cost = static_cast<int16_t>(price);
        return a;
    }

    // A unit of type 0 in the hero's slot.
    static void member(int slot, const char* name, int level, int battles) {
        rules::HeroRecord& hero = rules::currentHero();
        // Within a slot the tests use byte 0 for in use, the 16 bits at 2 for the battles, the 32
        // bits at 12 for the type code and the bytes from 16 on for the unit's values. slotStats
        // and slotCode read at the same offsets.
        const int base = rules::heroRevision().layout.retinue + slot * kRetinueBytes;
        world::UnitStats stats;
        stats.typeIndex = 0;
        // Stored levels count from 0 while the dialogs show them from 1: a member made with level
        // 2 is listed as Level 3.
        stats.level = static_cast<int16_t>(level);
        world::setUnitName(stats, name);
        hero.raw[base] = 1;
        hero.put16(base + 2, static_cast<int16_t>(battles));
        // Must name the same type as typeIndex above, which is row 0 of the tables set up for the
        // test.
        hero.put32(base + 12, rules::makeTypeCode("AHBX"));
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        world::writeUnitStats(out, stats);
        std::copy(bytes.begin(), bytes.end(), hero.raw + base + 16);
    }
    // Takes the record as an argument so that it serves both the hero in memory and the one read
    // back from the archive.
    static world::UnitStats slotStats(const rules::HeroRecord& hero, int slot) {
        world::UnitStats stats;
        platform::ByteReader in(hero.raw + rules::heroRevision().layout.retinue + slot * kRetinueBytes + 16, world::kUnitStatsBytes);
        world::readUnitStats(in, stats);
        return stats;
    }
    static uint32_t slotCode(const rules::HeroRecord& hero, int slot) {
        return hero.u32(rules::heroRevision().layout.retinue + slot * kRetinueBytes + 12);
    }

    // The index goes into both index and value, so a radio event made for choice 1 carries 1 in
    // either field.
    static ui::InterfaceEvent event(int kind, int control, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        e.value = index;
        return e;
    }
    // Calls the window's handler directly, without asking the manager whether the control can be
    // clicked. A click on a disabled button therefore still arrives, which lets a test show that
    // the handler itself refuses.
    static void click(int (*events)(ui::InterfaceEvent&), int control, int index = 0) {
        ui::InterfaceEvent e = event(ui::kEventClick, control, index);
        events(e);
    }
    // A missing control gives -99, which matches none of the expected states, so the test fails
    // with a readable value instead of following a null pointer.
    int state(int window, int control, int index = 0) {
        const ui::ControlInstance* k = manager.findControl(window, control, index);
        return k ? k->state : -99;
    }
    int depth(int window, int control, int index) {
        const ui::ControlInstance* k = manager.findControl(window, control, index);
        return k ? k->depth : -99;
    }
    std::string text(int window, int control, int index = 0) {
        const ui::ControlInstance* k = manager.findControl(window, control, index);
        return k ? k->text : "(none)";
    }
    std::string str(int group, int index) { return strings.groups[static_cast<size_t>(group)][static_cast<size_t>(index)]; }

    // The hero as the hero archive holds it, read as a fresh start would.
    rules::HeroRecord storedHero() {
        rules::HeroRecord stored;
        // A manager of its own, so the bytes come from the archive on disk and not from anything
        // the running campaign holds open.
        core::ArchiveManager fresh;
        EXPECT_TRUE(fresh.initArchiveManager());
        const std::string path = rules::heroArchivePath();
        const int32_t slot = fresh.openArchive(path.c_str(), false, false);
        const int32_t handle = fresh.openArchiveEntryInSlot(slot, rules::heroEntryName("Arlen").c_str());
        EXPECT_GE(handle, 0);
        // A negative size would turn into a huge one in the cast to size_t. Held at 0 it gives an
        // empty buffer instead.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(0, fresh.archiveEntrySize(handle))));
        fresh.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        fresh.closeArchive(slot);
        EXPECT_TRUE(stored.assign(bytes));
        return stored;
    }
    // The gold as the progress file holds it (the campaign in memory is emptied first).
    static int32_t storedGold() {
        resetCampaign();
        setCampaignName("Arlen");
        loadCampaignProgress();
        return c().crowns;
    }

    testsupport::UserHeroArchive archive;
    testsupport::TempFolder folder;
    // The global interface pointer refers to this object from openInterface until TearDown.
    ui::InterfaceManager manager;
    datakit::InterfaceSource strings;
    core::FolderPaths savedPaths;
    std::unique_ptr<rules::TypeTables> savedTables;
    // Index of the current location, to which addAction attaches its actions. It is -1 until SetUp
    // has added one.
    int here = -1;
};

TEST_F(CampaignRetinueDialogs, ARecruitJoinsAtItsLevelWithItsTypesValuesAndTheActionIsDone) {
    struct Case {
        int level, unitLevel, experience;
    };
    // A level below 1 from the data counts as 1; levels above 20 as 20.
    for (const Case& k : {Case{1, 0, 0}, Case{5, 4, 40}, Case{0, 0, 0}, Case{-3, 0, 0}, Case{25, 19, 1500}}) {
        SCOPED_TRACE(k.level);
        resetCampaign();
        setCampaignName("Arlen");
        here = addLocation("LOC_A");
        setCurrentLocation(here, false);
        // Frees the slot filled by the case before, so that this recruit lands in slot 0 again,
        // where the checks look for him.
        rules::currentHero().setRetinueInUse(0, false);
        addRecruit(k.level, 30);
        c().crowns = 50;
        openRecruit(here, 0);
        ASSERT_TRUE(manager.isScreenOpen(kRecruitWindow));
        EXPECT_EQ(state(kRecruitWindow, kRetinueDialogBuy), 0);
        click(recruitEvents, kRetinueDialogBuy);
        EXPECT_FALSE(manager.isScreenOpen(kRecruitWindow));

        const rules::HeroRecord& hero = rules::currentHero();
        ASSERT_TRUE(hero.retinueInUse(0));
        const world::UnitStats stats = slotStats(hero, 0);
        EXPECT_EQ(stats.level, k.unitLevel);
        EXPECT_EQ(stats.experience, k.experience);
        EXPECT_EQ(stats.typeIndex, kRecruitType);
        EXPECT_STREQ(stats.name, "Brannoc");
        EXPECT_EQ(slotCode(hero, 0), rules::makeTypeCode("AHKX"));
        // Compares two truths: at stored level 0 the combat value must be exactly 12, and at any
        // higher level it must not be 12.
        EXPECT_EQ(k.unitLevel == 0, stats.combat == 12) << "the type's values, raised by the levels";
        EXPECT_EQ(c().crowns, 20);
        EXPECT_EQ(c().actions[0].lastLocation, here) << "the action is completed at once";
    }
}

TEST_F(CampaignRetinueDialogs, HiringNeedsTheGoldAndAKnownUnitType) {
    struct Case {
        const char* unit;
        int gold;
        int buttonState;
    };
    // Exactly the price is enough, one crown less is not, and an unknown type stays closed
    // although 100 crowns would cover it. State 3 is the button that cannot be used.
    for (const Case& k : {Case{"AHKX", 30, 0}, Case{"AHKX", 29, 3}, Case{"ZZZZ", 100, 3}}) {
        SCOPED_TRACE(std::string(k.unit) + " " + std::to_string(k.gold));
        resetCampaign();
        setCampaignName("Arlen");
        here = addLocation("LOC_A");
        setCurrentLocation(here, false);
        addRecruit(2, 30, k.unit);
        c().crowns = k.gold;
        openRecruit(here, 0);
        EXPECT_EQ(state(kRecruitWindow, kRetinueDialogBuy), k.buttonState);
        if (k.buttonState == 3) {
            // The handler must turn the click down by itself: no unit joins and no crown is spent.
            click(recruitEvents, kRetinueDialogBuy);
            EXPECT_FALSE(rules::currentHero().retinueInUse(0));
            EXPECT_EQ(c().crowns, k.gold);
        }
        manager.closeScreen(kRecruitWindow);
    }
}

// The capacity counts, not the empty slots beyond it: a full retinue of three asks which unit to
// replace, and the recruit takes the chosen unit's slot.
TEST_F(CampaignRetinueDialogs, AFullRetinueListsItsUnitsAndTheChosenOneIsReplaced) {
    member(0, "Aldo", 0, 1);
    member(1, "Berin", 2, 3);
    member(2, "Cato", 4, 0);
    addRecruit(3, 30);
    c().crowns = 40;
    openRecruit(here, 0);
    click(recruitEvents, kRetinueDialogBuy);
    ASSERT_TRUE(manager.isScreenOpen(kRetinueReplaceWindow));
    EXPECT_FALSE(rules::currentHero().retinueInUse(3)) << "slot 4 stays empty";
    EXPECT_EQ(c().crowns, 40) << "nothing paid yet";

    EXPECT_EQ(text(kRetinueReplaceWindow, kRetinueReplaceTitle), str(332, 2));
    // The unit was made with level 0, shown as 1, and a single battle takes the singular.
    EXPECT_EQ(text(kRetinueReplaceWindow, kRetinueReplaceLines, 0), "Aldo.      Level 1   1 battle");
    EXPECT_EQ(text(kRetinueReplaceWindow, kRetinueReplaceLines, 1), "Berin.      Level 3   3 battles");
    for (int line = 0; line < 8; ++line) {
        SCOPED_TRACE(line);
        // The window has eight lines for three units. The five left over must be in state 3 and
        // moved to depth -2.
        EXPECT_EQ(state(kRetinueReplaceWindow, kRetinueReplaceLines, line), line < 3 ? 0 : 3);
        EXPECT_EQ(depth(kRetinueReplaceWindow, kRetinueReplaceLines, line), line < 3 ? 10 : -2);
    }

    // Picks the second line, Berin in slot 1. The choice alone changes nothing; the replacement is
    // checked after OK.
    ui::InterfaceEvent chosen = event(ui::kEventRadioChosen, 0, 1);
    retinueReplaceEvents(chosen);
    click(retinueReplaceEvents, kRetinueReplaceOk);
    EXPECT_FALSE(manager.isScreenOpen(kRetinueReplaceWindow));
    const rules::HeroRecord& hero = rules::currentHero();
    EXPECT_STREQ(slotStats(hero, 0).name, "Aldo");
    EXPECT_STREQ(slotStats(hero, 1).name, "Brannoc");
    EXPECT_EQ(slotStats(hero, 1).level, 2);
    EXPECT_STREQ(slotStats(hero, 2).name, "Cato");
    EXPECT_EQ(c().crowns, 10);
    EXPECT_EQ(c().actions[0].lastLocation, here);
}

TEST_F(CampaignRetinueDialogs, TrainingOffersWhatTheGoldCoversAndNothingForAPriceOfZeroOrLess) {
    struct Case {
        int price, gold;
        int buyState;
        bool sliderShown;
        int amount;
    };
    // With 20 crowns at a price of 20 there is one lot and no slider. With 65 three lots are
    // possible, so the slider appears, starting at 1. Prices of 0 and -5 must give no lots,
    // however much gold there is.
    const Case cases[] = {{20, 20, 0, false, 1}, {20, 19, 3, false, 0}, {20, 65, 0, true, 1}, {0, 100, 3, false, 0}, {-5, 100, 3, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.price) + " " + std::to_string(k.gold));
        resetCampaign();
        setCampaignName("Arlen");
        here = addLocation("LOC_A");
        setCurrentLocation(here, false);
        addTrainer(k.price);
        c().crowns = k.gold;
        rules::currentHero().setExperience(100);
        openTraining(here, 0);
        ASSERT_TRUE(manager.isScreenOpen(kTrainingWindow));
        EXPECT_EQ(state(kTrainingWindow, kRetinueDialogBuy), k.buyState);
        EXPECT_EQ(state(kTrainingWindow, kTrainingSlider) != 3, k.sliderShown);
        EXPECT_EQ(trainingAmount(), k.amount);
        // The click closes the window even when nothing can be bought. With an amount of 0 the
        // sums below then expect gold and experience unchanged.
        click(trainingEvents, kRetinueDialogBuy);
        EXPECT_FALSE(manager.isScreenOpen(kTrainingWindow));
        EXPECT_EQ(c().crowns, k.gold - k.price * k.amount);
        EXPECT_EQ(rules::currentHero().experience(), 100 + 10 * k.amount);
    }
}

TEST_F(CampaignRetinueDialogs, TheSliderChoosesHowManyLotsAreBought) {
    addTrainer(20);
    c().crowns = 65;
    openTraining(here, 0);
    const ui::ControlInstance* slider = manager.findControl(kTrainingWindow, kTrainingSlider, 0);
    ASSERT_NE(slider, nullptr);
    // 65 crowns at 20 a lot cover three lots, with 5 left over.
    EXPECT_EQ(slider->def->maximum, 3);
    manager.setSliderValue(kTrainingWindow, kTrainingSlider, 0, 3);
    // The event carries index and value 0, so the amount of 3 expected below has to come from the
    // slider itself.
    ui::InterfaceEvent moved = event(ui::kEventSliderChanged, kTrainingSlider);
    trainingEvents(moved);
    EXPECT_EQ(trainingAmount(), 3);
    click(trainingEvents, kRetinueDialogBuy);
    EXPECT_EQ(c().crowns, 5);
    EXPECT_EQ(rules::currentHero().experience(), 130);
}

// A fresh start finds what was bought: the gold in the progress file, the recruit and the
// experience in the hero archive.
TEST_F(CampaignRetinueDialogs, EveryPurchaseIsInTheProgressFileAndTheHeroArchive) {
    addRecruit(3, 30);
    addTrainer(20);
    c().crowns = 100;
    openRecruit(here, 0);
    click(recruitEvents, kRetinueDialogBuy);
    // The trainer was added after the recruit and is therefore action 1 here.
    openTraining(here, 1);
    click(trainingEvents, kRetinueDialogBuy);

    const rules::HeroRecord stored = storedHero();
    EXPECT_TRUE(stored.retinueInUse(0));
    EXPECT_STREQ(slotStats(stored, 0).name, "Brannoc");
    EXPECT_EQ(stored.experience(), 110);
    // Comes last because storedGold empties the campaign in memory. From 100 crowns the recruit
    // took 30 and one lot of training 20.
    EXPECT_EQ(storedGold(), 50);
}

TEST_F(CampaignRetinueDialogs, ArmyPointsAreOfferedForTheGoldAndBoughtThroughTheRetinue) {
    EXPECT_FALSE(offerArmyPoints(6)) << "9 crowns or less buy nothing";
    c().crowns = 9;
    EXPECT_FALSE(offerArmyPoints(6));
    EXPECT_FALSE(manager.isScreenOpen(kArmyPointsWindow));

    struct Case {
        int gold, choice;
        bool largeOffered;
        std::vector<std::pair<int, int>> bought;
    };
    // Choice 0 buys nothing, choice 1 gives 4 points for 10 crowns and choice 2 gives 10 points
    // for 30. The large offer is open only when the gold covers it, so 25 crowns leave it in state
    // 3.
    const Case cases[] = {{25, 0, false, {}}, {25, 1, false, {{4, 10}}}, {10, 1, false, {{4, 10}}}, {30, 2, true, {{10, 30}}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.gold) + " " + std::to_string(k.choice));
        calls = RetinueCalls{};
        // Above 0, so points remain to be spent and the retinue must not be confirmed by itself.
        calls.pointLimit = 5;
        c().crowns = k.gold;
        ASSERT_TRUE(offerArmyPoints(6));
        EXPECT_EQ(manager.selectedRadioButton(kArmyPointsWindow, 0), 0);
        EXPECT_EQ(state(kArmyPointsWindow, kArmyPointsChoices, 1), 0);
        EXPECT_EQ(state(kArmyPointsWindow, kArmyPointsChoices, 2), k.largeOffered ? 0 : 3);
        EXPECT_EQ(text(kArmyPointsWindow, kArmyPointsLines, 1), "The battle gives you 6 army points.");
        manager.selectRadioButton(kArmyPointsWindow, 0, k.choice);
        click(armyPointsEvents, kArmyPointsOk);
        EXPECT_FALSE(manager.isScreenOpen(kArmyPointsWindow));
        EXPECT_EQ(calls.pointsBought, k.bought);
        EXPECT_FALSE(manager.isScreenOpen(kCompanionChoiceWindow)) << "no companions";
        EXPECT_EQ(calls.confirmed, 0) << "points left to spend";
    }
}

// With no points to spend the retinue screen goes on by itself, but only once the companions (when
// there are any) are chosen.
TEST_F(CampaignRetinueDialogs, AfterThePurchaseTheCompanionsAreChosenBeforeTheRetinueGoesOn) {
    struct Case {
        int companion;
        int pointLimit;
        bool companionsOpen;
        int confirmed;
    };
    // Without companions a limit of 0 confirms at once and a limit of 4 waits for the player. With
    // companion 7 the limit is 0 too, but the choice opens first and nothing is confirmed yet.
    for (const Case& k : {Case{-1, 0, false, 1}, Case{-1, 4, false, 0}, Case{7, 0, true, 0}}) {
        SCOPED_TRACE(std::to_string(k.companion) + " " + std::to_string(k.pointLimit));
        calls = RetinueCalls{};
        calls.pointLimit = k.pointLimit;
        c().companions[1] = static_cast<int16_t>(k.companion);
        // The smallest sum for which the offer opens. OK is then pressed on the first choice,
        // which buys nothing.
        c().crowns = 10;
        ASSERT_TRUE(offerArmyPoints(0));
        click(armyPointsEvents, kArmyPointsOk);
        EXPECT_EQ(manager.isScreenOpen(kCompanionChoiceWindow), k.companionsOpen);
        EXPECT_EQ(calls.confirmed, k.confirmed);
        manager.closeScreen(kCompanionChoiceWindow);
    }
}

TEST_F(CampaignRetinueDialogs, TheCompanionChoiceHandsItsChoicesToTheRetinue) {
    c().companions[0] = 4;
    c().companions[1] = -1;
    struct Case {
        int toggles, pointLimit;
        std::vector<int> taken;
        int confirmed;
    };
    // One toggle takes the companion along, two put him back. The retinue goes on only in the
    // first case, where the point limit is 0.
    for (const Case& k : {Case{1, 0, {1, 0}, 1}, Case{2, 3, {0, 0}, 0}}) {
        SCOPED_TRACE(k.toggles);
        calls = RetinueCalls{};
        calls.pointLimit = k.pointLimit;
        openCompanionChoice();
        ASSERT_TRUE(manager.isScreenOpen(kCompanionChoiceWindow));
        EXPECT_EQ(state(kCompanionChoiceWindow, kCompanionToggle, 0), 0);
        EXPECT_EQ(depth(kCompanionChoiceWindow, kCompanionToggle, 0), 12);
        EXPECT_EQ(state(kCompanionChoiceWindow, kCompanionToggle, 1), 3) << "an empty slot";
        EXPECT_EQ(depth(kCompanionChoiceWindow, kCompanionToggle, 1), -2);
        EXPECT_EQ(text(kCompanionChoiceWindow, kCompanionToggle, 0), str(325, 5));
        EXPECT_EQ(text(kCompanionChoiceWindow, kRetinueDialogTitle), str(325, 0));
        for (int t = 0; t < k.toggles; ++t) click(companionChoiceEvents, kCompanionToggle, 0);
        // The label follows the choice: text 6 of the group when the companion is taken, text 5
        // when he is not.
        EXPECT_EQ(text(kCompanionChoiceWindow, kCompanionToggle, 0), str(325, k.taken[0] ? 6 : 5));
        click(companionChoiceEvents, kRetinueDialogClose);
        EXPECT_FALSE(manager.isScreenOpen(kCompanionChoiceWindow));
        ASSERT_EQ(calls.companionsTaken.size(), 1u);
        EXPECT_EQ(calls.companionsTaken[0], k.taken);
        EXPECT_EQ(calls.confirmed, k.confirmed);
    }
}

// The places a walk clicks lie on their controls as the demo set lays the windows out.
TEST_F(CampaignRetinueDialogs, TheWalksClickPointsLieOnTheirControls) {
    struct Target {
        datakit::ScreenPoint point;
        int window, control, index;
    };
    // Asks the manager which control lies under each point and compares window, id and index. An
    // ASSERT inside the lambda leaves only the lambda, so the test goes on with the next window.
    const auto hits = [&](const std::vector<Target>& targets) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::to_string(t.control) + "/" + std::to_string(t.index));
            int window = -1;
            const ui::ControlInstance* k = manager.controlAtPoint(t.point.x, t.point.y, &window);
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(window, t.window);
            EXPECT_EQ(k->def->id, t.control);
            EXPECT_EQ(k->index, t.index);
        }
    };
    // Fills all three places, so that hiring leads to the replacement list and its first and third
    // lines are in use.
    for (int slot = 0; slot < 3; ++slot) member(slot, "Aldo", 0, 1);
    addRecruit(2, 10);
    addTrainer(10);
    // Enough for the recruit, for the training and for the large offer of 30. Nothing is spent on
    // the way, since each window is closed without a purchase.
    c().crowns = 40;
    // Both slots are filled so that both toggles can be hit; an empty slot's toggle would lie at
    // depth -2.
    c().companions[0] = 2;
    c().companions[1] = 5;
    openRecruit(here, 0);
    hits({{datakit::kRecruitHirePoint, kRecruitWindow, kRetinueDialogBuy, 0},
          {datakit::kRecruitClosePoint, kRecruitWindow, kRetinueDialogClose, 0}});
    click(recruitEvents, kRetinueDialogBuy);
    ASSERT_TRUE(manager.isScreenOpen(kRetinueReplaceWindow));
    hits({{datakit::kReplaceOkPoint, kRetinueReplaceWindow, kRetinueReplaceOk, 0},
          {datakit::kReplaceLinePoint[0], kRetinueReplaceWindow, kRetinueReplaceLines, 0},
          {datakit::kReplaceLinePoint[2], kRetinueReplaceWindow, kRetinueReplaceLines, 2}});
    // Each window is closed before the next one opens, so that it cannot be the one found under
    // the next points.
    manager.closeScreen(kRetinueReplaceWindow);
    openTraining(here, 1);
    hits({{datakit::kTrainingBuyPoint, kTrainingWindow, kRetinueDialogBuy, 0},
          {datakit::kTrainingClosePoint, kTrainingWindow, kRetinueDialogClose, 0}});
    manager.closeScreen(kTrainingWindow);
    ASSERT_TRUE(offerArmyPoints(4));
    hits({{datakit::kArmyPointsOkPoint, kArmyPointsWindow, kArmyPointsOk, 0},
          {datakit::kArmyPointsChoicePoint[0], kArmyPointsWindow, kArmyPointsChoices, 0},
          {datakit::kArmyPointsChoicePoint[2], kArmyPointsWindow, kArmyPointsChoices, 2}});
    manager.closeScreen(kArmyPointsWindow);
    openCompanionChoice();
    hits({{datakit::kCompanionContinuePoint, kCompanionChoiceWindow, kRetinueDialogClose, 0},
          {datakit::kCompanionTogglePoint[0], kCompanionChoiceWindow, kCompanionToggle, 0},
          {datakit::kCompanionTogglePoint[1], kCompanionChoiceWindow, kCompanionToggle, 1}});
}

}  // namespace
