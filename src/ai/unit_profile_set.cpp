// Interim unit behaviour profile set.
#include "ai/unit_profile_set.h"

namespace ai {

std::vector<UnitProfileInfo>* getUnitProfileSet() {
    static std::vector<UnitProfileInfo> set;
    return &set;
}

}  // namespace ai
