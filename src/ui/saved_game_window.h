#pragma once
// The saved game window (popup kind 9): the current hero's saved game, its thumbnail, title and
// time, with a button that loads it in the middle of a battle. It pauses a running game while it
// is open.
#include "ui/popup_window.h"

namespace ui {

// Opens the saved game window as the popup (an open popup is kept); answers the window, or null
// when it was refused.
PopupWindow* openSavedGameWindow();

}  // namespace ui
