// Interim front end.
#include "frontend/front_end.h"

#include "rules/hero_record.h"

namespace frontend {
namespace {
int16_t mode = kSinglePlayer;
int victoryOpenings = 0;
int outcome = -1;
void (*victoryExit)() = nullptr;
}  // namespace

int16_t& gameMode() { return mode; }
bool isRetinueScreenOpen() { return false; }
bool isAfterBattleRetinueOpen() { return false; }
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
