// The map actions (being built).
#include "ui/map_action.h"

#include "ui/game_screen.h"

namespace ui {

bool runMapAction(const MapAction&) { return false; }
void showClickMarker(int, int, int) {}
void dismissSelection() {}
int waypointCount() { return gameScreen().patrolCount; }
void patrolStart(int16_t& x, int16_t& y) {
    x = gameScreen().patrolStartX;
    y = gameScreen().patrolStartY;
}
bool patrolPoint(int, int16_t&, int16_t&) { return false; }

}  // namespace ui
