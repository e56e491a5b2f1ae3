#pragma once
// Which machine acts for which side.
//
// Interim: until control authority and id synchronisation are built, only the computer-side
// flags are kept here; nothing but tests sets them.
#include <array>
#include <cstdint>

namespace net {

constexpr int kSideCount = 7;  // sides 0-5 are players, 6 is the neutral side
constexpr int kNeutralSide = 6;

// One byte per side, set on every machine when the side is played by a computer player (whose
// machine is the host).
std::array<uint8_t, kSideCount>& computerSideFlags();

}  // namespace net
