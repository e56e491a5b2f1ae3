#pragma once
// In the demo set, the editor's frame: the tool panel 82 with its mode buttons and minimap, the veil 112, the message boxes 255 and 292, their strings (groups 45-47), and the marker sprites' codes in "Effects1.xcr".
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addEditorScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorScreensGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorScreensPictures();
std::map<int, std::string> editorScreensGameTexts();

}  // namespace datakit
