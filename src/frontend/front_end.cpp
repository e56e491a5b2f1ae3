// Interim front end.
#include "frontend/front_end.h"

#include "core/settings.h"
#include "frontend/hero_select.h"
#include "frontend/retinue.h"
#include "rules/hero_record.h"

namespace frontend {
namespace {
// Remembers a finished game's outcome, then opens the retinue screen after a hero battle or
// otherwise calls the registered exit.
int victoryOpenings = 0;
int outcome = -1;
void (*victoryExit)() = nullptr;
}  // namespace

void openVictoryScreen(int gameOutcome) {
    outcome = gameOutcome;
    ++victoryOpenings;
    const bool heroBattle = game::gameMode() != game::kTutorial && !core::advancedOptions().tournamentMode && heroOutcomeFlag();
    // Only a retinue screen that opens ends the call here; otherwise control falls through to the
    // exit.
    if (heroBattle && openRetinueScreen(0, 0)) return;
    if (victoryExit) victoryExit();
}
void setVictoryScreenExit(void (*exit)()) { victoryExit = exit; }
int lastGameOutcome() { return outcome; }
int victoryScreenOpenings() { return victoryOpenings; }

}  // namespace frontend
