// Packing small messages into CommandBatch packets, and unpacking them.
#include "net/send_batcher.h"

#include <cstring>

#include "net/game_command.h"
#include "platform/clock.h"

namespace net {

// Gathers small outgoing messages into one packet and sends it when it is full, when it is due, or
// when the next message cannot share it. One packet is open at a time, for one destination and one
// set of flags. Time comes from the last stamp, not from the clock at each call, so the flush
// period only moves on after a new stamp. The unpacker walks the same layout on the receiving
// side.
void SendBatcher::resetBatcher(PeerLink* peer) {
    count_ = 0;
    length_ = kBatchHeadBytes;
    peer_ = peer;
    now_ = platform::timeGetTime();
    lastFlush_ = now_;
}

void SendBatcher::stampBatcherTime() { now_ = platform::timeGetTime(); }

void SendBatcher::batchMessage(int32_t destinationId, uint32_t length, const uint8_t* bytes, uint32_t sendFlags) {
    if (!bytes || length == 0) return;
    const bool alone = length >= kAloneLength || (sendFlags & kSendCompleteOnProcess) || !launched();
    const bool otherPacket = count_ > 0 && (destinationId != destination_ || sendFlags != flags_);
    // The open packet leaves even before a message that goes alone, which keeps the order of
    // sending. The extra length byte makes the test >=: at 300 bytes held, a message of 19 fills
    // exactly 320, while one of 20 flushes first.
    if (alone || otherPacket || length_ + length >= kBatchPacketBytes) flushBatch();
    if (alone) {
        if (peer_) peer_->sendTo(destinationId, bytes, length, sendFlags);
        return;
    }
    packet_[length_] = static_cast<uint8_t>(length);
    std::memcpy(packet_ + length_ + 1, bytes, length);
    length_ += 1 + length;
    packet_[2] = ++count_;
    destination_ = destinationId;
    flags_ = sendFlags;
}

void SendBatcher::flushBatchIfDue() {
    if (now_ - lastFlush_ > kBatchFlushMs || length_ >= kBatchFlushLength) flushBatch();
}

void SendBatcher::flushBatch() {
    lastFlush_ = now_;
    if (count_ == 0) return;
    packet_[0] = static_cast<uint8_t>(kBatchCode);
    packet_[1] = static_cast<uint8_t>(kBatchCode >> 8);
    if (peer_) peer_->sendTo(destination_, packet_, length_, flags_);
    count_ = 0;
    length_ = kBatchHeadBytes;
}

void unpackCommandBatch(const uint8_t* packet, uint32_t length, int32_t sender) {
    if (!packet || length < kBatchHeadBytes) return;
    uint32_t items = packet[2];
    uint32_t position = kBatchHeadBytes;
    while (items-- > 0 && position < length) {
        const uint32_t itemLength = packet[position];
        const uint32_t start = position + 1;
        // Items before a bad one have already run. start never exceeds length here, so the
        // subtraction cannot wrap.
        if (itemLength < kCommandHeadBytes || itemLength > length - start) return;
        if (CommandExecutor executor = currentExecutor()) executor(packet + start, itemLength, sender);
        position = start + itemLength;
    }
}

}  // namespace net
