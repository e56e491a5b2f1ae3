#include "ui/saved_game_window.h"

namespace ui {

PopupWindow* openSavedGameWindow() { return nullptr; }

}  // namespace ui
