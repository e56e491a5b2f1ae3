#pragma once
// Interim: making the world a scenario is loaded into, until the game's own world creation is
// built. It makes (or renews) the current world at a map size: the world state with a new game,
// its movement grid over the game view, the figure map and the view's map size, and fills the
// item-set table.
#include <array>
#include <cstdint>

namespace frontend {

constexpr int kItemSetBytes = 128;

// The scenario's item-set table ("ITSH"); a new world fills it with 0xFF.
std::array<uint8_t, kItemSetBytes>& itemSetTable();

// Makes the world for a map of width x height tiles; editorMode puts the program into the
// editor (the world's play-mode flag off). False when the game view cannot hold the size or a
// part of the world cannot be made.
bool createWorld(int width, int height, bool editorMode);

}  // namespace frontend
