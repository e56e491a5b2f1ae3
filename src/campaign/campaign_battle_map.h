#pragma once
// The battle map of the campaign battle in progress: which battle map it is, its per-side settings
// that the hero and retinue placement, the results screens and the saved games read, and the start
// of a campaign battle on it.
#include <cstdint>

#include "campaign/campaign.h"

namespace campaign {

// The index of the battle map of the battle in progress; -1 none. Not reset when a battle ends.
int16_t currentBattleMap();
// The saved-game field that carries the code.
constexpr int kSavedBattleMapCodeBytes = 64;
// The battle map with that code (a terminated text, or the 64 bytes of a saved game, terminated
// before the lookup) becomes current; -1 when none has it.
void setCurrentBattleMap(const char* code);
void setCurrentBattleMapIndex(int16_t map);
// The current battle map's code; empty when none.
const char* currentBattleMapCode();
// The side's entry and hero of the current battle map; null when absent.
const CampaignMapSide* battleMapSide(int side);
const CampaignMapHero* battleMapSideHero(int side);

// Starts the battle on battle map `map` with the allied race: the map screen closes, the setup
// room is preset and the launch sent. False (nothing changed) when the battle cannot be fought.
bool canStartCampaignBattle(int map);
bool startCampaignBattle(int map, int race);

}  // namespace campaign
