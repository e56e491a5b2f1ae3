// The session's handling of the host's player list (code 5) and what follows from it: the slot
// look-ups, departures, and the host's answer to a list query. The slots must stay inside the
// eight-entry tables whatever the list holds.
//
// Input: byte 0 gives the number of players in the transport table (ids 100, 200, ... 800; more
// than eight are refused by the table), byte 1 whether this machine is the host (bit 0), the
// local player's index (bits 1-3) and the host's (bits 4-6); the rest is a message as the host
// sent it (code and list), delivered from the host and then from a guest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/command_executor.h"
#include "net/game_command.h"
#include "net/net_session.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Takes what the session sends (the answer to a list query) and checks its size.
class SendingLink final : public net::PeerLink {
public:
    void sendTo(int32_t, const uint8_t* bytes, uint32_t length, uint32_t) override {
        require(bytes != nullptr && length > 0 && length <= 65536);
        ++sent;
    }
    void doWork(const net::ReceiveCallback&) override {}
    int sent = 0;
};

void checkSlots(const net::NetSession& session) {
    const int count = session.sessionSlotCount();
    require(count >= 0 && count <= net::kMaxSessionSlots);
    require(session.localPlayerSlot() >= -1 && session.localPlayerSlot() < net::kMaxSessionSlots);
    require(session.hostPlayerSlot() >= -1 && session.hostPlayerSlot() < net::kMaxSessionSlots);
    for (int slot = -2; slot <= net::kMaxSessionSlots + 1; ++slot) {
        const int32_t id = session.playerIdBySlot(slot);
        // A slot holds whatever id the host's list names, linked here or not; outside the count
        // there is no player.
        if (slot < 0 || slot >= count) require(id == 0);
        require(session.playerNameBySlot(slot).size() <= net::kPeerNameLimit);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int players = data[0] & 15;
    const uint8_t flags = data[1];
    SendingLink link;
    net::NetSession session;
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    transport.setPeerLink(&link);
    transport.setProviderKind(net::kProviderTcpIp);
    for (int i = 0; i < players; ++i) {
        net::NetPlayer player;
        player.id = 100 * (i + 1);
        player.firstName = std::string(static_cast<size_t>(i) * 15, 'n');
        transport.addPlayerToTable(player);
    }
    transport.setHost(flags & 1);
    transport.setLocalPlayerIndex((flags >> 1) & 7);
    transport.setHostPlayerIndex((flags >> 4) & 7);
    net::currentExecutor() = nullptr;

    const uint8_t* message = data + 2;
    const uint32_t length = static_cast<uint32_t>(size - 2);
    session.deliverMessage(message, length, session.hostPlayerId());
    checkSlots(session);
    // From anyone else the list changes nothing.
    const int before = session.sessionSlotCount();
    session.deliverMessage(message, length, 200);
    if (session.hostPlayerId() != 200) require(session.sessionSlotCount() == before);
    if (length >= net::kCommandHeadBytes) session.applyPlayerList(message + net::kCommandHeadBytes, length - net::kCommandHeadBytes);
    checkSlots(session);

    session.answerPlayerListQuery(300);
    session.pumpSession(nullptr, 1);
    for (int32_t id : {session.playerIdBySlot(0), session.playerIdBySlot(players - 1), int32_t{700}, int32_t{0}}) {
        session.onSessionEvent(net::kEventPlayerLeft, "", 0, id);
        transport.removePlayerFromTable(transport.slotOfPlayerId(id));
        checkSlots(session);
    }
    return 0;
}
