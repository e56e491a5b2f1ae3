#pragma once
// A building's statistics block: the values of its type after the side's building rules and
// bonuses, its hit points, its resource stock and its running production. It is made by
// `initBuildingStats` when a building is placed or a scenario is set up, copied whole into the
// building, and stored whole (128 bytes) in the building figure's saved record and in the
// scenario's building record.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace world {

constexpr size_t kBuildingStatsSize = 128;
constexpr size_t kCustomNameSize = 40;

struct BuildingStats {
    int16_t typeRow = 0;        // row of the building type table
    uint8_t upgradeCount = 1;
    char customName[kCustomNameSize] = {};  // always terminated
    uint8_t customStats = 0;    // the values came from a scenario record, not the type
    // The type's five base values: combat, fire-rate class, resistance, maximum hit points, sight
    // class.
    int16_t baseCombat = 0;
    int16_t fireRateClass = 0;
    int16_t baseResistance = 0;
    int16_t maxHp = 0;
    int16_t sightClass = 0;
    // Armour, resistant kind, vulnerable kind and two further values.
    int16_t armourValues[5] = {};
    // Strength, kind and range of the building's ranged attack.
    int16_t attackValues[3] = {};
    int16_t hp = 0;
    rules::TypeCode missile = 0;
    int16_t player = 0;
    int16_t value78 = 0;
    int16_t resourceLeft[4] = {};
    int16_t resourceRate[4] = {};
    // The code being produced: 0 none, -1 waiting for resources.
    rules::TypeCode production = 0;
    int16_t value98 = 0;
    int16_t productionCost[4] = {};
    int16_t productionPercent = 0;
    int32_t productionEnd = 0;
    int32_t productionStart = 0;
    int16_t rallyX = -1;
    int16_t rallyY = -1;
    uint8_t armyFullShown = 0;
    uint8_t productionPaused = 0;
};

// The ranged attack's values by name.
inline int16_t rangedStrength(const BuildingStats& s) { return s.attackValues[0]; }
inline int16_t rangedKind(const BuildingStats& s) { return s.attackValues[1]; }
inline int16_t rangedRange(const BuildingStats& s) { return s.attackValues[2]; }

// The 128 bytes of the block, field by field; padding is written as zero.
void writeBuildingStats(platform::ByteWriter& out, const BuildingStats& stats);
// Reads 128 bytes; false when fewer are left. The name is cut to its field and terminated.
bool readBuildingStats(platform::ByteReader& in, BuildingStats& stats);
// Whether a block read from a file may be used: a type row of the table, a player 0-6, a
// terminated name, a production percent 0-100.
bool checkBuildingStats(const BuildingStats& stats);

// Fills the block for a building of `code` owned by `side`: the type row's values, the side's
// building rules for its race, the hero's skill 70 and the research "PENG". A code that no type
// row holds is refused (false) and leaves the block untouched.
bool initBuildingStats(int side, rules::TypeCode code, BuildingStats& stats);

}  // namespace world
