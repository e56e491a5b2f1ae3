// A network game over ENet on loopback whose fighting is all the computer players': this test
// hosts (slot 0, side 0) and starts a copy of this program that joins (slot 1, side 3); the two
// players' corners are empty, and sides 1 and 2 of "Twin Marches" are computer seats with the
// aggressive personality. Only the host runs the computer players; what they decide reaches the
// guest as commands. Both machines play twenty game minutes in 25 ms frames, paced so that neither
// runs far ahead, then stop the clock and pump the session only, reporting their world digests to
// each other until every command in flight has arrived and the two agree. Each machine's own
// generator starts from a different seed, as two players' machines do.
//
// On a disagreement each machine's objects (id, kind, side, code, tile) and its digest at every
// game minute are written to the test's folder and the first differing lines are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "datakit/ai_settings_writer.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "support/loopback_session.h"
#include "support/peer_reports.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "ui/game_screen.h"
#include "game/scenario_side_settings.h"
#include "world/figures/figure.h"
#include "world/building.h"
#include "world/item_piles.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kPortVariable = "VK_COMPUTER_NET_PORT";
constexpr const char* kDemoVariable = "VK_COMPUTER_NET_DEMO";
constexpr const char* kDumpVariable = "VK_COMPUTER_NET_DUMP";
constexpr int kPlayers = 2;
constexpr int kSideOfSlot[kPlayers] = {0, 3};
constexpr int kGameMinutes = 20;
constexpr int kFramesPerSecond = 1000 / demogame::kFrameMs;
constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
constexpr int kMaxLead = kFramesPerSecond;  // the host runs at most a game second ahead of the guest
constexpr auto kFramePace = std::chrono::milliseconds(2);  // real time per frame, at most
constexpr auto kReportEvery = std::chrono::milliseconds(200);
constexpr uint32_t kSeed = 0x7A1E5EEDu;
constexpr int16_t kStartStock = 1000;
constexpr int16_t kComputerLevel = 4;
// What travels guaranteed: every object but its tile, and the sides' values. A move step does not
// travel guaranteed, and a machine that does not control a unit plays its steps on the unit's
// figure frame by frame, so with the clock stopped a walking unit may stand a few tiles short on
// the guest. The tiles the units are headed for (their last steps) are compared apart, within
// kTileLag. A step can also be lost: the transport drops unguaranteed messages when its round trip
// grows (a loaded machine), and the guest's unit then stands where its last received step left it
// until the next order. So a few units (at most one in kLaggingShare) may lag further, never more
// than kFarTiles.
constexpr uint32_t kDigestParts = world::kDigestSides;
constexpr int kTileLag = 1, kFarTiles = 6, kLaggingShare = 10;
// The reports between the two machines, each led by the reporting slot (s32), on setup-room codes
// that nothing uses while a game runs and whose sender rule (the slot's own machine) fits: the
// world's digest (u64) and the frames played (s32).
constexpr uint16_t kDigestReportCode = 3034, kFramesReportCode = 3043;

using testsupport::peerReports;

bool isComputerSide(int side) {
    return std::find(std::begin(datakit::kTwinMarchesComputerSides), std::end(datakit::kTwinMarchesComputerSides), side) !=
           std::end(datakit::kTwinMarchesComputerSides);
}

// One player's program: its headless game on the demo set and its session over ENet.
class PlayerProgram {
public:
    PlayerProgram(const std::string& demo, const std::string& userRoot, int slot) : game_(demo, userRoot), slot_(slot) {
        net::registerCommandHandler(kDigestReportCode, &testsupport::onValueReport);
        net::registerCommandHandler(kFramesReportCode, &testsupport::onFramesReport);
        peerReports() = {};
        // Each machine's own generator differs from the other's, as it does between two players.
        core::machineDice().setDiceState(0x1000u + static_cast<uint32_t>(slot), 0xD1CEu * static_cast<uint32_t>(slot + 1));
    }
    ~PlayerProgram() { game::resetScenarioSideSettings(); }
    bool ready() const { return game_.ready(); }

    template <typename Done>
    bool pumpUntil(Done done, std::chrono::seconds limit, bool frames = true) {
        return testsupport::stepUntil(
            [&] {
                if (frames)
                    game_.frame();
                else
                    game_.session().pumpSession(net::executeCommand, 0);
            },
            done, limit);
    }
    uint16_t host() { return testsupport::hostLoopbackGame(game_.session(), kPlayers); }
    bool join(uint16_t port, std::chrono::seconds limit) {
        return testsupport::joinLoopbackGame(game_.session(), port, limit,
                                             [this](auto done, std::chrono::seconds wait) { return pumpUntil(done, wait); });
    }

    // The launch as the setup room makes it on every machine: the two players' seats in the empty
    // corners, the computer seats with their personality, build level 5, the game dice seeded
    // alike; then the start handshake. Once play may begin the computer sides get their stock.
    bool start(std::chrono::seconds limit) {
        if (!pumpUntil([&] { return game_.session().sessionSlotCount() == kPlayers; }, limit)) return false;
        game_.session().markGameLaunched();
        game::gameMode() = game::kMultiplayer;
        for (int side : datakit::kTwinMarchesComputerSides) {
            game::ScenarioSideSettings settings;
            std::snprintf(settings.aiFile, sizeof settings.aiFile, "%s", datakit::kDemoAggressiveAiFile);
            game::setScenarioSideSettings(side, settings);
        }
        std::vector<demogame::Seat> seats;
        for (int side = 0; side < 4; ++side) {
            const bool computer = isComputerSide(side);
            const int32_t player = computer ? -1 : (side == kSideOfSlot[0] ? 0 : 1);
            seats.push_back({side, static_cast<int16_t>(side % 2), computer, player, computer ? kComputerLevel : int16_t{0}});
        }
        game::GameOptions options;
        options.buildLevel = 5;
        demogame::HeadlessGame::fillSeats(seats, kSideOfSlot[slot_], slot_, options);
        core::dice().setDiceState(kSeed, 0x89ABCDEu);
        net::resetStartHandshake();
        if (!frontend::startScenarioGame(datakit::kTwinMarchesTitle)) return false;
        if (!pumpUntil([] { return net::startHandshake().started || net::startHandshake().abandoned; }, limit) ||
            !net::startHandshake().started)
            return false;
        for (int side : datakit::kTwinMarchesComputerSides)
            for (int kind = 0; kind < 4; ++kind) game::playerResources(side)[kind] = kStartStock;
        // The game screen runs as its first display leaves it (the headless game draws nothing):
        // from then on the computer players take their turns.
        ui::gameScreen().worldShown = 1;
        ui::gameScreen().gameScreenState = ai::kRunningScreenState;
        return true;
    }

    // Twenty game minutes, a frame at most every kFramePace of real time; the guest reports how
    // far it is every game second, and the host waits while it is more than kMaxLead ahead (until
    // the guest has fallen silent for a minute).
    void play() {
        auto due = SteadyClock::now();
        bool guestSilent = false;
        for (int played = 0; played < kGameMinutes * kFramesPerMinute; ++played) {
            if (slot_ == 0 && !guestSilent)
                guestSilent = !pumpUntil([&] { return peerReports().frames + kMaxLead >= played; }, std::chrono::seconds(60), false);
            game_.frame();
            if ((played + 1) % kFramesPerSecond == 0 && slot_ == 1) report(kFramesReportCode, played + 1);
            if ((played + 1) % kFramesPerMinute == 0) minuteDigests_.push_back(digest());
            due += kFramePace;
            std::this_thread::sleep_until(due);
        }
    }
    // With the clock stopped, the session alone is pumped (every command in flight arrives) and
    // the digest goes to the other until the other reported the same; then once more.
    bool agree(std::chrono::seconds limit) {
        auto nextReport = SteadyClock::now();
        const bool agreed = pumpUntil(
            [&] {
                const uint64_t own = digest();
                if (peerReports().value == own) return true;
                if (SteadyClock::now() >= nextReport) {
                    report(kDigestReportCode, own);
                    nextReport = SteadyClock::now() + kReportEvery;
                }
                return false;
            },
            limit, false);
        if (agreed) report(kDigestReportCode, digest());
        return agreed;
    }
    // The last reports go out before this machine leaves (a leaving player's side would turn into
    // a computer side on the other machine: the dumps are written before).
    void linger() {
        pumpUntil([] { return false; }, std::chrono::seconds(1), false);
    }

    static uint64_t digest() {
        world::WorldState* world = world::currentWorld();
        return world ? world::worldDigest(*world, kDigestParts) : 0;
    }
    // The ids of the live units and buildings of the computer sides.
    static std::set<int32_t> computerObjects() {
        std::set<int32_t> ids;
        if (const world::ObjectRegistry* registry = world::objectRegistry())
            for (int side : datakit::kTwinMarchesComputerSides)
                for (const world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                    if ((o->kind == world::kUnit || o->kind == world::kBuilding) && o->lifeState != world::kLifeDead)
                        ids.insert(o->id);
        return ids;
    }
    // Where a unit stands once its steps have played: on a machine that does not control it, the
    // tile of its waiting step, else of the step it plays; otherwise its figure's tile.
    static std::pair<int, int> headedFor(const world::Unit& unit) {
        if (!world::unitServices().controlsUnit(unit)) {
            if (unit.nextStep.kind != world::kStepEmpty) return {unit.nextStep.x, unit.nextStep.y};
            if (unit.stepRunning && unit.pendingStep.kind != world::kStepEmpty) return {unit.pendingStep.x, unit.pendingStep.y};
        }
        return {unit.figure->tileX, unit.figure->tileY};
    }
    // This machine's digest at every game minute and its objects by id, one line each.
    void dump(const std::string& file) const {
        std::ofstream out(file);
        for (size_t minute = 0; minute < minuteDigests_.size(); ++minute)
            out << "minute " << minute + 1 << " digest " << std::hex << minuteDigests_[minute] << std::dec << "\n";
        std::map<int32_t, std::string> lines;
        if (const world::ObjectRegistry* registry = world::objectRegistry())
            for (int side = 0; side < world::kSideCount; ++side)
                for (const world::GameObject* o = registry->sideList(side); o; o = o->sideNext) {
                    std::ostringstream line;
                    line << "id " << o->id << " kind " << o->kind << " side " << o->side;
                    if (o->figure) line << " code " << o->figure->code << " tile " << o->figure->tileX << "," << o->figure->tileY;
                    line << " inside " << int{o->inside};
                    if (o->kind == world::kUnit) {
                        const auto& unit = static_cast<const world::Unit&>(*o);
                        line << " level " << unit.stats.level << " experience " << unit.stats.experience;
                        if (o->figure) {
                            const auto [x, y] = headedFor(unit);
                            line << " goal " << x << "," << y;
                        }
                    } else if (o->kind == world::kBuilding) {
                        const auto& building = static_cast<const world::Building&>(*o);
                        line << " player " << building.stats.player << " building " << int{building.underConstruction}
                             << " upgrades " << building.stats.upgradeCount << " garrison " << building.garrisonCount;
                    }
                    lines[o->id] = line.str();
                }
        if (world::WorldState* world = world::currentWorld())
            for (int32_t id = 0; id < world::kIdCount; ++id)
                if (world::idState(*world, id) == world::IdState::Dead) lines[id] = "id " + std::to_string(id) + " dead";
        for (const auto& [id, line] : lines) out << line << "\n";
        for (int side = 0; side < world::kSideCount; ++side) {
            const int16_t* stock = game::playerResources(side);
            out << "side " << side << " stock " << stock[0] << " " << stock[1] << " " << stock[2] << " " << stock[3] << " out "
                << int{game::sideGameState(side).out} << " active " << int{game::playerHeader(side).active} << " level "
                << game::playerHeader(side).aiLevel << " computer " << int{game::controlState().computerSideFlags[static_cast<size_t>(side)]}
                << " chosen";
            for (rules::TypeCode chosen : rules::researchState().chosenUnits[side]) out << " " << chosen;
            rules::SideHeroRecord hero = rules::sideHeroRecord(side);
            hero.spellValue = hero.value396 = 0;
            hero.unitCode = hero.heroTypeCode = 0;
            std::vector<uint8_t> record;
            rules::encodeSideHeroRecord(hero, record);
            out << " hero";
            for (uint8_t byte : record) out << " " << int{byte};
            if (const world::ObjectRegistry* registry = world::objectRegistry())
                out << " heroId " << registry->sideHeroId[side] << " " << (registry->sideHero[side] ? registry->sideHero[side]->id : -1);
            out << "\n";
        }
        if (world::WorldState* world = world::currentWorld()) {
            out << "objects digest " << world::worldDigest(*world, world::kAgreedDigest) << " piles " << world->itemPiles().pileCount;
            for (int number = 0; number < world::kUniqueItemsCurrent; ++number) {
                const world::UniqueItemPlace& place = world->itemPiles().place(number);
                out << " " << place.holderId << "/" << int{place.inPile} << "/" << place.slot;
            }
            out << "\n";
        }
    }

private:
    template <typename Value>
    void report(uint16_t code, Value value) {
        testsupport::sendReport(game_.session(), slot_, code, value);
    }

    demogame::HeadlessGame game_;
    int slot_;
    std::vector<uint64_t> minuteDigests_;
};

std::string says(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first lines in which two dumps differ, for the failure message.
std::string firstDifferences(const std::string& a, const std::string& b, int most = 60) {
    std::istringstream left(says(a)), right(says(b));
    std::string l, r, text;
    for (int line = 1, shown = 0; shown < most && (left || right); ++line) {
        if (!std::getline(left, l)) l = "(end)";
        if (!std::getline(right, r)) r = "(end)";
        if (l == "(end)" && r == "(end)") break;
        if (l != r) {
            text += "host: " + l + "\nguest: " + r + "\n";
            ++shown;
        }
    }
    return text;
}

// Where every unit outside a building is headed in a dump, by id.
std::map<int32_t, std::pair<int, int>> unitTiles(const std::string& file) {
    std::map<int32_t, std::pair<int, int>> tiles;
    std::istringstream in(says(file));
    for (std::string line; std::getline(in, line);) {
        int32_t id = 0;
        int kind = 0, side = 0, x = 0, y = 0, inside = 0, level = 0, experience = 0;
        long long code = 0;
        if (std::sscanf(line.c_str(), "id %d kind %d side %d code %lld tile %*d,%*d inside %d level %d experience %d goal %d,%d",
                        &id, &kind, &side, &code, &inside, &level, &experience, &x, &y) == 9 &&
            kind == world::kUnit && !inside)
            tiles[id] = {x, y};
    }
    return tiles;
}

// The units whose tiles differ by more than kTileLag between the dumps, when more than one in
// kLaggingShare do or one lies more than kFarTiles away.
std::string farApart(const std::string& a, const std::string& b) {
    const auto left = unitTiles(a), right = unitTiles(b);
    std::string text;
    int farthest = 0, compared = 0, lagging = 0;
    for (const auto& [id, tile] : left) {
        const auto other = right.find(id);
        if (other == right.end()) continue;  // the digests compare which objects there are
        const int dx = std::abs(tile.first - other->second.first), dy = std::abs(tile.second - other->second.second);
        farthest = std::max({farthest, dx, dy});
        ++compared;
        if (std::max(dx, dy) <= kTileLag) continue;
        ++lagging;
        text += "unit " + std::to_string(id) + ": host " + std::to_string(tile.first) + "," + std::to_string(tile.second) +
                ", guest " + std::to_string(other->second.first) + "," + std::to_string(other->second.second) + "\n";
    }
    std::printf("units outside buildings on both machines: %d, their tiles at most %d apart, %d more than %d\n", compared,
                farthest, lagging, kTileLag);
    if (farthest <= kFarTiles && lagging * kLaggingShare <= compared) return "";
    return text;
}

// The guest half: runs only in the copy the host half starts.
TEST(ComputerNetworkGame, GuestHalf) {
    const char* port = std::getenv(kPortVariable);
    if (!port) GTEST_SKIP() << "started only by the host half";
    testsupport::TempFolder folder;
    PlayerProgram guest(std::getenv(kDemoVariable), folder / "guest", 1);
    ASSERT_TRUE(guest.ready());
    ASSERT_TRUE(guest.join(static_cast<uint16_t>(std::atoi(port)), std::chrono::seconds(90)));
    ASSERT_TRUE(guest.start(std::chrono::seconds(120)));
    // What the computer players decide comes from the host.
    for (int side : datakit::kTwinMarchesComputerSides) {
        const ai::ComputerPlayerSet* set = ai::computerPlayerSet();
        EXPECT_TRUE(!set || !set->player(side)) << "a computer player runs on the guest for side " << side;
    }
    guest.play();
    const bool agreed = guest.agree(std::chrono::seconds(120));
    guest.dump(std::getenv(kDumpVariable));
    guest.linger();
    std::fprintf(stderr, "guest: digest %016" PRIx64 ", %s\n", PlayerProgram::digest(), agreed ? "agreed" : "no agreement");
    EXPECT_TRUE(agreed);
}

TEST(ComputerNetworkGame, HostAndGuestAgreeAfterTwentyMinutes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "two programs' twenty game minutes outlast the sanitizer suite's limit per test; the optimised suite runs it";
#endif
    testsupport::TempFolder folder;
    ASSERT_TRUE(datakit::writeDemoSet(folder / "install"));
    PlayerProgram host(folder / "install", folder / "host", 0);
    ASSERT_TRUE(host.ready());
    const uint16_t port = host.host();
    ASSERT_NE(port, 0);
    testsupport::ProgramProcess guest;
    const std::string errors = folder / "guest.txt", hostDump = folder / "host-world.txt", guestDump = folder / "guest-world.txt";
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_TRUE(guest.start(program, {"--gtest_filter=ComputerNetworkGame.GuestHalf", "--gtest_brief=1"}, folder.path(),
                            {{kPortVariable, std::to_string(port)},
                             {kDemoVariable, folder / "install"},
                             {kDumpVariable, guestDump},
                             {"LSAN_OPTIONS", testsupport::programLeakOptions()}},
                            errors, true));
    const auto began = SteadyClock::now();
    const bool started = host.start(std::chrono::seconds(120));
    EXPECT_TRUE(started) << says(errors);
    bool agreed = false;
    std::set<int32_t> atStart, atEnd;
    if (started) {
        const ai::ComputerPlayerSet* set = ai::computerPlayerSet();
        ASSERT_NE(set, nullptr);
        for (int side : datakit::kTwinMarchesComputerSides) {
            ASSERT_NE(set->player(side), nullptr) << side;
            EXPECT_NE(set->player(side)->planner().personalityPath.find(datakit::kDemoAggressiveAiFile), std::string::npos) << side;
        }
        atStart = PlayerProgram::computerObjects();
        host.play();
        agreed = host.agree(std::chrono::seconds(120));
        atEnd = PlayerProgram::computerObjects();
    }
    host.dump(hostDump);
    host.linger();
    const std::optional<int> status = guest.wait(300000);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - began).count();
    std::printf("host: digest %016" PRIx64 " after %.1f s; computer sides' units and buildings %zu at the start, %zu at the end\n",
                PlayerProgram::digest(), seconds, atStart.size(), atEnd.size());
    // The computer sides did something: units and buildings that were not there at the start.
    std::set<int32_t> added;
    std::set_difference(atEnd.begin(), atEnd.end(), atStart.begin(), atStart.end(), std::inserter(added, added.end()));
    EXPECT_GT(added.size(), 0u);
    EXPECT_TRUE(agreed) << firstDifferences(hostDump, guestDump) << says(errors);
    ASSERT_TRUE(status.has_value()) << "the guest did not stop: " << says(errors);
    EXPECT_EQ(*status, 0) << says(errors);
    EXPECT_EQ(farApart(hostDump, guestDump), "");
}

}  // namespace
