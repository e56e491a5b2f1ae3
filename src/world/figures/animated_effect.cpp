#include "world/figures/animated_effect.h"

namespace world {

bool writeChildEffectChunks(const Figure& /*parent*/, platform::ByteWriter& /*out*/) { return true; }

}  // namespace world
