// The globals of the game in play, the world records and a player leaving a starting game.
#include "frontend/game_lifecycle.h"

#include <memory>

#include "ai/ability_ai.h"
#include "ai/unit_profiles.h"
#include "core/app_globals.h"
#include "core/system_info.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/loading_screen.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/command_recorder.h"
#include "net/player_commands.h"
#include "net/start_handshake.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace frontend {

namespace {

constexpr int kDefaultScreenWidth = 800;

// The records this file makes and keeps; the view, fog map, world effects, sprite set and world
// state live in their owners' slots.
struct WorldRecords {
    std::unique_ptr<world::FigureMap> figures;
    std::unique_ptr<world::PathContext> paths;
    world::WorldState* world = nullptr;
    bool spriteSetMade = false;
    bool computerPlayersMade = false;
};

WorldRecords& records() {
    static WorldRecords made;
    return made;
}

int displayWidth() {
    const gfx::Display* display = core::appGlobals().display;
    return display ? display->screenWidth() : kDefaultScreenWidth;
}

// Destroys what shows the world and the paths over its grid, in the order a new world or the
// end of a game does: before the world state, whose grid the paths point into.
void destroyWorldDisplayRecords(bool withSprites) {
    WorldRecords& made = records();
    view::freeGameView();
    view::freeWorldEffects();
    if (made.figures) {
        made.figures->resetFigureMap();
        if (world::figureMap() == made.figures.get()) world::setFigureMap(nullptr);
        made.figures.reset();
    }
    if (withSprites && made.spriteSetMade) {
        gfx::releaseMainSpriteSet();
        made.spriteSetMade = false;
    }
    if (made.paths) {
        made.paths->sectors.freeSectorGraph();
        if (world::unitPathContext() == made.paths.get()) world::setUnitPathContext(nullptr);
    }
    made.paths.reset();
}

// Destroys every world record in the order a new world or the end of a game does.
void destroyWorldRecords(bool withSprites) {
    destroyWorldDisplayRecords(withSprites);
    WorldRecords& made = records();
    // The behaviour profiles' attack records name objects of the world that goes.
    if (made.world) ai::resetProfileGameState(*made.world);
    if (made.world) {
        // Only the world made here is freed, whichever world is current now.
        world::WorldState* current = world::currentWorld();
        world::setCurrentWorld(made.world);
        world::freeWorldState();
        world::setCurrentWorld(current == made.world ? nullptr : current);
        made.world = nullptr;
    }
    if (made.computerPlayersMade) {
        if (LifecycleHooks& hooks = lifecycleHooks(); hooks.freeComputerPlayers) hooks.freeComputerPlayers();
        made.computerPlayersMade = false;
    }
}

bool failWorld() {
    destroyWorldRecords(true);
    return false;
}

}  // namespace

int retinueBonus(bool handicapping, int bestLevel, int localLevel) {
    const int gap = bestLevel - localLevel;
    if (!handicapping || gap <= 0) return 0;
    if (gap <= kRetinueBonusEntries) return retinueBonusPoints[static_cast<size_t>(gap - 1)];
    return retinueBonusPoints.back() + kRetinueBonusPerExtraLevel * (gap - kRetinueBonusEntries);
}

int retinuePoints(int armyPoints, bool handicapping, int bestLevel, int localLevel) {
    return armyPoints + retinueBonus(handicapping, bestLevel, localLevel);
}

int mapSizeClass(int size) {
    switch (size) {
        case 64: return 0;
        case 128: return 1;
        case 192: return 2;
        case 256: return 3;
        case 320: return 5;
        case 384: return 4;
        case 512: return 7;
        default: return -1;
    }
}

int creatureGroupsOfLevel(int critterLevel) {
    switch (critterLevel) {
        case 1: return 4;
        case 2: return 9;
        case 3: return 16;
        case 4: return 24;
        default: return 0;
    }
}

void firstViewPosition(int startX, int startY, int viewWidth, int viewHeight, int mapWidth, int mapHeight, int& left,
                       int& top) {
    const auto clamp = [](int value, int highest) {
        if (value > highest) value = highest;
        return value < 0 ? 0 : value;
    };
    left = clamp(startX - viewWidth / 64, mapWidth - viewWidth / 32);
    top = clamp(startY - viewHeight / 48, mapHeight - viewHeight / 24);
}

std::array<uint8_t, kItemSetBytes>& itemSetTable() {
    static std::array<uint8_t, kItemSetBytes> table{};
    return table;
}

world::PathContext* worldPathContext() { return records().paths.get(); }

bool worldRecordsExist() {
    const WorldRecords& made = records();
    return made.figures || made.paths || made.world || made.spriteSetMade || made.computerPlayersMade ||
           view::gameView() || view::fogMap() || view::worldEffects();
}

void freeWorld() { destroyWorldRecords(true); }

void freeWorldDisplayRecords() { destroyWorldDisplayRecords(true); }

bool createWorld(int width, int height, uint8_t playMode, int viewDisplayWidth) {
    game::setPlayMode(playMode);
    destroyWorldRecords(true);
    const bool editor = playMode == 0;
    WorldRecords& made = records();

    view::GameView* view = view::createGameView(viewDisplayWidth > 0 ? viewDisplayWidth : displayWidth(), editor, width, height);
    const game::GameOptions& options = game::gameOptions();
    const bool fog = !editor && (options.fogOfWar == 1 || options.fogOfWar == 2);
    if (view) view::createFogMap(fog ? 1 : 0, !editor && options.hiddenMap ? 1 : 0);
    // Without a view (its terrain packs failed) neither the fog map nor the effects exist.
    if (!view || !view::createWorldEffects()) return failWorld();

    gfx::createWorldSpriteSet();
    made.spriteSetMade = true;
    if (gfx::Display* display = core::appGlobals().display; display && !editor)
        display->cacheBudget = core::memoryBudgets().inGameGraphicsCache;
    if (!rules::loadGameData()) return failWorld();
    rules::loadHelpTexts(game::playerRace(game::localPlayer()));

    made.figures = std::make_unique<world::FigureMap>();
    made.figures->initFigureMap(height);
    world::setFigureMap(made.figures.get());
    world::WorldState* worldState = world::createWorldState();
    made.world = worldState;
    if (!worldState || !worldState->objectPool()) return failWorld();
    ai::resetProfileGameState(*worldState);
    worldState->startNewGame();
    if (!worldState->grid().createMovementGrid(view, width, height)) return failWorld();
    worldState->grid().clearGridObjects();
    made.paths = std::make_unique<world::PathContext>(worldState->grid());
    world::setUnitPathContext(made.paths.get());
    // An abandoned network start frees this world as its end would.
    net::setGameWorldRelease(&freeWorld);
    itemSetTable().fill(0xFF);

    // A new or loaded game's ability timers and hero plans start afresh.
    ai::resetAbilityAi();
    if (LifecycleHooks& hooks = lifecycleHooks(); hooks.createComputerPlayers) hooks.createComputerPlayers();
    made.computerPlayersMade = true;
    if (editor) view->overlays().resourceCounters().setResourceCounterLayout(0);
    return true;
}

void removePlayer(int side) {
    if (side < 0 || side >= game::kSideCount) return;
    game::playerHeader(side).active = 0;
    markSideLoaded(side);
    const game::PlayerSideTable& table = game::playerSideTable();
    const int slot = table.playerOfSide[static_cast<size_t>(side)];
    if (slot < 0 || slot >= game::kPlayerSideCount) return;
    // Once a departure has closed the gap in the player table the slot is the next player's:
    // his stages are still to come.
    if (table.sideOfPlayer[static_cast<size_t>(slot)] != side) return;
    net::completeStartStages(slot);
    net::markPlayerReady(slot);
}

void finishGameStart() {
    ++game::gameStartProgress().startsFinished;
    startPlay();
}

void startLoadRecording() {
    static constexpr uint16_t kExempt[] = {kLoadingProgressCode, kPlayerLoadedCode, 8};
    net::startCommandRecording(3, kExempt);
}

void resetGameLifecycle() {
    destroyWorldRecords(true);
    game::resetGameInPlay();
    itemSetTable().fill(0);
}

}  // namespace frontend
