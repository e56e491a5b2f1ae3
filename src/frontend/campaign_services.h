#pragma once
// The front end's answers to the campaign: the player table of a campaign battle's scenario, the
// message screen, the main menu, the hero sheet and the battle launch through the setup room; and
// the campaign's answers to the screens around a battle (the retinue, the victory and results
// screens, the hero information screen and the scenario titles).
#include <cstdint>

namespace frontend {

// Reads the battle scenario "<name>.scn" of the campaign scenario folder: which of its seven side
// records are active (the eighth entry stays false), and the scenario becomes the setup room's.
// False when the name is not a bare file name or the file's header or side records cannot be read.
bool readCampaignBattleScenario(const char* name, bool active[8]);

// The current campaign location's name; null when there is none.
const char* campaignLocationName();

// Installs the answers into the campaign's hooks and the screens' campaign hooks.
void installCampaignServices();

}  // namespace frontend
