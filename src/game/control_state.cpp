/*
 * Chooses the control state afresh on each call: the installed source's answer if it is not null,
 * otherwise one static local state.
 */
#include "game/control_state.h"

namespace game {
namespace {
SessionControlSource sessionSource = nullptr;
}  // namespace

ControlState& ownControlState() {
    static ControlState local;
    return local;
}

ControlState& controlState() {
    if (sessionSource)
        if (ControlState* session = sessionSource()) return *session;
    return ownControlState();
}

void setSessionControlSource(SessionControlSource source) { sessionSource = source; }

}  // namespace game
