// The main menu over the demo interface: choices to game modes and screens, hover captions,
// input made while the menu loads, the lobby start, the first visit's help or tip; and the
// shared message screens and information dialog.
#include "core/app_globals.h"
#include "core/settings.h"
#include "frontend/create_hero_screen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/options_screen.h"
#include "frontend/overlay_messages.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "ui/help_fixture.h"
#include "ui/screen_help.h"
#include "ui/tip_of_the_day.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The counter is static so that the close routine, a lambda without captures, can reach it. It
// outlives each test, and `SetUp` has to set it back to zero.
int& closeRequests() {
    static int n = 0;
    return n;
}

// Holds the three arguments of one callback call, so that a test can check both what was answered
// and whether a click or a tick caused it.
struct Answer {
    int answer;
    int32_t value;
    int isTick;
};
// The list is shared by the whole program run and filled by `recordAnswer` in the order of the
// calls. `SetUp` empties it, since a test counts its entries.
std::vector<Answer>& answers() {
    static std::vector<Answer> a;
    return a;
}
void recordAnswer(int answer, int32_t value, int isTick) { answers().push_back({answer, value, isTick}); }
std::vector<int>& infoAnswers() {
    static std::vector<int> a;
    return a;
}

// The fixture replaces the parts of the program the menu reaches outside itself: the documents
// folder, the clock and the close routine. Tests send events straight to the screens' handlers and
// read the result from the controls, the game mode and the recorded answers.
class MainMenuTest : public uitest::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        platform::setDocumentsFolderOverride(documents.path());  // the user's hero archive: none
        platform::setClock(&clock);
        core::setCloseRoutine([] { ++closeRequests(); });
        // These three are static and still hold the previous test's results at this point.
        closeRequests() = 0;
        answers().clear();
        infoAnswers().clear();
        // The first visit is remembered outside the menu screen. Without this reset only the first
        // test of a run would see it.
        frontend::resetMainMenuFirstVisit();
        core::helpScreenFlags().seen[ui::kHelpMainMenu] = 1;  // no help page unless a test asks
        // Draining comes last so that messages left by an earlier test or posted during the setup
        // do not mix with those a test posts itself.
        drain();
    }
    void TearDown() override {
        // Tests may end with screens open, so each one is looked up and closed if needed. The
        // message screens come before the main menu because they can stand over it.
        for (int screen : {frontend::kMessageScreen, frontend::kSecondMessageScreen, frontend::kInfoDialogScreen,
                           frontend::kMainMenuScreen, ui::kTipScreen, ui::kScreenHelpScreen, frontend::kOptionsScreen}) {
            if (manager.isScreenOpen(screen)) manager.closeScreen(screen);
        }
        manager.closeBackdrop();
        net::destroyNetSession(core::appGlobals().session);
        // The pointer is cleared with the session. Otherwise the next test would find a destroyed
        // session and could take itself for a lobby start.
        core::appGlobals().session = nullptr;
        core::setCloseRoutine(nullptr);
        // The clock is a member of this fixture, so the program has to let go of it before the
        // fixture is destroyed.
        platform::setClock(nullptr);
        // A test that ends with a message screen open leaves the shade switched off, so it is set
        // back to 1 for the next one.
        frontend::shadeEnabled() = 1;
        drain();
        platform::setDocumentsFolderOverride("");
        HelpFixture::TearDown();
    }
    // Takes the waiting messages out of the queue without dispatching them, so that they have no
    // effect on any window or screen.
    static void drain() {
        platform::Message m;
        while (platform::messageQueue().pending() && platform::messageQueue().peek(m, true)) {
        }
    }
    static ui::InterfaceEvent event(int kind, int control) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        return e;
    }
    // A missing control gives "(none)", which keeps it apart from a label that is there but empty.
    std::string label(int screen, int id, int index) {
        ui::ControlInstance* c = manager.findControl(screen, id, index);
        return c ? c->text : "(none)";
    }
    // A missing control gives -99, apart from 0 for a button in use and -1 for one that is
    // switched off. A wrong control number therefore cannot pass as a hidden button.
    int state(int screen, int id) {
        ui::ControlInstance* c = manager.findControl(screen, id, 0);
        return c ? c->state : -99;
    }

    // Time stands still except when a test advances it or the code under test waits on it, so
    // durations can be compared exactly.
    platform::ManualClock clock{5000};
    // The folder stays empty, and that is what sends the three hero routes to the create-hero
    // screen.
    testsupport::TempFolder documents;
};

TEST_F(MainMenuTest, OpeningShowsTheMenuAndResetsTheFrontEnd) {
    // The mode and both options are set to other values first, so that the checks below show a
    // real reset and not values that were already there.
    game::gameMode() = game::kTutorial;
    core::advancedOptions().tournamentMode = 1;
    core::advancedOptions().iAmTheGreatest = 1;
    frontend::openMainMenu(1, 0);
    EXPECT_TRUE(manager.isScreenOpen(frontend::kMainMenuScreen));
    EXPECT_TRUE(manager.backdropOpen());
    EXPECT_EQ(game::gameMode(), -1);
    EXPECT_EQ(core::advancedOptions().tournamentMode, 0);
    EXPECT_EQ(core::advancedOptions().iAmTheGreatest, 0);
    EXPECT_EQ(label(frontend::kMainMenuScreen, frontend::kMainMenuVersionLabel, 0), "1035 MOD");
    // State 0 means that the button is in use. The loop covers the whole range of menu buttons.
    for (int b = frontend::kMainMenuFirstButton; b <= frontend::kMainMenuLastButton; ++b) EXPECT_EQ(state(frontend::kMainMenuScreen, b), 0) << b;
    EXPECT_FALSE(frontend::mainMenuFirstVisitPending());
    EXPECT_FALSE(core::appGlobals().startingUp);
}

TEST_F(MainMenuTest, ChoicesSetTheGameModeAndOpenTheirScreen) {
    // The three hero routes close the menu for the hero selection, which without a hero is the
    // create-hero screen.
    struct Route {
        int button;
        int mode;
    };
    // The menu is opened anew for each route because the click closes it.
    for (const Route& r : {Route{152, game::kSinglePlayer}, Route{153, game::kMultiplayer}, Route{158, game::kCampaign}}) {
        frontend::openMainMenu(0, 0);
        ui::InterfaceEvent click = event(ui::kEventClick, r.button);
        EXPECT_EQ(frontend::onMainMenuEvent(click), 1);
        EXPECT_EQ(game::gameMode(), r.mode) << r.button;
        EXPECT_FALSE(manager.isScreenOpen(frontend::kMainMenuScreen)) << r.button;
        EXPECT_TRUE(manager.isScreenOpen(frontend::kCreateHeroScreen)) << r.button;
        // Without closing it here, the create-hero screen would still be open for the next route,
        // and the check for it would pass whatever that route did.
        manager.closeScreen(frontend::kCreateHeroScreen);
    }
    // The editor: the not-available message over the menu.
    {
        frontend::openMainMenu(0, 0);
        // The manual clock moves only when something waits on it, so the difference is exactly the
        // time the click handler spends.
        const uint32_t before = clock.milliseconds();
        ui::InterfaceEvent click = event(ui::kEventClick, 156);
        EXPECT_EQ(frontend::onMainMenuEvent(click), 1);
        EXPECT_EQ(clock.milliseconds() - before, 500u) << "the click sound's wait";
        EXPECT_EQ(game::gameMode(), game::kEditor);
        EXPECT_TRUE(manager.isScreenOpen(frontend::kMessageScreen));
        EXPECT_TRUE(manager.isScreenOpen(frontend::kMainMenuScreen));
        EXPECT_EQ(label(frontend::kMessageScreen, frontend::kMessageLinesLabel, 1), "This part of the game is not available yet.");
        // Its one button closes the message and leaves the menu as it was.
        ui::InterfaceEvent ok = event(ui::kEventClick, frontend::kMessageCentreButton);
        // The mode was the editor's while the message was up. Closing the message takes it back to
        // -1, the value the menu sets when it opens.
        frontend::onMessageScreenEvent(ok);
        EXPECT_FALSE(manager.isScreenOpen(frontend::kMessageScreen));
        EXPECT_EQ(game::gameMode(), -1);
        // The menu stayed open under the message, so it is closed by hand before the next part
        // opens it again.
        manager.closeScreen(frontend::kMainMenuScreen);
    }
    // Options: the menu closes and the options screen takes over; the mode stays.
    frontend::openMainMenu(0, 0);
    // The mode is set after the opening, because opening the menu sets it to -1. The value 7 is a
    // marker: it has to be still there after the click.
    game::gameMode() = 7;
    ui::InterfaceEvent options = event(ui::kEventClick, 155);
    frontend::onMainMenuEvent(options);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMainMenuScreen));
    EXPECT_EQ(game::gameMode(), 7);
    // Quit: the menu closes and the program is asked to close.
    frontend::openMainMenu(0, 0);
    ui::InterfaceEvent quit = event(ui::kEventClick, 157);
    frontend::onMainMenuEvent(quit);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMainMenuScreen));
    // The count covers the whole test, so it also shows that none of the earlier choices asked the
    // program to close.
    EXPECT_EQ(closeRequests(), 1);
}

TEST_F(MainMenuTest, HoverShowsTheButtonsCaptionAtItsRow) {
    frontend::openMainMenu(0, 0);
    // Each row holds the button, the caption's number and its y position. The caption number is
    // not the order on the screen: button 158 has caption 6 but stands highest, at 162, and the
    // next ones follow 45 pixels apart down to 387, with 157 apart at 472.
    const int rows[][3] = {{152, 0, 207}, {153, 1, 252}, {154, 2, 297}, {155, 3, 342}, {156, 4, 387}, {157, 5, 472}, {158, 6, 162}};
    for (const auto& row : rows) {
        // Clearing first makes each new caption land in slot 0, where the checks look for it.
        frontend::overlayMessages().clearOverlayMessages();
        ui::InterfaceEvent hover = event(ui::kEventHighlightChanged, row[0]);
        frontend::onMainMenuEvent(hover);
        const frontend::OverlaySlot& slot = frontend::overlayMessages().slot(0);
        ASSERT_EQ(slot.active, 1) << row[0];
        EXPECT_EQ(slot.key, row[1]);
        EXPECT_EQ(slot.x, 400);
        EXPECT_EQ(slot.y, row[2]);
        EXPECT_EQ(slot.duration, 1500u);
        EXPECT_EQ(slot.letterSpread, 20);
        EXPECT_STREQ(slot.text, manager.interfaceString(0, row[1]));
    }
    // Ticks age the captions on the menu's clock.
    clock.advance(1500);
    // Advancing the clock removes nothing by itself; the menu's tick does. The last caption was
    // made for 1500, so it is gone as soon as its age reaches that number and not one tick later.
    ui::InterfaceEvent tick = event(ui::kEventTick, 0);
    frontend::onMainMenuEvent(tick);
    EXPECT_EQ(frontend::overlayMessages().activeCount(), 0);
}

TEST_F(MainMenuTest, InputMadeWhileLoadingIsDroppedButACloseRequestStays) {
    platform::MessageQueue& queue = platform::messageQueue();
    // The messages are posted before the opening, as if they had come in during the load. The
    // close request stands between the inputs to show that it is kept although messages before and
    // after it are dropped.
    queue.post(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 0);
    queue.post(nullptr, platform::WM_LBUTTONUP, 0, 0);
    queue.post(nullptr, platform::WM_CLOSE, 0, 0);
    queue.post(nullptr, platform::WM_KEYDOWN, 13, 0);
    frontend::openMainMenu(1, 0);
    platform::Message m;
    std::vector<uint32_t> left;
    while (queue.pending() && queue.peek(m, true)) left.push_back(m.message);
    // The whole remaining queue is compared, so the opening may not leave messages of its own
    // behind either.
    EXPECT_EQ(left, std::vector<uint32_t>{platform::WM_CLOSE});
}

TEST_F(MainMenuTest, ALobbyStartedRunNeverShowsTheMenu) {
    // The session counts as a lobby start once it has had its lobby connection. `TearDown`
    // destroys it.
    core::appGlobals().session = net::constructNetSession(nullptr);
    core::appGlobals().session->onLobbyConnect(1, nullptr);
    frontend::openMainMenu(1, 0);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMainMenuScreen));
    // The run has nothing to return to without a menu, so opening it becomes one request to close
    // the program.
    EXPECT_EQ(closeRequests(), 1);
}

// The menu reads the options again when it opens: the tips are switched on in the registry.
void tipsOn(uitest::HelpFixture&) {
    // The value has to be saved as well: a change in memory alone would be overwritten when the
    // menu reads the options.
    core::preferences().tipOfTheDay = 1;
    core::saveOptions();
}

TEST_F(MainMenuTest, FirstVisitShowsTheHelpRatherThanTheTip) {
    tipsOn(*this);
    // The tip file is there and the tips are on, so a missing tip screen can only come from the
    // help taking its place.
    writeLanguageFile("TipOfTheDay.xml", "<?xml version=\"1.0\"?>\n<Tips number=\"1\">\n  <Tip>Only tip.</Tip>\n</Tips>\n");
    // `SetUp` marked the help page as seen. Taking that back makes it due, and showing it sets the
    // mark again.
    core::helpScreenFlags().seen[ui::kHelpMainMenu] = 0;
    frontend::openMainMenu(1, 0);
    EXPECT_TRUE(manager.isScreenOpen(ui::kScreenHelpScreen));
    EXPECT_FALSE(manager.isScreenOpen(ui::kTipScreen));
    EXPECT_EQ(core::helpScreenFlags().seen[ui::kHelpMainMenu], 1);
}

TEST_F(MainMenuTest, WithTheHelpSeenOnlyTheFirstVisitBringsTheTip) {
    tipsOn(*this);
    writeLanguageFile("TipOfTheDay.xml", "<?xml version=\"1.0\"?>\n<Tips number=\"1\">\n  <Tip>Only tip.</Tip>\n</Tips>\n");
    frontend::openMainMenu(1, 0);
    EXPECT_FALSE(manager.isScreenOpen(ui::kScreenHelpScreen));
    EXPECT_TRUE(manager.isScreenOpen(ui::kTipScreen));
    manager.closeScreen(ui::kTipScreen);
    manager.closeScreen(frontend::kMainMenuScreen);
    // The tips are still switched on and the file still exists. What has changed is that the first
    // visit is over, so the menu opens without a tip.
    frontend::openMainMenu(0, 0);
    EXPECT_FALSE(manager.isScreenOpen(ui::kTipScreen));
}

TEST_F(MainMenuTest, MessageScreenButtonLayouts) {
    struct Case {
        const char* first;
        const char* second;
        int left, right, centre;
        const char* centreText;
    };
    // 0 is a shown button and -1 a hidden one. Two texts use the left and right buttons, the first
    // text alone uses the centre one, and a second text without a first gives no button at all.
    const Case cases[] = {
        {"Yes", "No", 0, 0, -1, ""},
        {"OK", nullptr, -1, -1, 0, "OK"},
        {nullptr, "No", -1, -1, -1, ""},
        {nullptr, nullptr, -1, -1, -1, ""},
    };
    for (const Case& c : cases) {
        frontend::showMessageScreen("Title", "Line", nullptr, c.first, c.second, recordAnswer, 7, false, false, nullptr);
        const int s = frontend::kMessageScreen;
        EXPECT_EQ(state(s, frontend::kMessageLeftButton), c.left) << (c.first ? c.first : "-");
        EXPECT_EQ(state(s, frontend::kMessageRightButton), c.right);
        EXPECT_EQ(state(s, frontend::kMessageCentreButton), c.centre);
        // The text is checked only where the centre button is shown; the other cases have no label
        // to compare.
        if (c.centre == 0) {
            EXPECT_EQ(label(s, frontend::kMessageCentreButton, 0), c.centreText);
        }
        // The left button is shown only when both texts were given, so the comparison below never
        // meets a null text.
        if (c.left == 0) {
            EXPECT_EQ(label(s, frontend::kMessageLeftButton, 0), c.first);
            EXPECT_EQ(label(s, frontend::kMessageRightButton, 0), c.second);
        }
        frontend::closeMessageScreen(false);
    }
}

TEST_F(MainMenuTest, MessageScreenLinePlacement) {
    struct Case {
        const char* line1;
        const char* line2;
        const char* line3;
        const char* rows[3];
    };
    // Null and empty differ. A first line alone, with null for the others, moves to the middle
    // row; with a second line given, both stay at their own places. Empty texts count as given, so
    // the third line of the last case stays in row 2.
    const Case cases[] = {
        {"one", nullptr, nullptr, {"", "one", ""}},
        {"one", "two", nullptr, {"one", "two", ""}},
        {nullptr, "two", "three", {"", "two", "three"}},
        {"", "", "three", {"", "", "three"}},
    };
    for (const Case& c : cases) {
        // The third line is the last argument, behind the two flags. The first flag selects the
        // second message screen, so the labels are read there and the same flag is passed when
        // closing.
        frontend::showMessageScreen(nullptr, c.line1, c.line2, "OK", nullptr, recordAnswer, 0, true, false, c.line3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(label(frontend::kSecondMessageScreen, frontend::kMessageLinesLabel, i), c.rows[i]) << i;
        // A null title leaves the label empty.
        EXPECT_EQ(label(frontend::kSecondMessageScreen, frontend::kMessageTitleLabel, 0), "");
        frontend::closeMessageScreen(true);
    }
}

TEST_F(MainMenuTest, MessageScreenCallbacksAndTheShade) {
    frontend::showMessageScreen("T", "L", nullptr, "Yes", "No", recordAnswer, 42, false, false, nullptr);
    EXPECT_EQ(frontend::shadeEnabled(), 0);
    // A second question on screen 342 keeps its own callback and value.
    frontend::showMessageScreen("T", "L", nullptr, "OK", nullptr, nullptr, 9, true, true, nullptr);
    ui::InterfaceEvent left = event(ui::kEventClick, frontend::kMessageLeftButton);
    ui::InterfaceEvent right = event(ui::kEventClick, frontend::kMessageRightButton);
    ui::InterfaceEvent tick = event(ui::kEventTick, 0);
    // The events go to the first screen's handler while the second screen is open. They must reach
    // the first callback with its value 42, not the null callback and the 9 of the later question.
    frontend::onMessageScreenEvent(left);
    frontend::onMessageScreenEvent(right);
    frontend::onMessageScreenEvent(tick);
    ASSERT_EQ(answers().size(), 3u);
    // Left answers 0 and right answers 1. A tick also arrives with answer 1, so a callback has to
    // look at `isTick` before it takes the answer as a click.
    const Answer expected[] = {{0, 42, 0}, {1, 42, 0}, {1, 42, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers()[i].answer, expected[i].answer) << i;
        EXPECT_EQ(answers()[i].value, expected[i].value) << i;
        EXPECT_EQ(answers()[i].isTick, expected[i].isTick) << i;
    }
    EXPECT_TRUE(manager.isScreenOpen(frontend::kMessageScreen)) << "the owner closes it";
    // Without a callback a click closes the screen and leaves the shade alone.
    ui::InterfaceEvent centre = event(ui::kEventClick, frontend::kMessageCentreButton);
    // The second screen has no owner to tell, so the click itself closes it. The shade stays at 0
    // because the first message is still up; closing that one switches it on again.
    frontend::onSecondMessageScreenEvent(centre);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kSecondMessageScreen));
    EXPECT_EQ(frontend::shadeEnabled(), 0);
    frontend::closeMessageScreen(false);
    EXPECT_EQ(frontend::shadeEnabled(), 1);
}

TEST_F(MainMenuTest, InformationDialogAnswersByButtonAndCloses) {
    for (int button : {frontend::kInfoYesButton, frontend::kInfoNoButton}) {
        frontend::showInfoDialog("Title", "A short text.", [](int answer) { infoAnswers().push_back(answer); });
        EXPECT_EQ(label(frontend::kInfoDialogScreen, frontend::kInfoTitleLabel, 0), "Title");
        // One line stands in the middle of the four.
        EXPECT_EQ(label(frontend::kInfoDialogScreen, frontend::kInfoLinesLabel, 0), "");
        // One line among four has two middle places, 1 and 2. Joining both labels accepts either.
        EXPECT_NE(label(frontend::kInfoDialogScreen, frontend::kInfoLinesLabel, 1) + label(frontend::kInfoDialogScreen, frontend::kInfoLinesLabel, 2), "");
        ui::InterfaceEvent click = event(ui::kEventClick, button);
        frontend::onInfoDialogEvent(click);
        // The dialog closes itself after answering, unlike a message screen with a callback, which
        // waits for its owner.
        EXPECT_FALSE(manager.isScreenOpen(frontend::kInfoDialogScreen));
    }
    // Yes gives 1 and No gives 0. This is the reverse of the message screen, where the left
    // button, used for "Yes" above, answers 0.
    EXPECT_EQ(infoAnswers(), (std::vector<int>{1, 0}));
}

}  // namespace
