// The unit's combat values: its attack, armour and defence records with every modifier, its
// resistance and the special values that the combat and death rules read.
#include <algorithm>

#include "game/game_setup.h"
#include "rules/combat_rule.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace world {

using rules::makeTypeCode;

namespace {

// Upgrade queries return a level; this folds it to yes or no, so a level of 3 counts the same as a
// level of 1. Use level() below where the amount matters.
bool holds(int side, const char* code) { return rules::hasUpgrade(side, makeTypeCode(code)) != 0; }
int level(int side, const char* code) { return rules::hasUpgrade(side, makeTypeCode(code)); }

const char* const kCreatures[] = {"ACCA", "ACPE", "ACSE", "ACSH", "ACCO", "ACGO", "ACTU"};

bool carriesCreature(rules::TypeCode carried) {
    for (const char* c : kCreatures)
        if (carried == makeTypeCode(c)) return true;
    return false;
}

}  // namespace

// Fills three slots: damage, damage kind and range. Any mode other than 0 gets the modifiers, but
// a unit under the no-attack condition keeps its bare values. The steps depend on their order:
// replacements and bonuses come first, then halving, and the range cut last, so moving one changes
// the result.
void Unit::attackRecord(int16_t* out, int mode) const {
    out[0] = stats.damage;
    out[1] = stats.damageKind;
    out[2] = stats.range;
    if (mode == 0 || (stats.condition & kConditionNoAttack)) return;
    UnitServices& services = unitServices();
    const rules::TypeCode code = figure ? figure->code : 0;

    // An attack override effect replaces a smaller damage (its strength is the damage it gives).
    const int overrideDamage = services.strongestEffect(*this, 23);
    // With a damage of 12, a strength of 20 gives 20 and a strength of 8 leaves 12. This runs
    // before the bonuses, which therefore add to the replaced value.
    if (overrideDamage > 0 && overrideDamage >= out[0]) out[0] = static_cast<int16_t>(overrideDamage);
    // A fixed attack keeps the damage reached so far and skips all that follows, including the
    // weakened and no-range conditions.
    if (fixedAttack) return;

    const bool ordinary = !isHero() && typeIndex >= 0 && typeIndex < rules::kArmyTypeRows;
    if (ordinary) {
        out[0] = static_cast<int16_t>(out[0] + rules::typeBonus(side, typeIndex, rules::kBonusDamage));
        // Only a unit that already shoots gains range here; one with range 0 stays at 0 whatever
        // its type bonus. Heroes below have no such test.
        if (out[2] > 0) out[2] = static_cast<int16_t>(out[2] + rules::typeBonus(side, typeIndex, rules::kBonusRange));
    } else if (isHero()) {
        // Every two skill levels give one tile of range: skill 7 adds 3, skill 11 adds 5. The
        // clamp keeps the index inside the twelve entries.
        static const int8_t rangeBySkill[12] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
        const int skill = std::clamp(services.heroSkill(side, 26), 0, 11);
        out[2] = static_cast<int16_t>(out[2] + rangeBySkill[skill]);
    }
    if (!isHero() && out[2] > 0 && out[1] == rules::kPiercing && !oneOf(code, {"ADNX", "ABIX", "ASSC"}) &&
        holds(side, "PFLA"))
        out[1] = rules::kFlaming;
    if (carriedCreature) {
        const rules::ArmyType* carried = rules::findUnitType(carriedCreature);
        const bool herds = (oneOf(code, {"AOMX", "AJRX"}) && carriedCreature == makeTypeCode("ACSH")) ||
                           (oneOf(code, {"ASGC"}) && carriedCreature == makeTypeCode("AOSX")) ||
                           (oneOf(code, {"ASCA"}) && carriedCreature == makeTypeCode("ACCO")) ||
                           (oneOf(code, {"AADE", "AVGX", "AVHX", "AVJX"}) && carriedCreature == makeTypeCode("ACSO"));
        // The carried creature's damage replaces the value built so far, so an override and the
        // type bonus are lost, while the weakened condition below still halves it.
        if (herds && carried) out[0] = carried->attackValues.damage;
        if (oneOf(code, {"AMIX", "AMMX", "AMNX"}) && carriesCreature(carriedCreature)) out[2] = 0;
    }
    if (oneOf(code, {"AEXX"}) && holds(side, "PFFI")) out[1] = rules::kFire;
    if (isHero()) out[0] = static_cast<int16_t>(out[0] + services.bonusSum(side, 23) + services.heroSkill(side, 38));
    // Halving comes after every bonus and rounds down: 20 plus a bonus of 5 gives 12.
    if (stats.condition & kConditionWeakened) out[0] = static_cast<int16_t>(out[0] >> 1);
    if (stats.condition & kConditionNoRange) out[2] = 0;
}

// Only the armour value is modified; the resistant and vulnerable kinds pass through as stored.
// Under the no-attack condition the armour is 0 in every mode but 0.
void Unit::armourRecord(int16_t* out, int mode) const {
    out[0] = stats.armour;
    out[1] = stats.resistantKind;
    out[2] = stats.vulnerableKind;
    if (mode == 0) return;
    if (stats.condition & kConditionNoAttack) {
        out[0] = 0;
        return;
    }
    UnitServices& services = unitServices();
    const rules::TypeCode code = figure ? figure->code : 0;
    int armour = out[0] + services.strongestEffect(*this, 24);
    if (isHero()) armour += services.bonusSum(side, 24);
    if (shieldActive) armour += shieldBonus;
    // The armour upgrades do not stack: PMIT hides PANT, and either one hides the levelled
    // upgrades in the last branch.
    if (holds(side, "PMIT")) {
        armour += 15;
    } else if (holds(side, "PANT")) {
        armour += 10;
    } else {
        // The first upgrade with a non-zero level wins, and later ones are not added to it.
        int researched = level(side, "PARX");
        if (!researched) researched = level(side, "PINX");
        if (!researched) researched = level(side, "PPAX");
        if (!researched && game::playerHeader(side).race == 4 && (kindFlags >> 7 & 1u)) researched = level(side, "PSHX");
        if (!researched && holds(side, "PMAG")) researched = 1;
        // This is a floor, not a bonus: level 0 or 1 becomes 2, and level 3 stays 3.
        if (oneOf(code, {"AWJX", "AWKX"}) && holds(side, "PIRB") && researched < 2) researched = 2;
        if (oneOf(code, {"AHDX", "AHEX", "AHFX"}) && holds(side, "PFPA")) researched = 4;
        // Each level is worth 5 armour, so level 3 adds 15. Levels outside 1 to 4 add nothing.
        if (researched >= 1 && researched <= 4) armour += 5 * researched;
    }
    // The penalty comes off the full sum and the result stops at 0: armour 20 with a penalty of 25
    // gives 0.
    out[0] = static_cast<int16_t>(std::max(0, armour - armourPenalty));
}

int Unit::resistanceValue(int mode) const {
    if (mode == 0) return stats.resistance;
    UnitServices& services = unitServices();
    int r = stats.resistance + 3 * level(side, "PREX") + services.strongestEffect(*this, 6);
    if (magicActive) r += magicBonus;
    if (isHero()) {
        r += services.bonusSum(side, 6);
    } else if (typeIndex >= 0 && typeIndex < rules::kArmyTypeRows) {
        r += rules::typeBonus(side, typeIndex, rules::kBonusResistance);
    }
    // Unlike the bonus sum above, this skill is read for every unit of the side, not just for
    // heroes.
    r += services.heroSkill(side, 28);
    // The no-attack condition takes away any gain over the stored resistance, but a total that is
    // already lower stands.
    if ((stats.condition & kConditionNoAttack) && stats.resistance < r) r = stats.resistance;
    return r;
}

// Builds the seven entries from the two other records in the same mode: 0, 5 and 6 start from
// armour, 1 to 3 from resistance, and 4 from 0. The kind groups are applied to these base values
// before any effect, bonus or skill is added, and mode 0 stops there.
void Unit::defenceTable(rules::DefenceTable& table, int mode) const {
    table = rules::DefenceTable{};
    int16_t armour[3];
    armourRecord(armour, mode);
    const int r = resistanceValue(mode);
    for (int e : {0, 5, 6}) table.armour[e] = armour[0];
    for (int e : {1, 2, 3}) table.armour[e] = static_cast<int16_t>(r);
    table.armour[4] = 0;
    rules::applyKindGroup(table, armour[1], 1);
    rules::applyKindGroup(table, armour[2], -1);
    if (mode == 0) return;
    UnitServices& services = unitServices();
    auto add = [&](int entry, int value) { table.armour[entry] = static_cast<int16_t>(table.armour[entry] + value); };
    add(4, services.strongestEffect(*this, 81));
    add(3, services.strongestEffect(*this, 80));
    add(1, services.strongestEffect(*this, 88));
    add(2, services.strongestEffect(*this, 89));
    if (isHero()) {
        add(3, services.bonusSum(side, 80));
        add(1, services.bonusSum(side, 88));
        add(4, services.bonusSum(side, 81));
        add(2, services.bonusSum(side, 89));
        const struct {
            int skill, entry;
        } skills[] = {{27, 0}, {36, 5}, {34, 6}, {31, 3}, {32, 1}, {33, 2}, {29, 4}, {30, 1}, {30, 2}, {30, 3}};
        // Skill 30 is listed three times because it raises entries 1, 2 and 3 together. With skill
        // 30 at 5 and skill 32 at 10, entry 1 gains 15.
        for (const auto& s : skills) add(s.entry, services.heroSkill(side, s.skill));
    }
    if (figure && figure->code == makeTypeCode("AAFB") && holds(side, "PDBT")) {
        add(3, 50);
        rules::applyKindGroup(table, rules::kFire, 1);
    }
}

// Heroes sum skill, bonus and effect; other units have a chance only if their code is listed, and
// timed effects do not count for them. A listed unit of level 5 with all four upgrades gets 7 + 3
// + 3 + 6 + 5 = 24.
int Unit::deathblowChance() const {
    UnitServices& services = unitServices();
    if (isHero()) return services.heroSkill(side, 55) + services.bonusSum(side, 34) + services.strongestEffect(*this, 34);
    if (!figure || !oneOf(figure->code, {"AKJX", "AMJX", "AQSX", "AEQX", "AAWA"})) return 0;
    int chance = holds(side, "PDRA") ? 7 : 4;
    if (holds(side, "PDAO")) chance += 3;
    if (holds(side, "PBLP")) chance += 3;
    if (holds(side, "PQSA")) chance += 6;
    return chance + stats.level;
}

// The two listed codes return a flat 1, and a timed effect does not add to it.
int Unit::experienceAbsorb() const {
    UnitServices& services = unitServices();
    if (isHero()) return services.heroSkill(side, 116) + services.bonusSum(side, 25) + services.strongestEffect(*this, 25);
    if (figure && oneOf(figure->code, {"AUKX", "AUXX"})) return 1;
    return services.strongestEffect(*this, 25);
}

int Unit::vampirism() const {
    UnitServices& services = unitServices();
    int value = 0;
    if (isHero()) value = services.heroSkill(side, 57) + services.bonusSum(side, 60);
    else if (figure && oneOf(figure->code, {"AUGX"})) value = 3;
    else if (figure && oneOf(figure->code, {"AABA"}) && holds(side, "PVAM")) value = 2;
    // The effect counts for every unit, even one whose base value is 0.
    return value + services.strongestEffect(*this, 60);
}

int Unit::manaOnKill() const {
    UnitServices& services = unitServices();
    if (isHero()) return services.heroSkill(side, 56) + services.bonusSum(side, 41) + services.strongestEffect(*this, 41);
    return figure && oneOf(figure->code, {"AHGB"}) ? 5 : 0;
}

bool Unit::arrowProof() const {
    if (isHero()) return unitServices().strongestEffect(*this, 82) > 0;
    if (!figure) return false;
    const rules::TypeCode code = figure->code;
    return oneOf(code, {"AADU", "AUCX", "ADGX", "AUIX", "ARJX", "ADSX"}) ||
           (oneOf(code, {"ALBX"}) && rules::researchSwitch(side, rules::kSwitchPDEF)) ||
           (oneOf(code, {"AOIX"}) && rules::researchSwitch(side, rules::kSwitchPNOP)) ||
           (oneOf(code, {"AOSX"}) && rules::researchSwitch(side, rules::kSwitchPQEL));
}

int Unit::carryCapacity() const {
    if (isHero()) return 10;
    const rules::ArmyType* type = armyType();
    if (!type) return 0;
    int capacity = 0;
    // The first innate record of kind 50 decides; later ones are ignored.
    for (const rules::EffectRecord& e : type->innate)
        if (e.kind == 50) {
            capacity = e.strength;
            break;
        }
    // The 4 is added even when no such record was found, which also makes carrierKind answer 1
    // instead of 0.
    if (figure && oneOf(figure->code, {"AUBX"}) && rules::researchSwitch(side, rules::kSwitchPCOW)) capacity += 4;
    return capacity;
}

// Heroes answer 0 although their capacity is 10, so the exclusions must stay ahead of the capacity
// test.
int Unit::carrierKind() const {
    if (isHero() || (figure && oneOf(figure->code, {"AAEG", "AEAX", "AEBX", "AWJX", "AWKX", "AJMX"}))) return 0;
    if (figure && oneOf(figure->code, {"AABX", "ADBX"})) return 2;
    return carryCapacity() != 0 ? 1 : 0;
}

int Unit::heroHaste() const {
    if (!isHero()) return 0;
    UnitServices& services = unitServices();
    static const int8_t byLevel[4] = {0, 3, 6, 9};
    int haste = services.heroAttributeBonus(side, 12) + services.strongestEffect(*this, 7) +
                byLevel[std::clamp(level(side, "PMOX"), 0, 3)] + services.bonusSum(side, 7) +
                services.heroSkill(side, 8);
    if (holds(side, "POLI")) haste += 2;
    if (holds(side, "PWRM")) haste += 5;
    return haste;
}

int Unit::heroDiscount() const {
    if (!isHero()) return 0;
    UnitServices& services = unitServices();
    return services.heroAttributeBonus(side, 13) + services.heroSkill(side, 9) + services.bonusSum(side, 11) +
           services.strongestEffect(*this, 11);
}

// Compares stored range with modified range. As attackRecord extends other units only from a range
// above 0, this can be true only for a hero, for example stored range 0 with skill 26 at 4, which
// gives 2.
bool Unit::hasGainedRange() const {
    int16_t record[3];
    attackRecord(record, 1);
    return stats.range == 0 && record[2] > 0;
}

int Unit::sightRange() const {
    UnitServices& services = unitServices();
    if (!isHero()) return services.isComputerSide(side) ? 9 : 8;
    int range = services.heroSight(side) + services.strongestEffect(*this, 10) + services.bonusSum(side, 10);
    if (rules::researchSwitch(side, rules::kSwitchPDKL)) range += 8;
    return range;
}

int16_t Unit::sight(int extra) const {
    UnitServices& services = unitServices();
    int percent = extra * 50 + services.strongestEffect(*this, 32);
    if (isHero()) percent += services.bonusSum(side, 32);
    // The cap of 19 applies before the percentage, so the result can exceed it: base 19 with extra
    // 2 gives 38.
    const int base = std::min(sightRange(), 19);
    return static_cast<int16_t>(base + base * percent / 100);
}

// The percentage is taken of the base and truncated: a base of 10000 with 25 percent gives 12500.
int64_t Unit::spellDuration(int durationKind, int n) const {
    UnitServices& services = unitServices();
    int percent = services.strongestEffect(*this, 35);
    if (isHero()) percent += services.bonusSum(side, 35);
    const int64_t base = durationByKind(durationKind, n);
    return base + base * percent / 100;
}

// Every derived value is taken in mode 1, so the combat rule sees the modifiers in force at the
// time of the call; later changes to the unit need a new call.
void Unit::fillCombatant(rules::Combatant& out) const {
    out.building = false;
    out.hero = isHero();
    out.summoned = isSummoned();
    out.creature = isCreature();
    out.code = figure ? figure->code : 0;
    out.id = id;
    out.side = side;
    out.rating = static_cast<int16_t>(combatValue(1));
    int16_t attack[3];
    attackRecord(attack, 1);
    out.attack = {attack[0], attack[1], attack[2]};
    int16_t armour[3];
    armourRecord(armour, 1);
    out.armour.armour = armour[0];
    out.armour.resistantGroup = armour[1];
    out.armour.vulnerableGroup = armour[2];
    defenceTable(out.defence, 1);
    out.kindFlags = kindFlags;
    out.criticalEffect = static_cast<int16_t>(unitServices().strongestEffect(*this, 27));
    out.deathblowChance = static_cast<int16_t>(deathblowChance());
    out.unitLevel = stats.level;
    out.tileX = tileX();
    out.tileY = tileY();
}

void Unit::requestTimedStateOnAttack() {
    if (!isHost() || !unitServices().isComputerSide(side)) return;
    if (!timedStateAble || timedStateOn || !holds(side, "PDRU")) return;
    // Both marks only ask for the state; timedStateOn is left alone, so further calls raise them
    // again until it is on.
    abilityRequest = 1;
    timedStatePending = 1;
}

}  // namespace world
