// The seat rows (screens 162-167) over the demo interface, with rooms joined by a recording
// message queue: the seat-kind menu's table and lines, what each kind of seat shows and allows to
// whom, the host's refused ready mark, the seats a one-player room takes from the scenario, the
// race menu, and the host's seat menu, computer seats and send-away question as messages.
#include "hero_screens_fixture.h"

#include "core/game_text.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "frontend/room_screen_parts.h"
#include "frontend/seat_rows.h"
#include "frontend/setup_room_fixture.h"
#include "gfx/display.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace frontend;
using roomtest::RoomNetwork;

// Both numbers serve as machine index, seat number and network slot, because makeRoom gives
// machine m the human seat m.
constexpr int kHost = 0, kGuest = 1;

// A test builds the rooms with makeRoom, opens one machine's rows with view and acts through click
// or pickSeatRowMenu. It reads net->sent for what was asked, then calls net->pump() before
// checking what the rooms hold.
class SeatRows : public frontendtest::HeroScreensFixture {
protected:
    // The rows are closed while the room they show still exists. The installed room belonged to
    // net, so it is cleared as well, and the base fixture, which supplies the manager, goes last.
    void TearDown() override {
        closeSeatRowScreens();
        net.reset();
        installSetupRoom(nullptr);
        core::gameTextTable().clear();
        frontendtest::HeroScreensFixture::TearDown();
    }

    // Machines joined by the queue; machine 0 hosts. The host sits in seat 0, the guest (if any)
    // in seat 1; the rest as `kinds` says (computers at level 3).
    void makeRoom(int machines, bool singlePlayer, const std::vector<SeatKind>& kinds = {}) {
        // Rooms of an earlier call are destroyed here, so a test that loops over cases starts with
        // a new network and must call view again before clicking.
        net.reset();
        installSetupRoom(nullptr);
        net = std::make_unique<RoomNetwork>(machines, singlePlayer);
        // Each machine gets the same seats, so the rooms agree from the start without any message;
        // only localName and localSeat differ between them.
        for (int m = 0; m < machines; ++m) {
            SetupRoom& room = net->room(m);
            std::snprintf(room.localName, sizeof room.localName, "%s", m == kHost ? "Hostia" : "Guido");
            for (size_t seat = 0; seat < kinds.size(); ++seat) {
                room.kinds[seat] = static_cast<int32_t>(kinds[seat]);
                room.computerLevels[seat] = 3;
                // This level shapes the seat-kind menu: with 2 the list starts at level 1 instead
                // of level 0, which explains the menu sizes expected further down.
                room.playerHeaders[seat].aiLevel = 2;
                if (kinds[seat] == SeatKind::Human) {
                    room.seats[seat].netSlot = static_cast<int32_t>(seat);
                    std::snprintf(room.seats[seat].name, sizeof room.seats[seat].name, "%s", seat == 0 ? "Hostia" : "Guido");
                }
            }
            // The size check comes first so that a short or empty list is not read past its end. A
            // machine without a human seat of its own keeps the room's initial localSeat.
            if (static_cast<int>(kinds.size()) > m && kinds[static_cast<size_t>(m)] == SeatKind::Human) room.localSeat = m;
        }
        // This loads the current texts every time; a test that needs the earlier set calls
        // loadTexts(true) afterwards.
        loadTexts(false);
    }
    // A failed ASSERT_TRUE leaves only this function, so the calling test records the failure but
    // carries on.
    static void loadTexts(bool earlier) {
        const std::string texts = datakit::gameTextFileContent(datakit::demoGameTexts(earlier));
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    // The rows of one machine's view.
    SetupRoom& view(int machine, int count = kRoomSeats) {
        // All machines share one screen manager, so the former view's rows are closed before
        // another room is installed. The installed room is the one that clicks and menu picks act
        // on, since those calls name no room.
        closeSeatRowScreens();
        installSetupRoom(&net->room(machine));
        rebuildSeatRows(net->room(machine), count);
        return net->room(machine);
    }
    static ui::InterfaceEvent rowClick(int control) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventClick;
        e.control = control;
        e.x = 300;
        e.y = 300;
        return e;
    }
    // The seat is named outright here; the overload of seatRowEvent without a seat finds the row
    // from the pointer's y instead.
    void click(int seat, int control) {
        ui::InterfaceEvent e = rowClick(control);
        seatRowEvent(seat, e);
    }
    // The seat updates sent since message `from`.
    std::vector<SeatUpdate> updates(size_t from = 0) const {
        // Other messages, such as requests and chat, are skipped. `from` counts messages of all
        // kinds, so callers take it from net->sent.size() before they act.
        std::vector<SeatUpdate> out;
        for (size_t i = from; i < net->sent.size(); ++i) {
            if (net->sent[i].code != kSeatUpdateCode) continue;
            SeatUpdate u;
            // ASSERT_TRUE cannot be used in a function that returns a value. A payload that fails
            // to decode is reported and still appended, so the count matches the messages sent.
            EXPECT_TRUE(u.decode(net->sent[i].payload.data(), static_cast<uint32_t>(net->sent[i].payload.size())));
            out.push_back(u);
        }
        return out;
    }
    std::string caption(int seat, int control) {
        const ui::ControlInstance* c = manager.findControl(kFirstSeatRowScreen + seat, control, 0);
        return c ? c->text : "<none>";
    }
    // Each row is a screen of its own, numbered from kFirstSeatRowScreen. Besides 0 and 3 the
    // tests meet -1, for a team button that is hidden.
    int rowState(int seat, int control) { return state(kFirstSeatRowScreen + seat, control); }
    int value(int seat, int control) { return manager.controlValue(kFirstSeatRowScreen + seat, control, 0); }
    // The pair is the badge's position in its picture sheet, with colour choosing the column and
    // team the row. A missing control or layer gives -1, -1.
    std::pair<int, int> badge(int seat) {
        const ui::ControlInstance* c = manager.findControl(kFirstSeatRowScreen + seat, kSeatBadgePicture, 0);
        gfx::LayerContent content;
        if (!c || !harness.display->getLayerContent(c->layer, content)) return {-1, -1};
        return {content.value2, content.value3};
    }
    std::string messageTitle() {
        const ui::ControlInstance* c = manager.findControl(kMessageScreen, kMessageTitleLabel, 0);
        return c ? c->text : "<none>";
    }

    // Owns the rooms. The installed room and the references returned by view point into it, so
    // replacing it ends them all.
    std::unique_ptr<RoomNetwork> net;
};

TEST(SeatKindMenu, EachLineOfTheTableGivesItsResult) {
    using C = SeatChoice;
    struct Case {
        bool elsewhere;
        int32_t e;
        int line;
        SeatKindResult result;
    };
    const Case cases[] = {
        {true, 0, 0, {C::Computer, 0}},  {true, 0, 6, {C::Computer, 6}},  {true, 0, 7, {C::Open, 1}},
        {true, 0, 8, {C::Closed, 1}},    {true, 0, 9, {}},                {true, 8, 0, {C::Computer, 1}},
        {true, 8, 7, {C::Computer, 8}},  {true, 8, 8, {C::Open, 1}},      {true, 8, 9, {C::Closed, 1}},
        {true, 2, 0, {C::Computer, 1}},  {true, 5, 6, {C::Computer, 7}},  {true, 2, 7, {C::Open, 1}},
        {true, 3, 8, {C::Closed, 1}},    {false, 0, 0, {C::TakeSeat, 0}}, {false, 8, 0, {C::TakeSeat, 0}},
        {false, 0, 1, {C::Computer, 0}}, {false, 0, 7, {C::Computer, 6}}, {false, 8, 1, {C::Computer, 1}},
        {false, 2, 7, {C::Computer, 7}}, {false, 0, 8, {C::Open, 0}},     {false, 4, 8, {C::Open, 0}},
        {false, 0, 9, {C::Closed, 0}},   {false, 8, 9, {C::Closed, 0}},   {false, 2, 10, {}},
        {false, 2, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elsewhere " << c.elsewhere << " e " << c.e << " line " << c.line);
        EXPECT_EQ(seatKindMenuResult(c.elsewhere, c.e, c.line), c.result);
    }
}

// The list holds line numbers as seatKindMenuResult reads them, not positions, so left-out lines
// leave gaps. With e 8 the numbers jump from 5 to 8, and 8 still means open.
TEST(SeatKindMenu, LinesLeaveOutLevelsTheRoomRefusesAndClosingUnderEditorSetting2) {
    struct Case {
        int localSeat;
        int16_t e;
        uint8_t editorSetting2;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},     // levels 0-6, open, closed
        {0, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}},        // no closing line
        {0, 8, 0, {0, 1, 2, 3, 4, 5, 8, 9}},        // levels 1-6 (7 and 8 are beyond the room's levels)
        {0, 2, 0, {0, 1, 2, 3, 4, 5, 7, 8}},        // levels 1-6
        {-1, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the seat, levels 0-6, open, closed
        {-1, 2, 1, {0, 1, 2, 3, 4, 5, 6, 8}},       // the seat, levels 1-6, open
        {3, 2, 0, {0, 1, 2, 3, 4, 5, 6, 8, 9}},     // the chooser's own seat: it may take it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seat " << c.localSeat << " e " << c.e << " setting2 " << int(c.editorSetting2));
        SetupRoom room;
        // The question is about seat 3, so localSeat 0 means the chooser sits elsewhere, while -1
        // and 3 both bring in the line for taking the seat.
        room.localSeat = c.localSeat;
        room.playerHeaders[3].aiLevel = c.e;
        // When set, the closing line goes whatever its number: 8 for a chooser seated elsewhere, 9
        // for one without a seat.
        room.seats[3].editorSetting2 = c.editorSetting2;
        EXPECT_EQ(seatKindMenuLines(room, 3), c.lines);
    }
}

TEST_F(SeatRows, EachKindShowsItsCaptionsAndStatesToHostAndGuest) {
    using K = SeatKind;
    makeRoom(2, false, {K::Human, K::Human, K::Computer, K::Closed, K::Open});
    // Written straight into both rooms instead of being sent, so the two views agree without a
    // pump.
    for (int m = 0; m < 2; ++m) {
        net->room(m).seats[2].colour = 4;
        net->room(m).seats[2].team = 2;
        net->room(m).seats[2].race = 9;
    }
    // The expected caption is built the way the row builds it, with the name of level 3 filled
    // into the template text.
    const std::string computer = fillRoomText(roomText(232, 0), roomText(214, 3));
    // If the filling had changed nothing, the caption check below would pass on the bare template.
    ASSERT_NE(computer, roomText(232, 0));
    struct Case {
        int machine, seat;
        std::string seatCaption, raceCaption;
        int race, handicap, ready, team, kindButton;  // states (0 enabled, 3 disabled)
        int readyValue;
    };
    // A computer's ready box is ticked, yet neither machine can change it. The host's seat button
    // works even on the guest's row, because that is how it sends a player away; a guest can use
    // only its own row.
    const Case cases[] = {
        {kHost, 0, "Hostia", roomText(83, 0), 0, 0, 0, 0, 0, 0},
        {kHost, 1, "Guido", roomText(83, 0), 3, 3, 3, 3, 0, 0},
        {kHost, 2, computer, roomText(104, 1), 0, 0, 3, 0, 0, 1},
        {kHost, 3, roomText(103, 1), "", 3, 3, 3, 3, 0, 0},
        {kHost, 4, roomText(355, 0), "", 3, 3, 3, 3, 0, 0},
        {kGuest, 1, "Guido", roomText(83, 0), 0, 0, 0, 0, 0, 0},
        {kGuest, 0, "Hostia", roomText(83, 0), 3, 3, 3, 3, 3, 0},
        {kGuest, 2, computer, roomText(104, 1), 3, 3, 3, 3, 3, 1},
        {kGuest, 4, roomText(355, 0), "", 3, 3, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "machine " << c.machine << " seat " << c.seat);
        view(c.machine, 5);
        EXPECT_EQ(caption(c.seat, kSeatKindButton), c.seatCaption);
        EXPECT_EQ(caption(c.seat, kSeatRaceButton), c.raceCaption);
        EXPECT_EQ(rowState(c.seat, kSeatRaceButton), c.race);
        EXPECT_EQ(rowState(c.seat, kSeatHandicapButton), c.handicap);
        EXPECT_EQ(rowState(c.seat, kSeatReadyBox), c.ready);
        EXPECT_EQ(rowState(c.seat, kSeatTeamButton), c.team);
        EXPECT_EQ(rowState(c.seat, kSeatKindButton), c.kindButton);
        EXPECT_EQ(value(c.seat, kSeatReadyBox), c.readyValue);
    }
    // The last case left the guest's rows open, so the host's are opened again for the checks that
    // follow.
    view(kHost, 5);
    EXPECT_EQ(badge(2), std::make_pair(4 * kBadgeWidth, 2 * kBadgeHeight));
    EXPECT_EQ(badge(3), std::make_pair(kClosedBadgeX, 0));
    EXPECT_FALSE(manager.isScreenOpen(kFirstSeatRowScreen + 5)) << "rows only below the player count";

    // A ready player's own row is fixed; teams locked by the victory condition hide the team button.
    net->room(kHost).seats[0].ready = 1;
    net->room(kHost).teamsLocked = 1;
    // The fields above were set directly, with no message to bring the open rows up to date.
    refreshSeatRows(net->room(kHost));
    EXPECT_EQ(rowState(0, kSeatRaceButton), 3);
    EXPECT_EQ(rowState(0, kSeatKindButton), 3);
    // The ready box stays enabled while the rest of the row is fixed, so the player can take the
    // mark back.
    EXPECT_EQ(rowState(0, kSeatReadyBox), 0);
    EXPECT_EQ(rowState(0, kSeatTeamButton), -1);
}

TEST_F(SeatRows, AGuestChangesOnlyItsOwnSeatAndTakesOnlyAnOpenOne) {
    using K = SeatKind;
    makeRoom(2, false, {K::Human, K::Human, K::Computer, K::Open});
    SetupRoom& guest = view(kGuest, 4);
    for (int control : {kSeatRaceButton, kSeatHandicapButton, kSeatReadyBox, kSeatTeamButton, kSeatBadgeButton, kSeatKindButton}) {
        click(2, control);
        click(3, control);  // a seated guest takes no other seat
    }
    // The guest's own machine turns these clicks down: no message leaves it for the host to
    // refuse.
    EXPECT_TRUE(net->sent.empty());
    EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));

    // Its own seat: the team, sent with its slot.
    click(1, kSeatTeamButton);
    std::vector<SeatUpdate> sent = updates();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].seat, 1);
    // `change` says which property `value` belongs to. Here 2 is the team; other tests meet 0 for
    // the seat's kind, 3 for the race and 5 for the ready mark.
    EXPECT_EQ(sent[0].change, 2);
    EXPECT_EQ(sent[0].value, 1);
    EXPECT_EQ(sent[0].netSlot, kGuest);
    // The host learns of the new team from the message alone, so its room is read after the queue
    // has been delivered.
    net->pump();
    EXPECT_EQ(net->room(kHost).seats[1].team, 1);

    // Given up, the guest may ask for the open seat, and only that one.
    click(1, kSeatKindButton);
    // For a guest, the seat button on its own row gives the seat up at once, with no menu in
    // between.
    net->pump();
    ASSERT_EQ(guest.localSeat, -1);
    EXPECT_EQ(net->room(kHost).kinds[1], static_cast<int32_t>(K::Open));
    const size_t before = net->sent.size();
    // Seat 2 holds a computer, so even a guest without a seat sends no request for it.
    click(2, kSeatKindButton);
    EXPECT_EQ(net->sent.size(), before);
    ui::InterfaceEvent onRow3 = rowClick(kSeatKindButton);  // the row found by the pointer
    // Ten pixels below the top of row 3, so dividing by the row step must give seat 3.
    onRow3.y = kSeatRowY + 3 * kSeatRowStep + 10;
    seatRowEvent(onRow3);
    ASSERT_EQ(net->sentCount(kSeatRequestCode), 1);
    EXPECT_EQ(guest.idle, 0) << "no input until the answer";
    // Seat 1 is open by now and would be a fair choice, so it is the wait for the first answer
    // that stops this click.
    click(1, kSeatKindButton);
    EXPECT_EQ(net->sentCount(kSeatRequestCode), 1);
    net->pump();
    EXPECT_EQ(guest.localSeat, 3);
    EXPECT_EQ(guest.idle, 1);
    // The host can show the name because the request carries it along with the seat.
    EXPECT_STREQ(net->room(kHost).seats[3].name, "Guido");

    // Nothing while the IAmTheGreatest preset is on.
    guest.advanced.iAmTheGreatest = 1;
    // The same click on the guest's own seat sent an update earlier in this test; with the preset
    // on it sends nothing.
    const size_t now = net->sent.size();
    click(3, kSeatTeamButton);
    EXPECT_EQ(net->sent.size(), now);
}

TEST_F(SeatRows, TheHostsReadyMarkIsRefusedWhileTheRoomCannotStart) {
    using K = SeatKind;
    struct Case {
        int machines;
        std::vector<SeatKind> kinds;
        bool earlier;
        int refusalText;  // 0: accepted
    };
    // The refusal depends on how many machines are in the room as well as on the revision. A
    // computer in the second seat is enough to let a lone host start.
    const Case cases[] = {
        {1, {K::Human, K::Open}, false, 1203},
        {2, {K::Human, K::Open}, false, 1200},
        {1, {K::Human, K::Open}, true, 1143},
        {2, {K::Human, K::Open}, true, 1140},
        {1, {K::Human, K::Computer}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machines << " machines, refused with " << c.refusalText);
        core::setRevision(c.earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        makeRoom(c.machines, false, c.kinds);
        // makeRoom has just loaded the current texts; they are replaced so that the refusal is
        // looked up in the table of the case's revision.
        loadTexts(c.earlier);
        SetupRoom& host = view(kHost, 2);
        click(0, kSeatReadyBox);
        const std::vector<SeatUpdate> sent = updates();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].change, 5);
        // A refused mark is not silent: one update still goes out, carrying 0 instead of 1.
        EXPECT_EQ(sent[0].value, c.refusalText ? 0 : 1);
        EXPECT_EQ(manager.isScreenOpen(kMessageScreen), c.refusalText != 0);
        if (c.refusalText) {
            EXPECT_EQ(messageTitle(), core::gameText(c.refusalText));
            // Two lookups of a missing text would both be empty and compare equal, so the title
            // must also have content.
            EXPECT_NE(messageTitle(), "");
            // The manager outlives the case, and a message left open would spoil the isScreenOpen
            // check of the next one.
            closeMessageScreen(false);
        }
        net->pump();
        refreshSeatRows(host);
        EXPECT_EQ(value(0, kSeatReadyBox), c.refusalText ? 0 : 1);
        EXPECT_EQ(host.seats[0].ready, c.refusalText ? 0 : 1);
        // The start button follows the ready marks: the host's own tick is enough when the other
        // seat is a computer.
        EXPECT_EQ(host.startEnabled, c.refusalText ? 0 : 1);
    }
}

TEST_F(SeatRows, AOnePlayerRoomTakesItsSeatsFromTheScenariosEditorSettings) {
    makeRoom(1, true);
    SetupRoom& room = net->room(kHost);
    game::ScenarioHeader header;
    header.playerCount = 4;
    game::PlayerHeader players[game::kSideCount];
    players[0].editorSetting2 = 1;  // a computer at level 1
    players[1].editorSetting1 = 1;  // the player's seat
    players[2].editorSetting2 = 1;  // a computer at the scenario's locked level
    players[2].aiLevel = 4;
    players[2].aiLevelLocked = 1;
    players[3].editorSetting1 = 1;  // only the first such seat is the player's
    // Seat 0 has no locked level and gets 1, seat 2 keeps its locked 4, and seat 3 stays open
    // because seat 1 has already been chosen for the player.
    ASSERT_TRUE(room.takeScenario(header, players));
    view(kHost, 4);
    EXPECT_EQ(room.idle, 0) << "until the seat is given";
    ASSERT_EQ(net->sentCount(kSeatRequestCode), 1);
    SeatRequest request;
    // Decoding sent[0] also fixes the order: the player's request goes out before the updates for
    // the computers.
    ASSERT_TRUE(request.decode(net->sent[0].payload.data(), static_cast<uint32_t>(net->sent[0].payload.size())));
    EXPECT_EQ(request.seat, 1);
    EXPECT_EQ(request.requesterSlot, 0);
    EXPECT_STREQ(request.heroName, "Hostia");
    const std::vector<SeatUpdate> computers = updates();
    ASSERT_EQ(computers.size(), 2u);
    struct Expected {
        int seat, level;
    };
    for (size_t i = 0; i < 2; ++i) {
        const Expected e = i == 0 ? Expected{0, 1} : Expected{2, 4};
        EXPECT_EQ(computers[i].seat, e.seat);
        EXPECT_EQ(computers[i].change, 0);
        // 2 is the computer kind, and the slot of -1 below says that no machine sits there.
        EXPECT_EQ(computers[i].value, 2);
        EXPECT_EQ(computers[i].netSlot, -1);
        EXPECT_EQ(computers[i].computerLevel, e.level);
    }
    // The only machine is also the host, so it answers its own request when the queue is
    // delivered.
    net->pump();
    EXPECT_EQ(room.localSeat, 1);
    EXPECT_EQ(room.idle, 1);
    const int32_t kinds[] = {2, 1, 2, 0};
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(room.kinds[seat], kinds[seat]) << seat;
    // Every seat that plays counts as ready: the box is ticked and closed.
    refreshSeatRows(room);
    EXPECT_EQ(value(1, kSeatReadyBox), 1);
    EXPECT_EQ(rowState(1, kSeatReadyBox), 3);
}

TEST_F(SeatRows, TheRaceMenusLastLineIsTheRandomRace) {
    using K = SeatKind;
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier revision" : "current revision");
        core::setRevision(earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        // A new network for each revision keeps updates() from returning the pick of the previous
        // pass.
        makeRoom(2, false, {K::Human, K::Human});
        SetupRoom& guest = view(kGuest, 2);
        guest.seats[1].race = 3;
        click(1, kSeatRaceButton);
        ASSERT_TRUE(manager.isScreenOpen(ui::kPopupMenuScreen));
        const std::vector<std::string> lines = seatRowMenuLines();
        // The races plus one line for the random race: 16 + 1 in the earlier revision, 20 + 1 in
        // the current one.
        ASSERT_EQ(lines.size(), earlier ? 17u : 21u);
        EXPECT_EQ(lines.back(), roomText(83, 0));
        EXPECT_EQ(lines[9], roomText(104, 1));
        // A line's position is the race number sent. The random race is therefore 20 or 16
        // depending on the revision, and the host must end up with what randomRace() gives.
        pickSeatRowMenu(static_cast<int>(lines.size()) - 1);
        const std::vector<SeatUpdate> sent = updates();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].change, 3);
        EXPECT_EQ(sent[0].value, earlier ? 16 : 20);
        net->pump();
        EXPECT_EQ(net->room(kHost).seats[1].race, randomRace());
    }
}

TEST_F(SeatRows, TheHostsSeatMenuAndComputerSeatsSendTheirUpdates) {
    using K = SeatKind;
    makeRoom(2, false, {K::Human, K::Human, K::Computer, K::Closed});
    SetupRoom& host = view(kHost, 4);

    // A computer's race changes and its level stays; the others are asked to confirm again.
    click(2, kSeatRaceButton);
    pickSeatRowMenu(5);
    std::vector<SeatUpdate> sent = updates();
    // More updates may follow the first, so the test asks only that there is one and checks that.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].seat, 2);
    EXPECT_EQ(sent[0].change, 3);
    EXPECT_EQ(sent[0].value, 5);
    EXPECT_EQ(sent[0].netSlot, -1);
    // A computer's update carries its level whatever is being changed, and the guest still holds
    // level 3 after applying it.
    EXPECT_EQ(sent[0].computerLevel, 3);
    // The call to confirm again travels as a chat message.
    EXPECT_EQ(net->sentCount(kChatCode), 1);
    net->pump();
    EXPECT_EQ(net->room(kGuest).seats[2].race, 5);
    EXPECT_EQ(net->room(kGuest).computerLevels[2], 3);

    // The closed seat's menu, the host seated elsewhere: levels 1-6, open, closed.
    size_t from = net->sent.size();
    click(3, kSeatKindButton);
    // Position 1 is level 2, since the side's level of 2 from makeRoom starts the list at level 1.
    ASSERT_EQ(seatRowMenuLines().size(), 8u);
    EXPECT_EQ(seatRowMenuLines()[1], roomText(214, 2));
    pickSeatRowMenu(1);
    sent = updates(from);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].seat, 3);
    EXPECT_EQ(sent[0].value, 2);
    EXPECT_EQ(sent[0].computerLevel, 2);
    net->pump();
    EXPECT_EQ(net->room(kGuest).kinds[3], 2);
    EXPECT_EQ(net->room(kGuest).computerLevels[3], 2);

    // The host gives up its own seat (it becomes open) and then takes the computer's seat: the
    // room gives only an open seat, so the seat is opened before the request.
    click(0, kSeatKindButton);
    ASSERT_EQ(seatRowMenuLines().size(), 9u);
    EXPECT_EQ(seatRowMenuLines()[7], roomText(355, 0));
    pickSeatRowMenu(7);
    net->pump();
    ASSERT_EQ(host.localSeat, -1);
    EXPECT_EQ(host.kinds[0], 0);
    click(2, kSeatKindButton);
    // For a host without a seat, the line that takes the seat bears the host's own name.
    EXPECT_EQ(seatRowMenuLines()[0], "Hostia");
    pickSeatRowMenu(0);
    net->pump();
    EXPECT_EQ(host.localSeat, 2);
    EXPECT_EQ(host.kinds[2], 1);
    EXPECT_EQ(net->room(kGuest).kinds[2], 1);
    // A request that arrived before the seat was opened would have been refused, so a count of
    // zero confirms the order.
    EXPECT_EQ(net->sentCount(kSeatRefusedCode), 0);
}

TEST_F(SeatRows, ASideWhoseLevelTheScenarioLocksStepsItsKindInsteadOfAMenu) {
    using K = SeatKind;
    makeRoom(2, false, {K::Human, K::Human, K::Computer});
    SetupRoom& host = view(kHost, 3);
    for (int m = 0; m < 2; ++m) net->room(m).seats[2].aiLevelLocked = 1;
    // Each pass starts from the kind the previous one left behind, so the pump at the end of the
    // loop is part of the cycle.
    for (const K next : {K::Closed, K::Open, K::Computer}) {
        const size_t from = net->sent.size();
        click(2, kSeatKindButton);
        EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));
        const std::vector<SeatUpdate> sent = updates(from);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].value, static_cast<int>(next)) << "the host sits elsewhere: open leads to a computer";
        // The level goes along unchanged even when the seat is closed or opened, so the computer
        // that returns still plays at 3.
        EXPECT_EQ(sent[0].computerLevel, 3);
        net->pump();
        EXPECT_EQ(net->room(kGuest).kinds[2], static_cast<int32_t>(next));
    }
    // The host's own seat becomes a computer at the scenario's level.
    host.seats[0].aiLevelLocked = 1;
    // This one click also takes the host out of its seat, which leaves it with localSeat -1.
    click(0, kSeatKindButton);
    net->pump();
    EXPECT_EQ(host.localSeat, -1);
    EXPECT_EQ(host.kinds[0], static_cast<int32_t>(K::Computer));
}

TEST_F(SeatRows, TheHostAsksBeforeSendingAPlayerAway) {
    using K = SeatKind;
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer == 0 ? "yes" : "no");
        // Each answer needs its own room, as a yes removes the guest.
        makeRoom(2, false, {K::Human, K::Human});
        SetupRoom& host = view(kHost, 2);
        click(1, kSeatKindButton);
        ASSERT_TRUE(manager.isScreenOpen(kMessageScreen));
        EXPECT_EQ(messageTitle(), roomText(287, 2));
        EXPECT_EQ(host.idle, 0);
        click(1, kSeatKindButton);  // ignored while the question is open
        // The left button is yes and the right one is no.
        ui::InterfaceEvent e = rowClick(answer == 0 ? kMessageLeftButton : kMessageRightButton);
        onMessageScreenEvent(e);
        EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
        // The rows accept input again as soon as the question is answered, before any message has
        // been delivered.
        EXPECT_EQ(host.idle, 1);
        EXPECT_EQ(net->sentCount(kSendAwayCode), answer == 0 ? 1 : 0);
        net->pump();
        // The seat opens only once the message has been delivered; after a no it is still human,
        // kind 1.
        EXPECT_EQ(host.kinds[1], answer == 0 ? 0 : 1);
    }
}

}  // namespace
