#pragma once
// The army configuration read from Army.cfg: which unit and hero types exist, in which order
// (the order of the unit type table), for which races, with which flags, missiles, marks and
// mana, the type list with its headings, and the unit behaviour profile list.
#include "platform/files.h"
#include "rules/type_code.h"

#include <cstdint>
#include <string>

namespace rules {

struct ArmyRecord {
    char name[24] = {};
    char codeText[5] = {};
    TypeCode code = 0;
    uint32_t flags = 0;
    uint8_t races[20] = {};
    uint8_t hasMissile = 0;
    int16_t attackKind = 0;
    char missileText[5] = {};
    TypeCode missile = 0;
    int16_t extraValue1 = 0;
    int32_t extraValue2 = 0;
    uint8_t unitFlag1 = 0;
    uint8_t unitFlag2 = 0;
    uint8_t unitFlag3 = 0;
    int16_t manaMax = 0;
    int16_t manaStart = 0;
};

// Reads Army.cfg from the system archive and binds the side packs' ".ARM" records.
void loadArmyTable();
// The parsing of Army.cfg from an open stream; false when a section is missing or the file
// ends inside one (the unit type count is then not set).
bool readArmyTable(platform::Stream* file);

void freeArmyTables();

int armyCount();
int heroCount();
int armyListCount();
int16_t armyListEntry(int index);  // >= 0 an army row, -1 a gap, -(n + 2) heading n; 0 outside
int armyHeadingCount();
const char* armyHeading(int n);     // null outside
const ArmyRecord* armyRecord(int row);  // armies and heroes; null outside
TypeCode armyCode(int row);
uint32_t armyFlags(TypeCode code);
bool armyHasRace(int row, int race);
int armyRowIndex(TypeCode code);    // 0 when absent
TypeCode armyMissileFor(TypeCode code, int attackKind);
int16_t armyExtraValue1(TypeCode code);
int32_t armyExtraValue2(TypeCode code);
uint8_t armyUnitFlag1(TypeCode code);
uint8_t armyUnitFlag2(TypeCode code);
uint8_t armyUnitFlag3(TypeCode code);
int16_t armyManaMax(TypeCode code);
int16_t armyManaStart(TypeCode code);
// The display name of an army row from the names file, or of a hero row (row >= army count).
const char* unitTypeDisplayName(int row);

// The unit behaviour profile list, copied from the profile set at start-up.
struct ProfileListEntry {
    char name[32] = {};
    char description[256] = {};
    int16_t value = 0;
};
bool loadAttitudeProfiles();
void freeProfileList();
int profileListCount();
const ProfileListEntry* profileListEntry(int index);

// The attack kind of a letter: P 0, I 1, E 2, F 3, M 4, C 5, S 6; other letters 0.
int16_t attackKindOfLetter(char letter);

}  // namespace rules
