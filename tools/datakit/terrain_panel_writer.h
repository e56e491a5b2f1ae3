#pragma once
// In the demo set, the editor's terrain panel 283, its strings (group 226) and the terrain pictures "<code>i.bmp".
//
// The panel (650 x 148, opened at (150, 452)): the terrain list 9020 with its scroll bar 6001, the
// picture control of graphic 99 (the picked terrain's picture, "xxxx.bmp" for none), the block
// size label 12004 under it, and the buttons 102 (Fill) and 365 (Smooth). The pictures are
// swatches of the types' tilesets; graphic 99 starts as "xxxx.bmp" of the graphics archive, and
// the pack archive holds "xxxx.bmp" too, since a picked terrain leaves the pack as its archive.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

inline constexpr XciColour kTerrainPanelMark{200, 90, 160};
constexpr int kTerrainPictureWidth = 64, kTerrainPictureHeight = 48;

void addTerrainPanelInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> terrainPanelGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> terrainPanelPictures();
std::map<int, std::string> terrainPanelGameTexts();
// The pictures that the terrain pack archive "Grassland.xcr" holds for the panel.
std::vector<ArchiveEntrySource> terrainPackPictures();
// The colour (0xRRGGBB) of a terrain picture at (x, y): "<code>i.bmp" of a demo type or
// "xxxx.bmp" for any other code.
uint32_t terrainPictureColour(const std::string& code, int x, int y);

// Where the walks click on the open panel: the middle of list line n (counted from the list's
// first shown line), and the two buttons.
ScreenPoint terrainListLinePoint(int line);
ScreenPoint terrainFillButtonPoint();
ScreenPoint terrainSmoothButtonPoint();

}  // namespace datakit
