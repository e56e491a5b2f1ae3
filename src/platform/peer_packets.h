#pragma once
// The packets of the peer network: the two enumeration datagrams and the packets that travel
// on the links between peers. Every packet is packed field by field, little-endian; every
// decoder checks each field and the exact length, and answers nothing for a packet it refuses.
//
// Enumeration datagrams (plain UDP; a query goes to the host's session port, the answer comes
// back from it):
//
//   query  (25 bytes)          answer (46 + N bytes)
//   0  4  magic "VKEQ"         0  4  magic "VKEA"
//   4  1  version 1            4  1  version 1
//   5 16  application identity 5 16  application identity
//  21  4  query number        21  4  query number being answered
//                             25 16  session instance identity
//                             41  2  maximum players (1-64)
//                             43  2  current players (1 - maximum)
//                             45  1  session name length N (0-254)
//                             46  N  session name (no terminator)
//
// Link packets (reliable unless said otherwise) start with one kind byte:
//
//   1 join request  version (1), application identity (16), data size (2, at most 512), data
//   2 join accept   instance identity (16), your id (4), your join order (4), your token (8),
//                   host id (4), maximum players (2), session name length (1, at most 254) and
//                   name, member count (1, below the maximum), then per member: id (4), join
//                   order (4), IPv4 address (4), port (2), data size (2), data. The host's own
//                   entry carries address 0: the joiner already knows where the host is.
//   3 join refused  reason (1)
//   4 player added  (host to members) id (4), join order (4), IPv4 (4), port (2), token (8),
//                   data size (2), data
//   5 mesh hello    (a joiner to each member it connects to) instance identity (16), id (4),
//                   token (8): the member accepts the link once the host has announced that
//                   id with that token
//   6 peer info     data size (2), data
//   7 data          the message bytes (reliable or not, as the sender asked), 1 to 60000
//   8 leave         nothing more
//   9 terminate     nothing more (accepted from the host only)
//
// Player ids are never 0 or 1; ids and join orders in one packet are distinct.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

using PeerIdentity = std::array<uint8_t, 16>;

constexpr uint32_t kEnumQueryMagic = 0x5145'4B56;   // "VKEQ"
constexpr uint32_t kEnumAnswerMagic = 0x4145'4B56;  // "VKEA"
constexpr uint8_t kPeerProtocolVersion = 1;
constexpr size_t kPeerDataLimit = 512;
constexpr size_t kPeerSessionNameLimit = 254;
constexpr uint32_t kPeerPlayerLimit = 64;
constexpr size_t kPeerMessageLimit = 60000;
// The largest link packet: a data packet with the largest message (a join accept for 64 players
// of 512-byte blocks stays below it). The wire refuses anything larger.
constexpr size_t kPeerPacketLimit = 1 + kPeerMessageLimit;
// An enumeration query's exact size.
constexpr size_t kEnumQueryBytes = 25;

enum class LinkPacketKind : uint8_t {
    JoinRequest = 1,
    JoinAccept = 2,
    JoinRefused = 3,
    PlayerAdded = 4,
    MeshHello = 5,
    PeerInfo = 6,
    Data = 7,
    Leave = 8,
    Terminate = 9,
};

enum class JoinRefusal : uint8_t { NotHost = 1, WrongApplication = 2, SessionFull = 3, BadRequest = 4 };

struct EnumQuery {
    PeerIdentity application{};
    uint32_t number = 0;
};

struct EnumAnswer {
    PeerIdentity application{};
    uint32_t number = 0;
    PeerIdentity instance{};
    uint16_t maxPlayers = 0;
    uint16_t currentPlayers = 0;
    std::string sessionName;
};

struct JoinRequest {
    PeerIdentity application{};
    std::vector<uint8_t> data;
};

struct MemberRecord {
    uint32_t id = 0;
    uint32_t order = 0;
    uint32_t ipv4 = 0;
    uint16_t port = 0;
    uint64_t token = 0;  // only in "player added"
    std::vector<uint8_t> data;
};

struct JoinAccept {
    PeerIdentity instance{};
    uint32_t yourId = 0;
    uint32_t yourOrder = 0;
    uint64_t yourToken = 0;
    uint32_t hostId = 0;
    uint16_t maxPlayers = 0;
    std::string sessionName;
    std::vector<MemberRecord> members;  // everyone but the joiner, the host among them
};

struct MeshHello {
    PeerIdentity instance{};
    uint32_t id = 0;
    uint64_t token = 0;
};

// A valid player id (never 0 or 1).
inline bool validPeerPlayerId(uint32_t id) { return id > 1; }

std::vector<uint8_t> encodeEnumQuery(const EnumQuery& query);
std::vector<uint8_t> encodeEnumAnswer(const EnumAnswer& answer);
std::optional<EnumQuery> decodeEnumQuery(std::span<const uint8_t> bytes);
std::optional<EnumAnswer> decodeEnumAnswer(std::span<const uint8_t> bytes);

std::vector<uint8_t> encodeJoinRequest(const JoinRequest& request);
std::vector<uint8_t> encodeJoinAccept(const JoinAccept& accept);
std::vector<uint8_t> encodeJoinRefused(JoinRefusal reason);
std::vector<uint8_t> encodePlayerAdded(const MemberRecord& member);
std::vector<uint8_t> encodeMeshHello(const MeshHello& hello);
std::vector<uint8_t> encodePeerInfo(std::span<const uint8_t> data);
std::vector<uint8_t> encodeData(std::span<const uint8_t> message);
std::vector<uint8_t> encodeBare(LinkPacketKind kind);  // leave, terminate

// The kind of a link packet (none for an empty one or an unknown kind).
std::optional<LinkPacketKind> linkPacketKind(std::span<const uint8_t> bytes);
std::optional<JoinRequest> decodeJoinRequest(std::span<const uint8_t> bytes);
std::optional<JoinAccept> decodeJoinAccept(std::span<const uint8_t> bytes);
std::optional<JoinRefusal> decodeJoinRefused(std::span<const uint8_t> bytes);
std::optional<MemberRecord> decodePlayerAdded(std::span<const uint8_t> bytes);
std::optional<MeshHello> decodeMeshHello(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> decodePeerInfo(std::span<const uint8_t> bytes);
// The message of a data packet, a view into bytes (none when empty or too long).
std::optional<std::span<const uint8_t>> decodeData(std::span<const uint8_t> bytes);
// Leave and terminate carry nothing: true when bytes is exactly that one kind byte.
bool decodeBare(std::span<const uint8_t> bytes, LinkPacketKind kind);

}  // namespace platform
