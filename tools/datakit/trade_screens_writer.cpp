// Placeholder: the windows, strings and pictures are being written.
#include "datakit/trade_screens_writer.h"

namespace datakit {

void addTradeScreensInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> tradeScreenGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> tradeScreenPictures() { return {}; }
std::map<int, std::string> tradeScreenGameTexts() { return {}; }

}  // namespace datakit
