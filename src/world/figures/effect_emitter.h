#pragma once
// Effect emitters: the particle systems that scenarios place.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

using EffectEmitter = FigureOfType<kEffectEmitter>;

}  // namespace world
