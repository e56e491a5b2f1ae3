#pragma once
// What the journey's ambush dialog and the battle dialog share: the interface, the click and the
// dialog sounds, the race choice popup, the wrapped descriptions, and the check that a battle can
// be fought before anything is paid or written.
#include <cstdint>

#include "campaign/campaign_travel.h"

namespace ui {
class InterfaceManager;
}

namespace campaign::travel {

// Shows the list's race names, one a line up to the first empty entry, as a popup menu.
void openRacePopup(const AmbushRaceList& list, int x, int y, void (*pick)(int line, int, int, int));
// Makes a line of the popup the chosen entry; false for a line outside the list.
bool chooseRace(AmbushRaceList& list, int line);
// The chosen race's name on the race button of a dialog (nothing for an empty entry).
void showChosenRace(int screen, const AmbushRaceList& list);
// Text wrapped to a width in a font, split at the wrapping's two-character line marks, each line
// drawn by `draw` at y, y + 20, ...
void drawWrappedLines(const char* text, int wrapFont, int width, int y, void (*draw)(const char* line, int y));
// Whether battle map `map` can be fought; when not, the player is told and false comes back.
bool battleCanStart(int map);

}  // namespace campaign::travel
