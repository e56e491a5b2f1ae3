// The game rebuilt from a checked saved game, chunk by chunk in the order the writer stores them.
#include "frontend/saved_game_load.h"

#include <algorithm>
#include <memory>

#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "audio/sound_sets.h"
#include "audio/video_player.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/system_info.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/game_state_region.h"
#include "frontend/lifecycle_hooks.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/retinue.h"
#include "frontend/message_screen.h"
#include "frontend/scenario_file.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "game/scenario_header.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/command_recorder.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/help_texts.h"
#include "rules/hero_record.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/save_header.h"
#include "ui/screen_state.h"
#include "ui/screen_state_chunk.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "view/minimap.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "view/weather_chunk.h"
#include "view/world_effects.h"
#include "world/figures/figure_load.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/save_chunk.h"
#include "world/side_tick.h"
#include "world/world_state.h"

namespace frontend {

namespace {

using world::chunkTag;

constexpr int kMenuWidth = 800, kMenuHeight = 600, kDisplayBits = 16;
constexpr int kArrowCursor = 1;
constexpr const char* kLoadFailedTitle = "Load";
// The figures' places are checked against the largest map before the world exists; the loader
// checks them against the saved map.
constexpr int kLargestMapTiles = 512;

gfx::Display* display() { return core::appGlobals().display; }

net::NetSession* session() {
    if (net::NetSession* active = net::activeSession()) return active;
    return core::appGlobals().session;
}

// The chunks after "SGDC", walked in order over the deciphered bytes.
class ChunkWalk {
public:
    ChunkWalk(const uint8_t* plain, size_t count, size_t at) : plain_(plain), count_(count), at_(at) {}

    uint32_t tag() const { return head(4 * 0); }
    uint32_t size() const { return head(4); }
    size_t offset() const { return at_; }
    bool at(uint32_t tag) const { return at_ + world::kChunkHeadSize <= count_ && this->tag() == tag; }
    // The whole chunk (head included), as far as the file holds it.
    platform::ByteReader whole() const { return platform::ByteReader(plain_ + at_, count_ - at_); }
    // Moves past the chunk (the computer players' sequence as a whole); to the end when no whole
    // chunk lies here.
    void skip() {
        const size_t extent = saveChunkExtent(plain_, count_, at_, previous_);
        previous_ = tag();
        at_ = extent == 0 ? count_ : at_ + extent;
    }
    // Moves to where a reader over whole() stopped.
    void moveTo(const platform::ByteReader& reader) {
        previous_ = tag();
        at_ = count_ - reader.remaining();
    }

private:
    uint32_t head(size_t field) const {
        if (at_ + world::kChunkHeadSize > count_) return 0;
        platform::ByteReader in(plain_ + at_ + field, 4);
        return in.u32();
    }
    const uint8_t* plain_;
    size_t count_;
    size_t at_;
    uint32_t previous_ = 0;
};

// The running game as the end of a game frees it, without the outcome screens.
void freeRunningGame() {
    game::worldRunning() = 0;
    ui::setWorldViewActive(0);
    ui::setGameInputEnabled(false);
    view::closeMinimap();
    if (ui::gameScreenOpen()) ui::closeGameScreen();
    if (world::PathContext* paths = worldPathContext()) paths->sectors.freeSectorGraph();
    if (world::MovementGrid* grid = world::movementGrid()) grid->clearGridObjects();
    ui::destroyControlPanel();
    campaign::freeTriggerRuntime();
    freeWorld();
}

// A fresh local session for the saved players, commands held until the world is read.
void startLoadedSession() {
    net::NetSession* s = session();
    if (!s) return;
    s->resetNetSession();
    s->initNetSession(nullptr, true);
    const int side = game::localPlayer();
    const game::SideGameState& local = game::sideGameState(side);
    s->setLocalPlayerName(std::string(local.playerName, strnlen(local.playerName, sizeof local.playerName)));
    startLoadRecording();
    s->hostSession(kLoadedSessionName, std::max<uint32_t>(game::playerCount(), 1), net::executeCommand);
    s->markGameLaunched();
}

// The display width a loaded game plays at: the saved one when the display offers its mode, else
// the one in use.
int loadedDisplayWidth(const ui::SaveHeader& header) {
    static constexpr int kClassWidths[4] = {800, 1024, 1280, 1600};
    const int displayClass = std::clamp<int>(header.displayClass, 0, 3);
    if (core::supportedModes().mode[displayClass + 1]) return kClassWidths[displayClass];
    const gfx::Display* d = display();
    return d ? d->screenWidth() : kMenuWidth;
}

// The display in the loaded game's width's mode and the panel strip as the start of play sets them.
void enterPlayDisplay(int width) {
    gfx::Display* d = display();
    if (view::GameView* view = view::gameView()) view->setViewBottomStrip(kPanelStripSlot, width, kViewStripHeight);
    ui::setGameTimer(false, 0);
    setLoadingProgress(100);
    if (isLoadingScreenOpen()) closeLoadingScreen();
    if (!d) return;
    d->showLoadingPicture(kLoadingPicture);
    // Also back to 800 x 600 when a game of a wider display loads an 800-pixel one.
    if (width != d->screenWidth()) {
        const int height = width == 1024 ? 768 : width == 1280 ? 1024 : width == 1600 ? 1200 : kMenuHeight;
        d->changeDisplayMode(-1, -1, width, height, kDisplayBits);
        audio::bindVideoToDisplay();
    }
    gfx::mainSpriteSet().setSpriteClipToScreen(false);
    d->holdPresents(true);
    d->setPresentArea(0, view::gameViewLayout(width, false).view.height, width, kPanelStripHeight);
}

// "MAPH" goes through the map reader, which reads from a file.
bool readMapChunk(const std::string& workPath, const ChunkWalk& walk) {
    platform::File file;
    if (!file.open(workPath.c_str(), platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    if (file.seek(static_cast<int64_t>(walk.offset() + world::kChunkHeadSize), platform::SeekBegin) < 0) return false;
    const bool read = view::readScenarioChunks(walk.tag(), walk.size(), file) == 0;
    file.close();
    return read;
}

// The view's centre clamped onto the map.
void placeView(const ui::SaveHeader& header) {
    view::GameView* view = view::gameView();
    if (!view) return;
    const int widest = std::max(0, view->mapWidth() - view->viewWidthPixels() / view::kTileWidth);
    const int highest = std::max(0, view->mapHeight() - view->viewHeightPixels() / view::kTileHeight);
    const int column = std::clamp<int>(header.viewColumn, 0, widest);
    const int row = std::clamp<int>(header.viewRow, 0, highest);
    if (world::ObjectRegistry* registry = world::objectRegistry()) registry->remarkAllObjects();
    view->centreViewOn(column, row);
    view->updateView();
}

void restoreCountdown(const ui::SaveHeader& header) {
    view::GameView* view = view::gameView();
    if (!view || header.countdownElapsed <= 0) return;
    view::CountdownTimer& countdown = view->overlays().countdown();
    countdown.startCountdown(header.countdownDuration / 1000, -1);
    countdown.setCountdownElapsed(header.countdownElapsed);
    countdown.setCountdownDuration(header.countdownDuration);
}

// Reads the world's chunks from "SDIG" to "SFWC"; false on the first refusal.
bool readWorldChunks(const uint8_t* plain, size_t count, const SaveCheck& check, const std::string& workPath,
                     int displayWidth) {
    world::WorldState* state = world::currentWorld();
    if (!state) return false;
    ChunkWalk walk(plain, count, check.regionOffset - world::kChunkHeadSize);
    walk.skip();  // "SGDC", read before the world was made

    {
        platform::ByteReader in = walk.whole();
        if (!ui::readScreenStateChunk(ui::screenState(), in, ui::currentScreenStateLimits())) return false;
        walk.moveTo(in);
    }
    {
        // The computer players of the new world take their saved state, then the set-up's
        // personalities as a new world's would.
        const view::GameView* gameView = view::gameView();
        const ai::StateMapSize map{gameView ? gameView->mapWidth() : 0, gameView ? gameView->mapHeight() : 0};
        platform::ByteReader in = walk.whole();
        if (!ai::loadComputerPlayers(ai::computerPlayerSet(), in, map)) return false;
        walk.moveTo(in);
        applySidePersonalities();
    }
    if (!walk.at(chunkTag("MAPH"))) return false;
    net::stopCommandRecording();

    if (!readMapChunk(workPath, walk)) return false;
    if (view::GameView* view = view::gameView()) {
        // A saved map has no end chunk, so the map reader never marks the world loaded itself.
        view->setWorldLoaded();
        view->requestRedraw();
    }
    walk.skip();
    {
        platform::ByteReader in = walk.whole();
        if (!state->registry().readIdTable(in)) return false;
        walk.skip();
    }
    if (walk.at(chunkTag("SLRM"))) {
        platform::ByteReader in = walk.whole();
        if (!state->ambientActivity().readActivityList(in)) return false;
        walk.skip();
    }
    if (walk.at(chunkTag("SSHM"))) {
        platform::ByteReader in = walk.whole();
        if (!state->merchantStock().readStockList(in)) return false;
        walk.skip();
    }

    enterPlayDisplay(displayWidth);
    if (!ui::controlPanel()) ui::createControlPanel();

    {
        platform::ByteReader in = walk.whole();
        world::setLoadingSave(true);
        const bool figures = world::loadFigureChunks(in, *state);
        world::setLoadingSave(false);
        if (!figures || !world::registerLoadedObjects(*state)) return false;
        walk.moveTo(in);
    }

    if (!walk.at(campaign::kTriggerRuntimeChunk)) return false;
    {
        // The table came back as it was saved: its timed triggers keep their intervals and next times.
        campaign::TriggerRuntime* runtime = campaign::createLoadedTriggerRuntime();
        platform::ByteReader in = walk.whole();
        in.skip(world::kChunkHeadSize);
        if (!runtime || !campaign::loadTriggerRuntime(*runtime, in)) return false;
        walk.skip();
    }
    if (!walk.at(kRetinueTag)) return false;
    {
        platform::ByteReader in = walk.whole();
        in.skip(world::kChunkHeadSize);
        if (!loadRetinueChunk(in)) return false;
        walk.skip();
    }
    if (!walk.at(view::kWeatherChunkTag)) return false;
    {
        platform::ByteReader in = walk.whole();
        in.skip(world::kChunkHeadSize);
        view::WeatherChunk weather;
        if (!view::decodeWeatherChunk(in, weather)) return false;
        if (view::WorldEffects* effects = view::worldEffects()) view::applyWeatherChunk(*effects, weather);
        walk.skip();
    }
    if (!walk.at(view::kFogChunkTag)) return false;
    {
        platform::ByteReader in = walk.whole();
        in.skip(world::kChunkHeadSize);
        view::FogMap* fog = view::fogMap();
        if (!fog || !fog->readFogChunk(in, walk.size())) return false;
        walk.skip();
    }

    if (world::PathContext* paths = worldPathContext()) paths->invalidatePathGrid();
    // The computer players' open constructions hold their sites on the map that now stands.
    ai::reserveConstructionSites(ai::computerPlayerSet());
    state->markerGroups().clearMarkerGroups();
    if (walk.at(chunkTag("SGCL"))) {
        platform::ByteReader in = walk.whole();
        if (!state->markerGroups().readMarkerGroups(in)) return false;
        walk.skip();
    }
    return true;
}

}  // namespace

bool acceptSavedGame(const uint8_t* plain, size_t count, const SaveCheck& check) {
    ChunkWalk walk(plain, count, check.regionOffset - world::kChunkHeadSize);
    while (walk.offset() < count && !world::isFigureChunkTag(walk.tag()) && !walk.at(campaign::kTriggerRuntimeChunk)) walk.skip();
    platform::ByteReader in(plain + check.regionOffset, count - check.regionOffset);
    // Without a game in play (a load from the hero selection) no type tables are loaded: the file's
    // own come first and the figures are checked against them. In a game the running tables stay
    // until the figures have passed.
    if (!world::currentWorld()) return readGameStateRegion(in) && world::checkFigureChunks(walk.whole(), kLargestMapTiles, kLargestMapTiles);
    if (!world::checkFigureChunks(walk.whole(), kLargestMapTiles, kLargestMapTiles)) return false;
    return readGameStateRegion(in);
}

bool rebuildGameFromSave(const uint8_t* plain, size_t count, const SaveCheck& check, const std::string& workPath,
                         int fromGame) {
    if (fromGame == 0) {
        audio::unloadSliderSound();
        audio::unloadScreenSounds();
        openLoadingScreen(0);
        setLoadingProgress(0);
    }
    freeRunningGame();

    const auto header = std::make_unique<ui::SaveHeader>();
    if (!readSaveHeaderBytes(plain, count, *header)) return false;

    // "SGCC" brings back the campaign and its battle map; "SSHC" is the map's header.
    for (size_t at = kSaveHeaderSizeBytes; at + world::kChunkHeadSize <= check.regionOffset - world::kChunkHeadSize;) {
        platform::ByteReader in(plain + at, count - at);
        world::SaveChunk head;
        world::readChunkHead(in, head);
        if (head.tag == kCampaignTag &&
            !readCampaignChunk(plain + at + world::kChunkHeadSize, count - at - world::kChunkHeadSize))
            return false;
        if (head.tag == chunkTag("SSHC") && !game::readScenarioHeaderBytes(in, game::currentScenarioHeader())) return false;
        at += head.size;
    }
    startLoadedSession();
    game::setPlayMode(1);
    ui::openGameScreen();
    if (ui::gameScreenOpen()) {
        ui::gameScreen().gameScreenState = 0;
        ui::setLoadedFromSave(true);
    }

    const int width = loadedMapWidth();
    const int displayWidth = loadedDisplayWidth(*header);
    if (!createWorld(width, width, 1, displayWidth)) return false;
    if (view::GameView* view = view::gameView()) {
        view->setMapSize(width, width);
        view->overlays().victoryCounters().restoreVictoryCounters(header->victoryCounters);
    }
    // The world's creation loaded the game data afresh: the saved rules and records go over it.
    {
        platform::ByteReader in(plain + check.regionOffset, count - check.regionOffset);
        if (!readGameStateRegion(in)) return false;
    }

    if (!readWorldChunks(plain, count, check, workPath, displayWidth)) return false;

    // The options and play settings read, the setup room keeps their copy.
    if (!applyLateChunks(plain, count, check)) return false;
    game::setupRoomGameOptions() = game::gameOptions();

    placeView(*header);
    if (view::FogMap* fog = view::fogMap()) fog->refreshAfterLoad();
    if (world::WorldState* state = world::currentWorld()) world::stepAllAfterLoad(state->registry());

    core::setGameClock(header->gameClock);
    game::playStartClock() = header->gameClock;
    if (ui::gameScreenOpen()) ui::gameScreen().gameScreenState = 2;
    ui::setWorldViewActive(1);
    ui::setGameInputEnabled(true);
    game::worldRunning() = 1;
    restoreCountdown(*header);
    ui::updateVictoryCounters(true);
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::markPanelAllDirty(*panel);
    rules::loadHelpTexts(game::playerRace(game::localPlayer()));
    if (gfx::Display* d = display()) {
        d->holdPresents(false);
        d->setCursorShape(kArrowCursor);
    }
    return true;
}

void leaveFailedLoad(SaveLoadResult result) {
    world::setLoadingSave(false);
    net::stopCommandRecording();
    if (isLoadingScreenOpen()) closeLoadingScreen();
    freeRunningGame();
    game::worldRunning() = 0;
    gfx::Display* d = display();
    if (d) {
        if (d->screenWidth() >= 1024) {
            d->changeDisplayMode(-1, -1, kMenuWidth, kMenuHeight, kDisplayBits);
            audio::bindVideoToDisplay();
        }
        d->setPresentArea(-1, 0, 0, 0);
        d->holdPresents(false);
        d->invalidateScreen();
        d->cacheBudget = core::memoryBudgets().frontEndGraphicsCache;
    }
    if (net::NetSession* s = session()) s->scheduleTransportReset();
    openMainMenu(0, 0);
    showMessageScreen(kLoadFailedTitle, loadFailureText(result), nullptr, "OK", nullptr, nullptr, 0, false, true, nullptr);
}

}  // namespace frontend
