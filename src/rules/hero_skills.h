#pragma once
// Hero attributes and skills turned into numbers: the seventeen attribute bonus kinds, skill
// totals (slot level and worn items), skill values by code and the skill texts.
#include <cstddef>
#include <cstdint>

namespace rules {

struct HeroRecord;

// Mode 0 the value, 1 value plus base, 2 the base alone; kinds outside 0-16 give 0.
int attributeBonus(int attribute0, int attribute1, int attribute2, int attribute3, int kind, int mode);
int sideAttributeBonus(int side, int kind, int mode);
int heroRecordAttributeBonus(const HeroRecord& record, int kind, int mode);

// Mode 0 items only, 1 slot level plus items, 2 slot level only.
int16_t heroSkillTotal(int side, int code, int mode, bool requireLivingHero);
int16_t heroRecordSkillTotal(const HeroRecord& record, int code, int mode);
// Mode 0 level × factor, 1 plus the base, 2 the base alone.
int scaleSkillValue(int code, int level, int mode);

// Bonus kind 5 (or 6) of the record plus the values of skill 30 (35) and of the type's own skill:
// 31, 33 or 32 (27, 34 or 36) for types 0, 1 and 2, skills counted with worn items; -1 for any
// other type.
int heroBonusFiveValue(const HeroRecord& record, int type);
int heroBonusSixValue(const HeroRecord& record, int type);

// The power bonus of a side's hero for spells and abilities that concern a unit code: the
// attribute part (spell power attribute, timed effects and bonuses of kind 3), the skill part
// (the skills that raise units of particular codes or army flags) and the research part (20 per
// level of "PGAX"); the first two need a living hero. Created units take it as experience.
int spellPowerBonus(int side, uint32_t code, bool withAttribute = true, bool withSkills = true,
                    bool withResearch = false);

// The running scenario's base value plus the value of skill 109 of the living hero of every
// active player 0-5.
int heroSkill109Sum();
// Whether the side's hero unit lives and carries a timed effect of bonus kind 67 or draws a
// bonus sum of that kind.
bool heroHasBonus67(int side);
// value × (100 + bonus sum 42 + the strongest kind-42 timed effect on the hero) / 100; the value
// unchanged when the side's hero unit is missing or dead. Callers keep the low 16 bits.
int scaleBySpellPower(int side, int value);

// The skill's name (game text); out is left unchanged for codes without one.
void skillName(int code, char* out, size_t size);
void skillNameWithLevel(int code, int level, char* out, size_t size);
// What a skill at a level adds, in words.
void describeSkillBonus(int code, int level, char* text, size_t size);
// The game text that describes a skill's bonus (codes outside the spell schools and code 9).
int skillBonusTextNumber(int code);

}  // namespace rules
