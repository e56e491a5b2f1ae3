#pragma once
// The campaign's retinue dialogs in the demo set: the recruit, the replacement list, the training, the army points and the companions for a battle; their strings, game texts and the trainers' portraits.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addRetinueDialogsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> retinueDialogGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> retinueDialogPictures();
// The army points texts belong to the current revision's numbering (the earlier one uses 722-728
// for other texts).
std::map<int, std::string> retinueDialogGameTexts(bool earlier);

}  // namespace datakit
