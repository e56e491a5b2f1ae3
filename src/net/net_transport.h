#pragma once
// The network transport: the table of the session's players, the queue of outgoing messages and
// the pump that hands the queue to the send batcher and lets the peer link do its work. It knows
// nothing of game commands; the network session installs the receive callback.
//
// Hosting, enumerating and connecting over real sockets, peer information and host migration are
// not here yet: the peer link is supplied from outside (none in the program so far, a fake in tests).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/send_batcher.h"
#include "net/transport.h"

namespace net {

constexpr int kMaxTransportPlayers = 8;
constexpr int32_t kProviderLocal = -1;  // provider kinds: -1 local, 0 modem, 1 IPX, 2 and 3 TCP/IP
constexpr int32_t kProviderModem = 0;
constexpr int32_t kProviderIpx = 1;
constexpr int32_t kProviderTcpIp = 2;
constexpr int32_t kLocalSessionPlayerId = 1;

struct NetPlayer {
    std::string firstName;
    std::string secondName;
    int32_t id = 0;
};

// One queued outgoing message.
struct NetSendNode {
    int32_t playerId = 0;  // 0: all players
    uint32_t sendFlags = 0;
    bool toNetwork = false;       // the pump hands it to the send batcher
    bool deliverLocally = false;  // the pump hands it to the receive callback
    std::vector<uint8_t> bytes;
};

class NetTransport {
public:
    NetTransport();

    // Attaches the peer link (none detaches); the batcher sends through it.
    void setPeerLink(PeerLink* link);
    PeerLink* peerLink() const { return link_; }
    SendBatcher& batcher() { return batcher_; }

    void setReceiveCallback(ReceiveCallback callback) { receive_ = std::move(callback); }

    // Players.
    int transportPlayerCount() const { return playerCount_; }
    int localPlayerIndex() const { return localIndex_; }
    int hostPlayerIndex() const { return hostIndex_; }
    int slotOfPlayerId(int32_t id) const;      // -1 when no entry has the id
    int32_t playerIdOfSlot(int index) const;   // 0 for an empty or invalid index
    const NetPlayer* playerOfSlot(int index) const;
    int addPlayerToTable(const NetPlayer& player);  // first empty index, -1 when all 8 are taken
    void removePlayerFromTable(int index);
    void clearPlayerTable();
    void setLocalPlayerIndex(int index) { localIndex_ = validIndex(index) ? index : -1; }
    void setHostPlayerIndex(int index) { hostIndex_ = validIndex(index) ? index : -1; }
    int32_t localPlayerId() const { return playerIdOfSlot(localIndex_); }
    int32_t hostPlayerId() const { return playerIdOfSlot(hostIndex_); }
    bool isHost() const { return isHost_; }
    void setHost(bool host) { isHost_ = host; }

    int32_t providerKind() const { return providerKind_; }
    void setProviderKind(int32_t kind) { providerKind_ = kind; }
    bool localOnly() const { return localOnly_; }
    void setLocalOnly(bool local) { localOnly_ = local; }

    // Sending: queueSend computes the send flags for a player-table index (-1: all players).
    int queueSend(const uint8_t* message, uint32_t length, int destinationIndex, bool deliverLocally, bool urgent,
                  bool guaranteed);
    void appendSendNode(const uint8_t* message, uint32_t length, int32_t playerId, uint32_t sendFlags,
                        bool toNetwork, bool deliverLocally);
    size_t queuedMessages() const { return queue_.size(); }

    // Hands the queue to the batcher and the receive callback, flushes a due packet and lets the
    // link work (received packets reach the receive callback here). Outer pumps carry out a
    // requested reset.
    void pumpTransport(bool outer);
    void requestTransportReset() { resetRequested_ = true; }
    // A fresh transport: no players, no queue, no callback, not local, not host.
    void resetTransport();

private:
    static bool validIndex(int index) { return index >= 0 && index < kMaxTransportPlayers; }

    PeerLink* link_ = nullptr;
    SendBatcher batcher_;
    ReceiveCallback receive_;
    std::vector<NetSendNode> queue_;
    std::array<std::optional<NetPlayer>, kMaxTransportPlayers> players_;
    int playerCount_ = 0;
    int localIndex_ = -1;
    int hostIndex_ = -1;
    bool isHost_ = false;
    bool localOnly_ = false;
    bool resetRequested_ = false;
    int32_t providerKind_ = kProviderLocal;
};

}  // namespace net
