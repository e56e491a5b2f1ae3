// The peer network over ENet on 127.0.0.1: enumeration by name, joining, ordering, migration,
// termination, a synchronous connect and a stranger's flood. Every wait is bounded by a few
// seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "platform/peer_network.h"
#include "platform/peer_packets.h"
#include "peer_recorder.h"

namespace {

using namespace platform;
using peertest::kApplication;
using peertest::Machine;
using peertest::numbered;

// Bounds each pumpUntil call and also the host's own thread in the synchronous test, so a broken
// connection fails a test instead of hanging it.
constexpr auto kLimit = std::chrono::seconds(5);

// Pumps every machine until done() or the time limit.
template <typename Done>
bool pumpUntil(std::vector<Machine*> machines, Done done) {
    // Real sockets need real time, so this uses the steady clock and not the replaceable platform
    // clock.
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < end) {
        // All machines are pumped in turn on this one thread before done() is asked, so a
        // condition may look at several of them without locking.
        for (Machine* machine : machines) machine->peer.doWork(10);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(PeerEnetTest, ThreePeersEnumerateJoinAgreeAndSurviveTheHostLeaving) {
    Machine host(makeEnetWire());
    Machine second(makeEnetWire());
    Machine third(makeEnetWire());
    std::vector<Machine*> all = {&host, &second, &third};
    // The last field asks for port 0, which leaves the choice to the system; the port in use is
    // read back afterwards and handed to the others.
    ASSERT_EQ(host.peer.host({kApplication, 8, "Loopback game", 0}), PeerResult::Ok);
    const uint16_t port = host.peer.sessionPort();
    ASSERT_NE(port, 0);

    // Enumerate by name (dotted and "localhost"), then join what was found.
    ASSERT_EQ(second.peer.enumerateHosts({kApplication, "127.0.0.1", port, 50}), PeerResult::Ok);
    ASSERT_EQ(third.peer.enumerateHosts({kApplication, "localhost", port, 50}), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil(all, [&] { return !second.events.found.empty() && !third.events.found.empty(); }));
    const PeerFoundHost found = second.events.found[0];
    EXPECT_EQ(found.sessionName, "Loopback game");
    EXPECT_EQ(found.maxPlayers, 8u);
    EXPECT_EQ(found.currentPlayers, 1u);
    EXPECT_EQ(found.hostAddress, (PeerAddress{kLoopbackIpv4, port}));
    // Equal instances show that the dotted address and the name led to the same session.
    EXPECT_EQ(third.events.found[0].instance, found.instance);
    second.peer.cancelEnumeration();
    third.peer.cancelEnumeration();

    // With false the call only starts the connection; the outcome arrives later as an event, hence
    // the wait on events.connects.
    ASSERT_EQ(second.peer.connect(found.hostAddress, kApplication, false), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil(all, [&] { return !second.events.connects.empty(); }));
    ASSERT_EQ(second.events.connects[0], PeerResult::Ok);
    ASSERT_EQ(third.peer.connect(found.hostAddress, kApplication, false), PeerResult::Ok);
    // The third's own connect result is not enough: the second must also have learnt of the
    // newcomer, so the wait is for three live players on every machine.
    ASSERT_TRUE(pumpUntil(all, [&] {
        for (Machine* m : all)
            if (m->events.livePlayers().size() != 3) return false;
        return true;
    }));
    // Players are listed in join order with the host first, which is why order[0] is the host here
    // and order[1] becomes the heir further down.
    const std::vector<PeerPlayerId> order = host.peer.players();
    for (Machine* m : all) {
        EXPECT_EQ(m->peer.players(), order);
        EXPECT_EQ(m->peer.hostPlayerId(), order[0]);
    }

    // Guaranteed messages from every player reach every other in order, with the sender's id.
    constexpr uint32_t kCount = 50;
    for (uint32_t i = 0; i < kCount; ++i)
        for (Machine* m : all) ASSERT_EQ(m->peer.sendTo(kPeerAllPlayers, numbered(i), kPeerSendGuaranteed | kPeerSendNoLoopback), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil(all, [&] {
        // Loopback is off, so each machine hears from the two others only: 2 * 50 = 100 messages.
        for (Machine* m : all)
            if (m->events.received.size() != 2 * kCount) return false;
        return true;
    }));
    for (Machine* m : all) {
        // Order is promised per sender, not between senders, so each sender has its own counter,
        // which the map starts at 0.
        std::map<PeerPlayerId, uint32_t> next;
        for (const auto& [sender, bytes] : m->events.received) {
            EXPECT_NE(sender, m->peer.localPlayerId());
            // The first byte is enough to tell the messages apart, as the numbers stop at 49.
            EXPECT_EQ(bytes[0], next[sender]++);
        }
    }

    // The host leaves: both others name the earliest-joined remaining player.
    host.peer.close();
    // The closed host is taken out of the list, so from here only the two remaining machines are
    // pumped.
    all = {&second, &third};
    ASSERT_TRUE(pumpUntil(all, [&] { return !second.events.migrations.empty() && !third.events.migrations.empty(); }));
    // Both must name the same heir on their own, and exactly once: order[1] is the second machine,
    // which joined before the third.
    EXPECT_EQ(second.events.migrations, std::vector<PeerPlayerId>{order[1]});
    EXPECT_EQ(third.events.migrations, std::vector<PeerPlayerId>{order[1]});
    EXPECT_TRUE(second.peer.isHost());

    // The new host ends the session for everyone.
    ASSERT_EQ(second.peer.terminateSession(), PeerResult::Ok);
    ASSERT_TRUE(pumpUntil(all, [&] { return second.events.terminated == 1 && third.events.terminated == 1; }));
    EXPECT_FALSE(third.peer.inSession());
}

TEST(PeerEnetTest, SynchronousConnectWhileTheHostPumpsOnItsOwnThread) {
    Machine host(makeEnetWire());
    ASSERT_EQ(host.peer.host({kApplication, 2, "Pair", 0}), PeerResult::Ok);
    const uint16_t port = host.peer.sessionPort();
    std::atomic<bool> stop{false};
    // A synchronous connect blocks its caller until the outcome is known, so the host has to be
    // pumped from another thread for the handshake to get anywhere.
    std::thread hostThread([&] {
        // The thread also ends by itself at the limit, so the join below cannot wait for ever.
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (!stop && std::chrono::steady_clock::now() < end) {
            host.peer.doWork(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Machine guest(makeEnetWire());
    const PeerResult joined = guest.peer.connect({kLoopbackIpv4, port}, kApplication, true, 3000);
    Machine third(makeEnetWire());
    const PeerResult refused = third.peer.connect({kLoopbackIpv4, port}, kApplication, true, 3000);
    stop = true;
    // Joined before host.peer is read below, so that two threads never use the host at the same
    // time.
    hostThread.join();
    EXPECT_EQ(joined, PeerResult::Ok);
    EXPECT_EQ(refused, PeerResult::SessionFull);  // the maximum is 2
    EXPECT_EQ(host.peer.players().size(), 2u);
    guest.peer.doWork(0);
    EXPECT_EQ(guest.events.connects, std::vector<PeerResult>{PeerResult::Ok});
    // The guest is told of two players, the host and itself.
    EXPECT_EQ(guest.events.created.size(), 2u);
}

// A stranger that learnt the session's identity from an enumeration answer, linked to the host
// and presented a made-up player.
struct Stranger {
    // Asks for the session's identity and opens the link in one go; both answers are collected
    // later by poll(). If the wire cannot be opened nothing is sent, and the waits on instance and
    // connected then fail.
    explicit Stranger(PeerAddress hostAt) : wire(makeEnetWire(size_t{1} << 20)), at(hostAt) {
        if (!wire->open(0) || !wire->openEnumeration()) return;
        wire->sendDatagram(at, encodeEnumQuery({kApplication, 1}));
        link = wire->connect(at);
    }
    void poll() {
        std::vector<WireEvent> events;
        wire->poll(events, 0);
        for (const WireEvent& event : events) {
            // Decoding is tried on whatever arrives, and bytes that are not an enumeration answer
            // leave instance as it was.
            if (std::optional<EnumAnswer> answer = decodeEnumAnswer(event.bytes)) instance = answer->instance;
            // Both flags stay set once raised, so a connection or a drop noticed in one poll is
            // still visible to later checks.
            connected = connected || event.kind == WireEvent::Kind::Connected;
            dropped = dropped || event.kind == WireEvent::Kind::Disconnected;
        }
    }
    // Dereferences instance, so it may be called only after an answer has come in; the tests wait
    // for that first.
    void sayHello() { wire->send(link, encodeMeshHello({*instance, 0x0004'0000, 7}), true); }

    std::unique_ptr<PeerWire> wire;  // sends packets up to 1 MiB
    PeerAddress at;
    LinkId link = 0;
    std::optional<PeerIdentity> instance;
    bool connected = false;
    bool dropped = false;
};

// Strangers flood the host: packets above the largest link packet never reach the peer, and the
// largest ones are held only up to the link's limit before the link is dropped.
TEST(PeerEnetTest, AStrangersFloodKeepsWhatTheHostHoldsBounded) {
    Machine host(makeEnetWire());
    ASSERT_EQ(host.peer.host({kApplication, 8, "Loopback game", 0}), PeerResult::Ok);
    const PeerAddress at{kLoopbackIpv4, host.peer.sessionPort()};
    size_t mostHeld = 0;
    // Only the host is a full machine to pump; the stranger is polled inside the condition. The
    // held amount is sampled on every round because it falls again once the link is dropped, and
    // mostHeld keeps the peak over both strangers.
    const auto pumpWith = [&](Stranger& stranger, auto done) {
        return pumpUntil({&host}, [&] {
            stranger.poll();
            mostHeld = std::max(mostHeld, host.peer.heldForUnidentifiedLinks());
            return done();
        });
    };

    Stranger huge(at);
    ASSERT_TRUE(pumpWith(huge, [&] { return huge.instance && huge.connected; }));
    huge.sayHello();
    for (int i = 0; i < 16; ++i) huge.wire->send(huge.link, std::vector<uint8_t>(size_t{1} << 20, 7), false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The result is ignored: the condition is only that 1.5 seconds have passed, well inside the
    // five-second limit, giving the packets time to arrive.
    pumpWith(huge, [&] { return std::chrono::steady_clock::now() > end; });
    EXPECT_EQ(mostHeld, 0u) << "packets of 1 MiB are refused beneath the peer";

    Stranger largest(at);
    ASSERT_TRUE(pumpWith(largest, [&] { return largest.instance && largest.connected; }));
    largest.sayHello();
    // The largest message a peer may send, so unlike the 1 MiB packets these get through to the
    // host's peer.
    const std::vector<uint8_t> packet = encodeData(std::vector<uint8_t>(kPeerMessageLimit, 7));
    for (int i = 0; i < 40 && !largest.dropped; ++i) {
        largest.wire->send(largest.link, packet, true);
        // The condition is true at once, so this is a single round: the host handles the packet
        // and the stranger may notice the drop before it sends the next.
        pumpWith(largest, [] { return true; });
    }
    EXPECT_TRUE(pumpWith(largest, [&] { return largest.dropped; })) << "the host drops the link";
    RecordProperty("mostHeldBytes", std::to_string(mostHeld));
    EXPECT_LE(mostHeld, 2 * kPeerPacketLimit);
    // The stranger's hello never made it a player: the host still lists only itself.
    EXPECT_EQ(host.peer.players().size(), 1u);
}

}  // namespace
