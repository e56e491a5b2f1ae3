// Two fresh processes start a network game over ENet on loopback, as two players' programs do:
// this test hosts (slot 0, side 0) and starts a copy of this program that joins and plays side 1.
// Both fill the setup records as the launch does, seed the game dice (and the map generator's)
// alike, and start either the two-player demo map ("Two Rivers") or a random map through the game
// lifecycle; a random map is generated on each machine from the shared seed, and the host
// furnishes it with buildings that reach the guest as commands. Both reach play through the start
// handshake; after 30 game seconds each reports its world digest (with the map's blocks) to the
// other until they agree.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/random_map.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "support/loopback_session.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "ui/control_panel.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kPortVariable = "VK_START_PORT";
constexpr const char* kDemoVariable = "VK_START_DEMO";
constexpr const char* kKindVariable = "VK_START_KIND";
constexpr const char* kSeedVariable = "VK_START_SEED";
constexpr int kPlayers = 2;
constexpr int kPlayedFrames = 30000 / demogame::kFrameMs;
constexpr uint32_t kSeed = 0x5EED1234u;
constexpr int kRandomMapSize = 64;
constexpr int kRandomMapSet = 1;  // grass: the demo pieces are of the grass and the water sets
// The digest report: s32 the reporting slot, u64 the digest. A setup-room code that nothing uses
// while a game runs carries it; its sender rule (the slot's own machine) fits.
constexpr uint16_t kDigestReportCode = 3034;
constexpr uint32_t kDigestParts = world::kAgreedDigest | world::kDigestSides;
constexpr auto kReportEvery = std::chrono::milliseconds(200);

enum class Start { TwoRivers, RandomMap };

std::map<int32_t, uint64_t>& peerDigests() {
    static std::map<int32_t, uint64_t> reports;
    return reports;
}

void onDigestReport(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t slot = in.i32();
    const uint64_t value = in.u64();
    const net::NetSession* session = net::activeSession();
    if (!in.ok() || (session && sender == session->localPlayerId())) return;
    peerDigests()[slot] = value;
}

// One player's program: its headless game on the demo set and its session over ENet.
class PlayerProgram {
public:
    PlayerProgram(const std::string& demo, const std::string& userRoot, int slot)
        : game_(demo, userRoot), slot_(slot) {
        net::registerCommandHandler(kDigestReportCode, &onDigestReport);
        peerDigests().clear();
    }
    bool ready() const { return game_.ready(); }
    net::NetSession& session() { return game_.session(); }

    template <typename Done>
    bool pumpUntil(Done done, std::chrono::seconds limit) {
        return testsupport::stepUntil(
            [&] {
                leaveUnitsToTheirOrders();
                game_.frame();
            },
            done, limit);
    }
    uint16_t host() { return testsupport::hostLoopbackGame(game_.session(), kPlayers); }
    bool join(uint16_t port, std::chrono::seconds limit) {
        return testsupport::joinLoopbackGame(game_.session(), port, limit,
                                             [this](auto done, std::chrono::seconds wait) { return pumpUntil(done, wait); });
    }

    // The launch: both players' seats, the game dice and the map generator seeded alike, then the
    // start; true once play began here (the start handshake done, the post-load set-up run).
    bool start(Start kind, uint32_t seed, std::chrono::seconds limit) {
        if (!pumpUntil([&] { return game_.session().sessionSlotCount() == kPlayers; }, limit)) return false;
        game_.session().markGameLaunched();
        game::gameMode() = game::kMultiplayer;
        demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, false, 1}}, slot_, slot_);
        core::dice().setDiceState(seed, 0x89ABCDEu);
        frontend::setMapRandomSeed(static_cast<uint16_t>(seed));
        net::resetStartHandshake();
        const bool started = kind == Start::TwoRivers ? frontend::startScenarioGame(datakit::kTwoRiversTitle)
                                                      : frontend::startRandomMapGame(kRandomMapSize, 0, kRandomMapSet, 0, 0, false);
        if (!started) return false;
        const int32_t startsBefore = game::gameStartProgress().startsFinished;
        return pumpUntil([] { return net::startHandshake().started || net::startHandshake().abandoned; }, limit) &&
               net::startHandshake().started && game::gameStartProgress().startsFinished == startsBefore + 1 &&
               ui::controlPanel() != nullptr;
    }
    void play() {
        for (int i = 0; i < kPlayedFrames; ++i) {
            leaveUnitsToTheirOrders();
            game_.frame();
        }
    }
    // The map's units are left to their orders (profile 3) as they come: units of opposing sides
    // that run from each other and walk home again never rest, and the digests are compared
    // while the world plays on.
    static void leaveUnitsToTheirOrders() {
        world::ObjectRegistry* registry = world::objectRegistry();
        for (int side = 0; registry && side < world::kSideCount; ++side)
            for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                if (o->kind == world::kUnit) static_cast<world::Unit*>(o)->profile = 3;
    }
    // The world's digest folded with the map's blocks (a generated map must be the same map).
    uint64_t digest() {
        world::WorldState* world = world::currentWorld();
        const view::GameView* view = view::gameView();
        if (!world || !view) return 0;
        uint64_t hash = world::worldDigest(*world, kDigestParts);
        const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001B3ull; };
        for (int by = 0; by * 10 < view->mapHeight(); ++by)
            for (int bx = 0; bx * 10 < view->mapWidth(); ++bx)
                if (const view::MapBlock* block = view->terrain().block(bx, by)) {
                    mix(block->code);
                    mix(static_cast<uint64_t>(static_cast<uint16_t>(block->index)) << 8 | block->quadrant);
                }
        return hash;
    }
    // The units and buildings in this machine's world.
    int objects() const {
        int n = 0;
        if (const world::ObjectRegistry* registry = world::objectRegistry())
            for (int side = 0; side < world::kSideCount; ++side)
                for (const world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                    n += o->kind == world::kUnit || o->kind == world::kBuilding ? 1 : 0;
        return n;
    }
    // Reports the digest to the other until the other reported the same; then once more.
    bool agree(std::chrono::seconds limit) {
        const int32_t other = slot_ == 0 ? 1 : 0;
        auto nextReport = SteadyClock::now();
        const bool agreed = pumpUntil(
            [&] {
                const uint64_t own = digest();
                const auto it = peerDigests().find(other);
                if (it != peerDigests().end() && it->second == own) return true;
                if (SteadyClock::now() >= nextReport) {
                    report(own);
                    nextReport = SteadyClock::now() + kReportEvery;
                }
                return false;
            },
            limit);
        if (agreed) report(digest());
        pumpUntil([] { return false; }, std::chrono::seconds(1));
        return agreed;
    }

private:
    void report(uint64_t value) {
        std::vector<uint8_t> payload;
        platform::ByteWriter out(payload);
        out.i32(slot_);
        out.u64(value);
        game_.session().sendCommand(net::kDestinationAll, kDigestReportCode, payload.data(),
                                    static_cast<uint32_t>(payload.size()), &net::executeCommand, true, 0, 0, true, false);
    }

    demogame::HeadlessGame game_;
    int slot_;
};

std::string says(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StartProcesses : public ::testing::Test {
protected:
    // Written by the first host half (a guest uses its host's demo set).
    static void writeSharedDemoSet() {
        if (shared) return;
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(*shared / "install");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    // The host half: hosts, starts the guest, plays its side and agrees with the guest.
    void hostGame(Start kind, uint32_t seed) {
        writeSharedDemoSet();
        ASSERT_TRUE(written);
        testsupport::TempFolder folder;
        PlayerProgram host(*shared / "install", folder / "host", 0);
        ASSERT_TRUE(host.ready());
        const uint16_t port = host.host();
        ASSERT_NE(port, 0);
        testsupport::ProgramProcess guest;
        const std::string errors = folder / "guest.txt";
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        ASSERT_TRUE(guest.start(program, {"--gtest_filter=StartProcesses.GuestHalf", "--gtest_brief=1"}, folder.path(),
                                {{kPortVariable, std::to_string(port)},
                                 {kDemoVariable, *shared / "install"},
                                 {kKindVariable, kind == Start::TwoRivers ? "scenario" : "random"},
                                 {kSeedVariable, std::to_string(seed)},
                                 {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                                errors, true));
        const bool started = host.start(kind, seed, std::chrono::seconds(120));
        EXPECT_TRUE(started) << says(errors);
        bool agreed = false;
        if (started) {
            host.play();
            agreed = host.agree(std::chrono::seconds(120));
        }
        const std::optional<int> status = guest.wait(120000);
        std::printf("host: digest %016" PRIx64 ", %d units and buildings\n", host.digest(), host.objects());
        // The demo map's keeps and units, or the random map's towers and sites, came into the world
        // (the guest has them too: the digests).
        EXPECT_GT(host.objects(), 0);
        EXPECT_TRUE(agreed) << says(errors);
        ASSERT_TRUE(status.has_value()) << "the guest did not stop: " << says(errors);
        EXPECT_EQ(*status, 0) << says(errors);
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
};

// The guest half: runs only in the copy a host half starts.
TEST_F(StartProcesses, GuestHalf) {
    const char* port = std::getenv(kPortVariable);
    if (!port) GTEST_SKIP() << "started only by a host half of its test suite";
    const Start kind = std::string(std::getenv(kKindVariable)) == "scenario" ? Start::TwoRivers : Start::RandomMap;
    const auto seed = static_cast<uint32_t>(std::strtoul(std::getenv(kSeedVariable), nullptr, 10));
    testsupport::TempFolder folder;
    PlayerProgram guest(std::getenv(kDemoVariable), folder / "guest", 1);
    ASSERT_TRUE(guest.ready());
    ASSERT_TRUE(guest.join(static_cast<uint16_t>(std::atoi(port)), std::chrono::seconds(90)));
    ASSERT_TRUE(guest.start(kind, seed, std::chrono::seconds(120)));
    guest.play();
    const bool agreed = guest.agree(std::chrono::seconds(120));
    std::fprintf(stderr, "guest: digest %016" PRIx64 ", %s\n", guest.digest(), agreed ? "agreed" : "no agreement");
    EXPECT_TRUE(agreed);
}

TEST_F(StartProcesses, TheTwoPlayerDemoMapReachesPlayAndAgrees) { hostGame(Start::TwoRivers, kSeed); }

TEST_F(StartProcesses, ARandomMapReachesPlayAndAgrees) { hostGame(Start::RandomMap, kSeed); }

}  // namespace
