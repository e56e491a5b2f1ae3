#pragma once
// What a peer needs of the network beneath it: connection-oriented links with reliable ordered
// and unreliable packets, plus plain datagrams for host enumeration. Two wires exist: ENet over
// UDP (makeEnetWire) and the in-memory network for tests (memory_network.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// An IPv4 address (a.b.c.d is a << 24 | b << 16 | c << 8 | d) and a port.
struct PeerAddress {
    uint32_t ipv4 = 0;
    uint16_t port = 0;

    std::string text() const;  // "a.b.c.d:port"
    bool operator==(const PeerAddress&) const = default;
};

constexpr uint32_t kBroadcastIpv4 = 0xFFFF'FFFF;  // the local subnet; never routed beyond it
constexpr uint32_t kLoopbackIpv4 = 0x7F00'0001;

// Dotted IPv4 text ("127.0.0.1") to an address; none for anything else.
std::optional<uint32_t> parseIpv4(const std::string& text);

using LinkId = uint32_t;  // 0 is no link

struct WireEvent {
    enum class Kind { Connected, Disconnected, Received, Datagram };
    Kind kind = Kind::Received;
    LinkId link = 0;          // all but datagrams
    PeerAddress from;         // datagrams: the sender
    bool reliable = false;    // received packets
    std::vector<uint8_t> bytes;
};

class PeerWire {
public:
    virtual ~PeerWire() = default;

    // Binds the session port (0: any free port) and accepts incoming links on it.
    virtual bool open(uint16_t port) = 0;
    virtual uint16_t port() const = 0;
    // Sends what is queued, then drops every link and the sockets.
    virtual void close() = 0;

    // Starts a link; Connected or Disconnected follows. 0 when it cannot even start.
    virtual LinkId connect(const PeerAddress& address) = 0;
    virtual void send(LinkId link, std::span<const uint8_t> bytes, bool reliable) = 0;
    // Ends a link after what is queued on it; no event follows for it.
    virtual void disconnect(LinkId link) = 0;
    virtual PeerAddress remoteAddress(LinkId link) const = 0;

    // The enumeration socket (any free port), opened on first use.
    virtual bool openEnumeration() = 0;
    // From the enumeration socket to an address (kBroadcastIpv4: the local subnet).
    virtual void sendDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) = 0;
    // From the session port (a host answering a query).
    virtual void answerDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) = 0;

    // Appends what has happened; waits up to waitMs for a first event when there is none.
    virtual void poll(std::vector<WireEvent>& out, uint32_t waitMs) = 0;
    // Dotted text or a host name to an address.
    virtual std::optional<PeerAddress> resolve(const std::string& name, uint16_t port) = 0;
};

// ENet over UDP; one UDP socket more for enumeration. The wire sends and takes packets up to the
// largest link packet, or up to packetLimit bytes (tests that play a sender of larger ones).
std::unique_ptr<PeerWire> makeEnetWire();
std::unique_ptr<PeerWire> makeEnetWire(size_t packetLimit);

}  // namespace platform
