// The peer wire over ENet: one ENet host on the session port carries every link (channel 0
// reliable and in order, channel 1 unreliable); enumeration queries that reach the session port
// are taken off it before ENet sees them, and one more UDP socket sends queries and receives
// the answers. ENet takes no packet larger than the largest link packet and keeps little for a
// link that is slow to take what it was sent (the default for both is 32 MB).
#include <enet/enet.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/host_lookup.h"
#include "platform/peer_packets.h"
#include "platform/peer_wire.h"

namespace platform {
namespace {

constexpr size_t kEnetPeerLimit = 2 * kPeerPlayerLimit;
constexpr int kEventLimitPerPoll = 4096;
constexpr size_t kWaitingDataLimit = 4 * kPeerPacketLimit;  // received but not yet taken, per link

// ENet is started once per process, and a failed start is remembered: later calls return false
// without another try.
bool enetReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = enet_initialize() == 0; });
    return ready;
}

ENetAddress toEnet(const PeerAddress& address) {
    ENetAddress result{};
    result.host = ENET_HOST_TO_NET_32(address.ipv4);
    result.port = address.port;
    return result;
}

PeerAddress fromEnet(const ENetAddress& address) { return {ENET_NET_TO_HOST_32(address.host), address.port}; }

class EnetWire;
// Hands poll()'s output list to the callback, which has no argument for it. Outside poll() it is
// null, and the callback then leaves everything to ENet.
thread_local std::vector<WireEvent>* interceptTarget = nullptr;

// Takes enumeration queries off the session port; everything else goes on to ENet.
int ENET_CALLBACK interceptQueries(ENetHost* host, ENetEvent*) {
    if (!interceptTarget || host->receivedDataLength != kEnumQueryBytes) return 0;
    const uint8_t* data = host->receivedData;
    const uint32_t magic = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    if (magic != kEnumQueryMagic) return 0;
    WireEvent event;
    event.kind = WireEvent::Kind::Datagram;
    event.from = fromEnet(host->receivedAddress);
    event.bytes.assign(data, data + host->receivedDataLength);
    interceptTarget->push_back(std::move(event));
    // 1 tells ENet that the datagram is used up; after 0 ENet parses it as its own protocol.
    return 1;
}

class EnetWire final : public PeerWire {
public:
    explicit EnetWire(size_t packetLimit) : packetLimit_(packetLimit) {}
    ~EnetWire() override { close(); }

    // A second call keeps the open host and ignores the new port. Port 0 lets the system choose,
    // so the port actually bound is read back from the socket.
    bool open(uint16_t port) override {
        if (host_) return true;
        if (!enetReady()) return false;
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = port;
        host_ = enet_host_create(&address, kEnetPeerLimit, 2, 0, 0);
        if (!host_) return false;
        host_->intercept = interceptQueries;
        host_->maximumPacketSize = packetLimit_;
        // A packet limit above the usual one raises this too, so a link can still hold four
        // packets of full size.
        host_->maximumWaitingData = std::max(kWaitingDataLimit, 4 * packetLimit_);
        ENetAddress bound{};
        port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : port;
        return true;
    }

    uint16_t port() const override { return host_ ? port_ : 0; }

    // The peers belong to the host, so the pointers in links_ die with it and the map is cleared
    // afterwards. enet_peer_disconnect_now raises no event, so no Disconnected follows for these
    // links. The enumeration socket is closed as well, whether or not a host was open.
    void close() override {
        if (host_) {
            enet_host_flush(host_);  // what was sent last (a leave) goes before the disconnects
            for (auto& [link, peer] : links_) {
                peer->data = nullptr;
                enet_peer_disconnect_now(peer, 0);
            }
            enet_host_destroy(host_);
            host_ = nullptr;
        }
        links_.clear();
        if (enumSocket_ != ENET_SOCKET_NULL) enet_socket_destroy(enumSocket_);
        enumSocket_ = ENET_SOCKET_NULL;
    }

    // Returns the id at once; the link is up when poll() reports Connected with the same id. A
    // failed attempt shows up later as Disconnected. 0 means that no host is open or no peer slot
    // was free.
    LinkId connect(const PeerAddress& address) override {
        if (!host_) return 0;
        const ENetAddress to = toEnet(address);
        ENetPeer* peer = enet_host_connect(host_, &to, 2, 0);
        if (!peer) return 0;
        return adopt(peer);
    }

    void send(LinkId link, std::span<const uint8_t> bytes, bool reliable) override {
        const auto it = links_.find(link);
        if (it == links_.end() || bytes.empty()) return;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        // ENet owns the packet once it is queued. After a failed send it is freed here, unless its
        // reference count shows that ENet still holds it.
        if (enet_peer_send(it->second, reliable ? 0 : 1, packet) < 0 && packet->referenceCount == 0)
            enet_packet_destroy(packet);
    }

    // Packets already queued go out first, so a refusal sent just before is not cut off. Clearing
    // data parts the peer from its id: translate() then drops its remaining packets and its
    // disconnect event.
    void disconnect(LinkId link) override {
        const auto it = links_.find(link);
        if (it == links_.end()) return;
        it->second->data = nullptr;
        enet_peer_disconnect_later(it->second, 0);
        links_.erase(it);
    }

    PeerAddress remoteAddress(LinkId link) const override {
        const auto it = links_.find(link);
        return it == links_.end() ? PeerAddress{} : fromEnet(it->second->address);
    }

    // Broadcast must be allowed for queries to the whole network, and the socket must not block,
    // or receiveDatagrams() would hang when nothing waits. Binding to a null address takes any
    // free port. If a step fails the socket is given back, and the next call starts afresh.
    bool openEnumeration() override {
        if (enumSocket_ != ENET_SOCKET_NULL) return true;
        if (!enetReady()) return false;
        enumSocket_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (enumSocket_ == ENET_SOCKET_NULL) return false;
        if (enet_socket_set_option(enumSocket_, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
            enet_socket_set_option(enumSocket_, ENET_SOCKOPT_BROADCAST, 1) != 0 ||
            enet_socket_bind(enumSocket_, nullptr) != 0) {
            enet_socket_destroy(enumSocket_);
            enumSocket_ = ENET_SOCKET_NULL;
            return false;
        }
        return true;
    }

    void sendDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) override {
        if (enumSocket_ != ENET_SOCKET_NULL) sendOn(enumSocket_, to, bytes);
    }

    // Answers leave from the session port, not from the query socket, because the asker takes the
    // sender's address as the one to connect to.
    void answerDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) override {
        if (host_) sendOn(host_->socket, to, bytes);
    }

    // Appends to out and does not wait when a datagram has already come in. Without an open host
    // it returns at once, whatever waitMs says.
    void poll(std::vector<WireEvent>& out, uint32_t waitMs) override {
        const size_t before = out.size();
        receiveDatagrams(out);
        if (!host_) return;
        interceptTarget = &out;
        ENetEvent event;
        int result = enet_host_service(host_, &event, out.size() > before ? 0 : waitMs);
        for (int count = 0; result > 0 && count < kEventLimitPerPoll; ++count) {
            translate(event, out);
            result = enet_host_service(host_, &event, 0);
        }
        // When the loop stops at its limit it has already fetched one more event. Without this
        // line that event would be lost, and a received packet never freed.
        if (result > 0) translate(event, out);
        interceptTarget = nullptr;
        receiveDatagrams(out);
    }

    std::optional<PeerAddress> resolve(const std::string& name, uint16_t port) override {
        const std::optional<uint32_t> address = lookupIpv4(name);
        if (!address) return std::nullopt;
        return PeerAddress{*address, port};
    }

private:
    LinkId adopt(ENetPeer* peer) {
        const LinkId link = nextLink_++;
        // 0 is skipped: it means no link, and as peer data it would read as null.
        if (nextLink_ == 0) nextLink_ = 1;
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link));
        // A peer that stops acknowledging is given up after 2 to 6 seconds; the 0 keeps ENet's
        // default for the retry limit.
        enet_peer_timeout(peer, 0, 2000, 6000);
        links_[link] = peer;
        return link;
    }

    static LinkId linkOf(const ENetPeer* peer) {
        return static_cast<LinkId>(reinterpret_cast<uintptr_t>(peer->data));
    }

    void translate(ENetEvent& event, std::vector<WireEvent>& out) {
        WireEvent wire;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                wire.kind = WireEvent::Kind::Connected;
                // For a link this side opened, connect() has set data; an incoming peer has none
                // yet and gets its id here.
                wire.link = event.peer->data ? linkOf(event.peer) : adopt(event.peer);
                out.push_back(std::move(wire));
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (!event.peer->data) break;  // a link this side ended
                wire.kind = WireEvent::Kind::Disconnected;
                wire.link = linkOf(event.peer);
                links_.erase(wire.link);
                // ENet reuses peer slots; an id left behind would make the next incoming
                // connection pass for this link.
                event.peer->data = nullptr;
                out.push_back(std::move(wire));
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.peer->data && event.packet->dataLength > 0) {
                    wire.kind = WireEvent::Kind::Received;
                    wire.link = linkOf(event.peer);
                    wire.reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
                    wire.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    out.push_back(std::move(wire));
                }
                // A received packet is the receiver's to free, also when it was ignored above.
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    void receiveDatagrams(std::vector<WireEvent>& out) {
        if (enumSocket_ == ENET_SOCKET_NULL) return;
        for (int count = 0; count < 256; ++count) {
            uint8_t data[1500];
            ENetBuffer buffer{data, sizeof data};
            ENetAddress from{};
            const int got = enet_socket_receive(enumSocket_, &from, &buffer, 1);
            if (got <= 0) break;
            WireEvent event;
            event.kind = WireEvent::Kind::Datagram;
            event.from = fromEnet(from);
            event.bytes.assign(data, data + got);
            out.push_back(std::move(event));
        }
    }

    static void sendOn(ENetSocket socket, const PeerAddress& to, std::span<const uint8_t> bytes) {
        const ENetAddress address = toEnet(to);
        ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(socket, &address, &buffer, 1);
    }

    size_t packetLimit_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    ENetSocket enumSocket_ = ENET_SOCKET_NULL;
    std::map<LinkId, ENetPeer*> links_;
    LinkId nextLink_ = 1;
};

}  // namespace

std::unique_ptr<PeerWire> makeEnetWire() { return std::make_unique<EnetWire>(kPeerPacketLimit); }

std::unique_ptr<PeerWire> makeEnetWire(size_t packetLimit) { return std::make_unique<EnetWire>(packetLimit); }

}  // namespace platform
