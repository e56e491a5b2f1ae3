// The unit statistics block: its stored form, its set-up from the unit type and the kind flags.
#include "world/unit_stats.h"

#include <algorithm>
#include <cstring>

#include "core/revision.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/rules_revision.h"
#include "rules/type_records.h"
#include "world/object_registry.h"

namespace world {

using rules::TypeCode;

namespace {

TypeCode code(const char* text) { return rules::makeTypeCode(text); }

template <size_t N>
void putBytes(platform::ByteWriter& out, const std::array<uint8_t, N>& bytes) {
    out.bytes(bytes.data(), N);
}

template <size_t N>
void takeBytes(platform::ByteReader& in, std::array<uint8_t, N>& bytes) {
    in.bytes(bytes.data(), N);
}

// Builds a mask from bit numbers: {9, 19} gives 0x200 | 0x80000 = 0x80200. Each number must lie in
// 0-31; the unsigned 1 is what lets bit 31 be set.
uint32_t bits(std::initializer_list<int> list) {
    uint32_t value = 0;
    for (int bit : list) value |= 1u << bit;
    return value;
}

constexpr int kGameModeCampaign = 2;

}  // namespace

// The order and width of these writes are the stored format, and `readUnitStats` repeats them one
// for one. The fields add up to `kUnitStatsBytes` (136), so a field added, dropped or widened here
// has to change there and in that constant too. The pad arrays are written as well, which brings
// their bytes through a save and load unchanged.
void writeUnitStats(platform::ByteWriter& out, const UnitStats& s) {
    out.i16(s.level);
    putBytes(out, s.pad2);
    out.i32(s.experience);
    putBytes(out, s.pad8);
    out.i16(s.typeIndex);
    out.bytes(s.name, kUnitNameBytes);
    out.bytes(s.flags, 4);
    for (int16_t v : {s.combat, s.speed, s.resistance, s.maxHitPoints, s.fifth, s.hitPoints, s.damage, s.damageKind,
                      s.range, s.armour, s.resistantKind, s.vulnerableKind, s.armourExtra[0], s.armourExtra[1]})
        out.i16(v);
    out.u16(s.specialAttack);
    out.i16(s.growthCounter);
    out.i16(s.value118);
    out.u8(s.hero);
    putBytes(out, s.pad121);
    out.u16(s.condition);
    out.i32(s.value128);
    out.i16(s.side);
    out.u8(s.fromTable);
    out.u8(s.pad135);
}

bool readUnitStats(platform::ByteReader& in, UnitStats& stats) {
    if (in.remaining() < kUnitStatsBytes) return false;
    // The block is read into a local and copied out only once the reader reports no error, so a
    // failed read leaves the caller's statistics as they were.
    UnitStats s;
    s.level = in.i16();
    takeBytes(in, s.pad2);
    s.experience = in.i32();
    takeBytes(in, s.pad8);
    s.typeIndex = in.i16();
    in.bytes(s.name, kUnitNameBytes);
    // A stored name may fill all 40 bytes without a zero. Forcing the last byte keeps later string
    // calls inside the field, at the price of a fortieth character.
    s.name[kUnitNameBytes - 1] = 0;
    in.bytes(s.flags, 4);
    for (int16_t* v : {&s.combat, &s.speed, &s.resistance, &s.maxHitPoints, &s.fifth, &s.hitPoints, &s.damage,
                       &s.damageKind, &s.range, &s.armour, &s.resistantKind, &s.vulnerableKind, &s.armourExtra[0],
                       &s.armourExtra[1]})
        *v = in.i16();
    s.specialAttack = in.u16();
    s.growthCounter = in.i16();
    s.value118 = in.i16();
    s.hero = in.u8();
    takeBytes(in, s.pad121);
    s.condition = in.u16();
    s.value128 = in.i32();
    s.side = in.i16();
    s.fromTable = in.u8();
    s.pad135 = in.u8();
    if (!in.ok()) return false;
    stats = s;
    return true;
}

void setUnitName(UnitStats& stats, const char* name) {
    // Clearing first does two jobs: a null name leaves an empty field, and byte 39, which
    // `strncpy` below never reaches, is zero. At most 39 characters survive.
    std::memset(stats.name, 0, kUnitNameBytes);
    if (name) std::strncpy(stats.name, name, kUnitNameBytes - 1);
}

bool isSummonedCode(TypeCode c) {
    char text[5];
    rules::typeCodeText(c, text);
    return text[1] == 'T' && text[3] == 'X';
}

// The additions are only ORed in, so they never take away a flag that the army table gives, and a
// code not listed keeps its table flags alone. Every entry but "AADU" has the form
// `isSummonedCode` accepts and includes bit 9 (0x200).
uint32_t unitKindFlags(TypeCode c) {
    struct Extra {
        TypeCode code;
        uint32_t flags;
    };
    static const Extra extras[] = {
        {code("AADU"), 0x1004}, {code("ATAX"), 0x4200}, {code("ATBX"), 0x240},  {code("ATCX"), 0x1200},
        {code("ATDX"), 0x202},  {code("ATEX"), 0x208},  {code("ATFX"), bits({9, 19})},
        {code("ATGX"), bits({9, 23})}, {code("ATVX"), bits({9, 23})}, {code("ATHX"), 0x201},
        {code("ATPX"), 0x201},  {code("ATJX"), 0x300},  {code("ATOX"), 0x300},  {code("ATQX"), 0x300},
        {code("ATKX"), 0x220},  {code("ATLX"), bits({9, 24})}, {code("ATMX"), 0x280}, {code("ATRX"), 0x600},
        {code("ATUX"), 0x204},  {code("ATWX"), 0x210},
    };
    uint32_t flags = rules::armyFlags(c);
    for (const Extra& e : extras)
        if (e.code == c) flags |= e.flags;
    return flags;
}

uint32_t heroKindFlags(int race) {
    // The one race-specific bit (or none, -1) and the closing bit 25, 26 or 27.
    static const int8_t own[20] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 19, 1, 23, 0, 24, 10, 2, 8, 8, 0, 11};
    static const int8_t last[20] = {25, 26, 27, 25, 26, 27, 25, 26, 27, 25, 26, 25, 26, 26, 27, 27, 27, 27, 26, 26};
    if (race < 0 || race >= 20) return 0;
    // Race 0 gets bits 15, 16, 22 and 28 plus its own bit 0 and closing bit 25, together
    // 0x12418001. Table entries are used directly as shift counts, so each must lie in 0-31.
    uint32_t flags = bits({15, 16, 22, 28}) | 1u << own[race] | 1u << last[race];
    if (race == 19) flags |= 1u << 31;
    return flags;
}

int missileHitChanceFor(int shooterCombat, bool adjacent, bool targetIsUnit, int targetSpeed, int heightDifference,
                        uint16_t shooterCondition) {
    static const int8_t table[26] = {1,  10, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70,
                                     75, 78, 81, 84, 87, 90, 92, 94, 95, 96, 97, 98, 99};
    // Combat 15 against a unit of speed 12 at a distance gives c = 15 - 2 = 13 and a chance of 75;
    // adjacent, c = 7 - 2 = 5 and the chance is 35.
    int c = adjacent ? shooterCombat / 2 : shooterCombat;
    if (targetIsUnit) c -= targetSpeed / 6;
    // c is clamped before the height is added: combat beyond 25 gains nothing more, yet height
    // still counts, 10 points for each level up or down.
    int chance = table[std::clamp(c, 0, 25)] + 10 * heightDifference;
    // The penalties add up, so all three conditions together cost 60 points. The last clamp keeps
    // a hit and a miss both possible.
    for (uint16_t bit : {kConditionWeakened, kConditionPanic, kConditionNoRange})
        if (shooterCondition & bit) chance -= 20;
    return std::clamp(chance, 1, 99);
}

int timedActionPercentFor(int32_t now, int32_t start, int32_t end) {
    if (end == 0) return 0;
    const int64_t length = static_cast<int64_t>(end) - start;
    if (length <= 0) return 100;  // a zero-length action is complete
    // The 64-bit arithmetic keeps the difference and the multiplication by 100 from overflowing.
    // From 1000 to 5000, a time of 2000 gives 25. A time at or before the start gives 1 and one
    // past the end gives 100, so 0 is left to mean that no action exists.
    const int64_t share = (static_cast<int64_t>(now) - start) * 100 / length;
    return static_cast<int>(std::clamp<int64_t>(share, 1, 100));
}

namespace {

// The hero skills that strengthen particular unit types, in the order they are applied.
struct TypeSkill {
    // The skill's number in every revision but `Earlier`, which uses `earlierSkill`. The two
    // numberings overlap: 65 belongs to the first row in one and to the last row in the other, so
    // the columns must not be mixed.
    int skill;
    int earlierSkill;
    bool (*applies)(TypeCode code);
};


const TypeSkill kTypeSkills[] = {
    {65, 61, [](TypeCode c) { return oneOf(c, {"AEDX"}); }},
    {68, 64, [](TypeCode c) { return oneOf(c, {"AKJX"}); }},
    {67, 63, [](TypeCode c) { return (rules::armyFlags(c) & 1u << 21) != 0; }},
    {66, 62, [](TypeCode c) { return oneOf(c, {"AWJX", "AWKX"}); }},
    {69, 65, [](TypeCode c) { return oneOf(c, {"AENX", "AWNX", "AKNX"}); }},
};

// Hero types take these fixed values in place of a table row's, and `fromTable` 0 records that.
// `armourExtra` is not set here and keeps what the block held.
void setHeroTypeValues(UnitStats& s) {
    s.combat = 15;
    s.speed = 12;
    s.resistance = 10;
    s.maxHitPoints = 200;
    s.fifth = 8;
    s.hitPoints = 200;
    s.damage = 30;
    s.damageKind = 6;
    s.range = 0;
    s.armour = 15;
    s.resistantKind = -1;
    s.vulnerableKind = -1;
    s.value118 = 1;
    s.specialAttack = 0;
    s.growthCounter = 0;
    s.fromTable = 0;
}


void applyRaceRules(int side, TypeCode c, UnitStats& s) {
    int16_t base[5] = {s.combat, s.speed, s.resistance, s.maxHitPoints, s.fifth};
    int16_t armour[5] = {s.armour, s.resistantKind, s.vulnerableKind, s.armourExtra[0], s.armourExtra[1]};
    int16_t attack[3] = {s.damage, s.damageKind, s.range};
    // The rules work on copies, and a false answer leaves the block as it was. Otherwise four base
    // statistics, damage and range are taken back; changes to the other array entries are dropped.
    if (!rules::buildingRuleValues(c, game::playerHeader(side).race, base, armour, attack)) return;
    s.combat = base[rules::kCombatValue];
    s.speed = base[rules::kSpeed];
    s.resistance = base[rules::kResistance];
    s.maxHitPoints = base[rules::kHitPoints];
    s.damage = attack[0];
    s.range = attack[2];
}

void applyHeroSkills(int side, TypeCode c, UnitStats& s) {
    if (side < 0 || side > 5) return;
    if (!currentLivingHero(side)) return;
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    for (const TypeSkill& entry : kTypeSkills) {
        const int skill = earlier ? entry.earlierSkill : entry.skill;
        const int total = rules::heroSkillTotal(side, skill, 1, true);
        if (total == 0 || !entry.applies(c)) continue;
        // The bonus is a percentage of the current maximum, rounded down, so matching rows
        // compound: at 10 percent each, 200 becomes 220 and then 242. Current hit points rise by
        // the same amount.
        const int bonus = s.maxHitPoints * rules::scaleSkillValue(skill, total, 1) / 100;
        s.maxHitPoints = static_cast<int16_t>(s.maxHitPoints + bonus);
        s.hitPoints = static_cast<int16_t>(s.hitPoints + bonus);
    }
}

void applyCampaignDifficulty(int side, UnitStats& s) {
    if (!game::isPlayMode() || game::gameMode() != kGameModeCampaign || side < 0 || side > 5) return;
    if (!game::isComputerSlot(side)) return;
    const int difficulty = game::playerHeader(side).aiLevel;
    const int top = core::revision().id == core::RevisionId::Earlier ? 7 : 8;
    // Only computer sides at level 0 or at the revision's top level are scaled; the levels between
    // keep their hit points.
    if (difficulty != 0 && difficulty != top) return;
    int m;
    switch (core::preferences().campaignDifficulty) {
    case 0: m = 3 * s.maxHitPoints / 4; break;
    case 2: m = 5 * s.maxHitPoints / 4; break;
    default: return;
    }
    // A maximum of 200 becomes 150 on setting 0 and 250 on setting 2. The floor of 1 matters for a
    // maximum of 1, where three quarters round down to 0.
    s.maxHitPoints = s.hitPoints = static_cast<int16_t>(std::max(1, m));
}

}  // namespace

// `typeIndex`, the name, level, side and condition are not touched; the caller sets those.
void copyTypeValues(const rules::ArmyType& t, UnitStats& s) {
    s.combat = t.baseStats[rules::kCombatValue];
    s.speed = t.baseStats[rules::kSpeed];
    s.resistance = t.baseStats[rules::kResistance];
    s.maxHitPoints = t.baseStats[rules::kHitPoints];
    s.fifth = t.baseStats[rules::kSightClass];
    s.hitPoints = s.maxHitPoints;
    s.damage = t.attackValues.damage;
    s.damageKind = t.attackValues.damageKind;
    s.range = t.attackValues.range;
    s.armour = t.armourValues.armour;
    s.resistantKind = t.armourValues.resistantGroup;
    s.vulnerableKind = t.armourValues.vulnerableGroup;
    s.armourExtra[0] = t.armourValues.extra[0];
    s.armourExtra[1] = t.armourValues.extra[1];
    s.specialAttack = static_cast<uint16_t>(t.specialAttack);
    s.growthCounter = t.growthCounter;
    s.value118 = t.size;
    s.fromTable = 1;
}

// The steps build on each other: base values, race rules, hero skills, research, then difficulty.
// Each later step reads or overwrites what the earlier ones left, so their order affects the
// result.
void initUnitStats(int side, TypeCode c, UnitStats& s) {
    s.level = 0;
    s.experience = 0;
    s.typeIndex = -1;
    s.name[0] = 0;
    s.flags[0] = 1;
    s.flags[1] = 0;
    s.flags[2] = 1;
    s.flags[3] = 0;
    s.hero = 0;
    s.condition = 0;
    s.value128 = 0;
    s.side = static_cast<int16_t>(side);

    rules::TypeTables& tables = rules::typeTables();
    const int ordinary = std::min<int>(tables.armyCount, rules::kArmyTypeRows);
    const int heroRows = rules::rulesRevision().raceCount;
    int row = rules::unitTypeIndex(c);
    bool heroType = false;
    if (row < 0) {
        // Hero rows follow the ordinary ones, one per race of the current rules, and the search
        // stops at the end of the table if they would run past it.
        for (int r = ordinary; r < std::min(ordinary + heroRows, rules::kArmyTypeRows); ++r)
            if (tables.armies[r].code == c) {
                row = r;
                heroType = true;
                break;
            }
    }
    if (heroType) {
        s.typeIndex = static_cast<int16_t>(row);
        setHeroTypeValues(s);
    } else {
        // This also catches an index beyond the ordinary rows, so the table access below stays in
        // range.
        if (row < 0 || row >= ordinary) row = 0;
        s.typeIndex = static_cast<int16_t>(row);
        copyTypeValues(tables.armies[row], s);
    }
    applyRaceRules(side, c, s);
    applyHeroSkills(side, c, s);

    const bool later = core::revision().id != core::RevisionId::Earlier;
    if ((c == code("AOCX") && rules::researchSwitch(side, rules::kSwitchPRAB)) ||
        (later && c == code("AQRX") && rules::researchSwitch(side, rules::kSwitchPQBP))) {
        // 1542 is 6 * 256 + 6: kind `kSpecialDisease` in the high byte, strength 6 in the low one.
        // It replaces the special attack copied from the type row.
        s.specialAttack = 1542;
        s.growthCounter = 1;
    }
    // Difficulty comes last because it scales the maximum with the skill bonuses included and then
    // sets the current hit points equal to it.
    applyCampaignDifficulty(side, s);
}

}  // namespace world
