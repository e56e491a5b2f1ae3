/*
 * Builds the text lines that explain hero attributes and skills, and works out an army's haste.
 * The public functions clear the caller's lines first, then fill them from numbered game texts,
 * the attribute bonus rules and the skill descriptions. Those meant for a popup finish by
 * measuring the lines, so the box can be sized from the returned width. armyHasteValue stands
 * apart and asks the rule services and the side's upgrades.
 */
#include "rules/hero_help_texts.h"

#include "core/game_text.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_code.h"

#include <algorithm>

namespace rules {

namespace {

// First of four consecutive texts, 710-713, one for each attribute.
constexpr int kAttributeNameText = 710;
constexpr int kSkillCostText = 1209;

using Line = char[kHelpTextLineSize];

// Empty lines are skipped, so a block with no text measures 0.
int widest(const Line* lines, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i)
        if (lines[i][0]) width = std::max(width, core::textWidth(kPopupHelpFont, lines[i]));
    return width;
}

void clear(Line* lines, int count) {
    for (int i = 0; i < count; ++i) lines[i][0] = '\0';
}

// Bonus kind of an attribute at a value, the other attributes 0 (each kind reads one attribute).
int bonus(int attribute, int value, int kind) {
    int a[4] = {0, 0, 0, 0};
    a[attribute] = value;
    return attributeBonus(a[0], a[1], a[2], a[3], kind, 1);
}

void format(Line line, int text, std::initializer_list<core::TextArg> args) {
    core::formatText(line, kHelpTextLineSize, core::gameText(text), args);
}

// The four bonus lines of an attribute at a value.
void bonusLines(int attribute, int value, Line* out) {
    switch (attribute) {
        case 0:
            for (int k = 0; k < 4; ++k) format(out[k], 693 + k, {bonus(0, value, k)});
            break;
        case 1:
            // The second figure turns a percentage into a factor: a bonus of 25 shows as 1.0 -
            // 0.25 = 0.75.
            format(out[0], 697, {bonus(1, value, 4), 1.0 - bonus(1, value, 16) / 100.0});
            for (int k = 0; k < 3; ++k) format(out[k + 1], 698 + k, {bonus(1, value, 5 + k)});
            break;
        case 2: {
            // Kinds 11 and 10 are swapped on purpose of the text order: text 703 takes kind 11 and
            // text 704 kind 10.
            static constexpr int kKinds[4] = {8, 9, 11, 10};
            for (int k = 0; k < 4; ++k) format(out[k], 701 + k, {bonus(2, value, kKinds[k])});
            break;
        }
        default: {
            format(out[0], 705, {bonus(3, value, 12)});
            const int discount = bonus(3, value, 13);
            // Converts the bonus into a share of the raised total: 25 gives 100 - 100 / 125 * 100
            // = 20 percent.
            const double percent = 100.0 - 100.0 / (discount + 100.0) * 100.0;
            // The sign of the attribute value, not of the bonus, picks between the two wordings.
            format(out[1], value < 0 ? 707 : 706, {discount, percent});
            format(out[2], 708, {bonus(3, value, 15)});
            format(out[3], 709, {bonus(3, value, 14)});
            break;
        }
    }
}

void nameLine(int code, int level, Line line) {
    line[0] = '\0';
    skillNameWithLevel(code, level, line, kHelpTextLineSize);
}

}  // namespace

int attributeHelpText(int attribute, int value, char lines[kAttributeHelpLines][kHelpTextLineSize]) {
    clear(lines, kAttributeHelpLines);
    if (attribute < 0 || attribute > 3) return 0;
    format(lines[0], kAttributeNameText + attribute, {value + 1});
    bonusLines(attribute, value, lines + 1);
    bonusLines(attribute, value + 1, lines + 6);
    return widest(lines, kAttributeHelpLines);
}

void attributeDescriptionLines(const HeroRecord& record, int attribute, char lines[4][kHelpTextLineSize]) {
    clear(lines, 4);
    if (attribute < 0 || attribute > 3) return;
    bonusLines(attribute, static_cast<int16_t>(record.attribute(attribute)), lines);
}

int skillHelpText(int code, int level, char lines[kSkillHelpLines][kHelpTextLineSize]) {
    clear(lines, kSkillHelpLines);
    // An unlearned skill is described as level 1, and the second pair of lines is then left out.
    // At level 3 the lines show levels 3 and 4.
    const int shown = level == 0 ? 1 : level;
    nameLine(code, shown, lines[0]);
    describeSkillBonus(code, shown, lines[1], kHelpTextLineSize);
    if (level != 0) {
        nameLine(code, level + 1, lines[2]);
        describeSkillBonus(code, level + 1, lines[3], kHelpTextLineSize);
    }
    return widest(lines, kSkillHelpLines);
}

int skillRaiseHelpText(int code, int level, int cost, char lines[kSkillHelpLines][kHelpTextLineSize]) {
    clear(lines, kSkillHelpLines);
    nameLine(code, level + 1, lines[0]);
    format(lines[1], kSkillCostText, {cost});
    describeSkillBonus(code, level + 1, lines[2], kHelpTextLineSize);
    return widest(lines, kSkillHelpLines);
}

// A living hero's haste replaces the research value, it is not added to it. Sides outside 0-6 give
// 0.
int armyHasteValue(int side) {
    if (side < 0 || side > 6) return 0;
    RuleServices& services = ruleServices();
    if (services.hasLivingHero(side)) return services.livingHeroHaste(side);
    static constexpr int kByLevel[4] = {0, 3, 6, 9};
    // The side's haste counter is not kept anywhere yet and counts as 0.
    int haste = kByLevel[std::clamp<int>(hasUpgrade(side, makeTypeCode("PMOX")), 0, 3)];
    if (hasUpgrade(side, makeTypeCode("POLI"))) haste += 2;
    if (hasUpgrade(side, makeTypeCode("PWRM"))) haste += 5;
    return haste;
}

}  // namespace rules
