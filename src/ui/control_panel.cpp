// The control panel.
#include "ui/control_panel.h"

#include <cstddef>
#include <memory>

namespace ui {

namespace {
std::unique_ptr<ControlPanel> gamePanel;
}  // namespace

ControlPanel* controlPanel() { return gamePanel.get(); }
ControlPanel& createControlPanel() {
    gamePanel = std::make_unique<ControlPanel>();
    return *gamePanel;
}
void destroyControlPanel() { gamePanel.reset(); }

void constructControlPanel(ControlPanel&) {}
void loadPanelGraphics(ControlPanel&) {}
void closeControlPanel(ControlPanel&) {}
void openPanelMinimap(ControlPanel&) {}
void setPanelValue(ControlPanel& panel, int index, int16_t value) {
    if (index >= 0 && index < kPanelRegions) panel.panelValues[static_cast<std::size_t>(index)] = value;
}
void markPanelDirty(ControlPanel&, int) {}
void markPanelAllDirty(ControlPanel&) {}
void updateControlPanel(ControlPanel&) {}
void onPanelNotification(ControlPanel&, const PanelNotice&) {}
void flashMinimapAt(ControlPanel&, int, int, bool) {}
void setHoverTarget(ControlPanel&, const world::GameObject*) {}
void setFocusObject(ControlPanel&, const world::GameObject*) {}
void markRegionsUnder(ControlPanel&, int, int, int, int) {}

}  // namespace ui
