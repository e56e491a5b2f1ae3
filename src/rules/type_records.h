#pragma once
// The static records of unit, building and feature types, their tables (rows in load order)
// and the record codecs of the ".ARM", ".BUI" and ".FEA" entries, whose layout is also the
// layout of the type tables in a saved game's fixed state region.
#include "platform/byte_io.h"
#include "rules/type_code.h"

#include <cstdint>
#include <vector>

namespace rules {

constexpr int kArmyTypeSize = 332;
constexpr int kBuildingTypeSize = 200;
constexpr int kBuildingTypeEarlierEntrySize = 1700;  // the older ".BUI" entry layout
constexpr int kFeatureTypeSize = 68;
constexpr int kFootprintSize = 34;
constexpr int kArmyTypeRows = 280;       // followed by as many pristine copies
constexpr int kBuildingTypeRows = 330;
constexpr int kFeatureTypeRows = 520;    // one per feature list entry at most
constexpr int kFootprintRows = 15;
constexpr int kFootprintMaxWidth = 16;

struct Footprint {
    uint8_t width = 0;
    uint8_t height = 0;
    uint16_t rowMask[kFootprintRows] = {};  // bit x set: cell x of the row is free
    int16_t cursorValue = 0;
};

struct Point16 {
    int16_t x = 0;
    int16_t y = 0;
};

struct EffectRecord {
    int32_t kind = 0;       // BonusKind
    int16_t strength = 0;
    uint8_t rest[18] = {};
};

struct ArmourValues {
    int16_t armour = 0;
    int16_t resistantGroup = 0;
    int16_t vulnerableGroup = 0;
    int16_t extra[2] = {};
};

struct AttackValues {
    int16_t damage = 0;
    int16_t damageKind = 0;
    int16_t range = 0;
};

// Combat value, speed (a building's second value), resistance, hit points, sight class.
enum BaseStat { kCombatValue = 0, kSpeed = 1, kResistance = 2, kHitPoints = 3, kSightClass = 4 };

struct ArmyType {
    TypeCode code = 0;
    uint8_t restat = 0;
    uint8_t moveLayer = 0;
    char name[20] = {};
    int16_t value26 = 0;
    int16_t buildTime = 0;
    int16_t baseStats[5] = {};
    ArmourValues armourValues;
    AttackValues attackValues;
    Footprint footprint;
    int16_t specialAttack = 0;
    int16_t growthCounter = 0;
    int16_t cost[4] = {};
    EffectRecord innate[4];
    int16_t size = 0;
    int16_t retinueValue = 0;
    int16_t frameOffset = 0;
    int16_t soundKind = 0;
    int16_t typeIndexPlusOne = 0;
    uint8_t idleSound = 0;
    char typeText[32] = {};
    int16_t deathEffect = 0;
    int16_t profile = 0;
    int16_t timing[4] = {};
    int16_t aiRole = 0;
    int16_t figureValue = 0;
    uint8_t figureFlags = 0;
    uint8_t byte261 = 0;
    int16_t voiceSet = 0;
    int16_t hitSoundKind = 0;
    int16_t attackSound = 0;
    Point16 dirOffsets[8];
    Point16 launchOffsets[8];
};

struct BuildingType {
    TypeCode code = 0;
    uint8_t byte4 = 0;
    char name[21] = {};
    int16_t buildTime = 0;
    int16_t cost[4] = {};
    int16_t baseStats[5] = {};
    ArmourValues armourValues;
    AttackValues attackValues;
    Footprint footprint;
    TypeCode missile = 0;
    int16_t value100 = 0;
    int16_t value102 = 0;
    uint8_t soundKind = 0;
    Point16 flamePoints[3];
    Point16 dirOffsets[8];
    int16_t figureValue150 = 0;
    int16_t targetValue152 = 0;
    Footprint footprint2;
    Point16 emitPoints[3];
};

struct FeatureType {
    TypeCode code = 0;
    char name[20] = {};
    Footprint footprint;
    uint8_t noCells = 0;
    uint8_t walkOver = 0;
    uint8_t ambientSound = 0;
    int32_t value61 = 0;
};

// Record codecs. The readers take every field from its offset and cut texts to their fields;
// they refuse (false) a short record and a footprint wider than 16 or taller than 15 tiles.
bool readFootprint(platform::ByteReader& in, Footprint& out);
void writeFootprint(platform::ByteWriter& out, const Footprint& footprint);
bool readArmyType(platform::ByteReader& in, ArmyType& out);
void writeArmyType(platform::ByteWriter& out, const ArmyType& type);
bool readBuildingType(platform::ByteReader& in, BuildingType& out);
void writeBuildingType(platform::ByteWriter& out, const BuildingType& type);
// The older 1700-byte ".BUI" layout into the current record.
bool readBuildingTypeEarlier(platform::ByteReader& in, BuildingType& out);
bool readFeatureType(platform::ByteReader& in, FeatureType& out);
void writeFeatureType(platform::ByteWriter& out, const FeatureType& type);

// The three type tables with their counts.
struct TypeTables {
    ArmyType armies[kArmyTypeRows * 2];  // rows, then the pristine copy of each row
    BuildingType buildings[kBuildingTypeRows];
    FeatureType features[kFeatureTypeRows];
    uint16_t armyCount = 0;     // ordinary unit types; the hero types follow them
    uint16_t buildingCount = 0;
    uint16_t featureCount = 0;
};
TypeTables& typeTables();

// The tables of a saved game's fixed region, in their order: the army rows and copies, the
// building rows, the feature rows, then the three counts.
void writeTypeTables(platform::ByteWriter& out, const TypeTables& tables);
bool readTypeTables(platform::ByteReader& in, TypeTables& tables);
size_t typeTablesSize();

// Record loaders: the entry "<code>.ARM" / ".BUI" / ".FEA" of the named archive into a row.
bool loadArmyRecord(int row, const char* codeText, const char* archiveName);
bool loadBuildingRecord(int row, const char* codeText, const char* archiveName);
bool loadFeatureRecord(int row, const char* codeText, const char* archiveName);

// Lookups: linear, the first equal row wins.
ArmyType* findUnitType(TypeCode code);   // ordinary and hero rows
// A saved game's unit code checked before the game data of this run is read: the army table,
// which tells how many hero rows follow the ordinary ones, may not be loaded yet, so every row of
// the table that holds a code counts.
bool anyUnitTypeRowHolds(TypeCode code);
int unitTypeIndex(TypeCode code);        // ordinary rows only; -1 when absent
BuildingType* findBuildingType(TypeCode code);
FeatureType* findFeatureType(TypeCode code);

// The stat block of a retinue unit or of the create-unit command.
struct UnitStatBlock {
    uint8_t filledMark[2] = {};
    int16_t baseStats[5] = {};
    int16_t currentHitPoints = 0;
    int16_t specialAttack = 0;
    int16_t growthCounter = 0;
    ArmourValues armourValues;
    AttackValues attackValues;
    int16_t size = 0;
};
struct BuildingStatBlock {
    uint8_t filledMark = 0;
    int16_t baseStats[5] = {};
    int16_t currentHitPoints = 0;
    TypeCode missile = 0;
    ArmourValues armourValues;
    AttackValues attackValues;
};
void copyUnitTypeStats(TypeCode code, UnitStatBlock& block);
void copyBuildingTypeStats(TypeCode code, BuildingStatBlock& block);

// Sight radius of a sight class 0-48 (other classes leave radius unchanged); the three further
// outputs are always 4, 0 and 0.
void sightRadiusOfClass(int sightClass, int& radius, int& second, int& third, int& fourth);

}  // namespace rules
