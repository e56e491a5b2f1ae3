#pragma once
// An in-memory network for deterministic tests of peers. Each wire made here is one machine with
// its own IPv4 address. Packets travel with a delay and, per pair of machines, may be lost or
// reordered; the links carry their own small reliability protocol (sequence numbers, cumulative
// acknowledgements, resending after 40 ms) so that reliable packets still arrive once and in
// order, while unreliable packets and datagrams are simply lost. Opening and closing links is
// never lost. Time is the process clock (a ManualClock in tests); chance comes from a seeded
// generator, so a run repeats exactly.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/peer_wire.h"

namespace platform {

struct LinkConditions {
    uint32_t lossPercent = 0;     // each packet, acknowledgement and datagram (0-100)
    uint32_t reorderPercent = 0;  // each packet held back beyond the longest delay (0-100)
    uint32_t minDelayMs = 1;
    uint32_t maxDelayMs = 1;
};

class MemoryNetwork {
public:
    explicit MemoryNetwork(uint64_t seed);
    ~MemoryNetwork();
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    // A machine at ipv4 (e.g. 127.0.0.2). The network must outlive its wires.
    std::unique_ptr<PeerWire> makeWire(uint32_t ipv4);

    void setConditions(const LinkConditions& conditions) { defaults_ = conditions; }
    void setLinkConditions(uint32_t ipv4A, uint32_t ipv4B, const LinkConditions& conditions);
    // Breaks every link between the two machines; both ends see it end.
    void cutLinks(uint32_t ipv4A, uint32_t ipv4B);

    uint64_t packetsSent() const { return sent_; }
    uint64_t packetsLost() const { return lost_; }

    struct Internals;

private:
    friend class MemoryWire;
    std::unique_ptr<Internals> internals_;
    LinkConditions defaults_;
    std::map<std::pair<uint32_t, uint32_t>, LinkConditions> perLink_;
    uint64_t sent_ = 0;
    uint64_t lost_ = 0;
};

}  // namespace platform
