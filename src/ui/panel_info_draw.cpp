#include "ui/panel_info_draw.h"

#include "ui/control_panel.h"

namespace ui {

void drawInfoArea(ControlPanel&) {}

}  // namespace ui
