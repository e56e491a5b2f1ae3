// Placeholder bodies until this file is written.
#include "campaign/campaign_rules.h"

namespace campaign {

void setCurrentLocation(int, bool) {}
void revealLocationAndNeighbours(int) {}
bool locationEntryAllowed(int) { return true; }
bool isLocationShown(int) { return false; }
int locationStanding(int) { return 3; }
int countLocationTexts(int) { return 0; }
const char* linkText(int, int) { return nullptr; }
int linkTravelTime(int, int) { return 0; }
bool isLandRoute(int, int) { return true; }
int findLocationAt(int32_t, int32_t, int32_t, bool) { return -1; }
const char* currentLocationName() { return ""; }
void advanceCampaignDate(int) {}
int campaignYear() { return 3800; }
int campaignDayOfYear() { return 1; }
bool testCampaignCondition(int, const CampaignCondition&) { return false; }
bool applyCampaignEffect(int, bool, const CampaignCondition&) { return false; }
int countLocationActions(int) { return 0; }
bool getLocationAction(int, int, LocationAction&) { return false; }
int runCampaignAction(const CampaignAction&, int) { return 0; }
int finishPendingAction(bool) { return 0; }
const char* takeRewardMessage() { return ""; }
int raceAttitudeCategory(int) { return 2; }
void setCampaignOptions(int, int, int, int) {}
int rollAmbush(int, int, AmbushRoll&) { return -1; }
int countCampaignCompanions() { return 0; }
bool hasFreeCompanionSlot() { return true; }
bool isCampaignCompanion(int) { return false; }
int campaignCompanion(int) { return -1; }
void setCampaignCompanion(int, bool) {}
int32_t campaignBonusTotal(int, int) { return 0; }
int16_t opponentStrength(int) { return 0; }
int rateCampaignBattle(const CampaignAction&, int) { return 0; }
bool loadCampaignHint(int, char* text, int textSize, int&) { if (textSize > 0) text[0] = 0; return false; }

}  // namespace campaign
