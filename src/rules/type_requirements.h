#pragma once
// One requirements record per type code: for each race the codes it requires, for each player
// the number of sources (finished buildings, completed research) that make the code available.
// Also the tests that decide whether a production or construction slot is offered.
#include "platform/byte_io.h"
#include "rules/type_code.h"

#include <cstdint>

namespace rules {

constexpr int kTypeRequirementSlots = 1260;  // the larger of the two revisions' tables
constexpr int kPlayers = 7;

struct TypeRequirements {
    TypeCode required[20][4] = {};
    uint8_t hasRequirements[20] = {};
    uint8_t available[kPlayers] = {};
    TypeCode code = 0;
    int16_t index = 0;
    uint8_t depValue[20] = {};
};

struct RequirementsTable {
    TypeRequirements records[kTypeRequirementSlots];
    uint16_t count = 0;
};
RequirementsTable& requirementsTable();
int requirementSlots();  // the revision's slot count

// The records of a saved game's fixed region in the revision's layout (376 or 304 bytes each;
// the earlier revision has 16 races), then the 16-bit count.
void writeTypeRequirements(platform::ByteWriter& out, const TypeRequirements& record, int races);
bool readTypeRequirements(platform::ByteReader& in, TypeRequirements& record, int races);
void writeRequirementsTable(platform::ByteWriter& out);
bool readRequirementsTable(platform::ByteReader& in);
// The same into a table of the caller's (the running table stays as it is).
bool readRequirementsTable(platform::ByteReader& in, RequirementsTable& table);

int buildTypeRequirements();
// Appends a record for a code that has none; false when the table is full (the code is then
// not added).
bool addTypeRecord(TypeCode code);
void setTypeRequirements(int race, TypeCode code, TypeCode r0, TypeCode r1, TypeCode r2, TypeCode r3, uint8_t value);
TypeRequirements* findPlayerTypeRecord(TypeCode code);  // all slots searched
bool isTypeAvailable(int player, TypeCode code);
void enableTypeForPlayer(int player, TypeCode code);
void disableTypeForPlayer(int player, TypeCode code);
void setBuildingWatch(bool on);
void setUnitWatch(bool on);

int buildLevelLimit();
bool productionAllowed(int player, TypeCode code, int cap, int level);

struct ProductionEntry {
    TypeCode code = 0;
    int16_t cost[4] = {};
    int16_t time = 0;
    int16_t cleared = 0;
    uint8_t callerData[24] = {};
    uint8_t clearedByte1 = 0;
    uint8_t offered = 0;
    uint8_t clearedByte2 = 0;
    uint8_t cannotAfford = 0;
    uint8_t clearedByte3 = 0;
    uint8_t missingRequirement = 0;
    uint8_t clearedByte4 = 0;
};
void initProductionEntry(TypeCode code, ProductionEntry& entry);
bool checkProductionEntries(int player, ProductionEntry* entries, int count);

}  // namespace rules
