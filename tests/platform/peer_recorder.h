/*
 * Gives the peer tests a ready-made peer whose callbacks can be inspected afterwards. A Machine
 * joins a Peer to a Recorder, and the Recorder appends what each callback reports to a list, or
 * counts it. Callbacks run while a test drives the peer, so tests work the peer and then read the
 * lists, which keep growing because nothing here clears them.
 */
#pragma once
// Records what a peer tells the program, for the peer network tests.
#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "platform/peer_network.h"

namespace peertest {

using platform::PeerPlayerId;

inline const platform::PeerIdentity kApplication = {0x5A, 0x11, 0x3C, 0x90, 0x27, 0x4E, 0x81, 0x6B,
                                                    0x0D, 0xF2, 0x33, 0xA8, 0x19, 0xC4, 0x75, 0xE6};

struct Recorder final : platform::PeerEvents {
    void onReceive(PeerPlayerId sender, std::span<const uint8_t> message) override {
        // The span does not own its bytes, so the message is copied to stay readable after the
        // callback returns.
        received.emplace_back(sender, std::vector<uint8_t>(message.begin(), message.end()));
    }
    void onCreatePlayer(const platform::PeerPlayerInfo& info) override { created.push_back(info); }
    void onDestroyPlayer(PeerPlayerId id) override { destroyed.push_back(id); }
    void onPeerInfoChanged(PeerPlayerId id) override { infoChanged.push_back(id); }
    void onHostMigrated(PeerPlayerId id) override { migrations.push_back(id); }
    void onSessionTerminated() override { ++terminated; }
    void onConnectComplete(platform::PeerResult result) override { connects.push_back(result); }
    void onHostFound(const platform::PeerFoundHost& host) override { found.push_back(host); }

    // The ids of the created players that have not been destroyed, in creation order.
    std::vector<PeerPlayerId> livePlayers() const {
        // An id found in destroyed is left out even if it was created again later.
        std::vector<PeerPlayerId> ids;
        for (const auto& info : created)
            if (std::find(destroyed.begin(), destroyed.end(), info.id) == destroyed.end()) ids.push_back(info.id);
        return ids;
    }

    std::vector<std::pair<PeerPlayerId, std::vector<uint8_t>>> received;
    std::vector<platform::PeerPlayerInfo> created;
    std::vector<PeerPlayerId> destroyed;
    std::vector<PeerPlayerId> infoChanged;
    std::vector<PeerPlayerId> migrations;
    int terminated = 0;
    std::vector<platform::PeerResult> connects;
    std::vector<platform::PeerFoundHost> found;
};

// One machine: a peer over a wire and what it was told.
struct Machine {
    explicit Machine(std::unique_ptr<platform::PeerWire> wire) : peer(std::move(wire)) { peer.initialise(events); }
    // Declared before peer, so it is constructed first and destroyed last and is still there for
    // events raised while the peer shuts down.
    Recorder events;
    platform::Peer peer;
};

// Low byte first, then a fixed end byte: 200 gives C8 00 00 AB. Messages differ for numbers below
// 2^24.
inline std::vector<uint8_t> numbered(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16), 0xAB};
}

}  // namespace peertest
