// The peer layer's handling of what arrives from the network, over the in-memory network: a raw
// machine driven by the input talks to a hosting peer (join requests, member packets, link
// packets before and after joining, enumeration queries), to a peer that joins the raw machine
// (the host's replies) and to a peer that looks for hosts there (enumeration answers). Whatever
// arrives, every message the program is given comes from a valid player id and fits the limits.
//
// Input: operations until it runs out, each an operation byte and its arguments:
//   0           the raw machine opens a link to the host
//   1 i f n:16  sends n bytes on link i (of the links so far), reliably when f is odd
//   2 n:16      sends n bytes as an enumeration datagram to the host's session port
//   3 n:16      answers the last enumeration query that reached the raw machine with n bytes
//   4 i         closes link i
//   5 t         lets t % 50 + 1 milliseconds pass, every peer handling its network
//   6 n:16      the host sends n bytes to every player and publishes them as its information
// Links are numbered in the order they appear: opened by the raw machine or by the joining peer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/memory_network.h"
#include "platform/peer_network.h"

using namespace platform;

namespace {

constexpr uint32_t kHostIp = 0x0A00'0001;
constexpr uint32_t kRawIp = 0x0A00'0002;
constexpr uint32_t kJoinerIp = 0x0A00'0003;
constexpr uint32_t kSeekerIp = 0x0A00'0004;
constexpr uint16_t kPort = 23975;
constexpr PeerIdentity kApplication{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void require(bool condition) {
    if (!condition) std::abort();
}

class CheckingEvents final : public PeerEvents {
public:
    void onReceive(PeerPlayerId sender, std::span<const uint8_t> message) override {
        require(validPeerPlayerId(sender) && !message.empty() && message.size() <= kPeerMessageLimit);
    }
    void onCreatePlayer(const PeerPlayerInfo& info) override { require(validPeerPlayerId(info.id)); }
    void onDestroyPlayer(PeerPlayerId id) override { require(validPeerPlayerId(id)); }
    void onHostFound(const PeerFoundHost& found) override {
        require(found.sessionName.size() <= kPeerSessionNameLimit && found.currentPlayers <= found.maxPlayers);
    }
};

struct Machine {
    explicit Machine(std::unique_ptr<PeerWire> wire) : peer(std::move(wire)) { peer.initialise(events); }
    CheckingEvents events;
    Peer peer;
};

std::span<const uint8_t> take(ByteReader& input, const uint8_t* data) {
    const size_t length = std::min<size_t>(input.u16(), input.remaining());
    const std::span<const uint8_t> bytes(data + input.position(), length);
    input.skip(length);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock(1000);
    setClock(&clock);
    {
        MemoryNetwork network(1);
        Machine host(network.makeWire(kHostIp));
        host.peer.host({kApplication, 4, "Skirmish", kPort});
        std::unique_ptr<PeerWire> raw = network.makeWire(kRawIp);
        raw->open(kPort);
        raw->openEnumeration();
        Machine joiner(network.makeWire(kJoinerIp));
        joiner.peer.connect({kRawIp, kPort}, kApplication, false);
        Machine seeker(network.makeWire(kSeekerIp));
        seeker.peer.enumerateHosts({kApplication, "10.0.0.2", kPort, 20});

        std::vector<LinkId> links;
        PeerAddress lastQuery;
        std::vector<WireEvent> events;
        auto pump = [&](uint32_t ms) {
            clock.advance(ms);
            for (Machine* machine : {&host, &joiner, &seeker}) machine->peer.doWork(0);
            events.clear();
            raw->poll(events, 0);
            for (const WireEvent& event : events) {
                if (event.kind == WireEvent::Kind::Connected) links.push_back(event.link);
                if (event.kind == WireEvent::Kind::Datagram) lastQuery = event.from;
            }
        };
        auto link = [&](uint8_t index) { return links.empty() ? LinkId{0} : links[index % links.size()]; };

        ByteReader input(data, size);
        while (input.remaining() > 0) {
            switch (input.u8() % 7) {
                case 0: links.push_back(raw->connect({kHostIp, kPort})); break;
                case 1: {
                    const LinkId to = link(input.u8());
                    const bool reliable = input.u8() & 1;
                    const auto bytes = take(input, data);
                    if (to) raw->send(to, bytes, reliable);
                    break;
                }
                case 2: raw->sendDatagram({kHostIp, kPort}, take(input, data)); break;
                case 3: {
                    const auto bytes = take(input, data);
                    if (lastQuery.ipv4) raw->answerDatagram(lastQuery, bytes);
                    break;
                }
                case 4:
                    if (const LinkId closing = link(input.u8())) raw->disconnect(closing);
                    break;
                case 5: pump(input.u8() % 50 + 1); break;
                default: {
                    const auto bytes = take(input, data);
                    if (!bytes.empty()) host.peer.sendTo(kPeerAllPlayers, bytes, kPeerSendGuaranteed);
                    host.peer.setPeerInfo(bytes.first(std::min<size_t>(bytes.size(), kPeerDataLimit)));
                    break;
                }
            }
        }
        // Everything under way arrives.
        for (int i = 0; i < 8; ++i) pump(10);
        for (Machine* machine : {&host, &joiner, &seeker}) {
            for (PeerPlayerId id : machine->peer.players()) require(validPeerPlayerId(id));
            machine->peer.close();
        }
        raw->close();
    }
    setClock(nullptr);
    return 0;
}
