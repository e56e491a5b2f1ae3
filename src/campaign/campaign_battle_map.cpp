// The battle map of the campaign battle in progress and the start of a campaign battle.
#include "campaign/campaign_battle_map.h"

#include <cstring>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_rules_parts.h"

namespace campaign {

namespace {

int16_t& battleMap() {
    static int16_t map = -1;
    return map;
}

const CampaignMap* currentMap() {
    const int16_t map = battleMap();
    return isCampaignMap(map) ? &campaignState().maps[map] : nullptr;
}

}  // namespace

int16_t currentBattleMap() { return battleMap(); }

void setCurrentBattleMap(const char* code) {
    // A code as long as the field, or longer, is no battle map's: codes are terminated within it.
    const size_t length = code ? strnlen(code, kSavedBattleMapCodeBytes) : 0;
    char name[kCodeBytes] = {};
    if (length > 0 && length < sizeof name) std::memcpy(name, code, length);
    battleMap() = static_cast<int16_t>(name[0] ? findCampaignMap(name) : -1);
}

void setCurrentBattleMapIndex(int16_t map) { battleMap() = isCampaignMap(map) ? map : -1; }

const char* currentBattleMapCode() {
    static char code[kCodeBytes] = {};
    const CampaignMap* map = currentMap();
    copyField(code, map ? map->code : "");
    return code;
}

const CampaignMapSide* battleMapSide(int side) {
    const CampaignMap* map = currentMap();
    if (!map || side < 0 || side >= kMapSides || !map->sidePresent[side]) return nullptr;
    return &map->sides[side];
}

const CampaignMapHero* battleMapSideHero(int side) {
    const CampaignMap* map = currentMap();
    if (!map || side < 0 || side >= kMapSides || !map->heroPresent[side]) return nullptr;
    return &map->heroes[side];
}

bool canStartCampaignBattle(int map) {
    const auto canLaunch = campaignHooks().canLaunchBattle;
    return isCampaignMap(map) && canLaunch && canLaunch(map);
}

bool startCampaignBattle(int map, int race) {
    if (!canStartCampaignBattle(map)) return false;
    const auto launch = campaignHooks().launchBattle;
    battleMap() = static_cast<int16_t>(map);
    closeCampaignMap();
    if (launch && launch(map, race, opponentStrength(race) + 1)) return true;
    // The launch failed: back to the map the player left.
    openCampaignMap(campaignState().name);
    return false;
}

}  // namespace campaign
