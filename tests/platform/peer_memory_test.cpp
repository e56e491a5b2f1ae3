// The peer network over the in-memory network: joining, ordering, loss, refusal, migration and
// termination, and what strangers can make a host do (enumeration answers, unidentified links),
// all on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/memory_network.h"
#include "platform/peer_packets.h"
#include "peer_recorder.h"

namespace {

using namespace platform;
using peertest::kApplication;
using peertest::Machine;
using peertest::numbered;

constexpr uint32_t kHostIp = 0x7F00'0001;
constexpr uint16_t kPort = 23975;

// Holds one simulated network, one manual clock and the machines on it. The peers do their work
// when a test pumps them, and pumping is also what moves time, so waits of many seconds run at
// once.
class PeerMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { setClock(&clock); }
    void TearDown() override {
        // The machines go first, while the manual clock is still installed, so nothing they do on
        // the way out runs on another clock.
        machines.clear();
        setClock(nullptr);
    }

    Machine& add() {
        const uint32_t ip = kHostIp + static_cast<uint32_t>(machines.size());
        machines.push_back(std::make_unique<Machine>(network.makeWire(ip)));
        // The reference stays valid when more machines are added: the vector moves its pointers,
        // not the machines they own.
        return *machines.back();
    }

    // Advances time in 5 ms steps, pumping every machine, until done() or the step limit.
    template <typename Done>
    bool pumpUntil(Done done, int steps = 2000) {
        // The default of 2000 steps is ten simulated seconds. The condition is asked only after a
        // step, so even one that already holds costs 5 ms.
        for (int i = 0; i < steps; ++i) {
            clock.advance(5);
            for (auto& machine : machines) machine->peer.doWork(0);
            if (done()) return true;
        }
        return false;
    }
    void pump(int steps) {
        // The condition never holds, so exactly this many steps run: pump(100) is 500 ms.
        pumpUntil([] { return false; }, steps);
    }

    // Must be the first machine added in a test, since join() connects to kHostIp and only the
    // first one gets that address.
    Machine& hostMachine(uint32_t maxPlayers = 8) {
        Machine& host = add();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(host.peer.host({kApplication, maxPlayers, "Skirmish", kPort}), PeerResult::Ok);
        return host;
    }

    PeerResult join(Machine& guest) {
        // This only checks that the attempt has started; the host's verdict comes through the
        // event waited for next.
        EXPECT_EQ(guest.peer.connect({kHostIp, kPort}, kApplication, false), PeerResult::Ok);
        EXPECT_TRUE(pumpUntil([&] { return !guest.events.connects.empty(); }));
        // Failed stands in when no verdict came within the limit, so back() is not called on an
        // empty list.
        return guest.events.connects.empty() ? PeerResult::Failed : guest.events.connects.back();
    }

    // Every machine sees every other machine's player.
    bool meshComplete() const {
        // First, what each machine was told through its events must agree with its peer's own
        // list.
        for (const auto& machine : machines)
            if (machine->peer.inSession() && machine->events.livePlayers().size() != machine->peer.players().size())
                return false;
        // Then each list must be as long as the number of machines in the session. Without this, a
        // second machine that has not yet heard of the third would pass with a consistent but
        // short list of 2. Machines outside the session are skipped, so the check still works
        // after a host has left.
        size_t expected = 0;
        for (const auto& machine : machines) expected += machine->peer.inSession() ? 1 : 0;
        for (const auto& machine : machines)
            if (machine->peer.inSession() && machine->peer.players().size() != expected) return false;
        return true;
    }

    // What has reached a bare wire (one that plays a stranger) since the last call.
    static std::vector<WireEvent> arrived(PeerWire& wire) {
        // Polling hands the events over, so a second call returns only what came in between; a
        // caller that needs two things from one batch must keep the vector.
        std::vector<WireEvent> events;
        wire.poll(events, 0);
        return events;
    }
    static size_t enumAnswers(const std::vector<WireEvent>& events) {
        // Counts only datagrams that decode as an answer, so link events and other traffic do not
        // disturb the totals.
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const WireEvent& e) {
            return e.kind == WireEvent::Kind::Datagram && decodeEnumAnswer(e.bytes);
        }));
    }

    ManualClock clock{1000};
    MemoryNetwork network{7};
    // Declared after the clock and the network, so the machines are destroyed before either of
    // them.
    std::vector<std::unique_ptr<Machine>> machines;
};

TEST_F(PeerMemoryTest, ThreePeersAgreeOnPlayerOrderHostAndInformation) {
    Machine& host = hostMachine();
    // 512 bytes is the largest information accepted; the end of the test shows 513 being refused.
    const std::vector<uint8_t> hostInfo(512, 0x41);
    ASSERT_EQ(host.peer.setPeerInfo(hostInfo), PeerResult::Ok);
    Machine& second = add();
    Machine& third = add();
    // Set before joining, so the information has to travel with the join and needs no later change
    // notice.
    ASSERT_EQ(second.peer.setPeerInfo(std::vector<uint8_t>{'B'}), PeerResult::Ok);
    ASSERT_EQ(join(second), PeerResult::Ok);
    ASSERT_EQ(join(third), PeerResult::Ok);
    // A successful join speaks only for the joiner; the others may still be learning of it, so the
    // comparison waits for the whole mesh.
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));

    const std::vector<PeerPlayerId> order = host.peer.players();
    ASSERT_EQ(order.size(), 3u);
    for (const auto& machine : machines) {
        EXPECT_EQ(machine->peer.players(), order);
        EXPECT_EQ(machine->events.livePlayers().size(), 3u);
        EXPECT_EQ(machine->peer.hostPlayerId(), order[0]);
        // 0 is what localPlayerId gives outside a session, so no player may have it, and 1 is kept
        // out as well.
        for (PeerPlayerId id : order) EXPECT_GT(id, 1u);
        // Exactly one local player, and the host flag only on the host.
        int local = 0;
        for (const auto& info : machine->events.created) {
            local += info.local ? 1 : 0;
            EXPECT_EQ(info.host, info.id == order[0]);
        }
        EXPECT_EQ(local, 1);
        std::vector<uint8_t> data;
        ASSERT_EQ(machine->peer.getPeerInfo(order[0], data), PeerResult::Ok);
        EXPECT_EQ(data, hostInfo);
        ASSERT_EQ(machine->peer.getPeerInfo(order[1], data), PeerResult::Ok);
        EXPECT_EQ(data, std::vector<uint8_t>{'B'});
    }
    // A joiner is told of the players in join order, itself last.
    const auto& told = third.events.created;
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].id, order[0]);
    EXPECT_EQ(told[2].id, order[2]);
    EXPECT_TRUE(told[2].local);

    // Changed information reaches everyone, with the changer's id.
    ASSERT_EQ(third.peer.setPeerInfo(std::vector<uint8_t>{'C', 'C'}), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !second.events.infoChanged.empty(); }));
    // Only the last entry is compared on the host, so earlier notices there do not matter; the
    // second and the third must have had exactly this one.
    EXPECT_EQ(host.events.infoChanged.back(), order[2]);
    EXPECT_EQ(second.events.infoChanged, std::vector<PeerPlayerId>{order[2]});
    EXPECT_EQ(third.events.infoChanged, std::vector<PeerPlayerId>{order[2]});
    std::vector<uint8_t> data;
    ASSERT_EQ(second.peer.getPeerInfo(order[2], data), PeerResult::Ok);
    EXPECT_EQ(data, (std::vector<uint8_t>{'C', 'C'}));
    EXPECT_EQ(host.peer.setPeerInfo(std::vector<uint8_t>(513, 0)), PeerResult::InvalidArgument);
}

TEST_F(PeerMemoryTest, GuaranteedMessagesArriveInOrderDespiteLossAndReordering) {
    Machine& host = hostMachine();
    Machine& guest = add();
    ASSERT_EQ(join(guest), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    // Set only after the mesh is complete, so the loss and reordering fall on the messages and not
    // on the joining.
    network.setConditions({.lossPercent = 30, .reorderPercent = 30, .minDelayMs = 2, .maxDelayMs = 30});

    constexpr uint32_t kCount = 200;
    // Two streams are mixed on one link: 0 to 199 guaranteed, and 100000 to 100199 without a
    // guarantee. The number alone later tells which stream a message belongs to.
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(guest.peer.sendTo(kPeerAllPlayers, numbered(i), kPeerSendGuaranteed | kPeerSendNoLoopback), PeerResult::Ok);
        ASSERT_EQ(guest.peer.sendTo(host.peer.localPlayerId(), numbered(100000 + i), 0), PeerResult::Ok);
        // One step after every tenth pair, so traffic is in flight while more is being sent.
        if (i % 10 == 0) pump(1);
    }
    ASSERT_TRUE(pumpUntil([&] {
        // Counts the guaranteed stream by the third byte of the number: it is 0 for anything below
        // 65536, while 100000 is 0x0186A0 and has 1 there.
        return std::count_if(host.events.received.begin(), host.events.received.end(),
                             [](const auto& r) { return r.second[2] == 0; }) == kCount;
    }));
    pump(100);  // late unreliable packets too
    std::vector<uint32_t> guaranteed;
    size_t unreliable = 0;
    for (const auto& [sender, bytes] : host.events.received) {
        EXPECT_EQ(sender, guest.peer.localPlayerId());
        // Puts the number together again from its bytes, lowest first.
        const uint32_t n = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
        if (n >= 100000) ++unreliable;
        else guaranteed.push_back(n);
    }
    ASSERT_EQ(guaranteed.size(), kCount);
    // With the count already equal to 200, this rules out gaps, duplicates and swaps at once.
    for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(guaranteed[i], i);
    EXPECT_LT(unreliable, kCount);  // only the non-guaranteed ones are lost
    // With 30 percent lost about 140 of 200 should arrive; the bound of 66 leaves wide room for
    // chance while still showing that most loss is not total.
    EXPECT_GT(unreliable, kCount / 3);
    EXPECT_GT(network.packetsLost(), 0u);
    EXPECT_TRUE(guest.events.received.empty());  // no loopback
}

TEST_F(PeerMemoryTest, SendsGoToOnePlayerOrAllAndLoopBackWhenAsked) {
    Machine& host = hostMachine();
    Machine& second = add();
    Machine& third = add();
    ASSERT_EQ(join(second), PeerResult::Ok);
    ASSERT_EQ(join(third), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    const PeerPlayerId thirdId = third.peer.localPlayerId();
    ASSERT_EQ(second.peer.sendTo(thirdId, numbered(1), kPeerSendGuaranteed), PeerResult::Ok);
    ASSERT_EQ(host.peer.sendTo(kPeerAllPlayers, numbered(2), kPeerSendGuaranteed), PeerResult::Ok);
    // No player has this id, so the call itself refuses it and nothing is sent; the same goes for
    // the empty message below.
    EXPECT_EQ(host.peer.sendTo(0x7777, numbered(3), kPeerSendGuaranteed), PeerResult::InvalidPlayer);
    EXPECT_EQ(host.peer.sendTo(kPeerAllPlayers, {}, kPeerSendGuaranteed), PeerResult::InvalidArgument);
    // The third hears from the second and from the host, the second only from the host.
    ASSERT_TRUE(pumpUntil([&] { return third.events.received.size() == 2 && second.events.received.size() == 1; }));
    // Another 100 ms, so that a stray copy or a message to the wrong player would show in the
    // exact counts below.
    pump(20);
    ASSERT_EQ(host.events.received.size(), 1u);  // its own send to all, looped back
    EXPECT_EQ(host.events.received[0].first, host.peer.localPlayerId());
    EXPECT_EQ(second.events.received[0].first, host.peer.localPlayerId());
    EXPECT_EQ(third.events.received.size(), 2u);
}

TEST_F(PeerMemoryTest, NinthJoinerIsRefusedWhenTheMaximumIsEight) {
    Machine& host = hostMachine(8);
    // Seven joiners and the host make eight, which fills the session.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(join(add()), PeerResult::Ok) << i;
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    Machine& ninth = add();
    EXPECT_EQ(join(ninth), PeerResult::SessionFull);
    EXPECT_FALSE(ninth.peer.inSession());
    EXPECT_TRUE(ninth.events.created.empty());
    pump(50);
    EXPECT_EQ(host.peer.players().size(), 8u);
    // Leaves out the last machine, the refused ninth; writing i + 1 < size() avoids subtracting
    // from an unsigned size.
    for (size_t i = 0; i + 1 < machines.size(); ++i) EXPECT_EQ(machines[i]->events.livePlayers().size(), 8u);
}

TEST_F(PeerMemoryTest, JoinIsRefusedForAnotherApplicationOrANonHost) {
    hostMachine();
    Machine& guest = add();
    ASSERT_EQ(join(guest), PeerResult::Ok);
    Machine& stranger = add();
    PeerIdentity other = kApplication;
    // Flips a single bit of the identity, so a near match must be refused too.
    other[0] ^= 1;
    ASSERT_EQ(stranger.peer.connect({kHostIp, kPort}, other, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !stranger.events.connects.empty(); }));
    EXPECT_EQ(stranger.events.connects[0], PeerResult::WrongApplication);
    Machine& late = add();
    // The guest's own address and port: it is in the session and can be reached, but only the host
    // takes in players.
    ASSERT_EQ(late.peer.connect({kHostIp + 1, guest.peer.sessionPort()}, kApplication, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !late.events.connects.empty(); }));
    EXPECT_EQ(late.events.connects[0], PeerResult::NotHost);
    Machine& lost = add();
    ASSERT_EQ(lost.peer.connect({0x7F00'00FE, kPort}, kApplication, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !lost.events.connects.empty(); }));
    EXPECT_EQ(lost.events.connects[0], PeerResult::NoHost);
}

TEST_F(PeerMemoryTest, HostLeavingMakesTheEarliestJoinedPlayerHostEverywhere) {
    Machine& host = hostMachine();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(join(add()), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    // Copied before the close, as the checks below compare the survivors with the order that held
    // while the host was still in.
    const std::vector<PeerPlayerId> order = host.peer.players();
    const PeerPlayerId oldHost = order[0];
    host.peer.close();
    ASSERT_TRUE(pumpUntil([&] {
        // Starts at 1 because machine 0 is the host that left.
        for (size_t i = 1; i < machines.size(); ++i)
            if (machines[i]->events.migrations.empty()) return false;
        return true;
    }));
    for (size_t i = 1; i < machines.size(); ++i) {
        const Machine& machine = *machines[i];
        ASSERT_EQ(machine.events.migrations.size(), 1u);
        EXPECT_EQ(machine.events.migrations[0], order[1]);
        EXPECT_EQ(machine.peer.hostPlayerId(), order[1]);
        EXPECT_EQ(machine.events.destroyed, std::vector<PeerPlayerId>{oldHost});
        EXPECT_EQ(machine.peer.isHost(), i == 1);
        // Only the old host is gone from the list; the survivors keep their ids and their order,
        // and that is what lets each of them work out the same heir.
        EXPECT_EQ(machine.peer.players(), std::vector<PeerPlayerId>(order.begin() + 1, order.end()));
    }
    // The new host takes in a newcomer and announces it; ids stay unique.
    Machine& newcomer = add();
    // Connects by hand, since join() goes to the old host's address; machine 1 is now the host and
    // listens on its own port.
    ASSERT_EQ(newcomer.peer.connect({kHostIp + 1, machines[1]->peer.sessionPort()}, kApplication, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !newcomer.events.connects.empty(); }));
    ASSERT_EQ(newcomer.events.connects[0], PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    const std::vector<PeerPlayerId> now = newcomer.peer.players();
    // Three survivors and the newcomer.
    ASSERT_EQ(now.size(), 4u);
    // order still holds the departed host's id, so this also shows that the new host does not hand
    // that id out again.
    EXPECT_EQ(std::find(order.begin(), order.end(), now.back()), order.end());
    for (size_t i = 1; i < machines.size(); ++i) EXPECT_EQ(machines[i]->peer.players(), now);
}

TEST_F(PeerMemoryTest, CutLinkDestroysThePlayerOnBothSides) {
    hostMachine();
    Machine& second = add();
    Machine& third = add();
    ASSERT_EQ(join(second), PeerResult::Ok);
    ASSERT_EQ(join(third), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    // Cuts only the link between the second and the third; both keep theirs to the host, yet each
    // must report the other as destroyed.
    network.cutLinks(kHostIp + 1, kHostIp + 2);
    ASSERT_TRUE(pumpUntil([&] { return !second.events.destroyed.empty() && !third.events.destroyed.empty(); }));
    EXPECT_EQ(second.events.destroyed[0], third.peer.localPlayerId());
    EXPECT_EQ(third.events.destroyed[0], second.peer.localPlayerId());
}

TEST_F(PeerMemoryTest, TerminationEndsTheSessionForEveryone) {
    Machine& host = hostMachine();
    Machine& guest = add();
    ASSERT_EQ(join(guest), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete(); }));
    // Tried first by the guest, to show that only the host may end the session and that the
    // refused call leaves it running.
    EXPECT_EQ(guest.peer.terminateSession(), PeerResult::NotHost);
    ASSERT_EQ(host.peer.terminateSession(), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return host.events.terminated == 1 && guest.events.terminated == 1; }));
    for (const auto& machine : machines) {
        EXPECT_FALSE(machine->peer.inSession());
        EXPECT_TRUE(machine->events.livePlayers().empty());
        EXPECT_EQ(machine->peer.sendTo(kPeerAllPlayers, numbered(1), kPeerSendGuaranteed), PeerResult::Failed);
    }
    // After closing, the peer can host again.
    host.peer.close();
    // Closing also undoes the initialisation, so the peer must be given its event receiver again
    // before it can host.
    ASSERT_EQ(host.peer.initialise(host.events), PeerResult::Ok);
    EXPECT_EQ(host.peer.host({kApplication, 4, "Again", kPort}), PeerResult::Ok);
}

TEST_F(PeerMemoryTest, EnumerationRepeatsUntilCancelledAndReportsTheSession) {
    Machine& host = hostMachine(6);
    Machine& seeker = add();
    EXPECT_EQ(seeker.peer.enumerateHosts({kApplication, "", kPort, 100}), PeerResult::Ok);  // the local subnet
    // Three finds from one call show that the query is repeated without being asked for again.
    ASSERT_TRUE(pumpUntil([&] { return seeker.events.found.size() >= 3; }));
    const PeerFoundHost& found = seeker.events.found[0];
    EXPECT_EQ(found.sessionName, "Skirmish");
    EXPECT_EQ(found.maxPlayers, 6u);
    EXPECT_EQ(found.currentPlayers, 1u);
    EXPECT_EQ(found.hostAddress, (PeerAddress{kHostIp, kPort}));
    EXPECT_EQ(seeker.events.found[2].instance, found.instance);
    seeker.peer.cancelEnumeration();
    // 50 ms for answers already on their way; the count is taken only then, and the 500 ms that
    // follow must add nothing.
    pump(10);
    const size_t count = seeker.events.found.size();
    pump(100);
    EXPECT_EQ(seeker.events.found.size(), count);
    // Connect to what was found.
    ASSERT_EQ(seeker.peer.connect(found.hostAddress, kApplication, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil([&] { return meshComplete() && host.peer.players().size() == 2; }));
    // Another application's enumeration finds nothing; an unknown name fails at once.
    Machine& other = add();
    PeerIdentity application = kApplication;
    // Flips one bit in the sixteenth byte, so a comparison that looked only at the start of the
    // identity would fail here.
    application[15] ^= 0x80;
    ASSERT_EQ(other.peer.enumerateHosts({application, "127.0.0.1", kPort, 50}), PeerResult::Ok);
    // Silence cannot be waited for with a condition, so the test lets 500 ms pass and then checks
    // that nothing was found.
    pump(100);
    EXPECT_TRUE(other.events.found.empty());
    other.peer.cancelEnumeration();
    // The failure comes back from the call itself, without any pumping.
    EXPECT_EQ(other.peer.enumerateHosts({kApplication, "no.such.host", kPort, 50}), PeerResult::NoHost);
}

TEST_F(PeerMemoryTest, ProvidersAndCallsOutsideASession) {
    Machine& machine = add();
    EXPECT_TRUE(machine.peer.providerAvailable(PeerProvider::TcpIp));
    EXPECT_FALSE(machine.peer.providerAvailable(PeerProvider::Ipx));
    EXPECT_FALSE(machine.peer.providerAvailable(PeerProvider::Modem));
    EXPECT_EQ(machine.peer.host({kApplication, 8, "x", kPort, PeerProvider::Ipx}), PeerResult::Unavailable);
    EXPECT_EQ(machine.peer.sendTo(kPeerAllPlayers, numbered(1), 0), PeerResult::Failed);
    EXPECT_EQ(machine.peer.localPlayerId(), 0u);
    // A bare peer that was never initialised: it refuses to host with its own result code and
    // reports even TCP/IP as unavailable.
    Peer closed(network.makeWire(0x7F00'0050));
    EXPECT_EQ(closed.host({kApplication, 8, "x", kPort}), PeerResult::NotInitialised);
    EXPECT_FALSE(closed.providerAvailable(PeerProvider::TcpIp));
}

TEST_F(PeerMemoryTest, CancelledConnectReportsCancelledAndLeavesThePeerFree) {
    hostMachine();
    Machine& guest = add();
    // 50 ms each way against 5 ms a step, so the join cannot finish before it is cancelled.
    network.setConditions({.minDelayMs = 50, .maxDelayMs = 50});
    ASSERT_EQ(guest.peer.connect({kHostIp, kPort}, kApplication, false), PeerResult::Ok);
    // A peer runs one connection attempt at a time; the second call is refused and leaves the
    // first in progress.
    EXPECT_EQ(guest.peer.connect({kHostIp, kPort}, kApplication, false), PeerResult::Busy);
    guest.peer.cancelAll();
    pump(1);
    ASSERT_EQ(guest.events.connects.size(), 1u);
    EXPECT_EQ(guest.events.connects[0], PeerResult::Cancelled);
    // 500 ms is ample for packets sent before the cancel to land; they must neither create players
    // on the guest nor leave one on the host.
    pump(100);
    EXPECT_TRUE(guest.events.created.empty());
    EXPECT_EQ(machines[0]->peer.players().size(), 1u);
}

TEST_F(PeerMemoryTest, TheHostAnswersOnlyWellFormedQueriesAndAFewASecondFromEachAddress) {
    hostMachine();
    std::unique_ptr<PeerWire> asker = network.makeWire(0x0A00'0009);
    std::unique_ptr<PeerWire> other = network.makeWire(0x0A00'000A);
    ASSERT_TRUE(asker->openEnumeration() && other->openEnumeration());
    const PeerAddress host{kHostIp, kPort};
    const std::vector<uint8_t> query = encodeEnumQuery({kApplication, 1});
    PeerIdentity otherApplication = kApplication;
    otherApplication[0] ^= 1;
    std::vector<uint8_t> longer = query;
    // One extra byte; the list below also has a query one byte short, so the length must match
    // exactly.
    longer.push_back(0);
    std::vector<uint8_t> otherVersion = query;
    otherVersion[4] = 2;
    const std::vector<std::vector<uint8_t>> refused = {
        encodeEnumQuery({otherApplication, 1}), {query.begin(), query.end() - 1}, longer, otherVersion};
    for (const auto& bytes : refused) asker->sendDatagram(host, bytes);
    // 100 ms is enough for a query and its answer, so finding none means that the host kept
    // silent.
    pump(20);
    EXPECT_EQ(enumAnswers(arrived(*asker)), 0u) << "malformed or foreign queries";

    // A flood from one address within a second gets a few answers; another address is answered
    // all the same, and the flooding address again in the next second.
    for (int i = 0; i < 100; ++i) asker->sendDatagram(host, query);
    other->sendDatagram(host, query);
    pump(20);
    // The refused queries came only 100 ms earlier and have not used up the allowance: four
    // answers are still given. The other address has an allowance of its own.
    EXPECT_EQ(enumAnswers(arrived(*asker)), 4u);
    EXPECT_EQ(enumAnswers(arrived(*other)), 1u);
    // Moves time without pumping, so the next flood starts in a fresh second.
    clock.advance(1000);
    for (int i = 0; i < 100; ++i) asker->sendDatagram(host, query);
    pump(20);
    EXPECT_EQ(enumAnswers(arrived(*asker)), 4u);
}

// A stranger that learnt the session's identity from an enumeration answer links to the host and
// presents a made-up player: the host holds what it sends only within limits, then drops it.
TEST_F(PeerMemoryTest, AnUnidentifiedLinkHoldsLittleAndIsDroppedWhenItSendsMore) {
    Machine& host = hostMachine();
    // One load and its ceiling: each row sends more than mostHeld in total, so a host that kept
    // everything would fail.
    struct Case {
        const char* what;
        size_t links;
        size_t packets;  // per link
        size_t bytes;    // per packet
        size_t mostHeld;
    };
    // The rows reach different limits. 300 packets of 100 bytes are 30000, but only 64 of them may
    // be held, 6400. Twenty of the largest stop at two. Eight links with two packets of 60000 send
    // 960000 together against 524288 for all links, though each link sends little.
    const Case cases[] = {
        {"many small packets", 1, 300, 100, 64 * 100},
        {"a few of the largest", 1, 20, kPeerPacketLimit, 2 * kPeerPacketLimit},
        {"several links together", 8, 2, 60000, 512 * 1024},
    };
    uint32_t ip = 0x0A00'0020;
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<PeerWire>> strangers;
        std::vector<LinkId> links;
        for (size_t i = 0; i < c.links; ++i) {
            strangers.push_back(network.makeWire(ip++));
            PeerWire& wire = *strangers.back();
            ASSERT_TRUE(wire.open(0) && wire.openEnumeration());
            wire.sendDatagram({kHostIp, kPort}, encodeEnumQuery({kApplication, 1}));
            links.push_back(wire.connect({kHostIp, kPort}));
        }
        // The strangers ask about the same session, so an answer to one of them serves for all.
        std::optional<PeerIdentity> instance;
        pump(10);
        for (auto& wire : strangers)
            for (const WireEvent& event : arrived(*wire))
                if (std::optional<EnumAnswer> answer = decodeEnumAnswer(event.bytes)) instance = answer->instance;
        ASSERT_TRUE(instance) << c.what;
        size_t mostHeld = 0;
        std::vector<bool> dropped(c.links, false);
        // Each link presents a different made-up player id, 0x00040000 plus its index, so that the
        // links do not clash with one another.
        for (size_t i = 0; i < c.links; ++i)
            strangers[i]->send(links[i], encodeMeshHello({*instance, 0x0004'0000 + static_cast<uint32_t>(i), 7}), true);
        // Goes round the links one packet at a time, with 10 ms in between, and samples after each
        // round: the amount held falls when a link is dropped, so a look at the end would miss the
        // peak.
        for (size_t packet = 0; packet < c.packets; ++packet) {
            for (size_t i = 0; i < c.links; ++i)
                strangers[i]->send(links[i], encodeData(std::vector<uint8_t>(c.bytes - 1, 0x55)), true);
            pump(2);
            mostHeld = std::max(mostHeld, host.peer.heldForUnidentifiedLinks());
            for (size_t i = 0; i < c.links; ++i)
                for (const WireEvent& event : arrived(*strangers[i]))
                    if (event.kind == WireEvent::Kind::Disconnected) dropped[i] = true;
        }
        EXPECT_LE(mostHeld, c.mostHeld) << c.what;
        // Without this lower bound a host that never held a byte would also pass the ceiling.
        EXPECT_GT(mostHeld, 0u) << c.what;
        // One dropped link is enough: with several links the common limit need not cost each of
        // them its connection.
        EXPECT_TRUE(std::find(dropped.begin(), dropped.end(), true) != dropped.end()) << c.what << ": dropped";
        // 2100 steps of 5 ms are 10.5 seconds, which also clears links that stayed within their
        // limits but never became players. Each row therefore starts with nothing held.
        pump(2100);  // ten seconds: every unidentified link is gone
        EXPECT_EQ(host.peer.heldForUnidentifiedLinks(), 0u) << c.what;
        EXPECT_EQ(host.peer.players().size(), 1u) << c.what;
    }
}

}  // namespace
