// Entering the setup room, the join exchange with its busy notices and queue, and every way out:
// Leave, being sent away, the host closing the room and players that disconnect at any point of
// a join, a round of answers or a launch. Three machines in one process; after every step the
// rooms still open must agree on seats, options and scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/room_screens.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_fixture.h"
#include "frontend/setup_room_join.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/play_services.h"
#include "rules/hero_record.h"

namespace {

using namespace frontend;
using roomtest::RoomNetwork;

// These are machine indices and stay fixed for a whole test. Session slots are a different number:
// they start out equal but shift when a machine departs, so code that needs a slot must ask
// slotOf().
constexpr int kHost = 0, kGuestA = 1, kGuestB = 2;

// Seats, options and scenario of a room, as text.
std::string roomDigest(const SetupRoom& room) {
    // Only state that every machine must share goes into the text. Values that rightly differ from
    // one machine to the next, such as localSlot and joinStage, are left out, or agreeing rooms
    // would compare as different.
    std::string text;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        const SetupSeat& s = room.seats[seat];
        text += std::to_string(room.kinds[seat]) + ":" + s.name + ":" + std::to_string(s.netSlot) + ":" +
                std::to_string(s.colour) + std::to_string(s.team) + std::to_string(s.race) + std::to_string(s.handicap) +
                std::to_string(s.ready) + "|";
    }
    const game::GameOptions& o = room.options;
    text += std::to_string(o.victoryCondition) + "," + std::to_string(o.fogOfWar) + "," + std::to_string(o.hiddenMap) +
            std::to_string(o.quests) + std::to_string(o.handicapping) + "," + std::to_string(o.buildLevel) + "," +
            std::to_string(o.armyPoints) + "|" + room.scenarioName;
    return text;
}

// One session serves all three machines, so its counters are totals over the rooms. Its clock
// moves only through sleepMs(), which lets a wait of any length run out without real time passing,
// and pump() delivers queued messages from inside such a wait.
struct Session final : RoomSession {
    std::function<void()> pumpNetwork;
    bool joinWorks = true;
    uint32_t now = 0;
    int closes = 0, resets = 0, enumerationStops = 0;
    void setLocalPlayerName(const char*) override {}
    bool hostSession(const char*, int) override { return true; }
    bool joinSession(const platform::PeerIdentity&) override { return joinWorks; }
    void pump() override {
        if (pumpNetwork) pumpNetwork();
    }
    uint32_t nowMs() override { return now; }
    void sleepMs(uint32_t ms) override { now += ms; }
    void requestClose() override { ++closes; }
    void resetTransport() override { ++resets; }
    void stopHostEnumeration() override { ++enumerationStops; }
    std::string hostAddressText() override { return {}; }
    void playClick() override {}
};

// Shared by all the rooms as well: a menu or message counted here may come from any machine, and
// messages keeps them in the order shown.
struct Screens final : RoomScreens {
    int mainMenus = 0, pickMenuCloses = 0;
    std::vector<RoomMessage> messages;
    void openMainMenu() override { ++mainMenus; }
    void closePickMenu() override { ++pickMenuCloses; }
    void showMessage(RoomMessage message) override { messages.push_back(message); }
};

rules::HeroRecord hero(const char* name) {
    rules::HeroRecord record;
    record.setName(name);
    return record;
}

// Three machines (machine 0 hosts) whose rooms run the join sequences; the session drops
// machines as a real one does, moving the slots above down.
class JoinRooms {
public:
    // RoomNetwork has already run enter() on its rooms, so each is marked closed again here, and a
    // test opens it through JoinRooms::enter(). The services are then replaced by ones that look
    // up slots in present, because the fixture's own numbering never changes.
    JoinRooms() : net(3) {
        previousSession = installRoomSession(&session);
        previousScreens = installRoomScreens(&screens);
        session.pumpNetwork = [this] { net.pump(); };
        for (int machine = 0; machine < net.count(); ++machine) {
            // All three machines are in the session from the start, even those that have not
            // entered the room. Guest B therefore holds slot 2 although guest A may still be
            // outside.
            present.push_back(machine);
            heroes.push_back(hero(("Hero" + std::to_string(machine)).c_str()));
            net.room(machine).open = 0;  // until the machine enters
            RoomServices& s = net.room(machine).services;
            // The fixture's function is copied before s.send is overwritten; the new lambda calls
            // that copy, where calling s.send would only call itself.
            auto send = s.send;
            s.send = [this, send, machine](int32_t to, uint16_t code, const RoomBytes& payload, bool urgent) {
                // What a departed machine sends is dropped, and a stalled joiner gets out only its
                // join request and its question for the levels. Messages that a test queues with
                // net.send() directly bypass this filter and are not recorded in stagesOfA.
                if (gone(machine) || (stalled == machine && code != kJoinRequestCode && code != kAskLevelsCode)) return;
                // Sending only queues the message, so the stage noted here is the one the joiner
                // had before any answer could move it on.
                if (machine == kGuestA) stagesOfA.emplace_back(code, net.room(kGuestA).joinStage);
                send(to, code, payload, urgent);
            };
            // The sender's slot is its current position in present. A message still queued when
            // its sender departs therefore arrives with slot -1.
            s.slotOfSender = [this](int32_t sender) {
                for (size_t i = 0; i < present.size(); ++i) {
                    if (RoomNetwork::idOf(present[i]) == sender) return static_cast<int>(i);
                }
                return -1;
            };
            // An empty slot gives id 0, which as a destination means every machine. Callers must
            // check for it before they answer a slot.
            s.playerIdBySlot = [this](int slot) {
                return slot >= 0 && slot < static_cast<int>(present.size()) ? RoomNetwork::idOf(present[static_cast<size_t>(slot)])
                                                                            : 0;
            };
            s.sessionSlot = [this, machine] { return slotOf(machine); };
            s.sessionPlayerCount = [this] { return static_cast<int>(present.size()); };
            // The flow is recorded before it runs, so flows started from within it come later in
            // the list. The list does not say which machine a flow belongs to.
            s.flow = [this, machine](RoomFlow flow, int32_t number) {
                net.flows.emplace_back(flow, number);
                // The scenario's first application (another sequence) ends in the announcement.
                if (flow == RoomFlow::RoomScenarioArrived) announceJoined(net.room(machine));
                else runJoinFlow(net.room(machine), flow, number);
            };
        }
    }
    // The earlier session and screens go back in while session and screens still exist. net is
    // declared first and so destroyed last, and its destructor puts back the setup room that was
    // installed before.
    ~JoinRooms() {
        installRoomSession(previousSession);
        installRoomScreens(previousScreens);
        game::resetGameStartValues();
    }

    // The slot is the position among the machines still present. With {0, 1, 2} guest B has slot
    // 2; once guest A is gone the list is {0, 2}, guest B has slot 1 and guest A gets -1.
    int slotOf(int machine) const {
        const auto at = std::find(present.begin(), present.end(), machine);
        return at == present.end() ? -1 : static_cast<int>(at - present.begin());
    }
    bool gone(int machine) const { return slotOf(machine) < 0; }

    // Enters a machine's room; the host chooses a scenario.
    bool enter(int machine, uint16_t service = 2) {
        SetupEntry e;
        e.service = service;
        e.hosting = machine == kHost;
        std::strcpy(e.sessionName, "Game");
        // The entry points into heroes, which grows only in the constructor, so the pointer stays
        // valid for the life of this object.
        e.hero = &heroes[static_cast<size_t>(machine)];
        bool entered = false;
        on(machine, [&](SetupRoom& room) { entered = enterRoom(room, e); });
        if (machine == kHost) {
            // The scenario is set straight on the host's room and no message is sent, so a guest
            // can learn of it only through the join exchange.
            net.room(kHost).setSetupScenario("Twin Rivers");
            net.room(kHost).scenarioChecksum = 1234;
        }
        return entered;
    }
    // Runs a call on one machine as the handlers do: with its room installed.
    void on(int machine, const std::function<void(SetupRoom&)>& call) {
        // Functions that take no room, such as removeSetupRoomPlayer(), act on the installed one.
        // Putting back the previous room lets these calls nest, for instance when a pump inside
        // the call delivers to other rooms.
        SetupRoom* before = installSetupRoom(&net.room(machine));
        call(net.room(machine));
        installSetupRoom(before);
    }
    // The request goes to every room, the sender's included, and each handles it for itself. The
    // machine must still be present, since the request carries its current slot.
    void takeSeat(int machine, int seat) {
        SeatRequest request;
        request.requesterSlot = slotOf(machine);
        request.seat = static_cast<int16_t>(seat);
        std::strcpy(request.heroName, heroes[static_cast<size_t>(machine)].name());
        net.send(machine, kSeatRequestCode, request.encode());
        net.pump();
    }
    // The session drops a machine: every other machine hears of it through the network layer.
    void depart(int machine) {
        // The slot has to be read before the erase, after which it would be -1. The other rooms
        // are told the old number while their services already use the new numbering. The machine
        // must be present, as erasing end() is undefined. Its room still receives messages sent to
        // everyone, but its replies are dropped.
        const int slot = slotOf(machine);
        present.erase(std::find(present.begin(), present.end(), machine));
        for (int other : present) on(other, [slot](SetupRoom&) { net::playServices().removeSetupRoomPlayer(slot); });
        net.pump();
    }
    void everyoneJoins() {
        // The host enters first because the guests join its room. A failed ASSERT_TRUE ends only
        // this helper, not the test that called it.
        for (int machine : {kHost, kGuestA, kGuestB}) ASSERT_TRUE(enter(machine));
        net.pump();
    }
    void expectRoomsAgree() {
        std::string first;
        for (int machine : present) {
            // Closed rooms are skipped and departed machines are not in present, so neither needs
            // to match. A digest is never empty, which lets an empty first mean that no open room
            // has been seen yet.
            if (!net.room(machine).open) continue;
            if (first.empty()) first = roomDigest(net.room(machine));
            else EXPECT_EQ(roomDigest(net.room(machine)), first) << "machine " << machine;
        }
    }
    // Flows of all machines are searched together, so a test that cares about one step clears
    // net.flows just before it.
    bool flowSeen(RoomFlow flow, int32_t number) const {
        return std::find(net.flows.begin(), net.flows.end(), std::make_pair(flow, number)) != net.flows.end();
    }
    int sentBy(int machine, uint16_t code) const {
        // net.sent keeps every message that was queued, whether or not it has been delivered, and
        // is never emptied here. To count one step alone, subtract the count taken before it.
        return static_cast<int>(std::count_if(net.sent.begin(), net.sent.end(), [&](const roomtest::SentMessage& m) {
            return m.from == RoomNetwork::idOf(machine) && m.code == code;
        }));
    }

    RoomNetwork net;
    Session session;
    Screens screens;
    std::vector<int> present;
    std::vector<rules::HeroRecord> heroes;
    std::vector<std::pair<uint16_t, int32_t>> stagesOfA;
    int stalled = -1;  // a joiner that stops answering after asking for the levels
    RoomSession* previousSession = nullptr;
    RoomScreens* previousScreens = nullptr;
};

TEST(RoomJoinAndLeave, AJoinerWalksEveryStageAnnouncesItselfAndEndsTheBusyNotice) {
    JoinRooms r;
    ASSERT_TRUE(r.enter(kHost));
    EXPECT_TRUE(game::isSetupRoomOpen());
    ASSERT_TRUE(r.enter(kGuestA));
    r.net.pump();
    // Each pair is a code and guest A's stage when it was sent. Stage 10 comes between 0 and 1, so
    // stage numbers do not rise steadily through a join. No code may be missing, repeated or out
    // of order.
    const std::vector<std::pair<uint16_t, int32_t>> expected = {
        {kJoinRequestCode, 0}, {kAskLevelsCode, 10},   {kAskRoomOptionsCode, 1}, {kAskSeatsCode, 2},
        {kAskRoomScenarioCode, 3}, {kChatCode, 4}, {kNotBusyCode, 4}, {kBusyAnswerCode, 4}};
    EXPECT_EQ(r.stagesOfA, expected);
    for (int machine : {kHost, kGuestA}) {
        const SetupRoom& room = r.net.room(machine);
        EXPECT_EQ(room.busyCounter, 0) << machine;
        EXPECT_TRUE(room.idle) << machine;
        EXPECT_FALSE(room.blocked) << machine;
    }
    EXPECT_TRUE(r.net.room(kGuestA).scenarioKnown);
    EXPECT_STREQ(r.net.room(kGuestA).scenarioName, "Twin Rivers");
    EXPECT_EQ(r.net.room(kHost).slotHasRoomScenario[1], 1);
    r.expectRoomsAgree();
    r.takeSeat(kHost, 0);
    r.takeSeat(kGuestA, 3);
    r.expectRoomsAgree();
    // A later joiner learns the seats taken before it, and the teams that the victory condition
    // fixes although the host hands it the players' own.
    r.net.send(kHost, kOptionChangeCode, OptionChange{4, 9}.encode());
    r.net.pump();
    ASSERT_TRUE(r.enter(kGuestB));
    r.net.pump();
    EXPECT_EQ(r.net.room(kGuestB).joinStage, 4);
    EXPECT_EQ(r.net.room(kGuestB).seats[3].netSlot, 1);
    EXPECT_EQ(r.net.room(kGuestB).seats[3].team, 2);
    r.expectRoomsAgree();
}

TEST(RoomJoinAndLeave, JoinersOfABusyHostAreQueuedOnceAndServedWhenItIsIdle) {
    JoinRooms r;
    ASSERT_TRUE(r.enter(kHost));
    // Queued in the host's name and delivered to the host's own room too, which is what makes it
    // stop being idle.
    r.net.send(kHost, kBusyCode, {});  // a file transfer, say
    r.net.pump();
    ASSERT_FALSE(r.net.room(kHost).idle);
    ASSERT_TRUE(r.enter(kGuestA));
    ASSERT_TRUE(r.enter(kGuestB));
    r.net.send(kGuestB, kJoinRequestCode, SlotNumber{2}.encode());  // asks again
    r.net.pump();
    // Two first requests and guest B's repeat give three notices, while the queue holds each guest
    // once and so counts two.
    EXPECT_EQ(r.net.sentCount(kQueuedCode), 3);
    EXPECT_EQ(r.net.room(kHost).joinQueueCount, 2);
    EXPECT_EQ(r.net.sentCount(kJoinAnswerCode), 0);
    for (int guest : {kGuestA, kGuestB}) EXPECT_TRUE(r.net.room(guest).blocked);
    r.net.send(kHost, kNotBusyCode, {});
    r.net.pump();
    EXPECT_EQ(r.net.sentCount(kJoinAnswerCode), 2);
    EXPECT_EQ(r.screens.pickMenuCloses, 1);
    EXPECT_EQ(r.net.room(kHost).joinQueueCount, 0);
    for (int machine : {kHost, kGuestA, kGuestB}) {
        EXPECT_EQ(r.net.room(machine).joinStage, machine == kHost ? kHostStage : 4) << machine;
        EXPECT_EQ(r.net.room(machine).busyCounter, 0) << machine;
        EXPECT_TRUE(r.net.room(machine).idle) << machine;
    }
    r.expectRoomsAgree();
}

TEST(RoomJoinAndLeave, TheGuestsWaitEndsByItsSlotItsFailureTheClockOrTheHost) {
    struct Case {
        const char* name;
        bool joinWorks;
        int pollsWithoutSlot;  // -1: never a slot
        bool hostCloses;
        bool entered;
        bool open;
    };
    // In the last case entered is true and open is false: enterRoom() can succeed for a room that
    // was shut while the guest waited, so its result alone does not show that the room is open.
    const Case cases[] = {
        {"slot after three polls", true, 3, false, true, true},
        {"join refused", false, 0, false, false, false},
        {"no slot within the wait", true, -1, false, false, false},
        {"host closes the room meanwhile", true, -1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRooms r;
        ASSERT_TRUE(r.enter(kHost));
        r.session.joinWorks = c.joinWorks;
        int polls = 0;
        r.net.room(kGuestA).services.sessionSlot = [&polls, c] {
            // With 3, the counter reads 0, 1 and 2 on the first three polls, which give -1, and
            // the fourth poll gives slot 1. With -1 the counter is never touched and no slot ever
            // comes.
            return c.pollsWithoutSlot >= 0 && polls++ >= c.pollsWithoutSlot ? 1 : -1;
        };
        if (c.hostCloses) r.net.send(kHost, kHostLeavesCode, {});  // on the wire as the guest waits
        const int menusBefore = r.screens.mainMenus;
        EXPECT_EQ(r.enter(kGuestA), c.entered);
        EXPECT_EQ(r.net.room(kGuestA).open, c.open);
        EXPECT_EQ(game::isSetupRoomOpen(), c.open);
        EXPECT_FALSE(joinWaitActive());
        // The session's clock must have reached the full wait, which rules out giving up early.
        if (c.pollsWithoutSlot < 0 && !c.hostCloses) {
            EXPECT_GE(r.session.now, kJoinWaitMs);
        }
        const bool closedMessage =
            std::count(r.screens.messages.begin(), r.screens.messages.end(), RoomMessage::RoomClosed) > 0;
        EXPECT_EQ(closedMessage, c.hostCloses);
        EXPECT_EQ(r.screens.mainMenus > menusBefore, c.hostCloses);
        // The guest asks to join only once it has a slot and an open room; in the other three
        // cases no request may go out.
        EXPECT_EQ(r.sentBy(kGuestA, kJoinRequestCode), c.entered && c.open ? 1 : 0);
    }
}

TEST(RoomJoinAndLeave, LeavingByButtonBeingSentAwayOrTheHostLeaving) {
    enum class Way { GuestLeaves, SeatedGuestPresses, SentAway, HostLeaves };
    struct Case {
        const char* name;
        Way way;
        std::vector<int> closed;  // rooms shut afterwards
        std::vector<RoomMessage> messages;
        int leftNotices;  // chat lines the leaver sent
    };
    // A guest in a seat cannot leave by the button, so its press changes nothing. When the host
    // leaves, all three rooms shut but only the two guests are shown a message.
    const Case cases[] = {
        {"guest without a seat", Way::GuestLeaves, {kGuestB}, {}, 1},
        {"seated guest", Way::SeatedGuestPresses, {}, {}, 0},
        {"sent away", Way::SentAway, {kGuestB}, {RoomMessage::SentAway}, 1},
        {"host", Way::HostLeaves, {kHost, kGuestA, kGuestB}, {RoomMessage::RoomClosed, RoomMessage::RoomClosed}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRooms r;
        r.everyoneJoins();
        r.takeSeat(kHost, 0);
        r.takeSeat(kGuestA, 1);
        // Guest B must stay unseated for the plain leave, because pressLeave() refuses a guest
        // that has a seat.
        if (c.way != Way::GuestLeaves) r.takeSeat(kGuestB, 2);
        // Joining already sends a chat line, so only lines beyond this count belong to the
        // leaving.
        const int chatBefore = r.sentBy(kGuestB, kChatCode);
        switch (c.way) {
            case Way::GuestLeaves:
                r.on(kGuestB, [](SetupRoom& room) { EXPECT_TRUE(pressLeave(room)); });
                break;
            case Way::SeatedGuestPresses:
                r.on(kGuestB, [](SetupRoom& room) { EXPECT_FALSE(pressLeave(room)); });
                break;
            case Way::SentAway:
                r.on(kHost, [](SetupRoom& room) {
                    EXPECT_FALSE(sendAwayFromSeat(room, 0));  // its own seat
                    EXPECT_TRUE(sendAwayFromSeat(room, 2));
                });
                break;
            case Way::HostLeaves:
                r.on(kHost, [](SetupRoom& room) { EXPECT_TRUE(pressLeave(room)); });
                break;
        }
        r.net.pump();
        for (int machine : {kHost, kGuestA, kGuestB}) {
            const bool shut = std::count(c.closed.begin(), c.closed.end(), machine) > 0;
            EXPECT_EQ(r.net.room(machine).open, shut ? 0 : 1) << machine;
        }
        EXPECT_EQ(r.screens.mainMenus, static_cast<int>(c.closed.size()));
        EXPECT_EQ(r.screens.messages, c.messages);
        EXPECT_EQ(r.sentBy(kGuestB, kChatCode) - chatBefore, c.leftNotices);
        EXPECT_EQ(r.session.closes, static_cast<int>(c.closed.size()));
        if (c.way == Way::SentAway) {
            // Guest B is still in the session here, as nothing called depart(). Its seat must be
            // freed by the room's own messages, on the host and on guest A alike.
            for (int machine : {kHost, kGuestA}) {
                EXPECT_EQ(r.net.room(machine).kinds[2], static_cast<int32_t>(SeatKind::Open)) << machine;
                EXPECT_EQ(r.net.room(machine).seats[2].netSlot, -1) << machine;
            }
        }
        r.expectRoomsAgree();
    }
}

TEST(RoomJoinAndLeave, ALocalRoomOpensAndClosesForTheNetworkLayer) {
    JoinRooms r;
    ASSERT_TRUE(r.enter(kHost, kLocalService));
    const SetupRoom& room = r.net.room(kHost);
    EXPECT_TRUE(room.singlePlayer);
    EXPECT_TRUE(game::isSetupRoomOpen());
    r.on(kHost, [](SetupRoom& host) { EXPECT_TRUE(pressLeave(host)); });
    EXPECT_FALSE(game::isSetupRoomOpen());
    // The notice counts as soon as it is queued, so no pump is needed.
    EXPECT_EQ(r.sentBy(kHost, kHostLeavesCode), 1);
    EXPECT_EQ(r.session.resets, 1);
    EXPECT_EQ(r.session.enumerationStops, 1);
    EXPECT_EQ(r.screens.mainMenus, 1);
}

TEST(RoomJoinAndLeave, AGameClosedByItsHostBeforeTheLaunchLeavesAnOpenRoomOnce) {
    JoinRooms r;
    r.everyoneJoins();
    // This must be a copy and not a reference: the assignment after the calls puts the old hooks
    // back from it.
    const net::ExecutorServices saved = net::executorServices();
    installRoomJoinServices();
    ASSERT_NE(net::executorServices().onSetupRoomClosed, nullptr);
    // The hook takes no room and works on the installed one. The second call finds the room
    // already closed and must add no further menu, message or close, hence the counts of 1 below.
    for (int time = 0; time < 2; ++time) r.on(kGuestA, [](SetupRoom&) { net::executorServices().onSetupRoomClosed(0); });
    net::executorServices() = saved;
    EXPECT_FALSE(r.net.room(kGuestA).open);
    EXPECT_EQ(r.screens.mainMenus, 1);
    EXPECT_EQ(r.screens.messages, std::vector<RoomMessage>{RoomMessage::RoomClosed});
    EXPECT_EQ(r.session.closes, 1);
}

// A request naming a slot that holds no player is answered to nobody: an empty slot's player id
// 0 would reach every machine.
TEST(RoomJoinAndLeave, AnswersToAnEmptySlotGoNowhere) {
    const uint16_t requests[] = {kAskRoomOptionsCode, kAskSeatsCode, kAskRoomScenarioCode, kBusyQueryCode, kAskLevelsCode,
                                 kJoinRequestCode};
    for (uint16_t code : requests) {
        SCOPED_TRACE(code);
        // Fresh rooms for each code keep one request from influencing the next.
        JoinRooms r;
        r.everyoneJoins();
        const size_t before = r.net.sent.size();
        // Three machines fill slots 0 to 2, so slot 5 has no player and its id comes back as 0.
        r.net.send(kGuestA, code, SlotNumber{5}.encode());
        r.net.pump();
        EXPECT_EQ(r.net.sent.size(), before + 1);  // the request alone
        r.expectRoomsAgree();
    }
}

// Whatever a leaver was doing, nobody waits for it: busy notices end, rounds of answers and the
// launch acknowledgements count it, a queued leaver is not served, and its seat is freed.
TEST(RoomJoinAndLeave, ADepartureLeavesNoRoomWaiting) {
    enum class Moment { Seated, MidJoin, Queued, MidFileAnswers, MidHighlightAnswers, BeforeLaunchAck };
    struct Case {
        const char* name;
        Moment moment;
    };
    const Case cases[] = {
        {"seated", Moment::Seated},
        {"mid-join", Moment::MidJoin},
        {"queued", Moment::Queued},
        {"mid file answers", Moment::MidFileAnswers},
        {"mid highlight answers", Moment::MidHighlightAnswers},
        {"before its launch acknowledgement", Moment::BeforeLaunchAck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRooms r;
        int leaver = kGuestA;  // slot 1: guest B moves down to slot 1 when it goes
        // In these two cases guest B is in and seated before guest A enters, so that guest A is
        // the one still joining or queued when it departs.
        if (c.moment == Moment::MidJoin || c.moment == Moment::Queued) {
            ASSERT_TRUE(r.enter(kHost));
            ASSERT_TRUE(r.enter(kGuestB));
            r.net.pump();
            r.takeSeat(kGuestB, 4);
            // A stalled guest A never gets past its question for the levels, which leaves its join
            // open and the host busy. In the queued case the test's own busy notice holds the host
            // instead.
            if (c.moment == Moment::MidJoin) r.stalled = kGuestA;
            else r.net.send(kHost, kBusyCode, {});
            r.net.pump();
            ASSERT_TRUE(r.enter(kGuestA));
            r.net.pump();
            EXPECT_FALSE(r.net.room(kHost).idle);
        } else {
            r.everyoneJoins();
            r.takeSeat(kHost, 0);
            r.takeSeat(kGuestA, 1);
            r.takeSeat(kGuestB, 2);
        }
        switch (c.moment) {
            // In this case and the next two, the host and guest B answer under slots 0 and 2. Only
            // slot 1 is outstanding, so the departure itself has to complete the round.
            case Moment::MidFileAnswers:
                r.net.send(kHost, kAnsweredCode, SlotNumber{0}.encode());
                r.net.send(kGuestB, kWantsFileCode, SlotNumber{2}.encode());
                break;
            case Moment::MidHighlightAnswers:
                r.net.send(kHost, kHasScenarioCode, ScenarioAnswer{0, 1}.encode());
                r.net.send(kGuestB, kHasScenarioCode, ScenarioAnswer{2, 1}.encode());
                break;
            case Moment::BeforeLaunchAck:
                r.net.send(kHost, kLaunchAckCode, LaunchAck{0}.encode());
                r.net.send(kGuestB, kLaunchAckCode, LaunchAck{2}.encode());
                break;
            default:
                break;
        }
        r.net.pump();
        // Anything flowSeen() finds after this was set off by the departure.
        r.net.flows.clear();
        r.depart(leaver);
        const SetupRoom& host = r.net.room(kHost);
        switch (c.moment) {
            case Moment::Seated:
            case Moment::BeforeLaunchAck:
                // The roll call frees the leaver's seat with the left notice; guest B keeps its own.
                EXPECT_EQ(host.kinds[1], static_cast<int32_t>(SeatKind::Open));
                // Guest B took this seat as slot 2; the seat stays its own but must now name slot
                // 1.
                EXPECT_EQ(host.seats[2].netSlot, 1);
                EXPECT_EQ(host.kinds[2], static_cast<int32_t>(SeatKind::Human));
                if (c.moment == Moment::BeforeLaunchAck) {
                    EXPECT_TRUE(r.flowSeen(RoomFlow::LaunchAcknowledged, 1));
                }
                break;
            case Moment::MidJoin:
            case Moment::Queued:
                if (c.moment == Moment::Queued) {
                    EXPECT_EQ(host.joinQueueCount, 0);
                    // Ends the busy notice that the test itself sent. The mid-join case gets no
                    // such message, since there the departure must end the joiner's notice.
                    r.net.send(kHost, kNotBusyCode, {});
                    r.net.pump();
                    // Guest B's answer dates from its own join. Serving the departed guest from
                    // the queue would make it two.
                    EXPECT_EQ(r.net.sentCount(kJoinAnswerCode), 1);  // guest B's alone
                }
                for (int machine : {kHost, kGuestB}) {
                    EXPECT_EQ(r.net.room(machine).busyCounter, 0) << machine;
                    EXPECT_TRUE(r.net.room(machine).idle) << machine;
                }
                EXPECT_EQ(host.seats[4].netSlot, 1);
                break;
            case Moment::MidFileAnswers:
                EXPECT_TRUE(r.flowSeen(RoomFlow::ScenarioAnswersIn, kAnsweredCode));
                // The request was made under slot 2 and has to move down together with its player.
                EXPECT_EQ(host.slotWantsFile[1], 1);  // guest B's request, at its new slot
                break;
            case Moment::MidHighlightAnswers:
                EXPECT_TRUE(r.flowSeen(RoomFlow::ScenarioAnswersIn, kHasScenarioCode));
                EXPECT_FALSE(host.someoneLacksScenario);
                break;
        }
        r.expectRoomsAgree();
    }
}

TEST(RoomJoinAndLeave, TheConnectionRecordGivesServiceRoleNameAndHost) {
    uint8_t record[52] = {};
    record[0] = 3;
    record[2] = 0;
    // The name takes bytes 3 to 34 and leaves no room for a terminator inside its field. The
    // comparison below reads sessionName up to its first zero, so it holds only if the copy ends
    // right after 32 characters.
    std::memset(record + 3, 'n', 32);  // a name filling its whole field
    // Bytes 36 to 51 hold 1 to 16, so checking the first and last parameter shows that the block
    // is read from the right offset and to its end.
    for (int i = 0; i < 16; ++i) record[36 + i] = static_cast<uint8_t>(i + 1);
    rules::HeroRecord player = hero("Ilse");
    const SetupEntry entry = setupEntryFromRecord(record, &player, true);
    EXPECT_EQ(entry.service, 3);
    EXPECT_EQ(entry.hosting, 0);
    EXPECT_EQ(std::string(entry.sessionName), std::string(32, 'n'));
    EXPECT_EQ(entry.joinParameters[0], 1);
    EXPECT_EQ(entry.joinParameters[15], 16);
    // The entry keeps the caller's pointer and no copy, so the hero must outlive it.
    EXPECT_EQ(entry.hero, &player);
    EXPECT_EQ(entry.fromLobby, 1);
}

}  // namespace
