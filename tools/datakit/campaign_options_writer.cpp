// Placeholder: the windows, strings and pictures are being written.
#include "datakit/campaign_options_writer.h"

namespace datakit {

void addCampaignOptionsInterface(InterfaceSource&, bool) {}
std::vector<CatalogueGraphic> campaignOptionsGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> campaignOptionsPictures() { return {}; }
std::map<int, std::string> campaignOptionsGameTexts() { return {}; }

}  // namespace datakit
