// Interim: the later stages' default answers (nothing happens).
#include "ai/player_stage_hooks.h"

namespace ai {

namespace {
PlayerStageHooks defaultHooks;
PlayerStageHooks* installed = nullptr;
}  // namespace

PlayerStageHooks& playerStageHooks() { return installed ? *installed : defaultHooks; }
void setPlayerStageHooks(PlayerStageHooks* hooks) { installed = hooks; }

}  // namespace ai
