#pragma once
// The terrain mode: the grouped terrain list on its panel, the panel's fill and smooth buttons
// and picture, and the brush that paints the picked terrain onto the map.
#include <cstdint>

#include "ui/interface_event.h"

namespace editor {

constexpr int kTerrainPanelScreen = 283;
constexpr int kTerrainList = 9020;
constexpr int kTerrainListSlider = 6001;
// The picture of the picked terrain (a graphic slot shown by a picture control of the panel) and
// the label of its block size.
constexpr int kTerrainPictureGraphic = 99;
constexpr int kTerrainSizeText = 12004;
constexpr int kTerrainFillButton = 102;
constexpr int kTerrainSmoothButton = 365;
// Interface strings: the block size labels by size kind 0-3, and the label for no terrain.
constexpr int kTerrainSizeGroup = 226;
constexpr int kNoTerrainSizeEntry = 4;
constexpr const char* kNoTerrainPicture = "xxxx.bmp";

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

// The terrain type of a tile entry of the palette: the palette counts the packs' tiles from 0,
// the terrain system numbers the same tiles from 1.
int paletteTerrainIndex(int entry);
// The minimap tiles the brush redraws after painting tile (x, y) with a type of this size kind:
// from the tile rounded down to tens, over the blocks that the type covers. False when nothing
// is redrawn (size kind 4 in the earlier revision).
bool terrainBrushRect(int x, int y, int sizeKind, bool earlierRevision, int& left, int& top, int& width, int& height);

}  // namespace editor
