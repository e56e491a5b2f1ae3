// The demo battle played headless for ten game minutes with orders for both sides, every command
// the executor carried out written to a command log with its frame; then a fresh process of this
// program builds the same game from the same set-up and game dice, as a machine that plays no
// side, feeds the log in at the same frames and compares its world digest with the recorded one
// every game minute. A damaged log (cut short, one byte flipped) is refused with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/command_log.h"
#include "net/net_session.h"
#include "net/player_commands.h"
#include "net/transport.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kLogVariable = "VK_REPLAY_LOG";
constexpr const char* kDemoVariable = "VK_REPLAY_DEMO";
constexpr const char* kRefusalVariable = "VK_REPLAY_REFUSAL";
constexpr uint32_t kSeed = 0x5EED4321u;
constexpr int kFramesPerMinute = 60000 / demogame::kFrameMs;
constexpr int kMinutes = 10;
// The objects with their tiles, hit points and conditions. The per-side values stay out: a
// computer side's hero record holds its unit code, hero type code and equipment on the host alone
// (command 300 carries none of them), so every other machine differs there from the start.
constexpr uint32_t kDigestParts = world::kDigestTiles | world::kDigestVitals;
constexpr int32_t kKeep = 2;  // side 0's keep
// The replaying machine's player id; the recording machine's comes from its log.
constexpr int32_t kReplayPlayerId = 0x7E9;
// The side the replaying machine sits at: one the battle leaves empty, so it acts for nothing.
constexpr int kWatchingSide = 5;

// The battle's set-up, alike in both processes but for the local side.
void fillBattle(int localSide, int32_t localPlayerNumber) {
    demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, localSide, localPlayerNumber);
    core::dice().setDiceState(kSeed, 0x1234567u);
}

uint64_t digest() {
    world::WorldState* world = world::currentWorld();
    return world ? world::worldDigest(*world, kDigestParts) : 0;
}

std::vector<world::Unit*> livingUnits(int side) {
    std::vector<world::Unit*> units;
    for (world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext)
        if (o->kind == world::kUnit && o->lifeState != world::kLifeDead && o->figure)
            units.push_back(static_cast<world::Unit*>(o));
    return units;
}

world::GameObject* nearestEnemy(const world::GameObject& from, int enemySide) {
    world::GameObject* best = nullptr;
    int bestDistance = 0;
    for (world::GameObject* o = world::objectRegistry()->sideList(enemySide); o; o = o->sideNext) {
        if ((o->kind != world::kUnit && o->kind != world::kBuilding) || o->lifeState == world::kLifeDead || !o->figure)
            continue;
        const int dx = o->figure->tileX - from.figure->tileX, dy = o->figure->tileY - from.figure->tileY;
        const int distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = o;
            bestDistance = distance;
        }
    }
    return best;
}

// Side 1's keep.
constexpr int32_t kEnemyKeep = 2000;
// What each keep recruits, minute by minute in turn.
constexpr const char* kRecruits[2][2] = {{"AHFM", "AHAR"}, {"ADFM", "ADAR"}};

// A side's gift of resources, as a command every machine runs.
void giveResources(int side, int16_t amount) {
    net::ResourceAmounts gift;
    gift.side = static_cast<int16_t>(side);
    for (int16_t& value : gift.amounts) value = amount;
    const std::vector<uint8_t> payload = net::packResourceAmounts(gift);
    net::activeSession()->sendCommand(net::kDestinationAll, net::kAddResourcesCode, payload.data(),
                                      static_cast<uint32_t>(payload.size()), &net::executeCommand, true, 0, 0, false, true);
}

// The orders of the battle, given at the start of each game minute: both keeps get resources and
// recruit; side 0's group attacks the nearest enemy of each in even minutes and marches to the
// middle of the map in odd ones; side 1's units attack the nearest unit of side 0.
void giveOrders(int minute) {
    game::gameOptions().buildLevel = 5;  // every level may be recruited
    const int32_t keeps[2] = {kKeep, kEnemyKeep};
    for (int side = 0; side < 2; ++side) {
        giveResources(side, 300);
        world::queueBuildingProduction(*world::currentWorld(), side, keeps[side],
                                       rules::makeTypeCode(kRecruits[side][minute % 2]));
    }
    for (world::Unit* unit : livingUnits(0)) {
        if (unit->id == 0) continue;  // the hero stays home
        if (minute % 2 == 1) {
            unit->orderMoveTo(12, 9, -1, 1, false, world::kPlaceReplace);
        } else if (world::GameObject* target = nearestEnemy(*unit, 1)) {
            unit->orderTarget(target, -1, 1, false, world::kPlaceReplace);
        }
    }
    for (world::Unit* unit : livingUnits(1))
        if (world::GameObject* target = nearestEnemy(*unit, 0)) unit->orderTarget(target, -1, 1, false, world::kPlaceReplace);
}

std::string says(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The replaying machine's link: what it sends goes nowhere; its work step hands over every logged
// command whose frame has come, as sent by the recording machine.
class LogLink final : public net::PeerLink {
public:
    explicit LogLink(const net::CommandLog& log) : log_(log) {}
    void sendTo(int32_t, const uint8_t*, uint32_t, uint32_t) override {}
    void doWork(const net::ReceiveCallback& receive) override {
        while (next_ < log_.commands.size() && log_.commands[next_].frame <= frame) {
            const net::LoggedCommand& command = log_.commands[next_++];
            receive(command.message.data(), static_cast<uint32_t>(command.message.size()), command.sender);
        }
    }
    uint32_t frame = 0;
    size_t fed() const { return next_; }

private:
    const net::CommandLog& log_;
    size_t next_ = 0;
};

class CommandReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(*shared / "install");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    // Plays the battle and writes its log; answers the log's size in bytes (0 when it failed).
    uint64_t recordBattle(const std::string& logPath) {
        demogame::HeadlessGame game(*shared / "install", folder_ / "record");
        if (!game.ready()) return 0;
        rules::currentHero().setName("Aldric");
        game.useLocalSession();
        game.session().setLocalPlayerName("Aldric");
        if (game.session().hostSession("Game", 2, &net::executeCommand) != -1) return 0;
        game.session().markGameLaunched();
        game::gameMode() = game::kSinglePlayer;
        fillBattle(0, 0);
        net::CommandLogWriter log;
        if (!log.open(logPath, demogame::kFrameMs)) return 0;
        if (!frontend::startScenarioGame(datakit::kTwoRiversTitle)) return 0;
        for (int frame = 1; frame <= kMinutes * kFramesPerMinute; ++frame) {
            log.setFrame(static_cast<uint32_t>(frame));
            if (frame % kFramesPerMinute == 40) {
                giveOrders(frame / kFramesPerMinute);
            }
            game.frame();
            if (frame % kFramesPerMinute == 0) {
                log.addDigest(kDigestParts, digest());
                std::printf("record: minute %d, %u commands, digest %016" PRIx64 ", %zu/%zu units\n",
                            frame / kFramesPerMinute, log.commandCount(), digest(), livingUnits(0).size(),
                            livingUnits(1).size());
            }
        }
        const uint64_t bytes = log.bytesWritten();
        rules::currentHero().setName("");
        return log.finish() ? bytes : 0;
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    testsupport::TempFolder folder_;
};

// The replaying half: runs only in the copy the recording test starts.
TEST_F(CommandReplay, ReplayHalf) {
    const char* logPath = std::getenv(kLogVariable);
    if (!logPath) GTEST_SKIP() << "started only by the recording test";
    net::CommandLog log;
    const std::string refusal = net::readCommandLogFile(logPath, log);
    if (const char* expected = std::getenv(kRefusalVariable)) {
        std::fprintf(stderr, "replay: refused: %s\n", refusal.c_str());
        EXPECT_NE(refusal.find(expected), std::string::npos) << refusal;
        return;
    }
    ASSERT_EQ(refusal, "") << "the log was refused";
    ASSERT_FALSE(log.commands.empty());
    ASSERT_EQ(log.frameMs, demogame::kFrameMs);

    demogame::HeadlessGame game(std::getenv(kDemoVariable), folder_ / "replay");
    ASSERT_TRUE(game.ready());
    // A machine of the recording machine's game that plays no side: the recording machine hosts.
    LogLink link(log);
    net::NetSession& session = game.session();
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    transport.setPeerLink(&link);
    transport.setProviderKind(net::kProviderTcpIp);
    transport.clearPlayerTable();
    const int32_t recorder = log.commands.front().sender;
    net::NetPlayer host;
    host.id = recorder;
    transport.setHostPlayerIndex(transport.addPlayerToTable(host));
    net::NetPlayer self;
    self.id = kReplayPlayerId;
    transport.setLocalPlayerIndex(transport.addPlayerToTable(self));
    transport.setHost(false);
    std::vector<uint8_t> list;
    platform::ByteWriter writer(list);
    writer.i32(recorder);
    writer.i32(kReplayPlayerId);
    for (int i = 2; i < 8; ++i) writer.i32(0);
    writer.i16(2);
    session.applyPlayerList(list.data(), static_cast<uint32_t>(list.size()));
    session.markGameLaunched();
    game::gameMode() = game::kSinglePlayer;
    fillBattle(kWatchingSide, 1);

    const auto started = SteadyClock::now();
    ASSERT_TRUE(frontend::startScenarioGame(datakit::kTwoRiversTitle));
    size_t checked = 0;
    int mismatches = 0;
    for (uint32_t frame = 0; frame <= log.endFrame; ++frame) {
        link.frame = frame;
        if (frame == 0) session.pumpSession(&net::executeCommand, 0);
        else game.frame();
        for (; checked < log.digests.size() && log.digests[checked].frame <= frame; ++checked) {
            const net::LoggedDigest& recorded = log.digests[checked];
            const uint64_t own = world::worldDigest(*world::currentWorld(), recorded.parts);
            std::fprintf(stderr, "replay: frame %u, digest %016" PRIx64 " (recorded %016" PRIx64 ")%s\n", frame, own,
                         recorded.digest, own == recorded.digest ? "" : " DIFFERS");
            if (own != recorded.digest) ++mismatches;
        }
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    std::fprintf(stderr, "replay: %zu commands fed over %u frames in %.1f s\n", link.fed(), log.endFrame, seconds);
    EXPECT_EQ(link.fed(), log.commands.size());
    EXPECT_EQ(checked, log.digests.size());
    EXPECT_EQ(mismatches, 0);
}

TEST_F(CommandReplay, ATenMinuteBattleReplaysInAFreshProcessToTheSameWorld) {
    ASSERT_TRUE(written);
    const std::string logPath = folder_ / "battle.vcl";
    const auto recordStart = SteadyClock::now();
    const uint64_t bytes = recordBattle(logPath);
    ASSERT_GT(bytes, 0u);
    const double recordSeconds = std::chrono::duration<double>(SteadyClock::now() - recordStart).count();

    testsupport::ProgramProcess replay;
    const std::string errors = folder_ / "replay.txt";
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto replayStart = SteadyClock::now();
    ASSERT_TRUE(replay.start(program, {"--gtest_filter=CommandReplay.ReplayHalf", "--gtest_brief=1"}, folder_.path(),
                             {{kLogVariable, logPath},
                              {kDemoVariable, *shared / "install"},
                              {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                             errors, true));
    const std::optional<int> status = replay.wait(600000);
    const double replaySeconds = std::chrono::duration<double>(SteadyClock::now() - replayStart).count();
    std::printf("command log: %" PRIu64 " bytes, %" PRIu64 " bytes per game minute; recorded in %.1f s, replayed in %.1f s\n",
                bytes, bytes / kMinutes, recordSeconds, replaySeconds);
    ASSERT_TRUE(status.has_value()) << "the replay did not stop: " << says(errors);
    EXPECT_EQ(*status, 0) << says(errors);
    std::printf("%s", says(errors).c_str());

    // The same log cut short, and with one byte flipped, is refused with its reason.
    std::vector<unsigned char> logBytes;
    ASSERT_TRUE(platform::readWholeFile(logPath, logBytes));
    // About half the bytes, but not where the tail would begin like an end record: the reader would
    // then find the end and call the log's checksum wrong (damaged, which it also is).
    size_t cut = logBytes.size() / 2;
    while (logBytes[cut - net::kCommandLogEndBytes] == net::kLogEnd) ++cut;
    const struct {
        const char* name;
        size_t keep;
        size_t flip;
        const char* reason;
    } damages[] = {{"cut.vcl", cut, logBytes.size(), "cut short"},
                   {"flipped.vcl", logBytes.size(), logBytes.size() / 3, "damaged"}};
    for (const auto& damage : damages) {
        std::vector<unsigned char> damaged(logBytes.begin(), logBytes.begin() + static_cast<std::ptrdiff_t>(damage.keep));
        if (damage.flip < damaged.size()) damaged[damage.flip] ^= 0x10;
        const std::string path = folder_.write(damage.name, std::string(damaged.begin(), damaged.end()));
        testsupport::ProgramProcess refused;
        const std::string said = folder_ / (std::string(damage.name) + ".txt");
        ASSERT_TRUE(refused.start(program, {"--gtest_filter=CommandReplay.ReplayHalf", "--gtest_brief=1"}, folder_.path(),
                                  {{kLogVariable, path},
                                   {kDemoVariable, *shared / "install"},
                                   {kRefusalVariable, damage.reason},
                                   {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                                  said, true));
        const std::optional<int> refusedStatus = refused.wait(120000);
        ASSERT_TRUE(refusedStatus.has_value()) << damage.name;
        EXPECT_EQ(*refusedStatus, 0) << damage.name << ": " << says(said);
        EXPECT_NE(says(said).find("replay: refused: the command log is"), std::string::npos) << says(said);
    }
}

}  // namespace
