#pragma once
// The options screen of the main menu (screen 281): three pages of ten option rows (game,
// graphics, sound), each row opening a pick menu whose choice goes into the `Preferences` record
// at once; the system information block; OK writes the settings and applies the sound settings,
// Cancel puts back every value the screen found, Credits opens the credits over it.
#include <cstdint>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kOptionsScreen = 281;
constexpr int kOptionsDepth = 20000;

// Opens the screen over nothing (the main menu is closed by its caller).
void openOptionsScreen();
// Writes every setting; with musicCheck and a soundtrack other than the one the screen found,
// the music configuration is read again (the new soundtrack's intro plays); then the interface
// voices take the new volumes.
void applyOptions(bool musicCheck);
// The event callback of screen 281.
int optionsScreenEvent(ui::InterfaceEvent& event);

}  // namespace frontend
