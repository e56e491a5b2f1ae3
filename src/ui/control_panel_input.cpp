#include "ui/control_panel_input.h"

namespace ui {

int onPanelScreenEvent(InterfaceEvent&) { return 0; }
int onMinimapScreenEvent(InterfaceEvent&) { return 0; }
bool onPanelMouseMove(ControlPanel&, const InterfaceEvent&) { return false; }
bool onPanelButtonDown(ControlPanel&, const InterfaceEvent&) { return false; }
bool onPanelButtonUp(ControlPanel&, const InterfaceEvent&) { return false; }
bool onPanelTick(ControlPanel&, const InterfaceEvent&) { return false; }
bool onPanelKey(ControlPanel&, const InterfaceEvent&) { return false; }
void showPanelTip(ControlPanel&, int, int, int) {}
void hidePanelTip(ControlPanel&) {}
bool minimapTileAt(const ControlPanel&, int, int, int&, int&) { return false; }
int heroAreaPartAt(const ControlPanel&, int, int, int&) { return -1; }
int infoAreaPartAt(const ControlPanel&, int, int, int&) { return -1; }
int focusBoxAt(const ControlPanel&, int, int) { return -1; }

}  // namespace ui
