// Placeholder bodies: being written.
#include "datakit/terrain_panel_writer.h"

namespace datakit {

void addTerrainPanelInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> terrainPanelGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> terrainPanelPictures() { return {}; }
std::map<int, std::string> terrainPanelGameTexts() { return {}; }

}  // namespace datakit
