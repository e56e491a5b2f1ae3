#pragma once
// The computer players' state in a saved game. For each player of the set whose side the
// computer plays (slots 0-6 in order): a "SAIH" head and the player's record, then one "SAIE"
// head. A record holds the side, the resource counters, the three option tables, the roster
// ("SAUH" per entry, "SAUE"), the open requests ("SAMH" per request, "SAME") and the personality
// path. Every head is 8 bytes, the tag and a zero word: heads carry no length, so a reader walks
// the whole sequence. Little endian, field by field; pointers and reserved bytes are written as
// zero. The earlier revision's option tables are 40/30/40 entries, the current one's 36/36/46.
//
// The reader parses the whole sequence into plain values and checks them (tags, sides, ids, group
// slots, request kinds, steps and places, option entries, flags, the path's end) before it
// changes any player: a refused sequence changes nothing and frees nothing. What is not kept
// (army groups, wishes, resource sites, timers) the turns rebuild after loading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/production_planner.h"
#include "ai/production_requests.h"

namespace platform {
class ByteReader;
class ByteWriter;
class File;
}  // namespace platform

namespace ai {

class ComputerPlayerSet;

constexpr uint32_t stateTag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}
constexpr uint32_t kPlayerHeadTag = stateTag("SAIH");
constexpr uint32_t kPlayersEndTag = stateTag("SAIE");
constexpr uint32_t kRosterHeadTag = stateTag("SAUH");
constexpr uint32_t kRosterEndTag = stateTag("SAUE");
constexpr uint32_t kRequestHeadTag = stateTag("SAMH");
constexpr uint32_t kRequestEndTag = stateTag("SAME");
constexpr size_t kStateHeadBytes = 8;
constexpr size_t kResourceCounterBytes = 21;
constexpr size_t kStoredRosterBytes = 20;
constexpr size_t kPersonalityPathBytes = 260;
constexpr size_t kUnitOptionBytes = 32;
constexpr size_t kBuildingOptionBytes = 152;
// A research option: 108 bytes, 104 in the earlier revision.
size_t researchOptionBytes();
// One player record's size without its roster and requests, for the running revision.
size_t fixedPlayerRecordBytes();

// The largest group slot a roster entry may name; other slots are read as none (-1).
constexpr int kLargestGroupSlot = 99;

// One player's record as read, before it is applied.
struct StoredComputerPlayer {
    int16_t side = -1;
    uint8_t siteWeight[kResourceKinds] = {};
    uint8_t capacity[kResourceKinds] = {};
    uint8_t workers[kResourceKinds] = {};
    uint8_t keepConstruction = 0;
    UnitOption unitOptions[kMaxUnitOptions];
    BuildingOption buildingOptions[kMaxBuildingOptions];
    ResearchOption researchOptions[kMaxResearchOptions];
    std::vector<RosterEntry> roster;           // in file order; request links empty
    std::vector<ProductionRequest> requests;   // in file order; list links empty
    std::string personalityPath;
};

// The map a sequence's places must lie on (tiles 0 to width-1 and height-1).
struct StateMapSize {
    int width = 0;
    int height = 0;
};

// ---- writing

// One player record (the side first) appended to out.
void writeComputerPlayer(const ComputerPlayer& player, platform::ByteWriter& out);
// The whole sequence for the set (null: no players, the end head only).
void writeComputerPlayers(const ComputerPlayerSet* set, platform::ByteWriter& out);
// The same into an open file, each head and record written and checked; false on the first
// write that fails.
bool saveComputerPlayer(const ComputerPlayer& player, platform::File& file);
bool saveComputerPlayers(const ComputerPlayerSet* set, platform::File& file);
// Tests: the nth file write of the next saveComputerPlayers fails (0: none).
void failComputerPlayerWriteForTest(int n);

// ---- reading

// Parses a sequence from the reader's position up to and including its "SAIE" head; false for a
// wrong tag, a cut sequence or a value out of range (places checked against map). The reader
// stops after "SAIE" on success.
bool parseComputerPlayers(platform::ByteReader& in, const StateMapSize& map, std::vector<StoredComputerPlayer>& out);
// The length of a well-formed sequence at bytes (0 when it is not one).
size_t computerPlayersExtent(const uint8_t* bytes, size_t count, const StateMapSize& map);
// The parsed players fit the set: each side is played by the computer, has a player, and its
// option entries are the ones the player's own tables hold (same codes, positions and use).
bool storedPlayersFit(const ComputerPlayerSet* set, const std::vector<StoredComputerPlayer>& stored);
// Replaces the player's counters, option tables, roster, requests and path by the stored ones:
// the roster in reverse file order, each request linked to the first roster entry of its
// executor, an empty army group list made when missing. The sites the player held before are
// given back.
void loadComputerPlayer(ComputerPlayer& player, const StoredComputerPlayer& stored);
// The sites of the open constructions of every player reserved on the map again (once the
// loaded world's map and objects stand).
void reserveConstructionSites(ComputerPlayerSet* set);
// Parses, checks and then applies a sequence; false (nothing changed) when any part is refused.
bool loadComputerPlayers(ComputerPlayerSet* set, platform::ByteReader& in, const StateMapSize& map);
// The same from an open file at the sequence's first head. The file stays open either way; on
// success it stands after "SAIE", else where it stood.
bool loadComputerPlayers(ComputerPlayerSet* set, platform::File& file, const StateMapSize& map);

}  // namespace ai
