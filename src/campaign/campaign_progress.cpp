// Placeholder bodies until this file is written.
#include "campaign/campaign_progress.h"

namespace campaign {

std::string campaignProgressPath() { return {}; }
std::string campaignJournalPath() { return {}; }
bool campaignProgressExists() { return false; }
void deleteCampaignFiles() {}
bool saveCampaignProgress() { return false; }
bool loadCampaignProgress() { return true; }
std::vector<uint8_t> encodeCampaignProgress() { return {}; }
void decodeCampaignProgress(const uint8_t*, size_t) {}
bool startNewCampaign() { return false; }
int16_t initialDiplomacy(int, int) { return 0; }

}  // namespace campaign
