#pragma once
// The retinue's fixed tables: the recruits each race offers, the units a race starts with, the
// computer sides' armies by race and point bracket, and the surcharge of a unit's level.
#include "rules/type_code.h"

namespace frontend {

constexpr int kRetinueRaces = 20;
constexpr int kArmyBrackets = 8;   // point brackets 1 to 8
constexpr int kArmyVariants = 4;
constexpr int kArmyEntries = 4;
constexpr int kArmyCodes = kArmyBrackets * kArmyVariants * kArmyEntries;  // 128 per race
constexpr int kRetinueLevels = 20;

// The code of offer slot 0-7 of a race; 0 for an empty slot and outside the table.
rules::TypeCode recruitOfferCode(int race, int slot);
// The race's first start unit and its base unit (entry 0 of its army); 0 outside 0-19.
rules::TypeCode raceFirstCode(int race);
rules::TypeCode raceBaseCode(int race);
// Entry 16 (bracket - 1) + 4 variant + entry of a race's computer army; 0 for none and outside.
rules::TypeCode computerArmyCode(int race, int index);
inline int computerArmyIndex(int bracket, int variant, int entry) {
    return kArmyEntries * kArmyVariants * (bracket - 1) + kArmyEntries * variant + entry;
}
// The surcharge of a level, the level held to 0-19.
int levelSurcharge(int level);

}  // namespace frontend
