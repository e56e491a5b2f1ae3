#pragma once
// Bonus kinds and the sums a player's hero draws from its worn items and item sets.
#include <cstdint>

namespace rules {

// The numbering shared by item powers, timed effects, innate effects and these sums.
enum BonusKind : int {
    kBonusKindCombat = 1,
    kBonusKindDiscount = 11,
    kBonusKindCritical = 27,
    kBonusKindResearchDiscount = 37,
    kBonusKindConstructionTime = 63,
    kBonusKindCancelEnemyItems = 127,
    kBonusKindDoubleItems = 128,
    kBonusKindProductionTime = 131,
};

// The sum of the kind's power values over the hero's worn items and complete sets.
int16_t bonusSum(int player, int kind);
// The same for powers whose first value equals `parameter`; they add their second value.
int16_t bonusSumFor(int player, int kind, int parameter);

}  // namespace rules
