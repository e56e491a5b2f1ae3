// Stand-ins for the victory or defeat screen's functions that the results screen calls.
#include "frontend/hero_experience.h"
#include "frontend/victory_defeat.h"

namespace frontend {

std::array<int32_t, kExperienceSides>& sideExperience() {
    static std::array<int32_t, kExperienceSides> values{};
    return values;
}

std::array<uint8_t, kExperienceSides>& sideLevelUp() {
    static std::array<uint8_t, kExperienceSides> values{};
    return values;
}

int resumedVictoryDefeat = 0;
void resumeVictoryDefeat() { ++resumedVictoryDefeat; }

}  // namespace frontend
