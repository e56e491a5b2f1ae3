#pragma once
// Interim: until hero experience and levels are built, no level needs any experience.
//
// The total experience at which a hero reaches a level.
#include <cstdint>

namespace world {

int32_t experienceForLevel(int16_t level);

}  // namespace world
