// Stand-ins for the level-up screens and the battle results screen, which are built beside the
// victory or defeat screen: the level-up screens go straight on to the after-battle retinue
// screen, the results screen hands the victory screen its events back at once.
#include "frontend/battle_results.h"
#include "frontend/hero_info.h"
#include "frontend/retinue.h"
#include "frontend/victory_defeat.h"

namespace frontend {

void openAttributePoints(bool, int) { openRetinueScreen(0, 0); }
void openSkillPoints(bool, int) { openRetinueScreen(0, 0); }
void showBattleResults(int) { resumeVictoryDefeat(); }

}  // namespace frontend
