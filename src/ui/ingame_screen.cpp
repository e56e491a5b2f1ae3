// Interim in-game screen state.
#include "ui/ingame_screen.h"

#include "core/app_globals.h"
#include "core/game_clock.h"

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
    core::GameClock& clock = core::gameClock();
    if (clock.speed != 0) {
        savedSpeed = clock.speed;
        clock.speed = 0;
    } else {
        clock.speed = savedSpeed;
    }
}

void quitApplication() { core::requestProgramClose(); }

}  // namespace ui
