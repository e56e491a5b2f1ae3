// The end of a game: the play time, the screens closed, every world record freed (the map's
// sprite set too) and the outcome handed to the victory or defeat screen.
#include "audio/sound_sets.h"
#include "audio/video_player.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/system_info.h"
#include "frontend/game_lifecycle.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/victory_defeat.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "view/minimap.h"
#include "world/movement_grid.h"
#include "world/path_finder.h"
#include "world/world_state.h"

namespace frontend {

namespace {
// Takes a running game down in stages: play time and network first, then the screens over the
// world, the world's records, and last the level sounds and display settings. Steps that read the
// world come before freeWorld, since its records are gone afterwards. The display may be null, so
// each step that uses it checks first.
constexpr int kMenuWidth = 800, kMenuHeight = 600, kDisplayBits = 16;
constexpr uint32_t kEndPauseMs = 50;
}  // namespace

void endGame(int outcome) {
    // Adds to time already counted: 200000 ms before plus 150000 ms now gives 350000, which is not
    // under kShortGameMs.
    game::elapsedPlayTime() += core::gameTime() - game::playStartClock();
    if (net::NetSession* session = net::activeSession()) {
        session->scheduleTransportReset();
        session->stopHostEnumeration();
    }
    gfx::Display* display = core::appGlobals().display;
    if (display) display->fadeScreenOut(kScreenFadeSteps, false);

    game::setShortGame(game::elapsedPlayTime() < kShortGameMs);
    // The hook is optional and runs here while the world's units still exist.
    if (LifecycleHooks& hooks = lifecycleHooks(); hooks.collectVeterans) hooks.collectVeterans();

    view::closeMinimap();
    ui::closeGameScreen();
    if (world::PathContext* paths = worldPathContext()) paths->sectors.freeSectorGraph();
    if (world::MovementGrid* grid = world::movementGrid()) grid->clearGridObjects();
    // An 800-wide display keeps its mode; after a real change the video player has to be bound to
    // the display again.
    if (display && display->screenWidth() >= 1024) {
        display->changeDisplayMode(-1, -1, kMenuWidth, kMenuHeight, kDisplayBits);
        audio::bindVideoToDisplay();
    }

    ui::destroyControlPanel();
    campaign::freeTriggerRuntime();
    freeWorld();
    game::worldRunning() = 0;
    ui::setWorldViewActive(0);

    platform::sleepMs(kEndPauseMs);
    audio::unloadLevelSounds();
    if (display) {
        display->setPresentArea(-1, 0, 0, 0);
        display->invalidateScreen();
        display->holdPresents(false);
        display->cacheBudget = core::memoryBudgets().frontEndGraphicsCache;
    }
    enterVictoryDefeat(outcome);
}

}  // namespace frontend
