// Interim experience table: every level at 0.
#include "world/experience.h"

namespace world {

int32_t experienceForLevel(int16_t) { return 0; }

}  // namespace world
