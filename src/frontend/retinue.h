#pragma once
// The hero's retinue: up to eight veteran units kept in the hero record that follow the hero from
// battle to battle, the army points a battle gives to spend on them and on fresh recruits, their
// placement when play starts, the choices that travel between the machines of a network game, the
// saved game's "SREC" chunk, and the veteran candidates and the hall of the fallen after a battle.
//
// Record layouts (little-endian, file layouts of the hero file):
//   RetinueUnit, 152 bytes, eight from the layout's `retinue` offset:
//     0 in use, 1 fallen, 2 battles (int16), 4 reserved (int32), 8 reserved (int16),
//     10 two bytes kept as they stand, 12 unit code (uint32), 16 the unit's statistics (136).
//   FallenUnit, 192 bytes, ten from the layout's `fallen` offset:
//     0 in use, 1 kept, 2 battles (int16), 4 reserved (int32), 8 place (40 characters),
//     48 unit code (uint32), 52 statistics (136), 188 age (int16), 190 two bytes kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/unit_stats.h"

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kRetinueSlots = 8;
constexpr int kRetinueUnitBytes = 152;
constexpr int kFallenEntries = 10;
constexpr int kFallenUnitBytes = 192;
constexpr int kFallenPlaceBytes = 40;
constexpr int kRetinuePointCap = 100;
constexpr int kRetinueNameChars = 19;     // the retinue's name, without its terminator
constexpr int kMemberNameChars = 19;      // a member's name as the screen edits it
constexpr int kComputerArmyCodeLimit = 50;
constexpr int kRetinueSides = 7;
constexpr int kRetinueLevelCap = 19;
// The "SREC" chunk: its head (tag and this length, the head included), then the body.
constexpr uint32_t kRetinueChunkBytes = 80;
constexpr uint32_t kRetinueChunkBodyBytes = 72;

// One retinue unit (or a veteran candidate, which has the same shape).
struct RetinueUnit {
    uint8_t inUse = 0;
    uint8_t fallen = 0;
    int16_t battles = 0;
    int32_t reserved4 = -1;
    int16_t reserved8 = -1;
    std::array<uint8_t, 2> kept10{};
    rules::TypeCode unitCode = 0;
    world::UnitStats stats;
};

struct FallenUnit {
    uint8_t inUse = 0;
    uint8_t kept1 = 0;
    int16_t battles = 0;
    int32_t reserved4 = 0;
    char place[kFallenPlaceBytes] = {};
    rules::TypeCode unitCode = 0;
    world::UnitStats stats;
    int16_t age = 0;
    std::array<uint8_t, 2> kept190{};
};

// The hero record's retinue fields, in the running revision's layout.
RetinueUnit readRetinueUnit(const rules::HeroRecord& hero, int slot);
void writeRetinueUnit(rules::HeroRecord& hero, int slot, const RetinueUnit& unit);
FallenUnit readFallenUnit(const rules::HeroRecord& hero, int entry);
void writeFallenUnit(rules::HeroRecord& hero, int entry, const FallenUnit& unit);
// The retinue's name: read terminated within its field; written cut to 19 characters.
void retinueName(const rules::HeroRecord& hero, char (&out)[kRetinueNameChars + 1]);
void setRetinueName(rules::HeroRecord& hero, const char* name);

// An emptied slot: not in use, not fallen, code -1, reserved fields -1, no battles, fresh
// statistics (level 0, experience 0, type -1, byte 8 = 2, flag bytes 82 and 84 = 1, no name).
RetinueUnit emptyRetinueUnit();

// What one side chose for a network game's start (GameCommand 5001).
struct SideRetinueChoice {
    std::array<uint8_t, kRetinueSlots> chosen{};
    std::array<int16_t, kRetinueSlots> recruitCount{};
    std::array<int16_t, kRetinueSlots> recruitType{};  // -1 none
};

struct RetinueState {
    int16_t mode = 1;  // 1 before a battle, 0 after
    int32_t pointLimit = 0;
    int32_t pointsUsed = 0;
    std::array<uint8_t, kRetinueSlots> open{};
    std::array<uint8_t, kRetinueSlots> chosen{};
    std::array<int32_t, kRetinueSlots> offerType{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, kRetinueSlots> offerCount{};
    std::array<RetinueUnit, kRetinueSlots> units{};       // the hero's, copied when the screen opens
    std::array<RetinueUnit, kRetinueSlots> candidates{};  // the veterans after a battle
    int16_t candidateCount = 0;                           // 0-8
    std::array<uint8_t, 2> companionsTaken{};
    // Per side, as GameCommand 5001 delivered them.
    std::array<SideRetinueChoice, kRetinueSides> sides{};
    // The company drawn for each computer side (0 none).
    std::array<int16_t, kRetinueSides> sideCompany{};
};
RetinueState& retinueState();

// ---- the rules

// 1 to 8 open places for the hero's fourth attribute.
int retinueCapacity(int32_t fourthAttribute);
// The unit type's retinue value plus the surcharge of the level (held to 0-19); -1 for an
// unknown type.
int16_t retinueCost(int typeIndex, int level);
// The unit type's retinue value (0 for an unknown type).
int16_t recruitCost(int typeIndex);
// The army points of a battle's bonus for a hero below the room's best.
int handicapBonus(int gap);

// Prepares the state (limit held to 100, capacity, offer, the hero's units copied, candidates
// emptied for mode 1) and opens screen 233. False when the screen could not open.
bool openRetinueScreen(int mode, int points);
// What the opening does before the screen: both companion flags cleared, the limit (held to
// 0-100), nothing used, the open places by the current hero's capacity (its units beyond it
// emptied in the hero), no offer bought, the hero's units copied (a unit of no known type as an
// empty place, levels held to 0-19), the mode, the offer of the local side before a battle, and
// the candidates emptied before a battle (after one they hold what the veterans pass left).
void prepareRetinueState(int mode, int points);
// Raises the point limit by the points, held to 100.
void raiseRetinuePointLimit(int points);
// Whether the type index names an ordinary unit type of the tables.
bool knownUnitTypeIndex(int typeIndex);
int32_t retinuePointLimit();
void confirmRetinue();
void fillRecruitOffer(int side);
// Taking and leaving member k, buying (true) or giving back one recruit of offer slot s. False
// when the rules refuse (not open, over the limit, none to give back).
bool toggleRetinueMember(int slot);
bool changeRecruits(int slot, bool buy);
// The screen's Continue before a battle: the state's units back into the hero.
void writeRetinueBackToHero();
// A campaign dialog buys points: the store is lowered, the limit raised (to at most 100).
void addRetinuePoints(int points, int campaignCost);

// ---- battle start

void resetRetinueBattleState();
// A point near the side's start (-1: the local side), from this machine's own dice.
void retinuePoint(int side, int& x, int& y);
void placeRetinue();
void placeRetinueNetwork();
void placeComputerRetinue(int side);
void placeRaceStartUnits(int side);
void placeMercenaryCompany(int side, int company);
// A computer side's points for its army: one less than the army points, halved (rounded up) at
// computer level 1.
int computerArmyPoints(int armyPoints, int aiLevel);
// The army of a race for the points from this machine's own dice: the race's base code, then
// per bracket (the points left, at most 8) the codes of a drawn variant, at most 50 codes in all
// (none for an unknown race). `brackets`, when given, gets the brackets drawn.
std::vector<rules::TypeCode> drawComputerArmy(int race, int points, std::vector<int>* brackets);

// ---- 5001 and the saved game

uint8_t retinueChoiceFlag(int slot);
// The type index in the high and the count in the low 16 bits.
uint32_t retinueRecruitEntry(int slot);
void storeRetinueChoices(const uint8_t* flags, int side);
// Type index in the high and count in the low 16 bits of each entry.
void storeRetinueRecruits(const uint32_t* entries, int side);
// Whether a side's choices may be taken: flags 0 or 1, types -1 or a unit type, counts not
// negative.
bool retinueChoiceValid(const uint8_t* flags, const uint32_t* entries);
// A side's choices as GameCommand 5001 delivered them: stored when valid and the side is 0-6;
// false (nothing stored) otherwise.
bool storeSideRetinue(int side, const uint8_t* flags, const uint32_t* entries);
// Installs this machine's choice source and the store of a side's choices into the network's
// start handshake.
void installRetinueChoiceHooks();

// The whole chunk: tag, length 80, the eight counts, the eight types, the eight chosen flags.
void saveRetinueChunk(platform::ByteWriter& out);
// From after the chunk's head (the caller checked the tag and the length); false (state
// unchanged) when the bytes are short or hold bad values.
bool loadRetinueChunk(platform::ByteReader& in);
// Whether the chunk's 72-byte body holds counts not negative, types -1 or a unit type and flags
// 0 or 1 (the saved game's check, before anything is loaded).
bool retinueChunkBodyValid(const uint8_t* body, size_t size);

// ---- after a battle

// The pass over the side's units before the world is freed: members' levels, candidates, bonus
// recruit, names, the fallen.
void collectVeterans(int side);

// ---- the screens' state questions

bool isRetinueScreenOpen();
bool isRetinueBeforeBattle();
bool isHallOfFallenOpen();

// Installs the retinue's answers to the game lifecycle's hooks and the game layer's questions.
void installRetinue();

}  // namespace frontend
