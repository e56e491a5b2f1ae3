/*
 * Gives the total experience a hero level needs, from a table for the first 51 levels and a fixed
 * step beyond.
 */
#include "rules/hero_levels.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace rules {

namespace {

constexpr std::array<int32_t, 51> kHeroTable = {
    0,     10,    50,    100,   200,   400,   800,   1200,  1600,  2000,  2500,  3000,  3500,
    4000,  4500,  5000,  6000,  7000,  8000,  9000,  10000, 11000, 12000, 13000, 14000, 15000,
    16000, 17000, 18000, 19000, 20000, 22000, 24000, 26000, 28000, 30000, 32000, 34000, 36000,
    38000, 40000, 43000, 46000, 49000, 52000, 55000, 58000, 61000, 64000, 67000, 70000};

}  // namespace

int32_t experienceForLevel(int16_t level) {
    if (level <= 0) return 0;
    // Level 1 reads index 0, and levels past 51 stay on the last entry. Level 53 gives 70000 +
    // 4000 * 2 = 78000.
    const int32_t base = kHeroTable[static_cast<size_t>(std::min<int>(level - 1, 50))];
    return level > 51 ? base + 4000 * (level - 51) : base;
}

bool heroAtTopLevel(int32_t level) {
    // The first test also keeps levels of 999 and more away from the narrowing to 16 bits.
    return level >= kTopHeroLevel || experienceForLevel(static_cast<int16_t>(level + 1)) == kNoLevelExperience;
}

}  // namespace rules
