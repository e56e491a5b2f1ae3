#pragma once
// The send batcher packs the small messages that the transport pump hands it into CommandBatch
// packets, one packet per destination and set of send flags:
//   offset 0: u16 code 1000; 2: u8 item count; 3: items, each a u8 length L (1-254) and the L
//   bytes of one whole message. A packet is at most 320 bytes.
// Large and urgent messages, and every message before the game is launched, go out alone.
#include <cstdint>

#include "net/transport.h"

namespace net {

constexpr uint32_t kBatchPacketBytes = 320;
constexpr uint32_t kBatchHeadBytes = 3;
constexpr uint32_t kAloneLength = 255;       // messages this long or longer are sent alone
constexpr uint32_t kBatchFlushMs = 200;      // a partly filled packet waits at most this long
constexpr uint32_t kBatchFlushLength = 300;  // a packet this long is sent at the next pump

class SendBatcher {
public:
    SendBatcher() { resetBatcher(nullptr); }

    // The flag that tells whether the game is launched (until then every message goes alone).
    void setLaunchFlag(const bool* gameLaunched) { gameLaunched_ = gameLaunched; }

    // Empties the packet, keeps the link and restarts both times at the current time.
    void resetBatcher(PeerLink* peer);
    // Takes the current time; called by the pump before it hands over its queue.
    void stampBatcherTime();
    void batchMessage(int32_t destinationId, uint32_t length, const uint8_t* bytes, uint32_t sendFlags);
    void addToBatch(int32_t destinationId, uint32_t length, const uint8_t* bytes, uint32_t sendFlags) {
        batchMessage(destinationId, length, bytes, sendFlags);
    }
    // Sends the packet when more than 200 ms passed since the last flush or it holds 300 bytes.
    void flushBatchIfDue();
    // Sends the packet if it holds anything; restarts the 200 ms period either way.
    void flushBatch();

    uint8_t itemCount() const { return count_; }
    uint32_t packetLength() const { return length_; }

private:
    bool launched() const { return gameLaunched_ && *gameLaunched_; }

    PeerLink* peer_ = nullptr;
    const bool* gameLaunched_ = nullptr;
    uint32_t now_ = 0;
    uint32_t lastFlush_ = 0;
    int32_t destination_ = 0;
    uint32_t flags_ = 0;
    uint8_t count_ = 0;
    uint32_t length_ = kBatchHeadBytes;
    uint8_t packet_[kBatchPacketBytes] = {};
};

// Runs the items of a received CommandBatch through the current executor, in packet order, with
// the packet's sender. Items are taken only while their length byte and bytes lie inside the
// packet and hold at least a code; the rest of a malformed packet is dropped.
void unpackCommandBatch(const uint8_t* packet, uint32_t length, int32_t sender);

}  // namespace net
