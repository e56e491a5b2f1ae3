#pragma once
// The front end's answers to the campaign: the player table of a campaign battle's scenario.
#include <cstdint>

namespace frontend {

// Reads the battle scenario "<name>.scn" of the campaign scenario folder: which of its seven side
// records are active (the eighth entry stays false), and the scenario becomes the setup room's.
// False when the name is not a bare file name or the file's header or side records cannot be read.
bool readCampaignBattleScenario(const char* name, bool active[8]);

// Installs the answers into the campaign's hooks.
void installCampaignServices();

}  // namespace frontend
