#pragma once
// In the demo set, the editor's open dialog 118 and its preview 258, game text 385 (the delete
// question), the black preview picture and the random-map templates.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addEditorOpenInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorOpenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorOpenPictures();
std::map<int, std::string> editorOpenGameTexts();

}  // namespace datakit
