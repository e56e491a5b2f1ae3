// The game screen (being built; the skeleton keeps the state).
#include "ui/game_screen.h"

#include "core/game_clock.h"

namespace ui {
namespace {
GameScreen screen;
}  // namespace

GameScreen& gameScreen() { return screen; }
void resetGameScreen() { screen = GameScreen{}; }
int16_t panelTopForWidth(int) { return 450; }
bool widePanelForWidth(int) { return false; }
void openGameScreen() {}
void closeGameScreen() {}
bool gameScreenOpen() { return screen.screenOpen != 0; }
int gameScreenCallback(InterfaceEvent&) { return 0; }
void setGameScreenState(uint16_t state) { screen.gameScreenState = state; }
void setGameInputEnabled(bool on) { screen.inputEnabled = on ? 1 : 0; }
void setGameTimer(bool armed, int32_t seconds) {
    screen.countdownArmed = armed ? 1 : 0;
    screen.countdownSeconds = seconds;
}
bool isGameTimerArmed() { return screen.countdownArmed != 0; }
int32_t gameTimerSeconds() { return screen.countdownSeconds; }
void setWorldShown(bool on) { screen.worldShown = on ? 1 : 0; }
void edgeScroll() {}
void initVictoryCounters(bool) {}
void updateVictoryCounters(bool) {}
void gameTick() {}
void togglePause(bool) {
    core::GameClock& clock = core::gameClock();
    if (clock.speed != 0) {
        screen.pausedSpeed = clock.speed;
        clock.speed = 0;
    } else {
        clock.speed = screen.pausedSpeed ? screen.pausedSpeed : 3;
    }
}
void togglePauseWithMessage() {}
bool trimOrderQueues() { return false; }
bool dropLastQueuedOrder() { return false; }
void postStartEquipment() {}
void deferScreenAction(DeferredScreenAction) {}
void runDeferredScreenActions() {}

}  // namespace ui
