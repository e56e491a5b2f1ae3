#pragma once
// Battles played by several processes over ENet on loopback. The test process hosts (slot 0,
// side 0) and starts further copies of the test program, one per guest slot; each copy runs the
// guest half of the test, which finds its port and slot in its environment. Each process drives
// its own world frame by frame and plays the script's steps for its slot; every command goes
// through the network session. When the script has run, each process reports its world digest
// to the others as a game command until it has seen every other process still in the game report
// its own digest; then it reports once more and stops.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "battle_scripts.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/session_machines.h"
#include "net/start_handshake.h"
#include "net/trigger_action_commands.h"
#include "net/world_command_handlers.h"
#include "platform/byte_io.h"
#include "support/program_process.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace battletest {

using SteadyClock = std::chrono::steady_clock;
using testsupport::BattleWorld;

constexpr const char* kPortVariable = "VK_BATTLE_PORT";
constexpr const char* kSlotVariable = "VK_BATTLE_SLOT";
// The digest report: s32 the reporting slot, u64 the digest. A setup-room code that nothing uses
// while a battle runs carries it; its sender rule (the slot's own machine) fits.
constexpr uint16_t kDigestReportCode = 3034;
constexpr auto kFramePace = std::chrono::milliseconds(2);  // real time per 25 ms frame, at most
constexpr auto kReportEvery = std::chrono::milliseconds(200);

// The latest digest each other slot reported.
inline std::map<int32_t, uint64_t>& peerReports() {
    static std::map<int32_t, uint64_t> reports;
    return reports;
}

// The same command carries the launch barrier: a guest reports how many session slots it sees
// (the upper half of the value "SLOT", the lower the count), and the host launches the start
// once every guest sees them all ("LAUN"). A stage command of the start handshake from a player
// whom the receiver has not yet seen in the host's player list is not taken, so no machine may
// start before every machine knows every player.
constexpr uint64_t kSlotsMark = 0x534C4F5400000000ull;
constexpr uint64_t kLaunchMark = 0x4C41554E00000000ull;
constexpr uint64_t kMarkMask = 0xFFFFFFFF00000000ull;

inline std::map<int32_t, int>& peerSlotCounts() {
    static std::map<int32_t, int> counts;
    return counts;
}
inline bool& launched() {
    static bool flag = false;
    return flag;
}

inline void onDigestReport(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t slot = in.i32();
    const uint64_t value = in.u64();
    if (!in.ok()) return;
    const net::NetSession* session = net::activeSession();
    if (session && sender == session->localPlayerId()) return;  // our own report, run here too
    if ((value & kMarkMask) == kSlotsMark) {
        peerSlotCounts()[slot] = static_cast<int>(value & ~kMarkMask);
    } else if (value == kLaunchMark) {
        launched() = true;
    } else {
        peerReports()[slot] = value;
    }
}

// What the commands asked of the screen and the computer players in this process: the trigger
// message windows opened (trigger index, action slot), the trigger calls run (first, second
// value) and the computer players made (side). With `confirming` set, the player confirms each
// window at the first frame after it opened, however late the window arrives.
class BattlePlay : public net::PlayServices {
public:
    void openTriggerMessageWindow(const std::string&, int confirm, int32_t actionSlot, int32_t triggerIndex) override {
        if (confirm) windows.push_back({triggerIndex, actionSlot});
    }
    void confirmOpenWindows() {
        for (; confirming && confirmed < windows.size(); ++confirmed)
            net::sendTriggerCall(windows[confirmed].first, windows[confirmed].second);
    }
    // The game has no trigger table: every slot a message names holds a confirming message.
    int triggerActionType(int32_t, int32_t) const override { return 22; }
    bool confirming = false;
    size_t confirmed = 0;
    void runTriggerCall(int32_t first, int32_t second, int) override { calls.push_back({first, second}); }
    void createComputerPlayer(int side) override { computers.push_back(side); }
    std::vector<std::pair<int32_t, int32_t>> windows;
    std::vector<std::pair<int32_t, int32_t>> calls;
    std::vector<int> computers;
};

// One process's machine of the game: its world, figure map and session, installed in every
// process-wide slot the game reads for as long as it lives.
class ProcessMachine {
public:
    explicit ProcessMachine(int slot, uint32_t digestParts = world::kAgreedDigest) : slot_(slot), parts_(digestParts) {
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(64);
        world::setHostForTest(slot == 0);
        game::gameMode() = game::kMultiplayer;
        game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};
        game::playerSideTable().localPlayerNumber = slot;
        game::localPlayer() = static_cast<int16_t>(slot);
        core::dice().setDiceState(0x1234567u, 0x89ABCDEu);  // every machine starts with the same game dice
        core::machineDice().setDiceState(0x5151u * static_cast<uint32_t>(slot + 1), 0x7777u);
        core::resetGameClock();
        net::setActiveSession(&session_);
        core::appGlobals().session = &session_;
        session_.controlState().localSide = static_cast<int16_t>(slot);
        net::clearCommandHandlers();
        net::registerWorldCommandHandlers();
        net::registerCommandHandler(kDigestReportCode, &onDigestReport);
        // An abandoned start lets go of the world, which this machine keeps as a member.
        net::setGameWorldRelease([] { world::setCurrentWorld(nullptr); });
        net::setPlayServices(&play_);
        peerReports().clear();
        peerSlotCounts().clear();
        launched() = false;
    }
    ~ProcessMachine() {
        field_.reset();
        world::setUnitPathContext(nullptr);
        net::setGameWorldRelease(nullptr);
        net::setPlayServices(nullptr);
        net::clearCommandHandlers();
        net::currentExecutor() = nullptr;
        session_.resetNetSession();
        net::setActiveSession(nullptr);
        core::appGlobals().session = nullptr;
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world_.destroyObjectPool();
        game::resetGameSetup();
        core::resetGameClock();
        world::resetGameServicesForTest();
    }
    ProcessMachine(const ProcessMachine&) = delete;
    ProcessMachine& operator=(const ProcessMachine&) = delete;

    int slot() const { return slot_; }
    net::NetSession& session() { return session_; }
    world::WorldState& world() { return world_; }
    world::FigureMap& figures() { return figures_; }
    void pump() { session_.pumpSession(&net::executeCommand, 0); }
    template <typename Done>
    bool pumpUntil(Done done, std::chrono::milliseconds limit) {
        const auto end = SteadyClock::now() + limit;
        while (SteadyClock::now() < end) {
            pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Hosts a session on any free port (answers the port; 0 when hosting failed).
    uint16_t host(int maxPlayers) {
        const std::vector<uint8_t> settings = nettest::sessionSettings(3, "");
        session_.getTransport().setSessionPort(0);
        session_.initNetSession(settings.data(), false);
        session_.setLocalPlayerName("Host");
        if (session_.hostSession("Battle", maxPlayers, &net::executeCommand) != -1) return 0;
        return session_.getTransport().hostedPort();
    }
    // Finds the session on the port and joins it, trying again while the time lasts: on a loaded
    // machine the joining connect may run out of its time (false when no try succeeded). A
    // successful join says so on the standard error, where the host half looks for it.
    bool join(uint16_t port, std::chrono::seconds limit) {
        const auto end = SteadyClock::now() + limit;
        const std::vector<uint8_t> settings = nettest::sessionSettings(3, "127.0.0.1");
        while (SteadyClock::now() < end) {
            session_.getTransport().setSessionPort(port);
            session_.initNetSession(settings.data(), false);
            session_.setLocalPlayerName("Guest" + std::to_string(slot_));
            std::vector<net::FoundSessionInfo> found;
            session_.enumerateSessions([&](const net::FoundSessionInfo& info, bool) { found.push_back(info); });
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
            if (!pumpUntil([&] { return !found.empty(); }, left)) break;
            session_.stopHostEnumeration();
            if (session_.joinSession("", found.front().instance) == -1) {
                std::fprintf(stderr, "guest %d: joined\n", slot_);
                return true;
            }
            std::fprintf(stderr, "guest %d: the join failed, trying again\n", slot_);
            session_.resetNetSession();
            pumpUntil([] { return false; }, std::chrono::milliseconds(500));
        }
        return false;
    }
    // Leaves the game: the session closes at the next pump, which tells the others.
    void leave(std::chrono::milliseconds linger) {
        session_.requestSessionClose();
        pumpUntil([] { return false; }, linger);
    }

    // The world's battlefield (made once).
    BattleWorld& startField() {
        if (!field_) {
            session_.markGameLaunched();
            field_ = std::make_unique<BattleWorld>(world_, figures_, testsupport::kBattleWidth, testsupport::kBattleHeight);
            world::setUnitPathContext(field_->paths());
        }
        return *field_;
    }

    // The host's launch: once this machine and every guest see `players` session slots, the
    // guests are told to start (false when that did not happen in the time).
    bool launch(int players, std::chrono::seconds limit) {
        const bool ready = pumpUntil(
            [&] {
                if (session_.sessionSlotCount() != players) return false;
                for (int slot = 1; slot < players; ++slot) {
                    const auto it = peerSlotCounts().find(slot);
                    if (it == peerSlotCounts().end() || it->second != players) return false;
                }
                return true;
            },
            limit);
        if (ready) report(kLaunchMark);
        return ready;
    }
    // A guest's wait for the launch, telling the host how many slots it sees meanwhile. The host's
    // player list sometimes does not reach a guest on a fully loaded machine (cause not found
    // yet): while the guest sees fewer than `players` slots it asks again each second, as it does
    // when a player joins, and says so in its log.
    bool awaitLaunch(int players, std::chrono::seconds limit) {
        auto nextReport = SteadyClock::now();
        auto nextQuery = SteadyClock::now() + std::chrono::seconds(1);
        return pumpUntil(
            [&] {
                if (SteadyClock::now() >= nextReport) {
                    report(kSlotsMark | static_cast<uint32_t>(session_.sessionSlotCount()));
                    nextReport = SteadyClock::now() + kReportEvery;
                }
                if (session_.sessionSlotCount() < players && SteadyClock::now() >= nextQuery) {
                    askPlayerList();
                    nextQuery = SteadyClock::now() + std::chrono::seconds(1);
                }
                return launched();
            },
            limit);
    }

    // The start of a game of `players` humans: the world is built, the wait dialog opens and
    // the handshake runs until play starts here (false when it did not in the time, or the start
    // was abandoned). The handshake's flags are those of the session, fresh since it opened: a
    // faster machine's stage commands may have arrived already and must stay recorded.
    bool startGame(int players, std::chrono::seconds limit) {
        session_.markGameLaunched();
        for (int side = 0; side < players; ++side) game::playerHeader(side).active = 1;
        startField();
        net::openStartWaitDialog();
        pumpUntil([] { return net::startHandshake().started || net::startHandshake().abandoned; }, limit);
        return net::startHandshake().started;
    }
    // The handshake's flags by slot (loaded, retinue, ready) and the session's slots, for a log.
    std::string handshakeText() {
        const game::StartHandshakeState& state = net::startHandshake();
        std::string text = "slots " + std::to_string(session_.sessionSlotCount()) + ";";
        for (int slot = 0; slot < game::kHandshakeSlots; ++slot) {
            const auto at = static_cast<size_t>(slot);
            text += " " + std::to_string(state.loaded[at]) + std::to_string(state.retinue[at]) +
                    std::to_string(state.ready[at]) + "/" + std::to_string(session_.playerIdBySlot(slot));
        }
        return text;
    }

    // The battle on this machine: the script's steps for its slot, a frame every 25 ms of game
    // time (paced to real time so that no process runs far ahead), the network pumped after every
    // frame; until `until` ms of the battle have passed.
    void playBattle(const testsupport::BattleScript& script, int32_t until) {
        startField();
        auto due = SteadyClock::now();
        for (; elapsed_ < until; elapsed_ += testsupport::kBattleFrameMs) {
            testsupport::runDueSteps(script, next_, slot_, elapsed_, *field_);
            frame();
            due += kFramePace;
            std::this_thread::sleep_until(due);
        }
    }

    // Frames go on (the last steps play out) and the digest goes to the others until each slot of
    // `peers` has reported this machine's digest; then one last report. False on time out.
    bool agreeOnDigest(const std::set<int32_t>& peers, std::chrono::seconds limit) {
        const auto end = SteadyClock::now() + limit;
        auto nextReport = SteadyClock::now();
        while (SteadyClock::now() < end) {
            frame();
            const uint64_t own = digest();
            bool agreed = true;
            for (int32_t peer : peers) {
                const auto it = peerReports().find(peer);
                agreed = agreed && it != peerReports().end() && it->second == own;
            }
            if (agreed) {
                report(own);
                return true;
            }
            if (SteadyClock::now() >= nextReport) {
                report(own);
                nextReport = SteadyClock::now() + kReportEvery;
            }
            std::this_thread::sleep_for(kFramePace);
        }
        return false;
    }
    // Pumps on for a while so that the last report leaves.
    void linger(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    uint64_t digest() { return world::worldDigest(world_, parts_); }
    BattlePlay& play() { return play_; }
    BattleWorld& field() { return *field_; }
    // What the reports said, for the log.
    std::string reportsText() const {
        std::string text;
        char line[64];
        for (const auto& [slot, value] : peerReports()) {
            std::snprintf(line, sizeof line, " slot %d: %016" PRIx64, slot, value);
            text += line;
        }
        return text;
    }

private:
    void frame() {
        field_->frame(1000 + elapsed_);
        pump();
        play_.confirmOpenWindows();
    }
    void askPlayerList() {
        std::fprintf(stderr, "guest %d: sees %d slots, asks the host for the player list again\n", slot_,
                     session_.sessionSlotCount());
        std::vector<uint8_t> payload;
        platform::ByteWriter(payload).i32(session_.localPlayerId());
        session_.sendCommand(net::kDestinationAll, net::kPlayerListQueryCode, payload.data(),
                             static_cast<uint32_t>(payload.size()), &net::executeCommand, true, 0, 0, true, true);
    }
    void report(uint64_t value) {
        std::vector<uint8_t> payload;
        platform::ByteWriter out(payload);
        out.i32(slot_);
        out.u64(value);
        session_.sendCommand(net::kDestinationAll, kDigestReportCode, payload.data(),
                             static_cast<uint32_t>(payload.size()), &net::executeCommand, true, 0, 0, true, false);
    }

    int slot_;
    uint32_t parts_;
    world::WorldState world_;
    world::FigureMap figures_;
    net::NetSession session_;
    std::unique_ptr<BattleWorld> field_;
    BattlePlay play_;
    int32_t elapsed_ = 0;
    size_t next_ = 0;
};

// A copy of this test program running the guest half of a test for one slot, its standard error
// and output (its own failure report) kept in a file of the folder.
class GuestProcess {
public:
    GuestProcess(const std::string& folder, int slot)
        : slot_(slot), errors_(folder + "/guest" + std::to_string(slot) + ".txt") {}

    // `more` adds environment entries (a guest half's variant of its role).
    bool start(const std::string& testName, uint16_t port, int slot, const std::string& folder,
               std::map<std::string, std::string> more = {}) {
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        more[kPortVariable] = std::to_string(port);
        more[kSlotVariable] = std::to_string(slot);
        more["LSAN_OPTIONS"] = testsupport::programLeakOptions();
        return process_.start(program, {"--gtest_filter=" + testName, "--gtest_brief=1"}, folder, more, errors_, true);
    }
    std::optional<int> wait(int timeoutMs) { return process_.wait(timeoutMs); }
    // The guest half has joined the session (its join says so on the standard error).
    bool joined() const { return says().find("guest " + std::to_string(slot_) + ": joined") != std::string::npos; }
    std::string says() const {
        std::ifstream in(errors_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    int slot_;
    std::string errors_;
    testsupport::ProgramProcess process_;
};

// The guest half's port and slot from its environment (nothing when it was not started by a host half).
struct GuestRole {
    uint16_t port = 0;
    int slot = 1;
};
inline std::optional<GuestRole> guestRole() {
    const char* port = std::getenv(kPortVariable);
    if (!port) return std::nullopt;
    const char* slot = std::getenv(kSlotVariable);
    return GuestRole{static_cast<uint16_t>(std::atoi(port)), slot ? std::atoi(slot) : 1};
}

// The fixture of a test whose host half starts guest halves: the demo data set loaded; the
// guest half (a test named "GuestHalf") runs only in a copy that a host half started.
class ProcessBattleTest : public testsupport::DemoBattleTest {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name == "GuestHalf" && !guestRole()) GTEST_SKIP() << "started only by a host half of its test suite";
        DemoBattleTest::SetUp();
    }
};

}  // namespace battletest
