#pragma once
// Research: each player's list of completed research, the per-player type bonuses and research
// switches that completed research sets, the research cost table and the per-race research lists.
#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "rules/type_records.h"

#include <cstdint>

namespace rules {

constexpr int kResearchPlayers = 7;
constexpr int kResearchListSize = 50;
constexpr int kTypeBonusFields = 6;
constexpr int kResearchSwitches = 14;
constexpr int kSpellSchools = 16;

// Fields of a TypeBonuses row.
enum TypeBonusField { kBonusCombat = 0, kBonusSpeed = 1, kBonusUnused = 2, kBonusDamage = 3, kBonusRange = 4, kBonusResistance = 5 };

// Research switches, in stored order.
enum ResearchSwitch {
    kSwitchPPAL, kSwitchPGRA, kSwitchPZOM, kSwitchPTOR, kSwitchPFAL, kSwitchPDKL, kSwitchPNOP,
    kSwitchPQEL, kSwitchPDEF, kSwitchPCOW, kSwitchPDBY, kSwitchPRAB, kSwitchPQBP, kSwitchPHUN
};

struct ResearchState {
    // Saved raw with the fixed state region.
    uint16_t counts[kResearchPlayers] = {};
    TypeCode lists[kResearchPlayers][kResearchListSize] = {};
    uint8_t typeBonuses[kResearchPlayers][kArmyTypeRows][kTypeBonusFields] = {};
    uint8_t switches[kResearchSwitches][kResearchPlayers] = {};
    // Kept in memory only.
    int16_t movementBonus[kResearchPlayers] = {};
    int16_t schoolBonus[kResearchPlayers][kSpellSchools] = {};
    TypeCode chosenUnits[kResearchPlayers][4] = {};
    TypeCode offeredUnits[4] = {};
    // A player who is to pick one of the offered units (research "PQKN"); every machine waits
    // for the pick that the player's own machine sends.
    uint8_t choicePending[kResearchPlayers] = {};
};
ResearchState& researchState();
// Clears the type bonuses (game start, tutorial start).
void clearTypeBonuses();

// The three raw parts of the fixed state region.
void writeResearchLists(platform::ByteWriter& out, const ResearchState& state);
bool readResearchLists(platform::ByteReader& in, ResearchState& state);
void writeTypeBonuses(platform::ByteWriter& out, const ResearchState& state);
bool readTypeBonuses(platform::ByteReader& in, ResearchState& state);
void writeResearchSwitches(platform::ByteWriter& out, const ResearchState& state);
bool readResearchSwitches(platform::ByteReader& in, ResearchState& state);
constexpr size_t kResearchListsSize = 2 * kResearchPlayers + 4 * kResearchPlayers * kResearchListSize;
constexpr size_t kTypeBonusesSize = size_t{kResearchPlayers} * kArmyTypeRows * kTypeBonusFields;
constexpr size_t kResearchSwitchesSize = size_t{kResearchSwitches} * kResearchPlayers;

// The level reached in a family for a family query ("PARX"), else 1 or 0 for holding the code.
uint8_t hasUpgrade(int player, TypeCode code);
// The switch of a player; 0 for a player outside 0-6.
uint8_t researchSwitch(int player, ResearchSwitch which);
// The bonus byte of the player's units of an ordinary type row; 0 outside.
uint8_t typeBonus(int player, int row, TypeBonusField field);
// Records and applies a completed research. A player outside 0-6 is refused.
void applyUpgrade(int player, TypeCode code, int16_t value1, int16_t value2, int32_t buildingId);

struct CostRecord;
// Four costs and a time from the research cost table.
void researchCost(TypeCode code, CostRecord& record);
// Position of the code in the local player's race research list; 0 when absent.
int researchListIndex(TypeCode code);
// Empties every research list and rebuilds the four offered units for the active players' races.
void pickRaceUnitCodes();
// The four units offered to a player: those of the pair table whose race is -1 or the race of
// another active player, as the player's own machine lists them.
void offeredUnitsFor(int player, TypeCode out[4]);
// The player's pick of a pending unit choice, as it reaches every machine: the type goes into the
// player's first free chosen slot. False, and nothing changes, when no choice is pending, the
// type is not one the player is offered or is chosen already, or no slot is free.
bool takeChosenUnit(int player, TypeCode code);

extern const char* const kSpellSchoolNames[kSpellSchools];

}  // namespace rules
