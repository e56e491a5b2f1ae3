#pragma once
// The campaign options window and the equipment screen in the demo set: their windows and strings.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kCampaignOptionsMark{120, 180, 40}, kEquipmentMark{40, 120, 180};

// On-screen positions (top-left corners) of what a walk clicks.
// The options window's value buttons (rows 0-3), OK, close and restart.
ScreenPoint campaignOptionValueButton(int row);
inline constexpr ScreenPoint kCampaignOptionsOk{120, 430}, kCampaignOptionsClose{560, 430}, kCampaignOptionsRestart{330, 430};
// The equipment screen's close button; a slot's box on screen is `campaign::equipmentSlotBox`
// moved down with the window (`campaign::kEquipmentY`).
inline constexpr ScreenPoint kEquipmentClose{40, 530};

void addCampaignOptionsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> campaignOptionsGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> campaignOptionsPictures();
std::map<int, std::string> campaignOptionsGameTexts();

}  // namespace datakit
