// The peer link over the platform's peer network.
#include "net/peer_link.h"

#include "net/net_transport.h"

namespace net {

// Carries calls both ways between the transport and the platform's peer. Sends and work steps go
// down to the peer; its reports come back through the event overrides, received bytes to the
// callback of the current work step and the rest to the owner's handlers. The owner is held by
// reference and must outlive the link.
PeerNetworkLink::PeerNetworkLink(NetTransport& owner, std::unique_ptr<platform::PeerWire> wire)
    : owner_(owner), peer_(std::move(wire)) {
    peer_.initialise(*this);
}

PeerNetworkLink::~PeerNetworkLink() { peer_.close(); }

void PeerNetworkLink::restart() {
    peer_.cancelAll();
    peer_.close();
    // Initialising again comes after the close and names this link once more as the receiver of
    // events.
    peer_.initialise(*this);
}

void PeerNetworkLink::sendTo(int32_t playerId, const uint8_t* bytes, uint32_t length, uint32_t flags) {
    if (!bytes || length == 0) return;
    peer_.sendTo(static_cast<platform::PeerPlayerId>(playerId), std::span<const uint8_t>(bytes, length), flags);
}

void PeerNetworkLink::doWork(const ReceiveCallback& receive) {
    // Work steps nest when a handler sends (every send pumps); each keeps its own callback.
    const ReceiveCallback* outer = receive_;
    // Only the callback's address is kept, so it must be put back before this call returns; after
    // the outermost step it is null again.
    receive_ = &receive;
    peer_.doWork(kPumpTimeSliceMs);
    receive_ = outer;
}

void PeerNetworkLink::onReceive(platform::PeerPlayerId sender, std::span<const uint8_t> message) {
    // The pointer is null outside a work step, and calling an empty std::function would throw;
    // either way the message is dropped.
    if (receive_ && *receive_) {
        (*receive_)(message.data(), static_cast<uint32_t>(message.size()), static_cast<int32_t>(sender));
    }
}

void PeerNetworkLink::onCreatePlayer(const platform::PeerPlayerInfo& info) {
    owner_.onCreatePlayer(static_cast<int32_t>(info.id), info.local, info.host);
}

void PeerNetworkLink::onDestroyPlayer(platform::PeerPlayerId id) { owner_.onDestroyPlayer(static_cast<int32_t>(id)); }

void PeerNetworkLink::onPeerInfoChanged(platform::PeerPlayerId id) { owner_.onPeerInfo(static_cast<int32_t>(id)); }

void PeerNetworkLink::onHostMigrated(platform::PeerPlayerId id) { owner_.onHostMigrate(static_cast<int32_t>(id)); }

void PeerNetworkLink::onSessionTerminated() { owner_.onTerminateSession(); }

void PeerNetworkLink::onConnectComplete(platform::PeerResult result) {
    owner_.onConnectComplete(result == platform::PeerResult::Ok);
}

void PeerNetworkLink::onHostFound(const platform::PeerFoundHost& host) { owner_.onEnumHostsResponse(host); }

}  // namespace net
