// Placeholder bodies: being written.
#include "datakit/editor_screens_writer.h"

namespace datakit {

void addEditorScreensInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> editorScreensGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorScreensPictures() { return {}; }
std::map<int, std::string> editorScreensGameTexts() { return {}; }

}  // namespace datakit
