// Placeholder bodies: the terrain panel is being built.
#include "editor/terrain_palette_panel.h"

namespace editor {

void reloadTerrainPalette() {}
void fillTerrainPanel() {}
void fillTerrainList(int, int, int) {}
int terrainListLine(int, int, int line) { return line; }
int terrainPanelCallback(ui::InterfaceEvent&) { return 0; }
void terrainBrush(const ui::InterfaceEvent&) {}
void fillMapWithTerrain(int) {}

}  // namespace editor
