/*
 * Computes what a hero's attributes, skill slots and worn items are worth, and words the result
 * for display. A skill total is gathered first, from a side's hero record or a stored record, then
 * scaleSkillValue turns it into a value by the skill's factor. The power bonus, the skill 109 sum
 * and the bonus five and six values add up such values, some with an attribute bonus. The text
 * functions use the same scaling, so the numbers shown follow the rules' numbers.
 */
#include "rules/hero_skills.h"

#include "core/game_text.h"
#include "core/settings.h"
#include "core/text_format.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/campaign_answers.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace rules {

namespace {

constexpr int kHeroSkillKind = 99;

// The amount worn items add to a skill (slots 0-6), nothing while item powers are off.
int wornItemSkill(const ItemSlot* equipment, int code) {
    if (core::advancedOptions().noItems) return 0;
    int sum = 0;
    for (int k = 0; k < kWornSlots; ++k) {
        const int item = equipment[k].itemIndex();
        // Index 0 is the unused item table slot, so only positive indexes are looked up. Powers of
        // several worn items add up.
        if (item > 0) sum += itemTable().itemPowerLevel(item, kHeroSkillKind, code);
    }
    return sum;
}

// Modes other than 0 and 1 give the slot level alone. The result is narrowed to 16 bits.
int16_t total(int level, int items, int mode) {
    switch (mode) {
        case 0: return static_cast<int16_t>(items);
        case 1: return static_cast<int16_t>(level + items);
        default: return static_cast<int16_t>(level);
    }
}

int skillFactor(int code) {
    struct Range {
        int first, last, factor;
    };
    // The ranges don't overlap, so their order has no effect on the result. A new range must keep
    // that, because the first match wins. Codes in no range, such as 9, 10 to 25 and 55, count 1
    // per level.
    static constexpr Range kRanges[] = {
        {1, 1, 3}, {46, 46, 3}, {100, 100, 3},
        {2, 2, 10}, {5, 5, 10}, {39, 45, 10}, {47, 48, 10}, {50, 51, 10}, {53, 53, 10}, {92, 93, 10}, {97, 98, 10},
        {103, 103, 10}, {107, 107, 10}, {112, 112, 10}, {117, 117, 10},
        {3, 3, 20}, {64, 64, 20}, {70, 70, 20},
        {6, 7, 5}, {27, 27, 5}, {31, 34, 5}, {36, 36, 5}, {49, 49, 5}, {52, 52, 5}, {54, 54, 5}, {58, 58, 5},
        {65, 69, 5}, {90, 91, 5}, {96, 96, 5}, {99, 99, 5}, {104, 106, 5}, {108, 108, 5}, {110, 110, 5},
        {29, 29, 4}, {94, 95, 4},
        {30, 30, 2}, {35, 35, 2}, {37, 38, 2}, {56, 56, 2}, {63, 63, 2}, {71, 89, 2}, {101, 101, 2}, {115, 115, 2},
        {113, 113, 1000},
    };
    for (const Range& range : kRanges) {
        if (code >= range.first && code <= range.last) return range.factor;
    }
    return 1;
}

// The bonus texts 564-665 by skill code: the fixed ones first, every other code takes the next
// text not yet used, in code order, starting again at 564 when they run out.
std::array<int16_t, 118> buildBonusTexts() {
    std::array<int16_t, 118> texts{};
    bool used[666] = {};
    constexpr std::pair<int, int> kFixed[] = {{1, 593}, {2, 573}, {5, 612}, {6, 591}, {7, 628}, {9, 619}};
    for (auto [code, text] : kFixed) {
        texts[code] = static_cast<int16_t>(text);
        used[text] = true;
    }
    for (int text = 650; text <= 654; ++text) used[text] = true;  // the spell school ranks
    int next = 564;
    for (int code = 1; code < 118; ++code) {
        // Codes 10 to 25 keep 0 here because describeSkillBonus words them with the rank texts
        // reserved above.
        if (texts[code] != 0 || (code >= 10 && code <= 25)) continue;
        // The search stays on a free text or moves on, wrapping from 665 to 564. Code 3 gets 564,
        // code 4 gets 565, code 8 gets 566 and code 26 gets 567.
        for (int tries = 0; tries < 102 && used[next]; ++tries) next = next == 665 ? 564 : next + 1;
        texts[code] = static_cast<int16_t>(next);
        used[next] = true;
        bool anyFree = false;
        for (int t = 564; t <= 665; ++t) anyFree = anyFree || !used[t];
        // Of the 102 texts, 6 are fixed and 5 reserved, which leaves 91 for 95 codes. Once all are
        // taken the marks are cleared, the fixed and reserved ones too, and later codes share
        // texts. Without this the search would go full circle and give each remaining code the
        // same text.
        if (!anyFree) std::fill(std::begin(used) + 564, std::end(used), false);
    }
    return texts;
}

// The skills that raise created units: by an army flag bit of the unit's code, or by codes.
struct UnitSkill {
    int skill;
    int flagBit;  // -1: by codes
    // Unused entries are null, and skillConcerns skips them.
    const char* codes[4];
};
constexpr UnitSkill kUnitSkills[] = {
    {94, 1, {}},
    {105, -1, {"AGSL"}},
    {107, -1, {"AARI"}},
    {97, -1, {"ADOX"}},
    {100, -1, {"AUIX"}},
    {92, -1, {"AUCX"}},
    {90, -1, {"ABCX", "ABEX", "ABIX"}},
    {108, -1, {"AOKX", "AQSX"}},
    {110, -1, {"AOJX", "AJMX"}},
    {91, 11, {}},
    {93, -1, {"AKJX"}},
    {95, -1, {"AHDX", "AHEX", "AHFX"}},
    {96, -1, {"AWJX", "AWKX"}},
    {98, -1, {"AAEA", "AAEE", "AAEF", "AAEW"}},
    {99, -1, {"AHGB", "AHGR", "AHGW"}},
    {101, 23, {}},
    {103, 12, {}},
    {104, -1, {"AGFL", "AGSP", "AAEY", "AGGZ"}},
    {106, -1, {"AAGX", "AAIX", "AAJX"}},
};

bool skillConcerns(const UnitSkill& skill, TypeCode code, uint32_t flags) {
    // A flag bit decides alone; the codes are looked at only when it is -1.
    if (skill.flagBit >= 0) return (flags >> skill.flagBit & 1) != 0;
    for (const char* name : skill.codes)
        if (name && makeTypeCode(name) == code) return true;
    return false;
}

}  // namespace

int spellPowerBonus(int side, uint32_t code, bool withAttribute, bool withSkills, bool withResearch) {
    if (side < 0 || side > 6) return 0;
    int bonus = 0;
    RuleServices& services = ruleServices();
    const bool hero = services.hasLivingHero(side);
    if (hero && withAttribute) {
        // Kind 10 is half the third attribute, rounded down, with no base: 25 gives 12.
        bonus += sideAttributeBonus(side, 10, 1) + services.livingHeroStrongestEffect(side, 3) +
                 services.sideBonusSum(side, 3);
    }
    if (hero && withSkills) {
        const uint32_t flags = armyFlags(code);
        for (const UnitSkill& skill : kUnitSkills) {
            if (!skillConcerns(skill, code, flags)) continue;
            // There is no break, so all skills that concern the unit add up. For "AGSL", a skill
            // 105 total of 3 adds 3 x 5 = 15.
            if (const int total = heroSkillTotal(side, skill.skill, 1, true)) bonus += scaleSkillValue(skill.skill, total, 1);
        }
    }
    // This stands outside the hero checks, so a side without a living hero still gets its research
    // part.
    if (withResearch) bonus += 20 * hasUpgrade(side, makeTypeCode("PGAX"));
    return bonus;
}

int heroSkill109Sum() {
    RuleServices& services = ruleServices();
    int sum = services.scenarioSkill109Base();
    for (int player = 0; player < 6; ++player) {
        if (!game::playerActive(player) || !services.hasLivingHero(player)) continue;
        // Skill 109 has factor 1 and no base, so a total of 4 adds 4.
        if (const int total = heroSkillTotal(player, 109, 1, true)) sum += scaleSkillValue(109, total, 1);
    }
    return sum;
}

bool heroHasBonus67(int side) {
    if (side < 0 || side > 6) return false;
    RuleServices& services = ruleServices();
    if (!services.hasLivingHero(side)) return false;
    // An effect of strength 0 already counts, while the bonus sum must be above 0.
    return services.heroEffectStrength(side, 67) >= 0 || services.sideBonusSum(side, 67) > 0;
}

int scaleBySpellPower(int side, int value) {
    if (side < 0 || side > 6) return value;
    RuleServices& services = ruleServices();
    if (!services.hasLivingHero(side)) return value;
    // Multiplying before dividing keeps the fraction until the end: 15 with bonuses of 10 and 15
    // gives 15 x 125 / 100 = 18.
    return value * (100 + services.sideBonusSum(side, 42) + services.livingHeroStrongestEffect(side, 42)) / 100;
}

// The kind picks a value and a base, and the mode then picks which of them to return. Constants
// added inside a value, such as the + 1 of kind 3, therefore also appear in mode 0, but a base
// does not.
int attributeBonus(int a0, int a1, int a2, int a3, int kind, int mode) {
    int value = 0;
    int base = 0;
    switch (kind) {
        case 0: value = a0; base = 4; break;
        case 1: value = a0; base = 10; break;
        case 2: value = 3 * a0; break;
        case 3: value = a0 / 3 + 1; break;
        case 4: value = (a1 + 1) / 2; base = 8; break;
        case 5: value = a1; break;
        case 6: value = a1 / 2; break;
        // The cap of 40 against the base of 50 keeps mode 1 from falling below 10.
        case 7: value = -std::min(a1, 40); base = 50; break;
        case 8: value = 3 * a2; break;
        case 9: value = a2 / 10 + 2; break;
        case 10: value = a2 / 2; break;
        case 11: value = 3 * a2; break;
        case 12: value = a3 / 2; break;
        case 13: value = a3; base = -5; break;
        case 14: value = std::min(a3 / 4, 7) + 1; break;
        case 15: value = std::min(a3 / 4, 13); base = 6; break;
        case 16: value = std::min(2 * a1 - 10, 60); break;
        default: return 0;
    }
    switch (mode) {
        case 0: return value;
        case 1: return value + base;
        case 2: return base;
        default: return 0;
    }
}

int sideAttributeBonus(int side, int kind, int mode) {
    const SideHeroRecord& r = sideHeroRecord(side);
    return attributeBonus(r.attributes[0], r.attributes[1], r.attributes[2], r.attributes[3], kind, mode);
}

int heroRecordAttributeBonus(const HeroRecord& record, int kind, int mode) {
    // The record keeps 32-bit attributes; the rules read them as 16-bit values.
    auto a = [&](int i) { return static_cast<int16_t>(record.attribute(i)); };
    // For example, a stored 70000 enters the formulas as 4464.
    return attributeBonus(a(0), a(1), a(2), a(3), kind, mode);
}

int16_t heroSkillTotal(int side, int code, int mode, bool requireLivingHero) {
    if (requireLivingHero) {
        if (!ruleServices().hasLivingHero(side)) return 0;
    }
    if (side < 0 || side > 6) return 0;
    const SideHeroRecord& r = sideHeroRecord(side);
    int level = 0;
    for (const SkillSlot& slot : r.skills) {
        if (slot.code == code) {
            level = slot.level;
            break;
        }
    }
    int items = wornItemSkill(r.equipment, code);
    // Campaign bonuses go to the local player's side only and join the item part, so mode 2 leaves
    // them out. heroRecordSkillTotal does not add them.
    if (game::gameMode() == game::kCampaign && side == game::localPlayer()) {
        items += campaignBonusTotal(kHeroSkillKind, code);
    }
    return total(level, items, mode);
}

int16_t heroRecordSkillTotal(const HeroRecord& record, int code, int mode) {
    int level = 0;
    for (int s = 0; s < HeroRecord::kSkillSlots; ++s) {
        const SkillSlot slot = record.skill(s);
        if (slot.code == code) {
            level = slot.level;
            break;
        }
    }
    // The record holds raw bytes, so the worn slots are decoded into an array that wornItemSkill
    // can read.
    ItemSlot equipment[kWornSlots];
    for (int k = 0; k < kWornSlots; ++k) equipment[k] = record.equipment(k);
    return total(level, wornItemSkill(equipment, code), mode);
}

namespace {
int heroBonusValue(const HeroRecord& record, int kind, int sharedSkill, const int (&ownSkills)[3], int type) {
    if (type < 0 || type > 2) return -1;
    auto value = [&](int code) { return scaleSkillValue(code, heroRecordSkillTotal(record, code, 1), 1); };
    return heroRecordAttributeBonus(record, kind, 1) + value(sharedSkill) + value(ownSkills[type]);
}
}  // namespace

// With a second attribute of 20, type 0, and totals of 3 in skill 30 and 2 in skill 31, the result
// is 20 + 3 x 2 + 2 x 5 = 36.
int heroBonusFiveValue(const HeroRecord& record, int type) { return heroBonusValue(record, 5, 30, {31, 33, 32}, type); }
int heroBonusSixValue(const HeroRecord& record, int type) { return heroBonusValue(record, 6, 35, {27, 34, 36}, type); }

int scaleSkillValue(int code, int level, int mode) {
    // Only code 55 has a base, so its mode 1 value is 4 at level 0 and 7 at level 3.
    const int base = code == 55 ? 4 : 0;
    const int value = level * skillFactor(code);
    switch (mode) {
        case 0: return value;
        case 1: return value + base;
        case 2: return base;
        default: return 0;
    }
}

void skillName(int code, char* out, size_t size) {
    if (!out || size == 0) return;
    const int last = heroRevision().lastNamedSkill;
    if (last >= 0 && code > last) return;
    // The name texts start at a different number in each revision: code 5 is text 776 with a name
    // limit and 764 without.
    const int first = last >= 0 ? 771 : 759;
    core::gameText(first + code, out, static_cast<int>(size) - 1);
}

void skillNameWithLevel(int code, int level, char* out, size_t size) {
    if (!out || size == 0) return;
    // skillName can leave the buffer untouched, so it must be terminated first for strnlen to find
    // an end. A code without a name then shows just the level, such as " +3".
    out[0] = '\0';
    skillName(code, out, size);
    const size_t used = strnlen(out, size);
    if (used + 1 < size) core::formatText(out + used, size - used, " +%d", {level});
}

int skillBonusTextNumber(int code) {
    // The table is built once, on the first call.
    static const std::array<int16_t, 118> kTexts = buildBonusTexts();
    return code >= 1 && code < 118 ? kTexts[code] : 0;
}

// The text stays empty for codes outside 1 to 117, because they have no text number.
void describeSkillBonus(int code, int level, char* text, size_t size) {
    if (!text || size == 0) return;
    text[0] = '\0';
    if (level < 0) {
        core::formatText(text, size, "No bonus", {});
        return;
    }
    const int value = scaleSkillValue(code, level, 1);
    if (code == 9) {
        // The percentage rises ever more slowly toward 100: a value of 25 gives about 33.3, and 50
        // gives 50.
        const double percent = 100.0 - 100.0 / (2.0 * value + 100.0) * 100.0;
        core::formatText(text, size, core::gameText(619), {percent});
    } else if (code >= 10 && code <= 25) {
        if (value == 0) {
            core::formatText(text, size, core::gameText(654), {});
            return;
        }
        // Each tier spans ten ranks. A value of 10 is rank 10 of tier 1, 11 is rank 1 of tier 2,
        // and 13 is rank 3 of tier 2. The first and tenth ranks have texts of their own.
        int rank = value % 10;
        if (rank == 0 && value > 0) rank = 10;
        const int tier = (value + 9) / 10;
        const int number = rank == 1 ? 650 : rank == 10 ? 651 : 652;
        core::formatText(text, size, core::gameText(number), {rank, tier});
    } else if (const int number = skillBonusTextNumber(code)) {
        core::formatText(text, size, core::gameText(number), {value});
    }
}

}  // namespace rules
