// Placeholder bodies until this file is written.
#include "campaign/campaign_data.h"

namespace campaign {

bool loadCampaign(bool) { return false; }
bool loadCampaignData() { return false; }
bool loadLocationFile(const char*) { return false; }
bool loadActionFile(const char*) { return false; }
bool loadAmbushFile(const char*) { return false; }
bool loadMapFile(const char*) { return false; }
bool loadGlobalVariables(const char*) { return false; }
bool loadGlobalBonuses(const char*) { return false; }
void resolveCampaignRefs() {}
void readCampaignCondition(core::XmlReader&, core::XmlNode*, CampaignCondition&) {}
int16_t bonusKindOfWord(const char*, int16_t unchanged) { return unchanged; }
bool extractCampaignEntry(const char*, const char*, const char*, char*, int) { return false; }

}  // namespace campaign
