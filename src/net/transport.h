#pragma once
// The transport seam: what the network transport needs of the peer link beneath it. The link
// sends packets to one player (or all) and, during its work step, hands over every packet that
// arrived together with the player id of the machine that sent it.
#include <cstdint>
#include <functional>

namespace net {

// Send flags of the peer link.
constexpr uint32_t kSendCompleteOnProcess = 0x0004;
constexpr uint32_t kSendGuaranteed = 0x0008;
constexpr uint32_t kSendNoLoopback = 0x0020;
constexpr uint32_t kSendCoalesce = 0x0100;

constexpr int32_t kAllPlayersId = 0;  // destination id of a send to every other player

using ReceiveCallback = std::function<void(const uint8_t* bytes, uint32_t length, int32_t sender)>;

class PeerLink {
public:
    virtual ~PeerLink() = default;
    // Sends length bytes (copied at once) to one player id or to kAllPlayersId; failures are not reported.
    virtual void sendTo(int32_t playerId, const uint8_t* bytes, uint32_t length, uint32_t flags) = 0;
    // Handles everything pending; each received packet goes to receive with its sender's id.
    virtual void doWork(const ReceiveCallback& receive) = 0;
};

}  // namespace net
