#pragma once
// The game rebuilt from a saved game that passed the whole-file check: the running game freed as
// the end of a game frees it, a fresh local session, the world created at the saved map width and
// every chunk read back in its order, then the view, the fog, the orders, the clock, the
// countdown and the victory counters set as the saved game had them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/saved_game.h"

namespace frontend {

// What is checked before the running game is freed, over a file the whole-file check passed: the
// figure chunks as their codecs take them, then the game-state region, which is read (a region
// refused replaces nothing). False refuses the file with the running game as it was.
bool acceptSavedGame(const uint8_t* plain, size_t count, const SaveCheck& check);

// Rebuilds the game from the deciphered bytes of a file `acceptSavedGame` took (also in the work file at workPath, which the map
// reader takes); fromGame 0 from the hero selection, 1 from inside a game. False when a chunk is refused on the way: the running game is gone by then, so
// what was made is freed too.
bool rebuildGameFromSave(const uint8_t* plain, size_t count, const SaveCheck& check, const std::string& workPath,
                         int fromGame);

// After a refused rebuild: every record of the half-made game freed, the display back to the
// menu's, and the main menu with the message of the result.
void leaveFailedLoad(SaveLoadResult result);

// The name of the session a loaded game runs in.
constexpr const char* kLoadedSessionName = "SinglePlayer";

}  // namespace frontend
