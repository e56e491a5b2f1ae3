/*
 * Turns the peer network's records into packet bytes and back. Helpers in the unnamed namespace
 * handle the shared pieces (identities, blocks, names, member records), and the public functions
 * string them together, so an encoder and its decoder must list the same fields in the same order.
 * Encoders cut blocks and names to their limits without reporting it, while decoders refuse what
 * breaks a rule. Decoders that parse fields read through a ByteReader, whose failure state lasts
 * from read to read, and give out a result only once finished() has seen the exact end. Nothing is
 * kept between calls.
 */
#include "platform/peer_packets.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace platform {
namespace {

void writeIdentity(ByteWriter& out, const PeerIdentity& identity) { out.bytes(identity.data(), identity.size()); }

// Gives no sign of a short packet itself: the caller must check the reader, through finished() or
// a later failed(), before it uses the identity.
PeerIdentity readIdentity(ByteReader& in) {
    PeerIdentity identity{};
    in.bytes(identity.data(), identity.size());
    return identity;
}

// A data block: 16-bit size (at most 512), then the bytes.
void writeBlock(ByteWriter& out, std::span<const uint8_t> data) {
    // The size written is the size after the cut, so it matches the bytes that follow: 600 bytes
    // go out as size 512 and the first 512 bytes.
    const size_t size = std::min(data.size(), kPeerDataLimit);
    out.u16(static_cast<uint16_t>(size));
    out.bytes(data.data(), size);
}

bool readBlock(ByteReader& in, std::vector<uint8_t>& data) {
    const uint16_t size = in.u16();
    // The size is the sender's claim, so it is held against both the limit and what is left before
    // data is resized. A claim of 100 with 40 bytes remaining ends here and leaves data as it was.
    if (in.failed() || size > kPeerDataLimit || size > in.remaining()) return false;
    data.resize(size);
    in.bytes(data.data(), size);
    return in.ok();
}

// A session name: 8-bit length (at most 254), then the characters.
void writeName(ByteWriter& out, const std::string& name) {
    // 254 fits the length byte, so the cast loses nothing; a name of 300 characters is sent as its
    // first 254.
    const size_t length = std::min(name.size(), kPeerSessionNameLimit);
    out.u8(static_cast<uint8_t>(length));
    out.bytes(name.data(), length);
}

bool readName(ByteReader& in, std::string& name) {
    const uint8_t length = in.u8();
    // A length byte can say 255, one above the limit, so the limit needs its own test beside the
    // one for the bytes remaining.
    if (in.failed() || length > kPeerSessionNameLimit || length > in.remaining()) return false;
    name.resize(length);
    in.bytes(name.data(), length);
    // A NUL inside would cut the name for every later reader; refuse it here.
    return in.ok() && name.find('\0') == std::string::npos;
}

// The reader ends exactly at the end of the packet.
bool finished(const ByteReader& in) { return in.ok() && in.remaining() == 0; }

// The kind byte of a link packet matches.
bool startsWith(ByteReader& in, LinkPacketKind kind) { return in.u8() == static_cast<uint8_t>(kind) && in.ok(); }

// The encoder then puts a ByteWriter on this vector, and its fields land after the kind byte.
std::vector<uint8_t> packet(LinkPacketKind kind) { return {static_cast<uint8_t>(kind)}; }

// Nothing in the packet tells whether a token is present, so withToken must be the same here and
// in readMember for a given kind: false for join accept, true for player added. A mismatch would
// shift what follows by eight bytes.
void writeMember(ByteWriter& out, const MemberRecord& member, bool withToken) {
    out.u32(member.id);
    out.u32(member.order);
    out.u32(member.ipv4);
    out.u16(member.port);
    if (withToken) out.u64(member.token);
    writeBlock(out, member.data);
}

bool readMember(ByteReader& in, MemberRecord& member, bool withToken) {
    member.id = in.u32();
    member.order = in.u32();
    member.ipv4 = in.u32();
    member.port = in.u16();
    if (withToken) member.token = in.u64();
    // The block's result also covers the fixed fields before it, since readBlock fails on a reader
    // that has already failed. Order, address and port are taken as they come; only the id has a
    // rule.
    return readBlock(in, member.data) && validPeerPlayerId(member.id);
}

}  // namespace

std::vector<uint8_t> encodeEnumQuery(const EnumQuery& query) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    // Enumeration datagrams open with a magic number in place of a kind byte, so they start from
    // an empty vector and not from packet().
    out.u32(kEnumQueryMagic);
    out.u8(kPeerProtocolVersion);
    writeIdentity(out, query.application);
    out.u32(query.number);
    return bytes;
}

std::vector<uint8_t> encodeEnumAnswer(const EnumAnswer& answer) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.u32(kEnumAnswerMagic);
    out.u8(kPeerProtocolVersion);
    writeIdentity(out, answer.application);
    out.u32(answer.number);
    writeIdentity(out, answer.instance);
    out.u16(answer.maxPlayers);
    out.u16(answer.currentPlayers);
    writeName(out, answer.sessionName);
    return bytes;
}

std::optional<EnumQuery> decodeEnumQuery(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    // Another version is refused just like a foreign datagram; the caller can't tell the two
    // apart.
    if (in.u32() != kEnumQueryMagic || in.u8() != kPeerProtocolVersion) return std::nullopt;
    EnumQuery query;
    query.application = readIdentity(in);
    query.number = in.u32();
    // The reads above go unchecked one by one because this single test catches a short datagram as
    // well as a long one: 24 or 26 bytes both fail.
    if (!finished(in)) return std::nullopt;
    return query;
}

std::optional<EnumAnswer> decodeEnumAnswer(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (in.u32() != kEnumAnswerMagic || in.u8() != kPeerProtocolVersion) return std::nullopt;
    EnumAnswer answer;
    answer.application = readIdentity(in);
    answer.number = in.u32();
    answer.instance = readIdentity(in);
    answer.maxPlayers = in.u16();
    answer.currentPlayers = in.u16();
    if (!readName(in, answer.sessionName) || !finished(in)) return std::nullopt;
    // A session has at least one player and may be full: 8 of 8 passes, while 0 of 8 and 9 of 8
    // are refused.
    if (answer.maxPlayers == 0 || answer.maxPlayers > kPeerPlayerLimit || answer.currentPlayers == 0 ||
        answer.currentPlayers > answer.maxPlayers)
        return std::nullopt;
    return answer;
}

std::vector<uint8_t> encodeJoinRequest(const JoinRequest& request) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::JoinRequest);
    ByteWriter out(bytes);
    out.u8(kPeerProtocolVersion);
    writeIdentity(out, request.application);
    writeBlock(out, request.data);
    return bytes;
}

std::vector<uint8_t> encodeJoinAccept(const JoinAccept& accept) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::JoinAccept);
    ByteWriter out(bytes);
    writeIdentity(out, accept.instance);
    out.u32(accept.yourId);
    out.u32(accept.yourOrder);
    out.u64(accept.yourToken);
    out.u32(accept.hostId);
    out.u16(accept.maxPlayers);
    writeName(out, accept.sessionName);
    // The caller must keep the list below maxPlayers and include the host, or decodeJoinAccept
    // refuses the packet. At the most, 63 members of 528 bytes and 295 bytes before them make
    // 33559 bytes, within the packet limit.
    out.u8(static_cast<uint8_t>(accept.members.size()));
    for (const MemberRecord& member : accept.members) writeMember(out, member, false);
    return bytes;
}

std::vector<uint8_t> encodeJoinRefused(JoinRefusal reason) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::JoinRefused);
    bytes.push_back(static_cast<uint8_t>(reason));
    return bytes;
}

std::vector<uint8_t> encodePlayerAdded(const MemberRecord& member) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::PlayerAdded);
    ByteWriter out(bytes);
    writeMember(out, member, true);
    return bytes;
}

std::vector<uint8_t> encodeMeshHello(const MeshHello& hello) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::MeshHello);
    ByteWriter out(bytes);
    writeIdentity(out, hello.instance);
    out.u32(hello.id);
    out.u64(hello.token);
    return bytes;
}

std::vector<uint8_t> encodePeerInfo(std::span<const uint8_t> data) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::PeerInfo);
    ByteWriter out(bytes);
    writeBlock(out, data);
    return bytes;
}

std::vector<uint8_t> encodeData(std::span<const uint8_t> message) {
    std::vector<uint8_t> bytes = packet(LinkPacketKind::Data);
    // Copied without a size field, as the packet's end marks the message's end. No limit is
    // applied here: the caller keeps to 1 to 60000 bytes, which is what decodeData takes.
    bytes.insert(bytes.end(), message.begin(), message.end());
    return bytes;
}

std::vector<uint8_t> encodeBare(LinkPacketKind kind) { return packet(kind); }

std::optional<LinkPacketKind> linkPacketKind(std::span<const uint8_t> bytes) {
    // Looks at the first byte only; the kind's own decoder still has to check the rest. The range
    // test relies on the kinds being numbered without gaps, so a kind added after Terminate needs
    // a new upper bound here.
    if (bytes.empty() || bytes[0] < static_cast<uint8_t>(LinkPacketKind::JoinRequest) ||
        bytes[0] > static_cast<uint8_t>(LinkPacketKind::Terminate))
        return std::nullopt;
    return static_cast<LinkPacketKind>(bytes[0]);
}

std::optional<JoinRequest> decodeJoinRequest(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!startsWith(in, LinkPacketKind::JoinRequest) || in.u8() != kPeerProtocolVersion) return std::nullopt;
    JoinRequest request;
    request.application = readIdentity(in);
    if (!readBlock(in, request.data) || !finished(in)) return std::nullopt;
    return request;
}

std::optional<JoinAccept> decodeJoinAccept(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!startsWith(in, LinkPacketKind::JoinAccept)) return std::nullopt;
    JoinAccept accept;
    accept.instance = readIdentity(in);
    accept.yourId = in.u32();
    accept.yourOrder = in.u32();
    accept.yourToken = in.u64();
    accept.hostId = in.u32();
    accept.maxPlayers = in.u16();
    if (!readName(in, accept.sessionName)) return std::nullopt;
    const uint8_t count = in.u8();
    // The count leaves the joiner a place: with maxPlayers 4, one to three members are accepted.
    // It is tested before the loop, which therefore reads at most 63 records.
    if (in.failed() || accept.maxPlayers == 0 || accept.maxPlayers > kPeerPlayerLimit || count == 0 ||
        count >= accept.maxPlayers || !validPeerPlayerId(accept.yourId))
        return std::nullopt;
    bool hostListed = false;
    for (uint8_t i = 0; i < count; ++i) {
        MemberRecord member;
        if (!readMember(in, member, false)) return std::nullopt;
        hostListed = hostListed || member.id == accept.hostId;
        accept.members.push_back(std::move(member));
    }
    // The host must be among the members, and the check below keeps yourId apart from theirs, so
    // an accepted packet never names the joiner as host.
    if (!finished(in) || !hostListed) return std::nullopt;
    // Ids and join orders are distinct among the members and the joiner.
    for (size_t i = 0; i < accept.members.size(); ++i) {
        const MemberRecord& a = accept.members[i];
        if (a.id == accept.yourId || a.order == accept.yourOrder) return std::nullopt;
        // Starting at i + 1 compares each pair once and never a member with itself.
        for (size_t j = i + 1; j < accept.members.size(); ++j)
            if (a.id == accept.members[j].id || a.order == accept.members[j].order) return std::nullopt;
    }
    return accept;
}

std::optional<JoinRefusal> decodeJoinRefused(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!startsWith(in, LinkPacketKind::JoinRefused)) return std::nullopt;
    const uint8_t reason = in.u8();
    if (!finished(in) || reason < static_cast<uint8_t>(JoinRefusal::NotHost) ||
        reason > static_cast<uint8_t>(JoinRefusal::BadRequest))
        return std::nullopt;
    return static_cast<JoinRefusal>(reason);
}

std::optional<MemberRecord> decodePlayerAdded(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    MemberRecord member;
    // The order of the tests is the order of parsing: each one moves the reader on for the next,
    // and the first failure stops the chain.
    if (!startsWith(in, LinkPacketKind::PlayerAdded) || !readMember(in, member, true) || !finished(in))
        return std::nullopt;
    return member;
}

std::optional<MeshHello> decodeMeshHello(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!startsWith(in, LinkPacketKind::MeshHello)) return std::nullopt;
    MeshHello hello;
    hello.instance = readIdentity(in);
    hello.id = in.u32();
    hello.token = in.u64();
    // Only the form is checked; comparing the instance and the token with what the host announced
    // is left to the caller.
    if (!finished(in) || !validPeerPlayerId(hello.id)) return std::nullopt;
    return hello;
}

std::optional<std::vector<uint8_t>> decodePeerInfo(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    std::vector<uint8_t> data;
    if (!startsWith(in, LinkPacketKind::PeerInfo) || !readBlock(in, data) || !finished(in)) return std::nullopt;
    return data;
}

std::optional<std::span<const uint8_t>> decodeData(std::span<const uint8_t> bytes) {
    // The sizes include the kind byte, so 2 to 60001 bytes here mean a message of 1 to 60000.
    if (bytes.size() < 2 || bytes.size() > kPeerMessageLimit + 1 ||
        bytes[0] != static_cast<uint8_t>(LinkPacketKind::Data))
        return std::nullopt;
    // Nothing is copied, so the packet's buffer must outlive the use of the returned view.
    return bytes.subspan(1);
}

bool decodeBare(std::span<const uint8_t> bytes, LinkPacketKind kind) {
    return bytes.size() == 1 && bytes[0] == static_cast<uint8_t>(kind);
}

}  // namespace platform
