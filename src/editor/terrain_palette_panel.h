#pragma once
// The terrain mode: the grouped terrain list on its panel, the panel's fill and smooth buttons
// and picture, and the brush that paints the picked terrain onto the map.
#include <cstdint>

#include "ui/interface_event.h"

namespace editor {

constexpr int kTerrainPanelScreen = 283;
constexpr int kTerrainList = 9020;

// Builds the palette from the terrain packs unless a dialog is open.
void reloadTerrainPalette();
// Fills the terrain panel as it opens: the first palette entry picked.
void fillTerrainPanel();
void fillTerrainList(int openGroup, int openSubGroup, int keepLine);
int terrainListLine(int openGroup, int openSubGroup, int line);
int terrainPanelCallback(ui::InterfaceEvent& event);
// The map handler of the terrain mode (presses, drag moves and held events).
void terrainBrush(const ui::InterfaceEvent& event);
// Every block of the map set to the terrain type, stepping by the blocks it covers.
void fillMapWithTerrain(int terrainIndex);

}  // namespace editor
