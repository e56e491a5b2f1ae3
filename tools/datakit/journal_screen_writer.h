#pragma once
// The journal window in the demo set: its window, buttons and pictures.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addJournalScreenInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> journalScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> journalScreenPictures();
std::map<int, std::string> journalScreenGameTexts();

}  // namespace datakit
