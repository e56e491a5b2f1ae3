/*
 * Holds the one screen state, built on first call, and resets its parts together.
 */
#include "ui/screen_state.h"

namespace ui {

void ScreenState::clearScreenState() {
    groups.clearAll();
    dragBox.cancelDragBox();
    wallPlan.cancelWallLaying();
    heroSightRings = 0;
}

ScreenState& screenState() {
    static ScreenState state;
    return state;
}

}  // namespace ui
