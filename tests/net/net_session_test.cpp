// The send function, delivery and the local one-player session.
#include "net/net_session.h"

#include "net/send_batcher.h"
#include "net_test_support.h"

namespace {

using namespace nettest;
using net::NetSession;

// Checks where a command sent through a session ends up: run on this machine, put on the link, or
// dropped. Handlers registered for the test codes log each run into handled(), which the tests
// compare with what they sent. The first fixture is a one-player session; the second joins three
// players over a fake link, where link.inbox supplies arriving packets and link.sent records
// departing ones. Arrived packets are run by pumpSession, so a test fills the inbox first and
// pumps afterwards.
class LocalSessionTest : public CommandStateTest {
protected:
    LocalSessionTest() {
        session.initNetSession(nullptr, true);
        net::registerCommandHandler(310, &logHandler<310>);
        net::registerCommandHandler(3013, &logHandler<3013>);
        net::registerCommandHandler(3021, &logHandler<3021>);
    }
    // Destination, code, payload and executeLocally vary between tests; the remaining arguments of
    // sendCommand stay fixed, with urgent off.
    void send(int32_t destination, uint16_t code, const Bytes& payload, bool executeLocally) {
        session.sendCommand(destination, code, payload.data(), static_cast<uint32_t>(payload.size()),
                            net::executeCommand, true, 0, 0, false, executeLocally);
    }
    NetSession session;
};

TEST_F(LocalSessionTest, IsAOnePlayerSessionWithThisMachineAsHost) {
    const net::NetTransport& transport = session.getTransport();
    EXPECT_TRUE(transport.localOnly());
    EXPECT_TRUE(transport.isHost());
    EXPECT_EQ(transport.providerKind(), net::kProviderLocal);
    EXPECT_EQ(session.localPlayerSlot(), 0);
    EXPECT_EQ(session.sessionPlayerCount(), 1);
    EXPECT_EQ(session.playerIdBySlot(0), 1);
    EXPECT_EQ(session.hostPlayerId(), 1);
    EXPECT_EQ(session.playerIdBySlot(1), 0);
}

TEST_F(LocalSessionTest, EveryCommandRunsExactlyOnceAtOnce) {
    // Id 1 is this machine's own player and 55 belongs to nobody in the session, yet both give one
    // run with sender 1, even when executeLocally is false.
    for (int32_t destination : {0, 1, 55}) {
        for (bool executeLocally : {false, true}) {
            handled().clear();
            send(destination, 310, {1, 2, 3, 4, 5}, executeLocally);
            const std::vector<HandledCommand> expected = {{310, {1, 2, 3, 4, 5}, 1}};
            EXPECT_EQ(handled(), expected) << "destination " << destination << " local " << executeLocally;
        }
    }
    // The runs happened inside sendCommand, without a pump; an empty queue means no later pump can
    // run them a second time.
    EXPECT_EQ(session.getTransport().queuedMessages(), 0u);
}

TEST_F(LocalSessionTest, MessageSizesFromEmptyToAFullCommand) {
    send(0, 3013, {}, true);  // a 2-byte message
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_TRUE(handled()[0].payload.empty());
    send(0, 3021, Bytes(1010, 7), true);
    ASSERT_EQ(handled().size(), 2u);
    EXPECT_EQ(handled()[1].payload, Bytes(1010, 7));
    net::registerCommandHandler(310, nullptr);
    send(0, 310, Bytes(net::kMaxPayloadBytes + 1, 1), true);  // more than a command holds: refused
    EXPECT_EQ(handled().size(), 2u);
}

TEST_F(LocalSessionTest, PumpRunsArrivedCommandsThroughTheGivenExecutor) {
    FakePeerLink link;
    session.getTransport().setPeerLink(&link);
    // The id stored beside the bytes is the packet's sender, and the handler sees it as the
    // command's sender.
    link.inbox.push_back({1, command(310, {9, 9, 9, 9, 9})});
    session.pumpSession(net::executeCommand, 0);
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_EQ(handled()[0].sender, 1);
    EXPECT_EQ(net::currentExecutor(), &net::executeCommand);
    EXPECT_EQ(session.pumps(), 1);
}

class NetworkSessionTest : public CommandStateTest {
protected:
    // self chooses which of the three players this machine plays, and so whether the session acts
    // as host or guest.
    void join(int32_t self) {
        joinThreePlayerSession(session, link, self);
        session.markGameLaunched();
        net::registerCommandHandler(310, &logHandler<310>);
    }
    void send(int32_t destination, bool executeLocally, bool urgent = false) {
        const Bytes payload = {1, 2, 3, 4, 5};
        session.sendCommand(destination, 310, payload.data(), 5, net::executeCommand, true, 0, 0, urgent,
                            executeLocally);
    }
    // Sends that are not urgent may wait to be batched, so link.sent is complete only after the
    // clock has moved on and the session has been pumped.
    void flush() {
        clock.advance(500);
        session.pumpSession(net::executeCommand, 0);
    }
    // Declared before the session and therefore destroyed after it, so the link outlives the
    // session joined to it.
    FakePeerLink link;
    NetSession session;
};

TEST_F(NetworkSessionTest, HostSendingToTheHostRunsOnceAndSendsNothing) {
    join(kHostId);
    // When the host addresses itself, executeLocally must not add a second run: both values give
    // exactly one.
    for (bool executeLocally : {false, true}) {
        handled().clear();
        send(net::kDestinationHost, executeLocally);
        flush();
        EXPECT_EQ(handled().size(), 1u) << "executeLocally " << executeLocally;
    }
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(NetworkSessionTest, GuestSendingToTheHostRunsLocallyAndReachesOnlyTheHost) {
    join(kGuestId);
    // executeLocally gives the guest its own run at once, in addition to the packet that goes to
    // the host.
    send(net::kDestinationHost, true);
    flush();
    EXPECT_EQ(handled().size(), 1u);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].playerId, kHostId);
}

TEST_F(NetworkSessionTest, SendToAllIsNotLoopedBackToTheSender) {
    join(kGuestId);
    send(net::kDestinationAll, false);
    // With executeLocally false the sender gets no run of its own, so handled() stays empty unless
    // the broadcast comes back.
    flush();
    EXPECT_TRUE(handled().empty());
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].playerId, net::kAllPlayersId);
    EXPECT_TRUE(link.sent[0].flags & net::kSendNoLoopback);
}

TEST_F(NetworkSessionTest, CommandForAPlayerWhoLeftGoesToNobody) {
    join(kHostId);
    // This first send shows that the id is reachable while it is in the player table, so the empty
    // link after the removal comes from the removal alone.
    send(kOtherGuestId, true);
    flush();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].playerId, kOtherGuestId);
    link.sent.clear();
    session.getTransport().removePlayerFromTable(session.getTransport().slotOfPlayerId(kOtherGuestId));
    handled().clear();
    send(kOtherGuestId, true);
    flush();
    EXPECT_TRUE(link.sent.empty()) << "not broadcast to everyone";
    EXPECT_EQ(handled().size(), 1u) << "still runs on the sender";
}

TEST_F(NetworkSessionTest, CommandAddressedToThisMachinesOwnIdIsDeliveredByThePumpNotSent) {
    join(kGuestId);
    send(kGuestId, false);
    // The run is already logged before flush(); the check after flush() shows that the later pump
    // does not repeat it.
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_EQ(handled()[0].sender, kGuestId);
    flush();
    EXPECT_EQ(handled().size(), 1u);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(NetworkSessionTest, UrgentSendsLeaveAloneAtOnce) {
    join(kGuestId);
    send(net::kDestinationAll, false, true);
    // No flush() comes first: the packet is on the link when send returns, and its bytes are the
    // bare command without a batch around it.
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes, command(310, {1, 2, 3, 4, 5}));
    EXPECT_EQ(link.sent[0].flags, net::kSendNoLoopback | net::kSendCoalesce | net::kSendCompleteOnProcess |
                                      net::kSendGuaranteed);
}

TEST_F(NetworkSessionTest, ReceivedBatchRunsEachItemWithTheSenderOfThePacket) {
    join(kGuestId);
    // A batch starts with its 16-bit code, low byte first (0xE8, 0x03 is 1000), then the item
    // count. Each item follows a one-byte length: here 2 code bytes and 5 payload bytes make 7, so
    // the packet is 3 + 2 * 8 = 19 bytes.
    Bytes packet = {0xE8, 0x03, 2};
    for (uint8_t value : {7, 8}) {
        const Bytes item = command(310, {value, 0, 0, 0, 0});
        packet.push_back(static_cast<uint8_t>(item.size()));
        packet.insert(packet.end(), item.begin(), item.end());
    }
    link.inbox.push_back({kOtherGuestId, packet});
    session.pumpSession(net::executeCommand, 0);
    const std::vector<HandledCommand> expected = {{310, {7, 0, 0, 0, 0}, kOtherGuestId},
                                                  {310, {8, 0, 0, 0, 0}, kOtherGuestId}};
    EXPECT_EQ(handled(), expected);
}

TEST_F(NetworkSessionTest, PlayerListIsTakenOnlyFromTheHost) {
    join(kGuestId);
    // The list payload holds eight 32-bit ids at offsets 0 to 28 and a 16-bit count at 32. Putting
    // the other guest in slot 0, where the host was, makes it visible whether the list was taken.
    Bytes list = zeros(36);
    put32(list, 0, kOtherGuestId);
    put32(list, 4, kGuestId);
    put16(list, 32, 2);
    link.inbox.push_back({kOtherGuestId, command(net::kPlayerListCode, list)});
    session.pumpSession(net::executeCommand, 0);
    EXPECT_EQ(session.playerIdBySlot(0), kHostId) << "a guest's list is ignored";
    link.inbox.push_back({kHostId, command(net::kPlayerListCode, list)});
    session.pumpSession(net::executeCommand, 0);
    EXPECT_EQ(session.playerIdBySlot(0), kOtherGuestId);
    EXPECT_EQ(session.localPlayerSlot(), 1);
    // The accepted list replaces the old one: its count is 2, so slot 2 no longer names a player.
    EXPECT_EQ(session.playerIdBySlot(2), 0);
    put16(list, 32, 9);  // more ids than a list holds
    link.inbox.push_back({kHostId, command(net::kPlayerListCode, list)});
    session.pumpSession(net::executeCommand, 0);
    EXPECT_EQ(session.playerIdBySlot(1), kGuestId);
}

// A guest hears of a newcomer from the host before the newcomer's own link comes up.
TEST_F(NetworkSessionTest, APlayerNamedBeforeItsLinkIsUpHoldsItsSlot) {
    constexpr int32_t kNewcomerId = 400;
    join(kGuestId);
    Bytes list = zeros(36);
    put32(list, 0, kHostId);
    put32(list, 4, kGuestId);
    put32(list, 8, kOtherGuestId);
    put32(list, 12, kNewcomerId);
    put16(list, 32, 4);
    link.inbox.push_back({kHostId, command(net::kPlayerListCode, list)});
    session.pumpSession(net::executeCommand, 0);
    // The list alone fills the slot. The name stays empty until the player with that id enters the
    // transport's table.
    EXPECT_EQ(session.playerIdBySlot(3), kNewcomerId);
    EXPECT_EQ(session.playerNameBySlot(3), "");
    net::NetPlayer newcomer;
    newcomer.id = kNewcomerId;
    newcomer.firstName = "Fourth";
    session.getTransport().addPlayerToTable(newcomer);
    EXPECT_EQ(session.playerNameBySlot(3), "Fourth");
    // The payload names slot 3, so the verdict depends on who sends it: the slot's holder and the
    // host pass, another guest does not. The size 4 is 2 code bytes plus these 2.
    Bytes slot3 = zeros(2);
    put16(slot3, 0, 3);
    const Bytes ready = command(512, slot3);
    EXPECT_EQ(net::checkCommand(ready.data(), 4, kNewcomerId), net::CommandVerdict::Accepted);
    EXPECT_EQ(net::checkCommand(ready.data(), 4, kHostId), net::CommandVerdict::Accepted) << "the host relays";
    EXPECT_EQ(net::checkCommand(ready.data(), 4, kOtherGuestId), net::CommandVerdict::SenderRefused);
}

// The host hands out the list with the newcomer; the newcomer's own question for the list may
// arrive while that list is still being sent, and must be answered with the new list too.
TEST_F(NetworkSessionTest, ANewcomersQuestionDuringTheHostsBroadcastGetsTheNewList) {
    // join() is not used here, so the game is not marked as launched when the newcomer arrives.
    joinThreePlayerSession(session, link, kHostId);
    // All three players are joined, but this list names only two, which leaves the third to be
    // added by the join event.
    Bytes before = zeros(36);
    put32(before, 0, kHostId);
    put32(before, 4, kGuestId);
    put16(before, 32, 2);
    session.applyPlayerList(before.data(), static_cast<uint32_t>(before.size()));
    session.pumpSession(net::executeCommand, 0);
    Bytes question = zeros(4);
    put32(question, 0, kOtherGuestId);
    // Queued before the join event, so the question is already waiting when the host starts to
    // send the new list.
    link.inbox.push_back({kOtherGuestId, command(net::kPlayerListQueryCode, question)});

    session.onSessionEvent(net::kEventPlayerJoined, nullptr, 0, kOtherGuestId);
    session.pumpSession(net::executeCommand, 0);
    int lists = 0;
    for (const SentPacket& packet : link.sent) {
        // Counts only player lists: the code's low byte must match, its high byte must be 0, and
        // the packet must hold 2 code bytes and the 36-byte payload. Offset 2 + 32 is then the low
        // byte of the count.
        if (packet.bytes.size() < 2 + 36 || packet.bytes[0] != net::kPlayerListCode || packet.bytes[1] != 0) continue;
        ++lists;
        EXPECT_EQ(packet.bytes[2 + 32], 3) << "a list sent to " << packet.playerId << " leaves the newcomer out";
    }
    EXPECT_EQ(lists, 2) << "the broadcast and the answer";
    EXPECT_EQ(session.playerIdBySlot(2), kOtherGuestId);
}

TEST_F(NetworkSessionTest, CloseRequestIsCarriedOutByTheOuterPump) {
    join(kGuestId);
    session.requestSessionClose();
    session.pumpSession(net::executeCommand, 0);  // sends what is left, schedules the reset
    // The player table survives the first pump and is emptied by the second, so closing takes two
    // pumps after the request.
    EXPECT_EQ(session.getTransport().transportPlayerCount(), 3);
    session.pumpSession(net::executeCommand, 0);
    EXPECT_EQ(session.getTransport().transportPlayerCount(), 0);
}

}  // namespace
