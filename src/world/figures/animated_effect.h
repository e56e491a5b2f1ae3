#pragma once
// Animated effects: timed animations without an owner, alone or as a child of another figure.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

using AnimatedEffect = FigureOfType<kAnimatedEffect>;

// Writes the "SDIE" (and "SEMC") chunks of the figure's looping child effects after the figure's
// own chunk; false when a write fails.
bool writeChildEffectChunks(const Figure& parent, platform::ByteWriter& out);

}  // namespace world
