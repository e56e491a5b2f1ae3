/*
 * Builds a running program around process-wide slots and takes it down again. open() creates
 * archives, display, interface and session in that order, since the later ones are given the
 * earlier, and publishes raw pointers to them in core::appGlobals() while the harness keeps
 * ownership. fillRecords() then prepares one battle, and run() drives clock, session, screen and
 * figures from the calling thread. close() empties the slots and destroys the objects, users
 * before what they use.
 */
#include "support/game_start_harness.h"

#include <vector>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/file_helpers.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup_state.h"
#include "gfx/display_revision.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/world_command_handlers.h"
#include "platform/instance_lock.h"
#include "platform/shell_folders.h"
#include "rules/item_table.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/game_screen.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/figures/figure_map.h"

namespace testsupport {

namespace {

// The folders of one process: the installation, written once, and the user's folders.
struct HarnessFolders {
    TempFolder install;
    TempFolder documents;
    TempFolder temporary;
    TempFolder config;
    // Stays false after a failed write, so the next folders() call tries again.
    bool written = false;
};

HarnessFolders& folders() {
    static HarnessFolders made;
    if (!made.written) made.written = datakit::writeDemoSet(made.install.path());
    return made;
}

// Opens every archive of a pack folder; false when one fails or there is none.
bool openPacks(core::ArchiveManager& archives, const char* folder) {
    // The search hands out no handle, so its state is shared; the names are copied and the search
    // closed before any archive is opened.
    std::vector<std::string> names;
    const std::string pattern = std::string(folder) + "\\*.xcr";
    for (const char* name = core::findFirstFile(pattern.c_str()); name; name = core::findNextFile()) names.push_back(name);
    core::findClose();
    // The first failure ends the loop and leaves the packs opened before it in the manager.
    for (const std::string& name : names)
        if (archives.openArchive((std::string(folder) + "\\" + name).c_str(), false, true) < 0) return false;
    return !names.empty();
}

}  // namespace

const std::string& GameStartHarness::installFolder() { return folders().install.path(); }

// A failed open() only leaves ready_ false. The constructor still completes, so the destructor
// runs close() and undoes whatever part was set up.
GameStartHarness::GameStartHarness() { ready_ = open(); }
GameStartHarness::~GameStartHarness() { close(); }

bool GameStartHarness::open() {
    HarnessFolders& where = folders();
    if (!where.written) {
        error_ = "the demo installation could not be written";
        return false;
    }
    platform::setClock(&clock_);
    platform::setDocumentsFolderOverride(where.documents.path());
    platform::setTempFolderOverride(where.temporary.path());
    platform::setConfigFolderOverride(where.config.path());
    // The display's single-instance lock lives in this process's own folder, so harnesses of
    // tests that run side by side do not see each other.
    platform::setInstanceLockFolderOverride(where.install.path());
    // The archive paths below are relative, so the working folder must be the installation before
    // the first of them is opened.
    working_ = std::make_unique<ScopedWorkingFolder>(where.install.path());
    core::setupUserFolders(true);
    // Kept before the switch is cleared, so that close() can put it back.
    soundWasOn_ = core::switches().soundOn;
    core::switches().soundOn = false;

    core::AppGlobals& globals = core::appGlobals();
    archives_ = std::make_unique<core::ArchiveManager>();
    globals.archives = archives_.get();
    if (!archives_->initArchiveManager()) {
        error_ = "cannot set up the archives";
        return false;
    }
    for (const char* folder : {"Assets\\Terrain", "Assets\\Features", "Assets\\Sides", "Assets\\Effects"}) {
        if (!openPacks(*archives_, folder)) {
            error_ = std::string("cannot open the packs of ") + folder;
            return false;
        }
    }
    if (archives_->openArchive("Assets\\Graphixs.xcr", false, true) < 0) {
        error_ = "cannot open the graphics archive";
        return false;
    }

    // The display receives a plain pointer to the archives, so they have to outlive it.
    display_ = std::make_unique<gfx::Display>();
    gfx::DisplayOpenParams params;
    params.catalogue = gfx::catalogueFileName();
    params.mode = 1;
    params.archives = archives_.get();
    params.cacheBudget = 18000000;
    params.windowClass = "GameStartClass";
    params.title = "Game start";
    if (!display_->openDisplay(params)) {
        error_ = "the display did not open: " + display_->lastError;
        return false;
    }
    display_->stopPresentThread();
    globals.display = display_.get();

    interface_ = std::make_unique<ui::InterfaceManager>();
    interface_->setLanguageFolder(core::languageSelection().folder);
    if (!interface_->openInterface("Orm4Int35.xci", display_.get(), ui::onCustomDraw)) {
        error_ = "the interface file did not open: " + std::to_string(interface_->lastError);
        return false;
    }
    globals.interface = interface_.get();
    if (!core::loadGameText()) {
        error_ = "the game texts did not load";
        return false;
    }
    if (!rules::loadItems()) {
        error_ = "the item table did not load";
        return false;
    }

    // The session of a local game: one player, this machine the host; every command runs here.
    session_ = std::make_unique<net::NetSession>();
    globals.session = session_.get();
    net::setActiveSession(session_.get());
    // Emptied first, so that no handler of an earlier registration stays beside the new ones.
    net::clearCommandHandlers();
    net::registerWorldCommandHandlers();
    core::resetGameClock();
    core::setGameClock(0);
    return true;
}

// A count above kPlayerSideCount is cut to it. For battleOf(3), seat 0 is "Player" with race 0 and
// player number 0, seat 1 is "Computer 1" with race 1, and seat 2 is "Computer 2" with race 0;
// both computers have player number -1.
game::BattleSetup GameStartHarness::battleOf(int sides, int16_t computerLevel) {
    game::BattleSetup battle;
    for (int seat = 0; seat < sides && seat < game::kPlayerSideCount; ++seat) {
        game::SeatSetup& s = battle.seats[seat];
        s.occupied = true;
        s.computer = seat != 0;
        s.race = static_cast<int16_t>(seat % 2);
        s.colour = static_cast<int16_t>(seat);
        s.computerLevel = computerLevel;
        s.playerNumber = seat == 0 ? 0 : -1;
        s.name = seat == 0 ? "Player" : "Computer " + std::to_string(seat);
    }
    battle.localSide = 0;
    battle.localPlayerNumber = 0;
    return battle;
}

// Needs the session that open() makes, so call it only when ready() is true.
void GameStartHarness::fillRecords(const game::BattleSetup& battle, int16_t mode, uint32_t seed0, uint32_t seed1) {
    // Every game opens the local one-player session anew, once the reset the end of the last game
    // asked of its transport has run (the menus pump it in the program).
    session_->pumpSession(net::executeCommand, 0);
    session_->initNetSession(nullptr, true);
    game::gameMode() = mode;
    game::fillBattleRecords(battle);
    // Copies from the player headers, not from the battle, and so must follow fillBattleRecords().
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        game::playerRace(side) = game::playerHeader(side).race;
        game::playerActive(side) = game::playerHeader(side).active;
    }
    game::ControlState& control = game::controlState();
    control.host = true;
    game::ownControlState().host = true;
    control.localSide = battle.localSide;
    // Cleared for all sides first: when a two-seat battle follows one of four, flags 2 and 3 would
    // otherwise stay set.
    control.computerSideFlags.fill(0);
    for (int seat = 0; seat < game::kPlayerSideCount; ++seat)
        if (battle.seats[seat].occupied && battle.seats[seat].computer) control.computerSideFlags[static_cast<size_t>(seat)] = 1;
    game::setupRoomGameOptions() = game::gameOptions();
    // Seeded last, so nothing done above can use up a roll of the game's sequence.
    core::dice().setDiceState(seed0, seed1);
}

// The search pattern is relative and relies on the working folder set by open().
void GameStartHarness::closeTerrainPacks() {
    std::vector<std::string> names;
    for (const char* name = core::findFirstFile("Assets\\Terrain\\*.xcr"); name; name = core::findNextFile()) names.push_back(name);
    core::findClose();
    for (const std::string& name : names) archives_->closeArchiveByName(name.c_str());
}

// Runs whole ticks, so the time is rounded up: run(120) with 50 ms ticks makes three and advances
// the clock by 150 ms. run(0) does nothing.
void GameStartHarness::run(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += tickMs_) {
        // The manual clock moves before the game clock is updated, so everything later in the tick
        // sees the new time.
        clock_.advance(tickMs_);
        core::updateGameClock();
        session_->pumpSession(net::executeCommand, 0);
        ui::InterfaceEvent tick;
        tick.kind = ui::kEventTick;
        tick.time = static_cast<int32_t>(clock_.milliseconds());
        ui::gameScreenCallback(tick);
        // The map is fetched anew each tick and may be null. Figures get two updates per tick
        // whatever its length: run(100) gives four at 50 ms, but twenty after setTickMs(10).
        if (world::FigureMap* figures = world::figureMap()) {
            figures->updateFigures();
            figures->updateFigures();
        }
        ui::runDeferredScreenActions();
    }
}

void GameStartHarness::closeStartWindow() {
    constexpr int kKeyEvent = 5, kEscapeKey = 27;
    // Both conditions are tested again before each press, because a key may close the popup or the
    // view. After three presses it gives up without reporting.
    for (int press = 0; press < 3 && ui::openPopupKind() == ui::kPopupVictory && view::gameView(); ++press) {
        ui::InterfaceEvent escape;
        escape.kind = kKeyEvent;
        escape.control = kEscapeKey;
        view::gameView()->overlays().popup().key(escape);
    }
}

// Also runs after an open() that stopped halfway, hence the null test on each owned object.
void GameStartHarness::close() {
    core::AppGlobals& globals = core::appGlobals();
    if (ui::gameScreenOpen()) ui::closeGameScreen();
    ui::resetGameScreen();
    frontend::resetGameLifecycle();
    net::clearCommandHandlers();
    net::currentExecutor() = nullptr;
    if (session_) {
        // A slot is emptied only while it still points at this harness's object, and before that
        // object is destroyed, so no dangling pointer remains.
        if (net::activeSession() == session_.get()) net::setActiveSession(nullptr);
        if (globals.session == session_.get()) globals.session = nullptr;
        session_.reset();
    }
    core::freeGameText();
    rules::itemTable().clearItemTable();
    if (interface_) {
        interface_->closeInterface();
        if (globals.interface == interface_.get()) globals.interface = nullptr;
        interface_.reset();
    }
    // Closed after the interface, which was opened on this display, and before the archives it was
    // given.
    if (display_) {
        display_->closeDisplay();
        if (globals.display == display_.get()) globals.display = nullptr;
        display_.reset();
    }
    if (archives_) {
        if (globals.archives == archives_.get()) globals.archives = nullptr;
        archives_.reset();
    }
    game::resetGameSetup();
    game::gameMode() = game::kSinglePlayer;
    core::switches().soundOn = soundWasOn_;
    core::resetGameClock();
    working_.reset();
    platform::setDocumentsFolderOverride("");
    platform::setTempFolderOverride("");
    platform::setConfigFolderOverride("");
    platform::setInstanceLockFolderOverride("");
    // clock_ is a member and dies with the harness, so it must not stay installed.
    platform::setClock(nullptr);
}

}  // namespace testsupport
