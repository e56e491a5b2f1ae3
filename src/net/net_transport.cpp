// The transport: its peer, player table, sessions, send queue and pump, and the peer's messages.
#include "net/net_transport.h"

#include <algorithm>

#include "net/peer_link.h"
#include "platform/clock.h"
#include "platform/host_lookup.h"

namespace net {

// Holds the player table, queues outgoing messages and turns what the peer reports into table
// changes and session events. queueSend only stores a node; pumpTransport later takes the whole
// queue, hands each node to the batcher, the receive callback or both, and then lets the link
// work, whose incoming messages pass through onReceive. The local and host indexes point into the
// table and are dropped along with the entries they name. initTransport must have made the network
// before hosting, enumerating or connecting, which otherwise return -1. The identity below is
// given to the peer in all three, so that they refer to the same application.
const platform::PeerIdentity kApplicationGuid = {0x3B, 0x7E, 0x52, 0xC1, 0x9A, 0x04, 0x4D, 0x6F,
                                                 0xB8, 0x21, 0xE5, 0x17, 0x60, 0xAC, 0x38, 0xD9};

namespace {

std::optional<platform::PeerProvider> providerOfKind(int32_t kind) {
    switch (kind) {
        case kProviderModem: return platform::PeerProvider::Modem;
        case kProviderIpx: return platform::PeerProvider::Ipx;
        case kProviderTcpIp:
        case kProviderTcpIpToo: return platform::PeerProvider::TcpIp;
        default: return std::nullopt;
    }
}

// Each character is widened with its sign and stored low byte first: 0x41 becomes 41 00, and 0xE9
// becomes E9 FF. No terminator is written, so the block must be zeroed beforehand, as
// buildPeerDataBlock does.
void writeName(std::array<uint8_t, kPeerDataBlockBytes>& block, size_t offset, const std::string& name) {
    const size_t length = std::min({name.size(), name.find('\0'), kPeerNameLimit});
    for (size_t i = 0; i < length; ++i) {
        const auto character = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(name[i])));
        block[offset + 2 * i] = static_cast<uint8_t>(character);
        block[offset + 2 * i + 1] = static_cast<uint8_t>(character >> 8);
    }
}

// Copes with a block shorter than two full names: an offset past the end gives an empty name, and
// an odd last byte is left out. With 5 bytes from offset 0, the pairs at 0 and 2 are read and the
// byte at 4 is not.
std::string readName(std::span<const uint8_t> block, size_t offset) {
    std::string name;
    if (offset >= block.size()) return name;
    const size_t end = std::min(block.size(), offset + kPeerNameField);
    for (size_t at = offset; at + 1 < end && name.size() < kPeerNameLimit; at += 2) {
        // Each character gives back its low byte; a zero low byte ends the name like a terminator.
        if (block[at] == 0) break;
        name.push_back(static_cast<char>(block[at]));
    }
    return name;
}

}  // namespace

std::array<uint8_t, kPeerDataBlockBytes> buildPeerDataBlock(const std::string& firstName,
                                                            const std::string& secondName) {
    std::array<uint8_t, kPeerDataBlockBytes> block{};
    writeName(block, 0, firstName);
    writeName(block, kPeerNameField, secondName);
    return block;
}

void readPeerDataBlock(std::span<const uint8_t> block, std::string& firstName, std::string& secondName) {
    firstName = readName(block, 0);
    secondName = readName(block, kPeerNameField);
}

NetTransport::NetTransport() : wireFactory_([] { return platform::makeEnetWire(); }) { batcher_.resetBatcher(nullptr); }

NetTransport::~NetTransport() = default;

// A second call does nothing, also after a reset, since the network object is kept. A link set
// earlier through setPeerLink stays in use. If no wire can be made, peer() stays null.
void NetTransport::initTransport() {
    if (network_) return;
    std::unique_ptr<platform::PeerWire> wire = wireFactory_ ? wireFactory_() : nullptr;
    if (!wire) return;
    network_ = std::make_unique<PeerNetworkLink>(*this, std::move(wire));
    if (!link_) link_ = network_.get();
    batcher_.resetBatcher(link_);
    enumerationCancelled_ = false;
}

platform::Peer* NetTransport::peer() const { return network_ ? &network_->peer() : nullptr; }

bool NetTransport::providerAvailable(int32_t kind) const {
    const std::optional<platform::PeerProvider> provider = providerOfKind(kind);
    return provider && peer() && peer()->providerAvailable(*provider);
}

// Null goes back to the transport's own network link. The batcher must be reset along with it, or
// it would still work with the earlier link.
void NetTransport::setPeerLink(PeerLink* link) {
    link_ = link ? link : network_.get();
    batcher_.resetBatcher(link_);
}

int NetTransport::slotOfPlayerId(int32_t id) const {
    for (int i = 0; i < kMaxTransportPlayers; ++i) {
        if (players_[static_cast<size_t>(i)] && players_[static_cast<size_t>(i)]->id == id) return i;
    }
    return -1;
}

const NetPlayer* NetTransport::playerOfSlot(int index) const {
    if (!validIndex(index) || !players_[static_cast<size_t>(index)]) return nullptr;
    return &*players_[static_cast<size_t>(index)];
}

const NetPlayer* NetTransport::findPlayer(int32_t id) const { return playerOfSlot(slotOfPlayerId(id)); }

int32_t NetTransport::playerIdOfSlot(int index) const {
    const NetPlayer* player = playerOfSlot(index);
    return player ? player->id : 0;
}

// Entries do not move when a player leaves, unlike the session's slots; the gap is filled by the
// next newcomer. With entries 0 to 2 taken and 1 removed, the next player gets index 1. A full
// table gives -1.
int NetTransport::addPlayerToTable(const NetPlayer& player) {
    for (int i = 0; i < kMaxTransportPlayers; ++i) {
        if (!players_[static_cast<size_t>(i)]) {
            players_[static_cast<size_t>(i)] = player;
            ++playerCount_;
            return i;
        }
    }
    return -1;
}

void NetTransport::removePlayerFromTable(int index) {
    if (!validIndex(index) || !players_[static_cast<size_t>(index)]) return;
    players_[static_cast<size_t>(index)].reset();
    --playerCount_;
    if (localIndex_ == index) localIndex_ = -1;
    if (hostIndex_ == index) hostIndex_ = -1;
}

void NetTransport::clearPlayerTable() {
    for (auto& player : players_) player.reset();
    playerCount_ = 0;
    localIndex_ = -1;
    hostIndex_ = -1;
}

uint16_t NetTransport::hostedPort() const { return peer() ? peer()->sessionPort() : 0; }

// The role, the cleared table and the names are set before the first check that can fail, so a
// failed call changes them too. localOnly_ has to be false by then, because publishPeerInfo
// publishes nothing while it is set.
int NetTransport::hostTransportSession(int32_t kind, const std::string& sessionName, const std::string& playerName,
                                       const std::string& playerNameCopy, uint32_t maxPlayers) {
    providerKind_ = kind;
    isHost_ = true;
    localOnly_ = false;
    clearPlayerTable();
    localNames_.firstName = playerName;
    localNames_.secondName = playerNameCopy;
    const std::optional<platform::PeerProvider> provider = providerOfKind(kind);
    platform::Peer* host = peer();
    if (!provider || !host) return -1;
    // The names must be with the peer before the session opens, because onCreatePlayer reads each
    // player's names back from the peer's data.
    if (publishPeerInfo() != 0) return -1;
    platform::PeerHostSettings settings;
    settings.application = kApplicationGuid;
    settings.provider = *provider;
    settings.sessionName = sessionName;
    settings.maxPlayers = maxPlayers;
    settings.port = sessionPort_;
    // Lobby settings replace the session name and player limit, and the port only when they list a
    // device address. They serve for one attempt and are dropped before the peer is called.
    if (const LobbyConnectionSettings* lobby = lobbySettings_) {
        settings.sessionName = lobby->sessionName;
        settings.maxPlayers = lobby->maxPlayers;
        if (!lobby->deviceAddresses.empty()) settings.port = lobby->deviceAddresses.front().port;
    }
    // The tables hold eight players: a larger session would let a ninth in.
    if (settings.maxPlayers == 0 || settings.maxPlayers > kMaxTransportPlayers) settings.maxPlayers = kMaxTransportPlayers;
    lobbySettings_ = nullptr;
    return host->host(settings) == platform::PeerResult::Ok ? 0 : -1;
}

int NetTransport::enumerateHosts(int32_t kind, const std::string& hostName, FoundHostCallback foundCallback) {
    providerKind_ = kind;
    localOnly_ = false;
    enumerationCancelled_ = false;
    const std::optional<platform::PeerProvider> provider = providerOfKind(kind);
    platform::Peer* searcher = peer();
    if (!provider || !searcher) return -1;
    // The earlier search is stopped before its callback is replaced, so that its answers do not go
    // to the new caller.
    searcher->cancelEnumeration();
    found_ = std::move(foundCallback);
    platform::PeerEnumSettings settings;
    settings.application = kApplicationGuid;
    settings.provider = *provider;
    settings.hostName = hostName;
    settings.port = sessionPort_;
    return searcher->enumerateHosts(settings) == platform::PeerResult::Ok ? 0 : -1;
}

void NetTransport::cancelHostEnumeration() {
    if (platform::Peer* searcher = peer(); searcher && searcher->enumerating()) searcher->cancelEnumeration();
    enumerationCancelled_ = true;
}

int NetTransport::connectToHost(const platform::PeerAddress& hostAddress, const std::string& playerName,
                                const std::string& playerNameCopy) {
    localOnly_ = false;
    isHost_ = false;
    clearPlayerTable();
    localNames_.firstName = playerName;
    localNames_.secondName = playerNameCopy;
    platform::Peer* joiner = peer();
    if (!joiner) return -1;
    if (const LobbyConnectionSettings* lobby = lobbySettings_) {
        lobbySettings_ = nullptr;
        publishPeerInfo();
        // Both flags are cleared before the connect starts; a result that arrives early would
        // otherwise be wiped and the wait would run to its limit.
        connectSignalled_ = false;
        connectSucceeded_ = false;
        if (joiner->connect(lobby->hostAddress, kApplicationGuid, false) != platform::PeerResult::Ok) return -1;
        // The peer completes the connect within its time limit; the wait is bounded all the same.
        const uint32_t start = platform::timeGetTime();
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x00000010 it gives 32.
        while (!connectSignalled_ && platform::timeGetTime() - start <= platform::kPeerConnectTimeoutMs * 2) {
            platform::sleepMs(kConnectWaitStepMs);
            // The link needs pumping here for the connection to make progress. Passing false keeps
            // a pending reset from emptying the state in the middle of the wait.
            pumpTransport(false);
        }
        if (!connectSignalled_) joiner->cancelConnect();
        connectSignalled_ = false;
        return connectSucceeded_ ? 0 : -1;
    }
    if (publishPeerInfo() != 0) return -1;
    return joiner->connect(hostAddress, kApplicationGuid, true) == platform::PeerResult::Ok ? 0 : -1;
}

void NetTransport::setPeerName(const std::string& name) {
    localNames_.firstName = name;
    publishPeerInfo();
}

void NetTransport::setPeerNameCopy(const std::string& name) {
    localNames_.secondName = name;
    publishPeerInfo();
}

// A local-only transport has nobody to tell, so it reports success without needing a peer.
int NetTransport::publishPeerInfo() {
    if (localOnly_) return 0;
    platform::Peer* self = peer();
    if (!self) return -1;
    const std::array<uint8_t, kPeerDataBlockBytes> block = buildPeerDataBlock(localNames_.firstName, localNames_.secondName);
    return self->setPeerInfo(block) == platform::PeerResult::Ok ? 0 : -1;
}

// The addresses are read once and kept. The flag is set even when none are found, so an empty
// result is not looked up again.
void NetTransport::gatherLocalAddresses() {
    addressesGathered_ = true;
    addresses_.clear();
    for (uint32_t address : platform::localIpv4Addresses()) addresses_.push_back(platform::ipv4Text(address));
}

int NetTransport::localAddressCount() {
    if (!addressesGathered_) gatherLocalAddresses();
    return addresses_.empty() ? -1 : static_cast<int>(addresses_.size());
}

std::string NetTransport::localAddressText(int index) {
    if (!addressesGathered_) gatherLocalAddresses();
    if (index < 0 || static_cast<size_t>(index) >= addresses_.size()) return {};
    return addresses_[static_cast<size_t>(index)];
}

// Modem and IPX connections and urgent messages are guaranteed whatever the caller asks. A message
// addressed to the local player skips the network and is delivered here even if deliverLocally is
// false; a local-only transport sends nothing to the network.
int NetTransport::queueSend(const uint8_t* message, uint32_t length, int destinationIndex, bool deliverLocally,
                            bool urgent, bool guaranteed) {
    uint32_t flags = kSendNoLoopback | kSendCoalesce;
    if (providerKind_ == kProviderModem || providerKind_ == kProviderIpx) flags |= kSendGuaranteed;
    if (urgent) flags |= kSendCompleteOnProcess | kSendGuaranteed;
    if (guaranteed) flags |= kSendGuaranteed;
    const int32_t playerId = destinationIndex == -1 ? kAllPlayersId : playerIdOfSlot(destinationIndex);
    const bool toSelf = playerId != kAllPlayersId && playerId == localPlayerId();
    appendSendNode(message, length, playerId, flags, !toSelf && !localOnly_, deliverLocally || toSelf);
    return 0;
}

// The bytes are copied because the node outlives the call, while sendCommand builds its message in
// an array on the stack.
void NetTransport::appendSendNode(const uint8_t* message, uint32_t length, int32_t playerId, uint32_t sendFlags,
                                  bool toNetwork, bool deliverLocally) {
    NetSendNode node;
    node.playerId = playerId;
    node.sendFlags = sendFlags;
    node.toNetwork = toNetwork;
    node.deliverLocally = deliverLocally;
    node.bytes.assign(message, message + length);
    queue_.push_back(std::move(node));
}

// A requested reset is carried out only by an outer pump, before its work or after it. An inner
// pump must leave it alone, since a reset clears the callbacks and the table that the pump around
// it is still using.
void NetTransport::pumpTransport(bool outer) {
    if (outer && resetRequested_) {
        resetRequested_ = false;
        resetTransport();
        return;
    }
    if (!link_) return;
    // Sends made while this pump runs queue nodes that their own pumps take.
    std::vector<NetSendNode> nodes;
    nodes.swap(queue_);
    batcher_.stampBatcherTime();
    const int32_t self = localPlayerId();
    for (const NetSendNode& node : nodes) {
        const auto length = static_cast<uint32_t>(node.bytes.size());
        if (node.toNetwork) batcher_.batchMessage(node.playerId, length, node.bytes.data(), node.sendFlags);
        if (receive_ && node.deliverLocally) receive_(node.bytes.data(), length, self);
    }
    batcher_.flushBatchIfDue();
    link_->doWork([this](const uint8_t* bytes, uint32_t length, int32_t sender) { onReceive(sender, bytes, length); });
    if (outer && resetRequested_) {
        resetRequested_ = false;
        resetTransport();
    }
}

// Drops the callbacks and the queued messages as well as the players, so the session must install
// its callbacks again before it hears anything. The network is restarted rather than destroyed,
// and the batcher starts afresh on the same link.
void NetTransport::resetTransport() {
    if (network_) network_->restart();
    clearPlayerTable();
    queue_.clear();
    receive_ = nullptr;
    sessionEvent_ = nullptr;
    found_ = nullptr;
    isHost_ = false;
    localOnly_ = false;
    resetRequested_ = false;
    enumerationCancelled_ = false;
    connectSignalled_ = false;
    lobbySettings_ = nullptr;
    localNames_ = {};
    providerKind_ = kProviderLocal;
    batcher_.resetBatcher(link_);
}

void NetTransport::raiseEvent(int kind, const std::string& name, int32_t id) {
    if (sessionEvent_) sessionEvent_(kind, name.c_str(), static_cast<uint32_t>(name.size()), id);
}

void NetTransport::onReceive(int32_t sender, const uint8_t* bytes, uint32_t length) {
    // A message reaches the session only with the id of a player of the table.
    if (sender == 0 || slotOfPlayerId(sender) < 0 || !bytes || length == 0) return;
    if (receive_) receive_(bytes, length, sender);
}

void NetTransport::onCreatePlayer(int32_t id, bool local, bool host) {
    platform::Peer* self = peer();
    if (!self || id == 0 || slotOfPlayerId(id) >= 0) return;
    std::vector<uint8_t> data;
    if (self->getPeerInfo(static_cast<platform::PeerPlayerId>(id), data) != platform::PeerResult::Ok) return;
    if (!local && isHost_) onIndicateConnect();
    NetPlayer player;
    player.id = id;
    readPeerDataBlock(data, player.firstName, player.secondName);
    const int index = addPlayerToTable(player);
    if (index < 0) return;  // all eight entries taken: the player is not in the session's tables
    if (local) localIndex_ = index;
    if (host) hostIndex_ = index;
    // The event comes last because its handler looks the player up in the table and asks for the
    // local and host ids.
    raiseEvent(kEventPlayerJoined, player.firstName, id);
}

void NetTransport::onDestroyPlayer(int32_t id) {
    const int index = slotOfPlayerId(id);
    if (index < 0) return;
    const std::string name = playerOfSlot(index)->firstName;
    // The event is raised while the entry still exists, so the handler can look up the player's
    // name. The name is a copy, as the handler may clear the table.
    raiseEvent(kEventPlayerLeft, name, id);
    // The event's handler may have reset the table meanwhile.
    removePlayerFromTable(slotOfPlayerId(id));
}

void NetTransport::onPeerInfo(int32_t id) {
    platform::Peer* self = peer();
    const int index = slotOfPlayerId(id);
    if (!self || index < 0) return;
    std::vector<uint8_t> data;
    if (self->getPeerInfo(static_cast<platform::PeerPlayerId>(id), data) != platform::PeerResult::Ok) return;
    NetPlayer& player = *players_[static_cast<size_t>(index)];
    readPeerDataBlock(data, player.firstName, player.secondName);
    raiseEvent(kEventPeerInfo, player.firstName, id);
}

// Role and index are updated before the event, because the session asks isHost while handling it.
// An id of 0 does not make this machine the host, and a new host that is not in the table leaves
// hostIndex_ at -1.
void NetTransport::onHostMigrate(int32_t newHostId) {
    isHost_ = newHostId != 0 && newHostId == localPlayerId();
    hostIndex_ = slotOfPlayerId(newHostId);
    raiseEvent(kEventHostMigrated, {}, newHostId);
}

void NetTransport::onTerminateSession() { raiseEvent(kEventSessionTerminated, {}, 0); }

void NetTransport::onConnectComplete(bool succeeded) {
    // The result is stored before the signal, because connectToHost stops waiting on the signal
    // and then reads the result.
    connectSucceeded_ = succeeded;
    connectSignalled_ = true;
}

void NetTransport::onEnumHostsResponse(const platform::PeerFoundHost& found) {
    platform::RecursiveLock lock(foundLock_);
    if (!found_) return;
    TransportFoundHost host;
    host.instance = found.instance;
    host.sessionName = found.sessionName;
    // Counts are capped before they are narrowed to 16 bits: 70000 becomes 65535 instead of
    // wrapping to 4464.
    host.maxPlayers = static_cast<uint16_t>(std::min<uint32_t>(found.maxPlayers, 0xFFFF));
    host.currentPlayers = static_cast<uint16_t>(std::min<uint32_t>(found.currentPlayers, 0xFFFF));
    host.hostAddress = found.hostAddress;
    found_(host);
}

void NetTransport::onIndicateConnect() {
    if (platform::Peer* self = peer(); self && self->enumerating()) cancelHostEnumeration();
}

}  // namespace net
