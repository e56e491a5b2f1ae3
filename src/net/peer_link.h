#pragma once
// The transport's peer link over the platform's peer network: sends go to the peer, and the
// peer's work step hands every received message (with its sender's id) to the receive callback
// and every other report to the transport's handlers.
#include <memory>

#include "net/transport.h"
#include "platform/peer_network.h"

namespace net {

class NetTransport;

class PeerNetworkLink final : public PeerLink, private platform::PeerEvents {
public:
    PeerNetworkLink(NetTransport& owner, std::unique_ptr<platform::PeerWire> wire);
    ~PeerNetworkLink() override;

    platform::Peer& peer() { return peer_; }
    // Closes the peer (leaving any session) and initialises it again: a fresh peer.
    void restart();

    void sendTo(int32_t playerId, const uint8_t* bytes, uint32_t length, uint32_t flags) override;
    void doWork(const ReceiveCallback& receive) override;

private:
    void onReceive(platform::PeerPlayerId sender, std::span<const uint8_t> message) override;
    void onCreatePlayer(const platform::PeerPlayerInfo& info) override;
    void onDestroyPlayer(platform::PeerPlayerId id) override;
    void onPeerInfoChanged(platform::PeerPlayerId id) override;
    void onHostMigrated(platform::PeerPlayerId id) override;
    void onSessionTerminated() override;
    void onConnectComplete(platform::PeerResult result) override;
    void onHostFound(const platform::PeerFoundHost& host) override;

    NetTransport& owner_;
    platform::Peer peer_;
    const ReceiveCallback* receive_ = nullptr;  // during a work step
};

}  // namespace net
