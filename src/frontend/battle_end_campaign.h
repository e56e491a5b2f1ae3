#pragma once
// What the screens after a battle ask of the world campaign: the pending action that a campaign
// battle's outcome carries out (and the reward it gives), the campaign's note for the battle and
// the battle map's per-side entry whose switch says the side has no hero. The campaign services
// fill the hooks (frontend/campaign_services.cpp); each hook left unset answers no reward, no note
// and no battle map entry.
#include <cstdint>

namespace frontend {

struct BattleEndCampaignHooks {
    // Carries out the campaign's pending action with the outcome; returns the reward value.
    int16_t (*finishPendingAction)(int outcome) = nullptr;
    // The campaign's note for the battle; null for none.
    const char* (*battleNote)() = nullptr;
    // The side has an entry on the campaign battle map, and that entry's no-hero switch is set.
    bool (*sideHasBattleMapEntry)(int side) = nullptr;
    bool (*sideHasNoHero)(int side) = nullptr;
};
BattleEndCampaignHooks& battleEndCampaignHooks();

}  // namespace frontend
