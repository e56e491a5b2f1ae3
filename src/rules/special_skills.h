#pragma once
// Special skills, spell knowledge and the small rule tables: conversion time and radius, level
// bonus, rating texts, retinue capacity, a type's help lines and the seats of a carrier.
#include "rules/type_code.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rules {

constexpr int kSpecialSkillCount = 116;
constexpr int kSpecialSkillSlots = 8;
constexpr int kSpecialSkillNameSize = 64;

struct SpecialSkill {
    char name[kSpecialSkillNameSize] = {};
    int32_t raceSkill = 0;  // 0 or 1
    int32_t level = 0;
    int32_t group = 0;
    int32_t id = 0;
};
// The table, index 0-115; null outside.
const SpecialSkill* specialSkill(int index);
// Restores the built-in table (names included).
void resetSpecialSkills();

// Replaces the names from the language folder's Skills.cfg; a missing file keeps them.
void loadSpecialSkills();
// The same from a file on disk; false when it cannot be opened.
bool loadSpecialSkillsFrom(const std::string& path);

// The chosen special skills of the players other than the local one (the local player's are in
// its hero record).
struct SideSpecialSkills {
    int16_t index[kSpecialSkillSlots] = {};
    uint8_t active[kSpecialSkillSlots] = {};
};
SideSpecialSkills& sideSpecialSkills(int player);

bool hasSpecialSkill(int player, int skillId, bool heroMustLive);

// A player's casting bonus, set and cleared by spell effects.
int16_t& castingBonus(int player);
// The hero's count of casts and chance of a spell rank at a school level.
bool castingChance(int player, int schoolLevel, int spellId, int16_t& count, int16_t& percent, int heroCastingValue = 0);
int16_t knownSpellTier(int player, int spellId);

int ratingTextNumber(int value);
const char* ratingText(int value);
int conversionTimeOf(int value);
int conversionRadiusOf(int value);
int16_t upgradeLevelBonus(int level);
int retinueCapacity(int attributeValue);
// Name, then the description and requirements laid out 268 pixels wide; null buffers are skipped.
void typeHelpLines(TypeCode code, char* name, char* line1, char* line2, char* line3, size_t size);

// The size of a seated unit as its statistics give it.
int seatLayout(int count, const int16_t* unitSizes, int slots, int16_t* grid);

}  // namespace rules
