// Fuzzes what reaches the network session from its peers: player lists (code 5) and other
// messages from any sender, joins and departures of any id, and peer data blocks of any size.
// The slots must stay within the eight-entry tables and every name within its 127 characters.
//
// Input: a series of operations, each an operation byte, a sender byte (0-3: ids 100, 200, 300,
// 7) and a 16-bit little-endian length with that many bytes. Operation % 4: 0 a message from the
// sender; 1 the sender joins; 2 the sender leaves; 3 the bytes are a peer data block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "net/net_session.h"
#include "platform/byte_io.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

class InboxLink final : public net::PeerLink {
public:
    void sendTo(int32_t, const uint8_t*, uint32_t, uint32_t) override {}
    void doWork(const net::ReceiveCallback& receive) override {
        while (!inbox.empty()) {
            const auto [sender, bytes] = inbox.front();
            inbox.pop_front();
            receive(bytes.data(), static_cast<uint32_t>(bytes.size()), sender);
        }
    }
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> inbox;
};

constexpr int32_t kIds[4] = {100, 200, 300, 7};

void checkSession(const net::NetSession& session) {
    const int count = session.sessionSlotCount();
    require(count >= 0 && count <= net::kMaxSessionSlots);
    require(session.localPlayerSlot() >= -1 && session.localPlayerSlot() < net::kMaxSessionSlots);
    require(session.sessionPlayerCount() >= 0 && session.sessionPlayerCount() <= net::kMaxTransportPlayers);
    for (int slot = -1; slot <= net::kMaxSessionSlots; ++slot) {
        require(session.playerNameBySlot(slot).size() <= net::kPeerNameLimit);
        if (slot < 0 || slot >= count) require(session.playerIdBySlot(slot) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InboxLink link;
    net::NetSession session;
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    transport.setPeerLink(&link);
    transport.setProviderKind(net::kProviderTcpIp);
    for (int32_t id : {100, 200}) {
        net::NetPlayer player;
        player.id = id;
        const int index = transport.addPlayerToTable(player);
        if (id == 100) transport.setHostPlayerIndex(index);
        if (id == 200) transport.setLocalPlayerIndex(index);
    }
    net::currentExecutor() = nullptr;
    platform::ByteReader reader(data, size);
    while (!reader.failed()) {
        const uint8_t operation = reader.u8();
        const int32_t sender = kIds[reader.u8() & 3];
        const uint16_t length = reader.u16();
        if (reader.failed() || length > reader.remaining()) break;
        const uint8_t* bytes = data + reader.position();
        reader.skip(length);
        const std::span<const uint8_t> block(bytes, length);
        switch (operation & 3) {
            case 0:
                link.inbox.push_back({sender, std::vector<uint8_t>(bytes, bytes + length)});
                session.pumpSession(nullptr, 0);
                break;
            case 1: {
                net::NetPlayer player;
                player.id = sender;
                net::readPeerDataBlock(block, player.firstName, player.secondName);
                if (transport.slotOfPlayerId(sender) < 0) transport.addPlayerToTable(player);
                session.onSessionEvent(net::kEventPlayerJoined, "", 0, sender);
                session.pumpSession(nullptr, 0);
                break;
            }
            case 2:
                session.onSessionEvent(net::kEventPlayerLeft, "", 0, sender);
                transport.removePlayerFromTable(transport.slotOfPlayerId(sender));
                break;
            default: {
                std::string first;
                std::string second;
                net::readPeerDataBlock(block, first, second);
                require(first.size() <= net::kPeerNameLimit && second.size() <= net::kPeerNameLimit);
                require(first.find('\0') == std::string::npos && second.find('\0') == std::string::npos);
                const auto again = net::buildPeerDataBlock(first, second);
                std::string first2;
                std::string second2;
                net::readPeerDataBlock(again, first2, second2);
                require(first2 == first && second2 == second);
                break;
            }
        }
        checkSession(session);
    }
    return 0;
}
