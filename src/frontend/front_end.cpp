// Interim front end.
#include "frontend/front_end.h"

#include "audio/music.h"
#include "rules/hero_record.h"

namespace frontend {
namespace {
int16_t mode = kSinglePlayer;
int menuOpenings = 0;
int victoryOpenings = 0;
int outcome = -1;
}

int16_t& gameMode() { return mode; }
bool isRetinueScreenOpen() { return false; }
bool isAfterBattleRetinueOpen() { return false; }
// The main menu starts the intro music.
void openMainMenu(int, int) {
    ++menuOpenings;
    audio::playMusicTrack(0);
}
void enterGameSetup(const uint8_t*, rules::HeroRecord*, bool) {}
void loadPreselectedHero(rules::HeroRecord& hero) { hero = rules::HeroRecord{}; }
int mainMenuOpenings() { return menuOpenings; }
void openVictoryScreen(int gameOutcome) {
    outcome = gameOutcome;
    ++victoryOpenings;
}
int lastGameOutcome() { return outcome; }
int victoryScreenOpenings() { return victoryOpenings; }

}  // namespace frontend
