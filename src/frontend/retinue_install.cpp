// The retinue's answers to the game's start and end and to the start commands of a network game.
#include "frontend/lifecycle_hooks.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"
#include "net/control_authority.h"

namespace frontend {

namespace {

bool openBeforeBattle(int points) { return openRetinueScreen(1, points); }

void placeAtStart(bool network) {
    if (network) placeRetinueNetwork();
    else placeRetinue();
}

void collectLocalVeterans() { collectVeterans(net::localSide()); }

}  // namespace

void installRetinue() {
    LifecycleHooks& hooks = lifecycleHooks();
    hooks.openRetinueScreen = &openBeforeBattle;
    hooks.resetRetinueBattleState = &resetRetinueBattleState;
    hooks.placeRetinue = &placeAtStart;
    hooks.collectVeterans = &collectLocalVeterans;
    installRetinueChoiceHooks();
    installRetinueScreenDraws();
}

}  // namespace frontend
