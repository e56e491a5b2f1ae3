// The setup room over ENet on loopback between two programs, driven as two players drive it: this
// test hosts a room and starts a copy of this program that finds the host and joins it. The guest's
// demo set lacks the two-player map, so choosing it makes the guest download it. Both players take
// their seats through the seat rows' messages, get ready, and the host starts; each machine runs
// the launch from its setup screen's tick, and after the start handshake both play thirty game
// seconds in 25 ms frames. Then, with the clock stopped, they exchange world digests until they
// agree. The random map goes the same way, and the two machines must roll the same map.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/dice.h"
#include "core/settings.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/room_screens.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_join.h"
#include "frontend/setup_room_launch.h"
#include "frontend/setup_room_transfer.h"
#include "frontend/setup_room_wiring.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/loopback_session.h"
#include "support/peer_reports.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "view/game_view.h"
#include "view/terrain_types.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using namespace frontend;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kPortVariable = "VK_ROOM_NET_PORT";
constexpr const char* kDemoVariable = "VK_ROOM_NET_DEMO";
constexpr const char* kChoiceVariable = "VK_ROOM_NET_CHOICE";
constexpr const char* kRandomChoice = "random";
constexpr int kHostSlot = 0, kGuestSlot = 1;
constexpr int kGameSeconds = 30;
constexpr int kFramesPerSecond = 1000 / demogame::kFrameMs;
constexpr int kMaxLead = kFramesPerSecond;
constexpr auto kReportEvery = std::chrono::milliseconds(200);
constexpr auto kLimit = std::chrono::seconds(60);
constexpr uint16_t kArmyPointsOption = 7;
constexpr uint32_t kDigestParts = world::kDigestSides;
// The reports between the two machines once the game runs, each led by the reporting slot: a
// value to agree on (u64: first the map's hash, after play the world's digest) and the frames
// played (s32). They borrow setup-room codes that nothing uses while a game runs.
constexpr uint16_t kValueReportCode = 3034, kFramesReportCode = 3043;

using testsupport::peerReports;

uint64_t mixHash(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

// The map as it was made: its size, its ground blocks and its figures where they stand.
uint64_t mapHash() {
    uint64_t h = 1469598103934665603ull;
    view::GameView* view = view::gameView();
    world::FigureMap* figures = world::figureMap();
    if (!view || !figures) return 0;
    h = mixHash(h, static_cast<uint64_t>(view->mapWidth()));
    const int blocks = (view->mapWidth() + view::kBlockTiles - 1) / view::kBlockTiles;
    for (int by = 0; by < blocks; ++by)
        for (int bx = 0; bx < blocks; ++bx) {
            const view::MapBlock* b = view->terrain().block(bx, by);
            h = mixHash(h, b ? b->code : 0);
            h = mixHash(h, b ? b->quadrant : 0);
        }
    figures->forEachFigure([&](world::Figure& f) {
        h = mixHash(h, f.code);
        h = mixHash(h, static_cast<uint64_t>(f.pixelX) << 16 | static_cast<uint16_t>(f.pixelY));
    });
    return h;
}

// The room's screens as a player answers them: the download question is answered yes from the
// player's loop (not inside the message that asked it), and the host's Confirm button is pressed
// as soon as it shows.
struct AnsweringScreens : RoomScreens {
    void askForScenario(SetupRoom&, ScenarioQuestion question) override { asked.push_back(question); }
    void showConfirmButton(SetupRoom&, bool shown) override { confirmShown = shown; }
    void leaveRoom(SetupRoom&) override { ++left; }
    void openMainMenu() override { ++left; }
    void showNoSeat() override { ++left; }
    std::vector<ScenarioQuestion> asked;
    size_t answered = 0;
    bool confirmShown = false;
    int left = 0;
};

// One player's program: the headless game on its demo set, its session over ENet, its setup room.
class RoomPlayer {
public:
    RoomPlayer(const std::string& install, const std::string& userRoot, int slot, const char* name)
        : game_(install, userRoot), slot_(slot) {
        platform::setConfigFolderOverride(userRoot + "/config");
        std::filesystem::create_directories(userRoot + "/config");
        installSetupRoomServices();
        previousRoom_ = installSetupRoom(&room_);
        previousScreens_ = installRoomScreens(&screens_);
        rules::currentHero() = rules::HeroRecord{};
        rules::currentHero().setName(name);
        peerReports() = {};
        game::gameMode() = game::kMultiplayer;
        // Each machine's own generator differs from the other's, as it does between two players.
        core::machineDice().setDiceState(0x2000u + static_cast<uint32_t>(slot), 0xBEEFu * static_cast<uint32_t>(slot + 1));
    }
    ~RoomPlayer() {
        net::executorServices().onLaunchCommand = nullptr;
        net::executorServices().onSetupRoomClosed = nullptr;
        installRoomScreens(previousScreens_);
        installSetupRoom(previousRoom_);
        rules::currentHero() = rules::HeroRecord{};
        core::advancedOptions() = advanced_;
        core::preferences() = preferences_;
        core::randomMapSettings() = randomMap_;
        platform::setConfigFolderOverride("");
    }
    bool ready() const { return game_.ready(); }
    SetupRoom& room() { return room_; }
    AnsweringScreens& screens() { return screens_; }

    // The host opens the room; the port it listens on, 0 when hosting failed.
    uint16_t host() {
        game_.session().getTransport().setSessionPort(0);
        const std::vector<uint8_t> settings = testsupport::loopbackSettings("");
        game_.session().initNetSession(settings.data(), false);
        if (!enterRoom(room_, entry(1))) return 0;
        return game_.session().getTransport().hostedPort();
    }
    // The guest finds the host on the port and enters its room.
    bool join(uint16_t port) {
        game_.session().getTransport().setSessionPort(port);
        const std::vector<uint8_t> settings = testsupport::loopbackSettings("127.0.0.1");
        game_.session().initNetSession(settings.data(), false);
        bool found = false;
        net::FoundSessionInfo info;
        game_.session().enumerateSessions([&](const net::FoundSessionInfo& i, bool) {
            info = i;
            found = true;
        });
        if (!pumpUntil([&] { return found; })) return false;
        game_.session().stopHostEnumeration();
        SetupEntry guest = entry(0);
        guest.joinParameters = info.instance;
        return enterRoom(room_, guest);
    }

    // The player's loop: a frame (which pumps the session), the setup screen's tick, and the
    // player's answers to what the screens asked.
    void step() {
        game_.frame();
        if (room_.open) runRequestedLaunch();
        if (game::worldRunning() && !reportsOn_) {
            // The game has just been made: nothing has moved yet.
            reportsOn_ = true;
            madeMap_ = mapHash();
            net::registerCommandHandler(kValueReportCode, &testsupport::onValueReport);
            net::registerCommandHandler(kFramesReportCode, &testsupport::onFramesReport);
        }
        while (screens_.answered < screens_.asked.size()) {
            ++screens_.answered;
            askedAt_ = SteadyClock::now();
            answerScenarioQuestion(room_, true);
        }
        if (room_.host && screens_.confirmShown) {
            screens_.confirmShown = false;
            confirmHighlightedScenario(room_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <typename Done>
    bool pumpUntil(Done done, std::chrono::seconds limit = kLimit) {
        const auto end = SteadyClock::now() + limit;
        while (SteadyClock::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }

    // The seat row's "take the seat" on an open seat, then, once seated, its ready box.
    bool takeSeatAndReady(int seat) {
        SeatRequest request;
        request.requesterSlot = slot_;
        request.seat = static_cast<int16_t>(seat);
        std::snprintf(request.heroName, sizeof request.heroName, "%s", room_.localName);
        room_.services.send(net::kDestinationAll, kSeatRequestCode, request.encode(), true);
        if (!pumpUntil([&] { return room_.localSeat == seat; })) return false;
        SeatUpdate update;
        update.seat = static_cast<int16_t>(seat);
        update.change = 5;
        update.value = 1;
        update.netSlot = slot_;
        update.heroLevel = room_.heroLevels[seat];
        update.computerLevel = static_cast<int16_t>(room_.computerLevels[seat]);
        room_.services.send(net::kDestinationAll, kSeatUpdateCode, update.encode(), true);
        return pumpUntil([&] { return room_.seats[seat].ready != 0; });
    }

    // Until the game runs here and the start handshake has begun play; this machine then plays
    // the side of its seat, and both seats' sides take part.
    bool reachPlay(int seat) {
        const bool playing =
            pumpUntil([] { return game::worldRunning() && (net::startHandshake().started || net::startHandshake().abandoned); }) &&
            net::startHandshake().started;
        if (playing) {
            EXPECT_EQ(game::localPlayer(), seat);
            for (int side : {0, 1}) EXPECT_EQ(game::playerHeader(side).active, 1) << side;
        }
        return playing;
    }

    // Thirty game seconds; the guest reports its frames every game second and the host keeps at
    // most a game second ahead.
    void play() {
        for (int played = 0; played < kGameSeconds * kFramesPerSecond; ++played) {
            if (slot_ == kHostSlot) waitFor([&] { return peerReports().frames + kMaxLead >= played; });
            game_.frame();
            if ((played + 1) % kFramesPerSecond == 0 && slot_ == kGuestSlot) report(kFramesReportCode, int32_t{played + 1});
        }
    }
    // With the clock stopped, the session alone is pumped and a report goes out until the other's
    // equals this machine's value; then once more for the other.
    template <typename Own>
    bool agree(Own own) {
        auto next = SteadyClock::now();
        const bool agreed = waitFor([&] {
            const uint64_t value = own();
            if (peerReports().value == value) return true;
            if (SteadyClock::now() >= next) {
                report(kValueReportCode, value);
                next = SteadyClock::now() + kReportEvery;
            }
            return false;
        });
        if (agreed) report(kValueReportCode, own());
        return agreed;
    }
    bool agreeOnWorld() {
        return agree([] { return digest(); });
    }
    bool agreeOnMap() {
        return agree([this] { return madeMap_; });
    }
    void linger() {
        waitFor([] { return false; }, std::chrono::seconds(1));
    }

    static uint64_t digest() {
        world::WorldState* world = world::currentWorld();
        return world ? world::worldDigest(*world, kDigestParts) : 0;
    }
    uint64_t madeMap() const { return madeMap_; }
    SteadyClock::time_point askedAt() const { return askedAt_; }

private:
    SetupEntry entry(uint8_t hosting) {
        SetupEntry e;
        e.service = 3;  // TCP/IP
        e.hosting = hosting;
        std::snprintf(e.sessionName, sizeof e.sessionName, "%s", "Room");
        e.hero = &rules::currentHero();
        return e;
    }
    template <typename Done>
    bool waitFor(Done done, std::chrono::seconds limit = kLimit) {
        return testsupport::stepUntil([&] { game_.session().pumpSession(net::executeCommand, 0); }, done, limit);
    }
    template <typename Value>
    void report(uint16_t code, Value value) {
        testsupport::sendReport(game_.session(), slot_, code, value);
    }

    core::AdvancedOptions advanced_ = core::advancedOptions();
    core::Preferences preferences_ = core::preferences();
    core::RandomMapSettings randomMap_ = core::randomMapSettings();
    demogame::HeadlessGame game_;
    int slot_;
    SetupRoom room_;
    AnsweringScreens screens_;
    SetupRoom* previousRoom_ = nullptr;
    RoomScreens* previousScreens_ = nullptr;
    bool reportsOn_ = false;
    uint64_t madeMap_ = 0;
    SteadyClock::time_point askedAt_{};
};

std::string says(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string scenarioFile(const std::string& install) { return install + "/Scenario/" + datakit::kTwoRiversTitle + ".SCN"; }

// The random map of the test: the smallest size on the demo set's grass ground; temples,
// critters and resources left to the map's dice.
constexpr RoomRandomMap kRolledMap = {0, 1, 5, 5, 3, 0};

// The guest half: runs only in the copy the host half starts.
TEST(RoomOverTheNetwork, GuestHalf) {
    const char* port = std::getenv(kPortVariable);
    if (!port) GTEST_SKIP() << "started only by the host half";
    const bool randomMap = std::strcmp(std::getenv(kChoiceVariable), kRandomChoice) == 0;
    testsupport::TempFolder folder;
    // The guest's own demo set, without the two-player map.
    const std::string install = folder / "install";
    std::filesystem::copy(std::getenv(kDemoVariable), install, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::remove(scenarioFile(install)));
    RoomPlayer guest(install, folder / "guest", kGuestSlot, "Guest");
    ASSERT_TRUE(guest.ready());
    ASSERT_TRUE(guest.join(static_cast<uint16_t>(std::atoi(port))));
    SetupRoom& room = guest.room();
    const bool applied = guest.pumpUntil([&] {
        return room.scenarioApplied && room.idle && !room.receivingScenario && room.options.armyPoints == 0 &&
               (randomMap ? isRandomMapName(room.scenarioName) : std::strcmp(room.scenarioName, datakit::kTwoRiversTitle) == 0);
    });
    ASSERT_TRUE(applied) << room.scenarioName;
    if (!randomMap) {
        const auto took = std::chrono::duration<double, std::milli>(SteadyClock::now() - guest.askedAt()).count();
        ASSERT_EQ(guest.screens().asked, std::vector<ScenarioQuestion>{ScenarioQuestion::Missing});
        std::vector<uint8_t> sent, received;
        ASSERT_TRUE(platform::readWholeFile(scenarioFile(std::getenv(kDemoVariable)), sent));
        // Wherever the scenario folder put it.
        std::string written;
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path()))
            if (file.path().filename() == std::string(datakit::kTwoRiversTitle) + ".SCN") written = file.path().string();
        std::printf("guest: the map was written to %s\n", written.c_str());
        ASSERT_TRUE(platform::readWholeFile(written, received));
        EXPECT_EQ(received, sent);
        std::printf("guest: the map's %zu bytes came in %u pieces in %.0f ms\n", sent.size(), scenarioPieceCount(sent.size()), took);
    } else {
        EXPECT_TRUE(guest.screens().asked.empty());
        EXPECT_EQ(room.randomMap, kRolledMap);
    }
    ASSERT_TRUE(guest.takeSeatAndReady(1));
    ASSERT_TRUE(guest.reachPlay(1));
    if (randomMap) {
        EXPECT_TRUE(guest.agreeOnMap());
    }
    guest.play();
    const bool agreed = guest.agreeOnWorld();
    guest.linger();
    std::fprintf(stderr, "guest: digest %016" PRIx64 ", %s\n", RoomPlayer::digest(), agreed ? "agreed" : "no agreement");
    EXPECT_TRUE(agreed);
    EXPECT_EQ(guest.screens().left, 0);
}

// The host half of a room whose choice is the two-player map or the random map.
void hostRoom(bool randomMap) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(datakit::writeDemoSet(folder / "install"));
    const auto began = SteadyClock::now();
    RoomPlayer host(folder / "install", folder / "host", kHostSlot, "Host");
    ASSERT_TRUE(host.ready());
    const uint16_t port = host.host();
    ASSERT_NE(port, 0);
    // The host knows its slot from the start and holds the room's scenario there.
    EXPECT_EQ(host.room().localSlot, kHostSlot);
    EXPECT_TRUE(host.room().slotHasRoomScenario[kHostSlot]);
    testsupport::ProgramProcess guest;
    const std::string errors = folder / "guest.txt";
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_TRUE(guest.start(program, {"--gtest_filter=RoomOverTheNetwork.GuestHalf", "--gtest_brief=1"}, folder.path(),
                            {{kPortVariable, std::to_string(port)},
                             {kDemoVariable, folder / "install"},
                             {kChoiceVariable, randomMap ? kRandomChoice : "scenario"},
                             {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                            errors, true));
    SetupRoom& room = host.room();
    // The guest has joined and the room is idle again.
    const bool joined = host.pumpUntil([&] { return room.slotHasRoomScenario[kGuestSlot] && room.idle && room.busyCounter == 0; });
    ASSERT_TRUE(joined) << says(errors);
    if (randomMap) {
        room.randomMap = kRolledMap;
        highlightScenario(room, "Random", 0);
    } else {
        highlightScenario(room, datakit::kTwoRiversTitle, 0);
    }
    // Once the choice is applied the host moves the army-points slider to 0 (no retinue screen
    // before play); the guest takes its seat once it holds the scenario and sees the change; then
    // the host takes its own.
    ASSERT_TRUE(host.pumpUntil([&] { return room.scenarioApplied && room.idle; })) << says(errors);
    room.services.send(net::kDestinationAll, kOptionChangeCode, OptionChange{kArmyPointsOption, 0}.encode(), true);
    ASSERT_TRUE(host.pumpUntil([&] { return room.seats[1].ready != 0; })) << says(errors);
    ASSERT_TRUE(host.takeSeatAndReady(0)) << says(errors);
    ASSERT_TRUE(room.canStartGame());
    startRoomGame(room);
    const bool playing = host.reachPlay(0);
    EXPECT_TRUE(playing) << says(errors);
    bool agreed = false;
    if (playing) {
        if (randomMap) {
            EXPECT_TRUE(host.agreeOnMap()) << says(errors);
        }
        host.play();
        agreed = host.agreeOnWorld();
    }
    host.linger();
    const std::optional<int> status = guest.wait(120000);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - began).count();
    std::printf("host: digest %016" PRIx64 ", map %016" PRIx64 " after %.1f s\n%s", RoomPlayer::digest(), host.madeMap(), seconds,
                says(errors).c_str());
    EXPECT_TRUE(agreed) << says(errors);
    ASSERT_TRUE(status.has_value()) << "the guest did not stop: " << says(errors);
    EXPECT_EQ(*status, 0) << says(errors);
    EXPECT_EQ(host.screens().left, 0);
}

TEST(RoomOverTheNetwork, TheGuestDownloadsTheChosenMapAndBothPlayTheSameGame) { hostRoom(false); }

TEST(RoomOverTheNetwork, BothMachinesRollTheSameRandomMapAndPlayTheSameGame) { hostRoom(true); }

}  // namespace
