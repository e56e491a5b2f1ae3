#pragma once
// What the scenario editor's tools set for the world: the current tool state, and the sprite
// codes a static sprite placed by the editor takes its type index from.
#include <cstdint>
#include <vector>

namespace world {

// The editor's current tool state; in state 12 the items lying on the map occupy no cell.
constexpr int kToolItemsFree = 12;
int16_t& editorToolMode();

// The editor's sprite codes (four-letter codes, first letter in the low byte); a static sprite
// placed by the editor takes its type index from the position of its code in this list.
std::vector<uint32_t>& editorSpriteCodes();
// The position of a code in the list, -1 when it is not there.
int editorSpriteIndex(uint32_t code);

}  // namespace world
