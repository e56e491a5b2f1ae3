#pragma once
// In the demo set, the editor's file menu: the panel 83, the new-scenario and save-as dialog 117,
// their strings (groups 48, 77, 184, 185, 223).
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addEditorFileInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorFileGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorFilePictures();
std::map<int, std::string> editorFileGameTexts();

}  // namespace datakit
