#pragma once
// The unit behaviour profile set of the computer player.
//
// Interim: until the computer player is built, the set holds what a test puts into it.
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

struct UnitProfileInfo {
    std::string name;
    std::string description;
    int16_t value = 0;
};

// The profile set, or null when it cannot be created.
std::vector<UnitProfileInfo>* getUnitProfileSet();

}  // namespace ai
