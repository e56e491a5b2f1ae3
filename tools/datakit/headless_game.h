#pragma once
// A game of the demo set without a window, as the program plays it: the demo set is the
// installation folder (the working folder), the user's documents and the temporary folder are the
// caller's, the pack archives are open and the item table read, the game's session is the caller's (`useLocalSession`
// makes it a local one-machine session), and the game lifecycle's starts build the world from
// the setup records the caller fills (`fillSeats`). `frame` runs one 25 ms frame as the main
// loop and the game screen's 50 ms interface tick run it, without drawing: every second frame the
// sides' ticks, the resources' income and the game tick (the sides' behaviours and the computer
// players), every frame the figures' update that the view's render runs, then the session's pump. `windowStep` instead
// passes real time as the window's main loop does, a few milliseconds at a time: a frame's figure
// update every 25 ms, and every 50 ms the interface tick with the game screen's render, whose
// figure update often falls on the same clock as the frame's.
//
// Every process-wide slot it fills (archives, item table, session, command handlers, setup records, world)
// it empties again when it goes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/world_command_handlers.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/item_table.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/world_state.h"

namespace demogame {

constexpr int32_t kFrameMs = 25;
constexpr uint32_t kMachineDiceWord0 = 0x4D41u, kMachineDiceWord1 = 0x43484Eu;

// The working folder is `folder` while this lives, the previous one again when it goes.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};
constexpr const char* kPackFolders[] = {"Assets/Terrain", "Assets/Features", "Assets/Sides", "Assets/Effects"};

// One seat of a battle as the setup room hands it over.
struct Seat {
    int side = 0;
    int16_t race = 0;
    bool computer = false;
    int32_t playerNumber = -1;
    int16_t computerLevel = 0;
};

class HeadlessGame {
public:
    // `install` holds the demo set; `userRoot` gets the documents and temporary folders.
    HeadlessGame(const std::string& install, const std::string& userRoot)
        : here_(std::make_unique<WorkingFolder>(install)) {
        std::filesystem::create_directories(userRoot + "/documents");
        std::filesystem::create_directories(userRoot + "/tmp");
        platform::setDocumentsFolderOverride(userRoot + "/documents");
        platform::setTempFolderOverride(userRoot + "/tmp");
        core::setupUserFolders(true);
        ready_ = archives_.initArchiveManager();
        for (const char* folder : kPackFolders) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(install + "/" + folder, ec)) {
                if (entry.path().extension() != ".xcr") continue;
                const std::string name = std::string(folder) + "/" + entry.path().filename().string();
                ready_ = ready_ && archives_.openArchive(name.c_str(), false, true) >= 0;
            }
            ready_ = ready_ && !ec;
        }
        core::AppGlobals& app = core::appGlobals();
        app.archives = &archives_;
        // The item table, as the program reads it at start-up: shops, treasures and saved stocks
        // name its items.
        ready_ = rules::loadItems() && ready_;
        app.session = &session_;
        net::setActiveSession(&session_);
        net::clearCommandHandlers();
        net::registerWorldCommandHandlers();
        game::resetGameSetup();
        core::resetGameClock();
        // The program seeds this machine's own generator from the clock; here it starts alike in
        // every run, so what it decides (whether a shot hits, say) plays out the same each time.
        core::machineDice().setDiceState(kMachineDiceWord0, kMachineDiceWord1);
    }
    ~HeadlessGame() {
        frontend::resetGameLifecycle();
        net::clearCommandHandlers();
        net::currentExecutor() = nullptr;
        session_.resetNetSession();
        core::AppGlobals& app = core::appGlobals();
        if (net::activeSession() == &session_) net::setActiveSession(nullptr);
        if (app.session == &session_) app.session = nullptr;
        if (app.archives == &archives_) app.archives = nullptr;
        game::resetGameSetup();
        rules::itemTable().clearItemTable();
        game::gameMode() = game::kSinglePlayer;
        core::resetGameClock();
        here_.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool ready() const { return ready_; }
    net::NetSession& session() { return session_; }

    // This machine alone: the local one-machine session, this machine the host in slot 0.
    void useLocalSession() { session_.initNetSession(nullptr, true); }

    // The setup records of a battle of these seats and the room's options, as the setup room's
    // launch fills them.
    static void fillSeats(const std::vector<Seat>& seats, int localSide, int32_t localPlayerNumber,
                          const game::GameOptions& options = {}) {
        game::BattleSetup setup;
        setup.options = options;
        for (const Seat& seat : seats) {
            game::SeatSetup& s = setup.seats[seat.side];
            s.occupied = true;
            s.computer = seat.computer;
            s.race = seat.race;
            s.colour = static_cast<int16_t>(seat.side);
            s.computerLevel = seat.computerLevel;
            s.playerNumber = seat.playerNumber;
            s.name = "Player " + std::to_string(seat.side);
        }
        setup.localSide = static_cast<int16_t>(localSide);
        setup.localPlayerNumber = localPlayerNumber;
        game::fillBattleRecords(setup);
        game::setupRoomGameOptions() = game::gameOptions();
    }

    // One 25 ms frame of game time (see the top).
    void frame() {
        now_ += kFrameMs;
        lastFrame_ = lastTick_ = now_;
        core::setGameClock(now_);
        world::ObjectRegistry* registry = world::objectRegistry();
        if (registry && game::worldRunning()) {
            if (++frames_ % 2 == 0) {
                world::tickSides(*registry, now_);
                ui::gameScreenServices().resourceTick();
                ui::gameTick();
            }
            updateFigures();
        }
        session_.pumpSession(net::executeCommand, 0);
    }
    // One pass of the window's main loop, `ms` (1 or more) after the last: the clock follows real
    // time; a due frame updates the figures; a due interface tick runs the sides' ticks and the
    // game tick, updates the figures again as the game screen's render does, and pumps the session.
    void windowStep(int32_t ms) {
        now_ += ms;
        core::setGameClock(now_);
        world::ObjectRegistry* registry = world::objectRegistry();
        const bool running = registry && game::worldRunning();
        if (now_ - lastFrame_ >= kFrameMs) {
            lastFrame_ = now_ - (now_ - lastFrame_) % kFrameMs;
            if (running) updateFigures();
        }
        if (now_ - lastTick_ >= 2 * kFrameMs) {
            lastTick_ = now_ - (now_ - lastTick_) % (2 * kFrameMs);
            if (running) {
                world::tickSides(*registry, now_);
                ui::gameScreenServices().resourceTick();
                ui::gameTick();
                if (game::worldRunning()) updateFigures();
            }
            session_.pumpSession(net::executeCommand, 0);
        }
    }
    int32_t now() const { return now_; }
    // Frames go on from the game clock as it stands (a loaded game sets it to its saved time).
    void followGameClock() { now_ = lastFrame_ = lastTick_ = core::gameTime(); }

private:
    static void updateFigures() {
        if (world::FigureMap* figures = world::figureMap()) {
            figures->updateFigures();
            world::updateFigureSounds();
        }
    }

    std::unique_ptr<WorkingFolder> here_;
    core::ArchiveManager archives_;
    net::NetSession session_;
    bool ready_ = false;
    int32_t now_ = 1000;
    int64_t frames_ = 0;
    int32_t lastFrame_ = 1000, lastTick_ = 1000;  // the window's last frame and interface tick
};

}  // namespace demogame
