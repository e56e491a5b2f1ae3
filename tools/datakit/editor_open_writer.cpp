// Placeholder bodies: being written.
#include "datakit/editor_open_writer.h"

namespace datakit {

void addEditorOpenInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> editorOpenGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorOpenPictures() { return {}; }
std::map<int, std::string> editorOpenGameTexts() { return {}; }

}  // namespace datakit
