#pragma once
// The in-game screen's state as the shell reads it.
//
// Interim: until the in-game screen is built there is no control panel and the screen is never
// open; pausing already works on the game clock.

namespace ui {

class ControlPanel;

// The in-game-screen-open flag, set by the in-game screen while it shows.
bool inGameScreenOpen();
void setInGameScreenOpen(bool open);
ControlPanel* controlPanel();
void refreshControlPanel();
void markPanelAllDirty();
void scrollAtScreenEdge();
void quitApplication();

}  // namespace ui
