// Interim in-game screen state.
#include "ui/ingame_screen.h"

#include "core/app_globals.h"

namespace ui {
namespace {
bool screenOpen = false;
}

bool inGameScreenOpen() { return screenOpen; }
void setInGameScreenOpen(bool open) { screenOpen = open; }
// The result is always null, so a caller has to test it before reaching into the panel.
ControlPanel* controlPanel() { return nullptr; }
void refreshControlPanel() {}
void markPanelAllDirty() {}
void scrollAtScreenEdge() {}

void quitApplication() { core::requestProgramClose(); }

}  // namespace ui
