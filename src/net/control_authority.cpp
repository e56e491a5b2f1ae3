// Interim computer-side flags.
#include "net/control_authority.h"

namespace net {

std::array<uint8_t, kSideCount>& computerSideFlags() {
    static std::array<uint8_t, kSideCount> flags{};
    return flags;
}

}  // namespace net
