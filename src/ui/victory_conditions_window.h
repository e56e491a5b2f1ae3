#pragma once
// The victory conditions window (popup kind 16): the scenario's briefing under the map's title,
// then the victory conditions switched on in the game options. It sizes itself to its texts, is
// centred on the game view and pauses a single-player game while it is open.
#include "ui/popup_window.h"

namespace ui {

// Opens the victory conditions window as the popup (an open popup is kept). Without `always` it
// opens only when it has briefing lines or conditions and the game is not the tutorial. Answers
// the window, or null when nothing opened.
PopupWindow* openVictoryConditionsWindow(bool always);

}  // namespace ui
