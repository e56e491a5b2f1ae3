// The hero information screen and the level-up screens over the demo interface: the ranks of the
// battle statistics, the experience lock stored at once, a tournament hero spending its points
// until the game starts, a hero without skill points going on to the retinue screen, skills the
// hero cannot raise yet, and where the tooltips go.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/game_text.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "frontend/hero_info.h"
#include "frontend/hero_select_list.h"
#include "frontend/message_screen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"
#include "game/game_setup.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "support/user_hero_archive.h"
#include "ui/help_fixture.h"

namespace {

using namespace frontend;

// Counts the game starts asked for by the level-up screens: SetUp hangs countLaunch in
// levelUpExits(), so no game is started.
int launches = 0;
void countLaunch() { ++launches; }

class HeroInfo : public uitest::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        core::appGlobals().display = harness.display.get();
        archive.open();
        rules::currentHero().clear();
        levelUpExits().launch = countLaunch;
        launches = 0;
        rules::sideHeroRecords() = {};
        const std::string texts = datakit::gameTextFileContent(datakit::demoGameTexts(false));
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    void TearDown() override {
        // A test may stop with any of these screens open, so they are closed before the state, the
        // texts and the display are taken away. The base fixture comes down last.
        if (isHeroInfoOpen()) closeHeroInfo();
        if (isRetinueScreenOpen()) closeRetinueScreens(false);
        manager.closeScreen(kAttributePointsScreen);
        manager.closeScreen(kSkillPointsScreen);
        levelUpState() = {};
        levelUpExits() = {};
        retinueState() = {};
        rules::currentHero().clear();
        archive.close();
        core::gameTextTable().clear();
        core::appGlobals().display = nullptr;
        HelpFixture::TearDown();
    }
    static rules::HeroRecord hero(const char* name, int level) {
        rules::HeroRecord h;
        h.put32(0, 2);  // a valid record
        h.setName(name);
        h.setLevel(level);
        for (int i = 0; i < 4; ++i) h.setAttribute(i, 10);
        return h;
    }
    // Calls a screen's handler directly with one event, without going through the manager. A click
    // therefore reaches the handler even when the control is disabled, which the skill test uses.
    static void send(int (*callback)(ui::InterfaceEvent&), int kind, int control, int index = 0, int value = 0, int x = 0,
                     int y = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        e.value = value;
        e.x = x;
        e.y = y;
        callback(e);
    }
    static void click(int (*callback)(ui::InterfaceEvent&), int control, int index = 0, int times = 1) {
        for (int n = 0; n < times; ++n) send(callback, ui::kEventClick, control, index);
    }
    // -99 for a missing control differs from the states 0 and 3 compared below, so the check fails
    // instead of following a null pointer.
    int state(int screen, int id, int index) {
        ui::ControlInstance* c = manager.findControl(screen, id, index);
        return c ? c->state : -99;
    }
    std::string label(int screen, int id, int index) {
        ui::ControlInstance* c = manager.findControl(screen, id, index);
        return c ? c->text : "(none)";
    }

    testsupport::UserHeroArchive archive;
};

TEST_F(HeroInfo, StatisticsRankByTheThresholdsTheyReach) {
    struct Case {
        int line;
        int32_t value;
        int rank;
    } cases[] = {
        {0, 0, 0},    {0, -3, 0},  {0, 1, 1},     {0, 4, 1},         {0, 5, 2},         {0, 599, 9},
        {0, 600, 10}, {0, 90000, 10}, {3, 1499, 1}, {3, 1500, 2},   {7, 100, 4},       {7, 3999, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(statisticRank(c.line, c.value), c.rank) << c.line << " " << c.value;
}

TEST_F(HeroInfo, TheExperienceLockIsStoredAtOnceAndTheCurrentHeroStays) {
    rules::currentHero() = hero("Alda", 3);
    ASSERT_TRUE(rules::storeCurrentHero() || rules::lastHeroStoreSucceeded());
    rules::currentHero() = hero("Brand", 2);
    ASSERT_TRUE(rules::storeCurrentHero() || rules::lastHeroStoreSucceeded());
    readHeroList();
    const int at = heroList().find("Alda");
    ASSERT_GE(at, 0);
    openHeroInfo(heroList().heroes[static_cast<size_t>(at)]);
    ASSERT_TRUE(isHeroInfoOpen());
    EXPECT_EQ(label(kHeroInfoScreen, kHeroNameLabel, 0), "Alda");
    EXPECT_EQ(label(kHeroInfoScreen, kHeroValueLabel, 2), "3");

    // The last argument, 1, is the box's new value. The lock goes to Alda's stored record, so the
    // current hero must still be Brand afterwards.
    send(onHeroInfoEvent, ui::kEventCheckToggled, kExperienceLockBox, 0, 1);
    EXPECT_STREQ(rules::currentHero().name(), "Brand");
    // A key event carries its code in the control field; 27 is Escape.
    send(onHeroInfoEvent, ui::kEventKey, 27);
    EXPECT_FALSE(isHeroInfoOpen());

    // Back on hero selection the list is read afresh from the archive.
    readHeroList();
    const int again = heroList().find("Alda");
    ASSERT_GE(again, 0);
    EXPECT_TRUE(heroList().heroes[static_cast<size_t>(again)].progressLocked());
    EXPECT_FALSE(heroList().heroes[static_cast<size_t>(heroList().find("Brand"))].progressLocked());
}

TEST_F(HeroInfo, TabsFollowThePointerAndCloseGivesTheShadeBack) {
    rules::HeroRecord shown = hero("Cyra", 1);
    // Set to 0 beforehand, so the 1 found after closing was set by the screen and is not left
    // over.
    shadeEnabled() = 0;
    openHeroInfo(shown);
    // The four positions fit tabs 100 pixels wide from x 99: 198 is 99 pixels in and still tab 0,
    // 199 starts tab 1, and 650 is 551 in, tab 5.
    for (const auto& [x, tab] : std::initializer_list<std::pair<int, int>>{{99, 0}, {198, 0}, {199, 1}, {650, 5}}) {
        send(onHeroInfoEvent, ui::kEventClick, kHeroInfoTabs, 0, 0, x, 250);
        EXPECT_EQ(heroInfoState().tab, tab) << x;
        drawHeroPages();  // every page draws over a bare record
    }
    click(onHeroInfoEvent, kHeroInfoClose);
    EXPECT_FALSE(manager.isScreenOpen(kHeroInfoScreen));
    EXPECT_EQ(shadeEnabled(), 1);
}

TEST_F(HeroInfo, ATournamentHeroSpendsItsPointsTwiceThenTheGameStarts) {
    rules::HeroRecord h = hero("Dorn", 5);
    h.raw[4] = 1;  // made for one tournament game
    h.setSkill(0, {1, 1, 1});
    h.setSkill(3, {2, 1, 0});
    rules::currentHero() = h;
    // The side's record starts with the same skill at level 1, so the 3 found there at the end
    // shows that the raised skill reaches both records.
    rules::sideHeroRecord(game::localPlayer()).skills[0] = {1, 1, 1};

    // For a tournament hero the points come from the second argument, 5; the stored-hero test
    // below passes 99 and still gets the hero's own 2.
    openAttributePoints(true, 5);
    ASSERT_TRUE(manager.isScreenOpen(kAttributePointsScreen));
    EXPECT_EQ(label(kAttributePointsScreen, kPointsLabel, 1), "Points left: 5");
    EXPECT_EQ(label(kAttributePointsScreen, kPointsLabel, 2), "Tournament hero");
    EXPECT_EQ(state(kAttributePointsScreen, kMinusButton, 0), 3);
    // Three points go to attribute 0 and the last two to attribute 2, whose third click does
    // nothing. One is taken back from 0 and given to 1, so 10, 10, 10 ends as 12, 11, 12 with no
    // point left and plus button 1 disabled.
    click(onAttributePointsEvent, kPlusButton, 0, 3);
    click(onAttributePointsEvent, kPlusButton, 2, 3);  // the fifth point is the last
    click(onAttributePointsEvent, kMinusButton, 0);
    click(onAttributePointsEvent, kPlusButton, 1);
    EXPECT_EQ(state(kAttributePointsScreen, kPlusButton, 1), 3);
    EXPECT_EQ(label(kAttributePointsScreen, kAttributeValueLabel, 0), "12");
    click(onAttributePointsEvent, kLevelUpDone);
    EXPECT_EQ(rules::currentHero().attribute(0), 12);
    EXPECT_EQ(rules::currentHero().attribute(1), 11);
    EXPECT_EQ(rules::currentHero().attribute(2), 12);
    EXPECT_FALSE(manager.isScreenOpen(kAttributePointsScreen));

    ASSERT_TRUE(manager.isScreenOpen(kSkillPointsScreen));
    EXPECT_EQ(levelUpState().points, 5);
    EXPECT_EQ(label(kSkillPointsScreen, kHeroValueLabel, 3), "+0");
    // Skill 0 goes from 1 to 3 with two points and skill 3 from 0 to 3 with three, which uses up
    // all five.
    click(onSkillPointsEvent, kPlusButton, 0, 2);
    click(onSkillPointsEvent, kPlusButton, 3, 3);
    EXPECT_EQ(label(kSkillPointsScreen, kHeroValueLabel, 0), "+3");
    EXPECT_EQ(launches, 0);
    click(onSkillPointsEvent, kLevelUpDone);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(rules::currentHero().skill(0).level, 3);
    EXPECT_EQ(rules::currentHero().skill(3).level, 3);
    EXPECT_EQ(rules::sideHeroRecord(game::localPlayer()).skills[0].level, 3);
    EXPECT_EQ(rules::currentHero().skillPoints(), 0);
    EXPECT_FALSE(rules::heroArchiveHolds("Dorn"));
}

TEST_F(HeroInfo, WithoutSkillPointsTheAttributeScreenLeadsToTheRetinueAndTheHeroIsStored) {
    rules::HeroRecord h = hero("Edda", 4);
    h.setAttributePoints(2);
    // Having no skill points is what makes Done skip the skill screen and open the retinue screen.
    h.setSkillPoints(0);
    h.setLevelUpPending(true);
    rules::currentHero() = h;
    openAttributePoints(false, 99);
    EXPECT_EQ(levelUpState().points, 2);
    click(onAttributePointsEvent, kPlusButton, 3, 2);
    click(onAttributePointsEvent, kLevelUpDone);
    EXPECT_FALSE(manager.isScreenOpen(kSkillPointsScreen));
    EXPECT_TRUE(isRetinueScreenOpen());
    EXPECT_EQ(rules::currentHero().attribute(3), 12);
    EXPECT_EQ(rules::currentHero().attributePoints(), 0);
    EXPECT_FALSE(rules::currentHero().levelUpPending());
    EXPECT_TRUE(rules::heroArchiveHolds("Edda"));
}

TEST_F(HeroInfo, ASkillAboveTheHerosLevelKeepsItsPlusDisabledAndShowsTheRaiseHelp) {
    rules::HeroRecord h = hero("Finn", 2);
    h.setSkill(0, {1, 4, 0});  // from level 4
    h.setSkill(1, {2, 1, 1});
    h.setSkillPoints(3);
    rules::currentHero() = h;
    openSkillPoints(false, 0);
    EXPECT_EQ(state(kSkillPointsScreen, kPlusButton, 0), 3);
    EXPECT_EQ(state(kSkillPointsScreen, kPlusButton, 1), 0);
    EXPECT_EQ(state(kSkillPointsScreen, kPlusButton, 5), 3);  // an empty slot
    // Sent straight to the handler, past the disabled button: the count still at 3 shows that the
    // handler refuses it too.
    click(onSkillPointsEvent, kPlusButton, 0);
    EXPECT_EQ(levelUpState().points, 3);

    send(onSkillPointsEvent, ui::kEventMove, 0, 0, 0, 170, 250);  // over slot 0's icon
    ASSERT_TRUE(levelUpState().tooltipShown);
    EXPECT_TRUE(levelUpState().raiseHelp);
    EXPECT_STREQ(levelUpState().lines[1], "Needs hero level 4");
    send(onSkillPointsEvent, ui::kEventMove, 0, 0, 0, 410, 250);  // slot 1, raisable
    EXPECT_FALSE(levelUpState().raiseHelp);
    EXPECT_EQ(levelUpState().box.height, 106);
    send(onSkillPointsEvent, ui::kEventMove, 0, 0, 0, 300, 250);
    EXPECT_FALSE(levelUpState().tooltipShown);
}

TEST_F(HeroInfo, TooltipBoxesMoveAtTheScreensEdgesAndIconsLieInTwoColumns) {
    // The expected boxes fit an 800 by 600 screen. The second would end at 700 + 120 = 820, so it
    // moves to 650 - 120 - 8 = 522. The third would land at 100 - 300 - 8, below zero, and stops
    // at 8. The fourth would end at 420 - 40 + 202 = 582, only 18 above the bottom, so it goes up
    // to 420 - 202 = 218; the fifth ends at 569 and stays.
    struct Box {
        int left, width, height, px, py;
        TooltipBox want;
    } boxes[] = {
        {100, 120, 202, 300, 200, {100, 160, 120, 202}},  // as given: 40 above the pointer
        {700, 120, 70, 650, 200, {522, 160, 120, 70}},    // reaches the right edge: left of the pointer
        {700, 300, 70, 100, 200, {8, 160, 300, 70}},      // never left of x 8
        {100, 120, 202, 300, 420, {100, 218, 120, 202}},  // within 30 of the bottom: above the pointer
        {100, 120, 202, 300, 407, {100, 367, 120, 202}},  // 31 above the bottom stays
    };
    for (const Box& b : boxes) {
        const TooltipBox got = placeTooltipBox(b.left, b.width, b.height, b.px, b.py);
        EXPECT_EQ(got.x, b.want.x) << b.left << "," << b.px << "," << b.py;
        EXPECT_EQ(got.y, b.want.y) << b.left << "," << b.px << "," << b.py;
    }
    // Slots are numbered left to right, two in a row. The cases fit rows every 37 pixels from y
    // 248 and columns at x 165 and 402, so (402, 285) is row 1, column 1: slot 2 * 1 + 1 = 3.
    // (466, 396) is in row 4, slot 9, and y 433 is past the last row. Between the columns the
    // answer is -1.
    struct Icon {
        int x, y, slot;
    } icons[] = {{165, 248, 0}, {229, 279, 0}, {230, 250, -1}, {164, 250, -1}, {300, 281, -1},
                 {402, 285, 3}, {466, 396, 9}, {170, 396, 8}, {170, 433, -1}, {170, 247, -1}};
    for (const Icon& i : icons) EXPECT_EQ(skillIconAt(i.x, i.y), i.slot) << i.x << "," << i.y;

    rules::currentHero() = hero("Gard", 1);
    rules::currentHero().setAttributePoints(1);
    openAttributePoints(false, 0);
    send(onAttributePointsEvent, ui::kEventHighlightChanged, kPlusButton, 2, 0, 500, 300);
    ASSERT_TRUE(levelUpState().tooltipShown);
    // The right edge is checked instead of x, so the test holds whatever the box's width is.
    EXPECT_EQ(levelUpState().box.x + levelUpState().box.width, 238);
    EXPECT_EQ(levelUpState().box.y, 260);
    send(onAttributePointsEvent, ui::kEventHighlightChanged, -1, -1, 0, 700, 300);
    EXPECT_FALSE(levelUpState().tooltipShown);
}

}  // namespace
