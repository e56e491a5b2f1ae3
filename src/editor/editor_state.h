#pragma once
// Editor state that other subsystems read.

#include <cstdint>
#include <vector>

namespace editor {

// Set while the scenario editor is open; reactivating the window then leaves the music stopped.
uint8_t& editorMusicStopped();

// The editor's current tool state; in state 12 the items lying on the map occupy no cell.
constexpr int kToolItemsFree = 12;
int16_t& editorToolMode();

// The editor's sprite codes (four-letter codes, first letter in the low byte); a static sprite
// placed by the editor takes its type index from the position of its code in this list.
std::vector<uint32_t>& editorSpriteCodes();
// The position of a code in the list, -1 when it is not there.
int editorSpriteIndex(uint32_t code);

}  // namespace editor
