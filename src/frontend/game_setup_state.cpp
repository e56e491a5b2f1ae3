// Interim game set-up state.
#include "frontend/game_setup_state.h"

namespace frontend {

// Hands out references to three function-local statics, zero until written, so callers share and
// change the same values.
PlayerSideTable& playerSideTable() {
    static PlayerSideTable table;
    return table;
}

uint8_t& worldRunning() {
    static uint8_t running = 0;
    return running;
}

uint8_t& launchRequested() {
    static uint8_t requested = 0;
    return requested;
}

}  // namespace frontend
