/*
 * Simulates a network of machines inside one process. Sending puts frames with a due time into one
 * list shared by the network's wires; nothing arrives until the receiving wire's poll takes out
 * its due frames, turns them into events, acknowledges reliable data and resends what is overdue.
 * Loss and delay come from one seeded generator, so the same calls at the same clock times repeat
 * the same run. Nothing here locks, so the wires of a network must not be used from several
 * threads at once, and the network must outlive them.
 */
#include "platform/memory_network.h"

#include <algorithm>

namespace platform {

// Declared outside the unnamed namespace, where the class is defined; declared inside, it would be
// a different type.
class MemoryWire;
namespace {

constexpr uint32_t kResendMs = 40;
constexpr uint32_t kFailedConnectMs = 100;
constexpr uint16_t kFirstFreePort = 49152;

// The signed difference survives the clock's wrap: now 5 and at 0xFFFFFFFB differ by 10, so the
// frame is due. Holds while the two are less than 2^31 ms apart.
bool due(uint32_t now, uint32_t at) { return static_cast<int32_t>(now - at) >= 0; }

enum class FrameKind { Reliable, Unreliable, Ack, Datagram, Connected, Disconnected };

struct Frame {
    uint32_t dueAt = 0;
    uint64_t serial = 0;  // keeps frames due at the same time in sending order
    FrameKind kind = FrameKind::Datagram;
    // Not owned; a wire's close removes the frames addressed to it, so none is left pointing at a
    // destroyed wire.
    MemoryWire* to = nullptr;
    LinkId link = 0;      // at the receiving end
    // A Reliable frame's own number, or in an Ack the next number the receiver expects.
    uint32_t sequence = 0;
    PeerAddress from;     // datagrams
    std::vector<uint8_t> bytes;
};

// One end of a link and its reliability state.
struct LinkEnd {
    // Null when the connect found nobody or the link was broken; nothing is sent or resent then.
    MemoryWire* remoteWire = nullptr;
    LinkId remoteLink = 0;
    PeerAddress remoteAddress;
    bool up = false;
    uint32_t nextSend = 0;
    std::map<uint32_t, std::pair<std::vector<uint8_t>, uint32_t>> unacked;  // sequence -> (bytes, sent at)
    // The lowest number not yet delivered; later ones wait in ahead. If 2 arrives after 0, it
    // waits, and the arrival of 1 delivers both and acknowledges with 3.
    uint32_t nextReceive = 0;
    std::map<uint32_t, std::vector<uint8_t>> ahead;
};

}  // namespace

struct MemoryNetwork::Internals {
    std::vector<MemoryWire*> wires;
    std::vector<Frame> frames;
    uint64_t serial = 0;
    uint64_t random = 0;

    // A xorshift step: a state of 0 would stay 0 for good, which the constructor rules out.
    uint32_t next(uint32_t bound) {  // 0 .. bound-1
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return bound ? static_cast<uint32_t>(random % bound) : 0;
    }
};

class MemoryWire final : public PeerWire {
public:
    MemoryWire(MemoryNetwork& network, uint32_t ipv4) : network_(network), ipv4_(ipv4) {
        network_.internals_->wires.push_back(this);
    }
    ~MemoryWire() override {
        // Must come before leaving the list: it tells the far ends and clears their pointers to
        // this wire.
        close();
        auto& wires = network_.internals_->wires;
        wires.erase(std::remove(wires.begin(), wires.end(), this), wires.end());
    }

    uint32_t ipv4() const { return ipv4_; }
    uint16_t sessionPort() const { return port_; }
    uint16_t enumerationPort() const { return enumPort_; }

    bool open(uint16_t port) override {
        // An open wire keeps its port, whichever one is asked for now.
        if (port_) return true;
        if (port == 0) port = freePort();
        // Session and enumeration ports share one number space per address, this wire's own
        // enumeration port included.
        for (const MemoryWire* other : network_.internals_->wires)
            if (other->ipv4_ == ipv4_ && (other->port_ == port || other->enumPort_ == port)) return false;
        port_ = port;
        return true;
    }

    uint16_t port() const override { return port_; }

    void close() override {
        // The ids are copied because disconnect erases from links_. nextLink_ isn't reset, so old
        // ids don't come back after a reopen.
        std::vector<LinkId> open;
        for (const auto& [link, end] : links_) open.push_back(link);
        for (LinkId link : open) disconnect(link);
        port_ = 0;
        enumPort_ = 0;
        auto& frames = network_.internals_->frames;
        std::erase_if(frames, [this](const Frame& frame) { return frame.to == this; });
    }

    LinkId connect(const PeerAddress& address) override {
        if (!port_) return 0;
        const LinkId link = nextLink_++;
        LinkEnd& end = links_[link];
        end.remoteAddress = address;
        MemoryWire* target = nullptr;
        for (MemoryWire* other : network_.internals_->wires)
            if (other->ipv4_ == address.ipv4 && other->port_ == address.port && other->port_ != 0) target = other;
        // An unreachable address, or the wire's own, still yields a link id; the failure comes
        // later as a Disconnected event. Only a wire that isn't open returns 0.
        if (!target || target == this) {
            post({.dueAt = now() + kFailedConnectMs, .kind = FrameKind::Disconnected, .to = this, .link = link});
            return link;
        }
        const LinkId remoteLink = target->nextLink_++;
        LinkEnd& remote = target->links_[remoteLink];
        remote.remoteWire = this;
        remote.remoteLink = link;
        remote.remoteAddress = {ipv4_, port_};
        end.remoteWire = target;
        end.remoteLink = remoteLink;
        // The opening takes a round trip: with a minimum of 20 ms the target hears at 20 and the
        // caller at 40. An answer sent on hearing it needs at least 20 more and has a later
        // serial, so under the same conditions it can't overtake the caller's Connected. Both
        // frames are posted directly and can't be lost.
        const uint32_t delay = conditionsWith(target->ipv4_).minDelayMs;
        post({.dueAt = now() + delay, .kind = FrameKind::Connected, .to = target, .link = remoteLink});
        post({.dueAt = now() + 2 * delay, .kind = FrameKind::Connected, .to = this, .link = link});
        return link;
    }

    void send(LinkId link, std::span<const uint8_t> bytes, bool reliable) override {
        const auto it = links_.find(link);
        if (it == links_.end() || !it->second.remoteWire || bytes.empty()) return;
        LinkEnd& end = it->second;
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        if (!reliable) {
            transmit(end, FrameKind::Unreliable, 0, std::move(copy));
            return;
        }
        const uint32_t sequence = end.nextSend++;
        // Kept until an Ack covers it, so poll can send it again.
        end.unacked[sequence] = {copy, now()};
        transmit(end, FrameKind::Reliable, sequence, std::move(copy));
    }

    void disconnect(LinkId link) override {
        const auto it = links_.find(link);
        if (it == links_.end()) return;
        // Moved out before the erase, since the far end is still needed below. The caller gets no
        // event for its own disconnect.
        LinkEnd end = std::move(it->second);
        links_.erase(it);
        auto& frames = network_.internals_->frames;
        std::erase_if(frames, [&](const Frame& frame) { return frame.to == this && frame.link == link; });
        if (end.remoteWire) {
            MemoryWire* remote = end.remoteWire;
            if (auto rit = remote->links_.find(end.remoteLink); rit != remote->links_.end()) {
                rit->second.remoteWire = nullptr;  // nothing more travels on it
                // Frames already under way to the far end are delivered if they come before this
                // one; later ones find no link and are dropped.
                post({.dueAt = now() + conditionsWith(remote->ipv4_).minDelayMs, .kind = FrameKind::Disconnected,
                      .to = remote, .link = end.remoteLink});
            }
        }
    }

    // Breaks the links to the machine at ipv4 (both ends told).
    void cutTo(uint32_t ipv4) {
        std::vector<LinkId> cut;
        for (const auto& [link, end] : links_)
            if (end.remoteAddress.ipv4 == ipv4) cut.push_back(link);
        auto& frames = network_.internals_->frames;
        for (LinkId link : cut) {
            LinkEnd& end = links_[link];
            if (MemoryWire* remote = end.remoteWire) {
                if (auto rit = remote->links_.find(end.remoteLink); rit != remote->links_.end()) {
                    rit->second.remoteWire = nullptr;
                    post({.dueAt = now() + 1, .kind = FrameKind::Disconnected, .to = remote, .link = end.remoteLink});
                }
            }
            end.remoteWire = nullptr;
            end.unacked.clear();
            // Must precede the post below, or the link's own Disconnected would be removed with
            // the rest.
            std::erase_if(frames, [&](const Frame& frame) { return frame.to == this && frame.link == link; });
            post({.dueAt = now() + 1, .kind = FrameKind::Disconnected, .to = this, .link = link});
        }
    }

    PeerAddress remoteAddress(LinkId link) const override {
        const auto it = links_.find(link);
        return it == links_.end() ? PeerAddress{} : it->second.remoteAddress;
    }

    bool openEnumeration() override {
        if (!enumPort_) enumPort_ = freePort();
        return true;
    }

    void sendDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) override {
        // Leaves from the enumeration port, so answers come back there; answerDatagram uses the
        // session port instead.
        if (enumPort_) datagram({ipv4_, enumPort_}, to, bytes);
    }

    void answerDatagram(const PeerAddress& to, std::span<const uint8_t> bytes) override {
        if (port_) datagram({ipv4_, port_}, to, bytes);
    }

    void poll(std::vector<WireEvent>& out, uint32_t waitMs) override {
        if (waitMs) sleepMs(waitMs);
        const uint32_t time = now();
        auto& frames = network_.internals_->frames;
        // Due frames are taken out before any is handled, because receive may add Acks to the
        // shared list and invalidate its iterators.
        std::vector<Frame> arrived;
        for (auto it = frames.begin(); it != frames.end();) {
            if (it->to == this && due(time, it->dueAt)) {
                arrived.push_back(std::move(*it));
                it = frames.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(arrived.begin(), arrived.end(), [](const Frame& a, const Frame& b) {
            return a.dueAt != b.dueAt ? static_cast<int32_t>(a.dueAt - b.dueAt) < 0 : a.serial < b.serial;
        });
        for (Frame& frame : arrived) receive(frame, out);
        // Resend what has not been acknowledged in time.
        for (auto& [link, end] : links_) {
            if (!end.remoteWire) continue;
            // Data sent at 1000 goes out again at the first poll from 1040 on, then after another
            // 40 ms, without limit while the link stands. The number stays the same, so the
            // receiver can drop repeats.
            for (auto& [sequence, entry] : end.unacked)
                if (due(time, entry.second + kResendMs)) {
                    entry.second = time;
                    transmit(end, FrameKind::Reliable, sequence, entry.first);
                }
        }
    }

    std::optional<PeerAddress> resolve(const std::string& name, uint16_t port) override {
        const std::optional<uint32_t> address = name == "localhost" ? kLoopbackIpv4 : parseIpv4(name);
        if (!address) return std::nullopt;
        return PeerAddress{*address, port};
    }

private:
    static uint32_t now() { return timeGetTime(); }

    uint16_t freePort() {
        for (uint16_t port = kFirstFreePort;; ++port) {
            bool used = false;
            for (const MemoryWire* other : network_.internals_->wires)
                used = used || (other->ipv4_ == ipv4_ && (other->port_ == port || other->enumPort_ == port));
            if (!used) return port;
        }
    }

    LinkConditions conditionsWith(uint32_t ipv4) const {
        // The pair is sorted, so both directions share one entry.
        const auto key = std::minmax(ipv4_, ipv4);
        const auto it = network_.perLink_.find({key.first, key.second});
        return it == network_.perLink_.end() ? network_.defaults_ : it->second;
    }

    void post(Frame frame) {
        frame.serial = network_.internals_->serial++;
        network_.internals_->frames.push_back(std::move(frame));
    }

    // Sends one frame across the network to a machine: lost, delayed or held back by chance.
    void travel(Frame frame, uint32_t toIpv4) {
        MemoryNetwork::Internals& internals = *network_.internals_;
        const LinkConditions conditions = conditionsWith(toIpv4);
        ++network_.sent_;
        // 0 percent loses nothing, 100 everything. A lost frame has already been counted as sent.
        if (internals.next(100) < conditions.lossPercent) {
            ++network_.lost_;
            return;
        }
        // With 20 to 50 ms the spread is 30 and next(31) gives 0 to 30. A maximum below the
        // minimum counts as no spread.
        const uint32_t spread = conditions.maxDelayMs >= conditions.minDelayMs ? conditions.maxDelayMs - conditions.minDelayMs : 0;
        uint32_t delay = conditions.minDelayMs + internals.next(spread + 1);
        // Adds more than the whole maximum, so frames sent at the same time overtake it: with 20
        // to 50 ms it takes 71 to 120.
        if (internals.next(100) < conditions.reorderPercent) delay += conditions.maxDelayMs + 1 + internals.next(20);
        frame.dueAt = now() + delay;
        post(std::move(frame));
    }

    void transmit(const LinkEnd& end, FrameKind kind, uint32_t sequence, std::vector<uint8_t> bytes) {
        // remoteWire must not be null; send, poll and receive each check it first.
        travel({.kind = kind, .to = end.remoteWire, .link = end.remoteLink, .sequence = sequence, .bytes = std::move(bytes)},
               end.remoteWire->ipv4_);
    }

    void datagram(const PeerAddress& from, const PeerAddress& to, std::span<const uint8_t> bytes) {
        // A broadcast becomes one frame per matching wire, each with its own chance of loss and
        // delay. The sender is skipped, and port 0 is refused because it would match wires that
        // aren't open.
        for (MemoryWire* other : network_.internals_->wires) {
            const bool addressed = to.ipv4 == kBroadcastIpv4 || to.ipv4 == other->ipv4_;
            if (!addressed || other == this || to.port == 0 ||
                (other->port_ != to.port && other->enumPort_ != to.port))
                continue;
            travel({.kind = FrameKind::Datagram, .to = other, .from = from,
                    .bytes = std::vector<uint8_t>(bytes.begin(), bytes.end())},
                   other->ipv4_);
        }
    }

    void receive(Frame& frame, std::vector<WireEvent>& out) {
        if (frame.kind == FrameKind::Datagram) {
            out.push_back({.kind = WireEvent::Kind::Datagram, .from = frame.from, .bytes = std::move(frame.bytes)});
            return;
        }
        const auto it = links_.find(frame.link);
        if (it == links_.end()) return;
        LinkEnd& end = it->second;
        switch (frame.kind) {
            case FrameKind::Connected:
                end.up = true;
                out.push_back({.kind = WireEvent::Kind::Connected, .link = frame.link});
                break;
            case FrameKind::Disconnected:
                links_.erase(it);
                out.push_back({.kind = WireEvent::Kind::Disconnected, .link = frame.link});
                break;
            case FrameKind::Unreliable:
                out.push_back({.kind = WireEvent::Kind::Received, .link = frame.link, .bytes = std::move(frame.bytes)});
                break;
            case FrameKind::Ack:
                // Everything below the acknowledged sequence has arrived.
                std::erase_if(end.unacked, [&](const auto& entry) { return entry.first < frame.sequence; });
                break;
            case FrameKind::Reliable: {
                // Repeats of delivered data are ignored here, and emplace keeps the first copy of
                // data that came early.
                if (frame.sequence >= end.nextReceive) end.ahead.emplace(frame.sequence, std::move(frame.bytes));
                for (auto next = end.ahead.find(end.nextReceive); next != end.ahead.end();
                     next = end.ahead.find(end.nextReceive)) {
                    out.push_back({.kind = WireEvent::Kind::Received, .link = frame.link, .reliable = true,
                                   .bytes = std::move(next->second)});
                    end.ahead.erase(next);
                    ++end.nextReceive;
                }
                // Sent for repeats too: the earlier Ack may have been lost, and without a new one
                // the sender would go on resending.
                if (end.remoteWire) transmit(end, FrameKind::Ack, end.nextReceive, {});
                break;
            }
            case FrameKind::Datagram:
                break;
        }
    }

    MemoryNetwork& network_;
    uint32_t ipv4_;
    uint16_t port_ = 0;
    uint16_t enumPort_ = 0;
    std::map<LinkId, LinkEnd> links_;
    LinkId nextLink_ = 1;
};

MemoryNetwork::MemoryNetwork(uint64_t seed) : internals_(std::make_unique<Internals>()) {
    internals_->random = seed * 0x9E37'79B9'7F4A'7C15ull + 0x2545'F491'4F6C'DD1Dull;
    if (internals_->random == 0) internals_->random = 1;
}

// Defined here, where Internals is complete, as unique_ptr needs to delete it.
MemoryNetwork::~MemoryNetwork() = default;

std::unique_ptr<PeerWire> MemoryNetwork::makeWire(uint32_t ipv4) { return std::make_unique<MemoryWire>(*this, ipv4); }

void MemoryNetwork::setLinkConditions(uint32_t ipv4A, uint32_t ipv4B, const LinkConditions& conditions) {
    const auto key = std::minmax(ipv4A, ipv4B);
    // Applies to frames sent from now on; those under way keep their due time.
    perLink_[{key.first, key.second}] = conditions;
}

void MemoryNetwork::cutLinks(uint32_t ipv4A, uint32_t ipv4B) {
    const std::vector<MemoryWire*> wires = internals_->wires;
    // Both ends are cut in turn, yet each gets one Disconnected: the second wire's cutTo removes
    // the frame the first posted to it before posting its own, and by then its remoteWire is null,
    // so it doesn't tell the first again.
    for (MemoryWire* wire : wires) {
        if (wire->ipv4() == ipv4A) wire->cutTo(ipv4B);
        else if (wire->ipv4() == ipv4B) wire->cutTo(ipv4A);
    }
}

}  // namespace platform
