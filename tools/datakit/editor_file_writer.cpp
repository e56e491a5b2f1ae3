// Placeholder bodies: being written.
#include "datakit/editor_file_writer.h"

namespace datakit {

void addEditorFileInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> editorFileGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorFilePictures() { return {}; }
std::map<int, std::string> editorFileGameTexts() { return {}; }

}  // namespace datakit
