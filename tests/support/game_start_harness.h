#pragma once
// A headless program to start games in: the demo installation (written once per process into a
// temporary folder) opened as the program's start-up opens it -- every archive, a headless
// 800 x 600 display, the interface file, the game texts and the item table -- with no sound, a
// manual clock, and a local one-player session in which this machine is the host and every
// command runs at once. The setup records of a battle are filled as a starter fills them, and the
// game dice seeded as the launch seeds them; then a test calls the game's own starts.
//
// Every program slot it fills it empties again at the end, so a test process can start one
// harness after another.
#include <cstdint>
#include <memory>
#include <string>

#include "core/archive_manager.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "ui/interface_manager.h"

namespace testsupport {

class ScopedWorkingFolder;

// The seed every harness game uses unless a test names another.
constexpr uint32_t kHarnessSeed0 = 0x1234ABCDu, kHarnessSeed1 = 0x0BADF00Du;
// One interface tick of the running program.
constexpr uint32_t kHarnessTickMs = 50;

class GameStartHarness {
public:
    GameStartHarness();
    ~GameStartHarness();
    GameStartHarness(const GameStartHarness&) = delete;
    GameStartHarness& operator=(const GameStartHarness&) = delete;

    // False (with a reason in error()) when the installation could not be opened.
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    // The installation folder (the working folder while the harness lives).
    static const std::string& installFolder();

    // A battle of `sides` seats: seat 0 is this machine's player, the others computer players of
    // level `computerLevel`; races alternate 0 and 1, colours are the seat numbers, no teams.
    static game::BattleSetup battleOf(int sides, int16_t computerLevel = 0);
    // Fills the setup records from the battle (game mode `mode`) and seeds the game dice.
    void fillRecords(const game::BattleSetup& battle, int16_t mode = game::kSinglePlayer,
                     uint32_t seed0 = kHarnessSeed0, uint32_t seed1 = kHarnessSeed1);

    // Closes the terrain packs: no game view can be made afterwards.
    void closeTerrainPacks();

    // Runs the program for ms of game time in interface ticks: the clock advances, the session
    // is pumped, the game screen gets its tick and the figures and the view are updated.
    void run(uint32_t ms);
    // Closes the start window that shows the victory conditions (it holds the game clock) with
    // Escape, as the player would.
    static void closeStartWindow();
    // The length of one interface tick of run() (kHarnessTickMs unless set).
    void setTickMs(uint32_t ms) { tickMs_ = ms > 0 ? ms : kHarnessTickMs; }

    platform::ManualClock& clock() { return clock_; }
    net::NetSession& session() { return *session_; }
    gfx::Display& display() { return *display_; }
    ui::InterfaceManager& interface() { return *interface_; }

private:
    bool open();
    void close();

    bool ready_ = false;
    std::string error_;
    platform::ManualClock clock_{1000};
    std::unique_ptr<ScopedWorkingFolder> working_;
    std::unique_ptr<core::ArchiveManager> archives_;
    std::unique_ptr<gfx::Display> display_;
    std::unique_ptr<ui::InterfaceManager> interface_;
    std::unique_ptr<net::NetSession> session_;
    bool soundWasOn_ = true;
    uint32_t tickMs_ = kHarnessTickMs;
};

}  // namespace testsupport
