#pragma once
// What the retinue asks of the world campaign: its province map, the battle map's per-side
// switch, the location a unit fell at and the campaign map that the after-battle Continue goes
// back to. (The campaign's companions, gold and battle-start windows the retinue asks of the
// campaign directly.)
//
// Also what the hero information screen asks of the campaign map: its status line and whether it
// is open.
//
// The province map's two hooks answer from the campaign's province map; the battle map's switch,
// the location, the campaign map and its status line are filled by the campaign services
// (frontend/campaign_services.cpp). Each hook left unset answers nothing.
#include <cstdint>

#include "rules/type_code.h"

namespace frontend {

struct RetinueCampaignHooks {
    void (*loadProvinceMap)() = nullptr;
    bool (*provinceAllowsRecruit)(int race, rules::TypeCode code) = nullptr;
    // The battle map's entry for the side sets its no-retinue switch.
    bool (*sideHasNoRetinue)(int side) = nullptr;
    // The current location's name (a campaign's fallen units fell there); null for none.
    const char* (*locationName)() = nullptr;
    // The campaign map for the current hero, with the screen help of screen 4.
    void (*openCampaignMap)() = nullptr;
    // The campaign map's status line: the text, or null for its default text.
    void (*setStatusText)(const char* text) = nullptr;
    bool (*campaignMapOpen)() = nullptr;
};
RetinueCampaignHooks& retinueCampaignHooks();

}  // namespace frontend
