#pragma once
// Shared pieces of the game-command tests: a peer link that records what it sends and delivers
// what a test puts into its inbox, a log of handler calls, and a fixture that leaves the
// program-wide command state as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_recorder.h"
#include "net/control_authority.h"
#include "net/game_command.h"
#include "net/transport.h"
#include "platform/clock.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

struct SentPacket {
    int32_t playerId;
    Bytes bytes;
    uint32_t flags;
};

class FakePeerLink final : public net::PeerLink {
public:
    void sendTo(int32_t playerId, const uint8_t* bytes, uint32_t length, uint32_t flags) override {
        sent.push_back({playerId, Bytes(bytes, bytes + length), flags});
    }
    void doWork(const net::ReceiveCallback& receive) override {
        while (!inbox.empty()) {
            const auto [sender, bytes] = inbox.front();
            inbox.pop_front();
            receive(bytes.data(), static_cast<uint32_t>(bytes.size()), sender);
        }
    }
    std::vector<SentPacket> sent;
    std::deque<std::pair<int32_t, Bytes>> inbox;
};

struct HandledCommand {
    uint16_t code;
    Bytes payload;
    int32_t sender;
    bool operator==(const HandledCommand&) const = default;
};

inline std::vector<HandledCommand>& handled() {
    static std::vector<HandledCommand> log;
    return log;
}

template <uint16_t Code>
void logHandler(const uint8_t* payload, uint32_t length, int32_t sender) {
    handled().push_back({Code, Bytes(payload, payload + length), sender});
}

// A message: code and payload bytes.
inline Bytes command(uint16_t code, Bytes payload = {}) {
    Bytes message{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}
inline Bytes zeros(size_t count) { return Bytes(count, 0); }
inline void put16(Bytes& bytes, size_t offset, int32_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
inline void put32(Bytes& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Restores every program-wide piece of command state and installs a manual clock.
class CommandStateTest : public ::testing::Test {
protected:
    CommandStateTest() { reset(); platform::setClock(&clock); }
    ~CommandStateTest() override {
        net::commandRecorder().stopCommandRecording();
        reset();
        platform::setClock(nullptr);
    }
    static void reset() {
        handled().clear();
        net::clearCommandHandlers();
        net::executorServices() = {};
        net::currentExecutor() = nullptr;
        net::computerSideFlags().fill(0);
        game::playerSideTable() = {};
        game::worldRunning() = 0;
        game::launchRequested() = 0;
        game::gameMode() = game::kSinglePlayer;
    }
    platform::ManualClock clock{1000};
};

}  // namespace nettest

#include "net/net_session.h"

namespace nettest {

constexpr int32_t kHostId = 100;
constexpr int32_t kGuestId = 200;
constexpr int32_t kOtherGuestId = 300;

// A three-player network session seen from one machine: the host (100) in slot 0, guests 200 and
// 300 in slots 1 and 2, over a fake peer link.
inline void joinThreePlayerSession(net::NetSession& session, FakePeerLink& link, int32_t self) {
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    transport.setPeerLink(&link);
    transport.setProviderKind(net::kProviderTcpIp);
    for (int32_t id : {kHostId, kGuestId, kOtherGuestId}) {
        net::NetPlayer player;
        player.id = id;
        const int index = transport.addPlayerToTable(player);
        if (id == kHostId) transport.setHostPlayerIndex(index);
        if (id == self) transport.setLocalPlayerIndex(index);
    }
    transport.setHost(self == kHostId);
    Bytes list = zeros(36);
    put32(list, 0, kHostId);
    put32(list, 4, kGuestId);
    put32(list, 8, kOtherGuestId);
    put16(list, 32, 3);
    session.applyPlayerList(list.data(), static_cast<uint32_t>(list.size()));
}

}  // namespace nettest
