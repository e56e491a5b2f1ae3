#pragma once
// What a unit, building or research costs a player now: four resources and a time after every
// discount.
#include "rules/type_code.h"

#include <cstdint>

namespace rules {

struct CostRecord {
    int16_t costs[4] = {};  // resources 0-3: "G", "M", "S", "C"
    int32_t time = 0;
};

struct CostQuery {
    TypeCode code = 0;
    TypeCode builder = static_cast<TypeCode>(-1);  // the building unit's code, or -1
    int16_t player = 0;
    CostRecord* record = nullptr;
};

// False only when a unit or building code has no type, or the query is unusable (no record,
// a player outside 0-6); other kinds of code leave the record unchanged and answer true.
bool typeCost(const CostQuery& query);
// cost x 100 / (100 + percent), at least 1 for a positive cost. A percent of -100 or below
// would divide by zero or raise the price without bound: the cost is answered unchanged.
int discounted(int cost, int percent);
// The player's hero discount: the hero's own and the computer difficulty's.
int heroCostDiscount(int player);

}  // namespace rules
