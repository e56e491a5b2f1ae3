#pragma once
// The buildings a builder unit offers on the command card: one entry of one of its lists, with
// the costs and the time its side pays for the building now.
#include <cstdint>

#include "rules/type_code.h"

namespace world {

constexpr int kBuildOptionSlots = 9;  // entries of one list
// The lists a unit is asked for: the builder's first list (construction row tier 0) and its
// second list (tier 1). Other kinds offer nothing.
constexpr int kBuildListFirst = 2;
constexpr int kBuildListSecond = 8;

struct BuildOption {
    rules::TypeCode code = 0;
    int16_t cost[4] = {};  // resources 0-3
    int32_t time = 0;      // construction time
};

}  // namespace world
