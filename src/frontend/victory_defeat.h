#pragma once
// The victory or defeat screen (323): opened by the end of a game once the world is freed. It
// names the hero, shows six battle statistics of the local side, awards every side's hero its
// experience (hero_experience.h), removes the hero's saved game once the battle has counted, and
// leads on to the level-up screens, the after-battle retinue screen or the main menu. Its results
// button opens the battle results screen (battle_results.h), which hands the events back.
#include <cstdint>

namespace frontend {

constexpr int kVictoryDefeatScreen = 323;
constexpr int kVictoryContinueButton = 75;
constexpr int kVictoryResultsButton = 373;

void enterVictoryDefeat(int outcome);
void drawVictoryDefeat();
void closeVictoryDefeat();
// The results screen switches the screen's events off while it shows and back on when it closes.
void suspendVictoryDefeat();
void resumeVictoryDefeat();
bool isVictoryDefeatOpen();
// The outcome the screen was opened with (1 victory, otherwise defeat).
int victoryDefeatOutcome();

}  // namespace frontend
