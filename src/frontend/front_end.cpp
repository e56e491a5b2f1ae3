// Interim front end.
#include "frontend/front_end.h"

#include "rules/hero_record.h"

namespace frontend {
namespace {
int victoryOpenings = 0;
int outcome = -1;
void (*victoryExit)() = nullptr;
}  // namespace

void enterGameSetup(const uint8_t*, rules::HeroRecord*, bool) {}
void openVictoryScreen(int gameOutcome) {
    outcome = gameOutcome;
    ++victoryOpenings;
    if (victoryExit) victoryExit();
}
void setVictoryScreenExit(void (*exit)()) { victoryExit = exit; }
int lastGameOutcome() { return outcome; }
int victoryScreenOpenings() { return victoryOpenings; }

}  // namespace frontend
