#pragma once
// The start of a campaign battle: the battle map of the campaign becomes a ready-made setup room
// for a local one-player session, and the launch (3014) goes out as the room's Start would send
// it, so the ordinary game start creates the battle on the campaign's scenario file or on a
// random map.
//
// The battle map is judged whole before anything changes: a scenario that is not a bare file
// name, a file that is missing or short or whose header or side records cannot be read, a header
// naming fewer than one or more than six players, or a random map without a present side refuse
// the battle.
#include <cstdint>

#include "game/game_setup.h"
#include "game/scenario_header.h"

namespace frontend {

class SetupRoom;

// What the start takes from a battle map's scenario file.
struct CampaignBattleFile {
    game::ScenarioHeader header;
    game::PlayerHeader players[game::kPlayerHeaderCount];
};
// Reads the campaign scenario "<name>.scn" (the campaign scenario folder's). False when the name is
// not a bare file name, or the file, its header or its side records cannot be read.
bool readCampaignBattleFile(const char* name, CampaignBattleFile& out);

// Whether battle map `map` gives a usable room.
bool canLaunchCampaignBattle(int map);
// Presets the room from battle map `map` for the allied race with the opponents' level (1-6),
// every seat on the local session slot. False, the room untouched, when the map is refused.
bool presetCampaignRoom(SetupRoom& room, int map, int race, int level, int32_t localSlot);
// The whole start: the local session hosted, the room preset, the campaign game mode and the
// launch sent once and run here. False when the map is refused or there is no session.
bool launchCampaignBattle(int map, int race, int level);

}  // namespace frontend
