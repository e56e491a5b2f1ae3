/*
 * Keeps the current hero values of the sides in one static array and rebuilds them from hero
 * records. setSideHero copies the record first, then derives mana, spell school levels, hit points
 * and combat values from the copied fields, skill totals, school research and worn items, and
 * passes the result to the rule services for a living unit. heroHitPoints and heroMaxMana hold
 * formulas on plain numbers, so they work without a side. The encoder and decoder walk the same
 * field sequence, so a change to one needs the same change in the other.
 */
#include "rules/side_hero_record.h"

#include "core/settings.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "rules/hero_levels.h"
#include "rules/hero_skills.h"
#include "rules/item_table.h"
#include "rules/research.h"
#include "rules/rule_services.h"

#include <algorithm>
#include <cstring>

namespace rules {

namespace {

// The row number is the hero class and the columns follow HeroClassRow, so neither can be
// reordered. heroRevision().heroClasses must not exceed these 32 rows, since heroClassRow checks
// against that count alone.
constexpr HeroClassRow kClassRows[32] = {
    {240, 4, 5, 10}, {240, 3, 5, 5},  {220, 3, 10, 5}, {220, 3, 10, 10}, {240, 3, 5, 10}, {240, 3, 5, 10},
    {200, 3, 5, 5},  {200, 3, 5, 5},  {200, 3, 10, 5}, {200, 3, 5, 0},   {180, 2, 20, 0}, {180, 2, 10, 0},
    {200, 3, 10, 10}, {160, 2, 20, 0}, {160, 1, 20, 5}, {160, 2, 20, 5},  {160, 2, 20, 0}, {160, 2, 20, 0},
    {160, 1, 20, 0}, {150, 1, 20, 0}, {160, 1, 20, 0}, {160, 1, 20, 0},  {160, 1, 20, 0}, {160, 1, 20, 0},
    {160, 1, 20, 0}, {160, 1, 20, 0}, {160, 2, 20, 0}, {160, 1, 20, 0},  {160, 1, 20, 0}, {200, 2, 10, 0},
    {180, 1, 20, 0}, {220, 2, 10, 10},
};

// A skill's value: its total scaled (with the base), or 0 when the total is 0.
int scaledSkill(int code, int total) { return total != 0 ? scaleSkillValue(code, total, 1) : 0; }
int sideSkillValue(int side, int code) { return scaledSkill(code, heroSkillTotal(side, code, 1, false)); }
int recordSkillValue(const HeroRecord& record, int code) { return scaledSkill(code, heroRecordSkillTotal(record, code, 1)); }

}  // namespace

SideHeroRecords& sideHeroRecords() {
    static SideHeroRecords records;
    return records;
}

SideHeroRecord& sideHeroRecord(int side) {
    SideHeroRecords& records = sideHeroRecords();
    if (side < 0 || side > 6) {
        // Cleared on each such call, so a value written through an earlier out-of-range reference
        // can't show up in a later one.
        records[7] = SideHeroRecord{};
        return records[7];
    }
    return records[side];
}

const HeroClassRow& heroClassRow(int heroClass) {
    if (heroClass < 0 || heroClass >= heroRevision().heroClasses) heroClass = 0;
    return kClassRows[heroClass];
}

// The per-level gain starts at level 2. Class 0 at level 5 with attribute0 10 and no skill 2 gives
// 240 + 4 * 4 + 0 + 30 = 286.
int heroHitPoints(int heroClass, int level, int skill2Total, int attribute0) {
    const HeroClassRow& row = heroClassRow(heroClass);
    return row.hitPointsAtLevel1 + (level - 1) * row.hitPointsPerLevel + scaledSkill(2, skill2Total) + 3 * attribute0;
}

// A point of attribute2 adds 3 mana: class 10 with attribute2 7 and no skill 5 has 20 + 21 + 0 =
// 41.
int heroMaxMana(int heroClass, int skill5Total, int attribute2) {
    return heroClassRow(heroClass).manaBase + 3 * attribute2 + scaledSkill(5, skill5Total);
}

// With a null hero the copied fields stay as they are and only the derived ones are recomputed,
// which picks up changed research, for instance.
void setSideHero(const HeroRecord* hero, int side, bool newGame) {
    if (side < 0 || side > 6) return;
    SideHeroRecord& r = sideHeroRecord(side);
    if (hero) {
        // Clearing first and copying at most 19 characters keeps a terminating zero and leaves
        // nothing of a longer earlier name.
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, hero->name(), strnlen(hero->name(), sizeof r.name - 1));
        r.level = static_cast<int16_t>(hero->level());
        r.value20 = hero->value348();
        r.value24 = hero->value352();
        for (int a = 0; a < 4; ++a) r.attributes[a] = static_cast<int16_t>(hero->attribute(a));
        r.unitCode = hero->unitCode();
        r.heroTypeCode = hero->heroTypeCode();
        r.race = hero->race();
        r.heroClass = hero->heroClass();
        r.experience = hero->experience();
        r.nextLevelExperience = hero->nextLevelExperience();
        r.levelExperience = experienceForLevel(r.level);
        for (int k = 0; k < kEquipmentSlots; ++k) r.equipment[k] = hero->equipment(k);
        for (int s = 0; s < HeroRecord::kSkillSlots; ++s) r.skills[s] = hero->skill(s);
    }

    r.maxMana = static_cast<int16_t>(heroMaxMana(r.heroClass, heroSkillTotal(side, 5, 1, false), r.attributes[2]));
    if (newGame) {
        // A new game starts with a tenth of the maximum, rounded down: 41 gives 4.
        r.mana = static_cast<int16_t>(r.maxMana / 10);
        r.value396 = 4;
        r.spellValue = static_cast<int16_t>(4 + sideSkillValue(side, 102));
    } else {
        // The inner max keeps the upper bound at 0 or more, as std::clamp needs bounds in order.
        r.mana = static_cast<int16_t>(std::clamp<int>(r.mana, 0, std::max<int>(0, r.maxMana)));
    }

    // Spell school levels: the skill slots, the side's school research and the worn items.
    const int schools = std::min(heroRevision().spellSchools, SideHeroRecord::kSchools);
    // Starting from zero keeps repeated calls from adding research and items twice. A slot's level
    // is assigned, while research and items are added: skill code 12 at level 3 with a research
    // bonus of 1 gives school 2 a level of 4 before items.
    std::fill(std::begin(r.spellSchools), std::end(r.spellSchools), int16_t{0});
    for (const SkillSlot& slot : r.skills) {
        if (slot.code >= 10 && slot.code < 10 + schools && slot.level != 0) r.spellSchools[slot.code - 10] = slot.level;
    }
    for (int school = 0; school < schools && school < kSpellSchools; ++school) {
        r.spellSchools[school] = static_cast<int16_t>(r.spellSchools[school] + researchState().schoolBonus[side][school]);
    }
    if (!core::advancedOptions().noItems) {
        for (int code = 10; code < 10 + schools; ++code) {
            r.spellSchools[code - 10] = static_cast<int16_t>(r.spellSchools[code - 10] + heroSkillTotal(side, code, 0, false));
        }
    }

    // Saved before the next line overwrites it, because keepHeroHitPointLoss takes both the old
    // and the new maximum.
    const int oldMaximum = r.maxHitPoints;
    r.maxHitPoints = static_cast<int16_t>(heroHitPoints(r.heroClass, r.level, heroSkillTotal(side, 2, 1, false), r.attributes[0]));
    RuleServices& services = ruleServices();
    const bool unitLives = services.hasLivingHero(side);
    if (!newGame && unitLives) services.keepHeroHitPointLoss(side, oldMaximum, r.maxHitPoints);
    r.combat = static_cast<int16_t>(sideAttributeBonus(side, 0, 1) + sideSkillValue(side, 1));
    r.speed = static_cast<int16_t>(sideAttributeBonus(side, 4, 1) + sideSkillValue(side, 4));
    r.armour = static_cast<int16_t>(heroClassRow(r.heroClass).armourBase + sideAttributeBonus(side, 6, 1) + sideSkillValue(side, 35));
    r.resistance = static_cast<int16_t>(sideAttributeBonus(side, 5, 1));
    r.damage = static_cast<int16_t>(sideAttributeBonus(side, 1, 1) + 10);
    r.damageKind = 6;
    r.fifthValue = 8;
    std::fill(std::begin(r.zeros374), std::end(r.zeros374), int16_t{0});

    // Comes after the statistics are set, so the unit gets finished values; the event counters are
    // cleared only afterwards.
    if (unitLives) services.applySideHeroToUnit(side, r);
    if (newGame) std::fill(std::begin(r.eventCounters), std::end(r.eventCounters), uint8_t{0});
}

// Adds up attribute bonus 6, skill 35 whatever the kind, and one skill picked by kind: kind 1
// takes skill 34. The class's armourBase isn't included. A kind outside 0-2 gives -1.
int heroArmourForKind(const HeroRecord& record, int kind) {
    static constexpr int kSkills[] = {27, 34, 36};
    if (kind < 0 || kind > 2) return -1;
    return heroRecordAttributeBonus(record, 6, 1) + recordSkillValue(record, 35) + recordSkillValue(record, kSkills[kind]);
}

// Same scheme as heroArmourForKind, with attribute bonus 5 and skill 30. The table isn't in
// ascending order: kind 1 takes skill 33 and kind 2 takes 32.
int heroResistanceForKind(const HeroRecord& record, int kind) {
    static constexpr int kSkills[] = {31, 33, 32};
    if (kind < 0 || kind > 2) return -1;
    return heroRecordAttributeBonus(record, 5, 1) + recordSkillValue(record, 30) + recordSkillValue(record, kSkills[kind]);
}

void encodeSideHeroRecord(const SideHeroRecord& r, std::vector<uint8_t>& out) {
    platform::ByteWriter w(out);
    w.text(r.name, sizeof r.name);
    w.i32(r.value20);
    w.i32(r.value24);
    for (int16_t a : r.attributes) w.i16(a);
    w.i32(r.experience);
    w.i16(r.level);
    w.i16(r.healingPotionCount);
    w.i32(r.nextLevelExperience);
    w.i32(r.levelExperience);
    w.u32(r.unitCode);
    w.u32(r.heroTypeCode);
    w.i16(r.race);
    w.i16(r.heroClass);
    for (const SkillSlot& s : r.skills) {
        w.i32(s.code);
        w.i16(s.requiredLevel);
        w.i16(s.level);
    }
    for (const ItemSlot& slot : r.equipment) {
        for (uint32_t v : slot.values) w.u32(v);
    }
    for (int16_t v : r.spellSchools) w.i16(v);
    for (int16_t v : {r.manaPotionCount, r.maxMana, r.mana, r.combat, r.speed, r.armour, r.fifthValue, r.resistance, r.damage,
                      r.damageKind, r.maxHitPoints}) {
        w.i16(v);
    }
    for (int16_t v : r.zeros374) w.i16(v);
    w.bytes(r.eventCounters, sizeof r.eventCounters);
    // Pads the eleven counters to twelve bytes, so the 16-bit values after them stay on even
    // offsets; the decoder skips this byte.
    w.u8(0);
    w.i16(r.spellValue);
    w.i16(r.value396);
    for (int16_t v : r.abilityValues) w.i16(v);
}

// Reads into a local record and checks for failure once at the end, so r keeps its old contents
// when the bytes run out.
bool decodeSideHeroRecord(std::span<const uint8_t> bytes, SideHeroRecord& r) {
    platform::ByteReader in(bytes);
    SideHeroRecord out;
    in.text(out.name, sizeof out.name);
    out.value20 = in.i32();
    out.value24 = in.i32();
    for (int16_t& a : out.attributes) a = in.i16();
    out.experience = in.i32();
    out.level = in.i16();
    out.healingPotionCount = in.i16();
    out.nextLevelExperience = in.i32();
    out.levelExperience = in.i32();
    out.unitCode = in.u32();
    out.heroTypeCode = in.u32();
    out.race = in.i16();
    out.heroClass = in.i16();
    for (SkillSlot& s : out.skills) {
        s.code = in.i32();
        s.requiredLevel = in.i16();
        s.level = in.i16();
    }
    for (ItemSlot& slot : out.equipment) {
        for (uint32_t& v : slot.values) v = in.u32();
    }
    for (int16_t& v : out.spellSchools) v = in.i16();
    for (int16_t* v : {&out.manaPotionCount, &out.maxMana, &out.mana, &out.combat, &out.speed, &out.armour, &out.fifthValue,
                       &out.resistance, &out.damage, &out.damageKind, &out.maxHitPoints}) {
        *v = in.i16();
    }
    for (int16_t& v : out.zeros374) v = in.i16();
    in.bytes(out.eventCounters, sizeof out.eventCounters);
    in.skip(1);
    out.spellValue = in.i16();
    out.value396 = in.i16();
    for (int16_t& v : out.abilityValues) v = in.i16();
    if (in.failed()) return false;
    r = out;
    return true;
}

}  // namespace rules
