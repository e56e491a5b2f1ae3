#include "rules/hero_race_counts.h"

namespace rules {

std::array<int32_t, 20>& heroRaceWins() {
    static std::array<int32_t, 20> wins{};
    return wins;
}

std::array<int32_t, 20>& heroRaceBattles() {
    static std::array<int32_t, 20> battles{};
    return battles;
}

}  // namespace rules
