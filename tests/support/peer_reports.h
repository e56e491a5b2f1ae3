#pragma once
// What two programs of a network test tell each other while they play: a value to agree on (a
// world digest, a map's hash) and how many frames one has played. Each report is a game command
// led by the reporting slot (s32); a program's own reports come back to it and are left out.
#include <cstdint>
#include <optional>
#include <vector>

#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/byte_io.h"

namespace testsupport {

struct PeerReports {
    int32_t frames = -1;
    std::optional<uint64_t> value;
};
inline PeerReports& peerReports() {
    static PeerReports reports;
    return reports;
}

// Reads the slot; true when the report came from the other program.
inline bool reportFromPeer(platform::ByteReader& in, int32_t sender) {
    in.i32();
    const net::NetSession* session = net::activeSession();
    return !session || sender != session->localPlayerId();
}
inline void onValueReport(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const bool other = reportFromPeer(in, sender);
    const uint64_t value = in.u64();
    if (in.ok() && other) peerReports().value = value;
}
inline void onFramesReport(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const bool other = reportFromPeer(in, sender);
    const int32_t value = in.i32();
    if (in.ok() && other) peerReports().frames = value;
}

// Sends a report (a u64 value or an s32 frame count) to every player, urgently.
template <typename Value>
void sendReport(net::NetSession& session, int slot, uint16_t code, Value value) {
    static_assert(sizeof(Value) == 8 || sizeof(Value) == 4);
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(slot);
    if constexpr (sizeof(Value) == 8)
        out.u64(value);
    else
        out.i32(value);
    session.sendCommand(net::kDestinationAll, code, payload.data(), static_cast<uint32_t>(payload.size()), &net::executeCommand,
                        true, 0, 0, true, false);
}

}  // namespace testsupport
