// The message and notice windows in the game view's popup slot: their places by the display and
// the view, the cut texts, the button columns, presses and releases, the victory sequence that
// holds the right-hand button, the leave and quit work the main loop runs after the event
// (with the resignation's bytes on the wire), the notice's line rows drawn on a headless display
// in both pixel formats, and two machines of one game as one of them leaves (its resignation
// reaching everyone, its own game ending on the eleventh frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game_outcome.h"
#include "core/app_globals.h"
#include "core/settings.h"
#include "datakit/catalogue_writer.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "gfx/display_fixture.h"
#include "gfx/font_system.h"
#include "net/net_test_support.h"
#include "net/player_commands.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "support/world_machines.h"
#include "ui/game_screen.h"
#include "ui/message_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

using ui::MessageWindow;
using ui::NoticeWindow;

constexpr int kPress = 1, kRelease = 2, kMove = 10;

ui::InterfaceEvent event(int kind, int x, int y) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.flags = 1;
    return e;
}

std::vector<int>& worldViewCalls() {
    static std::vector<int> calls;
    return calls;
}
int& closeRequests() {
    static int count = 0;
    return count;
}

// A game view of a display width with its popup slot, the main loop's world-view switch and the
// program's close recorded, and nothing left queued or requested afterwards.
class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWidth(800);
        before_ = view::gameView();
        view::gameView() = &view_;
        ui::setWorldViewRoutine([](uint8_t on) { worldViewCalls().push_back(on); });
        core::setCloseRoutine([] { ++closeRequests(); });
        worldViewCalls().clear();
        closeRequests() = 0;
        game::gameOverFlag() = 0;
        campaign::deferredLeave() = {};
        ui::gameScreen().inputEnabled = 1;
    }
    void TearDown() override {
        slot().closePopup();
        ui::runDeferredScreenActions();
        ui::setWorldViewRoutine(nullptr);
        core::setCloseRoutine(nullptr);
        game::gameOverFlag() = 0;
        campaign::deferredLeave() = {};
        core::advancedOptions() = core::AdvancedOptions{};
        ui::resetGameScreen();
        view::gameView() = before_;
    }

    void useWidth(int width) { view_.constructGameView(0, 0, width, 600, 0, 0, width, 456, 64, 64); }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    MessageWindow* openMessage(int32_t action, const char* right = "OK") {
        slot().openPopup(std::make_unique<MessageWindow>(action, "Title", "Line", nullptr, nullptr, "Cancel", right));
        return dynamic_cast<MessageWindow*>(slot().openPopupWindow());
    }
    // A press at one point and a release at another, relative to the window.
    void click(const ui::PopupWindow& window, int downX, int upX, int downY = 230, int upY = 230) {
        const int x = window.x, y = window.y;
        slot().buttonDown(event(kPress, x + downX, y + downY));
        slot().buttonUp(event(kRelease, x + upX, y + upY));
    }

    view::GameView view_;
    view::GameView* before_ = nullptr;
};

TEST_F(MessageWindowTest, PlacesByTheDisplayWidthAndCutsItsTexts) {
    const struct {
        int width, x, y;
    } places[] = {{800, 100, 90}, {1024, 212, 170}, {1280, 340, 290}, {1600, 500, 380}, {1366, 100, 90}};
    for (const auto& p : places) {
        useWidth(p.width);
        MessageWindow window(ui::kMessageQuitProgram, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(window.x, p.x) << p.width;
        EXPECT_EQ(window.y, p.y) << p.width;
        EXPECT_EQ(window.width, 600);
        EXPECT_EQ(window.height, 300);
        EXPECT_EQ(window.popupKind, ui::kPopupMessage);
    }

    useWidth(800);
    const std::string longText(100, 'x');
    MessageWindow window(ui::kMessageLeaveGame, longText.c_str(), "", longText.c_str(), "", longText.c_str(), nullptr);
    EXPECT_EQ(std::string(window.title), longText.substr(0, 79));
    EXPECT_EQ(std::string(window.lines[1]), longText.substr(0, 79));
    EXPECT_EQ(std::string(window.labels[0]), longText.substr(0, 79));
    EXPECT_EQ(window.lineCount, 2) << "the second line is the last one in use";
    EXPECT_EQ(window.buttonCount, 1);
    NoticeWindow notice(longText.c_str(), nullptr, nullptr, longText.c_str());
    EXPECT_EQ(std::string(notice.lines[2]), longText.substr(0, 79));
    EXPECT_EQ(notice.lineCount, 1);
    // Centred in the 800 x 456 view.
    EXPECT_EQ(notice.x, 100);
    EXPECT_EQ(notice.y, 54);
}

// Columns are relative to the window; every button answers only on rows 222-256.
TEST_F(MessageWindowTest, ButtonsAnswerOnlyInsideTheirColumns) {
    MessageWindow one(ui::kMessageQuitProgram, "", "", "", "", "OK", nullptr);
    MessageWindow two(ui::kMessageQuitProgram, "", "", "", "", "Cancel", "OK");
    const struct {
        const MessageWindow& window;
        int rx, ry, button;
    } cases[] = {
        {one, 200, 230, -1}, {one, 201, 230, 0}, {one, 380, 230, 0}, {one, 381, 230, -1}, {one, 300, 221, -1},
        {one, 300, 222, 0},  {one, 300, 256, 0}, {one, 300, 257, -1}, {two, 102, 230, -1}, {two, 103, 230, 0},
        {two, 282, 230, 0},  {two, 283, 230, -1}, {two, 309, 230, -1}, {two, 310, 230, 1}, {two, 489, 230, 1},
        {two, 490, 230, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.window.buttonAt(c.window.x + c.rx, c.window.y + c.ry), c.button)
            << c.window.buttonCount << " buttons at " << c.rx << ", " << c.ry;
    }
}

TEST_F(MessageWindowTest, OnlyAReleaseOnThePressedButtonActs) {
    MessageWindow* window = openMessage(ui::kMessageLeaveGame);
    ASSERT_NE(window, nullptr);
    click(*window, 150, 400);  // press on the left button, release on the right one
    click(*window, 400, 150);
    click(*window, 400, 300);  // released between the buttons
    EXPECT_EQ(slot().openPopupWindow(), window);
    EXPECT_EQ(window->pressedButton, -1);
    // A release outside the window is not taken.
    slot().buttonDown(event(kPress, window->x + 400, window->y + 230));
    EXPECT_EQ(window->pressedButton, 1);
    EXPECT_FALSE(slot().buttonUp(event(kRelease, 5, 5)));
    ui::runDeferredScreenActions();
    EXPECT_TRUE(worldViewCalls().empty());
    EXPECT_EQ(campaign::deferredLeave().requested, 0);

    // The pointer over a button hovers it; the left button closes the window and nothing else.
    slot().pointerMove(event(kMove, window->x + 200, window->y + 240));
    EXPECT_EQ(window->hoverButton, 0);
    click(*window, 150, 150);
    EXPECT_FALSE(slot().isOpen());
    ui::runDeferredScreenActions();
    EXPECT_TRUE(worldViewCalls().empty());
    EXPECT_EQ(closeRequests(), 0);
}

TEST_F(MessageWindowTest, DuringAVictorySequenceTheRightButtonDoesNothing) {
    game::gameOverFlag() = 1;
    for (int32_t action : {ui::kMessageLeaveGame, ui::kMessageQuitProgram}) {
        MessageWindow* window = openMessage(action);
        ASSERT_NE(window, nullptr);
        click(*window, 400, 400);
        EXPECT_EQ(slot().openPopupWindow(), window) << action;
        ui::runDeferredScreenActions();
        EXPECT_TRUE(worldViewCalls().empty()) << action;
        EXPECT_EQ(closeRequests(), 0) << action;
        EXPECT_EQ(campaign::deferredLeave().requested, 0) << action;
        // Escape still closes it.
        ui::InterfaceEvent escape;
        escape.kind = 5;
        escape.control = 27;
        EXPECT_TRUE(slot().key(escape));
        EXPECT_FALSE(slot().isOpen()) << action;
    }
}

// The right-hand button of the quit confirmation: the work waits for the main loop.
TEST_F(MessageWindowTest, QuitRunsFromTheMainLoop) {
    MessageWindow* window = openMessage(ui::kMessageQuitProgram);
    ASSERT_NE(window, nullptr);
    click(*window, 400, 400);
    EXPECT_EQ(closeRequests(), 0);
    ui::runDeferredScreenActions();
    EXPECT_EQ(closeRequests(), 1);
}

// Clicking anywhere inside the notice closes it at the release; its close button too; a release
// outside is not taken.
TEST_F(MessageWindowTest, AReleaseInsideClosesANotice) {
    const struct {
        const char* what;
        int downX, downY, upX, upY;
        bool closes;
    } cases[] = {
        {"inside", 20, 20, 500, 300, true},
        {"close button", 290, 285, 290, 285, true},
        {"pressed outside, released inside", -5, 20, 20, 20, true},
        {"released outside", 20, 20, 700, 20, false},
    };
    for (const auto& c : cases) {
        slot().closePopup();
        slot().openPopup(std::make_unique<NoticeWindow>("Objectives", "One", nullptr, nullptr));
        const auto* notice = static_cast<const ui::PopupWindow*>(slot().openPopupWindow());
        ASSERT_NE(notice, nullptr);
        slot().buttonDown(event(kPress, notice->x + c.downX, notice->y + c.downY));
        EXPECT_EQ(slot().buttonUp(event(kRelease, notice->x + c.upX, notice->y + c.upY)), c.closes) << c.what;
        EXPECT_EQ(slot().isOpen(), !c.closes) << c.what;
    }
}

// ---- the leave confirmation's work and its bytes ------------------------------------------------

// This machine is the third player (id 300, side 2) of a launched three-player game.
class MessageWindowLeaveTest : public MessageWindowTest {
protected:
    void SetUp() override {
        MessageWindowTest::SetUp();
        platform::setClock(&clock_);
        game::playerSideTable().sideOfPlayer = {0, 1, 2};
        programSession_ = core::appGlobals().session;
        net::registerCommandHandler(net::kResignationCode, &nettest::logHandler<net::kResignationCode>);
    }
    void TearDown() override {
        net::registerCommandHandler(net::kResignationCode, nullptr);
        net::setActiveSession(nullptr);
        core::appGlobals().session = programSession_;
        game::playerSideTable() = {};
        nettest::handled().clear();
        MessageWindowTest::TearDown();
        platform::setClock(nullptr);
    }
    void join(net::NetSession& session, nettest::FakePeerLink& link) {
        nettest::joinThreePlayerSession(session, link, nettest::kOtherGuestId);
        session.markGameLaunched();
        session.controlState().localSide = 2;
        core::appGlobals().session = &session;
        net::setActiveSession(&session);
    }

    platform::ManualClock clock_{1000};
    net::NetSession* programSession_ = nullptr;
};

TEST_F(MessageWindowLeaveTest, LeavingStopsTheGameAndResignsOnlyWithTheOption) {
    for (bool resign : {true, false}) {
        SCOPED_TRACE(resign ? "ResignationKillsSide on" : "off");
        nettest::FakePeerLink link;
        net::NetSession session;
        join(session, link);
        core::advancedOptions().resignationKillsSide = resign ? 1 : 0;
        nettest::handled().clear();
        worldViewCalls().clear();
        campaign::deferredLeave() = {};
        ui::gameScreen().inputEnabled = 1;

        MessageWindow* window = openMessage(ui::kMessageLeaveGame);
        ASSERT_NE(window, nullptr);
        click(*window, 400, 400);
        EXPECT_FALSE(slot().isOpen()) << "the handler closes the window";
        EXPECT_TRUE(worldViewCalls().empty()) << "the rest waits for the main loop";
        EXPECT_TRUE(link.sent.empty());
        ui::runDeferredScreenActions();

        EXPECT_EQ(worldViewCalls(), std::vector<int>{0});
        EXPECT_EQ(ui::gameScreen().inputEnabled, 0);
        EXPECT_TRUE(session.getTransport().resetRequested());
        EXPECT_EQ(campaign::deferredLeave().requested, 1);
        EXPECT_EQ(campaign::deferredLeave().outcome, 0);
        std::vector<nettest::SentPacket> resignations;
        for (const nettest::SentPacket& packet : link.sent)
            if (packet.bytes.size() >= 2 && packet.bytes[0] == 0x1C && packet.bytes[1] == 0x02)
                resignations.push_back(packet);
        if (!resign) {
            EXPECT_TRUE(resignations.empty());
            EXPECT_TRUE(nettest::handled().empty());
        } else {
            // Alone on the wire at once (not waiting in a batch), guaranteed, and run here with
            // this machine as the sender.
            ASSERT_FALSE(resignations.empty());
            for (const nettest::SentPacket& packet : resignations) {
                EXPECT_EQ(packet.bytes, (nettest::Bytes{0x1C, 0x02, 0x02, 0x00}));
                EXPECT_NE(packet.flags & net::kSendGuaranteed, 0u);
            }
            EXPECT_EQ(nettest::handled(),
                      (std::vector<nettest::HandledCommand>{{540, {0x02, 0x00}, nettest::kOtherGuestId}}));
        }
        net::setActiveSession(nullptr);
        core::appGlobals().session = programSession_;
    }
}

// ---- the notice's rows on a display ---------------------------------------------------------------

// A headless 800 x 600 display with the demo's outline fonts behind font numbers 1-8.
class NoticeDrawTest : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 32, 32)};
        catalogue.fonts.resize(8);
        ASSERT_TRUE(harness_.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        working_ = std::make_unique<testsupport::ScopedWorkingFolder>(harness_.folder.path());
        if (!platform::fileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
            !datakit::writeDemoFonts(harness_.folder.path()) || !fonts_.loadFonts("English\\Font.ini"))
            GTEST_SKIP() << "no DejaVu fonts";
        harness_.display->setFontSystem(&fonts_);
        core::appGlobals().display = harness_.display.get();
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        before_ = view::gameView();
        view::gameView() = &view_;
    }
    void TearDown() override {
        if (harness_.display) harness_.display->setFontSystem(nullptr);
        core::appGlobals().display = nullptr;
        working_.reset();
        if (before_ || view::gameView() == &view_) view::gameView() = before_;
    }

    // The rows, relative to the window, where drawing the notice changed the back buffer.
    std::vector<int> drawnRows(NoticeWindow& notice) {
        harness_.fillGraphic(0, 0);
        notice.draw(-1, -1, -1, -1);
        std::vector<int> rows;
        for (int y = 0; y < notice.height; ++y) {
            for (int x = 0; x < notice.width; ++x) {
                if (harness_.backPixel(notice.x + x, notice.y + y) != 0) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }

    gfxtest::DisplayHarness harness_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working_;
    gfx::FontSystem fonts_;
    view::GameView view_;
    view::GameView* before_ = nullptr;
};

// Lines 1 and 3 centre as two lines (from row 165) and line 3 keeps its own row, 60 lower: line
// 2's row stays empty. Without a background sprite only the texts draw.
TEST_P(NoticeDrawTest, LinesOneAndThreeLeaveLineTwosRowEmpty) {
    NoticeWindow notice("", "Alpha", nullptr, "Gamma");
    ASSERT_EQ(notice.lineCount, 2);
    const std::vector<int> rows = drawnRows(notice);
    ASSERT_FALSE(rows.empty());
    bool first = false, third = false;
    for (int row : rows) {
        EXPECT_TRUE((row >= 165 && row < 195) || (row >= 225 && row < 255)) << "row " << row;
        first = first || (row >= 165 && row < 195);
        third = third || (row >= 225 && row < 255);
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(third);

    // One line sits at 180, three from 150.
    NoticeWindow single("", "", "Beta", "");
    for (int row : drawnRows(single)) EXPECT_TRUE(row >= 210 && row < 240) << "line 2 of one at row " << row;
    NoticeWindow three("", "Alpha", "Beta", "Gamma");
    const std::vector<int> all = drawnRows(three);
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.front(), 150);
    EXPECT_LT(all.back(), 240);
}

INSTANTIATE_TEST_SUITE_P(, NoticeDrawTest, ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

}  // namespace

namespace {

// Three machines of one game: the host, B (side 1) and A (side 2). B may not resign A's side;
// when A leaves through its confirmation with ResignationKillsSide on, every machine marks side
// 2 out.
TEST(MessageWindowMachines, ALeavingPlayersResignationReachesEveryMachineAndNoOneElseMayResignIt) {
    testsupport::WorldMachines machines(3);
    machines.separateGameValues();
    testsupport::WorldMachine& b = machines[1];
    testsupport::WorldMachine& a = machines[2];
    const auto sideOut = [&](testsupport::WorldMachine& machine) {
        bool out = false;
        machines.asMachine(machine, [&] { out = game::sideGameState(2).out != 0; });
        return out;
    };

    machines.asMachine(b, [] { net::sendResignation(2); });
    machines.pumpAll();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(sideOut(machines[i])) << "machine " << i;

    core::advancedOptions().resignationKillsSide = 1;
    machines.asMachine(a, [] {
        MessageWindow window(ui::kMessageLeaveGame, "", "", "", "", "Cancel", "OK");
        window.onButtonDown(event(kPress, window.x + 400, window.y + 230));
        window.onButtonUp(event(kRelease, window.x + 400, window.y + 230));
        ui::runDeferredScreenActions();
    });
    core::advancedOptions() = core::AdvancedOptions{};
    machines.pumpAll();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sideOut(machines[i])) << "machine " << i;
    machines.leaveGame(a);
    machines.pumpAll();
    EXPECT_TRUE(sideOut(machines.host()));
    EXPECT_TRUE(sideOut(b));
    campaign::deferredLeave() = {};
    ui::resetGameScreen();
}

}  // namespace

namespace {

class EndRecorder : public campaign::OutcomeServices {
public:
    void endGame(int outcome) override { ends.push_back(outcome); }
    std::vector<int> ends;
};

// A guest of a two-machine game leaves through the leave confirmation: the main loop's frames
// end its game as a defeat on the eleventh frame, while the host plays on.
TEST(MessageWindowMachines, TheLeaversGameEndsOnTheEleventhFrame) {
    testsupport::WorldMachines machines(2);
    machines.separateGameValues();
    EndRecorder ends;
    campaign::setOutcomeServices(&ends);
    campaign::deferredLeave() = {};
    game::gameOverFlag() = 0;
    machines.asMachine(machines.guest(), [] {
        MessageWindow window(ui::kMessageLeaveGame, "", "", "", "", "Cancel", "OK");
        window.onButtonDown(event(kPress, window.x + 400, window.y + 230));
        window.onButtonUp(event(kRelease, window.x + 400, window.y + 230));
    });
    std::vector<int> endedAt;
    for (int frame = 1; frame <= 12; ++frame) {
        machines.asMachine(machines.guest(), [] {
            ui::runDeferredScreenActions();
            campaign::runDeferredLeave();
        });
        machines.pumpAll();
        if (!ends.ends.empty() && endedAt.empty()) endedAt.push_back(frame);
    }
    EXPECT_EQ(ends.ends, std::vector<int>{0});
    EXPECT_EQ(endedAt, std::vector<int>{11});
    campaign::setOutcomeServices(nullptr);
    campaign::deferredLeave() = {};
    ui::resetGameScreen();
}

}  // namespace
