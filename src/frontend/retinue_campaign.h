#pragma once
// What the retinue asks of the world campaign: the companions a campaign offers, its province
// map, the battle map's per-side switch, the location a unit fell at, the campaign's store of
// army points and the campaign map that the after-battle Continue goes back to.
//
// Also what the hero information screen asks of the campaign map: its status line and whether it
// is open.
//
// The province map's two hooks answer from the campaign's province map; the battle map's switch,
// the location, the campaign map and its status line are filled by the campaign services
// (frontend/campaign_services.cpp).
//
// Interim: until the campaign's companions and store are built, no battle has companions and the
// store and the progress are left alone. Each hook left unset answers so.
#include <cstdint>

#include "rules/type_code.h"

namespace frontend {

struct RetinueCampaignHooks {
    // The campaign has companions to offer before a battle; the offer (its dialog) opens.
    bool (*hasCompanions)() = nullptr;
    void (*offerCompanions)() = nullptr;
    // The mercenary table row of companion 0 or 1 (0: none), and marking it used.
    int (*companionCompany)(int which) = nullptr;
    void (*markCompanionUsed)(int which) = nullptr;
    void (*loadProvinceMap)() = nullptr;
    bool (*provinceAllowsRecruit)(int race, rules::TypeCode code) = nullptr;
    // The battle map's entry for the side sets its no-retinue switch.
    bool (*sideHasNoRetinue)(int side) = nullptr;
    // The current location's name (a campaign's fallen units fell there); null for none.
    const char* (*locationName)() = nullptr;
    // The campaign's store of army points is lowered by the cost, and its progress saved.
    void (*spendStore)(int cost) = nullptr;
    // The campaign map for the current hero, with the screen help of screen 4.
    void (*openCampaignMap)() = nullptr;
    // The campaign map's status line: the text, or null for its default text.
    void (*setStatusText)(const char* text) = nullptr;
    bool (*campaignMapOpen)() = nullptr;
};
RetinueCampaignHooks& retinueCampaignHooks();

}  // namespace frontend
