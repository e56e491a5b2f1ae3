// The multiplayer connection screen (274) and its dialogs over the demo interface: the stored
// choice, double clicks on a choice, the game name's rules, the found games, the ways back when
// the session or the room fails, the lobby program, and the hero screens' routes into the room
// or onto this screen. In a real window on a virtual X screen, the screen and its list of found
// games show their colour marks and are saved as PNG pictures in the build folder
// ("connection_<state>.png") for a person to look at.
#include "hero_screens_fixture.h"

#include "core/game_text.h"
#include "datakit/demo_set.h"
#include "datakit/connection_screens_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/main_menu_writer.h"
#include "gfx/font_system.h"
#include "core/settings.h"
#include "frontend/connection_screen.h"
#include "frontend/hero_select.h"
#include "frontend/main_menu.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_join.h"
#include "game/game_mode.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/memory_network.h"
#include "platform/messages.h"
#include "support/file_wait.h"
#include "support/png_file.h"
#include "support/virtual_screen.h"
#include "ui/custom_draw.h"
#include "ui/screen_help.h"
#include "view/demo_map_points.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace frontend;

// The room's side of the network: what hosting and joining were asked for.
struct RecordingRoomSession final : RoomSession {
    // Answer given by hostSession(). A test sets it false to see how the screens behave when the
    // room refuses to open for a host.
    bool hostWorks = true;
    std::vector<std::string> hosted;
    std::vector<platform::PeerIdentity> joined;
    // Moved only by sleepMs(), so a wait that measures nowMs() between sleeps ends without real
    // time passing. It is separate from the fixture's clock, which times the double clicks.
    uint32_t now = 0;
    void setLocalPlayerName(const char*) override {}
    // Notes the name before answering, so a refused attempt is recorded as well; the failure test
    // relies on finding "Refused" here.
    bool hostSession(const char* name, int) override {
        hosted.emplace_back(name);
        return hostWorks;
    }
    // Reports success, but pump() delivers nothing afterwards, so no seat ever comes. A join in
    // these tests therefore ends on the way back to a fresh connection screen.
    bool joinSession(const platform::PeerIdentity& host) override {
        joined.push_back(host);
        return true;
    }
    void pump() override {}
    uint32_t nowMs() override { return now; }
    void sleepMs(uint32_t ms) override { now += ms; }
    void requestClose() override {}
    void resetTransport() override {}
    void stopHostEnumeration() override {}
    std::string hostAddressText() override { return {}; }
    void playClick() override {}
};

// At namespace level because the close routine is installed as a plain function, which has no
// fixture to count in. The value outlives a test, so SetUp() puts it back to zero.
int closeRequests = 0;
void countCloseRequest() { ++closeRequests; }

// Each byte of the identity is set to id, so two reports with the same id mean the same game,
// whatever their names or player counts. A name longer than the field is cut to leave its last
// byte alone.
net::FoundSessionInfo game(const char* name, uint8_t id, uint16_t players, uint16_t maximum) {
    net::FoundSessionInfo info;
    std::strncpy(info.sessionName, name, sizeof info.sessionName - 1);
    info.instance.fill(id);
    info.currentPlayers = players;
    info.maxPlayers = maximum;
    return info;
}

class ConnectionScreen : public frontendtest::HeroScreensFixture {
protected:
    // The base fixture comes first; then the clock, room session, wire factory and session are put
    // in place before a test opens a screen. TearDown() must take back each pointer given out
    // here.
    void SetUp() override {
        HeroScreensFixture::SetUp();
        platform::setClock(&clock);
        previousRoomSession = installRoomSession(&roomSession);
        // Reads transportWorks at each call, not once at installation, so a test can break the
        // transport and repair it later. The address is 127.0.0.1.
        session.getTransport().setWireFactory([this]() -> std::unique_ptr<platform::PeerWire> {
            if (!transportWorks) return nullptr;
            return network.makeWire(0x7F000001);
        });
        core::appGlobals().session = &session;
        // The multiplayer help was seen: it stays out of the way.
        core::helpScreenFlags().seen[ui::kHelpMultiplayer] = 1;
        core::saveHelpScreenFlags();
        closeRequests = 0;
        core::setCloseRoutine(countCloseRequest);
        rules::currentHero().setName("Aldric");
        // Both the options in memory and the stored ones start empty, so a mode or game name from
        // an earlier test cannot show up as a stored choice.
        core::multiplayerOptions() = {};
        core::saveMultiplayerOptions(core::multiplayerOptions());
    }
    // Closes the room and the screens while the session and clock still exist, then clears the
    // global pointers to this fixture's members. Leaving one set would have it point at a
    // destroyed object once the test ends. The base fixture goes last.
    void TearDown() override {
        game::gameMode() = game::kSinglePlayer;
        if (setupRoom().open) closeSetupScreens(setupRoom());
        closeConnectionScreen();
        core::setCloseRoutine(nullptr);
        core::appGlobals().session = nullptr;
        installRoomSession(previousRoomSession);
        platform::setClock(nullptr);
        HeroScreensFixture::TearDown();
    }

    // The mode is set in memory and also saved before the screen opens, so both places agree when
    // the screen picks its first choice. The numbers are passed on unchecked, which lets a test
    // store one out of range.
    void openWithMode(int16_t mode) {
        core::multiplayerOptions().mode = mode;
        core::saveMultiplayerOptions(core::multiplayerOptions());
        openConnectionScreen();
        ASSERT_TRUE(manager.isScreenOpen(kConnectionScreen));
        ASSERT_TRUE(connectionScreenActive());
    }
    // Takes the event by value so that a temporary from click() or radio() can be passed where the
    // callback wants a reference it may change. The callback's result is dropped.
    static void send(int (*callback)(ui::InterfaceEvent&), ui::InterfaceEvent e) { callback(e); }
    // The chosen value goes into both index and value, so the handler sees the same mode in either
    // field.
    static ui::InterfaceEvent radio(int value) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventRadioChosen;
        e.control = kConnectionRadioGroup;
        e.index = e.value = value;
        return e;
    }
    // Only reports a key; it does not type into the field. Tests set the text with
    // setEditFieldText() first and then send a key so that the handler looks at it. Code 13 is
    // Enter.
    static ui::InterfaceEvent editKey(int code) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventEditKey;
        e.control = kConnectionTextField;
        e.value = code;
        return e;
    }
    // Carries no line number: the handler goes by the list's own selection, so a test calls
    // selectListLine() before sending this.
    static ui::InterfaceEvent listEvent(int kind) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = kFoundGamesList;
        return e;
    }
    // Screen 274 on a choice, then its host-or-join dialog.
    void toHostOrJoin(int16_t mode) {
        openWithMode(mode);
        send(onConnectionScreenEvent, click(kConnectionOkButton));
        ASSERT_TRUE(manager.isScreenOpen(kHostOrJoinScreen));
    }
    void toGameList() {
        toHostOrJoin(kModeLocalTcp);
        send(onHostOrJoinEvent, click(kJoinButton));
        ASSERT_TRUE(manager.isScreenOpen(kGameListScreen));
    }
    std::string listLine(int line) {
        const ui::ControlInstance* list = manager.findControl(kGameListScreen, kFoundGamesList, 0);
        if (!list || line >= list->lineCount) return "<none>";
        return list->line(line);
    }
    // A missing list gives -1, which keeps it apart from a list that is there but has no lines.
    int listLines() {
        const ui::ControlInstance* list = manager.findControl(kGameListScreen, kFoundGamesList, 0);
        return list ? list->lineCount : -1;
    }
    std::string installPath(const char* name) { return harness.folder / name; }
    // Writes the stand-in lobby program: it leaves a mark file with its working folder.
    void writeLobbyProgram() {
        const std::string path = installPath(kLobbyProgramName);
        // The folder is written under a temporary name and then renamed, so a waiting test cannot
        // find the mark half written. The unnamed stream closes at the end of the statement, so
        // the script is complete before it can be started.
        std::ofstream(path) << "#!/bin/sh\npwd > lobby-mark.tmp && mv lobby-mark.tmp lobby-mark.txt\n";
        // A newly written file has no execute permission; without this the script could not be
        // started.
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    static std::string waitForFile(const std::string& path) { return testsupport::waitForFile(path); }

    // Stands still until a test advances it, so two events sent in a row are 0 ms apart.
    platform::ManualClock clock{100000};
    platform::MemoryNetwork network{7};
    // Declared after network and therefore destroyed before it, while the network that made its
    // wires still exists.
    net::NetSession session;
    bool transportWorks = true;
    RecordingRoomSession roomSession;
    // Whatever was installed before this fixture; TearDown() puts it back so other tests are not
    // left with a pointer to roomSession.
    RoomSession* previousRoomSession = nullptr;
};

TEST_F(ConnectionScreen, StoredModeSelectsItsChoiceAndIpxIsOffWithoutItsProvider) {
    struct Case {
        int16_t stored;
        int radio;
        uint16_t service;
    };
    // Stored numbers outside 1 to 4 (here 0, 7 and -3) fall back to the first choice, service 2.
    // The services do not simply follow the modes: 1, 2 and 3 give 2, 3 and 4, but 4 gives 6.
    for (const Case& c : {Case{0, 1, 2}, Case{7, 1, 2}, Case{-3, 1, 2}, Case{1, 1, 2}, Case{2, 2, 3}, Case{3, 3, 4},
                          Case{4, 4, 6}}) {
        SCOPED_TRACE(testing::Message() << "stored mode " << c.stored);
        openWithMode(c.stored);
        EXPECT_EQ(manager.selectedRadioButton(kConnectionScreen, kConnectionRadioGroup), c.radio);
        EXPECT_EQ(connectionService(), c.service);
        // State 3 is a control that is turned off and 0 one that can be used. The IPX choice must
        // be off in each case, whichever mode was stored.
        EXPECT_EQ(state(kConnectionScreen, kIpxRadio, kModeIpx), 3) << "this transport has no IPX provider";
        EXPECT_EQ(state(kConnectionScreen, kLocalTcpRadio, kModeLocalTcp), 0);
        closeConnectionScreen();
    }
}

TEST_F(ConnectionScreen, PointingAtAChoiceExplainsIt) {
    openWithMode(kModeIpx);
    struct Case {
        int control;
        int helpIndex;  // of group 192; -1 the empty line
    };
    // The two cases without a help text come last, so they also prove that the line is emptied
    // after it has shown a text.
    for (const Case& c : {Case{kLobbyRadio, 2}, Case{kIpxRadio, 3}, Case{kLocalTcpRadio, 4}, Case{kAddressTcpRadio, 5},
                          Case{kConnectionHelpArea, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(testing::Message() << "control " << c.control);
        ui::InterfaceEvent hover;
        hover.kind = ui::kEventHighlightChanged;
        hover.control = c.control;
        send(onConnectionScreenEvent, hover);
        const ui::ControlInstance* line = manager.findControl(kConnectionScreen, kConnectionHelpLine, 0);
        ASSERT_NE(line, nullptr);
        const std::string wanted = c.helpIndex < 0 ? "" : ui::interfaceStringOrEmpty(192, c.helpIndex);
        EXPECT_EQ(std::string(line->text), wanted);
        // Without this check a missing help string would compare equal to an empty line and the
        // case would pass for nothing.
        EXPECT_TRUE(c.helpIndex < 0 || !wanted.empty()) << "the demo has a help text for it";
    }
}

TEST_F(ConnectionScreen, TwoChoicesWithinHalfASecondActAsOk) {
    struct Case {
        uint32_t gapMs;
        int second;
        bool actsAsOk;
        uint16_t service;
    };
    // The limit is strict: 499 ms acts as OK, 500 ms does not. The third case shows that the
    // second choice may differ from the first, and that the later one then counts: service 4
    // instead of 3.
    for (const Case& c : {Case{499, kModeLocalTcp, true, 3}, Case{500, kModeLocalTcp, false, 3},
                          Case{100, kModeAddressTcp, true, 4}}) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gapMs << " second choice " << c.second);
        openWithMode(kModeLocalTcp);
        send(onConnectionScreenEvent, radio(kModeLocalTcp));
        // The clock has not moved since the previous case's last choice, so this also checks that
        // a newly opened screen does not pair its first choice with one made before it was closed.
        EXPECT_FALSE(manager.isScreenOpen(kHostOrJoinScreen)) << "a single choice only chooses";
        clock.advance(c.gapMs);
        send(onConnectionScreenEvent, radio(c.second));
        EXPECT_EQ(manager.isScreenOpen(kHostOrJoinScreen), c.actsAsOk);
        EXPECT_EQ(connectionScreenActive(), !c.actsAsOk);
        EXPECT_EQ(connectionService(), c.service);
        // Holds for the 500 ms case too: choosing alone already changes the mode, without OK.
        EXPECT_EQ(core::multiplayerOptions().mode, c.second);
        // Cases that acted as OK leave this dialog open; closing it lets the next case start with
        // the connection screen alone.
        manager.closeScreen(kHostOrJoinScreen);
        closeConnectionScreen();
    }
    // The lobby choice clicked twice starts the lobby program at once; without one its message
    // shows over the screen, which stays.
    openWithMode(kModeIpx);
    // No time passes between these two choices, so they count as a double click.
    send(onConnectionScreenEvent, radio(kModeLobby));
    send(onConnectionScreenEvent, radio(kModeLobby));
    EXPECT_TRUE(manager.isScreenOpen(kMessageScreen));
    EXPECT_TRUE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_FALSE(manager.isScreenOpen(kHostOrJoinScreen));
    // This program asks to quit only when the lobby program did start.
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(ConnectionScreen, GameNameRulesAndEnterHostsAtOnce) {
    struct Case {
        const char* name;
        int okState;
    };
    toHostOrJoin(kModeLocalTcp);
    send(onHostOrJoinEvent, click(kHostButton));
    ASSERT_TRUE(manager.isScreenOpen(kGameNameScreen));
    EXPECT_FALSE(connectionScreenActive());
    EXPECT_EQ(state(kGameNameScreen, kDialogOkButton), 3) << "no stored name";
    // An empty name and a name that begins with a space are refused, which also covers one made of
    // spaces only.
    for (const Case& c : {Case{"", 3}, Case{" Spaced", 3}, Case{"Skirmish", 0}, Case{"  ", 3}}) {
        SCOPED_TRACE(testing::Message() << "name \"" << c.name << "\"");
        manager.setEditFieldText(kGameNameScreen, kConnectionTextField, 0, c.name);
        // The field's text was replaced directly, so a key event is needed before the handler
        // checks the name and sets the OK button. The letter itself is not added.
        send(onGameNameEvent, editKey('x'));
        EXPECT_EQ(state(kGameNameScreen, kDialogOkButton), c.okState);
        // Enter in a field whose name may not be hosted does nothing more.
        if (c.okState == 3) send(onGameNameEvent, editKey(13));
        ASSERT_TRUE(manager.isScreenOpen(kGameNameScreen));
    }
    manager.setEditFieldText(kGameNameScreen, kConnectionTextField, 0, "Skirmish");
    // The last case left the OK button off and no key was sent since the new text was set. Enter
    // must therefore judge the field's present text, not the button's state.
    send(onGameNameEvent, editKey(13));
    EXPECT_FALSE(manager.isScreenOpen(kGameNameScreen));
    EXPECT_FALSE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_TRUE(setupRoom().open);
    EXPECT_TRUE(setupRoom().host);
    EXPECT_EQ(roomSession.hosted, std::vector<std::string>{"Skirmish"});
    // The session numbers its connections differently from the request: local TCP is kind 4 here
    // but service 3 in the request, and a typed address is kind 3 but service 4.
    EXPECT_EQ(session.connectionKind(), 4) << "local TCP/IP";
    const SetupRequest& request = lastSetupRequest();
    // The service is stored in two bytes, low byte first, so 3 is kept as 3, 0. The byte after it
    // is 1 for a host and 0 for a player who joins.
    EXPECT_EQ(request[0] | request[1] << 8, 3);
    EXPECT_EQ(request[2], 1);
    // The name is stored and offered again next time.
    core::multiplayerOptions() = {};
    // The options were emptied just before, so the name and mode checked below can only have come
    // from storage. The load also matters for the next step: opening the screen saves the whole
    // options again, and an emptied name would overwrite the stored one.
    core::loadMultiplayerOptions(core::multiplayerOptions());
    EXPECT_STREQ(core::multiplayerOptions().gameName, "Skirmish");
    EXPECT_EQ(core::multiplayerOptions().mode, kModeLocalTcp);
    closeSetupScreens(setupRoom());
    toHostOrJoin(kModeLocalTcp);
    send(onHostOrJoinEvent, click(kHostButton));
    EXPECT_STREQ(manager.editFieldText(kGameNameScreen, kConnectionTextField, 0), "Skirmish");
    EXPECT_EQ(state(kGameNameScreen, kDialogOkButton), 0);
}

TEST_F(ConnectionScreen, RequestNameIsCutAndTerminated) {
    const std::string longName(40, 'n');
    platform::PeerIdentity host;
    host.fill(0xAB);
    // Layout of the record: service in bytes 0 and 1, host mark in byte 2, name from byte 3,
    // identity from byte 36. Of the 40 letters 31 are kept, in bytes 3 to 33, and byte 34 ends the
    // name. Byte 35 is unused and must be zero.
    const SetupRequest request = makeSetupRequest(4, false, longName.c_str(), host);
    EXPECT_EQ(request[0], 4);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[2], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 3)), std::string(31, 'n'));
    EXPECT_EQ(request[34], 0);
    EXPECT_EQ(request[35], 0);
    EXPECT_TRUE(std::equal(host.begin(), host.end(), request.begin() + 36));
    // The room reads it back as it was made.
    const SetupEntry entry = setupEntryFromRecord(request.data(), nullptr, false);
    EXPECT_EQ(std::string(entry.sessionName), std::string(31, 'n'));
    EXPECT_EQ(entry.joinParameters, host);
}

TEST_F(ConnectionScreen, FoundGamesAreListedUpdatedAndCappedAtNineteen) {
    toGameList();
    EXPECT_EQ(state(kGameListScreen, kDialogOkButton), 3);
    EXPECT_EQ(state(kGameListScreen, kFoundGamesList), -1) << "hidden until a game is found";
    // The second argument tells the two reports apart: 0 for a newly found game, 1 for a change of
    // one already found.
    onGameFound(game("Alpha", 1, 1, 4), 0);
    EXPECT_EQ(listLine(0), "Alpha (1/4)");
    EXPECT_EQ(manager.listSelection(kGameListScreen, kFoundGamesList, 0), 0) << "the first game is selected";
    EXPECT_EQ(state(kGameListScreen, kDialogOkButton), 0);
    EXPECT_EQ(state(kGameListScreen, kFoundGamesList), 0);
    onGameFound(game("Full", 2, 4, 4), 0);
    EXPECT_EQ(manager.listSelection(kGameListScreen, kFoundGamesList, 0), 0) << "later games only add lines";
    // The game is recognised by its identity. Its line text has changed from 1/4 to 3/4 players,
    // so the text could not be used to find it.
    onGameFound(game("Alpha", 1, 3, 4), 1);
    EXPECT_EQ(listLine(0), "Alpha (3/4)") << "a changed game keeps its line";
    EXPECT_EQ(listLines(), 2);
    onGameFound(game("Stranger", 9, 1, 2), 1);
    EXPECT_EQ(listLines(), 2) << "a change of an unknown game adds nothing";
    // Picking the full game turns the join button off; the other game on again.
    struct Pick {
        int line, okState;
    };
    for (const Pick& p : {Pick{1, 3}, Pick{0, 0}, Pick{1, 3}}) {
        manager.selectListLine(kGameListScreen, kFoundGamesList, 0, p.line);
        send(onGameListEvent, listEvent(ui::kEventListPick));
        EXPECT_EQ(state(kGameListScreen, kDialogOkButton), p.okState) << "line " << p.line;
    }
    for (uint8_t id = 10; id < 40; ++id) onGameFound(game(("Game" + std::to_string(id)).c_str(), id, 1, 8), 0);
    EXPECT_EQ(foundGameCount(), kFoundGameSlots);
    EXPECT_EQ(listLines(), kFoundGameSlots);
    EXPECT_EQ(listLine(kFoundGameSlots - 1), "Game26 (1/8)");
    onGameFound(game("Game30", 30, 2, 8), 1);
    EXPECT_EQ(listLines(), kFoundGameSlots) << "a change of an ignored game adds nothing";
    // A double click on the full game still tries to join it.
    manager.selectListLine(kGameListScreen, kFoundGamesList, 0, 1);
    send(onGameListEvent, listEvent(ui::kEventListDoublePick));
    ASSERT_EQ(roomSession.joined.size(), 1u);
    platform::PeerIdentity full;
    full.fill(2);
    EXPECT_EQ(roomSession.joined[0], full);
    // The request carries the line as the list shows it, player counts included, not the bare
    // session name. The game to join is found by its identity, checked above.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lastSetupRequest().data() + 3)), "Full (4/4)");
    EXPECT_EQ(lastSetupRequest()[2], 0);
    // No seat came: the room's screens are closed and the connection screen opens afresh.
    EXPECT_FALSE(setupRoom().open);
    EXPECT_FALSE(manager.isScreenOpen(kGameListScreen));
    EXPECT_TRUE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_TRUE(connectionScreenActive());
}

TEST_F(ConnectionScreen, FailuresEndAtAFreshConnectionScreen) {
    // No transport after the session's set-up: back on screen 274, no list, no message.
    transportWorks = false;
    // The host-or-join dialog still opens without a transport; the failure only shows once Join is
    // clicked.
    toHostOrJoin(kModeLocalTcp);
    send(onHostOrJoinEvent, click(kJoinButton));
    EXPECT_FALSE(manager.isScreenOpen(kGameListScreen));
    EXPECT_TRUE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_TRUE(connectionScreenActive());
    EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
    // The room refuses to open for the host: the same.
    transportWorks = true;
    roomSession.hostWorks = false;
    core::multiplayerOptions().mode = kModeLocalTcp;
    // The host click goes straight to the connection screen's own handler, with no host-or-join
    // dialog in between, and the game name dialog must open from there as well.
    send(onConnectionScreenEvent, click(kHostButton));
    ASSERT_TRUE(manager.isScreenOpen(kGameNameScreen));
    manager.setEditFieldText(kGameNameScreen, kConnectionTextField, 0, "Refused");
    send(onGameNameEvent, click(kDialogOkButton));
    EXPECT_EQ(roomSession.hosted, std::vector<std::string>{"Refused"});
    EXPECT_FALSE(setupRoom().open);
    EXPECT_TRUE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_TRUE(connectionScreenActive());
    // Back from the list and from the dialogs leaves the screen taking events.
    toGameList();
    send(onGameListEvent, click(kDialogBackButton));
    EXPECT_FALSE(manager.isScreenOpen(kGameListScreen));
    EXPECT_TRUE(connectionScreenActive());
    toHostOrJoin(kModeAddressTcp);
    send(onHostOrJoinEvent, click(kJoinButton));
    ASSERT_TRUE(manager.isScreenOpen(kAddressScreen));
    // While a dialog is up the connection screen takes no events; Back has to give them back to
    // it, or the player would be left with a dead screen.
    EXPECT_FALSE(connectionScreenActive());
    send(onAddressEvent, click(kDialogBackButton));
    EXPECT_FALSE(manager.isScreenOpen(kAddressScreen));
    EXPECT_TRUE(connectionScreenActive());
}

TEST_F(ConnectionScreen, TypedAddressIsStoredAndHandedToTheSearch) {
    toHostOrJoin(kModeAddressTcp);
    send(onHostOrJoinEvent, click(kJoinButton));
    ASSERT_TRUE(manager.isScreenOpen(kAddressScreen));
    EXPECT_EQ(state(kAddressScreen, kDialogOkButton), 3);
    send(onAddressEvent, editKey(13));
    EXPECT_TRUE(manager.isScreenOpen(kAddressScreen)) << "Enter in an empty field does nothing";
    manager.setEditFieldText(kAddressScreen, kConnectionTextField, 0, "127.0.0.5");
    // Sent only to make the handler look at the text set above, which already ends in 5; the OK
    // button turns on as a result.
    send(onAddressEvent, editKey('5'));
    EXPECT_EQ(state(kAddressScreen, kDialogOkButton), 0);
    send(onAddressEvent, editKey(13));
    EXPECT_FALSE(manager.isScreenOpen(kAddressScreen));
    EXPECT_TRUE(manager.isScreenOpen(kGameListScreen));
    EXPECT_EQ(session.connectionKind(), 3);
    // Emptied so that the address compared below must come from storage.
    core::multiplayerOptions() = {};
    core::loadMultiplayerOptions(core::multiplayerOptions());
    EXPECT_STREQ(core::multiplayerOptions().tcpipAddress, "127.0.0.5");
}

TEST_F(ConnectionScreen, LobbyProgramStartsDetachedInTheInstallationFolderAndThisProgramQuits) {
    writeLobbyProgram();
    const std::string mark = installPath("lobby-mark.txt");
    struct Case {
        bool moveAway;
    };
    // The second case runs from another working folder. The mark must still name the installation
    // folder, so the start may not depend on where this program happens to stand.
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(testing::Message() << "working folder moved away " << c.moveAway);
        // Without this the second case would find the first case's mark and pass even if nothing
        // had started.
        std::remove(mark.c_str());
        closeRequests = 0;
        testsupport::TempFolder elsewhere;
        // Declared after elsewhere, so it is destroyed first, before the folder it moved into.
        std::unique_ptr<testsupport::ScopedWorkingFolder> moved;
        if (c.moveAway) moved = std::make_unique<testsupport::ScopedWorkingFolder>(elsewhere.path());
        openWithMode(kModeLobby);
        send(onConnectionScreenEvent, click(kConnectionOkButton));
        EXPECT_EQ(closeRequests, 1);
        EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
        // The line break is the one pwd prints after the folder.
        EXPECT_EQ(waitForFile(mark), harness.folder.path() + "\n");
        closeConnectionScreen();
    }
}

TEST_F(ConnectionScreen, MissingLobbyProgramShowsItsMessageAndTheScreenStays) {
    const std::map<int, std::string> texts = datakit::demoGameTexts(false);
    const std::string content = datakit::gameTextFileContent(texts);
    // The message takes its title, line and button text from the loaded game text, so the demo
    // texts must be parsed before the start is tried. The same map then gives the expected
    // strings.
    ASSERT_TRUE(core::parseGameText(content.data(), content.size()));
    openWithMode(kModeLobby);
    EXPECT_FALSE(launchLobbyProgram());
    EXPECT_EQ(closeRequests, 0);
    ASSERT_TRUE(manager.isScreenOpen(kMessageScreen));
    const auto shown = [&](int control, int index) {
        const ui::ControlInstance* c = manager.findControl(kMessageScreen, control, index);
        return c ? std::string(c->text) : std::string("<none>");
    };
    EXPECT_EQ(shown(kMessageTitleLabel, 0), texts.at(kLobbyFailureTitleText));
    EXPECT_EQ(shown(kMessageLinesLabel, 1), texts.at(kLobbyFailureLineText));
    EXPECT_EQ(shown(kMessageCentreButton, 0), texts.at(kLobbyFailureButtonText));
    // The parsed text is shared by the whole program, so it is released here and does not stay
    // loaded for other tests.
    core::freeGameText();
    EXPECT_TRUE(manager.isScreenOpen(kConnectionScreen));
    EXPECT_TRUE(connectionScreenActive());
    EXPECT_EQ(manager.selectedRadioButton(kConnectionScreen, kConnectionRadioGroup), kModeLobby);
    // Its button closes the message; the screen goes on taking choices.
    send(onMessageScreenEvent, click(kMessageCentreButton));
    EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
    send(onConnectionScreenEvent, radio(kModeLocalTcp));
    EXPECT_EQ(connectionService(), kLocalTcpService);
}

TEST_F(ConnectionScreen, HeroScreensGoOnByRoute) {
    struct Case {
        bool multiplayer;
        bool connectionScreen;  // else the single battle's room
    };
    // The multiplayer case must leave the room alone and stop at screen 274; the single battle
    // hosts at once under the name "Single". The comparison with the whole list of hosted names
    // below works because only one case of this loop hosts.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "multiplayer " << c.multiplayer);
        openHeroSelect(c.multiplayer, false, false);
        ASSERT_TRUE(isHeroSelectOpen());
        ui::InterfaceEvent play = click(kHeroPlayButton);
        onHeroSelectEvent(play);
        EXPECT_FALSE(isHeroSelectOpen());
        EXPECT_FALSE(manager.isScreenOpen(kHeroSelectScreen));
        EXPECT_EQ(manager.isScreenOpen(kConnectionScreen), c.connectionScreen);
        EXPECT_EQ(setupRoom().open != 0, !c.connectionScreen);
        if (!c.connectionScreen) {
            EXPECT_EQ(roomSession.hosted, std::vector<std::string>{"Single"});
            EXPECT_TRUE(setupRoom().singlePlayer);
            EXPECT_EQ(lastSetupRequest()[0], kLocalService);
            EXPECT_EQ(session.sessionSlotCount(), 1) << "the local one-player session";
            closeSetupScreens(setupRoom());
        }
        closeConnectionScreen();
    }
    // The create-hero screen's new hero goes the same ways.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "new hero, multiplayer " << c.multiplayer);
        // The hero selection was told its route by an argument; the create-hero screen takes it
        // from the game mode, which must be set before it opens.
        game::gameMode() = c.multiplayer ? game::kMultiplayer : game::kSinglePlayer;
        openCreateHero(false, -1);
        type(c.multiplayer ? "Netcomer" : "Newcomer");
        ui::InterfaceEvent ok = click(kCreateHeroOk);
        onCreateHeroEvent(ok);
        EXPECT_FALSE(isCreateHeroOpen());
        EXPECT_EQ(manager.isScreenOpen(kConnectionScreen), c.connectionScreen);
        EXPECT_EQ(setupRoom().open != 0, !c.connectionScreen);
        EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
        if (setupRoom().open) closeSetupScreens(setupRoom());
        closeConnectionScreen();
        // Removes the hero made in this case, so the next one does not start with it.
        rules::deleteHero();
    }
}

// The fixture's screens in a real window: the window system starts before the display opens,
// and the demo interface is read again with its screens' colour marks.
class ConnectionRealWindow : public ConnectionScreen {
protected:
    void SetUp() override {
        // The skip leaves SetUp() before anything is started, so windowSystem stays null;
        // TearDown() reads that as a sign that there is nothing to undo.
        if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
        // Read before the rest of the set-up, so the pictures go to the folder the tests were
        // started from even if a later step changes the working folder.
        pictureFolder = std::filesystem::current_path().string();
        ASSERT_TRUE(virtualScreen.start(harness.folder.path(), kWidth, kHeight));
        windowSystem = std::make_unique<testsupport::ScopedWindowSystem>(virtualScreen);
        ASSERT_TRUE(windowSystem->started());
        ConnectionScreen::SetUp();
        const std::string root = harness.folder.path();
        // The base set-up has opened the interface already. It is closed before its files are
        // written again and then opened anew, as otherwise the screens would keep the data without
        // marks.
        manager.closeInterface();
        ASSERT_TRUE(datakit::writeDemoInterface(root, true) && datakit::writeDemoFonts(root));
        fonts.loadFonts((root + "/English/Font.ini").c_str());
        harness.display->setFontSystem(&fonts);
        ASSERT_TRUE(manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw));
    }
    void TearDown() override {
        // After a skip the base SetUp() never ran, so its TearDown() must not run either.
        if (!windowSystem) return;
        ConnectionScreen::TearDown();
        // The display lets go of the fonts, closes and is destroyed while the window system is
        // still running; only then is the window system stopped.
        harness.display->setFontSystem(nullptr);
        harness.display->closeDisplay();
        harness.display.reset();
        windowSystem.reset();
    }
    // Presents frames until the top-left mark shows the colour; true when it does.
    bool showsMark(const datakit::XciColour& mark) {
        // Packs the three colour parts into one number, red highest: 0x12, 0x34, 0x56 become
        // 0x123456. The result is turned into the colour the demo shows before it is compared with
        // a screen pixel.
        const int64_t wanted = viewtest::shownDemoColour(int64_t{mark[0]} << 16 | int64_t{mark[1]} << 8 | mark[2], false);
        // Looks four pixels inside the mark in both directions, clear of its edge.
        const std::vector<testsupport::ScreenPoint> at = {{datakit::kScreenMarkX + 4, datakit::kScreenMarkY + 4}};
        // What is drawn reaches the virtual screen with some delay, so one look is not enough. Up
        // to 300 rounds with a 10 ms pause give it at least three seconds before the test fails.
        for (int i = 0; i < 300; ++i) {
            harness.display->presentFrame(false, true, true, false);
            // Waiting window messages are handled in each round, so the window keeps responding
            // while the loop runs.
            platform::Message message;
            while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
            if (virtualScreen.pixels(at)[0] == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void savePicture(const char* state) {
        std::vector<testsupport::ScreenPoint> all;
        all.reserve(kWidth * kHeight);
        // Points are collected row by row from the top left, 800 times 600 or 480000 in all, so
        // the colours come back in the order in which the picture is written.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) all.push_back({x, y});
        const std::string name = pictureFolder + "/connection_" + state + ".png";
        EXPECT_TRUE(testsupport::PngFile::write(name, kWidth, kHeight, virtualScreen.pixels(all))) << name;
    }

    static constexpr int kWidth = 800, kHeight = 600;
    testsupport::VirtualScreen virtualScreen;
    // Held by pointer so that it can start after the virtual screen and stop before the base class
    // is done with; null means that it never started.
    std::unique_ptr<testsupport::ScopedWindowSystem> windowSystem;
    gfx::FontSystem fonts;
    std::string pictureFolder;
};

TEST_F(ConnectionRealWindow, TheScreenAndItsGameListShowTheirMarks) {
    openWithMode(kModeLocalTcp);
    EXPECT_TRUE(showsMark(datakit::kConnectionScreenMark));
    savePicture("screen");
    send(onConnectionScreenEvent, click(kConnectionOkButton));
    send(onHostOrJoinEvent, click(kJoinButton));
    ASSERT_TRUE(manager.isScreenOpen(kGameListScreen));
    // The list stays hidden until a game is found, so these come before its picture is taken. One
    // has seats left and one is full, to show both kinds.
    onGameFound(game("Skirmish at dawn", 1, 2, 4), 0);
    onGameFound(game("Full house", 2, 6, 6), 0);
    EXPECT_TRUE(showsMark(datakit::kGameListMark));
    savePicture("game_list");
}

}  // namespace
