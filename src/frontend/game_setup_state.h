#pragma once
// The game set-up state that the command executor reads.
//
// Interim: until the game set-up is built, these are plain values that nothing but tests sets.
#include <array>
#include <cstdint>

namespace frontend {

constexpr int kMaxSessionPlayers = 8;

// The side (0-6) of each player index (session slot), and the local player's index.
struct PlayerSideTable {
    std::array<int32_t, kMaxSessionPlayers> sides{};
    int32_t localIndex = 0;
};

PlayerSideTable& playerSideTable();
// Set while a game's world exists (created or loaded), cleared when it ends.
uint8_t& worldRunning();
// The setup room's launch-requested flag, set by a launch command in a network game.
uint8_t& launchRequested();

}  // namespace frontend
