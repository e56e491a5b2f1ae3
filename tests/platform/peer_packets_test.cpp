// The peer network's packets: every encoder's output decodes to the same fields, and hostile
// packets (truncated, oversized counts and sizes, false identities) are refused, by the decoders
// and by a live host.
#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "platform/memory_network.h"
#include "platform/peer_packets.h"
#include "peer_recorder.h"

namespace {

using namespace platform;
using Bytes = std::vector<uint8_t>;

const PeerIdentity kInstance = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A join accept that keeps the rules the broken cases later violate: hostId 0x10000 is the first
// member's id, the joiner's id and order 3 differ from those of the members (orders 0 and 1), and
// two members plus the joiner fit within 8 players. The first member's 512 data bytes are the
// largest size allowed, since 513 is refused below.
JoinAccept sampleAccept() {
    JoinAccept accept;
    accept.instance = kInstance;
    accept.yourId = 0x10003;
    accept.yourOrder = 3;
    accept.yourToken = 0x1122334455667788ull;
    accept.hostId = 0x10000;
    accept.maxPlayers = 8;
    accept.sessionName = "Skirmish";
    accept.members = {{0x10000, 0, 0, 0, 0, Bytes(512, 'H')}, {0x10001, 1, 0x7F000002, 4000, 0, Bytes{'B'}}};
    return accept;
}

// The name is 8 characters behind a 46-byte fixed part. The cases below overwrite the maximum at
// offset 41, the current player count at 43 and the name length at 45; the name itself fills
// 46-53.
Bytes sampleAnswer() {
    return encodeEnumAnswer({peertest::kApplication, 9, kInstance, 8, 3, "Skirmish"});
}

// Works on a copy, so the well-formed packet can be reused for the next case. The size stays the
// same, and at() throws if an offset runs past the end, so a wrong offset fails the test instead
// of writing outside the packet.
Bytes with(Bytes bytes, size_t offset, std::initializer_list<uint8_t> values) {
    for (uint8_t value : values) bytes.at(offset++) = value;
    return bytes;
}

// The size must be below the packet's own, because resize would otherwise pad with zeros instead
// of cutting.
Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// One extra zero after a complete packet checks that a decoder refuses bytes left over once its
// fields are read.
Bytes longer(Bytes bytes) {
    bytes.push_back(0);
    return bytes;
}

TEST(PeerPacketsTest, EncodedPacketsDecodeToTheSameFields) {
    const auto query = decodeEnumQuery(encodeEnumQuery({peertest::kApplication, 77}));
    ASSERT_TRUE(query);
    EXPECT_EQ(query->number, 77u);
    // The query has a fixed size of 25 bytes, which is why cutting it to 24 in the refusal test
    // removes exactly one byte.
    EXPECT_EQ(encodeEnumQuery({}).size(), 25u);
    const auto answer = decodeEnumAnswer(sampleAnswer());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sessionName, "Skirmish");
    EXPECT_EQ(answer->currentPlayers, 3u);
    EXPECT_EQ(sampleAnswer().size(), 46u + 8u);
    // A long session name is cut to 254 characters.
    EXPECT_EQ(decodeEnumAnswer(encodeEnumAnswer({{}, 1, {}, 8, 1, std::string(300, 'n')}))->sessionName.size(), 254u);

    const auto accept = decodeJoinAccept(encodeJoinAccept(sampleAccept()));
    ASSERT_TRUE(accept);
    // All eight bytes of the token differ, so a value cut to 32 bits or with its bytes swapped on
    // one side would not compare equal.
    EXPECT_EQ(accept->yourToken, 0x1122334455667788ull);
    ASSERT_EQ(accept->members.size(), 2u);
    EXPECT_EQ(accept->members[0].data, Bytes(512, 'H'));
    EXPECT_EQ(accept->members[1].port, 4000u);
    const auto request = decodeJoinRequest(encodeJoinRequest({peertest::kApplication, Bytes{1, 2}}));
    ASSERT_TRUE(request);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(request->data, (Bytes{1, 2}));
    const auto added = decodePlayerAdded(encodePlayerAdded({5, 2, 0x7F000003, 99, 42, Bytes{7}}));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->token, 42u);
    EXPECT_EQ(decodeMeshHello(encodeMeshHello({kInstance, 5, 42}))->token, 42u);
    EXPECT_EQ(*decodePeerInfo(encodePeerInfo(Bytes{9, 9})), (Bytes{9, 9}));
    EXPECT_EQ(decodeData(encodeData(Bytes{3}))->size(), 1u);
    // An empty optional never equals a value, so this also fails if the decoder refuses the
    // packet.
    EXPECT_EQ(decodeJoinRefused(encodeJoinRefused(JoinRefusal::SessionFull)), JoinRefusal::SessionFull);
    EXPECT_TRUE(decodeBare(encodeBare(LinkPacketKind::Leave), LinkPacketKind::Leave));
}

// One packet that must be refused, with the decoder to try it on. The name is printed when the
// packet is accepted by mistake.
struct HostileCase {
    const char* name;
    Bytes bytes;
    std::function<bool(std::span<const uint8_t>)> accepted;
};

// The decoders return different optional types; these wrappers reduce them to a bool so that they
// fit into one table.
bool acceptsQuery(std::span<const uint8_t> b) { return decodeEnumQuery(b).has_value(); }
bool acceptsAnswer(std::span<const uint8_t> b) { return decodeEnumAnswer(b).has_value(); }
bool acceptsAccept(std::span<const uint8_t> b) { return decodeJoinAccept(b).has_value(); }
bool acceptsRequest(std::span<const uint8_t> b) { return decodeJoinRequest(b).has_value(); }
bool acceptsAdded(std::span<const uint8_t> b) { return decodePlayerAdded(b).has_value(); }
bool acceptsHello(std::span<const uint8_t> b) { return decodeMeshHello(b).has_value(); }
bool acceptsInfo(std::span<const uint8_t> b) { return decodePeerInfo(b).has_value(); }
bool acceptsData(std::span<const uint8_t> b) { return decodeData(b).has_value(); }
bool acceptsRefused(std::span<const uint8_t> b) { return decodeJoinRefused(b).has_value(); }

// Starts from well-formed packets and damages a copy for each refusal, so a decoder that dropped
// one of its checks would show up by the name of the case.
TEST(PeerPacketsTest, HostilePacketsAreRefused) {
    const Bytes query = encodeEnumQuery({peertest::kApplication, 1});
    const Bytes answer = sampleAnswer();
    const Bytes accept = encodeJoinAccept(sampleAccept());
    const Bytes request = encodeJoinRequest({peertest::kApplication, Bytes{1, 2}});
    // The data size of this packet is at offset 23: kind 1 byte, id, order and ip 4 each, port 2
    // and token 8 make 23.
    const Bytes added = encodePlayerAdded({5, 2, 0x7F000003, 99, 42, Bytes{7}});
    // The id follows the kind byte and the 16-byte instance, at 17-20, so a hello cut to 20 bytes
    // ends inside the id.
    const Bytes hello = encodeMeshHello({kInstance, 5, 42});
    const Bytes info = encodePeerInfo(Bytes{1});
    // Offsets in the join accept: kind 0, instance 1, your id 17, order 21, token 25, host id 33,
    // maximum 37, name length 39, name 40-47, count 48, first member 49 (id, order, ip, port,
    // data size at 63).
    JoinAccept duplicate = sampleAccept();
    // Both members now have id 0x10000, which also is the host's id.
    duplicate.members[1].id = duplicate.members[0].id;
    JoinAccept sameOrder = sampleAccept();
    // The second member's order becomes 3, the one given to the joiner.
    sameOrder.members[1].order = sameOrder.yourOrder;
    JoinAccept noHost = sampleAccept();
    // Neither member has the id 0x7777, so the joiner could not tell which of them is the host.
    noHost.hostId = 0x7777;
    // Two-byte values are written low byte first: {0x01, 0x02} is 0x0201 = 513, one above the 512
    // limit, and {0x58, 0x02} is 0x0258 = 600. A name length of 9 reaches one byte past the
    // 8-character name. A member count of 8 leaves no place for the joiner in a session of 8. The
    // oversized data packet has one kind byte and kPeerMessageLimit + 1 message bytes, so it is
    // one byte over.
    const std::vector<HostileCase> cases = {
        {"empty query", {}, acceptsQuery},
        {"truncated query", cut(query, 24), acceptsQuery},
        {"query with a trailing byte", longer(query), acceptsQuery},
        {"query with another magic", with(query, 0, {'X'}), acceptsQuery},
        {"query of another version", with(query, 4, {2}), acceptsQuery},
        {"answer name longer than 254", with(answer, 45, {255}), acceptsAnswer},
        {"answer name past the end", with(answer, 45, {9}), acceptsAnswer},
        {"answer with no maximum", with(answer, 41, {0, 0}), acceptsAnswer},
        {"answer maximum above 64", with(answer, 41, {65, 0}), acceptsAnswer},
        {"answer with more players than its maximum", with(answer, 43, {9, 0}), acceptsAnswer},
        {"answer name with a NUL", with(answer, 47, {0}), acceptsAnswer},
        {"truncated answer", cut(answer, 40), acceptsAnswer},
        {"accept count 0", with(accept, 48, {0}), acceptsAccept},
        {"accept count at the maximum", with(accept, 48, {8}), acceptsAccept},
        {"accept count 200 in a short packet", with(accept, 48, {200}), acceptsAccept},
        {"accept maximum above 64", with(accept, 37, {200, 0}), acceptsAccept},
        {"accept member data of 513 bytes", with(accept, 63, {0x01, 0x02}), acceptsAccept},
        {"accept member id 1", with(accept, 49, {1, 0, 0, 0}), acceptsAccept},
        {"accept joiner id 0", with(accept, 17, {0, 0, 0, 0}), acceptsAccept},
        {"accept duplicate member ids", encodeJoinAccept(duplicate), acceptsAccept},
        {"accept member with the joiner's order", encodeJoinAccept(sameOrder), acceptsAccept},
        {"accept without the host among the members", encodeJoinAccept(noHost), acceptsAccept},
        {"truncated accept", cut(accept, accept.size() - 1), acceptsAccept},
        {"accept with a trailing byte", longer(accept), acceptsAccept},
        {"request data of 600 bytes", with(request, 18, {0x58, 0x02}), acceptsRequest},
        {"request of another version", with(request, 1, {7}), acceptsRequest},
        {"truncated request", cut(request, 10), acceptsRequest},
        {"player added with id 0", with(added, 1, {0, 0, 0, 0}), acceptsAdded},
        {"player added data past the end", with(added, 23, {50, 0}), acceptsAdded},
        {"hello with id 1", with(hello, 17, {1, 0, 0, 0}), acceptsHello},
        {"truncated hello", cut(hello, 20), acceptsHello},
        {"peer info of 513 bytes", with(info, 1, {0x01, 0x02}), acceptsInfo},
        {"peer info with a trailing byte", longer(info), acceptsInfo},
        {"empty data", encodeBare(LinkPacketKind::Data), acceptsData},
        {"oversized data", Bytes(kPeerMessageLimit + 2, static_cast<uint8_t>(LinkPacketKind::Data)), acceptsData},
        {"data of another kind", with(encodeData(Bytes{1}), 0, {6}), acceptsData},
        {"refusal with an unknown reason", with(encodeJoinRefused(JoinRefusal::NotHost), 1, {9}), acceptsRefused},
    };
    for (const HostileCase& c : cases) EXPECT_FALSE(c.accepted(c.bytes)) << c.name;
    // A packet without a first byte has no kind, and the values 0 and 10 name none. The braces
    // matter: Bytes{10} is one byte of value 10, while Bytes(10) would be ten zeros.
    EXPECT_FALSE(linkPacketKind(Bytes{}));
    EXPECT_FALSE(linkPacketKind(Bytes{0}));
    EXPECT_FALSE(linkPacketKind(Bytes{10}));
}

// A raw link to a live host that sends hostile packets is dropped; the host goes on.
class PeerHostileLinkTest : public ::testing::Test {
protected:
    // The global clock points into the fixture, so TearDown must clear it before the fixture is
    // destroyed, or a dangling pointer would remain for later tests.
    void SetUp() override { setClock(&clock); }
    void TearDown() override { setClock(nullptr); }

    // Advances manual time by 5 before each round, so the connection makes progress without real
    // waiting. The host works before the raw wire polls.
    void pump(peertest::Machine& host, PeerWire& raw, std::vector<WireEvent>& seen, int steps) {
        for (int i = 0; i < steps; ++i) {
            clock.advance(5);
            host.peer.doWork(0);
            raw.poll(seen, 0);
        }
    }

    // The clock and the network belong to the fixture so that they outlive the machines and wires
    // created in a test body.
    ManualClock clock{500};
    MemoryNetwork network{3};
};

TEST_F(PeerHostileLinkTest, HostDropsLinksThatSendHostilePacketsAndKeepsWorking) {
    peertest::Machine host(network.makeWire(kLoopbackIpv4));
    ASSERT_EQ(host.peer.host({peertest::kApplication, 8, "Skirmish", 23975}), PeerResult::Ok);
    JoinAccept forged = sampleAccept();
    const std::vector<Bytes> hostile = {
        encodeData(Bytes{1, 2, 3}),                          // traffic before any identity
        cut(encodeJoinRequest({peertest::kApplication, {}}), 5),
        encodeMeshHello({kInstance, host.peer.localPlayerId(), 1}),  // another session
        encodeBare(LinkPacketKind::Terminate),
        encodeJoinAccept(forged),
        Bytes{0xFF, 0xFF, 0xFF},
    };
    for (const Bytes& packet : hostile) {
        // A new wire and link for each packet, so that one drop cannot be mistaken for the next.
        // All of them come from the same address, which must not stop later connections from being
        // made.
        const auto raw = network.makeWire(0x7F00'0009);
        ASSERT_TRUE(raw->open(0));
        const LinkId link = raw->connect({kLoopbackIpv4, 23975});
        std::vector<WireEvent> seen;
        // Gives the connection time to be established before anything is sent over it.
        pump(host, *raw, seen, 5);
        raw->send(link, packet, true);
        // Data following the bad packet must not reach the program either; the check that nothing
        // was received, after the loop, covers it.
        raw->send(link, encodeData(Bytes{4}), true);
        pump(host, *raw, seen, 20);
        const bool dropped = std::any_of(seen.begin(), seen.end(), [&](const WireEvent& e) {
            return e.kind == WireEvent::Kind::Disconnected && e.link == link;
        });
        EXPECT_TRUE(dropped) << packet.size();
    }
    // None of the data was delivered, the one created player is the host's own, and the Terminate
    // packet from a stranger did not end the session.
    EXPECT_TRUE(host.events.received.empty());
    EXPECT_EQ(host.events.created.size(), 1u);
    EXPECT_EQ(host.events.terminated, 0);
    // A real joiner still gets in.
    peertest::Machine guest(network.makeWire(0x7F00'0002));
    ASSERT_EQ(guest.peer.connect({kLoopbackIpv4, 23975}, peertest::kApplication, false), PeerResult::Ok);
    // The result of a join arrives later through onConnectComplete, so both sides are worked until
    // it does, for at most 50 steps of 5.
    for (int i = 0; i < 50 && guest.events.connects.empty(); ++i) {
        clock.advance(5);
        host.peer.doWork(0);
        guest.peer.doWork(0);
    }
    ASSERT_EQ(guest.events.connects, std::vector<PeerResult>{PeerResult::Ok});
    EXPECT_EQ(host.peer.players().size(), 2u);
}

}  // namespace
