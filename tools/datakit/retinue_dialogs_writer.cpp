// Placeholder: the windows, strings and pictures are being written.
#include "datakit/retinue_dialogs_writer.h"

namespace datakit {

void addRetinueDialogsInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> retinueDialogGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> retinueDialogPictures() { return {}; }
std::map<int, std::string> retinueDialogGameTexts(bool) { return {}; }

}  // namespace datakit
