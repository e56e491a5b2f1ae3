#pragma once
// The experience thresholds of hero levels: a hero's level is raised in the level-up window once
// its experience reaches the total of the next level.
#include <cstdint>

namespace rules {

// The total experience at which a hero reaches a level; 0 for levels 0 and below.
int32_t experienceForLevel(int16_t level);
// What the table answers for a level it holds no threshold for.
constexpr int32_t kNoLevelExperience = -666;
constexpr int32_t kTopHeroLevel = 999;
// A hero at this level rises no further: level 999 or more, or no threshold for the next level.
bool heroAtTopLevel(int32_t level);

}  // namespace rules
