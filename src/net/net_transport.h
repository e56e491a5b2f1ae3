#pragma once
// The network transport: the peer of the session, the table of the session's players, the queue
// of outgoing messages and the pump that hands the queue to the send batcher and lets the peer do
// its work. It hosts, enumerates hosts, connects and publishes the local player's names, and turns
// what the peer reports into two callbacks: received bytes (always with the sender's player id)
// and session events. It knows nothing of game commands; the network session installs the
// callbacks.
//
// Everything runs on the thread that pumps: the peer reports only inside the pump's work step.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/send_batcher.h"
#include "net/transport.h"
#include "platform/peer_network.h"
#include "platform/threads.h"

namespace net {

constexpr int kMaxTransportPlayers = 8;
constexpr int32_t kProviderLocal = -1;  // provider kinds: -1 local, 0 modem, 1 IPX, 2 and 3 TCP/IP
constexpr int32_t kProviderModem = 0;
constexpr int32_t kProviderIpx = 1;
constexpr int32_t kProviderTcpIp = 2;
constexpr int32_t kProviderTcpIpToo = 3;
constexpr int32_t kLocalSessionPlayerId = 1;
constexpr uint16_t kSessionPort = 23975;
constexpr uint32_t kPumpTimeSliceMs = 100;
constexpr uint32_t kConnectWaitStepMs = 10;

// The program's application identity: the same for hosting, enumerating and connecting.
extern const platform::PeerIdentity kApplicationGuid;

// Session events handed to the session-event callback.
constexpr int kEventHostMigrated = 0;
constexpr int kEventPlayerLeft = 1;
constexpr int kEventPlayerJoined = 2;
constexpr int kEventSessionTerminated = 3;
constexpr int kEventPeerInfo = 5;

// The peer data block every player publishes: its name twice, as 16-bit characters.
//   offset 0: first name, 128 16-bit characters, zero-terminated
//   offset 256: second name, the same
// Each name byte becomes one 16-bit character by sign extension; reading takes the low byte back.
constexpr size_t kPeerDataBlockBytes = 512;
constexpr size_t kPeerNameField = 256;
constexpr size_t kPeerNameLimit = 127;
std::array<uint8_t, kPeerDataBlockBytes> buildPeerDataBlock(const std::string& firstName,
                                                            const std::string& secondName);
// Reads both names from a block of any size: only the bytes the block holds, each name ending at
// its terminator, the end of its field or 127 characters. Names missing from the block are empty.
void readPeerDataBlock(std::span<const uint8_t> block, std::string& firstName, std::string& secondName);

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

// A session that answered the enumeration.
struct TransportFoundHost {
    platform::PeerIdentity instance{};
    std::string sessionName;
    uint16_t maxPlayers = 0;
    uint16_t currentPlayers = 0;
    platform::PeerAddress hostAddress;
};

// The connection settings a lobby hands over: what to host or where to connect.
struct LobbyConnectionSettings {
    bool hosting = false;
    platform::PeerIdentity instance{};
    std::string sessionName;
    uint32_t maxPlayers = kMaxTransportPlayers;
    std::u16string playerName;
    platform::PeerAddress hostAddress;                   // the session to join
    std::vector<platform::PeerAddress> deviceAddresses;  // hosting: the first one's port is the session port
};

using SessionEventCallback =
    std::function<void(int kind, const char* name, uint32_t nameLength, int32_t playerId)>;
using FoundHostCallback = std::function<void(const TransportFoundHost&)>;
using WireFactory = std::function<std::unique_ptr<platform::PeerWire>()>;

class PeerNetworkLink;

class NetTransport {
public:
    NetTransport();
    ~NetTransport();
    NetTransport(const NetTransport&) = delete;
    NetTransport& operator=(const NetTransport&) = delete;

    // Where the peer's network comes from (ENet unless set); used when the peer is created.
    void setWireFactory(WireFactory factory) { wireFactory_ = std::move(factory); }
    // Creates the peer when there is none (failures leave the transport without one).
    void initTransport();
    bool hasPeer() const { return network_ != nullptr; }
    bool providerAvailable(int32_t kind) const;

    // Attaches another peer link (tests); none goes back to the transport's own peer.
    void setPeerLink(PeerLink* link);
    PeerLink* peerLink() const { return link_; }
    SendBatcher& batcher() { return batcher_; }

    void setReceiveCallback(ReceiveCallback callback) { receive_ = std::move(callback); }
    void setSessionEventCallback(SessionEventCallback callback) { sessionEvent_ = std::move(callback); }
    bool hasReceiveCallback() const { return static_cast<bool>(receive_); }

    // Players.
    int transportPlayerCount() const { return playerCount_; }
    int localPlayerIndex() const { return localIndex_; }
    int hostPlayerIndex() const { return hostIndex_; }
    int slotOfPlayerId(int32_t id) const;      // -1 when no entry has the id
    int32_t playerIdOfSlot(int index) const;   // 0 for an empty or invalid index
    const NetPlayer* playerOfSlot(int index) const;
    const NetPlayer* findPlayer(int32_t id) const;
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

    // Sessions. Results: 0 success, -1 failure.
    // The TCP/IP port to host on and to enumerate (23975; 0 hosts on any free port).
    void setSessionPort(uint16_t port) { sessionPort_ = port; }
    uint16_t hostedPort() const;  // the port the hosted session listens on
    int hostTransportSession(int32_t kind, const std::string& sessionName, const std::string& playerName,
                             const std::string& playerNameCopy, uint32_t maxPlayers);
    // Queries until cancelled; each answer reaches foundCallback. An empty host name searches the
    // local network.
    int enumerateHosts(int32_t kind, const std::string& hostName, FoundHostCallback foundCallback);
    void cancelHostEnumeration();
    bool enumerationCancelled() const { return enumerationCancelled_; }
    // Joins the session at hostAddress; with the lobby's settings, joins where they say,
    // pumping while the connect completes.
    int connectToHost(const platform::PeerAddress& hostAddress, const std::string& playerName,
                      const std::string& playerNameCopy);
    void setPeerName(const std::string& name);
    void setPeerNameCopy(const std::string& name);
    int publishPeerInfo();
    // The lobby's settings (owned by the session) for the next host or connect.
    void setLobbyConnect(const LobbyConnectionSettings* settings) { lobbySettings_ = settings; }
    bool lobbyConnect() const { return lobbySettings_ != nullptr; }

    // This machine's IPv4 addresses as dotted text (gathered on first use; -1 when the look-up failed).
    int localAddressCount();
    std::string localAddressText(int index);
    void gatherLocalAddresses();

    // Sending: queueSend computes the send flags for a player-table index (-1: all players).
    int queueSend(const uint8_t* message, uint32_t length, int destinationIndex, bool deliverLocally, bool urgent,
                  bool guaranteed);
    void appendSendNode(const uint8_t* message, uint32_t length, int32_t playerId, uint32_t sendFlags,
                        bool toNetwork, bool deliverLocally);
    size_t queuedMessages() const { return queue_.size(); }

    // Hands the queue to the batcher and the receive callback, flushes a due packet and lets the
    // peer work (received packets and session events arrive here). Only an outer pump carries out
    // a requested reset, before or after its work.
    void pumpTransport(bool outer);
    void requestTransportReset() { resetRequested_ = true; }
    bool resetRequested() const { return resetRequested_; }
    // A fresh transport: a new peer, no players, no queue, no callbacks, not local, not host.
    void resetTransport();

    // The peer's messages (called by the peer link inside the work step).
    void onReceive(int32_t sender, const uint8_t* bytes, uint32_t length);
    void onCreatePlayer(int32_t id, bool local, bool host);
    void onDestroyPlayer(int32_t id);
    void onPeerInfo(int32_t id);
    void onHostMigrate(int32_t newHostId);
    void onTerminateSession();
    void onConnectComplete(bool succeeded);
    void onEnumHostsResponse(const platform::PeerFoundHost& found);
    // A player other than this one comes in while this machine hosts: its own enumeration stops.
    void onIndicateConnect();

private:
    static bool validIndex(int index) { return index >= 0 && index < kMaxTransportPlayers; }
    platform::Peer* peer() const;
    void raiseEvent(int kind, const std::string& name, int32_t id);

    WireFactory wireFactory_;
    std::unique_ptr<PeerNetworkLink> network_;
    PeerLink* link_ = nullptr;
    SendBatcher batcher_;
    ReceiveCallback receive_;
    SessionEventCallback sessionEvent_;
    std::vector<NetSendNode> queue_;
    std::vector<std::string> addresses_;
    bool addressesGathered_ = false;
    std::array<std::optional<NetPlayer>, kMaxTransportPlayers> players_;
    NetPlayer localNames_;  // the names this machine publishes
    int playerCount_ = 0;
    int localIndex_ = -1;
    int hostIndex_ = -1;
    bool isHost_ = false;
    bool localOnly_ = false;
    bool resetRequested_ = false;
    bool enumerationCancelled_ = false;
    bool connectSignalled_ = false;  // the connect event
    bool connectSucceeded_ = false;
    int32_t providerKind_ = kProviderLocal;
    uint16_t sessionPort_ = kSessionPort;
    FoundHostCallback found_;
    platform::RecursiveMutex foundLock_;
    const LobbyConnectionSettings* lobbySettings_ = nullptr;
};

}  // namespace net
