#pragma once
// The records the interface system hands to screen callbacks and to the custom-draw callback.
#include <cstdint>

namespace ui {

enum InterfaceEventKind : int32_t {
    kEventPress = 1,
    kEventClick = 2,
    kEventDragMove = 3,
    kEventHeld = 4,
    kEventKey = 5,
    kEventSliderChanged = 6,
    kEventListPick = 7,
    kEventListDoublePick = 8,
    kEventTick = 9,
    kEventMove = 10,
    kEventLeftDown = 11,
    kEventLeftUp = 12,
    kEventRightDown = 13,
    kEventRightUp = 14,
    kEventEditKey = 15,
    kEventCheckToggled = 16,
    kEventRadioChosen = 17,
    kEventHighlightChanged = 18,
    kEventDoubleClickOnNothing = 19,
    kEventWheelUp = 20,
    kEventWheelDown = 21,
    kEventDisabledButton = 22,
};

struct InterfaceEvent {
    int32_t kind = 0;
    int32_t control = 0;
    int32_t index = 0;
    int32_t x = 0, y = 0;
    int32_t relativeX = 0, relativeY = 0;
    int32_t flags = 0;  // 1 left button, 2 right button, 4 Ctrl, 8 Shift, 16 Alt
    int32_t time = 0;
    int32_t value = 0;
};

struct CustomDrawRequest {
    int32_t control = 0;  // the custom-draw identifier
    int32_t index = 0;
    int32_t x = 0, y = 0;
    int32_t clipOffsetX = 0, clipOffsetY = 0;
    int32_t width = 0, height = 0;
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

using EventCallback = int (*)(InterfaceEvent& event);
using CustomDrawCallback = int (*)(const CustomDrawRequest& request);

}  // namespace ui
