// The network session: set-up, hosting, enumerating and joining, the session slots, the send
// function, delivery and the pump, the lobby hand-over; the object-id mutex.
#include "net/net_session.h"

#include <algorithm>
#include <cstring>

#include "core/program_heap.h"
#include "net/local_session.h"
#include "net/send_batcher.h"
#include "platform/byte_io.h"
#include "platform/threads.h"

namespace net {
namespace {

// Keeps the session's players in an ordered list of slots that the host decides and guests copy,
// and carries commands between the executor and the transport. Outgoing commands enter at
// sendCommand, which queues them for the network, runs them here, or both; incoming ones reach
// deliverMessage through the transport's receive callback and go on to the current executor. Joins
// and departures arrive at onSessionEvent: a join makes the host send a new list and a guest ask
// for one. initNetSession must come before hosting, enumerating or joining, and pumpSession must
// keep running, since network traffic and a requested close are handled in pumps.
constexpr uint16_t kLateJoinerCode = 3;
constexpr size_t kDepartedNameLimit = 63;
constexpr size_t kLobbyNameLimit = 260;
constexpr size_t kFoundNameLimit = 31;

platform::RecursiveMutex* objectIdMutex = nullptr;
NetSession* active = nullptr;

// Copies at most size - 1 characters and a closing zero, so size must be at least 1. A zero inside
// the name ends it early. A 40-character name copied with size 32 keeps its first 31 characters.
void copyName(char* out, size_t size, const std::string& name) {
    const size_t length = std::min({name.size(), name.find('\0'), size - 1});
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

}  // namespace

SessionServices& sessionServices() {
    static SessionServices services;
    return services;
}

// The control source looks up the active session at each call instead of holding this one, so it
// follows setActiveSession and gives null when none is active.
NetSession::NetSession() {
    active = this;
    // From the first session on, the game's control state is the active session's.
    game::setSessionControlSource([]() -> game::ControlState* { return active ? &active->controlState() : nullptr; });
    transport_.batcher().setLaunchFlag(&gameLaunched_);
}

NetSession::~NetSession() {
    if (closeRequested_) {
        scheduleTransportReset();
        stopHostEnumeration();
    }
    if (active == this) active = nullptr;
}

NetSession* activeSession() { return active; }
void setActiveSession(NetSession* session) { active = session; }

// Both callbacks capture this session and belong to its own transport. A transport reset drops
// them, so they must be installed again, as resetNetSession does, before the session can hear
// messages or events.
void NetSession::installCallbacks() {
    transport_.setReceiveCallback(
        [this](const uint8_t* bytes, uint32_t length, int32_t sender) { deliverMessage(bytes, length, sender); });
    transport_.setSessionEventCallback([this](int kind, const char* name, uint32_t nameLength, int32_t playerId) {
        onSessionEvent(kind, name, nameLength, playerId);
    });
}

void NetSession::resetNetSession() {
    sessionCount_ = 0;
    localSlot_ = -1;
    closeRequested_ = false;
    gameLaunched_ = false;
    sessionStarted_ = false;
    settings_.fill(0);
    settings_[0] = static_cast<uint8_t>(kConnectionNone);
    installCallbacks();
}

// The given settings are copied after the reset, which would otherwise wipe them; they must hold
// 520 bytes when not null. For a local session the slot list is filled here by hand, because
// openLocalSession raises no join event.
int NetSession::initNetSession(const uint8_t* settings, bool local) {
    active = this;
    resetNetSession();
    if (settings) std::memcpy(settings_.data(), settings, settings_.size());
    transport_.initTransport();
    if (local) {
        openLocalSession(transport_);
        sessionCount_ = 1;
        slotIds_[0] = transport_.playerIdOfSlot(0);
        localSlot_ = 0;
        hostSlot_ = 0;
    }
    return 0;
}

void NetSession::setLocalPlayerName(const std::string& name) {
    name_ = name;
    transport_.setPeerName(name);
    transport_.setPeerNameCopy(name);
}

int32_t NetSession::connectionKind() const { return platform::ByteReader(settings_.data(), 4).i32(); }

int32_t NetSession::providerKindForConnection() const {
    switch (connectionKind()) {
        case 1: return kProviderModem;
        case 2: return kProviderIpx;
        case 3: return kProviderTcpIp;
        case 4: return kProviderTcpIpToo;
        default: return kProviderIpx;
    }
}

// Sessions.

int NetSession::enumerateSessions(FoundSessionNotifier notifier) {
    const int32_t kind = providerKindForConnection();
    notifier_ = std::move(notifier);
    for (auto& entry : foundHosts_) entry.reset();
    platform::ByteReader reader(settings_.data(), settings_.size());
    reader.skip(4);
    // A stored length above 512 is cut to 512, which keeps the read inside the block: 4 + 4 + 512
    // = 520 bytes. strnlen then ends the name at an earlier zero.
    const uint32_t length = std::min(reader.u32(), kHostNameBytes);
    const auto* text = reinterpret_cast<const char*>(settings_.data() + 8);
    const std::string hostName(text, strnlen(text, length));
    transport_.enumerateHosts(kind, hostName, [this](const TransportFoundHost& found) { onHostFound(found); });
    return 0;
}

// A host that answers again is recognised by its instance and overwritten in place, so its index
// for foundHost stays the same while its player counts are brought up to date.
void NetSession::onHostFound(const TransportFoundHost& found) {
    FoundSessionInfo info;
    copyName(info.sessionName, kFoundNameLimit + 1, found.sessionName);
    info.instance = found.instance;
    info.currentPlayers = found.currentPlayers;
    info.maxPlayers = found.maxPlayers;
    FoundHost host{found.instance, found.hostAddress, found.sessionName, found.maxPlayers, found.currentPlayers};
    bool refresh = false;
    auto known = std::find_if(foundHosts_.begin(), foundHosts_.end(),
                              [&](const auto& entry) { return entry && entry->instance == found.instance; });
    if (known != foundHosts_.end()) {
        **known = host;
        refresh = true;
    } else if (auto empty = std::find(foundHosts_.begin(), foundHosts_.end(), std::nullopt); empty != foundHosts_.end()) {
        *empty = host;  // a full list drops the host but still tells the front end
    }
    if (notifier_) notifier_(info, refresh);
}

const FoundHost* NetSession::foundHost(int index) const {
    if (index < 0 || index >= kFoundHostSlots || !foundHosts_[static_cast<size_t>(index)]) return nullptr;
    return &*foundHosts_[static_cast<size_t>(index)];
}

int NetSession::stopHostEnumeration() {
    transport_.cancelHostEnumeration();
    return 0;
}

int NetSession::hostSession(const std::string& sessionName, uint32_t maxPlayers, CommandExecutor) {
    const int32_t kind = providerKindForConnection();
    sessionStarted_ = true;
    if (transport_.localOnly()) return -1;
    return transport_.hostTransportSession(kind, sessionName, name_, name_, maxPlayers) == 0 ? -1 : 0;
}

int NetSession::joinSession(const char*, const platform::PeerIdentity& instance) {
    if (transport_.localOnly()) return -1;
    int result = -1;
    // A complete lobby hand-over wins over the found-host list, and the instance argument is then
    // not looked at. Otherwise the matching list entry supplies the host address.
    if (lobbyConnected_ && lobbyHandle_ != 0 && lobbySettings_) {
        result = transport_.connectToHost(lobbySettings_->hostAddress, name_, name_);
    } else {
        auto known = std::find_if(foundHosts_.begin(), foundHosts_.end(),
                                  [&](const auto& entry) { return entry && entry->instance == instance; });
        // A session that is no longer in the list cannot be joined: that is a failure.
        if (known == foundHosts_.end()) return 0;
        result = transport_.connectToHost((*known)->hostAddress, name_, name_);
    }
    if (result != 0) return 0;
    sessionStarted_ = true;
    return -1;
}

// Lobby.

void NetSession::onLobbyMessage(LobbyMessage message, uint32_t connectionHandle,
                                const LobbyConnectionSettings* settings) {
    if (message == LobbyMessage::Connect) onLobbyConnect(connectionHandle, settings);
}

// The handle is stored even without settings, as launchedFromLobby goes by the handle alone.
// lobbyConnected_ is set last, once the settings that joinSession and getLobbyConnectSettings rely
// on are in place.
void NetSession::onLobbyConnect(uint32_t connectionHandle, const LobbyConnectionSettings* settings) {
    lobbyHandle_ = connectionHandle;
    if (!settings || connectionHandle == 0) return;
    lobbySettings_ = *settings;
    std::string name;
    for (char16_t character : settings->playerName) {
        if (character == 0 || name.size() >= kLobbyNameLimit) break;
        name.push_back(character < 0x100 ? static_cast<char>(character) : '?');
    }
    setLocalPlayerName(name.empty() ? "???" : name);
    lobbyConnected_ = true;
}

int NetSession::getLobbyConnectSettings(uint8_t* record) {
    if (!record || lobbyHandle_ == 0 || !lobbyConnected_ || !lobbySettings_) return -1;
    std::vector<uint8_t> bytes;
    platform::ByteWriter writer(bytes);
    // The fields add up to the record's size: 2 + 1 + 32 + 1 + 16 = 52 bytes. The session name is
    // cut to 31 characters so that a zero still fits in its field.
    writer.u16(3);
    writer.u8(lobbySettings_->hosting ? 1 : 0);
    writer.text(lobbySettings_->sessionName.substr(0, kFoundNameLimit), 32);
    writer.zeros(1);
    writer.bytes(lobbySettings_->instance.data(), lobbySettings_->instance.size());
    std::memcpy(record, bytes.data(), kLobbyRecordBytes);
    if (transport_.publishPeerInfo() != 0) return -1;
    transport_.setLobbyConnect(&*lobbySettings_);
    return 0;
}

// Players.

int32_t NetSession::playerIdBySlot(int slot) const {
    if (slot < 0 || slot >= sessionCount_ || slot >= kMaxSessionSlots) return 0;
    return slotIds_[static_cast<size_t>(slot)];
}

std::string NetSession::playerNameBySlot(int slot) const {
    const NetPlayer* player = transport_.findPlayer(playerIdBySlot(slot));
    return player ? player->firstName : std::string();
}

std::optional<std::string> NetSession::localAddressesText() {
    const int32_t kind = connectionKind();
    if (kind != 3 && kind != 4) return std::nullopt;
    return transport_.localAddressText(0);
}

// Traffic.

int NetSession::sendCommand(int32_t destination, uint16_t code, const void* payload, uint32_t length,
                            CommandExecutor executor, bool guaranteed, int32_t, int32_t, bool urgent,
                            bool executeLocally) {
    uint8_t message[kMaxCommandBytes];
    const uint32_t messageLength = buildCommand(code, payload, length, message);
    if (messageLength == 0) return 0;  // a payload longer than a command holds is refused
    currentExecutor() = executor;
    NetTransport& transport = transport_;
    const int32_t self = transport.localPlayerId();
    if (transport.localOnly()) {
        deliverMessage(message, messageLength, self);
        return 0;
    }
    // Index -1 means all players to queueSend, but slotOfPlayerId also gives -1 for an id it does
    // not know. The addressed test below keeps the two apart; without it, a command for a departed
    // player would go out to everybody.
    int index = -1;
    if (destination == kDestinationHost) {
        if (transport.isHost()) {
            deliverMessage(message, messageLength, self);
            transport.pumpTransport(false);
            return 0;
        }
        index = transport.hostPlayerIndex();
    } else if (destination != kDestinationAll) {
        index = transport.slotOfPlayerId(destination);
    }
    // A command for a player who is not (or no longer) in the table goes to nobody.
    const bool addressed = destination == kDestinationAll || index >= 0;
    if (addressed && transport.transportPlayerCount() > 1) {
        transport.queueSend(message, messageLength, index, false, urgent, guaranteed);
        if (urgent) transport.pumpTransport(false);
    }
    if (executeLocally) deliverMessage(message, messageLength, self);
    transport.pumpTransport(false);
    return 0;
}

bool NetSession::deliverMessage(const uint8_t* message, uint32_t length, int32_t sender) {
    if (!message || length < kCommandHeadBytes) return true;
    const uint16_t code = commandCode(message);
    if (code == kBatchCode) {
        unpackCommandBatch(message, length, sender);
        return true;
    }
    // The host took its own lists when it made them (sendPlayerList); one delivered back to it
    // after a newer one was made would undo the newer.
    if (code == kPlayerListCode && sender != 0 && sender == hostPlayerId() && sender != transport_.localPlayerId()) {
        applyPlayerList(message + kCommandHeadBytes, length - kCommandHeadBytes);
    }
    // The executor consults the session that delivers (tests run several in one process).
    NetSession* const before = active;
    active = this;
    if (CommandExecutor executor = currentExecutor()) executor(message, length, sender);
    // The executor may itself switch the active session. The earlier one is put back only if this
    // session is still active, so such a switch is kept.
    if (active == this) active = before;
    return true;
}

// Replaces this machine's slots with the host's order. A block shorter than 34 bytes or a count
// above 8 changes nothing; a count of zero or less leaves no slots in use. An id of 0 is stored
// but not compared with the host's and local ids.
void NetSession::applyPlayerList(const uint8_t* ids, uint32_t length) {
    constexpr uint32_t kIdBytes = 32;
    if (closeRequested_ || !ids || length < kIdBytes + 2) return;
    platform::ByteReader list(ids, length);
    list.skip(kIdBytes);
    const int16_t count = list.i16();
    if (count > kMaxSessionSlots) return;  // more ids than the list holds
    sessionCount_ = count > 0 ? count : 0;
    platform::ByteReader idReader(ids, kIdBytes);
    for (int i = 0; i < count; ++i) {
        const int32_t id = idReader.i32();
        slotIds_[static_cast<size_t>(i)] = id;
        if (id == 0) continue;
        if (id == hostPlayerId()) hostSlot_ = i;
        if (id == localPlayerId()) localSlot_ = i;
    }
}

// The payload is 32 bytes of ids, 2 of count and 2 of zeros, 36 in all; the 2-byte code brings the
// message to 38.
void NetSession::sendPlayerList(int32_t destination, const std::array<int32_t, kMaxSessionSlots>& ids, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter writer(payload);
    for (int32_t id : ids) writer.i32(id);
    writer.i16(static_cast<int16_t>(count));
    writer.zeros(2);
    // The host's own list holds for it at once: the urgent send below pumps the transport, and a
    // question for the list (or another newcomer) in that pump must see this list, not the last.
    if (destination == kDestinationAll && transport_.isHost()) {
        applyPlayerList(payload.data(), static_cast<uint32_t>(payload.size()));
    }
    sendCommand(destination, kPlayerListCode, payload.data(), static_cast<uint32_t>(payload.size()),
                currentExecutor(), true, 0, 0, true, true);
}

void NetSession::answerPlayerListQuery(int32_t askerId) {
    if (!transport_.isHost()) return;
    std::array<int32_t, kMaxSessionSlots> ids{};
    const int count = std::min(sessionCount_, kMaxSessionSlots);
    for (int slot = 0; slot < count; ++slot) ids[static_cast<size_t>(slot)] = playerIdBySlot(slot);
    sendPlayerList(askerId, ids, count);
}

void NetSession::onSessionEvent(int kind, const char*, uint32_t, int32_t playerId) {
    switch (kind) {
        case kEventHostMigrated:
            if (transport_.isHost() && sessionServices().onBecameHost) sessionServices().onBecameHost();
            break;
        case kEventPlayerLeft:
        case kEventSessionTerminated:
            onPlayerLeft(playerId);
            break;
        case kEventPlayerJoined:
            onPlayerJoined(playerId);
            break;
        default:
            break;
    }
}

void NetSession::onPlayerJoined(int32_t playerId) {
    // Only players that have an entry in the transport's table take part in the session.
    if (transport_.slotOfPlayerId(playerId) < 0) return;
    // A guest does not pick a slot for the newcomer. It sends everyone a query that carries its
    // own id, and the host answers with the order.
    if (!transport_.isHost()) {
        std::vector<uint8_t> payload;
        platform::ByteWriter(payload).i32(localPlayerId());
        sendCommand(kDestinationAll, kPlayerListQueryCode, payload.data(), 4, currentExecutor(), true, 0, 0, true, true);
        return;
    }
    if (gameLaunched_) {
        sendCommand(playerId, kLateJoinerCode, nullptr, 0, currentExecutor(), true, 0, 0, false, true);
        return;
    }
    if (sessionCount_ >= kMaxSessionSlots) return;  // a ninth player never gets a slot
    std::array<int32_t, kMaxSessionSlots> ids{};
    for (int slot = 0; slot < sessionCount_; ++slot) {
        ids[static_cast<size_t>(slot)] = playerIdBySlot(slot);
        if (ids[static_cast<size_t>(slot)] == playerId) return;  // already in the list
    }
    // The newcomer takes the slot after those in use, so earlier players keep theirs: with three
    // slots filled it gets slot 3, and the list goes out with a count of 4.
    ids[static_cast<size_t>(sessionCount_)] = playerId;
    sendPlayerList(kDestinationAll, ids, sessionCount_ + 1);
}

// The name is read before the ids move, and while the transport still has the player, as it raises
// the event before it removes the entry. With ids A, B, C, D and B leaving, the list becomes A, C,
// D, and a local player in slot 3 moves to slot 2. The game is told last, with the slot the player
// had.
void NetSession::onPlayerLeft(int32_t playerId) {
    if (playerId == 0) return;
    int slot = -1;
    for (int i = 0; i < sessionCount_; ++i) {
        if (playerIdBySlot(i) == playerId) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return;
    char name[kDepartedNameLimit + 1];
    copyName(name, sizeof name, playerNameBySlot(slot));
    std::copy(slotIds_.begin() + slot + 1, slotIds_.begin() + sessionCount_, slotIds_.begin() + slot);
    if (localSlot_ == slot) {
        localSlot_ = -1;
    } else if (localSlot_ > slot) {
        --localSlot_;
    }
    if (hostSlot_ > slot) --hostSlot_;
    --sessionCount_;
    if (sessionServices().onPlayerDeparted) sessionServices().onPlayerDeparted(slot, name);
}

// nesting_ counts pumps that run inside one another, as when an executor pumps again. An inner
// call leaves the transport alone unless force is set, and only the outermost one lets it reset or
// acts on a requested close.
void NetSession::pumpSession(CommandExecutor executor, int force) {
    ++pumps_;
    const bool outer = nesting_ == 0;
    if (closeRequested_ && outer) {
        closeRequested_ = false;
        // Unless a reset is already pending, this pump still handles what is queued. The reset is
        // requested after it and so takes place at the next outer pump, not before these last
        // sends.
        transport_.pumpTransport(true);
        scheduleTransportReset();
        stopHostEnumeration();
        return;
    }
    ++nesting_;
    currentExecutor() = executor;
    if (nesting_ == 1 || force) transport_.pumpTransport(outer);
    --nesting_;
}

// The session lives on the program heap, so it must go back through destroyNetSession, not through
// delete.
NetSession* constructNetSession(const void*) { return core::newObject<NetSession>(); }

void destroyNetSession(NetSession* session) { core::deleteObject(session); }

void createObjectIdMutex() {
    if (!objectIdMutex) objectIdMutex = new platform::RecursiveMutex();
}

void releaseObjectIdMutex() {
    if (objectIdMutex) objectIdMutex->unlock();  // releasing a mutex not held fails harmlessly
}

bool objectIdMutexCreated() { return objectIdMutex != nullptr; }

bool lockObjectIdMutex() {
    if (!objectIdMutex) return false;
    objectIdMutex->lock();
    return true;
}

void unlockObjectIdMutex() {
    if (objectIdMutex) objectIdMutex->unlock();
}

}  // namespace net
