#pragma once
// The network session: the program's one network manager. The front end picks a connection
// kind, enumerates sessions, hosts or joins and names the local player; every world action goes
// through sendCommand; the main thread pumps it; received and local commands reach the executor
// through deliverMessage with the sender's player id. It maps the transport's players to session
// slots 0-7 in the order the host distributes (the player list, code 5), turns joins and
// departures into messages and calls, and takes over a connection that a lobby hands it.
//
// The player list (code 5, 38 bytes, sent by the host):
//   offset 0: u16 code 5; 2: eight s32 player ids in slot order (those beyond the count unread);
//   34: s16 count of ids (a count above 8 makes the whole list ignored); 36: 2 bytes, unread.
//
// The slots hold the host's ids as they stand in its latest list, also an id whose link has not
// come up here yet (a guest hears of a newcomer from the host before the newcomer links to it):
// every machine holds the host's order whatever order its links come up in. Such a slot has no
// name until its player arrives.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/game_command.h"
#include "net/net_transport.h"
#include "net/ping_service.h"

namespace net {

constexpr uint32_t kSessionSettingsBytes = 520;  // s32 connection kind, s32 host-name length, 512 host-name bytes
constexpr uint32_t kHostNameBytes = 512;
constexpr int32_t kDestinationAll = 0;
constexpr int32_t kDestinationHost = 1;
constexpr int kMaxSessionSlots = 8;
constexpr int kFoundHostSlots = 64;
constexpr uint32_t kPlayerListBytes = 38;
constexpr uint32_t kLobbyRecordBytes = 52;
constexpr int32_t kConnectionNone = 5;  // the connection kind after a reset

// A session found by the enumeration, as the front end sees it.
struct FoundSessionInfo {
    char sessionName[32] = {};  // cut to 31 characters
    platform::PeerIdentity instance{};
    uint16_t currentPlayers = 0;
    uint16_t maxPlayers = 0;
};
using FoundSessionNotifier = std::function<void(const FoundSessionInfo& info, bool refresh)>;

// One entry of the found-host list.
struct FoundHost {
    platform::PeerIdentity instance{};
    platform::PeerAddress hostAddress;
    std::string sessionName;
    uint16_t maxPlayers = 0;
    uint16_t currentPlayers = 0;
};

// What the session tells the game when players leave or this machine becomes the host; unset
// ones are skipped.
struct SessionServices {
    void (*onPlayerDeparted)(int slot, const char* name) = nullptr;
    void (*onBecameHost)() = nullptr;
};
SessionServices& sessionServices();

// Messages a lobby sends the program.
enum class LobbyMessage { Connect, Other };

class NetSession {
public:
    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Life and set-up.
    void resetNetSession();
    // Resets the session, copies the 520-byte settings when given, initialises the transport and,
    // when local is set, opens the local one-player session: count 1, slot 0, this machine the host.
    int initNetSession(const uint8_t* settings, bool local);
    NetTransport& getTransport() { return transport_; }
    const NetTransport& getTransport() const { return transport_; }
    void setLocalPlayerName(const std::string& name);
    const std::string& localPlayerName() const { return name_; }
    int32_t connectionKind() const;

    bool sessionStarted() const { return sessionStarted_; }
    void markGameLaunched() { gameLaunched_ = true; }
    bool isGameLaunched() const { return gameLaunched_; }
    bool gameLaunched() const { return gameLaunched_; }
    void requestSessionClose() { closeRequested_ = true; }
    void scheduleTransportReset() { transport_.requestTransportReset(); }

    // Sessions.
    int enumerateSessions(FoundSessionNotifier notifier);  // 0 whatever happens
    int stopHostEnumeration();
    int cancelEnumeration() { return stopHostEnumeration(); }
    const FoundHost* foundHost(int index) const;
    // -1 when hosted (or the transport is local), 0 when hosting failed.
    int hostSession(const std::string& sessionName, uint32_t maxPlayers, CommandExecutor executor);
    // -1 when connected (or the transport is local), 0 when the connect failed or the session is unknown.
    int joinSession(const char* ignoredText, const platform::PeerIdentity& instance);
    int sessionStatus() const { return -1; }

    // Lobby. No lobby program exists on this platform: a lobby's connect reaches the session only
    // through onLobbyMessage.
    int initLobbyClient() { return 0; }
    void onLobbyMessage(LobbyMessage message, uint32_t connectionHandle, const LobbyConnectionSettings* settings);
    void onLobbyConnect(uint32_t connectionHandle, const LobbyConnectionSettings* settings);
    bool launchedFromLobby() const { return lobbyHandle_ != 0; }
    // Fills the 52-byte connection record: offset 0 u16 connection kind 3; 2 u8 hosting flag;
    // 3: session name, 32 bytes, zero-terminated; 35: one unused byte; 36: instance identity (16).
    // 0 on success, -1 without a lobby connection.
    int getLobbyConnectSettings(uint8_t* record);

    // Players.
    int localPlayerSlot() const { return localSlot_; }
    int hostPlayerSlot() const { return hostSlot_; }
    int sessionSlotCount() const { return sessionCount_; }
    int sessionPlayerCount() const { return transport_.transportPlayerCount(); }
    int32_t localPlayerId() const { return transport_.localPlayerId(); }
    int32_t hostPlayerId() const { return transport_.hostPlayerId(); }
    int32_t playerIdBySlot(int slot) const;  // 0 beyond the filled slots
    std::string playerNameBySlot(int slot) const;
    // TCP/IP connections: this machine's first IPv4 address ("" when none); none for other kinds.
    std::optional<std::string> localAddressesText();

    // Traffic. destination: 0 all players, 1 the host, otherwise a player id. Result always 0.
    int sendCommand(int32_t destination, uint16_t code, const void* payload, uint32_t length, CommandExecutor executor,
                    bool guaranteed, int32_t reserved1, int32_t reserved2, bool urgent, bool executeLocally);
    // The transport's receive callback: player lists, batches and commands. Result always true.
    bool deliverMessage(const uint8_t* message, uint32_t length, int32_t sender);
    void pumpSession(CommandExecutor executor, int force);
    // The host's player list (the bytes after code 5): eight 32-bit ids and a 16-bit count.
    void applyPlayerList(const uint8_t* ids, uint32_t length);
    // The host's answer to a guest's query (code 10): the list of the session's players, to the asker.
    void answerPlayerListQuery(int32_t askerId);
    void onSessionEvent(int kind, const char* name, uint32_t nameLength, int32_t playerId);

    int pumps() const { return pumps_; }
    // This machine's part in the game the session plays (control_authority.h).
    game::ControlState& controlState() { return control_; }
    const game::ControlState& controlState() const { return control_; }

private:
    void installCallbacks();
    int32_t providerKindForConnection() const;
    void sendPlayerList(int32_t destination, const std::array<int32_t, kMaxSessionSlots>& ids, int count);
    void onPlayerJoined(int32_t playerId);
    void onPlayerLeft(int32_t playerId);
    void onHostFound(const TransportFoundHost& found);

    std::string name_;
    NetTransport transport_;
    bool gameLaunched_ = false;
    bool sessionStarted_ = false;
    bool closeRequested_ = false;
    int sessionCount_ = 0;
    std::array<int32_t, kMaxSessionSlots> slotIds_{};  // player ids in slot order
    int localSlot_ = -1;
    int hostSlot_ = 0;
    std::array<uint8_t, kSessionSettingsBytes> settings_{};
    int nesting_ = 0;
    int pumps_ = 0;
    std::array<std::optional<FoundHost>, kFoundHostSlots> foundHosts_;
    FoundSessionNotifier notifier_;
    uint32_t lobbyHandle_ = 0;
    bool lobbyConnected_ = false;
    std::optional<LobbyConnectionSettings> lobbySettings_;
    game::ControlState control_;
};

// The session whose players the executor consults: the latest constructed one, until destroyed.
NetSession* activeSession();
// Makes a session the active one (null for none); tests that run several machines switch it.
void setActiveSession(NetSession* session);

NetSession* constructNetSession(const void* applicationGuid);  // on the program heap
void destroyNetSession(NetSession* session);

void createObjectIdMutex();
void releaseObjectIdMutex();
bool objectIdMutexCreated();
// Takes the object id mutex (false, taking nothing, when it was never created); gives it back.
bool lockObjectIdMutex();
void unlockObjectIdMutex();

}  // namespace net
