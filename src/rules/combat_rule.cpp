// The combat rule.
#include "rules/combat_rule.h"

#include "rules/bonus_sums.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/rule_services.h"

#include <algorithm>
#include <cstdlib>

namespace rules {

namespace {

bool is(TypeCode code, const char* text) { return code == makeTypeCode(text); }
bool bit(uint32_t flags, int n) { return (flags >> n & 1u) != 0; }
int16_t s16(int value) { return static_cast<int16_t>(value); }

// The table entry a damage kind reads; flaming reads the fire entries. -1 for a kind with none.
int tableKind(int kind) {
    if (kind == kFlaming) return kFire;
    return kind >= 0 && kind < 7 ? kind : -1;
}

int skillValue(int side, int code) {
    const int total = heroSkillTotal(side, code, 1, true);
    return total != 0 ? scaleSkillValue(code, total, 1) : 0;
}

struct HeroSkills {
    // Indexed directly by skill code; 117 is the highest code read, hence 118 entries.
    int slayer[118] = {};
    int buildingBonus = 0;
    int piercing = 0;
    int critical = 0;
};

void readHeroSkills(const Combatant& attacker, HeroSkills& skills) {
    // The skills stay 0 for a building or an attacker who is no hero, so the later additions
    // change nothing.
    if (attacker.building || !attacker.hero) return;
    const int side = attacker.side;
    // These codes must cover the ones in the rows of slayerAdditions, where an unread code counts
    // as 0.
    for (int code : {39, 40, 41, 42, 43, 44, 45, 47, 48, 51, 52, 53, 54, 112, 113, 117}) skills.slayer[code] = skillValue(side, code);
    skills.buildingBonus = skillValue(side, 50);
    skills.piercing = skillValue(side, 46);
    skills.critical = skillValue(side, 37) + bonusSum(side, kBonusKindCritical);
}

// Returns the damage multiplier of the first matching rule, so the order of the tests matters.
// AMJX against bit 1 gives 2 at once when the target's side holds kSwitchPDBY; only otherwise does
// the last test ask for the PDBY upgrade of the attacker's own side.
int unitFactor(const Combatant& a, const Combatant& t) {
    const uint32_t f = t.kindFlags;
    const TypeCode c = a.code;
    const int side = a.side;
    auto holds = [](int player, ResearchSwitch s) { return researchSwitch(player, s) != 0; };
    if (is(c, "AHDX") || is(c, "AHEX") || is(c, "AHFX")) {
        if (holds(side, kSwitchPGRA) && bit(f, 2)) return 3;
        return holds(side, kSwitchPPAL) ? 2 : 1;
    }
    if (is(c, "AULX") || is(c, "AUAX")) {
        if (bit(f, 0) && holds(side, kSwitchPFAL)) return 3;
        return holds(side, kSwitchPTOR) ? 2 : 1;
    }
    if ((is(c, "AAAR") || is(c, "AHGX")) && bit(f, 27)) return 2;
    if (is(c, "AADE") && bit(f, 25)) return 2;
    if (is(c, "ABGX") && (bit(f, 30) || bit(f, 31))) return 3;
    if (is(c, "AOIX") && holds(t.side, kSwitchPCOW) && bit(f, 18)) return 2;
    if ((is(c, "AMJX") || is(c, "AIIX")) && holds(t.side, kSwitchPDBY) && bit(f, 1)) return 2;
    if (is(c, "ADIX") && (bit(f, 3) || bit(f, 4) || bit(f, 5))) return 3;
    if ((is(c, "AWIX") || is(c, "AKIX")) && bit(f, 1)) return 3;
    if (is(c, "AKCX") && t.hero) return 3;
    if (is(c, "AWCX") && bit(f, 8)) return 3;
    if (is(c, "APDX") && bit(f, 29)) return 2;
    if ((is(c, "AHIX") || is(c, "AHJX") || is(c, "ADJX")) && bit(f, 17)) return 3;
    if (is(c, "AECX") && bit(f, 12)) return 1 + hasUpgrade(side, makeTypeCode("PDKX"));
    if ((is(c, "AMJX") || is(c, "AIIX")) && bit(f, 1)) return 1 + hasUpgrade(side, makeTypeCode("PDBY"));
    return 1;
}

// Matching rows add up: a target with bit 11 set takes both skill 52 and skill 117. The sum is cut
// to 16 bits after each row.
int16_t slayerAdditions(int16_t d, const Combatant& t, const HeroSkills& s) {
    const uint32_t f = t.kindFlags;
    const struct {
        bool holds;
        int skill;
    } rows[] = {{bit(f, 1), 43},  {bit(f, 3) || bit(f, 4) || bit(f, 5), 44}, {bit(f, 0), 39},  {bit(f, 12), 41},
                {bit(f, 8), 45},  {bit(f, 2), 40},  {bit(f, 23), 42},  {bit(f, 25), 47},  {bit(f, 27), 48},
                {bit(f, 7), 53},  {bit(f, 11), 52}, {bit(f, 24), 51},  {bit(f, 10), 112},
                {bit(f, 31) || bit(f, 11), 117},   {is(t.code, "AADE"), 113},   {bit(f, 29), 54}};
    for (const auto& row : rows)
        if (row.holds && s.slayer[row.skill] != 0) d = s16(d + s.slayer[row.skill]);
    return d;
}

bool forcedRoll(const Combatant& a, const Combatant& t) {
    return (is(t.code, "AOSX") && is(a.code, "ASGC")) || (is(t.code, "ACSH") && (is(a.code, "AOMX") || is(a.code, "AJRX"))) ||
           (is(t.code, "ACCO") && is(a.code, "ASCA"));
}

}  // namespace

// Overwrites only the entries of the group and leaves the rest as they were; group 9, for example,
// sets ice, electricity and fire. A group outside 0 to 10 changes nothing.
void applyKindGroup(DefenceTable& table, int group, int32_t value) {
    auto set = [&](std::initializer_list<int> kinds) {
        for (int k : kinds) table.resistance[k] = value;
    };
    if (group >= 0 && group <= 6) set({group});
    else if (group == 7) set({0, 5, 6});
    else if (group == 8) set({0, 6});
    else if (group == 9) set({1, 2, 3});
    else if (group == 10) set({0, 1, 2, 3, 4, 5, 6});
}

// The fields take 4 * 4 + 2 + 1 + 1 = 20 bytes, which is kAttackResultSize; readAttackResult must
// keep the same order and widths.
void writeAttackResult(platform::ByteWriter& out, const AttackResult& r) {
    out.i32(r.attackerId);
    out.i32(r.attackerSide);
    out.i32(r.targetId);
    out.i32(r.targetSide);
    out.i16(r.damage);
    out.u8(r.effectKind);
    out.u8(r.effectValue);
}

bool readAttackResult(platform::ByteReader& in, AttackResult& r) {
    r.attackerId = in.i32();
    r.attackerSide = in.i32();
    r.targetId = in.i32();
    r.targetSide = in.i32();
    r.damage = in.i16();
    r.effectKind = in.u8();
    r.effectValue = in.u8();
    // The failure is tested once after all reads, so on false the record has already been
    // overwritten and must not be used.
    return !in.failed();
}

// Armour counts in multiples of the damage. For damage 20, armour 80 leaves 4, 60 leaves 5, 40
// leaves 6 and 20 leaves 10; lesser armour takes off half of itself, rounded up, so 5 leaves 17.
int armourLadder(int damage, int a) {
    if (a >= 4 * damage) return damage / 5;
    if (a >= 3 * damage) return damage / 4;
    if (a >= 2 * damage) return damage / 3;
    if (a >= damage) return damage / 2;
    return damage - (a - a / 2);
}

void computeAttackResult(const Combatant& a, const Combatant& t, AttackResult& result, bool viewCentreVisible) {
    RuleServices& services = ruleServices();
    HeroSkills skills;
    readHeroSkills(a, skills);
    int attackerRating = a.rating;
    int critical = 0;
    if (!a.building) {
        // A ranged attacker brings only a quarter of its rating to the to-hit chance, and so does
        // a ranged target below.
        if (a.attack.range > 0) attackerRating >>= 2;
        critical = std::max<int>(0, a.criticalEffect) + skills.critical;
    }
    int targetRating = t.rating;
    if (!t.building && t.attack.range > 0) targetRating >>= 2;

    // Damage multipliers.
    int16_t d = a.attack.damage;
    if (t.building) {
        d = s16(d + skills.buildingBonus);
        if (is(a.code, "ASBA")) d = s16(d * 10);
        else if (is(a.code, "AAEE")) d = s16(d * 4);
        else if (is(a.code, "ADGX")) d = s16(d * 2);
        else if (is(a.code, "AIGX")) d = s16(d * 6);
    } else {
        d = s16(d * unitFactor(a, t));
        d = slayerAdditions(d, t, skills);
    }

    // To-hit limits; two ratings of 0 give even chances rather than a division by zero.
    const int ratingSum = attackerRating + targetRating;
    const int chance = ratingSum != 0 ? attackerRating * 100 / ratingSum : 50;
    // Ratings 30 and 70 give chance 30 and, without critical bonuses, limits of 2, 5, 30 and 60: a
    // roll of 1-2 is critical, 3-5 double, 6-30 normal, 31-60 a graze, and above that a miss.
    const int grazeLimit = 2 * chance;
    int doubleLimit = critical + std::max(chance / 6, 2);
    if (is(a.code, "ADLX")) doubleLimit *= 2;
    const int criticalLimit = std::max(chance / 12, 1);

    // Armour piercing.
    const int kind = tableKind(a.attack.damageKind);
    int armour = kind >= 0 ? t.defence.armour[kind] : 0;
    const int resistance = kind >= 0 ? t.defence.resistance[kind] : 0;
    const bool fullPiercing = !a.building && (is(a.code, "AMGX") || a.summoned);
    int pierceBase = 0;
    if (fullPiercing) {
        armour = 0;
        pierceBase = 50;
    }
    int armourLeft = std::max(0, armour - skills.piercing);
    // The cap of 50 keeps the resistance cut at the end from turning negative; piercing 4 gives 20
    // percent.
    const int piercePercent = std::min(50, pierceBase + 5 * skills.piercing);

    int roll = services.localRoll(1, 100);  // decided on one machine; the result travels in the step
    // The fixed 10 replaces the die but still runs through the limits below, so the ratings go on
    // deciding the hit class.
    if (forcedRoll(a, t)) roll = 10;

    HitClass hit;
    if (roll <= criticalLimit) {
        hit = kHitCritical;
        d = s16(4 * d);
        if (!t.building && (a.figureOnScreen || viewCentreVisible)) services.requestCriticalSound(a.id);
    } else if (roll <= doubleLimit) {
        hit = kHitDouble;
        d = s16(2 * d);
    } else if (roll <= chance) {
        hit = kHitNormal;
    } else if (roll <= grazeLimit) {
        hit = kHitGraze;
        d = s16(d / 2);
    } else {
        hit = kHitMiss;
        d = 1;
    }
    if (!t.building && (std::abs(a.tileX - t.tileX) > 5 || std::abs(a.tileY - t.tileY) > 5)) hit = kHitMiss;

    // Clears effectKind, whose 0 later tells that no deathblow was struck.
    result = AttackResult{};
    result.attackerId = a.id;
    result.attackerSide = a.side;
    result.targetId = t.id;
    result.targetSide = t.side;

    int deathblow = 0;
    if (!a.building && !t.building) {
        deathblow = a.deathblowChance;
        // Against a hero, half the target's level comes off, but some chance remains: chance 10
        // against level 12 leaves 4.
        if (deathblow != 0 && t.hero) deathblow = std::max(1, deathblow - t.unitLevel / 2);
        if (a.side == t.side || t.creature || hit == kHitMiss) deathblow = 0;
    }
    int damage;
    // Uses the same roll as the hit class, so a deathblow falls on low rolls.
    if (deathblow != 0 && roll <= deathblow) {
        // Not final: armour and resistance still apply. Armour 40 leaves 4980, and resistance 1
        // without piercing halves that to 2490.
        damage = 5000;
        result.effectKind = 4;
    } else {
        damage = d;
    }

    if ((hit == kHitCritical || hit == kHitDouble) && !services.isTutorial() && !t.building && result.effectKind == 0) {
        switch (a.attack.damageKind) {
            case kFire:
            case kFlaming: result.effectKind = 1; break;
            case kIce: result.effectKind = 6; break;
            case kElectricity: result.effectKind = 9; result.effectValue = 40; break;
            case kMagic: result.effectKind = 7; break;
            case kPiercing: result.effectKind = 10; armourLeft = 0; break;
            case kCrushing: result.effectKind = 8; result.effectValue = 5; break;
            // Taken from the multiplied damage before armour, so 120 is stored as 50.
            case kSlashing: result.effectKind = 11; result.effectValue = static_cast<uint8_t>(std::clamp(damage, 0, 50)); break;
            default: break;
        }
    }

    damage = s16(armourLadder(damage, armourLeft));
    // Piercing eats into the 50 percent cut: damage 40 with 20 percent piercing loses 30 percent
    // and leaves 28. Full piercing skips the cut, while resistance -1 adds half whatever the
    // piercing.
    if (resistance == 1 && !fullPiercing) damage = s16(damage - damage * (50 - piercePercent) / 100);
    else if (resistance == -1) damage = s16(damage + damage / 2);
    result.damage = s16(std::max(1, damage));
}

// Takes resistance before armour, the reverse of computeAttackResult, and the order changes the
// result because the ladder compares armour with the damage it gets. Damage 20 in class 1 doubles
// to 40, resistance 1 makes it 20 and armour 10 leaves 15. Class 2 and unlisted classes keep the
// damage.
int16_t damageAfterArmor(int16_t damage, uint8_t scaleClass, int16_t damageKind, const DefenceTable& table) {
    int d = damage;
    switch (scaleClass) {
        case 0: d = s16(d * 4); break;
        case 1: d = s16(d * 2); break;
        case 3: d >>= 1; break;
        case 4: d = 1; break;
        default: break;
    }
    const int kind = tableKind(damageKind);
    const int resistance = kind >= 0 ? table.resistance[kind] : 0;
    if (resistance == 1) d -= d / 2;
    else if (resistance == -1) d = s16(d + d / 2);
    d = armourLadder(d, kind >= 0 ? table.armour[kind] : 0);
    return s16(std::max(1, d));
}

}  // namespace rules
