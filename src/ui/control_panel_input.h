#pragma once
// The control panel's mouse and key input: screen 123 over the panel strip (opened by the game
// screen) and screen 126 over the minimap (opened by the panel), the hit tests of the panel's
// areas, the tooltips, the presses and releases on the command card, the hero area, the
// information area and the focus box, the panel's 50 ms tick with the hero's level-up, and the
// panel keys. Every handler does nothing while no panel exists.
#include <cstdint>

#include "ui/control_panel.h"
#include "ui/interface_event.h"

namespace ui {

struct TooltipText;

// Screen callbacks: 123 (the strip) and 126 (the minimap).
int onPanelScreenEvent(InterfaceEvent& event);
int onMinimapScreenEvent(InterfaceEvent& event);

// The handlers behind `onPanelScreenEvent`; each answers whether it took the event (a press only
// when it was taken on the command card).
bool onPanelMouseMove(ControlPanel& panel, const InterfaceEvent& event);
bool onPanelButtonDown(ControlPanel& panel, const InterfaceEvent& event);
bool onPanelButtonUp(ControlPanel& panel, const InterfaceEvent& event);
bool onPanelTick(ControlPanel& panel, const InterfaceEvent& event);
bool onPanelKey(ControlPanel& panel, const InterfaceEvent& event);

// Tooltips: kind 0 a card button (arg icon, extra 1 when disabled), 2 the hero area, 3 the
// information area, 4 the hover box's object, 5 the focus box's object; other kinds hide.
void showPanelTip(ControlPanel& panel, int kind, int arg, int extra);
void hidePanelTip(ControlPanel& panel);

// The tooltip texts of each kind (false: nothing to show) and their placement by the pointer.
bool cardButtonTipText(int icon, TooltipText& out, bool disabled);
bool heroAreaTipText(int part, int detail, TooltipText& out);
bool infoAreaTipText(TooltipText& out, int part, int detail);
bool hoverBoxTipText(const ControlPanel& panel, TooltipText& out);
bool focusBoxTipText(const ControlPanel& panel, TooltipText& out);
bool layoutPanelTip(const TooltipText& text, PanelTip& tip);

// Hit tests in screen coordinates.
bool minimapTileAt(const ControlPanel& panel, int x, int y, int& tileX, int& tileY);
int heroAreaPartAt(const ControlPanel& panel, int x, int y, int& detail);
int infoAreaPartAt(const ControlPanel& panel, int x, int y, int& detail);
int focusBoxAt(const ControlPanel& panel, int x, int y);

// The places the information area's pages share with their hit tests: the production page's
// repeat toggle and entries (screen points, by the panel's layout column) and the selection
// grid's cells.
constexpr int kMaxProductionEntries = 6;
struct ProductionPlaces {
    int toggleX, toggleY;
    int entryX[kMaxProductionEntries];
    int entryY;
};
const ProductionPlaces& productionPlaces(const ControlPanel& panel);
// The layout column (0-3) of a panel, told by its base line.
int panelLayoutColumnOf(const ControlPanel& panel);
constexpr int kGridColumns = 8, kGridCells = 32, kGridPitch = 29, kGridCell = 30, kGridLeft = 6;
// The screen place of a cell (0-31) of the selection grid.
PanelPoint selectionGridCell(const ControlPanel& panel, int cell);

// Information area parts.
enum InfoAreaPart : int {
    kInfoPartUnit = 32,       // the one unit's picture and fields (detail tells which)
    kInfoPartBackToUnit = 33, // on page 8: back to page 3
    kInfoPartProduction = 34, // 34-39: the production entries
    kInfoPartTribute = 40,
    kInfoPartMenu = 41,
    kInfoPartGarrison = 42,   // 42-45: the garrisoned units' badges
    kInfoPartRepeat = 54,
    kInfoPartPage10 = 55,
    kInfoPartPage8 = 56,
};

// The input state the panel keeps beside its fields: the tick count, the button that went down
// last on the minimap and whether the pointer is over the minimap. The panel's construction
// resets it (the minimap steers with the left button then).
struct PanelInputState {
    uint32_t ticks = 0;
    bool minimapRightLast = false;
    bool pointerOverMinimap = false;
};
PanelInputState& panelInputState();
void resetPanelInputState();

// The level-up step of the tick: raises the local hero's level when its experience reaches the
// threshold; answers whether it did.
bool checkHeroLevelUp(ControlPanel& panel);

}  // namespace ui
