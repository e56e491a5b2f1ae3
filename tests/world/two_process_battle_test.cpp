// The demo battle played by two processes over ENet on loopback: this test hosts (side 0) and
// starts a second copy of this program that joins and plays side 1. Each process drives its own
// world frame by frame and plays the script's steps for its machine; every command goes through
// the network session. When the script has run, each process reports its world digest to the
// other as a game command until both have seen the other's digest equal to their own; both then
// stop by themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "battle_scripts.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "demo_set_fixture.h"
#include "frontend/front_end.h"
#include "frontend/game_setup.h"
#include "frontend/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/session_machines.h"
#include "net/world_command_handlers.h"
#include "platform/byte_io.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "view/map_queries.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using testsupport::BattleWorld;

constexpr const char* kPortVariable = "VK_BATTLE_PORT";
// The digest report: s32 the reporting slot, u64 the digest. A setup-room code that nothing uses
// while a battle runs carries it; its sender rule (the slot's own machine) fits.
constexpr uint16_t kDigestReportCode = 3034;
constexpr auto kFramePace = std::chrono::milliseconds(2);  // real time per 25 ms frame, at most
constexpr auto kReportEvery = std::chrono::milliseconds(200);

struct Reports {
    bool received = false;
    uint64_t digest = 0;
};
Reports& peerReport() {
    static Reports reports;
    return reports;
}

void onDigestReport(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    in.i32();
    const uint64_t digest = in.u64();
    if (!in.ok()) return;
    const net::NetSession* session = net::activeSession();
    if (session && sender == session->localPlayerId()) return;  // our own report, run here too
    peerReport() = {true, digest};
}

// One process's machine of the game: its world, figure map and session, installed in every
// process-wide slot the game reads for as long as it lives.
class ProcessMachine {
public:
    explicit ProcessMachine(int slot) : slot_(slot) {
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(64);
        world::setHostForTest(slot == 0);
        frontend::gameMode() = frontend::kMultiplayer;
        frontend::playerSideTable().sides = {0, 1, 2, 3, 4, 5, 6, 6};
        frontend::playerSideTable().localIndex = slot;
        frontend::localPlayer() = static_cast<int16_t>(slot);
        core::dice().setDiceState(0x1234567u, 0x89ABCDEu);  // every machine starts with the same game dice
        core::machineDice().setDiceState(0x5151u * static_cast<uint32_t>(slot + 1), 0x7777u);
        core::resetGameClock();
        net::setActiveSession(&session_);
        core::appGlobals().session = &session_;
        session_.controlState().localSide = static_cast<int16_t>(slot);
        net::clearCommandHandlers();
        net::registerWorldCommandHandlers();
        net::registerCommandHandler(kDigestReportCode, &onDigestReport);
        peerReport() = {};
    }
    ~ProcessMachine() {
        field_.reset();
        world::setUnitPathContext(nullptr);
        net::clearCommandHandlers();
        net::currentExecutor() = nullptr;
        session_.resetNetSession();
        net::setActiveSession(nullptr);
        core::appGlobals().session = nullptr;
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world_.destroyObjectPool();
        frontend::resetGameSetup();
        core::resetGameClock();
        world::resetGameServicesForTest();
    }

    net::NetSession& session() { return session_; }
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

    // The battle on this machine: the script's steps for its slot, a frame every 25 ms of game
    // time (paced to real time so that neither process runs far ahead), the network pumped
    // after every frame.
    void playBattle(const testsupport::BattleScript& script, int32_t length) {
        session_.markGameLaunched();
        field_ = std::make_unique<BattleWorld>(world_, figures_, testsupport::kBattleWidth, testsupport::kBattleHeight);
        world::setUnitPathContext(field_->paths());
        size_t next = 0;
        auto due = SteadyClock::now();
        for (; elapsed_ < length; elapsed_ += testsupport::kBattleFrameMs) {
            testsupport::runDueSteps(script, next, slot_, elapsed_, *field_);
            frame();
            due += kFramePace;
            std::this_thread::sleep_until(due);
        }
    }

    // Frames go on (the last steps play out) and the digest goes to the other machine until the
    // other's report equals this machine's digest; then one last report. False on time out.
    bool agreeOnDigest(std::chrono::seconds limit) {
        const auto end = SteadyClock::now() + limit;
        auto nextReport = SteadyClock::now();
        while (SteadyClock::now() < end) {
            frame();
            const uint64_t own = digest();
            if (peerReport().received && peerReport().digest == own) {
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

    uint64_t digest() { return world::worldDigest(world_); }
    BattleWorld& field() { return *field_; }

private:
    void frame() {
        field_->frame(1000 + elapsed_);
        pump();
    }
    void report(uint64_t digest) {
        std::vector<uint8_t> payload;
        platform::ByteWriter out(payload);
        out.i32(slot_);
        out.u64(digest);
        session_.sendCommand(net::kDestinationAll, kDigestReportCode, payload.data(),
                             static_cast<uint32_t>(payload.size()), &net::executeCommand, true, 0, 0, true, false);
    }

    int slot_;
    world::WorldState world_;
    world::FigureMap figures_;
    net::NetSession session_;
    std::unique_ptr<BattleWorld> field_;
    int32_t elapsed_ = 0;
};

class TwoProcessBattle : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name == "GuestHalf" && !std::getenv(kPortVariable))
            GTEST_SKIP() << "started only by TwoProcessBattle.BothWorldsEndAlike";
        world::resetGameServicesForTest();
        view::setRenderLoadLevel(0);
        ASSERT_TRUE(demo_.load());
    }
    void TearDown() override {
        if (!IsSkipped()) demo_.unload();
    }

    testsupport::DemoSetGame demo_;
};

// The guest half: runs only in the copy the host half starts.
TEST_F(TwoProcessBattle, GuestHalf) {
    const char* port = std::getenv(kPortVariable);
    ProcessMachine guest(1);
    const std::vector<uint8_t> settings = nettest::sessionSettings(3, "127.0.0.1");
    guest.session().getTransport().setSessionPort(static_cast<uint16_t>(std::atoi(port)));
    guest.session().initNetSession(settings.data(), false);
    guest.session().setLocalPlayerName("Guest");
    std::vector<net::FoundSessionInfo> found;
    guest.session().enumerateSessions([&](const net::FoundSessionInfo& info, bool) { found.push_back(info); });
    ASSERT_TRUE(guest.pumpUntil([&] { return !found.empty(); }, std::chrono::seconds(90)));
    guest.session().stopHostEnumeration();
    ASSERT_EQ(guest.session().joinSession("", found.front().instance), -1);
    ASSERT_TRUE(guest.pumpUntil([&] { return guest.session().sessionSlotCount() == 2; }, std::chrono::seconds(90)));
    guest.playBattle(testsupport::demoBattle(), testsupport::kBattleLengthMs);
    const bool agreed = guest.agreeOnDigest(std::chrono::seconds(120));
    std::fprintf(stderr, "guest: digest %016" PRIx64 ", the host's %016" PRIx64 ", %s\n", guest.digest(),
                 peerReport().digest, agreed ? "agreed" : "no agreement");
    guest.linger(std::chrono::milliseconds(1500));
    EXPECT_TRUE(agreed);
}

TEST_F(TwoProcessBattle, BothWorldsEndAlike) {
    testsupport::TempFolder folder;
    ProcessMachine host(0);
    const std::vector<uint8_t> settings = nettest::sessionSettings(3, "");
    host.session().getTransport().setSessionPort(0);
    host.session().initNetSession(settings.data(), false);
    host.session().setLocalPlayerName("Host");
    ASSERT_EQ(host.session().hostSession("Battle", 2, &net::executeCommand), -1);
    const uint16_t port = host.session().getTransport().hostedPort();

    testsupport::ProgramProcess guest;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string errors = folder / "guest.txt";
    ASSERT_TRUE(guest.start(program, {"--gtest_filter=TwoProcessBattle.GuestHalf"}, folder.path(),
                            {{kPortVariable, std::to_string(port)}, {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                            errors));
    const auto guestSays = [&] {
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ASSERT_TRUE(host.pumpUntil([&] { return host.session().sessionSlotCount() == 2; }, std::chrono::seconds(120)))
        << guestSays();
    host.playBattle(testsupport::demoBattle(), testsupport::kBattleLengthMs);
    const bool agreed = host.agreeOnDigest(std::chrono::seconds(120));
    host.linger(std::chrono::milliseconds(500));
    const std::optional<int> status = guest.wait(120000);
    std::printf("host: digest %016" PRIx64 ", the guest's %016" PRIx64 "; side 0 has %d units, side 1 %d\n",
                host.digest(), peerReport().digest, host.field().aliveUnits(0), host.field().aliveUnits(1));
    EXPECT_TRUE(agreed) << guestSays();
    ASSERT_TRUE(status.has_value()) << "the guest did not stop: " << guestSays();
    EXPECT_EQ(*status, 0) << guestSays();
    EXPECT_LT(host.field().aliveUnits(0) + host.field().aliveUnits(1), 6) << "nobody died";
}

}  // namespace
