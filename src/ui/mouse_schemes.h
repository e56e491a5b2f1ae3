#pragma once
// The two mouse schemes of the game screen: the right-click scheme (the left button selects, the
// right button orders) and the classic scheme (the left button selects and orders, the right
// button deselects). Each looks at the event, the pointer mode, the selection and what lies under
// the pointer, fills a `MapAction` and says whether it is to be run. Also the pointer modes and
// the pointer's cursor shape.
#include <cstdint>

#include "ui/interface_event.h"

namespace ui {

struct MapAction;

// Event kinds 1 (press), 2 (release) and 3 (drag) at screen pixels; flags 4 Ctrl, 8 Shift, 16 Alt.
// An action that carries the tile under the pointer runs only for a tile with x > 0 and y > 0;
// rectangles are given in world pixels (the screen box plus the view's pixel origin).
// `leftButton` is the left-button flag of the event: on a press, the left button went down; on
// a release, the left button is still held (so the right one was let go).
bool rightClickScheme(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action,
                      int fromBackdrop);
bool classicScheme(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action, int fromBackdrop);

// Stores the mode and its code and clears the patrol points. Mode 4 takes the patrol's start from
// the first selected unit; modes 8 (the first selected unit places) and 9 (the local side's hero
// casts) show the placement cursor for the code, with the range circle (a, b, c) when a > 0.
void setPointerMode(uint16_t mode, uint32_t param, int a, int b, int c);

// Cursor shapes.
constexpr int kCursorArrow = 1;
constexpr int kCursorPanel = 2;
constexpr int kCursorPanelHeld = 3;
constexpr int kCursorPanelReleased = 4;
constexpr int kCursorRally = 6;
constexpr int kCursorAttack = 7;
constexpr int kCursorMove = 8;
constexpr int kCursorPatrol = 9;
constexpr int kCursorVisit = 12;
constexpr int kCursorWork = 13;
constexpr int kCursorTarget = 14;

// The shape for the pointer at a screen point: the panel's, the pick mode's, or what the
// selection would do to what lies under the pointer.
int16_t pointerCursorShape(int x, int y, int32_t flags);
// Sets the display's cursor shape for a tick, a pointer move or a raw button event; true in
// loading-screen mode and when a shape was set.
bool updatePointerCursor(const InterfaceEvent& event);

// The click markers the schemes ask for also go to this hook (tests record them; null: none).
using ClickMarkerHook = void (*)(int x, int y, int kind);
void setClickMarkerHook(ClickMarkerHook hook);

}  // namespace ui
