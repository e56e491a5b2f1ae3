#pragma once
// Tile markers: the short light pulses under a tile.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

using TileMarker = FigureOfType<kTileMarker>;

}  // namespace world
