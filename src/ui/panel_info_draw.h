#pragma once
// The control panel's information area (region 3): the page of the selection by the panel's
// information mode, drawn over the area's background.
namespace ui {

struct ControlPanel;

// Draws the information area's page for the panel's information mode (the background is
// already there).
void drawInfoArea(ControlPanel& panel);

}  // namespace ui
