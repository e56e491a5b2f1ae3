#pragma once
// What the game screen keeps beside its pointer state: the selection groups, spell hotkeys and
// event places, the drag box, the wall plan, and the hero sight-ring switch. One instance for the
// program's game screen; tests build their own.
#include <cstdint>

#include "ui/drag_box.h"
#include "ui/selection_groups.h"
#include "ui/wall_plan.h"

namespace ui {

struct ScreenState {
    // The game screen opening: groups, hotkeys and places cleared, no box, no plan, rings off.
    void clearScreenState();

    SelectionGroups groups;
    DragBox dragBox;
    WallPlan wallPlan;
    uint8_t heroSightRings = 0;  // the sight-ring switch of the local hero, 0 or 1
};

ScreenState& screenState();

}  // namespace ui
