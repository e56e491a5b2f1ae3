#pragma once
// The fixed sound bank ids of the figures' sounds: the fire loop of burning buildings, the
// building response of a site under construction, and how many movement sound kinds a unit type
// can name.
#include <cstdint>

namespace world {

constexpr int32_t kFireSound = 7;
constexpr int32_t kBuildSound = 8;
constexpr int kMovementSoundKinds = 33;

}  // namespace world
