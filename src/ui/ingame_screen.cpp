// Interim in-game screen state.
#include "ui/ingame_screen.h"

#include "app/game_clock.h"
#include "app/main_loop.h"

namespace ui {
namespace {
int16_t savedSpeed = 3;
bool screenOpen = false;
}

bool inGameScreenOpen() { return screenOpen; }
void setInGameScreenOpen(bool open) { screenOpen = open; }
ControlPanel* controlPanel() { return nullptr; }
void refreshControlPanel() {}
void markPanelAllDirty() {}
void scrollAtScreenEdge() {}

void togglePause(bool) {
    app::GameClock& clock = app::gameClock();
    if (clock.speed != 0) {
        savedSpeed = clock.speed;
        clock.speed = 0;
    } else {
        clock.speed = savedSpeed;
    }
}

void quitApplication() { app::requestClose(); }

}  // namespace ui
