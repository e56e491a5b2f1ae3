#include "ui/control_panel_input.h"

namespace ui {

bool checkHeroLevelUp(ControlPanel&) { return false; }

}  // namespace ui
