#pragma once
// The network session: the program's one network manager. Every world action goes through its
// sendCommand; the main thread pumps it; received and local commands reach the executor through
// deliverMessage with the sender's player id. It maps the transport's players to session slots
// 0-7 in the order the host distributes (the player list, code 5).
//
// Interim: hosting, enumerating and joining over real sockets, the lobby launch, the reactions
// to players joining and leaving, and the ping service are not built yet: the session is local or
// runs over a peer link supplied from outside, lobby calls answer "no lobby", and the ping
// service does nothing.
#include <array>
#include <cstdint>

#include "net/command_executor.h"
#include "net/game_command.h"
#include "net/net_transport.h"

namespace net {

constexpr uint32_t kSessionSettingsBytes = 520;
constexpr int32_t kDestinationAll = 0;
constexpr int32_t kDestinationHost = 1;

class NetSession {
public:
    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Life and set-up.
    void resetNetSession();
    // Resets the session, copies the 520-byte settings when given and, when local is set, opens
    // the local one-player session: count 1, slot 0, this machine the host.
    int initNetSession(const uint8_t* settings, bool local);
    NetTransport& getTransport() { return transport_; }
    const NetTransport& getTransport() const { return transport_; }

    bool sessionStarted() const { return sessionStarted_; }
    void markGameLaunched() { gameLaunched_ = true; }
    bool isGameLaunched() const { return gameLaunched_; }
    bool gameLaunched() const { return gameLaunched_; }
    void requestSessionClose() { closeRequested_ = true; }
    void scheduleTransportReset() { transport_.requestTransportReset(); }

    // Interim: no enumeration and no lobby yet.
    int stopHostEnumeration() { return 0; }
    bool launchedFromLobby() const { return false; }
    int getLobbyConnectSettings(uint8_t* record);  // -1: no lobby connection
    int initLobbyClient() { return 0; }

    // Players.
    int localPlayerSlot() const { return localSlot_; }
    int sessionPlayerCount() const { return transport_.transportPlayerCount(); }
    int32_t localPlayerId() const { return transport_.localPlayerId(); }
    int32_t hostPlayerId() const { return transport_.hostPlayerId(); }
    int32_t playerIdBySlot(int slot) const;  // 0 for a slot without a player

    // Traffic. destination: 0 all players, 1 the host, otherwise a player id. Result always 0.
    int sendCommand(int32_t destination, uint16_t code, const void* payload, uint32_t length, CommandExecutor executor,
                    bool guaranteed, int32_t reserved1, int32_t reserved2, bool urgent, bool executeLocally);
    // The transport's receive callback: player lists, batches and commands. Result always true.
    bool deliverMessage(const uint8_t* message, uint32_t length, int32_t sender);
    void pumpSession(CommandExecutor executor, int force);
    // The host's player list (the bytes after code 5): eight 32-bit ids and a 16-bit count.
    void applyPlayerList(const uint8_t* ids, uint32_t length);

    int pumps() const { return pumps_; }

private:
    void installCallbacks();

    NetTransport transport_;
    bool gameLaunched_ = false;
    bool sessionStarted_ = false;
    bool closeRequested_ = false;
    int sessionCount_ = 0;
    std::array<int16_t, 8> slotTable_{};
    int localSlot_ = -1;
    int hostSlot_ = 0;
    std::array<uint8_t, kSessionSettingsBytes> settings_{};
    int nesting_ = 0;
    int pumps_ = 0;
};

// The session whose players the executor consults: the latest constructed one, until destroyed.
NetSession* activeSession();

NetSession* constructNetSession(const void* applicationGuid);  // on the program heap
void destroyNetSession(NetSession* session);

void createObjectIdMutex();
void releaseObjectIdMutex();
bool objectIdMutexCreated();

class PingService;
// Interim: the ping service, created on first use, does nothing yet.
PingService* getPingService();
void collectPingResults(uint32_t now);

}  // namespace net
