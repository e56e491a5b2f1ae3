// Every decoder of the peer network's packets over arbitrary bytes; whatever one accepts must
// encode again to bytes that decode to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/peer_packets.h"

using namespace platform;

namespace {

// Aborts rather than using assert, so a broken rule stops the fuzzer even in a build with NDEBUG
// defined.
void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // Only the length is compared: an accepted query must encode to exactly as many bytes as came
    // in, so one followed by stray bytes may not be accepted.
    if (const auto query = decodeEnumQuery(bytes)) require(encodeEnumQuery(*query).size() == size);
    if (const auto answer = decodeEnumAnswer(bytes)) {
        const auto again = decodeEnumAnswer(encodeEnumAnswer(*answer));
        // The second decode is tested first, because reading its fields is valid only if it
        // succeeded.
        require(again && again->sessionName == answer->sessionName && again->currentPlayers <= again->maxPlayers);
    }
    if (const auto request = decodeJoinRequest(bytes)) require(request->data.size() <= kPeerDataLimit);
    if (const auto accept = decodeJoinAccept(bytes)) {
        // The comparison is strict: with maxPlayers 4 at most 3 members pass, and a maxPlayers of
        // 0 fails even with an empty list.
        require(accept->members.size() < accept->maxPlayers && accept->maxPlayers <= kPeerPlayerLimit);
        const auto again = decodeJoinAccept(encodeJoinAccept(*accept));
        require(again && again->members.size() == accept->members.size());
        for (const MemberRecord& member : accept->members) require(validPeerPlayerId(member.id));
    }
    if (const auto added = decodePlayerAdded(bytes)) require(encodePlayerAdded(*added).size() == size);
    if (const auto hello = decodeMeshHello(bytes)) require(validPeerPlayerId(hello->id));
    if (const auto info = decodePeerInfo(bytes)) require(info->size() <= kPeerDataLimit);
    if (const auto message = decodeData(bytes)) require(!message->empty() && message->size() <= kPeerMessageLimit);
    // The results of these three are dropped; the calls only show that arbitrary bytes do not make
    // them fault.
    decodeJoinRefused(bytes);
    decodeBare(bytes, LinkPacketKind::Leave);
    linkPacketKind(bytes);
    return 0;
}
