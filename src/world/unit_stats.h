#pragma once
// A unit's statistics block: 136 bytes, stored inside the unit and carried as they stand in unit
// creation commands, retinue records and save records (little-endian, field by field), and the
// unit's kind flags. `initUnitStats` fills a block from the unit type tables, the side's race
// rules, its hero's skills, its research and the campaign difficulty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace rules {
struct ArmyType;
}

namespace world {

constexpr size_t kUnitStatsBytes = 136;
constexpr size_t kUnitNameBytes = 40;

// Damage kinds carried in the high byte of `specialAttack`.
constexpr int kSpecialPoison = 5;
constexpr int kSpecialDisease = 6;

// Bits of `condition` (the block's condition flags). Bits 0-3 are the hostile aura kinds 1-4.
constexpr uint16_t kConditionWeakened = 0x1;  // damage halved
constexpr uint16_t kConditionPanic = 0x2;     // ordinary moves become urgent; no attack orders
constexpr uint16_t kConditionNoRange = 0x4;  // range 0
constexpr uint16_t kConditionNoAttack = 0x8;  // no attack, no armour, no modifiers
constexpr uint16_t kConditionHostile = 0xF;   // any hostile aura
constexpr uint16_t kConditionResisted = 0x10;  // withstood a hostile aura; no further one meanwhile

struct UnitStats {
    int16_t level = 0;                     // 0: 0-19
    std::array<uint8_t, 2> pad2{};         // 2
    int32_t experience = 0;                // 4: 0-20000
    std::array<uint8_t, 32> pad8{};        // 8
    int16_t typeIndex = -1;                // 40: row of the unit type table
    char name[kUnitNameBytes] = {};        // 42: own name (retinue units), zero-terminated
    uint8_t flags[4] = {1, 0, 1, 0};       // 82: while flags[3] is set the mode-2 queries answer 0
    int16_t combat = 0;                    // 86
    int16_t speed = 0;                     // 88
    int16_t resistance = 0;                // 90
    int16_t maxHitPoints = 0;              // 92
    int16_t fifth = 0;                     // 94: the sight class (8 for heroes)
    int16_t hitPoints = 0;                 // 96
    int16_t damage = 0;                    // 98: the attack values start here
    int16_t damageKind = 0;                // 100
    int16_t range = 0;                     // 102: 0 melee
    int16_t armour = 0;                    // 104: the armour values start here
    int16_t resistantKind = -1;            // 106
    int16_t vulnerableKind = -1;           // 108
    int16_t armourExtra[2] = {};           // 110: carried unchanged
    uint16_t specialAttack = 0;            // 114: low byte strength, high byte kind
    int16_t growthCounter = 0;             // 116
    int16_t value118 = 0;                  // 118: the type's size value, carried unchanged
    uint8_t hero = 0;                      // 120
    std::array<uint8_t, 5> pad121{};       // 121
    uint16_t condition = 0;                // 126: condition flags set by the unit conditions
    int32_t value128 = 0;                  // 128
    int16_t side = 0;                      // 132
    uint8_t fromTable = 0;                 // 134: values came from the unit type table
    uint8_t pad135 = 0;                    // 135
};

void writeUnitStats(platform::ByteWriter& out, const UnitStats& stats);
// False (stats unchanged) when fewer than 136 bytes remain. The name is terminated.
bool readUnitStats(platform::ByteReader& in, UnitStats& stats);

// Copies a name into the 40-byte field, cut and terminated.
void setUnitName(UnitStats& stats, const char* name);

// The values of a unit type row as they stand: base statistics (hit points full), attack, armour,
// special attack, size; marks the block as taken from the table.
void copyTypeValues(const rules::ArmyType& type, UnitStats& stats);

// Fills the block for a unit of `code` owned by `side` (0-6). A code no row knows falls back to
// row 0.
void initUnitStats(int side, rules::TypeCode code, UnitStats& stats);

// Kind flags of an ordinary unit code (army table flags plus the fixed additions by code).
uint32_t unitKindFlags(rules::TypeCode code);
// Kind flags of a hero by its race 0-19 (0 for any other race).
uint32_t heroKindFlags(int race);

// Whether the code is one of the listed four-letter codes.
inline bool oneOf(rules::TypeCode code, std::initializer_list<const char*> codes) {
    for (const char* text : codes)
        if (rules::makeTypeCode(text) == code) return true;
    return false;
}

// A summoned unit: second letter 'T', fourth 'X'.
bool isSummonedCode(rules::TypeCode code);

// The hit chance of a missile in percent (1-99): c = the shooter's combat (mode 1), halved when
// the target stands within one tile, minus the target unit's speed / 6; heightDifference is the
// shooter's tile height minus the target's; shooterCondition the shooter's condition flags.
int missileHitChanceFor(int shooterCombat, bool adjacent, bool targetIsUnit, int targetSpeed, int heightDifference,
                        uint16_t shooterCondition);

// The share of a timed action that has run, in percent: 0 without an action (end 0), else 1-100.
// A zero-length action counts as complete.
int timedActionPercentFor(int32_t now, int32_t start, int32_t end);

}  // namespace world
