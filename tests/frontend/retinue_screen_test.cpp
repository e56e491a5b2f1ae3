// The retinue screen over the demo interface: the points line, members beyond the capacity,
// taking and leaving members and buying recruits, the drags after a battle, renaming, Continue
// and its guard, the hero stored after a battle (or the archive kept when it cannot be), the
// input dropped at opening, and the hall of the fallen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/campaign_services.h"
#include "game/game_mode.h"
#include "ui/interface_event.h"
#include "datakit/hero_file_writer.h"
#include "frontend/hall_of_fallen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "frontend/retinue_screen.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/type_records.h"
#include "support/user_hero_archive.h"
#include "ui/help_fixture.h"
#include "ui/screen_help.h"

namespace {

using namespace frontend;

// Each value serves both as a unit's typeIndex and as the row of the type table that SetUp fills,
// so the two uses have to stay in step.
constexpr int kMember = 0, kCheap = 1;  // unit type rows: retinue values 5 and 2

// Kept at namespace scope because countExit is a plain function with no fixture object to reach;
// SetUp sets it back to zero.
int exitsTaken = 0;
void countExit() { ++exitsTaken; }

// Base of the screen tests: a hand-driven clock, a two-row type table and a hero with three open
// places stand in the program's globals while a test runs. The helpers fill the hero, open the
// screen and hand events straight to its callbacks.
class RetinueScreen : public uitest::HelpFixture {
protected:
    void SetUp() override {
        // Goes first, because the display handed to the globals on the next line belongs to the
        // base fixture's harness.
        HelpFixture::SetUp();
        core::appGlobals().display = harness.display.get();
        platform::setClock(&clock);
        // The whole table is copied before its first two rows are overwritten, and TearDown copies
        // it back.
        savedTables = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::TypeTables& t = rules::typeTables();
        // With a count of 2, rows 0 and 1 are the known types; a type index such as 77 is unknown
        // to the screen.
        t.armyCount = 2;
        t.armies[kMember].code = rules::makeTypeCode("AHBX");
        t.armies[kMember].retinueValue = 5;
        t.armies[kCheap].code = rules::makeTypeCode("AHKX");
        t.armies[kCheap].retinueValue = 2;
        rules::currentHero().clear();
        rules::currentHero().setName("Brand");
        rules::currentHero().setAttribute(3, 12);  // three places open
        retinueState() = {};
        // Both exits share one counter, so the tests see that an exit was taken but not which of
        // the two.
        retinueScreenExits() = {countExit, countExit};
        exitsTaken = 0;
    }
    void TearDown() override {
        // The screens close while the hero, the tables and the clock they were opened with are
        // still in place.
        if (isRetinueScreenOpen()) closeRetinueScreens(false);
        rules::typeTables() = *savedTables;
        retinueState() = {};
        retinueScreenExits() = {};
        rules::currentHero().clear();
        // The clock is a member of this fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        platform::setClock(nullptr);
        core::appGlobals().display = nullptr;
        HelpFixture::TearDown();
    }
    // Writes into the hero's record, not into the copy the open screen works on, so the tests call
    // it before open().
    static void member(int slot, int type, int level, const char* name) {
        RetinueUnit unit = emptyRetinueUnit();
        unit.inUse = 1;
        unit.stats.typeIndex = static_cast<int16_t>(type);
        unit.stats.level = static_cast<int16_t>(level);
        world::setUnitName(unit.stats, name);
        writeRetinueUnit(rules::currentHero(), slot, unit);
    }
    // Builds a unit without storing it; the caller puts it among the candidates before opening the
    // screen. The unit code is not set here.
    static RetinueUnit veteran(int type, const char* name) {
        RetinueUnit unit = emptyRetinueUnit();
        unit.stats.typeIndex = static_cast<int16_t>(type);
        world::setUnitName(unit.stats, name);
        return unit;
    }
    // Calls the callback directly instead of going through the screen manager, so a control's
    // state does not stop an event. The default flags of 1 are the ordinary click; a test passes 2
    // for another kind of click.
    static void send(int (*callback)(ui::InterfaceEvent&), int kind, int control, int index = 0, int flags = 1, int value = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        e.flags = flags;
        e.value = value;
        callback(e);
    }
    static void clickPlace(int k) { send(onRetinuePlaceEvent, ui::kEventClick, kPlaceButton, k); }
    static void clickLeft(int k, int flags = 1) { send(onLeftPlaceEvent, ui::kEventClick, kPlaceButton, k, flags); }
    static void clickContinue() { send(onRetinueScreenEvent, ui::kEventClick, kRetinueContinue); }
    std::string label(int screen, int id, int index = 0) {
        ui::ControlInstance* c = manager.findControl(screen, id, index);
        // A missing control gives "(none)", which keeps it apart from a control whose text is
        // empty.
        return c ? c->text : "(none)";
    }
    int state(int screen, int id, int index) {
        ui::ControlInstance* c = manager.findControl(screen, id, index);
        // The tests expect state 0 or 3, so -99 makes the comparison fail when the control does
        // not exist.
        return c ? c->state : -99;
    }
    // Puts the text straight into the control's buffer, so no length limit of the field applies,
    // just the size of the buffer. A failed ASSERT leaves this helper, not the calling test.
    void typeInto(int screen, int field, const char* text) {
        ui::ControlInstance* c = manager.findControl(screen, field, 0);
        ASSERT_NE(c, nullptr);
        std::snprintf(c->text, sizeof c->text, "%s", text);
    }
    // Mode 1 opens the screen before a battle and mode 0 after one. The clock then moves past the
    // guard time, so a following clickContinue is accepted.
    void open(int mode, int points) {
        ASSERT_TRUE(openRetinueScreen(mode, points));
        clock.advance(kContinueGuardMs);
    }
    // An offer in place of the race's (the opening fills the offer from the local side's race).
    void offer(int slot, int type) {
        // Has to follow open(), which would overwrite the offer; the redraw brings labels and
        // button states in line with it.
        retinueState().offerType[static_cast<size_t>(slot)] = type;
        redrawRetinueScreen();
    }

    // Time moves when a test advances it, which lets the Continue guard be checked to the
    // millisecond.
    platform::ManualClock clock{50000};
    std::unique_ptr<rules::TypeTables> savedTables;
};

TEST_F(RetinueScreen, PointsLineSwitchesToTheNarrowFormAboveTwenty) {
    struct Case {
        int used, limit;
        const char* text;
    };
    // Either number above twenty is enough for the narrow form: 3/25 has a high limit, 21/20 a
    // high use, while 3 / 20 keeps the spaces.
    for (const Case& c : {Case{3, 20, "3 / 20"}, Case{3, 25, "3/25"}, Case{21, 20, "21/20"}, Case{0, 0, "0 / 0"}}) {
        char out[32];
        formatRetinuePoints(c.used, c.limit, out);
        EXPECT_STREQ(out, c.text) << c.used << "/" << c.limit;
    }
    member(0, kMember, 0, "Aldo");
    open(1, 25);
    clickPlace(0);
    EXPECT_EQ(label(kRetinueScreen, kRetinuePointsLabel), "5/25");
    closeRetinueScreens(false);
    // A new opening starts with no points used, although the member was taken the time before.
    open(1, 20);
    EXPECT_EQ(label(kRetinueScreen, kRetinuePointsLabel), "0 / 20");
}

// F1 shows the screen's help again (the interface hands a key's code over in the event's control).
TEST_F(RetinueScreen, F1ShowsTheScreensHelpAgain) {
    open(0, 0);
    // Closed first, so that a page found after the key event must come from F1.
    ui::closeScreenHelp();
    send(onRetinueScreenEvent, ui::kEventKey, kKeyF1);
    EXPECT_NE(ui::screenHelpPage(), nullptr);
    EXPECT_EQ(ui::currentHelpScreen(), 9);
    ui::closeScreenHelp();
}

TEST_F(RetinueScreen, MembersBeyondTheCapacityAndUnknownTypesShowNothing) {
    member(0, kMember, 2, "Aldo");
    member(1, 77, 40, "Ghost");  // a type the table does not hold, a level past the table
    member(5, kMember, 0, "Beyond");
    open(0, 0);
    // The opening removes the member from the hero's record itself, not just from the display:
    // places 0 to 2 are open, so slot 5 lies beyond them.
    EXPECT_FALSE(rules::currentHero().retinueInUse(5));
    // Every place has its own screen, kRetinuePlaceScreen + k, and its controls carry the index k
    // as well.
    EXPECT_EQ(label(kRetinuePlaceScreen + 0, kPlaceNameLabel, 0), "Aldo");
    EXPECT_EQ(label(kRetinuePlaceScreen + 5, kPlaceNameLabel, 5), "");
    EXPECT_EQ(state(kRetinuePlaceScreen + 5, kPlaceButton, 5), 3);
    EXPECT_EQ(state(kRetinuePlaceScreen + 5, kPlaceRenameButton, 5), 3);
    // Renaming is available (0) where a known member stands, and unavailable (3) on empty places
    // and on those beyond the capacity.
    EXPECT_EQ(state(kRetinuePlaceScreen + 0, kPlaceRenameButton, 0), 0);
    EXPECT_EQ(label(kRetinuePlaceScreen + 1, kPlaceNameLabel, 1), "") << "an unknown type shows an empty place";
    EXPECT_EQ(state(kRetinuePlaceScreen + 1, kPlaceRenameButton, 1), 3);
    // The draws never index a table with the unknown type or level.
    for (int k = 0; k < 8; ++k) {
        drawRetinuePlace(k);
        drawLeftPlace(k);
    }
    // One level above and one below the valid range. Nothing is compared here; the calls just have
    // to return.
    drawLevelStars(400, 10, 10);
    drawLevelStars(-3, 10, 10);
}

TEST_F(RetinueScreen, TakingAndLeavingMembersAndRecruitsReturnsThePoints) {
    member(0, kMember, 4, "Aldo");  // costs 6
    member(1, kMember, 12, "Brun");  // costs 11
    // The limit of 8 admits the first member at 6 but not the second at 11.
    open(1, 8);
    offer(0, kCheap);
    EXPECT_EQ(state(kRetinuePlaceScreen + 1, kPlaceButton, 1), 3) << "dearer than the points";
    clickPlace(1);
    EXPECT_FALSE(retinueState().chosen[1]);
    clickPlace(0);
    EXPECT_TRUE(retinueState().chosen[0]);
    EXPECT_EQ(retinueState().pointsUsed, 6);
    // The recruit costs 2, so 6 + 2 lands exactly on the limit of 8, which is still allowed. The
    // label shows the number bought in brackets.
    clickLeft(0);
    EXPECT_EQ(retinueState().pointsUsed, 8);
    EXPECT_EQ(label(kLeftPlaceScreen, kPlaceNameLabel, 0).find("(1)") != std::string::npos, true);
    clickLeft(0);  // over the limit: undone
    EXPECT_EQ(retinueState().pointsUsed, 8);
    EXPECT_EQ(retinueState().offerCount[0], 1);
    // Giving the recruit back leaves 8 - 2 = 6 points in use; clicking the chosen member again
    // releases him and returns the last 6.
    clickLeft(0, 2);  // any other click gives one back
    clickPlace(0);
    EXPECT_EQ(retinueState().pointsUsed, 0);
    EXPECT_EQ(label(kRetinueScreen, kRetinuePointsLabel), "0 / 8");
}

TEST_F(RetinueScreen, DragsAfterABattle) {
    member(0, kMember, 3, "Aldo");
    // Candidates are set before open(), as an ended battle would have left them.
    retinueState().candidates[0] = veteran(kCheap, "Fresh");
    retinueState().candidateCount = 1;
    open(0, 0);
    // A fresh veteran dropped on an empty place joins with one battle.
    clickLeft(0);
    clickPlace(2);
    const RetinueUnit& joined = retinueState().units[2];
    EXPECT_EQ(joined.inUse, 1);
    EXPECT_EQ(joined.battles, 1);
    // The helper veteran() gave just a type index; on joining, the unit gets the code of that row
    // of the type table.
    EXPECT_EQ(joined.unitCode, rules::typeTables().armies[kCheap].code);
    EXPECT_EQ(label(kRetinuePlaceScreen + 2, kPlaceNameLabel, 2), "Fresh");
    // A member dropped on the emptied left place is let go once Continue writes the hero.
    clickPlace(0);
    clickLeft(0);
    EXPECT_EQ(retinueState().units[0].inUse, 0);
    EXPECT_EQ(rules::currentHero().retinueInUse(0), true) << "not before Continue";
    // Called directly instead of through Continue, so the screen stays open for the drag checks
    // that follow.
    writeRetinueBackToHero();
    EXPECT_FALSE(rules::currentHero().retinueInUse(0));
    EXPECT_TRUE(rules::currentHero().retinueInUse(2));
    // Clicking the dragged place again ends the drag.
    clickPlace(2);
    // Holds the index of the place being dragged, or -1 when no drag is under way.
    EXPECT_EQ(retinueScreenState().draggedRetinue, 2);
    clickPlace(2);
    EXPECT_EQ(retinueScreenState().draggedRetinue, -1);
    EXPECT_TRUE(retinueScreenState().dragAllowed);
}

TEST_F(RetinueScreen, RenamingCutsTheNameAndMarksReservedNames) {
    const char* const reserved[] = {"Kaelith", "Morwen"};
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The match with a reserved name ignores case and keeps the letters as typed. The last case
    // has 19 characters, fills the 20-byte buffer with its terminator, and stays whole because it
    // matches nothing.
    for (const Case& c : {Case{"kaelith", "kaelith2"}, Case{"Morwen", "Morwen2"}, Case{"Aldo", "Aldo"},
                          Case{"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"}}) {
        char name[20];
        std::snprintf(name, sizeof name, "%s", c.typed);
        applyReservedNameRule(name, reserved);
        EXPECT_STREQ(name, c.stored) << c.typed;
    }
    const char* const longReserved[] = {"ABCDEFGHIJKLMNOPQRS"};
    char name[20] = "abcdefghijklmnopqrs";
    // All 19 characters match, so a "2" would not fit behind them. The name is cut to 18
    // characters, and with the "2" and the terminator it fills the 20 bytes exactly.
    applyReservedNameRule(name, longReserved);
    EXPECT_STREQ(name, "abcdefghijklmnopqr2") << "cut to 18 first";

    member(0, kMember, 0, "Aldo");
    open(0, 0);
    // While the name window is open the retinue screen is inactive; accepting the name makes it
    // active again.
    send(onRetinuePlaceEvent, ui::kEventClick, kPlaceRenameButton, 0);
    ASSERT_TRUE(manager.isScreenOpen(kUnitNameScreen));
    EXPECT_FALSE(retinueScreenState().active);
    // A definition whose field takes more than the record holds: the name is still cut.
    typeInto(kUnitNameScreen, kUnitNameField, "A name far longer than the field allows");
    // The value 13 is the carriage return, which accepts the text in the field.
    send(onUnitNameEvent, ui::kEventEditKey, kUnitNameField, 0, 0, 13);
    EXPECT_STREQ(retinueState().units[0].stats.name, std::string("A name far longer than the field allows").substr(0, kMemberNameChars).c_str());
    EXPECT_TRUE(retinueScreenState().active);

    send(onRetinueScreenEvent, ui::kEventClick, kRetinueRenameButton);
    typeInto(kRetinueNameScreen, kRetinueNameField, "The Grey Company of the North");
    send(onRetinueNameEvent, ui::kEventEditKey, kRetinueNameField, 0, 0, 13);
    char stored[kRetinueNameChars + 1];
    // The retinue's name is in the hero's record as soon as it is accepted, whereas the member's
    // name above was looked up in the screen's own copy.
    retinueName(rules::currentHero(), stored);
    EXPECT_EQ(std::string(stored), std::string("The Grey Company of the North").substr(0, kRetinueNameChars));
}

TEST_F(RetinueScreen, HoveringOpensTheInformationBoxOfThePlaceUnderThePointer) {
    // Gives the recruit's type a first value of 7, so the box shows which of the two types it
    // describes; the member's type is expected to show 0.
    rules::typeTables().armies[kCheap].baseStats[0] = 7;
    rules::typeTables().armies[kCheap].attackValues.range = 4;
    member(0, kMember, 0, "Aldo");
    open(1, 10);
    offer(0, kCheap);
    struct Case {
        int x, y;
        const char* title;  // "" none opens
        const char* firstValue;
    };
    // A null title expects no box. An empty title expects a box with any title, because the prefix
    // test below holds for an empty string; the value 7 then identifies the recruit.
    for (const Case& c : {Case{100, 130, "", "7"}, Case{420, 130, "Aldo", "0"}, Case{300, 30, nullptr, nullptr},
                          Case{200, 370, nullptr, nullptr}}) {
        harness.display->setMousePosition(c.x, c.y);
        harness.display->onMouseMoved(c.x, c.y);
        // Sends one tick more than kInfoHoverTicks. The ticks go to the left places' callback even
        // when the pointer is over Aldo on the other side: the box follows the pointer, not the
        // callback that received the tick.
        for (int tick = 0; tick <= kInfoHoverTicks; ++tick) send(onLeftPlaceEvent, ui::kEventTick, 0);
        ASSERT_EQ(manager.isScreenOpen(kUnitInfoScreen), c.title != nullptr) << c.x << "," << c.y;
        if (!c.title) continue;
        EXPECT_FALSE(retinueScreenState().active);
        // rfind with position 0 is a prefix test, so the title may go on after the member's name.
        EXPECT_EQ(label(kUnitInfoScreen, kUnitInfoTitle).rfind(c.title, 0), 0u) << label(kUnitInfoScreen, kUnitInfoTitle);
        EXPECT_EQ(label(kUnitInfoScreen, kInfoValuesLabel, 0), c.firstValue);
        // Moving the mouse closes the box and hands control back to the retinue screen.
        send(onUnitInfoEvent, ui::kEventMove, 0);
        EXPECT_FALSE(manager.isScreenOpen(kUnitInfoScreen));
        EXPECT_TRUE(retinueScreenState().active);
    }
}

TEST_F(RetinueScreen, BoughtPointsAreCappedPaidInTheCampaignsGoldAndTheHeroStored) {
    campaign::resetCampaign();
    struct Case {
        int limit, points, expected;
    };
    // The limit is capped at 100: 20 + 10 gives 30, 20 + 90 would give 110 and stops at 100, and
    // 100 + 5 stays at 100. The price of 7 is taken in full each time, even where the cap swallows
    // points.
    for (const Case& c : {Case{20, 10, 30}, Case{20, 90, 100}, Case{100, 5, 100}}) {
        // Set anew for each case, because the purchase below lowers it from 50 to 43.
        campaign::campaignState().crowns = 50;
        open(1, c.limit);
        addRetinuePoints(c.points, 7);
        EXPECT_EQ(retinueState().pointLimit, c.expected);
        EXPECT_EQ(campaign::campaignState().crowns, 43);
        char line[32];
        formatRetinuePoints(0, c.expected, line);
        EXPECT_EQ(label(kRetinueScreen, kRetinuePointsLabel), line);
        closeRetinueScreens(false);
    }
    campaign::resetCampaign();
}

// Before a campaign battle the gold may buy army points; without that window the campaign's
// companions are chosen at once. Both answer the retinue through the campaign services.
class RetinueScreenCampaign : public RetinueScreen {
protected:
    // The mode and both sets of hooks are saved before installCampaignServices runs, so that
    // TearDown restores what stood there before.
    void SetUp() override {
        RetinueScreen::SetUp();
        savedMode = game::gameMode();
        game::gameMode() = game::kCampaign;
        campaign::resetCampaign();
        savedRetinueHooks = retinueCampaignHooks();
        savedBattleEndHooks = battleEndCampaignHooks();
        installCampaignServices();
    }
    void TearDown() override {
        // The campaign windows go first; the base TearDown at the end closes the retinue screen
        // and clears its state.
        for (int window : {campaign::kArmyPointsWindow, campaign::kCompanionChoiceWindow}) manager.closeScreen(window);
        campaign::campaignHooks() = campaign::CampaignHooks{};
        retinueCampaignHooks() = savedRetinueHooks;
        battleEndCampaignHooks() = savedBattleEndHooks;
        campaign::resetCampaign();
        game::gameMode() = savedMode;
        RetinueScreen::TearDown();
    }
    // Unlike send(), this leaves the event's flags and value at their defaults.
    static void clickIn(int (*events)(ui::InterfaceEvent&), int control, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventClick;
        e.control = control;
        e.index = index;
        events(e);
    }
    int16_t savedMode = 0;
    RetinueCampaignHooks savedRetinueHooks;
    BattleEndCampaignHooks savedBattleEndHooks;
};

TEST_F(RetinueScreenCampaign, TheGoldBuysPointsFirstOtherwiseTheCompanionsAreChosen) {
    struct Case {
        int gold, companion;
        bool pointsOpen, companionsOpen;
    };
    // A companion of -1 means none. With 25 gold the points window opens whether or not a
    // companion waits; 9 gold is too little, so a waiting companion gets his window; with neither,
    // no window opens.
    for (const Case& c : {Case{25, -1, true, false}, Case{25, 3, true, false}, Case{9, 3, false, true}, Case{0, -1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.gold) + " " + std::to_string(c.companion));
        campaign::campaignState().crowns = c.gold;
        campaign::campaignState().companions[1] = static_cast<int16_t>(c.companion);
        open(1, 20);
        EXPECT_EQ(manager.isScreenOpen(campaign::kArmyPointsWindow), c.pointsOpen);
        EXPECT_EQ(manager.isScreenOpen(campaign::kCompanionChoiceWindow), c.companionsOpen);
        // Closed before the next case, so that a window left open cannot be taken for one the next
        // opening brought up.
        for (int window : {campaign::kArmyPointsWindow, campaign::kCompanionChoiceWindow}) manager.closeScreen(window);
        closeRetinueScreens(false);
    }
}

TEST_F(RetinueScreenCampaign, BoughtPointsRaiseTheLimitAndChosenCompanionsJoinTheRetinue) {
    campaign::campaignState().crowns = 35;
    campaign::campaignState().companions[0] = 3;
    open(1, 20);
    // Option 2 buys 10 points for 30 gold: the limit goes from 20 to 30 and the gold from 35 to 5.
    // Confirming it then opens the companion choice.
    manager.selectRadioButton(campaign::kArmyPointsWindow, 0, 2);
    clickIn(campaign::armyPointsEvents, campaign::kArmyPointsOk);
    EXPECT_EQ(retinueState().pointLimit, 30);
    EXPECT_EQ(campaign::campaignState().crowns, 5);
    ASSERT_TRUE(manager.isScreenOpen(campaign::kCompanionChoiceWindow));
    clickIn(campaign::companionChoiceEvents, campaign::kCompanionToggle, 0);
    clickIn(campaign::companionChoiceEvents, campaign::kRetinueDialogClose);
    // The parentheses around the expected array keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(retinueState().companionsTaken, (std::array<uint8_t, 2>{1, 0}));
    EXPECT_TRUE(isRetinueScreenOpen()) << "points to spend: the player goes on";
}

// With no army points the companions' continue goes on to the battle at once.
TEST_F(RetinueScreenCampaign, WithoutPointsTheCompanionChoiceStartsTheBattle) {
    campaign::campaignState().companions[1] = 3;
    open(1, 0);
    ASSERT_TRUE(manager.isScreenOpen(campaign::kCompanionChoiceWindow));
    // Closed without choosing the companion; the battle still starts, and the exit is taken once.
    clickIn(campaign::companionChoiceEvents, campaign::kRetinueDialogClose);
    EXPECT_FALSE(isRetinueScreenOpen());
    EXPECT_EQ(exitsTaken, 1);
}

TEST_F(RetinueScreen, ContinueBeforeABattleWaitsASecondThenStartsPlay) {
    member(0, kMember, 0, "Aldo");
    // Opened without the open() helper, which would move the clock past the guard this test
    // measures.
    ASSERT_TRUE(openRetinueScreen(1, 20));
    clickPlace(0);
    // One millisecond short of the guard the click is ignored; at exactly kContinueGuardMs it is
    // accepted.
    clock.advance(kContinueGuardMs - 1);
    clickContinue();
    EXPECT_TRUE(isRetinueScreenOpen());
    EXPECT_TRUE(isRetinueBeforeBattle());
    clock.advance(1);
    clickContinue();
    EXPECT_FALSE(isRetinueScreenOpen());
    // The game module has its own query of the same name, and it must report the screen closed
    // too.
    EXPECT_FALSE(game::isRetinueScreenOpen());
    EXPECT_EQ(exitsTaken, 1);
    EXPECT_FALSE(manager.isScreenOpen(kRetinueScreen));
    EXPECT_FALSE(manager.isScreenOpen(kRetinuePlaceScreen));
}

TEST_F(RetinueScreen, OpeningDropsQueuedInputOnly) {
    platform::MessageQueue& queue = platform::messageQueue();
    platform::Message m;
    // Empties the queue first, so the list compared below holds nothing from the setup.
    while (queue.peek(m, true)) {
    }
    queue.post(nullptr, platform::WM_LBUTTONDOWN);
    queue.post(nullptr, platform::WM_CLOSE);
    queue.post(nullptr, platform::WM_KEYDOWN, 'A');
    queue.post(nullptr, platform::WM_USER + 3);
    open(1, 10);
    std::vector<uint32_t> left;
    while (queue.peek(m, true))
        if (m.message != platform::WM_TIMER) left.push_back(m.message);
    EXPECT_EQ(left, (std::vector<uint32_t>{platform::WM_CLOSE, platform::WM_USER + 3}));
}

TEST_F(RetinueScreen, HallShowsTheEntriesAndTheSelectedOne) {
    FallenUnit fallen;
    fallen.inUse = 1;
    fallen.battles = 4;
    // Levels are stored from 0 and shown from 1, so 6 appears as "Level 7"; entry 3 is numbered
    // "4" in the same way.
    fallen.stats.level = 6;
    fallen.unitCode = rules::typeTables().armies[kMember].code;
    world::setUnitName(fallen.stats, "Old Tam");
    std::snprintf(fallen.place, sizeof fallen.place, "Greyford");
    writeFallenUnit(rules::currentHero(), 3, fallen);
    open(0, 0);
    send(onRetinueScreenEvent, ui::kEventClick, kRetinueHallButton);
    ASSERT_TRUE(isHallOfFallenOpen());
    // This query is true while the hall is open and false again once Back closes it, although the
    // retinue screen itself is still open then.
    EXPECT_TRUE(game::isAfterBattleRetinueOpen());
    EXPECT_FALSE(retinueScreenState().active);
    EXPECT_EQ(label(kHallScreen, kFallenNameLabel, 3), "Old Tam");
    EXPECT_EQ(label(kHallScreen, kFallenValueLabel, 3), "Level 7");
    // An entry's labels are spread over two screens: the level is on the first, the battles and
    // the entry's number on the second, under the same index.
    EXPECT_EQ(label(kHallSecondScreen, kFallenValueLabel, 3), "4 battles");
    EXPECT_EQ(label(kHallSecondScreen, kFallenNumberLabel, 3), "4");
    EXPECT_EQ(state(kHallScreen, kFallenEntryButton, 0), 3);
    send(onHallOfFallenEvent, ui::kEventHighlightChanged, kFallenEntryButton, 3);
    EXPECT_EQ(selectedFallen(), 3);
    EXPECT_EQ(label(kHallScreen, kSelectedNameLabel), "Old Tam");
    EXPECT_EQ(label(kHallScreen, kSelectedPlaceLabel), "Fell at Greyford");
    send(onHallOfFallenEvent, ui::kEventHighlightChanged, kFallenEntryButton, 0);
    EXPECT_EQ(selectedFallen(), -1) << "an empty entry selects none";
    // The drawing is run without comparing pixels: a filled entry, an entry nothing was stored in,
    // and the panel with no entry selected.
    drawFallenEntry(3);
    drawFallenEntry(10);
    drawSelectedFallen();
    send(onHallOfFallenEvent, ui::kEventClick, kHallBack);
    EXPECT_FALSE(isHallOfFallenOpen());
    EXPECT_FALSE(game::isAfterBattleRetinueOpen());
    EXPECT_TRUE(retinueScreenState().active);
    EXPECT_TRUE(isRetinueScreenOpen());
}

// The after-battle Continue with a hero archive in the user's folder.
class RetinueScreenStore : public RetinueScreen {
protected:
    void SetUp() override {
        RetinueScreen::SetUp();
        archive.open();
    }
    void TearDown() override {
        // A store that fails leaves its message open, so it is closed before the archive and the
        // base fixture are taken down.
        if (manager.isScreenOpen(kMessageScreen)) closeMessageScreen(false);
        archive.close();
        RetinueScreen::TearDown();
    }
    std::vector<unsigned char> archiveBytes() const { return archive.bytes(); }
    testsupport::UserHeroArchive archive;
};

TEST_F(RetinueScreenStore, ContinueAfterABattleStoresTheHeroOrKeepsTheArchive) {
    struct Case {
        int battles, victories, expected;
    };
    // The stored battle count is the largest of battles, victories and 1: 0 and 0 give 1, 2 and 5
    // give 5, 9 and 5 give 9.
    for (const Case& c : {Case{0, 0, 1}, Case{2, 5, 5}, Case{9, 5, 9}}) {
        rules::currentHero().setValue348(c.battles);
        // Written at the offset that the layout of the current hero revision names, not at a fixed
        // one.
        rules::currentHero().put32(rules::heroRevision().layout.value352, c.victories);
        open(0, 0);
        clickContinue();
        EXPECT_TRUE(rules::lastHeroStoreSucceeded());
        EXPECT_EQ(rules::currentHero().value348(), c.expected);
        EXPECT_EQ(exitsTaken, 1);
        exitsTaken = 0;
    }
    EXPECT_TRUE(rules::heroArchiveHolds("Brand"));
    EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));

    // A store that cannot finish: the archive stays byte for byte, a message, the game goes on.
    const std::vector<unsigned char> before = archiveBytes();
    // A directory under the temporary file's name keeps a file of that name from being created,
    // which makes the store fail.
    ASSERT_TRUE(std::filesystem::create_directory(archive.temp / "tempfile.xcr"));
    member(0, kMember, 0, "Aldo");
    open(0, 0);
    clickContinue();
    EXPECT_FALSE(rules::lastHeroStoreSucceeded());
    EXPECT_EQ(archiveBytes(), before);
    EXPECT_TRUE(manager.isScreenOpen(kMessageScreen));
    // The loop above reset the counter, so this 1 belongs to the failed store: the game goes on
    // all the same.
    EXPECT_EQ(exitsTaken, 1);
}

TEST_F(RetinueScreenStore, AHeroMarkedNotToBeStoredIsNotWritten) {
    const std::vector<unsigned char> before = archiveBytes();
    // A 1 in this byte of the record makes Continue skip the store; there is no message, and the
    // exit is still taken.
    rules::currentHero().raw[4] = 1;
    open(0, 0);
    clickContinue();
    EXPECT_EQ(archiveBytes(), before);
    EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
    EXPECT_EQ(exitsTaken, 1);
}

}  // namespace

namespace {

TEST_F(RetinueScreen, TheDemoVeteranOpensWithThreePlacesAndItsHall) {
    rules::currentHero() = datakit::demoVeteranHero();
    // SetUp counted two types and overwrote rows 0 and 1. Raising the count makes row 2 known as
    // well, with the contents the table had before.
    rules::typeTables().armyCount = 3;
    open(0, 0);
    EXPECT_EQ(rules::currentHero().level(), datakit::kDemoVeteranLevel);
    EXPECT_EQ(label(kRetinuePlaceScreen + 0, kPlaceNameLabel, 0), "Cato");
    EXPECT_EQ(label(kRetinuePlaceScreen + 1, kPlaceNameLabel, 1), "Lysa");
    // The demo hero has three places: place 2 is empty but open (0), place 3 lies beyond them (3).
    EXPECT_EQ(state(kRetinuePlaceScreen + 2, kPlaceButton, 2), 0) << "an open empty place after a battle";
    EXPECT_EQ(state(kRetinuePlaceScreen + 3, kPlaceButton, 3), 3);
    EXPECT_FALSE(rules::currentHero().retinueInUse(4)) << "the member beyond the places is gone";
    char name[kRetinueNameChars + 1];
    retinueName(rules::currentHero(), name);
    EXPECT_STREQ(name, "Iron Company");
    send(onRetinueScreenEvent, ui::kEventClick, kRetinueHallButton);
    EXPECT_EQ(label(kHallScreen, kFallenNameLabel, 0), "Brennus");
    EXPECT_EQ(label(kHallScreen, kFallenNameLabel, 1), "Ilse");
    send(onHallOfFallenEvent, ui::kEventHighlightChanged, kFallenEntryButton, 1);
    // The line is not always "Fell at" followed by a place name; this entry gets a wording of its
    // own.
    EXPECT_EQ(label(kHallScreen, kSelectedPlaceLabel), "Fell on a random map");
}

}  // namespace
