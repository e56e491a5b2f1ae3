#pragma once
// The base mana costs of the spells, fixed in the program, and the cast cooldown they set.
#include <array>
#include <cstdint>

namespace spells {

constexpr int kSpellCostCount = 160;

// Base costs by spell id 0-159.
inline constexpr std::array<int16_t, kSpellCostCount> SpellCostTable = {
    8,  8,  8,  6,  15, 16, 20, 40, 40, 60,  10, 4,  5,  3,  14, 12, 20, 35, 30, 55,  // 0-19
    10, 12, 8,  8,  20, 8,  35, 40, 25, 50,  8,  6,  5,  8,  14, 20, 30, 30, 50, 70,  // 20-39
    8,  8,  8,  15, 30, 16, 35, 30, 35, 65,  10, 6,  8,  7,  30, 30, 15, 40, 40, 75,  // 40-59
    12, 15, 6,  14, 24, 22, 24, 40, 60, 70,  12, 4,  8,  12, 25, 16, 24, 35, 40, 50,  // 60-79
    10, 8,  14, 10, 30, 25, 8,  30, 40, 65,  6,  8,  5,  7,  12, 24, 30, 55, 32, 70,  // 80-99
    6,  6,  5,  10, 15, 24, 30, 45, 45, 50,  6,  6,  5,  10, 30, 35, 60, 50, 60, 70,  // 100-119
    8,  12, 20, 22, 24, 28, 32, 40, 60, 100, 12, 14, 24, 20, 36, 36, 40, 46, 50, 70,  // 120-139
    15, 20, 10, 10, 15, 40, 60, 20, 70, 70,  15, 15, 40, 35, 30, 50, 50, 50, 40, 90,  // 140-159
};

// The table cost of a spell of the running revision; 0 for any other id (the special ids and
// the ids without a spell included).
int spellBaseManaCost(int spellId);

// How long a hero rests after casting a spell at a level, in ms: 10 x ((id mod 10 + 1) x the
// table cost, at least 5, + 10 x level + 100). The table cost counts, not the caster's reduced
// one.
int32_t castCooldownMs(int spellId, int level);

}  // namespace spells
