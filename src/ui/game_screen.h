#pragma once
// The game screen: the interface of a running battle. It is backdrop 1 of the interface system
// with `gameScreenCallback`, plus the control panel strip (screen 123) along the bottom. The
// backdrop receives every input event and every 50 ms interface tick that no open screen takes;
// the callback hands each event first to the open popup, then to the active mouse scheme or the
// key handler, and on every tick drives the running world: scrolling, the sides' one-second
// ticks, the random weather, resource deliveries, the game tick with the computer players and a
// render of the view. The main loop scrolls and renders too (`edgeScroll`).
//
// One game screen exists; its state is module-level (`gameScreen()`), and tests reset it.
#include <cstdint>

#include "ui/interface_event.h"

namespace world {
class GameObject;
}

namespace ui {

struct MapAction;

constexpr int kGameScreenBackdrop = 1;
constexpr int kPanelScreen = 123;
constexpr int kPanelStripControl = 137;
constexpr int kPanelScreenDepth = -150;
constexpr int kPanelShownDepth = 150;
constexpr int kMaxPatrolPoints = 16;      // the stored route
constexpr int kMaxPendingPatrol = 15;     // points a Shift-click can add
constexpr uint32_t kDoubleClickTicks = 8;  // 400 ms of interface ticks
constexpr uint32_t kAfterDoubleClick = 1000;

// Pointer modes (the command card and the keys set them through `setPointerMode`).
enum PointerMode : uint16_t {
    kPointerNormal = 0,
    kPointerMovePick = 1,
    kPointerAdvancePick = 2,
    kPointerPatrolPick = 4,
    kPointerGuardPick = 5,
    kPointerRallyPick = 7,
    kPointerPlacement = 8,
    kPointerSpellPoint = 9,
    kPointerProfileTarget = 10,
    kPointerClosed = 0xFFFF,
};

// The scheme routine: event kind (1 press, 2 release, 3 drag), left-button flag, screen x and
// y, event flags, the action to fill (kind 0 on entry) and the caller flag (always 1); true when
// the action is to be run.
using MouseScheme = bool (*)(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action,
                             int fromBackdrop);

struct GameScreen {
    MouseScheme mouseScheme = nullptr;
    int16_t panelTop = 450;
    // Where the control panel put the minimap (its screen's origin).
    int16_t minimapX = 0, minimapY = 0;
    uint8_t widePanel[2] = {0, 0};
    uint8_t inputEnabled = 0;
    uint8_t screenOpen = 0;
    uint8_t worldShown = 0;
    // The game came from a saved game: its first display sets nothing up that a new game would.
    uint8_t loadedFromSave = 0;
    uint8_t wallLaying = 0;
    uint32_t tickCounter = 0;
    uint8_t countdownArmed = 0;
    int32_t countdownSeconds = 0;
    int32_t heartbeatTicks = 0;      // 0-17
    int16_t heartbeatRounds = 0;     // 0-3
    int16_t idleTurnTicks = 0;       // 0-4
    int16_t idleTurnTicksEnd = 0;    // 0-4
    int16_t gridRefreshRenders = 0;  // 0-201
    uint32_t victoryCounterDue = 0;
    uint8_t startAnnounced = 0;
    uint8_t allPlayersReady = 0;
    uint16_t gameScreenState = 0;
    uint32_t gameTickCalls = 0;      // the game tick's call counter, 0-9
    int32_t statisticsSecond = -1;   // the game second of the last statistics tick, -1 none yet
    int32_t openedAt = 0;            // the game time at which the game screen opened
    int32_t digestSecond = -1;       // the battle second of the last world digest logged, -1 none yet

    // The pointer: mode and its code, the modifier latches, the patrol route being picked.
    uint16_t pointerMode = kPointerClosed;
    uint32_t pointerParam = 0;
    uint8_t keepPointerMode = 0;
    uint8_t placedWithModifier = 0;
    int16_t patrolCount = 0;
    uint32_t patrolPoints[kMaxPatrolPoints] = {};  // x in the low, y in the high 16 bits
    int16_t patrolStartX = 0, patrolStartY = 0;
    world::GameObject* lastClickedObject = nullptr;
    uint32_t doubleClickType = 0;
    uint8_t heldButtonOverPanel = 0;

    // The game speed and volume kept while paused.
    int16_t pausedSpeed = 0;
    int32_t pausedVolume = 0;
};

GameScreen& gameScreen();
// Back to the closed state (tests, and the program when a game ends).
void resetGameScreen();

// The panel strip's top and the wide-panel flag for a display width (800, 1024, 1280, 1600;
// other widths read as the nearest smaller one, 800 below it).
int16_t panelTopForWidth(int width);
bool widePanelForWidth(int width);

void openGameScreen();
void closeGameScreen();
bool gameScreenOpen();
// The screen is open with its input switched off (a save window, a confirmation box, loading):
// key commands and the announcements of newly available types are held back.
bool gameInputLocked();
int gameScreenCallback(InterfaceEvent& event);
void setGameScreenState(uint16_t state);
void setGameInputEnabled(bool on);
void setGameTimer(bool armed, int32_t seconds);
bool isGameTimerArmed();
int32_t gameTimerSeconds();
void setWorldShown(bool on);
// Marks the open game screen's game as one read from a saved game (cleared when the screen opens).
void setLoadedFromSave(bool on);
void edgeScroll();
void initVictoryCounters(bool show);
void updateVictoryCounters(bool chooseShown);
void gameTick();
void togglePause(bool showMessage);
void togglePauseWithMessage();
// A game text on the global message line (position kind, time units).
void showGlobalText(int textNumber, int kind, int time);
bool trimOrderQueues();
bool dropLastQueuedOrder();
void postStartEquipment();

// The main loop's world-view flag: its frames scroll, update and render the game view only while
// it is 1. The program installs the switch at start; without one nothing happens.
using WorldViewRoutine = void (*)(uint8_t on);
void setWorldViewRoutine(WorldViewRoutine routine);
void setWorldViewActive(uint8_t on);

// Work the callback must not do inside an event (loading, leaving, quitting free the world, the
// popup and the backdrop): queued here and run by the main loop's frame.
using DeferredScreenAction = void (*)();
void deferScreenAction(DeferredScreenAction action);
void runDeferredScreenActions();

}  // namespace ui
