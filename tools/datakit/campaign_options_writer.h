#pragma once
// The campaign options window and the equipment screen in the demo set: their windows and strings.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

void addCampaignOptionsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> campaignOptionsGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> campaignOptionsPictures();
std::map<int, std::string> campaignOptionsGameTexts();

}  // namespace datakit
