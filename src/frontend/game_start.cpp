// The starts of a battle: the random-map and scenario starts, the per-side reset, the post-load
// set-up that begins play, and the scenario editor's random map.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "audio/video_player.h"
#include "campaign/campaign_rules.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/loading_screen.h"
#include "frontend/random_map.h"
#include "frontend/scenario_file.h"
#include "frontend/start_placement.h"
#include "frontend/victory_setup.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/command_recorder.h"
#include "net/control_authority.h"
#include "net/item_commands.h"
#include "net/start_handshake.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "rules/sprite_preload.h"
#include "spells/spell_revision.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/world_state.h"

namespace frontend {

namespace {

// Takes a battle from the chosen options to running play. The random-map and scenario starts
// follow one course: they begin the load recording, open the game screen with input blocked,
// create and fill the world, reset the sides, and let startStepFor pick the retinue screen, the
// waiting dialog or immediate play. startPlay is the last stage: it settles start positions,
// places the heroes, aims the view and starts the triggers, and it expects a loaded world. The
// steps share global flags and headers, so their order matters. The editor's random map uses the
// same generator without screens or sides.
constexpr const char* kRandomName = "Random";
constexpr const char* kDialogArchive = "DialogData.xcr";
constexpr int kDisplayBits = 16;
// The retinue screen and the start waiting dialog show the pointer's arrow.
constexpr int kArrowCursor = 1;
// Of each equipment entry of a side's hero record the start of play clears the item index and
// the byte after it.
constexpr uint32_t kEquipmentKeptBits = 0xFF000000u;
// The research bonus bytes a start clears of each type row; the last (resistance) stays.
constexpr int kClearedBonusFields = 5;
// The bonus kind whose owned campaign bonuses add to the local side's counter at each start (vision).
constexpr int kCampaignVisionBonus = 45;

// May be null, so the code here tests the pointer before each use and still goes through the rest
// of a start without a display.
gfx::Display* display() { return core::appGlobals().display; }
ui::InterfaceManager* interface() { return core::appGlobals().interface; }

void showLoadingPicture() {
    if (gfx::Display* d = display()) d->showLoadingPicture(kLoadingPicture);
}

// The best hero level of the room's seats and the local hero's.
int bestRoomHeroLevel() {
    // Starting from 0 makes an automatic level, stored as 0 or less, count as 0: levels -1, 4 and
    // 7 give 7. The local hero is not looked at here; the starts pass localHeroLevel to
    // retinuePoints as a separate argument.
    int best = 0;
    for (int side = 0; side < game::kPlayerSideCount; ++side) best = std::max(best, static_cast<int>(game::setupPlayerEntry(side).heroLevel));
    return best;
}

int localHeroLevel() { return rules::currentHero().level(); }

// The game screen open with its input blocked, the world not drawn and not running.
void openLoadingGameScreen() {
    // Running and drawing go off before the screen opens, because the world is only created
    // afterwards. startPlay turns the view and the input on again, and finishStart sets the
    // running flag.
    game::worldRunning() = 0;
    ui::setWorldViewActive(0);
    showLoadingPicture();
    ui::setGameInputEnabled(false);
    ui::setGameTimer(false, 0);
    ui::openGameScreen();
    showLoadingPicture();
}

// Sprites may draw over the whole screen (a screen over the world) or inside the game view only.
void spritesOverWholeScreen(bool whole) { gfx::mainSpriteSet().setSpriteClipToScreen(whole); }

void closeRandomMapProgressScreen() {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kRandomMapProgressScreen);
}

// The positions the command handlers keep between rounds of a game: the statistics' round-robin
// index and where the next round of mine amounts continues.
void resetCommandHandlerCounters() {
    // The local variable shares its name with the namespace. A name in front of :: is looked up
    // only among namespaces and types, so game::MineSyncPositions still resolves. The starts below
    // use the same pattern.
    game::SessionGameState& game = game::controlState().game;
    game.handshake.roundRobin = 0;
    game.mineSync = game::MineSyncPositions{};
}

// A start that cannot go on: the held commands run, the loading and game screens close and the
// world is freed.
bool failStart() {
    // Tests what is open before closing it, so it serves a failure both before and after
    // finishLoading has closed the loading screen. The result is false in every case, which lets a
    // start end with "return failStart()".
    net::stopCommandRecording();
    if (isLoadingScreenOpen()) closeLoadingScreen();
    if (ui::gameScreenOpen()) ui::closeGameScreen();
    freeWorld();
    game::worldRunning() = 0;
    return false;
}

// The starts call this as soon as the world exists, before the map is generated or the scenario is
// read, so the bar reaches 100 ahead of that work.
void finishLoading() {
    showLoadingPicture();
    setLoadingProgress(100);
    if (isLoadingScreenOpen()) closeLoadingScreen();
    showLoadingPicture();
}

// What the start does once the world is loaded: open the retinue screen, start play, or wait
// for the other players.
void beginPlayOrWait(StartStep step, int points, bool randomMap) {
    // This path returns without startPlay: play must not begin here while other players are still
    // loading.
    if (step == StartStep::WaitDialog) {
        spritesOverWholeScreen(true);
        if (randomMap) closeRandomMapProgressScreen();
        if (ui::gameScreenOpen()) ui::gameScreen().worldShown = 0;
        net::openStartWaitDialog();
        return;
    }
    if (step == StartStep::RetinueScreen) {
        LifecycleHooks& hooks = lifecycleHooks();
        // Without a hook, or when the hook returns false, control falls through to startPlay. The
        // whole-screen clipping set just before is taken back there.
        if (hooks.openRetinueScreen) {
            if (randomMap) closeRandomMapProgressScreen();
            spritesOverWholeScreen(true);
            if (gfx::Display* d = display()) d->setCursorShape(kArrowCursor);
            if (hooks.openRetinueScreen(points)) return;
        }
    }
    startPlay();
}

void openDialogArchive() {
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives) return;
    // The archive is closed by name first, so that the one opened next matches the language
    // selected now. A negative result from the localised open means failure, and the plain name is
    // tried instead.
    archives->closeArchiveByName(kDialogArchive);
    const std::string localised = std::string(core::languageSelection().folder) + kDialogArchive;
    if (archives->openArchive(localised.c_str(), false, true) < 0) archives->openArchive(kDialogArchive, false, true);
}

// The path tables are rebuilt from the new ground.
void invalidateWorldPaths() {
    if (world::PathContext* paths = worldPathContext()) {
        paths->sectors.freeSectorGraph();
        paths->invalidatePathGrid();
    }
}

// Once the world is loaded: the commands held while loading run, the sides' game state starts
// afresh, presents flow again and the retinue's battle state is reset.
void settleLoadedWorld() {
    // The held commands run before resetSideState, so whatever they change in the state it covers
    // is cleared again afterwards.
    net::stopCommandRecording();
    resetSideState();
    if (gfx::Display* d = display()) d->holdPresents(false);
    if (LifecycleHooks& hooks = lifecycleHooks(); hooks.resetRetinueBattleState) hooks.resetRetinueBattleState();
}

// Called once beginPlayOrWait has returned, so the running flag is also set while the retinue
// screen or the waiting dialog is still open.
void finishStart() {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::markPanelAllDirty(*panel);
    game::worldRunning() = 1;
}

// The header of a generated map of size x size tiles.
void fillRandomHeader(game::ScenarioHeader& header, int size) {
    header = game::ScenarioHeader{};
    header.tag = 0;
    // This field takes the size class, not the edge length; the tiles go into width and height
    // below.
    header.size = static_cast<uint32_t>(mapSizeClass(size));
    std::snprintf(header.secondName, sizeof header.secondName, "%s", kRandomName);
    header.playerCount = setupRoomPlayerCount();
    header.width = header.height = size;
    header.options = game::setupRoomGameOptions();
}

}  // namespace

// Multiplayer never gives PlayAtOnce, since the other players have to be waited for. With army
// points 3 but total points 0, a multiplayer scenario opens the retinue screen while a multiplayer
// random map goes to the waiting dialog. Outside multiplayer, points 5 give the retinue screen and
// points 0 immediate play.
StartStep startStepFor(int gameMode, int points, int armyPoints, bool randomMap) {
    if (gameMode == game::kMultiplayer) {
        // The scenario start asks the army points alone, the random-map start the whole points.
        const bool retinue = randomMap ? points > 0 : armyPoints != 0;
        return retinue ? StartStep::RetinueScreen : StartStep::WaitDialog;
    }
    return points > 0 ? StartStep::RetinueScreen : StartStep::PlayAtOnce;
}

// Any non-zero active byte counts as taking part, the same reading startPlay uses when it places
// heroes.
int setupRoomPlayerCount() {
    int count = 0;
    for (int side = 0; side < game::kPlayerSideCount; ++side) count += game::playerHeader(side).active ? 1 : 0;
    return count;
}

// A result of true means the world is ready, not that play has begun: the retinue screen or the
// waiting dialog may be open instead. Each failure after the recording has begun goes through
// failStart.
bool startRandomMapGame(int size, int temples, int terrainSet, int critterLevel, int resourceLevel,
                        bool noStartBuildings) {
    if (ScenarioLoadHooks& hooks = scenarioLoadHooks(); hooks.resetLastAlert) {
        const game::PlayerHeader& local = game::playerHeader(game::localPlayer());
        hooks.resetLastAlert(-1, static_cast<int16_t>(local.startX), static_cast<int16_t>(local.startY));
    }
    // Comes before the first step that can fail, because failStart ends the recording.
    startLoadRecording();
    // startPlay reads this flag: when set, it calls finishRandomMap and chooses no new start
    // positions, even for sides marked randomStart.
    game::randomMapFlag() = 1;
    resetCommandHandlerCounters();
    openLoadingGameScreen();

    if (!createWorld(size, size, 1)) return failStart();
    finishLoading();

    game::ScenarioHeader header;
    fillRandomHeader(header, size);
    game::randomGameFlag() = 1;
    game::currentScenarioName() = kRandomName;
    game::currentScenarioFile() = kRandomName;
    // Two headers are kept. The running game's gets only these few fields here, while the current
    // scenario's is replaced whole further down.
    game::ScenarioHeader& game = game::gameHeader();
    game.value328 = game::gameMode();
    game.flag330 = 0;
    game.flag331 = 1;
    game.flag332 = 1;
    game.hasPreview = 0;
    game.tag = 0;
    view::GameView* view = view::gameView();
    if (view) view->setMapSize(header.width, header.height);
    game::currentScenarioHeader() = header;

    if (ScenarioLoadHooks& hooks = scenarioLoadHooks(); hooks.resetPlayerStatistics) hooks.resetPlayerStatistics();
    // The argument after resourceLevel is false for a game and true when the editor's
    // createRandomMapWorld calls the generator.
    if (!generateRandomMap(terrainSet, size, temples, creatureGroupsOfLevel(critterLevel), resourceLevel, false,
                           noStartBuildings))
        return failStart();
    if (view) {
        view->terrain().prepareMapBlocks();
        view->requestRedraw();
    }
    invalidateWorldPaths();
    settleLoadedWorld();

    const game::GameOptions& room = game::setupRoomGameOptions();
    const int points = retinuePoints(room.armyPoints, room.handicapping != 0, bestRoomHeroLevel(), localHeroLevel());
    beginPlayOrWait(startStepFor(game::gameMode(), points, room.armyPoints, true), points, true);
    finishStart();
    return true;
}

// The header is read ahead of the map itself because createWorld needs its width and height.
bool startScenarioGame(const char* name) {
    showLoadingPicture();
    game::randomGameFlag() = 0;
    resetCommandHandlerCounters();
    startLoadRecording();
    openDialogArchive();
    game::randomMapFlag() = 0;
    // A null name must not reach the assignment, so an empty text replaces it. The start still
    // goes on to open the screen and then fails at the null test below.
    game::currentScenarioName() = name ? name : "";
    openLoadingGameScreen();

    game::ScenarioHeader& game = game::gameHeader();
    // The tests stop at the first failure: a null name is never passed to the reader, and
    // createWorld never sees sizes from a header that could not be read.
    if (!name || !readScenarioHeaderByName(name, game) || !createWorld(game.width, game.height, 1)) return failStart();
    finishLoading();
    // Zero is success here, unlike the bool results of the calls above.
    if (loadScenario(name, false, false) != 0) return failStart();
    game::currentScenarioFile() = currentScenarioPath();

    settleLoadedWorld();
    invalidateWorldPaths();

    const game::GameOptions& options = game::gameOptions();
    // The army points come from the setup room's options, but handicapping from the game options;
    // the random-map start takes both from the setup room.
    const int points =
        retinuePoints(game::setupRoomGameOptions().armyPoints, options.handicapping != 0, bestRoomHeroLevel(), localHeroLevel());
    beginPlayOrWait(startStepFor(game::gameMode(), points, game::setupRoomGameOptions().armyPoints, false), points, false);
    finishStart();
    return true;
}

bool resetSideState() {
    rules::pickRaceUnitCodes();
    game::GameSetupValues& setup = game::gameSetupValues();
    world::ObjectRegistry* registry = world::objectRegistry();
    for (int side = 0; side < game::kSideCount; ++side) {
        if (registry) {
            // Pointer and id are cleared together, so that neither still names an object of the
            // previous world.
            registry->sideHero[side] = nullptr;
            registry->sideHeroId[side] = -1;
        }
        rules::questRecord(side).active = 0;
        setup.victoryUnitPlaced[side] = 0;
        game::sideGameState(side).campaignBonus = 0;
    }
    for (auto& rows : rules::researchState().typeBonuses)
        for (auto& row : rows)
            for (int field = 0; field < kClearedBonusFields; ++field) row[field] = 0;
    if (game::gameMode() == game::kCampaign) {
        const int16_t vision = static_cast<int16_t>(campaign::campaignBonusTotal(kCampaignVisionBonus, 0));
        // The loop above has just zeroed this bonus, so the campaign total is added once per start
        // and does not build up over several games: a total of 2 gives 2 each time. The sum is an
        // int and is narrowed back to 16 bits.
        game::sideGameState(game::localPlayer()).campaignBonus = static_cast<int16_t>(game::sideGameState(game::localPlayer()).campaignBonus + vision);
    }
    return true;
}

// The order of the steps counts: start positions are settled before the heroes are placed on them,
// and the view is aimed only after that. The result is true in every case.
bool startPlay() {
    gfx::Display* d = display();
    audio::unloadScreenSounds();
    showLoadingPicture();
    if (d) d->fadeScreenOut(kScreenFadeSteps, false);

    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        game::sideGameState(side).out = 0;
        // The mask keeps the top byte and clears the lower 24 bits: 0x12345678 becomes 0x12000000.
        for (rules::ItemSlot& slot : rules::sideHeroRecord(side).equipment) slot.values[0] &= kEquipmentKeptBits;
    }
    if (game::randomMapFlag()) finishRandomMap();
    // Without a display 800 stands in, so the view's bottom strip can still be laid out.
    const int width = d ? d->screenWidth() : 800;
    view::GameView* view = view::gameView();
    if (view) {
        if (game::isPlayMode())
            view->setViewBottomStrip(kPanelStripSlot, width, kViewStripHeight);
        else
            view->overlays().resourceCounters().setResourceCounterLayout(0);
    }

    ui::setWorldViewActive(1);
    ui::setGameInputEnabled(true);
    // Play time counts from here, so loading and the screens before play are left out of it.
    game::playStartClock() = core::gameTime();
    game::elapsedPlayTime() = 0;

    // Only these three widths ask for a mode change, with heights 768, 1024 and 1200; at other
    // widths the mode stays. The video is bound after the change, so that it meets the new mode.
    if (d && (width == 1024 || width == 1280 || width == 1600)) {
        const int height = width == 1024 ? 768 : width == 1280 ? 1024 : 1200;
        d->changeDisplayMode(-1, -1, width, height, kDisplayBits);
        audio::bindVideoToDisplay();
    }
    // Takes back the whole-screen clipping that the retinue screen and the waiting dialog need;
    // otherwise sprites could draw outside the game view.
    spritesOverWholeScreen(false);
    if (d) d->holdPresents(true);
    showLoadingPicture();
    if (d) d->setPresentArea(0, view::gameViewLayout(width, false).view.height, width, kPanelStripHeight);

    if (!ui::controlPanel()) ui::createControlPanel();
    rules::resetGameStatistics();
    rules::pickRaceUnitCodes();
    if (world::WorldState* worldState = world::currentWorld()) worldState->markerGroups().clearMarkerGroups();
    game::rollSideAggression();

    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active || game::randomMapFlag() || !header.randomStart) continue;
        const int32_t at = chooseStartPosition(side, false);
        if (at < 0) continue;  // no acceptable point: the side keeps its start
        // The position is packed with x in the low and y in the high 16 bits: 0x00200010 gives x
        // 16 and y 32. The shift binds tighter than the mask, so the mask applies to the shifted
        // value.
        header.startX = static_cast<int16_t>(at & 0xFFFF);
        header.startY = static_cast<int16_t>(at >> 16 & 0xFFFF);
    }
    net::clearHeldStartEquipment();
    // A separate loop, so that every random start is settled before the first hero is placed.
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (game::playerHeader(side).active) placeSideHero(side);

    if (view) {
        // Read only now because the loop above may have replaced the local side's start tile; an
        // earlier copy would aim the view at the old one.
        const game::PlayerHeader& local = game::playerHeader(game::localPlayer());
        int left = 0, top = 0;
        firstViewPosition(local.startX, local.startY, view->viewWidthPixels(), view->viewHeightPixels(), view->mapWidth(),
                          view->mapHeight(), left, top);
        view->setViewTarget(left, top);
        view->updateView();
    }

    LifecycleHooks& hooks = lifecycleHooks();
    if (hooks.placeRetinue) hooks.placeRetinue(game::gameMode() == game::kMultiplayer);
    showLoadingPicture();
    rules::preloadGameSprites();
    showLoadingPicture();
    if (view) {
        view->requestRedraw();
        if (d) view->renderFrame(-1, -1, -1, -1);
    }
    showLoadingPicture();
    campaign::createTriggerRuntime();

    const int16_t environment = climateOfMap();
    if (audio::SoundEngine* sound = core::appGlobals().sound; sound && core::preferences().eaxOn && !game::eaxRandomMapFlag())
        sound->setEaxEnvironment(environment);

    // Stands between creating the trigger runtime and starting the triggers, so the victory
    // condition is in place when they begin.
    setUpVictoryCondition();
    campaign::startTriggers();
    ui::screenState().groups.bindSpellHotkeysFromHero(spells::spellCount());
    return true;
}

// Unlike startRandomMapGame this opens no screens, records no commands and resets no sides. It
// reports no result: a failed createWorld leaves the headers and names untouched, while a failed
// generation returns after they are set.
void createRandomMapWorld(int size, int temples, int terrainSet, int critterLevel, int resourceLevel) {
    if (!createWorld(size, size, 0)) return;
    game::ScenarioHeader header;
    fillRandomHeader(header, size);
    game::currentScenarioHeader() = header;
    game::randomMapFlag() = 1;
    game::currentScenarioFile() = kRandomName;
    if (view::GameView* view = view::gameView()) view->setMapSize(size, size);
    if (!generateRandomMap(terrainSet, size, temples, creatureGroupsOfLevel(critterLevel), resourceLevel, true, false))
        return;
    if (view::GameView* view = view::gameView()) view->terrain().prepareMapBlocks();
}

}  // namespace frontend
