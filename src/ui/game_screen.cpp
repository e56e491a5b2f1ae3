// The game screen: backdrop 1 with its callback, the control panel strip, the 50 ms tick that
// drives the running world, and the main loop's edge scroll.
#include "ui/game_screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "net/item_records.h"
#include "net/net_session.h"
#include "net/player_commands.h"
#include "net/start_handshake.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"
#include "rules/type_code.h"
#include "ui/building_card_actions.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_keys.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/key_map.h"
#include "ui/map_action.h"
#include "ui/mouse_schemes.h"
#include "ui/screen_state.h"
#include "ui/unit_card_actions.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace ui {
namespace {

GameScreen screen;
std::vector<DeferredScreenAction> deferred;

constexpr int kGlobalLine = -1;        // any player number outside 0-5 names the global line
constexpr int kKeepColour = -2;        // the global line keeps its colour
constexpr int32_t kKeyF9 = 274;
constexpr int32_t kKeySpace = 32, kKeyEnter = 13, kKeyEscape = 27;
constexpr int32_t kKeyPreviousRecruiter = 11, kKeyNextRecruiter = 9;  // Shift+Tab, Tab
constexpr int kHeartbeatPeriod = 18;     // ticks between trigger timer runs
constexpr int kTimerStateRounds = 3;     // timer runs between countdown state sends, less one
constexpr int kIdleTurnPeriod = 5;
constexpr int16_t kGridRefreshRenders = 200;
constexpr int kComputerPlayerPeriod = 10;
constexpr uint32_t kVictoryCounterPeriodMs = 1500;
constexpr int kAnnouncementText = 680;  // + the side's colour number
constexpr int kScreenshotText = 186;
constexpr int kSpeedText = 88;          // + the game speed (88: paused)
constexpr uint16_t kStateRunning = 2;

gfx::Display* display() { return core::appGlobals().display; }
InterfaceManager* interface() { return core::appGlobals().interface; }

bool loadingScreen() {
    const gfx::Display* d = display();
    return d && d->loadingScreenOn();
}

bool multiplayer() { return game::gameMode() == game::kMultiplayer; }

view::PopupSlot* popupSlot() {
    view::GameView* v = view::gameView();
    return v ? &v->overlays().popup() : nullptr;
}

// The scroll step in tiles: 1 while laying walls, else "ScrollRate" kept to 1-5.
int scrollStep() {
    if (screen.wallLaying || screenState().wallPlan.isPlacingWalls()) return 1;
    return std::clamp<int>(core::preferences().scrollRate, 1, 5);
}

// The pointer at a screen edge moves the view target by the step; none while a box is dragged.
void edgeDelta(const gfx::Display& d, int step, int& dx, int& dy) {
    if (screenState().dragBox.isDragBoxActive()) return;
    int x = 0, y = 0;
    d.getMousePosition(x, y);
    if (x <= 0) dx -= step;
    else if (x >= d.screenWidth() - 1) dx += step;
    if (y <= 0) dy -= step;
    else if (y >= d.screenHeight() - 1) dy += step;
}

void scrollBy(view::GameView& v, int dx, int dy) {
    if (dx || dy) v.scrollViewTo(v.scrollTargetX() + dx, v.scrollTargetY() + dy);
}

void advanceViewAnimations(view::GameView& v) {
    v.updateView();
    v.terrain().animateTerrain(platform::timeGetTime());
    gfx::mainSpriteSet().ageSpriteFrames();
}

void holdOrderLines(int32_t flags) {
    if (view::WorldEffects* effects = view::worldEffects())
        effects->orderLines().setOrderLinesHeld((flags & (kFlagShift | kFlagAlt)) != 0);
}

// The campaign's computer leaders, each on its side's line, two time units apart.
void announceLeaders() {
    view::WorldEffects* effects = view::worldEffects();
    if (!effects) return;
    world::SideServices& sides = world::sideServices();
    int n = 0;
    for (int side = 0; side < 6; ++side) {
        if (!sides.sideInGame(side) || !sides.isComputerSide(side)) continue;
        const rules::MercenaryRecord* leader = rules::mercenaryTable().band(gameScreenServices().sideLeaderIndex(side));
        const int colour = game::playerHeader(side).colour;
        // The colour picks both the text and the line's colour ramp: only 0-7 have them.
        if (!leader || colour < 0 || colour > 7) continue;
        std::string text = core::gameText(kAnnouncementText + colour);
        text.append(leader->name, strnlen(leader->name, sizeof leader->name));
        effects->messageLines().setMessageLineText(text.c_str(), side);
        effects->messageLines().showMessageLine(1, 7 + n, colour, side);
        n += 2;
    }
}

// Tick step 2.1: the patrol route picked with Shift held goes out once Shift is let go. Only a
// unit can patrol: with no selection or a building first nothing is ordered and the points go.
void finishPatrolPick(int32_t flags) {
    if ((flags & kFlagShift) || screen.pointerMode != kPointerPatrolPick || screen.patrolCount <= 0) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* first = registry ? registry->firstObject() : nullptr;
    if (first && first->kind == world::kUnit) {
        MapAction action;
        action.kind = kActPatrol;
        action.object = first;
        action.x = -1;
        action.y = -1;
        runMapAction(action);
    }
    screen.patrolCount = 0;
    gameScreenServices().setPanelModeFromSelection();
    screen.pointerMode = kPointerNormal;
}

// Tick step 2.2: the placement made with a modifier ends once the modifiers are let go.
void releaseModifierPlacement(int32_t flags) {
    holdOrderLines(flags);
    if ((flags & (kFlagShift | kFlagAlt)) || !screen.placedWithModifier) return;
    screen.placedWithModifier = 0;
    if (screen.pointerMode != kPointerPlacement) return;
    screen.pointerMode = kPointerNormal;
    if (view::GameView* v = view::gameView()) {
        v->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
        v->requestRedraw();
    }
}

// Tick step 2.4: the trigger timers every 18 ticks, the countdown state every fourth time.
void heartbeat() {
    if (++screen.heartbeatTicks < kHeartbeatPeriod) return;
    screen.heartbeatTicks = 0;
    GameScreenServices& services = gameScreenServices();
    services.tickTriggerTimers();
    if (screen.heartbeatRounds >= kTimerStateRounds) {
        screen.heartbeatRounds = 0;
        services.sendTimerState();
    } else {
        ++screen.heartbeatRounds;
    }
}

// Tick step 2.6: scrolling by the edges and the arrow keys, the counters and the view's
// animations.
void scrollAndAnimate() {
    view::GameView* v = view::gameView();
    gfx::Display* d = display();
    if (!v || !v->isWorldLoaded() || !screen.worldShown || loadingScreen()) return;
    const int step = scrollStep();
    int dx = 0, dy = 0;
    if (d) edgeDelta(*d, step, dx, dy);
    const uint32_t arrows = platform::asyncArrowKeys();
    if (arrows & platform::kArrowUp) dy -= step;
    if (arrows & platform::kArrowDown) dy += step;
    if (arrows & platform::kArrowLeft) dx -= step;
    if (arrows & platform::kArrowRight) dx += step;
    scrollBy(*v, dx, dy);
    view::VictoryCounters& counters = v->overlays().victoryCounters();
    counters.refreshVictoryCounters();
    if (counters.shown()) updateVictoryCounters(false);
    advanceViewAnimations(*v);
}

// Tick step 3: the idle turns, the sides' one-second ticks and the random weather.
void tickWorld(world::ObjectRegistry& registry, int32_t now) {
    screen.idleTurnTicks = static_cast<int16_t>((screen.idleTurnTicks + 1) % kIdleTurnPeriod);
    if (screen.idleTurnTicks == 0) {
        if (world::FigureMap* map = world::figureMap()) map->idleTurnVisibleFigures();
    }
    world::tickSides(registry, now);
    if (view::WorldEffects* effects = view::worldEffects()) effects->weather().changeWeatherAtRandom(now);
}

// Tick step 4: the first tick that finds the world loaded shows it.
bool showWorldFirstTime() {
    view::GameView* v = view::gameView();
    if (screen.worldShown || !v || !v->isWorldLoaded()) return false;
    if (InterfaceManager* ui = interface()) ui->setScreenDepth(kPanelScreen, kPanelShownDepth);
    v->overlays().resourceCounters().setResourceCounterLayout(4);
    v->requestRedraw();
    gameScreenServices().markPanelAllDirty();
    screen.worldShown = 1;
    screen.gameScreenState = kStateRunning;
    return true;
}

void renderWholeView(view::GameView& v) { v.renderFrame(-1, -1, -1, -1); }

// Tick step 5.
void runGameAndRender(bool firstDisplay) {
    GameScreenServices& services = gameScreenServices();
    if (screen.gameScreenState == kStateRunning) {
        if (!view::gameView() || !screen.worldShown) return;
        services.resourceTick();
        gameTick();
        view::GameView* v = view::gameView();  // the game tick may have ended the game
        if (firstDisplay || !v) return;
        renderWholeView(*v);
        if (screen.gridRefreshRenders > kGridRefreshRenders) {
            screen.gridRefreshRenders = 0;
            services.refreshGridOccupants();
        } else {
            ++screen.gridRefreshRenders;
        }
        return;
    }
    services.tickSceneFocus();
    if (screen.gameScreenState != 1) return;
    screen.idleTurnTicksEnd = static_cast<int16_t>((screen.idleTurnTicksEnd + 1) % kIdleTurnPeriod);
    if (screen.idleTurnTicksEnd != 0) return;
    if (world::FigureMap* map = world::figureMap()) map->idleTurnVisibleFigures();
    if (view::GameView* v = view::gameView()) renderWholeView(*v);
}

// Tick step 7: what the first display does after its tick.
void completeFirstDisplay() {
    GameScreenServices& services = gameScreenServices();
    gfx::Display* d = display();
    if (d) {
        platform::RecursiveLock hold(d->displayLock());
        d->mergeDirtyRect(0, 0, 1600, 1200);
    }
    services.markPanelAllDirty();
    const uint16_t level = static_cast<uint16_t>(65535 - core::preferences().gammaCorrection * 8191);
    if (d) d->setGammaRamp(level, level, level, 0);
    services.buildDistanceVolumes();
    if (d) d->presentFrame(true, true, true, true);
    // A saved game already holds its heroes' equipment.
    if (!screen.loadedFromSave) postStartEquipment();
    services.newBuildingAvailable();
    services.newUnitAvailable();
    if (const view::FogMap* fog = view::fogMap()) {
        if (world::FigureMap* map = world::figureMap()) {
            if (fog->fogFlagA()) map->revealFogOfWar();
            else if (fog->fogFlagB()) map->revealFog();
        }
    }
    if (d) d->setLoadingScreen(false);
    if (view::GameView* v = view::gameView()) v->requestRedraw();
    services.openMinimap();
    view::GameView* v = view::gameView();
    if (v && screen.countdownArmed && !multiplayer()) {
        v->overlays().countdown().stampCountdownTimes();
        v->overlays().countdown().startCountdown(screen.countdownSeconds, -1);
    }
    updateVictoryCounters(true);
    // The start window belongs to a new game; a loaded one goes on where it was saved.
    if (!multiplayer() && !screen.loadedFromSave) services.showStartWindow(game::gameMode() != game::kTutorial);
}

// Tick step 8: a multiplayer game waits for every player; this one says it is ready.
void announceReady() {
    GameScreenServices& services = gameScreenServices();
    services.openWaitingMessage();
    services.rebuildCommandCard();
    const net::NetSession* session = core::appGlobals().session;
    const int16_t slot = static_cast<int16_t>(session ? session->localPlayerSlot() : 0);
    const uint8_t payload[2] = {static_cast<uint8_t>(slot & 0xFF), static_cast<uint8_t>((slot >> 8) & 0xFF)};
    services.sendGameCommand(net::kPlayerInGameCode, payload, sizeof payload);
}

void onTick(InterfaceEvent& event) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    if (!screen.startAnnounced && view::worldEffects() && screen.worldShown) {
        screen.startAnnounced = 1;
        if (game::gameMode() == game::kCampaign) announceLeaders();
    }
    const int32_t now = core::gameTime();
    if (screen.gameScreenState == kStateRunning && !loadingScreen()) {
        finishPatrolPick(event.flags);
        releaseModifierPlacement(event.flags);
        if (screen.inputEnabled != 1) return;
        heartbeat();
        updatePointerCursor(event);
        ++screen.tickCounter;
        gameScreenServices().refreshControlPanel();
        scrollAndAnimate();
    }
    if (!screen.screenOpen || !(registry = world::objectRegistry())) return;
    if (screen.gameScreenState == kStateRunning) tickWorld(*registry, now);
    // The world is first shown once play starts: not under the retinue screen or while the start
    // waits for the other players, both of which end with the loading picture up until then.
    const bool firstDisplay =
        !gameScreenServices().retinueScreenShown() && !net::isStartWaitDialogOpen() && showWorldFirstTime();
    runGameAndRender(firstDisplay);
    if (!screen.screenOpen) return;
    if (view::PopupSlot* popup = popupSlot(); popup && popup->tick(event)) return;
    if (!screen.screenOpen || !firstDisplay) return;
    completeFirstDisplay();
    if (!screen.allPlayersReady && game::isPlayMode() && multiplayer()) announceReady();
}

void onKey(InterfaceEvent& event) {
    GameScreenServices& services = gameScreenServices();
    if (services.retinueScreenShown()) return;
    // A key event carries its key code in the control field.
    const int32_t key = event.control;
    if (services.sceneRunning()) {
        if (key == kKeySpace || key == kKeyEnter || key == kKeyEscape) services.sceneKey(key);
        return;
    }
    holdOrderLines(event.flags);
    if (view::PopupSlot* popup = popupSlot(); popup && popup->key(event)) return;
    if (!screen.screenOpen) return;
    if (key == kKeyF9) {
        if (gfx::Display* d = display()) d->saveScreenshot(-1, 0, 0, 0, nullptr);
        showGlobalText(kScreenshotText, 2, 2);
    }
    if (screen.gameScreenState == kStateRunning) handleGameKey(key, event.flags);
}

// Kinds 1-4: the popup first, then the mouse scheme and the action it fills.
void onMouse(InterfaceEvent& event) {
    view::PopupSlot* popup = popupSlot();
    if (!popup) return;
    bool taken = false;
    switch (event.kind) {
        case kEventPress: taken = popup->buttonDown(event); break;
        case kEventClick: taken = popup->buttonUp(event); break;
        default: taken = popup->pointerMove(event); break;
    }
    if (taken || !screen.screenOpen || screen.gameScreenState != kStateRunning || !screen.mouseScheme) return;
    MapAction action;
    if (screen.mouseScheme(event.kind, (event.flags & kFlagLeft) != 0, event.relativeX, event.relativeY, event.flags,
                           action, 1))
        runMapAction(action);
}

void onPointerMove(InterfaceEvent& event) {
    if (screen.gameScreenState != kStateRunning) return;
    updatePointerCursor(event);
    view::PopupSlot* popup = popupSlot();
    if (popup && popup->pointerMove(event)) return;
    if (screen.screenOpen) gameScreenServices().panelPointer(event);
}

int panelStripCallback(InterfaceEvent& event) { return gameScreenServices().panelCallback(event); }

bool showsCounters(int gameType) {
    return gameType == 4 || gameType == 5 || gameType == 7 || gameType == 8 || gameType == 12;
}
bool hidesCounters(int gameType) {
    return (gameType >= 0 && gameType <= 3) || gameType == 6 || (gameType >= 9 && gameType <= 11);
}

int16_t flagCount(const world::ObjectRegistry& registry, int side) {
    const rules::TypeCode flag = rules::makeTypeCode("BMFL");
    int16_t n = 0;
    for (const world::GameObject* o = registry.sideList(side); o; o = o->sideNext)
        if (o->figure && o->figure->code == flag) ++n;
    return n;
}

int16_t smallestStock(int side) {
    const int16_t* stock = game::playerResources(side);
    return *std::min_element(stock, stock + 4);
}

}  // namespace

void showGlobalText(int textNumber, int kind, int time) {
    view::WorldEffects* effects = view::worldEffects();
    if (!effects) return;
    view::MessageLines& lines = effects->messageLines();
    lines.setMessageLineText(core::gameText(textNumber), kGlobalLine);
    lines.showMessageLine(kind, time, kKeepColour, kGlobalLine);
}

GameScreen& gameScreen() { return screen; }

void resetGameScreen() {
    destroyControlPanel();
    screen = GameScreen{};
    deferred.clear();
}

int16_t panelTopForWidth(int width) {
    if (width >= 1600) return 1050;
    if (width >= 1280) return 874;
    if (width >= 1024) return 618;
    return 450;
}

bool widePanelForWidth(int width) { return width >= 1024; }

void openGameScreen() {
    screen.mouseScheme = core::preferences().rightClickInterface ? rightClickScheme : classicScheme;
    screenState().clearScreenState();
    setDefaultKeyMap();
    // A new game starts with a closed chat line, an empty card and no button waiting out its rate
    // limit.
    resetGameKeys();
    clearCommandCard();
    resetUnitCardLimits();
    resetBuildingCardTimers();
    // The clock runs on from the game time set up (a loaded game's own): only the real-time
    // reference restarts, so the time spent loading is not counted.
    core::setGameClock(core::gameTime());
    screen.openedAt = core::gameTime();
    screen.digestSecond = -1;
    if (world::ObjectRegistry* registry = world::objectRegistry()) world::startSideTicks(*registry, core::gameTime());
    screen.wallLaying = 0;
    screen.patrolCount = 0;
    screen.heartbeatTicks = 0;
    screen.statisticsSecond = -1;
    screen.pointerMode = kPointerNormal;
    screen.worldShown = 0;
    screen.loadedFromSave = 0;
    // A game screen opens standing: the previous game's running state (a loaded game's is set
    // running at once) would run the new game's computer players before its world is shown, and
    // their turns keep the new game's own count.
    screen.gameScreenState = 0;
    screen.gameTickCalls = 0;
    // The strip's place depends on the display width: known before the strip opens there.
    const gfx::Display* d = display();
    const int width = d ? d->screenWidth() : 800;
    screen.panelTop = panelTopForWidth(width);
    screen.widePanel[0] = screen.widePanel[1] = widePanelForWidth(width) ? 1 : 0;
    if (InterfaceManager* ui = interface()) {
        ui->openBackdrop(kGameScreenBackdrop, gameScreenCallback);
        ui->openScreen(kPanelScreen, 0, screen.panelTop, kPanelScreenDepth, panelStripCallback);
        ui->setControlState(kPanelScreen, kPanelStripControl, 0, 0);
        ui->redrawScreen(kPanelScreen);
    }
    // The game's control panel, laid out for the display the screen opened on; a loaded game's
    // selection shows at once.
    ControlPanel& panel = createControlPanel();
    const int16_t kind = selectionKind();
    setPanelValue(panel, kInfoMode, kind);
    setPanelValue(panel, kPanelMode, kind);
    screen.screenOpen = 1;
    if (!multiplayer()) screen.allPlayersReady = 1;
}

void closeGameScreen() {
    screen.screenOpen = 0;
    screen.inputEnabled = 0;
    screen.heartbeatTicks = 0;
    screen.worldShown = 0;
    screen.pointerMode = kPointerClosed;
    destroyControlPanel();
    if (InterfaceManager* ui = interface()) {
        ui->closeBackdrop();
        ui->closeScreen(kPanelScreen);
    }
}

bool gameScreenOpen() { return screen.screenOpen != 0; }

bool gameInputLocked() { return screen.screenOpen && !screen.inputEnabled; }

int gameScreenCallback(InterfaceEvent& event) {
    // The interface keeps a closed backdrop's callback: a closed screen takes nothing.
    if (!screen.screenOpen) return 0;
    switch (event.kind) {
        case kEventPress:
        case kEventClick:
        case kEventDragMove:
        case kEventHeld: onMouse(event); break;
        case kEventKey: onKey(event); break;
        case kEventTick: onTick(event); break;
        case kEventMove: onPointerMove(event); break;
        case kEventLeftDown:
        case kEventLeftUp:
        case kEventRightDown:
        case kEventRightUp: updatePointerCursor(event); break;
        case kEventWheelUp: handleGameKey(kKeyPreviousRecruiter, event.flags); break;
        case kEventWheelDown: handleGameKey(kKeyNextRecruiter, event.flags); break;
        default: break;
    }
    return 0;
}

void setGameScreenState(uint16_t state) {
    screen.gameScreenState = state;
    if (state <= 2) {
        if (gfx::Display* d = display()) d->showSoftwareCursor();
    }
}

void setGameInputEnabled(bool on) { screen.inputEnabled = on ? 1 : 0; }

void setGameTimer(bool armed, int32_t seconds) {
    screen.countdownArmed = armed ? 1 : 0;
    screen.countdownSeconds = seconds;
}

bool isGameTimerArmed() { return screen.countdownArmed != 0; }
int32_t gameTimerSeconds() { return screen.countdownSeconds; }
void setWorldShown(bool on) { screen.worldShown = on ? 1 : 0; }
void setLoadedFromSave(bool on) { screen.loadedFromSave = on ? 1 : 0; }

void edgeScroll() {
    view::GameView* v = view::gameView();
    gfx::Display* d = display();
    if (!v || !v->isWorldLoaded() || !d || d->loadingScreenOn()) return;
    int dx = 0, dy = 0;
    edgeDelta(*d, scrollStep(), dx, dy);
    scrollBy(*v, dx, dy);
    advanceViewAnimations(*v);
}

void initVictoryCounters(bool show) {
    view::GameView* v = view::gameView();
    if (!v) return;
    view::VictoryCounters& counters = v->overlays().victoryCounters();
    counters.showVictoryCounters(show);
    if (!show) return;
    int16_t values[view::kVictoryCounterSides];
    for (int side = 0; side < view::kVictoryCounterSides; ++side)
        values[side] = world::sideServices().sideInGame(side) ? 0 : -1;
    counters.setVictoryCounters(values);
}

void updateVictoryCounters(bool chooseShown) {
    view::GameView* v = view::gameView();
    if (!v) return;
    view::VictoryCounters& counters = v->overlays().victoryCounters();
    const int gameType = game::gameOptions().victoryCondition;
    if (chooseShown) {
        screen.victoryCounterDue = 0;
        if (showsCounters(gameType)) counters.showVictoryCounters(true);
        else if (hidesCounters(gameType)) counters.showVictoryCounters(false);
    }
    if (!counters.shown()) return;
    const uint32_t now = platform::timeGetTime();
    if (screen.victoryCounterDue != 0 && static_cast<int32_t>(now - screen.victoryCounterDue) < 0) return;
    screen.victoryCounterDue = now + kVictoryCounterPeriodMs;
    if (!showsCounters(gameType)) return;
    const world::ObjectRegistry* registry = world::objectRegistry();
    const GameScreenServices& services = gameScreenServices();
    int16_t values[view::kVictoryCounterSides];
    for (int side = 0; side < view::kVictoryCounterSides; ++side) {
        if (!world::sideServices().sideInGame(side)) {
            values[side] = -1;
            continue;
        }
        switch (gameType) {
            case 4: values[side] = services.buildingStatistic(side); break;
            case 5: values[side] = services.unitStatistic(side); break;
            case 7: values[side] = static_cast<int16_t>(registry ? world::highestKeepLevel(*registry, side) : 0); break;
            case 8: values[side] = smallestStock(side); break;
            default: values[side] = registry ? flagCount(*registry, side) : 0; break;
        }
    }
    counters.setVictoryCounters(values);
}

// The network log notes the world's objects and sides (not their tiles) every ten seconds of the
// battle. Each machine's game clock runs from its own start-up, so the seconds count from the
// moment its game screen opened: machines that agree write the same digests, give or take the
// commands still on their way and the moments their screens opened apart.
static void logWorldDigest() {
    core::LogFile* log = core::appGlobals().multiplayerLog;
    const int32_t second = (core::gameTime() - screen.openedAt) / 1000;
    if (!log || second % 10 != 0 || second == screen.digestSecond || !world::currentWorld()) return;
    screen.digestSecond = second;
    world::WorldState& current = *world::currentWorld();
    // The objects alone follow, so that two machines that differ see which half drifted.
    core::logPrintf(*log, "World digest at %d s: %016llx (objects %016llx)", second,
                    static_cast<unsigned long long>(world::worldDigest(current, world::kDigestSides)),
                    static_cast<unsigned long long>(world::worldDigest(current, 0)));
}

void gameTick() {
    GameScreenServices& services = gameScreenServices();
    if (services.gamePaused() && !multiplayer()) return;
    services.ensureSectorGraph();
    // The statistics go out once every game second.
    const int32_t second = core::gameTime() / 1000;
    if (second != screen.statisticsSecond && game::isPlayMode()) {
        screen.statisticsSecond = second;
        services.statisticsTick();
    }
    if (game::isPlayMode()) logWorldDigest();
    screen.gameTickCalls = (screen.gameTickCalls + 1) % kComputerPlayerPeriod;
    if (screen.gameTickCalls != 0 || !game::isPlayMode()) return;
    const bool tutorial = game::gameMode() == game::kTutorial;
    if (!services.sceneRunning()) {
        if (services.computerPlayersExist() && world::figureMap()) services.runComputerPlayers();
        if (world::ObjectRegistry* registry = world::objectRegistry()) {
            world::runSideBehaviours(*registry, world::sideServices().localSide());
            if (!tutorial) world::runSideBehaviours(*registry, world::kNeutralSide);
        }
    }
    if (net::isHost() && !tutorial) services.hostTick();
}

void togglePause(bool showMessage) {
    core::GameClock& clock = core::gameClock();
    core::Preferences& prefs = core::preferences();
    if (clock.speed == 0) {
        clock.speed = screen.pausedSpeed ? screen.pausedSpeed : core::kDefaultGameSpeed;
        prefs.overallVolume = static_cast<int16_t>(screen.pausedVolume);
    } else {
        screen.pausedSpeed = clock.speed;
        screen.pausedVolume = prefs.overallVolume;
        clock.speed = 0;
        prefs.overallVolume = 0;
    }
    GameScreenServices& services = gameScreenServices();
    services.buildDistanceVolumes();
    services.refreshFigureSounds();
    if (showMessage) showGlobalText(kSpeedText + clock.speed, 2, 3);
}

void togglePauseWithMessage() { togglePause(true); }

namespace {

// Applies a change to the order queue of every selected unit that holds more than one order.
template <typename Change>
bool changeQueues(Change change) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return false;
    bool changed = false;
    for (world::GameObject* o = registry->firstObject(); o; o = o->selNext) {
        if (o->kind != world::kUnit) continue;
        world::RecordList& orders = static_cast<world::Unit*>(o)->orders;
        if (!orders.head() || orders.head() == orders.tail()) continue;
        change(orders);
        changed = true;
    }
    if (changed) {
        if (view::GameView* v = view::gameView()) v->requestRedraw();
    }
    return changed;
}

}  // namespace

bool trimOrderQueues() {
    return changeQueues([](world::RecordList& orders) { orders.keepFirstRecord(); });
}

bool dropLastQueuedOrder() {
    return changeQueues([](world::RecordList& orders) { orders.removeRecord(orders.tail()); });
}

void postStartEquipment() {
    const int side = world::sideServices().localSide();
    const world::ObjectRegistry* registry = world::objectRegistry();
    int32_t heroId = 0;
    if (registry && world::ObjectRegistry::validSide(side) && registry->sideHeroId[side] >= 0) heroId = registry->sideHeroId[side];
    const rules::HeroRecord& hero = rules::currentHero();
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) {
        const rules::ItemSlot item = hero.equipment(slot);
        if (item.itemIndex() == 0) continue;
        const auto bytes = net::packPutItem(net::startEquipmentPut(side, heroId, slot, item));
        gameScreenServices().sendGameCommand(net::kPutItemCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

namespace {
WorldViewRoutine worldViewRoutine = nullptr;
}  // namespace

void setWorldViewRoutine(WorldViewRoutine routine) { worldViewRoutine = routine; }

void setWorldViewActive(uint8_t on) {
    if (worldViewRoutine) worldViewRoutine(on);
}

void deferScreenAction(DeferredScreenAction action) {
    if (action) deferred.push_back(action);
}

void runDeferredScreenActions() {
    // Actions queued while these run wait for the next frame.
    std::vector<DeferredScreenAction> due;
    due.swap(deferred);
    for (DeferredScreenAction action : due) action();
}

}  // namespace ui
