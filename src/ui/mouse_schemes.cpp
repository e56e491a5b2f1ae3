// The mouse schemes (being built).
#include "ui/mouse_schemes.h"

#include "ui/game_screen.h"
#include "ui/map_action.h"

namespace ui {

bool rightClickScheme(int, bool, int, int, int32_t, MapAction&, int) { return false; }
bool classicScheme(int, bool, int, int, int32_t, MapAction&, int) { return false; }
void setPointerMode(uint16_t mode, uint32_t param, int, int, int) {
    gameScreen().pointerMode = mode;
    gameScreen().pointerParam = param;
    gameScreen().patrolCount = 0;
}
int16_t pointerCursorShape(int, int, int32_t) { return kCursorArrow; }
bool updatePointerCursor(const InterfaceEvent&) { return false; }

}  // namespace ui
