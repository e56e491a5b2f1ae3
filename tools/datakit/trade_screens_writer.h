#pragma once
// The campaign's trading dialogs in the demo set: the merchant, the sale list, the found item and the tavern; their strings, the item pictures, the mercenary portraits and the greying blend.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addTradeScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> tradeScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> tradeScreenPictures();
std::map<int, std::string> tradeScreenGameTexts();

}  // namespace datakit
