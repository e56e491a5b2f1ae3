// The code table of every game command.
#include "net/command_table.h"

#include <algorithm>
#include <array>

#include "core/revision.h"
#include "net/game_command.h"
#include "platform/byte_io.h"

namespace net {
namespace {

// One-letter names keep each table row on one line. The mode flags are separate bits joined with
// |, so G | U | O is 1 + 2 + 8 = 11, while P is 0 and stands alone.
constexpr uint8_t G = kModeGuaranteed;
constexpr uint8_t U = kModeUrgent;
constexpr uint8_t H = kModeToHost;
constexpr uint8_t O = kModeToOnePlayer;
constexpr uint8_t NL = kModeNotLocal;
constexpr uint8_t NS = kModeNoSender;
constexpr uint8_t V = kModeVaries;
constexpr uint8_t P = kSendPlain;

constexpr SenderRule Any = SenderRule::Anyone;
constexpr SenderRule Host = SenderRule::HostOnly;
constexpr SenderRule Ctl = SenderRule::Controller;

// Builds a row without an actor field, so actorOf gives kNoSide for it. An other of 0 means the
// code has no second way of sending.
constexpr CommandEntry any(uint16_t code, uint16_t length, uint8_t mode, uint8_t other = 0) {
    // The braces fill CommandEntry by position: a field added or moved in the struct must be added
    // or moved in these three helpers too. The -1 leaves the row with a single accepted length.
    return {code, length, -1, Any, ActorField::None, 0, mode, other};
}
constexpr CommandEntry host(uint16_t code, uint16_t length, uint8_t mode, uint8_t other = 0) {
    return {code, length, -1, Host, ActorField::None, 0, mode, other};
}
// The actor field must lie wholly inside the payload. Row 290, for example, reads its signed word
// from bytes 80 and 81 of 90.
constexpr CommandEntry ctl(uint16_t code, uint16_t length, ActorField actor, uint8_t offset, uint8_t mode,
                          uint8_t other = 0) {
    return {code, length, -1, Ctl, actor, offset, mode, other};
}
// Works on its own copy of the row and leaves length as it was, so both lengths are accepted: code
// 3008 passes with 276 or 24 bytes.
constexpr CommandEntry withOtherLength(CommandEntry entry, int16_t otherLength) {
    entry.otherLength = otherLength;
    return entry;
}

constexpr ActorField SideB = ActorField::SideByte;
constexpr ActorField SideW = ActorField::SideWord;
constexpr ActorField SideL = ActorField::SideLong;
constexpr ActorField SlotW = ActorField::PlayerWord;
constexpr ActorField SlotL = ActorField::PlayerLong;
constexpr ActorField Sides = ActorField::SideList;

// Sorted by code. Scenario triggers run on the host alone, so their actions (450-464, 601, 602)
// come only from the host; the setup room's answers to joining guests likewise.
constexpr std::array kTable = {
    host(1, 12, NS),
    host(3, 0, G | O),
    host(kPlayerListCode, 36, G | U, G | U | O),
    withOtherLength(host(8, 0, G), 4),  // without payload: no slot
    ctl(10, 4, ActorField::PlayerIdLong, 0, G | U),
    any(250, 60, G, G | H),
    any(251, 16, G, G | O),
    any(252, 12, G | O),
    any(253, 157, G, G | O),
    host(254, 162, P),
    ctl(260, 19, SideB, 0, G),
    any(261, 4, P),
    any(270, 25, G, G | H),
    any(271, 156, G, G | H),
    any(272, 26, G),
    host(273, 14, G),
    any(274, 20, G),
    host(275, 161, P),
    any(276, 4, P),
    ctl(280, 28, SideW, 2, G),
    ctl(290, 90, SideW, 80, P),
    any(291, 6, G),
    ctl(300, 345, SideW, 0, G),
    any(310, 5, P),
    any(311, 16, P),
    host(312, 15, P),
    any(320, 5, P),
    host(322, 10, G),
    host(323, 10, G),
    host(400, 15, G),
    any(401, 32, G, G | U | O),
    host(402, 19, G),
    any(403, 36, G),
    any(404, 11, G),
    any(405, 7, G),
    any(406, 5, G),
    any(407, 6, G),
    any(408, 10, G),
    host(409, 2, G),
    any(410, 10, G),  // a sale's request from any player; the host's answer checked by the handler
    host(450, 3, G),
    host(451, 10, P),
    host(452, 2, NS),
    host(453, 6, G),
    host(454, 10, G),
    host(455, 7, G),
    host(456, 3, G),
    host(457, 1, G),
    host(458, 3, G),
    host(459, 45, G),
    any(460, 8, G),  // also from a player's message window: checked by the handler
    host(461, 11, G),
    host(462, 14, G),
    host(463, 7, G),
    host(464, 6, G),
    any(500, 19, G, G | H),
    any(501, 19, G, G | H),
    any(502, 109, G, G | H),
    any(503, 321, G, G | H),
    host(504, 3, P),
    any(505, 36, G),
    host(506, 8, P),
    any(507, 3, G, G | H),
    host(508, 12, G),
    ctl(509, 10, SideW, 0, G),
    ctl(510, 10, SideW, 0, G, G | U | O),
    host(511, 2, G),
    ctl(512, 2, SlotW, 0, G, NL),
    host(513, 1, G),
    ctl(514, 194, Sides, 66, G),
    ctl(516, 195, Sides, 66, G, G | U | O),
    ctl(517, 8, SideL, 2, G),
    host(518, 30, G),
    any(519, 6, NS),
    any(520, 33, G),
    any(521, 10, G),
    any(522, 4, P),
    any(523, 13, G),
    any(524, 6, G),
    any(525, 4, G),
    host(526, 200, G),
    host(527, 14, P),
    any(528, 7, NS),
    any(529, 4, NS),
    ctl(530, 9, SideB, 0, P),
    ctl(531, 17, SideB, 0, V),
    host(532, 200, G),
    host(533, 81, NL),
    ctl(540, 2, SideW, 0, G, G | U),
    any(541, 2, G),
    host(542, 7, G),
    host(543, 7, G),
    host(544, 15, G),
    host(545, 7, G),
    host(546, 4, G),
    host(547, 7, G),
    host(548, 7, G),
    ctl(598, 12, SideW, 8, G),
    ctl(599, 24, SideW, 20, G),
    host(600, 8, G),
    host(601, 4, G),
    host(602, 6, G),
    ctl(700, 32, SideW, 0, G),
    any(3000, 68, G, G | U | O),
    ctl(3002, 2, SlotW, 0, G | U),
    host(3003, 44, G | U | O),
    ctl(3004, 2, SlotW, 0, G | U),
    host(3005, 60, G | U | O),
    host(3006, 4, G),
    ctl(3007, 2, SlotW, 0, G),
    withOtherLength(host(3008, 276, G | U | O), 24),
    any(3009, 0, NS),
    any(3010, 0, NS),
    host(3011, 8, G | U),
    any(3012, 102, G, G | U),
    host(3013, 0, G | U),
    host(3014, 0, V),
    host(3015, 124, G, G | U),
    host(3016, 124, G | U | O),
    ctl(3017, 2, SlotW, 0, G | U),
    ctl(3018, 2, SlotW, 0, G | U),
    ctl(3019, 2, SlotW, 0, G | U),
    host(3020, 0, G | U),
    host(3021, 1010, G | O),
    host(3022, 124, G | U),
    ctl(3023, 4, SlotW, 0, G),
    ctl(3024, 2, SlotW, 0, G | U),
    host(3025, 0, G | U),
    any(3026, 0, V),
    any(3027, 4, G),
    host(3028, 16, G | U),
    any(3029, 2, NS),
    any(3030, 2, G | O),
    host(3031, 2, G | U | O),
    ctl(3032, 2, SlotW, 0, G | U),
    host(3033, 34, G | U | O),
    ctl(3034, 12, SlotL, 0, G),
    any(3035, 172, G | O),
    any(3036, 60, G | U, G | U | O),
    host(3037, 44, G),
    any(3038, 0, NS),
    any(3039, 4, G | U),
    host(3040, 2, G),
    host(3041, 0, G | O),
    host(3042, 0, G),
    ctl(3043, 8, SlotL, 0, G),
    host(3044, 16, G | U),
    host(3045, 10, G),
    host(3046, 14, G),
    // The loading screen's progress and finish name the sender's own side at offset 2.
    ctl(4000, 4, SideW, 2, P),
    ctl(4001, 4, SideW, 2, P),
    // The start handshake: the handler sets the flags of the sender's own slot, whatever slot
    // number a message sent before a departure moved the sender still names.
    any(5000, 4, G),
    any(5001, 44, G),
    any(5002, 4, G),
};

// Compares each row with the one before it. The >= refuses equal neighbours as well, so a passing
// table also holds no code twice.
constexpr bool sortedByCode() {
    for (size_t i = 1; i < kTable.size(); ++i) {
        if (kTable[i - 1].code >= kTable[i].code) return false;
    }
    return true;
}
// The binary search in commandIndexOf relies on this order; with a row out of place it could miss
// codes that are in the table.
static_assert(sortedByCode(), "the code table is sorted by code");
// Keeps every index that commandIndexOf returns below kMaxTableCodes.
static_assert(kTable.size() <= kMaxTableCodes);

// Payload lengths that differ in the earlier revision.
struct LengthOverride {
    core::RevisionId revision;
    uint16_t code;
    uint16_t length;
};
// A row here replaces only the payload length, and only while its revision runs. Sender rule,
// actor field and send modes stay those of kTable.
constexpr LengthOverride kRevisionLengths[] = {
    {core::RevisionId::Earlier, 300, 337},  // the hero record's value block holds 13 values
};

}  // namespace

int commandIndexOf(uint16_t code) {
    // Finds the first row whose code is not below the wanted one. That row may belong to a higher
    // code: 9 lands on the row of 10.
    const auto* entry = std::lower_bound(kTable.begin(), kTable.end(), code,
                                         [](const CommandEntry& candidate, uint16_t value) { return candidate.code < value; });
    // The end test comes first because a code above the last row, such as 6000, leaves no row to
    // read.
    if (entry == kTable.end() || entry->code != code) return -1;
    return static_cast<int>(entry - kTable.begin());
}

std::optional<CommandEntry> findCommandEntry(uint16_t code) {
    const int index = commandIndexOf(code);
    if (index < 0) return std::nullopt;
    // A copy, since kTable is constant and the length may be replaced below. Code 300 gets 345
    // from the table, or 337 in the earlier revision.
    CommandEntry entry = kTable[static_cast<size_t>(index)];
    for (const LengthOverride& change : kRevisionLengths) {
        if (change.code == code && change.revision == core::revision().id) entry.length = change.length;
    }
    return entry;
}

// Lengths must match exactly; a longer payload is refused just like a shorter one. The entry
// should come from findCommandEntry, which has already put in the running revision's length.
bool payloadLengthMatches(const CommandEntry& entry, uint32_t payloadLength) {
    // The sign test guards the cast: -1 would turn into 4294967295 and count as a real length.
    // Code 8 accepts 0 or 4 bytes, but not 2.
    return payloadLength == entry.length ||
           (entry.otherLength >= 0 && payloadLength == static_cast<uint32_t>(entry.otherLength));
}

// Returns the number as read, widened to 32 bits and without a range check, so the caller must
// test it before using it as an index.
int32_t actorOf(const CommandEntry& entry, const uint8_t* payload) {
    // The reader covers only the bytes from the field to the end of the payload: 10 for code 290
    // (90 - 80). The min keeps the unsigned subtraction from wrapping if an offset exceeds the
    // length.
    platform::ByteReader field(payload + entry.actorOffset, entry.length - std::min<uint32_t>(entry.actorOffset, entry.length));
    switch (entry.actor) {
        case ActorField::SideByte:
            return field.u8();
        case ActorField::SideWord:
            return field.i16();
        case ActorField::PlayerWord:
            return field.u16();
        case ActorField::SideLong:
        case ActorField::PlayerLong:
        case ActorField::PlayerIdLong:
            return field.i32();
        case ActorField::SideList:
        case ActorField::None:
            break;
    }
    return kNoSide;
}

// The caller's array needs room for kMaxListedSides numbers. They are stored as read, with no
// check that each is a valid side.
int listedSides(const CommandEntry& entry, const uint8_t* payload, int32_t* sides) {
    if (entry.actor != ActorField::SideList) return 0;
    // The count comes from the sender, so it is clamped before it drives the loop: -5 becomes 0
    // and 40 becomes 32.
    const int count = std::clamp<int>(platform::ByteReader(payload, 2).i16(), 0, kMaxListedSides);
    // Code 514 leaves 194 - 66 = 128 bytes, exactly 32 sides of 4 bytes; code 516 leaves one byte
    // more.
    const uint32_t room = entry.length - std::min<uint32_t>(entry.actorOffset, entry.length);
    platform::ByteReader field(payload + entry.actorOffset, room);
    for (int i = 0; i < count; ++i) sides[i] = field.i32();
    // All or nothing: if a read failed the result is 0, though the array may already have been
    // written to.
    return field.ok() ? count : 0;
}

int commandTableSize() { return static_cast<int>(kTable.size()); }

uint16_t commandCodeAt(int index) {
    // An index out of range gives 0, which no row uses because the sorted table starts at code 1.
    return index >= 0 && index < commandTableSize() ? kTable[static_cast<size_t>(index)].code : 0;
}

}  // namespace net
