#pragma once
// The custom-draw dispatcher: the interface asks it to draw a control whose identifier has an
// owner's drawing routine, and each owner registers its routine here.
#include "ui/interface_event.h"

#include <cstdint>

namespace ui {

// Calls the routine registered for the request's control when its condition holds (nothing while
// the display is minimised); always answers 0.
int onCustomDraw(const CustomDrawRequest& request);

using CustomDrawRoutine = void (*)(const CustomDrawRequest& request);
bool registerCustomDrawRoutine(int32_t identifier, CustomDrawRoutine routine);

}  // namespace ui
