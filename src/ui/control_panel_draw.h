#pragma once
// The control panel's drawing: the interface's custom draw of the panel strip repaints, into the
// back buffer, only the parts of the panel whose regions have a pending draw (control_panel.h),
// each over its background from the panel bitmap: the hover and focus boxes, the command card,
// the minimap, the hero's area, the information area, the panel buttons and the tooltip.
#include <cstddef>

namespace world {
class GameObject;
}

namespace ui {

struct ControlPanel;

// The custom-draw identifier of the panel strip's drawing control.
constexpr int kControlPanelDraw = 21087;

// Draws the pending regions of the panel (nothing while drawing is suspended or a random map is
// being made) and clears their pending flags.
void drawControlPanel(ControlPanel& panel);
// Registers the panel's drawing with the custom-draw dispatcher (it draws the game's panel).
void registerControlPanelDraw();

// One command-card button: icon 0 or less a bare well; disabled the well and the icon's disabled
// row; enabled the pressed or the normal row.
void drawCardButton(ControlPanel& panel, int icon, int button, bool pressed, bool enabled);
// With `draw` false restores the panel background under the erase rectangle (when pending) and
// the tooltip's rectangle; with `draw` true paints the tooltip.
void drawPanelTip(ControlPanel& panel, bool draw);
// A unit's badge in the selection grid and the garrison list: the frame by size, veterancy and
// damage, then the unit's sprite.
void drawUnitBadge(world::GameObject& unit, int x, int y);
// "%d" of the base when both are equal, else the base and the signed difference ("10 +3",
// "10 -3").
void formatValueWithBonus(int base, int current, char* out, std::size_t size);

}  // namespace ui
