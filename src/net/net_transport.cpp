// The transport's player table, send queue and pump.
#include "net/net_transport.h"

namespace net {

NetTransport::NetTransport() { batcher_.resetBatcher(nullptr); }

void NetTransport::setPeerLink(PeerLink* link) {
    link_ = link;
    batcher_.resetBatcher(link);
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

int32_t NetTransport::playerIdOfSlot(int index) const {
    const NetPlayer* player = playerOfSlot(index);
    return player ? player->id : 0;
}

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
    link_->doWork([this](const uint8_t* bytes, uint32_t length, int32_t sender) {
        if (receive_) receive_(bytes, length, sender);
    });
    if (outer && resetRequested_) {
        resetRequested_ = false;
        resetTransport();
    }
}

void NetTransport::resetTransport() {
    clearPlayerTable();
    queue_.clear();
    receive_ = nullptr;
    isHost_ = false;
    localOnly_ = false;
    providerKind_ = kProviderLocal;
    batcher_.resetBatcher(link_);
}

}  // namespace net
