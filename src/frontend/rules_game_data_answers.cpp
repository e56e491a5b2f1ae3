// The default answers of the game data loading: the loading screen, the world's particle
// definitions and the level's sound sets.
#include "audio/sound_sets.h"
#include "frontend/loading_screen.h"
#include "rules/game_data_services.h"
#include "world/particle_defs.h"

namespace rules {

void GameDataServices::setLoadingProgress(int percent) { frontend::setLoadingProgress(percent); }
void GameDataServices::loadParticleDefs() { world::loadParticleDefs(); }
void GameDataServices::loadLevelSounds(bool noUnitSounds, bool force) { audio::loadLevelSounds(noUnitSounds, force); }

}  // namespace rules
