#pragma once
// What the game lifecycle asks of the parts above it: the computer players of a new world (made
// and freed here), the retinue screen, the retinue's placement and the veterans of an ended game
// (installed by `installRetinue`, retinue.h). Each hook left unset is passed over: play starts at
// once where the retinue screen would open.
namespace frontend {

struct LifecycleHooks {
    // Destroys the old computer players and makes the new world's, each with its personality.
    void (*createComputerPlayers)() = nullptr;
    void (*freeComputerPlayers)() = nullptr;
    // Opens the retinue screen with the points; false when it did not open (play starts then).
    bool (*openRetinueScreen)(int points) = nullptr;
    // Resets the retinue's battle state and places the retinue at play's start.
    void (*resetRetinueBattleState)() = nullptr;
    void (*placeRetinue)(bool network) = nullptr;
    // The veterans of the local side at the end of a game.
    void (*collectVeterans)() = nullptr;
};
LifecycleHooks& lifecycleHooks();

// The set-up's personalities applied again to the computer players of the game in play (after a
// loaded game's players took their saved state).
void applySidePersonalities();

}  // namespace frontend
