// Placeholder bodies: the cut-scene player is being built.
#include "campaign/cut_scene_player.h"

namespace campaign {

void playCutScene(const char*) {}
void loadCutSceneText(const char*) {}
void freeCutSceneTexts() {}
void installCutScenePlayer() {}

}  // namespace campaign
