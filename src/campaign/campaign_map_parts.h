#pragma once
// What the map screen's files share: texts of the interface strings and positions of the map
// turned into view positions.
#include <cstdint>

namespace campaign {

const char* mapText(int group, int index);
// A map coordinate less the scroll position, kept within a few view widths so that no position
// from a file can overflow the arithmetic of the painters.
int viewCoordinate(int32_t mapCoordinate, int32_t scroll);

}  // namespace campaign
