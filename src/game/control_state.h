#pragma once
// Who plays what on this machine: the side it plays, the sides computer players play, whether it
// is the host without a session, and the session's game-start state. A network session keeps one
// per machine and makes it the current one while it is active; without one the process's own
// holds.
#include <array>
#include <cstdint>

#include "game/game_setup.h"
#include "game/session_game_state.h"

namespace game {

struct ControlState {
    int16_t localSide = 0;
    std::array<uint8_t, kSideCount> computerSideFlags{};
    bool host = true;  // used without a session only
    SessionGameState game;
};
// The state of the active session's game, or the process's own without a session.
ControlState& controlState();
// The process's own state, whatever session is active (a local game without a session).
ControlState& ownControlState();
// Where the active session's state comes from: the network layer installs this when it makes
// its first session; null answers from the source mean no session is active.
using SessionControlSource = ControlState* (*)();
void setSessionControlSource(SessionControlSource source);

}  // namespace game
