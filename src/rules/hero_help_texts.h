#pragma once
// The help texts of the hero screens: what an attribute point or a skill level gives, and the
// haste an army moves with. The help functions fill fixed lines (cut and terminated) and return
// the width of the widest line in the popup help font.
#include <cstddef>

namespace rules {

struct HeroRecord;

constexpr int kHelpTextLineSize = 256;
constexpr int kAttributeHelpLines = 10;
constexpr int kSkillHelpLines = 4;
constexpr int kPopupHelpFont = 20;

// Line 0 names the attribute at value + 1; lines 1-4 are its four bonuses at the current value,
// line 5 stays empty (the box's divider) and lines 6-9 are the bonuses at the next value. An
// attribute outside 0-3 leaves every line empty and gives 0.
int attributeHelpText(int attribute, int value, char lines[kAttributeHelpLines][kHelpTextLineSize]);
// The four bonus lines of one of the record's attributes (0-3) at its value; an attribute outside
// 0-3 leaves them empty.
void attributeDescriptionLines(const HeroRecord& record, int attribute, char lines[4][kHelpTextLineSize]);
// Name and level, its bonus, then the next level's name and bonus; level 0 shows level 1 and its
// bonus alone.
int skillHelpText(int code, int level, char lines[kSkillHelpLines][kHelpTextLineSize]);
// The next level's name, its cost and its bonus (the fourth line stays empty).
int skillRaiseHelpText(int code, int level, int cost, char lines[kSkillHelpLines][kHelpTextLineSize]);

// The haste of a side's army: the living hero's haste, otherwise what the side's research gives.
int armyHasteValue(int side);

}  // namespace rules
