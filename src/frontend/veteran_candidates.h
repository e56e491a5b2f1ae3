#pragma once
// The veteran candidates of the retinue: up to eight units of the last battle, each kept as its
// unit statistics (its type is the statistics' type index), that the retinue screen offers as new
// members. They live from the end of a game until the retinue screen takes them; the end of a
// game empties them before the battle's units are looked over.
#include <array>
#include <cstdint>

#include "world/unit_stats.h"

namespace frontend {

constexpr int kVeteranCandidates = 8;

struct VeteranCandidates {
    std::array<world::UnitStats, kVeteranCandidates> stats{};
    int16_t count = 0;  // 0-8
};
VeteranCandidates& veteranCandidates();
// Every block back to fresh statistics, none in use.
void resetVeteranCandidates();

}  // namespace frontend
