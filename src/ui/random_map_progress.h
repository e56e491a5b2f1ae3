#pragma once
// The random map's progress screen as the game screen's parts see it.

namespace ui {

// Set while the progress screen (291) is open; the control panel draws nothing then.
bool& randomMapProgressScreenOpen();

}  // namespace ui
