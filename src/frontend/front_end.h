#pragma once
// The front end as the shell uses it.
//
// Interim: until the victory or defeat screen is built, it records the outcome and goes straight
// on to where the screen leads: the after-battle retinue screen for a hero whose battle counts
// (not a tutorial, not in tournament mode), else the exit (the program returns to the main menu);
// no screen of its own is shown.
#include "frontend/main_menu.h"
#include "game/game_mode.h"

#include <cstdint>

namespace rules {
struct HeroRecord;
}

namespace frontend {

// The setup room entered with a 52-byte connection record (setup_room_join.h); true when the room
// is open.
bool enterGameSetup(const uint8_t* connection, rules::HeroRecord* hero, bool reloadSounds);
void loadPreselectedHero(rules::HeroRecord& hero);
// The victory or defeat screen with a game's outcome (1 victory, 0 defeat); the last outcome
// handed over and how often it opened.
void openVictoryScreen(int outcome);
int lastGameOutcome();
int victoryScreenOpenings();
// Where the victory or defeat screen leads once it is passed; none by default.
void setVictoryScreenExit(void (*exit)());

}  // namespace frontend
