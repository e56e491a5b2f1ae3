/*
 * Builds a building's statistics block from its type row and moves it to and from its 128-byte
 * stored form. `initBuildingStats` works in stages whose order matters: type values, then the
 * rules for the side's race, then the hero's bonus, then the research factor, each on top of the
 * last. The writer and the reader go through the fields in the same fixed order, with no tags or
 * counts between them, so a change to one must be made in the other. Reading only unpacks; whether
 * the values are usable is the separate question `checkBuildingStats` answers.
 */
#include "world/building_stats.h"

#include <algorithm>
#include <cstring>

#include "rules/building_config.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "world/building_services.h"

namespace world {

namespace {

constexpr int kFortifyingSkill = 70;   // hero skill that adds to every new building's hit points
const char* const kHardenedWalls = "PENG";

// No count is stored with the values, so `readValues` must be given the same count for the same
// field.
void writeValues(platform::ByteWriter& out, const int16_t* values, int count) {
    for (int i = 0; i < count; ++i) out.i16(values[i]);
}

void readValues(platform::ByteReader& in, int16_t* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = in.i16();
}

}  // namespace

void writeBuildingStats(platform::ByteWriter& out, const BuildingStats& s) {
    out.i16(s.typeRow);
    out.u8(s.upgradeCount);
    char name[kCustomNameSize] = {};
    // At most 39 characters are copied into a zeroed buffer, so the stored name ends in a zero
    // even when the block's field is full.
    std::memcpy(name, s.customName, kCustomNameSize - 1);
    out.bytes(reinterpret_cast<const uint8_t*>(name), kCustomNameSize);
    out.u8(s.customStats);
    out.i16(s.baseCombat);
    out.i16(s.fireRateClass);
    out.i16(s.baseResistance);
    out.i16(s.maxHp);
    out.i16(s.sightClass);
    writeValues(out, s.armourValues, 5);
    writeValues(out, s.attackValues, 3);
    out.i16(s.hp);
    out.u32(s.missile);
    out.i16(s.player);
    out.i16(s.value78);
    writeValues(out, s.resourceLeft, 4);
    writeValues(out, s.resourceRate, 4);
    out.u32(s.production);
    out.i16(s.value98);
    writeValues(out, s.productionCost, 4);
    out.i16(s.productionPercent);
    out.i32(s.productionEnd);
    out.i32(s.productionStart);
    out.i16(s.rallyX);
    out.i16(s.rallyY);
    out.u8(s.armyFullShown);
    out.u8(s.productionPaused);
    // The fields above take 126 bytes; these two bring the record to 128 and match the `skip(2)`
    // of the reader.
    out.zeros(2);
}

bool readBuildingStats(platform::ByteReader& in, BuildingStats& s) {
    // The fields go into a local block and the reader is tested once at the end, so a short record
    // leaves the caller's block as it was.
    BuildingStats r;
    r.typeRow = in.i16();
    r.upgradeCount = in.u8();
    in.bytes(reinterpret_cast<uint8_t*>(r.customName), kCustomNameSize);
    r.customStats = in.u8();
    r.baseCombat = in.i16();
    r.fireRateClass = in.i16();
    r.baseResistance = in.i16();
    r.maxHp = in.i16();
    r.sightClass = in.i16();
    readValues(in, r.armourValues, 5);
    readValues(in, r.attackValues, 3);
    r.hp = in.i16();
    r.missile = in.u32();
    r.player = in.i16();
    r.value78 = in.i16();
    readValues(in, r.resourceLeft, 4);
    readValues(in, r.resourceRate, 4);
    r.production = in.u32();
    r.value98 = in.i16();
    readValues(in, r.productionCost, 4);
    r.productionPercent = in.i16();
    r.productionEnd = in.i32();
    r.productionStart = in.i32();
    r.rallyX = in.i16();
    r.rallyY = in.i16();
    r.armyFullShown = in.u8();
    r.productionPaused = in.u8();
    in.skip(2);
    if (!in.ok()) return false;
    s = r;
    return true;
}

bool checkBuildingStats(const BuildingStats& s) {
    // The row is an index into the type table, so it is held against the number of rows loaded
    // now.
    if (s.typeRow < 0 || s.typeRow >= rules::typeTables().buildingCount) return false;
    if (s.player < 0 || s.player > 6) return false;
    if (std::memchr(s.customName, 0, kCustomNameSize) == nullptr) return false;
    return s.productionPercent >= 0 && s.productionPercent <= 100;
}

bool initBuildingStats(int side, rules::TypeCode code, BuildingStats& stats) {
    const rules::TypeTables& tables = rules::typeTables();
    int row = -1;
    for (int i = 0; i < tables.buildingCount; ++i)
        if (tables.buildings[i].code == code) {
            row = i;
            break;
        }
    if (row < 0) return false;
    const rules::BuildingType& type = tables.buildings[row];
    BuildingStats s;
    s.typeRow = static_cast<int16_t>(row);
    s.upgradeCount = 1;
    s.baseCombat = type.baseStats[rules::kCombatValue];
    s.fireRateClass = type.baseStats[rules::kSpeed];
    s.baseResistance = type.baseStats[rules::kResistance];
    s.maxHp = type.baseStats[rules::kHitPoints];
    s.sightClass = type.baseStats[rules::kSightClass];
    s.armourValues[0] = type.armourValues.armour;
    s.armourValues[1] = type.armourValues.resistantGroup;
    s.armourValues[2] = type.armourValues.vulnerableGroup;
    s.armourValues[3] = type.armourValues.extra[0];
    s.armourValues[4] = type.armourValues.extra[1];
    s.attackValues[0] = type.attackValues.damage;
    s.attackValues[1] = type.attackValues.damageKind;
    s.attackValues[2] = type.attackValues.range;
    s.hp = s.maxHp;
    s.missile = type.missile;
    s.player = static_cast<int16_t>(side);

    BuildingServices& services = buildingServices();
    // The rules take these five as one array. The copy back below relies on the same order: index
    // 3 is the maximum hit points, for example.
    int16_t base[5] = {s.baseCombat, s.fireRateClass, s.baseResistance, s.maxHp, s.sightClass};
    rules::buildingRuleValues(code, services.race(side), base, s.armourValues, s.attackValues);
    s.baseCombat = base[0];
    s.fireRateClass = base[1];
    s.baseResistance = base[2];
    s.maxHp = base[3];
    s.sightClass = base[4];

    // The range test comes first, so the hero is asked about for sides 0-5 only. A skill total of
    // 3 adds 60 to both hit points and maximum.
    if (side >= 0 && side <= 5 && services.heroAlive(side)) {
        const int bonus = services.heroSkillTotal(side, kFortifyingSkill) * 20;
        s.hp = static_cast<int16_t>(s.hp + bonus);
        s.maxHp = static_cast<int16_t>(s.maxHp + bonus);
    }
    // Coming after the hero's bonus, the extra quarter applies to that too: 400 plus 60 gives 460,
    // then 460 * 5 / 4 = 575. The product is computed as int, and the division drops any fraction.
    if (services.holdsResearch(side, rules::makeTypeCode(kHardenedWalls))) {
        s.hp = static_cast<int16_t>(s.hp * 5 / 4);
        s.maxHp = static_cast<int16_t>(s.maxHp * 5 / 4);
    }
    stats = s;
    return true;
}

}  // namespace world
