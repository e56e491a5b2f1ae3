#pragma once
// The front end as the shell uses it: the setup room's entry and the preselected hero.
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

}  // namespace frontend
