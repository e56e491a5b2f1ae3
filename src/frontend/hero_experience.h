#pragma once
// The experience a battle gives every side's hero, and which heroes reach a new level.
#include <array>
#include <cstdint>

namespace frontend {

constexpr int kExperienceSides = 7;

// 1 for a side that won the last battle.
std::array<uint8_t, kExperienceSides>& sideOutcome();
// Every side's hero experience after the award (for the results screen).
std::array<int32_t, kExperienceSides>& sideExperience();
// 1 where the side's hero reached a new level.
std::array<uint8_t, kExperienceSides>& sideLevelUp();

struct LevelCounters {
    int16_t levelsToShow = 0;
    int16_t levelsGained = 0;
};
LevelCounters& levelCounters();

// The local side gets the game's outcome; every other side won when the local side lost.
void fillSideOutcome(int outcome);
// Set when the award found the local hero dead for good and deleted it.
uint8_t& battleHeroDeleted();

// Raises every active side's hero experience; returns what the local hero gains.
int computeBattleExperience();
// Whether the local hero gains a level; sets the level counters and sideLevelUp.
bool awardHeroExperience();

}  // namespace frontend
