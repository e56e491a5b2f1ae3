#pragma once
// The code table: every game command code, its payload length (for the running revision), who
// may send it, how its senders send it and the slot of its handler. The executor checks every
// message against this table before a handler runs.
#include <cstdint>
#include <optional>

namespace net {

// Who may send a command.
enum class SenderRule : uint8_t {
    Anyone,
    HostOnly,    // only the current host
    Controller,  // only the machine that controls the side or player named in the payload, or the host
};

// Where the payload names the side or player a Controller command acts for.
enum class ActorField : uint8_t {
    None,
    SideByte,      // unsigned 8-bit side 0-6
    SideWord,      // signed 16-bit side 0-6
    SideLong,      // signed 32-bit side 0-6
    PlayerWord,    // 16-bit player index (session slot) 0-7
    PlayerLong,    // signed 32-bit player index (session slot) 0-7
    PlayerIdLong,  // signed 32-bit player id of the sender itself
    SideList,      // a signed 16-bit count (at most 32) at 0 and that many signed 32-bit sides at the offset
};

constexpr int kMaxListedSides = 32;

// How the senders of a code send it (flags of sendCommand); a code may have two ways.
enum SendMode : uint8_t {
    kSendPlain = 0,        // to all players, not guaranteed, executed locally
    kModeGuaranteed = 1,
    kModeUrgent = 2,
    kModeToHost = 4,
    kModeToOnePlayer = 8,
    kModeNotLocal = 16,
    kModeNoSender = 32,    // nothing sends it in this revision
    kModeVaries = 64,      // as the sender chooses
};

struct CommandEntry {
    uint16_t code;
    uint16_t length;          // payload bytes after the code
    int16_t otherLength;      // a second accepted payload length, -1 for none
    SenderRule rule;
    ActorField actor;
    uint8_t actorOffset;      // payload offset of the actor field
    uint8_t sendMode;         // SendMode bits
    uint8_t otherSendMode;    // the second way of sending, or 0
};

constexpr int kNoSide = -1;

// The table entry of a code for the running revision; none for a code that is not a command.
std::optional<CommandEntry> findCommandEntry(uint16_t code);

// Whether a payload of this many bytes is a whole command of the entry.
bool payloadLengthMatches(const CommandEntry& entry, uint32_t payloadLength);

// The side or player index the payload names (the payload has the entry's length); kNoSide for
// entries without an actor field and for lists.
int32_t actorOf(const CommandEntry& entry, const uint8_t* payload);
// The sides a SideList entry's payload names, in order (at most kMaxListedSides).
int listedSides(const CommandEntry& entry, const uint8_t* payload, int32_t* sides);

// Every code of the table, in ascending order, by its index 0 to commandTableSize() - 1.
constexpr int kMaxTableCodes = 256;
int commandTableSize();
int commandIndexOf(uint16_t code);  // -1 for a code that is not in the table
uint16_t commandCodeAt(int index);

}  // namespace net
