// Placeholder: the campaign battle's map and start are being built.
#include "campaign/campaign_battle_map.h"

namespace campaign {

int16_t currentBattleMap() { return -1; }
void setCurrentBattleMap(const char*) {}
void setCurrentBattleMapIndex(int16_t) {}
const char* currentBattleMapCode() { return ""; }
const CampaignMapSide* battleMapSide(int) { return nullptr; }
const CampaignMapHero* battleMapSideHero(int) { return nullptr; }
bool canStartCampaignBattle(int) { return false; }
bool startCampaignBattle(int, int) { return false; }

}  // namespace campaign
