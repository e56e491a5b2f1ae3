// Placeholder: the windows, strings and pictures are being written.
#include "datakit/journal_screen_writer.h"

namespace datakit {

void addJournalScreenInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> journalScreenGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> journalScreenPictures() { return {}; }
std::map<int, std::string> journalScreenGameTexts() { return {}; }

}  // namespace datakit
