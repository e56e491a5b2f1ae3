// Fuzzes the delivery of messages from arbitrary senders: batch unpacking, the executor's checks
// against the code table, its own codes and the recorder. Every handler and service checks that
// what reached it is what the table allows; a violation aborts.
//
// Input: byte 0 picks this machine (host or guest), whether the game is launched and the world
// runs, and the game mode; then messages, each a sender byte (0-3: ids 100, 200, 300, 7), a
// 16-bit length and that many bytes. A sender byte of 0xFF starts or stops command recording.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "frontend/front_end.h"
#include "frontend/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_recorder.h"
#include "net/command_table.h"
#include "net/net_session.h"
#include "platform/byte_io.h"

namespace {

constexpr int32_t kHostId = 100;
constexpr int32_t kSenders[] = {kHostId, 200, 300, 7};

void require(bool condition) {
    if (!condition) std::abort();
}

template <int Index>
void checkingHandler(const uint8_t* payload, uint32_t length, int32_t sender) {
    const auto entry = net::findCommandSpec(net::commandCodeAt(Index));
    require(entry.has_value() && net::payloadLengthMatches(*entry, length));
    require(payload != nullptr || length == 0);
    if (entry->rule == net::SenderRule::HostOnly) require(sender == net::activeSession()->hostPlayerId());
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + payload[i]);  // every byte is readable
}

template <int... Index>
void registerAll(std::integer_sequence<int, Index...>) {
    (net::registerCommandHandler(net::commandCodeAt(Index), &checkingHandler<Index>), ...);
}

void installServices() {
    net::ExecutorServices& services = net::executorServices();
    services.removePlayer = [](int32_t side) { require(side >= 0 && side <= 6); };
    services.handOverToComputer = [](int32_t side) { require(side >= 0 && side <= 6); };
    services.applyHostChanged = [](int32_t slot) { require(slot >= 0 && slot < 8); };
    services.addResources = [](int32_t word, int32_t amount) { require(word >= 0 && word <= 3 && amount >= 0); };
    services.onSetupRoomClosed = [](int32_t) {};
    services.setStartAbandoned = [](bool) {};
    services.onLaunchCommand = [](const uint8_t*) {};
}

void joinSession(net::NetSession& session, bool asHost) {
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    for (int32_t id : {kHostId, int32_t{200}, int32_t{300}}) {
        net::NetPlayer player;
        player.id = id;
        const int index = transport.addPlayerToTable(player);
        if (id == kHostId) transport.setHostPlayerIndex(index);
        if (id == (asHost ? kHostId : 200)) transport.setLocalPlayerIndex(index);
    }
    transport.setHost(asHost);
    uint8_t list[36] = {};
    for (int i = 0; i < 3; ++i) list[4 * i] = static_cast<uint8_t>(kSenders[i]);
    list[32] = 3;
    session.applyPlayerList(list, sizeof list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        registerAll(std::make_integer_sequence<int, net::kMaxTableCodes>{});
        installServices();
        net::commandRecorder().keepBufferAfterStop(true);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t setup = data[0];
    net::NetSession session;
    joinSession(session, setup & 1);
    if (setup & 2) session.markGameLaunched();
    frontend::worldRunning() = (setup & 4) ? 1 : 0;
    frontend::gameMode() = static_cast<int16_t>((setup >> 3) % 5);
    frontend::playerSideTable().sides = {0, 1, 2, 3, 4, 5, 6, 6};
    net::currentExecutor() = net::executeCommand;

    platform::ByteReader input(data + 1, size - 1);
    while (input.remaining() >= 3) {
        const uint8_t who = input.u8();
        const uint16_t length = input.u16();
        if (who == 0xFF) {
            static const uint16_t kExempt[] = {4000, 4001, 8};
            if (net::commandRecorder().recording()) net::stopCommandRecording();
            else net::startCommandRecording(3, kExempt);
            continue;
        }
        const size_t take = length < input.remaining() ? length : input.remaining();
        // An exactly sized copy, so that a read past the message is caught.
        uint8_t* message = new uint8_t[take ? take : 1];
        input.bytes(message, take);
        session.deliverMessage(message, static_cast<uint32_t>(take), kSenders[who % 4]);
        delete[] message;
    }
    net::stopCommandRecording();
    return 0;
}
