#pragma once
// The building configuration read from Building.cfg: the building types in table order with
// their races, missiles and per-race flags, the type list with headings, the per-race rule
// overrides, and the production, construction and dependency tables.
#include "platform/files.h"
#include "rules/type_code.h"

#include <cstdint>

namespace rules {

struct BuildingRecord {
    char name[24] = {};
    char codeText[5] = {};
    TypeCode code = 0;
    int16_t level = 0;
    int16_t digitB = 0;
    int16_t category = 0;
    uint8_t races[20] = {};
    uint8_t hasMissile = 0;
    int16_t attackKind = 0;
    char missileText[5] = {};
    TypeCode missile = 0;
    uint8_t raceFlags1[20] = {};
    uint8_t rallyPoint[20] = {};
    uint8_t recruits[20] = {};
    int16_t digitC = 0;
    uint8_t questSite = 0;
    int16_t garrison = 0;
    uint8_t flag142 = 0;
    uint8_t shop = 0;
};

struct RuleRow {
    TypeCode code = 0;
    int16_t race = 0;
    int16_t cost[4] = {};  // resources 0-3
    int16_t time = 0;
    int16_t combatValue = 0;
    int16_t hitPoints = 0;
    int16_t speed = 0;
    int16_t resistance = 0;
    int16_t unset[3] = {-1, -1, -1};
    int16_t notFromFile1 = 0;
    int16_t damage = 0;
    int16_t notFromFile2 = 0;
    int16_t range = 0;
};

constexpr int kSlotsPerRow = 9;

struct ProductionRow {
    TypeCode building = 0;
    TypeCode slotCode[kSlotsPerRow] = {};
    int16_t slotLevel[kSlotsPerRow] = {};
    int16_t race = 0;
    TypeCode required[4] = {};
    uint8_t value = 0;
};

struct ConstructionRow {
    int16_t race = 0;
    int16_t tier = 0;
    TypeCode slotCode[kSlotsPerRow] = {};
    int16_t slotLevel[kSlotsPerRow] = {};
};

struct DependencyRow {
    int16_t race = 0;
    TypeCode code = 0;
    TypeCode required[4] = {};
    uint8_t value = 0;
};

// Reads Building.cfg from the system archive and binds the side packs' ".BUI" records.
void loadBuildingTable();
// The parsing of Building.cfg from an open stream; false as for Army.cfg.
bool readBuildingTable(platform::Stream* file);

void freeBuildingTables();

int buildingCount();
int buildingListCount();
int16_t buildingListEntry(int index);
int buildingHeadingCount();
const char* buildingHeading(int n);
const BuildingRecord* buildingRecord(int row);
int buildingRowIndex(TypeCode code);  // 0 when absent
TypeCode buildingCode(int row);
int16_t buildingRowValue36(int row);   // level
int16_t buildingDigitB(int row);
int16_t buildingCategory(int row);
int16_t buildingDigitC(int row);
uint8_t buildingQuestSite(int row);
int16_t buildingGarrison(int row);
uint8_t buildingFlag142(int row);
uint8_t buildingRowFlag(int row);      // shop
bool buildingHasRace(int row, int race);
// The per-race flags of a row for a player's race.
bool buildingRaceFlag1(int row, int player);
bool buildingRallyPoint(int row, int player);
bool buildingRecruits(int row, int player);
TypeCode buildingMissileFor(TypeCode code, int attackKind);

int ruleCount();
const RuleRow* ruleRow(int index);
// The rule row of code and race overwrites each output whose value is not negative; false
// when there is none. Either output pointer may be null.
bool ruleCostValues(TypeCode code, int race, int16_t* costs, int16_t* time);
bool buildingRuleValues(TypeCode code, int race, int16_t* baseStats, int16_t* armourValues, int16_t* attackValues);

int productionCount();
const ProductionRow* productionRow(int index);
TypeCode productionSlotCode(int race, TypeCode building, int slot);
int16_t productionSlotLevel(int race, TypeCode building, int slot);
TypeCode producerOf(int race, TypeCode code);

int constructionCount();
TypeCode constructionSlotCode(int race, int tier, int slot);
int16_t constructionSlotLevel(int race, int tier, int slot);

int dependencyCount();
TypeCode dependencyCode(int index);
int16_t dependencySide(int index);
uint8_t dependencyValue(int index);
TypeCode dependencyRequirement(int index, int k);

// The level of a slot marker: '-' 0, a digit its value, 'H' -1, 'T' -2, 'W' -3, and in
// production slots 'L' -4; any other character its distance from '0'.
int16_t slotLevelOfMarker(char marker, bool production);

}  // namespace rules
