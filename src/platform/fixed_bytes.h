#pragma once
// A record written into a byte vector, as the fixed-size array its command carries.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The first N bytes written (zeros past what was written).
template <size_t N>
std::array<uint8_t, N> fixedBytes(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, N> out{};
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

}  // namespace platform
