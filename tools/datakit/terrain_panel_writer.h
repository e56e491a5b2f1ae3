#pragma once
// In the demo set, the editor's terrain panel 283, its strings (group 226) and the terrain pictures "<code>i.bmp".
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addTerrainPanelInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> terrainPanelGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> terrainPanelPictures();
std::map<int, std::string> terrainPanelGameTexts();

}  // namespace datakit
