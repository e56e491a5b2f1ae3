#pragma once
// The game data loading sequence run at every game start and load, the effect packs with the
// missile code table, and the wall-tower option.
#include "platform/byte_io.h"
#include "rules/type_code.h"

#include <cstdint>

namespace rules {

constexpr int kMissileCodes = 84;

struct MissileTable {
    uint16_t count = 0;
    TypeCode codes[kMissileCodes] = {};
};
MissileTable& missileTable();
int missileIndex(TypeCode code);  // -1 when absent
// The table in a saved game's fixed region: the count, then the 84 codes.
void writeMissileTable(platform::ByteWriter& out, const MissileTable& table);
bool readMissileTable(platform::ByteReader& in, MissileTable& table);
constexpr size_t kMissileTableSize = 2 + 4 * kMissileCodes;

bool loadGameData();
bool loadEffectPacks();
void boostWallTower(int buildingRow);

}  // namespace rules
