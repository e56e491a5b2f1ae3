// Tiles carried in one byte.
#include "world/net_step.h"

namespace world {

int resolveByteTile(int lowByte, int near) {
    const int delta = static_cast<int8_t>(static_cast<uint8_t>((lowByte & 0xFF) - near));
    return near + delta;
}

}  // namespace world
