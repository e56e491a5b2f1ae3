#include "ui/control_panel_draw.h"

#include <cstdio>

#include "ui/control_panel.h"
#include "ui/panel_info_draw.h"

namespace ui {

void drawControlPanel(ControlPanel&) {}
void registerControlPanelDraw() {}
void drawCardButton(ControlPanel&, int, int, bool, bool) {}
void drawPanelTip(ControlPanel&, bool) {}
void drawUnitBadge(world::GameObject&, int, int) {}

void formatValueWithBonus(int base, int current, char* out, std::size_t size) {
    if (!out || size == 0) return;
    if (base == current) std::snprintf(out, size, "%d", base);
    else if (current > base) std::snprintf(out, size, "%d +%d", base, current - base);
    else std::snprintf(out, size, "%d %d", base, current - base);
}

}  // namespace ui
