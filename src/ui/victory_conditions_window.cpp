#include "ui/victory_conditions_window.h"

namespace ui {

PopupWindow* openVictoryConditionsWindow(bool) { return nullptr; }

}  // namespace ui
