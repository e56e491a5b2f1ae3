// Player, session and world-state commands between three machines of one game (the host plays
// side 0, the guests sides 1 and 2): resources, victory counters, the ready flags at game start,
// players leaving, the host changing, mine amounts, and who may send what.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/announcer.h"
#include "datakit/player_command_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_table.h"
#include "net/game_command.h"
#include "net/net_transport.h"
#include "net/object_commands.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "net/start_handshake.h"
#include "rules/game_statistics.h"
#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// These are the player ids commands carry as their sender. They differ on purpose from the sides
// 0, 1 and 2 and from the machine indices, so code that took a sender id for a side would show up
// as a wrong result.
constexpr int32_t kHostId = 100, kGuestId = 200, kThirdId = 300;

// What the handlers asked of the screens, with the side of the machine that asked.
struct RecordingPlay final : net::PlayServices {
    void applyWeatherKind(int kind) override { weathers.push_back(kind); }
    // net::localSide() is read at the moment of the call, while asMachine has one machine current.
    // The entry {0, 2} therefore reads as: the machine of side 0 created a computer player for
    // side 2.
    void createComputerPlayer(int side) override { computerPlayers.push_back({net::localSide(), side}); }
    void rebuildComputerPlayers() override { rebuilds.push_back(net::localSide()); }
    void showStartWindow() override { startWindows.push_back(net::localSide()); }
    // Kind and time units are packed into one number so that a single pair describes a line: kind
    // 1 with 4 units becomes 104. This stays unambiguous while units is below 100. The text and
    // the last argument are dropped, so no test here checks them.
    void showMessageLine(int side, const std::string&, int kind, int units, int) override {
        lines.push_back({side, kind * 100 + units});
    }
    // One countdown for all machines (only guests copy the host's).
    bool countdownShown() const override { return countdownView.overlays().countdown().isCountdownShown(); }
    // The two setters write into the real overlay of countdownView, which lets a test start a
    // countdown there and read the outcome back through the same object.
    void setCountdownDuration(int32_t ms) override { countdownView.overlays().countdown().setCountdownDuration(ms); }
    void setCountdownElapsed(int32_t ms) override { countdownView.overlays().countdown().setCountdownElapsed(ms); }
    view::GameView countdownView;
    std::vector<int> weathers;
    std::vector<std::pair<int, int>> computerPlayers;  // (machine's side, side)
    std::vector<int> rebuilds;
    std::vector<int> startWindows;
    std::vector<std::pair<int, int>> lines;  // (side, kind * 100 + time units)
};

// The process's game values start clean before the machines copy them.
struct CleanValues {
    // The announcement list is global to the process and outlives a test, so it is emptied here
    // together with the setup, rules and player table. Tests compare it against exact contents.
    CleanValues() {
        game::resetGameSetup();
        game::resetGameRulesState();
        game::playerSideTable() = game::PlayerSideTable{};
        audio::announcementsMade().clear();
    }
};

// Three machines live in one process. asMachine makes one machine's game values the current ones
// while its callback runs, so game state has to be read and written inside such a callback. The
// recording services are shared, and their lists show calls from all three machines in the order
// made.
class PlayerCommands : public ::testing::Test {
protected:
    // The game values are separated first, so that the loop then gives every machine its own
    // headers for sides 0 to 2, active and with colours 4, 5 and 6. Sides 3 and up are not
    // activated, and some tests rely on that.
    PlayerCommands() {
        machines.separateGameValues();
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                for (int side = 0; side < 3; ++side) {
                    game::playerHeader(side).active = 1;
                    game::playerHeader(side).colour = static_cast<int16_t>(side + 4);
                }
            });
        }
        // This flag is set outside asMachine and holds for the whole process. Tests that need a
        // world that is not running yet switch it off themselves.
        game::worldRunning() = 1;
        net::setPlayServices(&play);
    }
    // The destructor body runs before the members are destroyed, so the global services pointer is
    // cleared while play still exists. The running flag and the announcements are process-wide as
    // well and must not leak into the next test.
    ~PlayerCommands() override {
        net::setPlayServices(nullptr);
        game::worldRunning() = 0;
        audio::announcementsMade().clear();
    }

    // The command runs on the machine as if it came from the sender.
    void deliver(WorldMachine& machine, uint16_t code, const Bytes& payload, int32_t sender) {
        // The message is built in a local buffer and handed straight to the executor, without the
        // network. Only the given machine runs it, and the sender can be any id, even one that
        // belongs to no player, which is what the permission tests need.
        machines.asMachine(machine, [&] {
            uint8_t message[net::kMaxCommandBytes];
            const uint32_t length = net::buildCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), message);
            net::executeCommand(message, length, sender);
        });
    }
    // The machine sends the command to all (running it too); the network delivers it.
    void sendFrom(WorldMachine& machine, uint16_t code, const Bytes& payload) {
        machines.asMachine(machine, [&] {
            world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        // Without this the other machines might not have the command yet when the caller checks
        // them; the sender has already run it.
        settle();
    }
    // Once the game is launched the send batcher holds small commands up to 200 ms: time passes
    // and every machine pumps until nothing is left to deliver.
    void settle() {
        // Each step of 250 ms is longer than the batcher's hold of 200 ms. More than one round is
        // needed because a delivered command can make its receiver send another, which is then
        // held back in its turn.
        for (int round = 0; round < 3; ++round) {
            machines.advance(250);
            for (int m = 0; m < machines.size(); ++m) machines.pump(machines[m]);
            machines.pumpAll();
        }
    }
    // This changes the sessions and nothing else; the world's running flag is a separate value
    // that the fixture has already set. After this call small commands may be held, so a test must
    // settle before it looks at another machine.
    void launch() {
        for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
    }
    // Reads a value while the machine is current and returns a copy that stays valid afterwards. T
    // cannot be deduced from a lambda, so callers name it, as in on<int>(...), and it must be
    // default constructible.
    template <typename T>
    T on(WorldMachine& machine, const std::function<T()>& read) {
        T value{};
        machines.asMachine(machine, [&] { value = read(); });
        return value;
    }
    // Counts what this machine sent itself, not what it received, so comparing the machines shows
    // which of them issued a command.
    int sentCount(WorldMachine& machine, uint16_t code) { return machines.services(machine).sentCount(code); }

    // Members are built in the order of declaration. clean has to stay ahead of machines, or the
    // machines would copy values left over from an earlier test.
    CleanValues clean;
    WorldMachines machines{3};
    RecordingPlay play;
};

// ---- payloads

TEST(PlayerCommandPayloads, EveryPayloadRoundTripsByteForByte) {
    // The values differ from field to field and mix signs, so two swapped fields or a lost sign
    // change the bytes.
    net::ResourceAmounts amounts;
    amounts.side = 2;
    amounts.amounts[0] = 1;
    amounts.amounts[1] = -2;
    amounts.amounts[2] = 300;
    amounts.amounts[3] = 4;
    net::ResourceStock stock{5, {10, 20, 30, -40}};
    net::MineAmounts mines;
    mines.side = 6;
    // Two entries are filled and the others keep their initial values. The writer is also given
    // just two ids, so the comparison covers how both sides fill the unused entries.
    mines.ids[0] = 12030;
    mines.ids[1] = 31;
    mines.amounts[0] = 500;
    mines.amounts[1] = 7;
    net::TimerState timer;
    std::array<int, 36> counters{};
    // The 36 counters get distinct values from -500 to 795 and map to six groups of six. For i =
    // 13 the value is 481 - 500 = -19, stored in group 2 at entry 1, so a swap of groups and
    // entries would be noticed.
    for (int i = 0; i < 36; ++i) {
        counters[static_cast<size_t>(i)] = i * 37 - 500;
        timer.counters.groups[static_cast<size_t>(i / 6)][static_cast<size_t>(i % 6)] = static_cast<int16_t>(i * 37 - 500);
    }
    timer.countdownShown = 1;
    timer.duration = 600000;
    timer.elapsed = -3;
    // 65535 is the largest unsigned 16-bit value; a signed 16-bit reading would turn it into -1.
    net::PlayerStatistics statistics{{1, 65535, 0, 9}, 4, 0x0101};
    net::PlayerName name;
    // Nine letters are copied without a terminator, so the bytes behind them are whatever
    // PlayerName starts with, and they have to match the padding of the writer.
    std::memcpy(name.name, "Asterholm", 9);
    name.side = 3;
    name.value = -77;
    net::VictoryCounterChange victory{1, 2, -1};

    // Comparing written with packed checks the packing against an independent writer. Comparing
    // written with repacked then checks the unpacking, since a field read wrongly would come out
    // as different bytes.
    struct Case {
        uint16_t code;
        Bytes written;  // by the datakit writer
        Bytes packed;   // by the game
        Bytes repacked; // the written bytes read by the game and written again
    };
    net::ResourceAmounts a2;
    net::ResourceStock s2;
    net::MineAmounts m2;
    net::TimerState t2;
    net::PlayerStatistics p2;
    net::PlayerName n2;
    net::VictoryCounterChange v2;
    const Bytes wAmounts = datakit::resourceAmountsPayload(2, {1, -2, 300, 4});
    const Bytes wStock = datakit::resourceStockPayload(5, {10, 20, 30, -40});
    const Bytes wMines = datakit::mineAmountsPayload(6, {12030, 31}, {500, 7});
    const Bytes wTimer = datakit::timerStatePayload(counters, true, 600000, -3);
    const Bytes wStatistics = datakit::playerStatisticsPayload({1, 65535, 0, 9}, 4, 0x0101);
    const Bytes wName = datakit::playerNamePayload("Asterholm", 3, -77);
    const Bytes wVictory = datakit::victoryCounterPayload(1, 2, -1);
    // These are assertions and not expectations because the cases below pack a2 to v2 again; after
    // a failed read the later mismatches would only confuse.
    ASSERT_TRUE(net::unpackResourceAmounts(wAmounts.data(), static_cast<uint32_t>(wAmounts.size()), a2));
    ASSERT_TRUE(net::unpackResourceStock(wStock.data(), static_cast<uint32_t>(wStock.size()), s2));
    ASSERT_TRUE(net::unpackMineAmounts(wMines.data(), static_cast<uint32_t>(wMines.size()), m2));
    ASSERT_TRUE(net::unpackTimerState(wTimer.data(), static_cast<uint32_t>(wTimer.size()), t2));
    ASSERT_TRUE(net::unpackPlayerStatistics(wStatistics.data(), static_cast<uint32_t>(wStatistics.size()), p2));
    ASSERT_TRUE(net::unpackPlayerName(wName.data(), static_cast<uint32_t>(wName.size()), n2));
    ASSERT_TRUE(net::unpackVictoryCounter(wVictory.data(), static_cast<uint32_t>(wVictory.size()), v2));
    const Case cases[] = {
        {net::kAddResourcesCode, wAmounts, net::packResourceAmounts(amounts), net::packResourceAmounts(a2)},
        {net::kResourceStockCode, wStock, net::packResourceStock(stock), net::packResourceStock(s2)},
        {net::kMineAmountsCode, wMines, net::packMineAmounts(mines), net::packMineAmounts(m2)},
        {net::kTimerStateCode, wTimer, net::packTimerState(timer), net::packTimerState(t2)},
        {net::kPlayerStatisticsCode, wStatistics, net::packPlayerStatistics(statistics), net::packPlayerStatistics(p2)},
        {net::kSidePlayerNameCode, wName, net::packPlayerName(name), net::packPlayerName(n2)},
        {net::kVictoryCounterCode, wVictory, net::packVictoryCounter(victory), net::packVictoryCounter(v2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The table length must equal the payload size exactly, so a field added to a payload
        // needs the command table changed with it.
        EXPECT_EQ(c.written.size(), net::findCommandEntry(c.code)->length);
        EXPECT_EQ(c.written, c.packed);
        EXPECT_EQ(c.written, c.repacked);
    }
    // The amounts of resources 3 and 2 travel at offsets 6 and 8.
    EXPECT_EQ(wAmounts[6], 4);
    // Words travel low byte first: 300 is 0x012C, so the byte at offset 8 is 0x2C, or 44. The 4 of
    // resource 3 fits in one byte at offset 6.
    EXPECT_EQ(wAmounts[8], 300 & 0xFF);
    // The single-value payloads have their table lengths too.
    const std::pair<uint16_t, Bytes> small[] = {{8, datakit::hostChangedPayload(1)},
                                                {511, datakit::wordPayload(3)},
                                                {512, datakit::wordPayload(2)},
                                                {513, datakit::allReadyPayload()},
                                                {540, datakit::wordPayload(1)},
                                                {541, datakit::wordPayload(2030)},
                                                {601, datakit::playerTypePayload(1, 3)}};
    for (const auto& [code, bytes] : small) {
        SCOPED_TRACE(code);
        const auto entry = net::findCommandEntry(code);
        // The entry is dereferenced on the next line, so a code missing from the table has to end
        // the test here.
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(net::payloadLengthMatches(*entry, static_cast<uint32_t>(bytes.size())));
    }
    // A payload one byte short is refused.
    EXPECT_FALSE(net::unpackMineAmounts(wMines.data(), static_cast<uint32_t>(wMines.size() - 1), m2));
    EXPECT_FALSE(net::unpackPlayerName(wName.data(), static_cast<uint32_t>(wName.size() - 1), n2));
}

// ---- resources, counters, names, weather

TEST_F(PlayerCommands, AddAndSpendReachEveryMachineWithResourcesThreeAndTwoAtSwappedOffsets) {
    // Amounts 1, 2, 3, 4 at offsets 2, 4, 6, 8: resources 0-3 get 1, 2, 4 and 3.
    Bytes payload = datakit::wordPayload(1);
    // The payload is put together word by word instead of with resourceAmountsPayload. If the
    // writer and the game both had the offsets wrong in the same way, a payload from the writer
    // would hide it.
    for (int amount : {1, 2, 3, 4}) {
        const Bytes word = datakit::wordPayload(amount);
        payload.insert(payload.end(), word.begin(), word.end());
    }
    struct Case {
        uint16_t code;
        std::array<int16_t, 4> start;
        std::array<int16_t, 4> expected;
    };
    // Adding gives 10+1, 10+2, 10+4 and 10+3. In the last case spending 1, 2, 4 and 3 from 0, 1, 2
    // and 3 would give -1, -1, -2 and 0, and the expected zeros show that a stock stops at 0.
    const Case cases[] = {{net::kAddResourcesCode, {10, 10, 10, 10}, {11, 12, 14, 13}},
                          {net::kSpendResourcesCode, {10, 10, 10, 10}, {9, 8, 6, 7}},
                          {net::kSpendResourcesCode, {0, 1, 2, 3}, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The stock is set again on all machines for every case, because the case before changed
        // it on all of them.
        for (int m = 0; m < machines.size(); ++m)
            machines.asMachine(machines[m], [&] { std::copy(c.start.begin(), c.start.end(), game::playerResources(1)); });
        sendFrom(machines.guest(1), c.code, payload);
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                const int16_t* stock = game::playerResources(1);
                EXPECT_EQ((std::array<int16_t, 4>{stock[0], stock[1], stock[2], stock[3]}), c.expected) << machines[m].name;
            });
        }
    }
}

// The per-second statistics tick of a multiplayer game: every machine sends the stocks of the
// sides it runs, and the others take them; only the host sends its counters and countdown. A
// game of one machine sends nothing.
TEST_F(PlayerCommands, TheStatisticsTickSendsTheStocksOfTheSidesRunHereAndTheHostsTimerState) {
    launch();
    const std::array<int16_t, 4> guestStock = {123, 45, 6, 78};
    // All stocks start at zero and then only guest 1 gets its numbers, so guestStock can reach
    // another machine through the command alone.
    for (int m = 0; m < machines.size(); ++m)
        machines.asMachine(machines[m], [&] {
            game::gameMode() = game::kMultiplayer;
            for (int side = 0; side < 3; ++side) std::fill_n(game::playerResources(side), 4, int16_t{0});
        });
    machines.asMachine(machines.guest(1),
                       [&] { std::copy(guestStock.begin(), guestStock.end(), game::playerResources(1)); });
    // All three machines tick before anything is settled, so each sends its own stocks before it
    // has taken any from the others.
    for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [] { net::statisticsTick(); });
    settle();
    for (int m = 0; m < machines.size(); ++m) {
        SCOPED_TRACE(machines[m].name);
        const auto stock = on<std::array<int16_t, 4>>(machines[m], [] {
            const int16_t* s = game::playerResources(1);
            return std::array<int16_t, 4>{s[0], s[1], s[2], s[3]};
        });
        EXPECT_EQ(stock, guestStock);
        // Machine 0 is the host. The count is exact, so a host that sent its timer state twice in
        // one tick would fail as well.
        EXPECT_EQ(sentCount(machines[m], net::kTimerStateCode), m == 0 ? 1 : 0);
    }
    const auto stocks = machines.services(machines.guest(1)).sentPayloads(net::kResourceStockCode);
    ASSERT_EQ(stocks.size(), 1u);
    // The first byte of the payload is the side. Together with the size of one above, it shows
    // that the guest did not send the zero stocks it holds for sides 0 and 2.
    EXPECT_EQ(stocks[0][0], 1);  // the guest's own side alone

    for (int m = 0; m < machines.size(); ++m) {
        // The record still holds the multiplayer tick, so it is emptied first and the check below
        // judges the single-player tick alone.
        machines.services(machines[m]).sent.clear();
        machines.asMachine(machines[m], [] {
            game::gameMode() = game::kSinglePlayer;
            net::statisticsTick();
        });
        EXPECT_TRUE(machines.services(machines[m]).sent.empty());
    }
}

// Operation 0 hides the counter, 1 shows it, 2 adds the value (5 + -1 = 4) and 3 sets it.
// Operations 4 and -1 change nothing. Side 3, which the fixture does not activate, also keeps its
// counter although the operation is a valid one.
TEST_F(PlayerCommands, VictoryCounterOperations) {
    struct Case {
        int side, operation, value;
        uint8_t shown;
        int16_t count;
    };
    // The counter starts shown with count 5 for each case.
    const Case cases[] = {{1, 0, 0, 0, 5},  {1, 1, 0, 1, 5},  {1, 2, -1, 1, 4}, {1, 3, 7, 1, 7},
                          {1, 4, 9, 1, 5},  {1, -1, 9, 1, 5}, {7, 3, 9, 1, 5},  {3, 3, 9, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " operation " << c.operation);
        const int side = c.side == 7 ? 1 : c.side;  // side 7 names nothing: side 1 stays as it was
        machines.asMachine(machines.host(), [&] {
            game::sideGameState(side).victory = {1, 5};
        });
        deliver(machines.host(), net::kVictoryCounterCode, datakit::victoryCounterPayload(c.side, c.operation, c.value),
                kHostId);
        const auto counter = on<game::VictoryCounter>(machines.host(), [&] { return game::sideGameState(side).victory; });
        EXPECT_EQ(counter.shown, c.shown);
        EXPECT_EQ(counter.count, c.count);
    }
}

TEST_F(PlayerCommands, AGuestTakesTheHostsLongerCountdownWithItsElapsedTime) {
    // The guest's countdown of 10 s; the host's was extended to 600 s, 400 s of them gone.
    view::CountdownTimer& countdown = play.countdownView.overlays().countdown();
    // The guest's own countdown is far shorter than the 400 s that arrive as elapsed. A handler
    // that limited the elapsed time by the old duration of 10 s would fail the last check.
    countdown.startCountdown(10, -1);
    net::TimerState timer;
    timer.countdownShown = 1;
    timer.duration = 600000;
    timer.elapsed = 400000;
    deliver(machines.guest(1), net::kTimerStateCode, net::packTimerState(timer), kHostId);
    EXPECT_EQ(countdown.countdownDuration(), 600000);
    EXPECT_EQ(countdown.countdownElapsed(), 400000);
}

TEST_F(PlayerCommands, PlayerNameIsCutToNineteenCharactersAndTerminated) {
    // The field is filled with letters and no terminator. If the handler forgot to terminate the
    // cut name, the string read below would run on into the old content.
    machines.asMachine(machines.host(), [&] { std::memset(game::sideGameState(1).playerName, 'x', 20); });
    // 23 letters are sent. The 19 letters up to S and the terminator fill the 20 bytes of the
    // field exactly.
    deliver(machines.host(), net::kSidePlayerNameCode, datakit::playerNamePayload("ABCDEFGHIJKLMNOPQRSTUVW", 1, 4242),
            kGuestId);
    machines.asMachine(machines.host(), [&] {
        const char* name = game::sideGameState(1).playerName;
        EXPECT_EQ(std::string(name, std::find(name, name + 20, '\0')), "ABCDEFGHIJKLMNOPQRS");
        EXPECT_EQ(rules::sideHeroRecord(1).value20, 4242);
    });
    // A short name leaves nothing of the longer one behind.
    deliver(machines.host(), net::kSidePlayerNameCode, datakit::playerNamePayload("Ivo", 1, 1), kGuestId);
    machines.asMachine(machines.host(), [&] {
        const char* name = game::sideGameState(1).playerName;
        EXPECT_STREQ(name, "Ivo");
        // All 20 bytes are compared, 3 letters and 17 zeros, because EXPECT_STREQ stops at the
        // first zero and would miss remains of the longer name.
        EXPECT_EQ(std::string(name, 20), std::string("Ivo") + std::string(17, '\0'));
    });
}

TEST_F(PlayerCommands, WeatherKindsOutsideZeroToThirteenAreIgnored) {
    for (int kind : {0, 13, 14, -1, 5}) deliver(machines.guest(1), net::kWeatherCode, datakit::wordPayload(kind), kHostId);
    // The kinds 0 and 13 at the ends of the range pass, and 14 and -1 just outside it are dropped.
    // The list keeps the order of arrival, so 5 comes last.
    EXPECT_EQ(play.weathers, (std::vector<int>{0, 13, 5}));
    // Only the host changes the weather.
    deliver(machines.guest(1), net::kWeatherCode, datakit::wordPayload(3), kGuestId);
    // Kind 3 lies within the range, so the sender is the one reason left for refusing it.
    EXPECT_EQ(play.weathers.size(), 3u);
}

TEST_F(PlayerCommands, NoHandlerActsWithoutAWorld) {
    // The messages are built and run inside this one callback, so the null world stays in place
    // for all of them.
    machines.asMachine(machines.host(), [&] {
        world::WorldState* game = world::currentWorld();
        // The starting values differ from what the commands would produce: adding 5 would give 15,
        // and operation 3 would set the counter to 9.
        game::playerResources(1)[0] = 10;
        game::sideGameState(1).victory = {1, 5};
        world::setCurrentWorld(nullptr);
        const std::pair<uint16_t, Bytes> commands[] = {
            {net::kAddResourcesCode, datakit::resourceAmountsPayload(1, {5, 5, 5, 5})},
            {net::kWeatherCode, datakit::wordPayload(2)},
            {net::kVictoryCounterCode, datakit::victoryCounterPayload(1, 3, 9)},
            {net::kResignationCode, datakit::wordPayload(1)},
            {net::kPlayerInGameCode, datakit::wordPayload(0)},
            {net::kAllPlayersInCode, datakit::allReadyPayload()},
            {net::kMineAmountsCode, datakit::mineAmountsPayload(1, {2030}, {1})},
            {net::kConversionAlertCode, datakit::wordPayload(2030)},
            {net::kSidePlayerNameCode, datakit::playerNamePayload("Nobody", 1, 1)},
        };
        for (const auto& [code, payload] : commands) {
            uint8_t message[net::kMaxCommandBytes];
            const uint32_t length = net::buildCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), message);
            net::executeCommand(message, length, kHostId);
        }
        // The world goes back before the callback ends, so the machine is whole again when
        // asMachine finishes and the fixture is torn down.
        world::setCurrentWorld(game);
        EXPECT_EQ(game::playerResources(1)[0], 10);
        EXPECT_EQ(game::sideGameState(1).victory.count, 5);
        EXPECT_EQ(game::sideGameState(1).out, 0);
        EXPECT_EQ(game::sideGameState(1).playerName[0], 0);
        EXPECT_EQ(game::controlState().game.ready.flags[0], 0);
        EXPECT_EQ(game::controlState().game.ready.allReady, 0);
    });
    EXPECT_TRUE(play.weathers.empty());
}

TEST_F(PlayerCommands, ResignationAnnouncesAnEnemyOnlyWhileAnotherEnemyRemains) {
    audio::announcementsMade().clear();
    // The host's own side is 0, so sides 1 and 2 both count as enemies. When side 1 resigns, side
    // 2 is still in the game and the announcement is made.
    deliver(machines.host(), net::kResignationCode, datakit::wordPayload(1), kGuestId);
    machines.asMachine(machines.host(), [&] {
        EXPECT_EQ(game::sideGameState(1).out, 1);
        EXPECT_EQ(game::sideGameState(1).victory.shown, 0);
    });
    EXPECT_EQ(audio::announcementsMade(), (std::vector<int>{net::kResignedEnemyEvent}));
    ASSERT_EQ(play.lines.size(), 1u);
    // 103 stands for kind 1 shown for 3 time units on the line of side 1.
    EXPECT_EQ(play.lines[0], std::make_pair(1, 103));
    // The last enemy resigns: nobody is left to fight, so nothing is announced.
    deliver(machines.host(), net::kResignationCode, datakit::wordPayload(2), kThirdId);
    EXPECT_EQ(audio::announcementsMade().size(), 1u);
    // Side 6 and sides outside are no players.
    for (int side : {6, 7, -1}) deliver(machines.host(), net::kResignationCode, datakit::wordPayload(side), kHostId);
    // Both real resignations showed a line, the unannounced one of side 2 included, and the three
    // invalid sides added none.
    EXPECT_EQ(play.lines.size(), 2u);
    machines.asMachine(machines.host(), [&] { EXPECT_EQ(game::sideGameState(6).out, 0); });
}

// ---- who may send what

TEST_F(PlayerCommands, SendersOtherThanTheSidesControllerAreRefused) {
    struct Case {
        const char* what;
        uint16_t code;
        Bytes payload;
        int32_t sender;
        bool applied;
        std::function<bool()> changed;  // read on the host
    };
    int32_t gatheredBefore = 0;
    // The accepted case raises the totals for good, so the sum is compared with its value just
    // before each case and not with zero. Sides 0 and 1 are summed because the cases name one or
    // the other.
    const auto gathered = [&] { return rules::playerResourceTotals(1).gathered[0] + rules::playerResourceTotals(0).gathered[0] != gatheredBefore; };
    // The inner lambda keeps its own copy of side, since the parameter of the outer one is gone by
    // the time the check is called.
    const auto named = [](int side) { return [side] { return game::sideGameState(side).playerName[0] == 'Z'; }; };
    const auto typed = [] { return game::playerHeader(1).aiLevel == 9; };
    const auto out = [](int side) { return [side] { return game::sideGameState(side).out == 1; }; };
    // The cases run in order on the same host and nothing is reset between them. Where two cases
    // share a check, as with 601, the refused one has to come first, because an applied type 9
    // would stay and make the check true.
    std::vector<Case> cases;
    cases.push_back({"598 for another side", 598, datakit::playerStatisticsPayload({5, 0, 0, 0}, 0, 1), kGuestId, false, gathered});
    cases.push_back({"598 for its side", 598, datakit::playerStatisticsPayload({5, 0, 0, 0}, 1, 1), kGuestId, true, gathered});
    cases.push_back({"599 for another side", 599, datakit::playerNamePayload("Zed", 0, 0), kGuestId, false, named(0)});
    cases.push_back({"599 for its side", 599, datakit::playerNamePayload("Zed", 1, 0), kGuestId, true, named(1)});
    cases.push_back({"601 from a guest", 601, datakit::playerTypePayload(1, 9), kGuestId, false, typed});
    cases.push_back({"601 from the host", 601, datakit::playerTypePayload(1, 9), kHostId, true, typed});
    cases.push_back({"540 for another side", 540, datakit::wordPayload(2), kGuestId, false, out(2)});
    cases.push_back({"540 for its side", 540, datakit::wordPayload(1), kGuestId, true, out(1)});
    // Sender 7 is none of the three player ids. The payload is the one that was accepted from side
    // 1's guest, so the unknown sender alone makes the difference.
    cases.push_back({"598 from nobody", 598, datakit::playerStatisticsPayload({5, 0, 0, 0}, 1, 1), 7, false, gathered});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machines.asMachine(machines.host(), [&] {
            gatheredBefore = rules::playerResourceTotals(1).gathered[0] + rules::playerResourceTotals(0).gathered[0];
        });
        deliver(machines.host(), c.code, c.payload, c.sender);
        EXPECT_EQ(on<bool>(machines.host(), c.changed), c.applied);
    }
}

// ---- the ready flags at game start

TEST_F(PlayerCommands, TheThirdReadyPlayerMakesTheHostSendOneAllReady) {
    for (int m = 0; m < machines.size(); ++m) {
        // Checked before every send, so the host is seen to stay silent with no flag, one flag and
        // two flags set. The count can rise only with the third.
        EXPECT_EQ(sentCount(machines.host(), net::kAllPlayersInCode), 0);
        sendFrom(machines[m], net::kPlayerInGameCode, datakit::wordPayload(m));
    }
    EXPECT_EQ(sentCount(machines.host(), net::kAllPlayersInCode), 1);
    EXPECT_EQ(sentCount(machines.guest(1), net::kAllPlayersInCode), 0);
    EXPECT_EQ(sentCount(machines.guest(2), net::kAllPlayersInCode), 0);
    for (int m = 0; m < machines.size(); ++m)
        EXPECT_EQ(on<int>(machines[m], [] { return game::controlState().game.ready.allReady; }), 1) << machines[m].name;
    // The play services are shared, so three entries mean that the start window opened once per
    // machine.
    EXPECT_EQ(play.startWindows.size(), 3u);
    // A late ready message starts nothing again; player numbers past 5 are ignored.
    sendFrom(machines.guest(1), net::kPlayerInGameCode, datakit::wordPayload(1));
    // Player number 6 comes from the host itself, so the number and not the sender decides. The
    // flag at that index is read below to show that nothing was written there.
    deliver(machines.host(), net::kPlayerInGameCode, datakit::wordPayload(6), kHostId);
    deliver(machines.host(), net::kAllPlayersInCode, datakit::allReadyPayload(), kHostId);
    EXPECT_EQ(sentCount(machines.host(), net::kAllPlayersInCode), 1);
    EXPECT_EQ(play.startWindows.size(), 3u);
    EXPECT_EQ(on<int>(machines.host(), [] { return game::controlState().game.ready.flags[6]; }), 0);
    // A new game clears them.
    machines.asMachine(machines.host(), [] {
        net::resetReadyState();
        EXPECT_EQ(game::controlState().game.ready.allReady, 0);
        EXPECT_EQ(game::controlState().game.ready.flags[0], 0);
    });
}

TEST_F(PlayerCommands, ADepartedPlayerNoLongerHoldsBackTheStart) {
    // Players 0 and 2 are ready; player 1 leaves: the flags move down and the host starts.
    machines.asMachine(machines.host(), [&] {
        // The flags are 1, 0, 1 after the two marks. Removing entry 1 moves the last one down and
        // gives 1, 1, 0, so the old player 2 is counted as player 1 from then on.
        net::markPlayerReady(0);
        net::markPlayerReady(2);
        net::compactReadyFlags(1);
        EXPECT_EQ(game::controlState().game.ready.flags[1], 1);
        EXPECT_EQ(game::controlState().game.ready.flags[2], 0);
    });
    // The transport still counts three players here, so the third flag is missing.
    EXPECT_EQ(sentCount(machines.host(), net::kAllPlayersInCode), 0);
    // This sets the third flag, and the host sends its message from within the call, without any
    // command having arrived.
    machines.asMachine(machines.host(), [&] { net::markPlayerReady(2); });
    EXPECT_EQ(sentCount(machines.host(), net::kAllPlayersInCode), 1);
}

// ---- players leaving, the host changing

class PlayerDepartures : public PlayerCommands {
protected:
    // The base constructor has already built the machines, so every test of this fixture starts
    // with launched sessions. How a departure is treated also depends on the running flag and on
    // whether the game is ending.
    PlayerDepartures() { launch(); }

    // The player leaves the session of each named machine. The machines of this process share
    // one player table, so each starts from the table as it was before the departure.
    void leave(int32_t playerId, std::initializer_list<int> on) {
        // The departing machine is normally left out of the list. After the loop the table is as
        // the last machine in the list left it.
        const game::PlayerSideTable before = game::playerSideTable();
        for (int m : on) {
            game::playerSideTable() = before;
            machines.asMachine(machines[m], [&] {
                machines[m].session.onSessionEvent(net::kEventPlayerLeft, nullptr, 0, playerId);
            });
        }
    }
    // Machine m becomes the host on each named machine's transport.
    void hostMoves(int newHost, std::initializer_list<int> on) {
        for (int m : on) {
            // The new host's slot is looked up on each machine's own transport. The transport's
            // host flag and the host field of the test machine are set together, so that both
            // agree on who the host is.
            net::NetTransport& transport = machines[m].session.getTransport();
            transport.setHostPlayerIndex(transport.slotOfPlayerId(machines[newHost].playerId));
            transport.setHost(m == newHost);
            machines[m].host = m == newHost;
        }
    }
};

TEST_F(PlayerDepartures, AGuestLeavingARunningGameLeavesAComputerSideOnEveryMachine) {
    // Machine 2 is the one leaving and gets no event; machines 0 and 1 each handle the departure
    // themselves.
    leave(kThirdId, {0, 1});
    for (int m : {0, 1}) {
        machines.asMachine(machines[m], [&] {
            EXPECT_EQ(game::playerHeader(2).aiLevel, game::kComputerTakeOverType) << machines[m].name;
            EXPECT_EQ(net::computerSideFlags()[2], 1) << machines[m].name;
            EXPECT_EQ(machines[m].session.sessionSlotCount(), 2);
        });
    }
    // Only the host runs the computer player; the host acts for the side from now on.
    EXPECT_EQ(play.computerPlayers, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(on<bool>(machines.host(), [] { return net::controlsPlayer(2); }));
    EXPECT_FALSE(on<bool>(machines.guest(1), [] { return net::controlsPlayer(2); }));
    // Each machine shows who left on the side's message line (kind 1, 4 time units).
    EXPECT_EQ(play.lines, (std::vector<std::pair<int, int>>{{2, 104}, {2, 104}}));
}

TEST_F(PlayerDepartures, AnOutSideIsAbandonedByTheHostInsteadOfHandedOver) {
    world::UnitStats stats;
    // The unit exists on every machine, so its removal can be checked on the host and on the
    // remaining guest.
    machines.spawnEverywhere(4005, 2, 10, 10, stats);
    for (int m : {0, 1}) machines.asMachine(machines[m], [] { game::sideGameState(2).out = 1; });
    leave(kThirdId, {0, 1});
    // The guest gets the host's removal over the network, so it has to be delivered before the
    // units are checked.
    settle();
    EXPECT_TRUE(play.computerPlayers.empty());
    for (int m : {0, 1}) {
        const world::Unit* unit = machines[m].findUnit(4005);
        // Removal may leave no unit at all or a dead one that is still registered; both count as
        // abandoned.
        EXPECT_TRUE(!unit || unit->isDead()) << machines[m].name;
    }
}

TEST_F(PlayerDepartures, TheHostLeavingBeforePlayAbandonsTheStart) {
    struct Case {
        const char* what;
        uint8_t running, ending;
        bool abandoned;
    };
    // The start is given up when the world is not running yet or the game is already ending. Only
    // in the third case does the host's side live on as a computer side.
    const Case cases[] = {{"world not running", 0, 0, true}, {"game ending", 1, 1, true}, {"in play", 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::worldRunning() = c.running;
        machines.asMachine(machines.guest(1), [&] {
            // The abandoned mark and the type of side 0 are put back for every case, or the result
            // of one would carry into the next.
            net::setStartAbandoned(false);
            game::gameStartProgress().gameEnding = c.ending;
            game::playerHeader(0).aiLevel = 0;
            net::onPlayerDeparted(0, "host");
            EXPECT_EQ(net::startHandshake().startAbandoned != 0, c.abandoned);
            EXPECT_EQ(game::playerHeader(0).aiLevel == game::kComputerTakeOverType, !c.abandoned);
        });
    }
    // The executor's 8 from the host after the launch, before the world runs, does the same.
    game::worldRunning() = 0;
    machines.asMachine(machines.guest(1), [] { net::setStartAbandoned(false); });
    deliver(machines.guest(1), net::kHostChangedCode, {}, kHostId);
    EXPECT_EQ(on<int>(machines.guest(1), [] { return net::startHandshake().startAbandoned; }), 1);
}

TEST_F(PlayerDepartures, ANewHostInPlayClearsStampsEverywhereAndRebasesIdsWithinTheRanges) {
    const world::UnitStats stats;
    world::BuildingStats buildingStats;
    buildingStats.hp = buildingStats.maxHp = 300;
    // The old host's side has handed out ids up to 1995; side 1 up to 2003; side 3 left before.
    machines.spawnEverywhere(1995, 0, 4, 4, stats);
    machines.spawnEverywhere(2003, 1, 8, 8, stats);
    machines.spawnEverywhere(4001, 2, 12, 12, stats);
    machines.spawnEverywhere(6000, 3, 20, 20, stats);
    machines.spawnBuildingEverywhere(6010, 3, rules::makeTypeCode("BHBA"), 24, 24, buildingStats);
    machines.spawnBuildingEverywhere(2001, 1, rules::makeTypeCode("BHBA"), 30, 30, buildingStats);
    // The stamps get a value other than zero on all machines, so that the zeros found later prove
    // that they were cleared.
    for (int m = 0; m < machines.size(); ++m) {
        for (int32_t id : {1995, 2003, 4001}) {
            world::Unit* unit = machines[m].findUnit(id);
            ASSERT_NE(unit, nullptr);
            unit->hpStamp = unit->stepStamp = unit->conditionStamp = 777;
        }
        machines[m].findBuilding(2001)->hpStamp = machines[m].findBuilding(2001)->furtherStamp = 777;
    }
    // The transports learn of the new host before the old one leaves. That way guest 1 already
    // counts as the host when it handles the departure and creates the computer player for side 0.
    hostMoves(1, {1, 2});
    leave(kHostId, {1, 2});
    machines.asMachine(machines.guest(1), [] { net::onBecameHost(); });
    settle();

    for (int m : {1, 2}) {
        SCOPED_TRACE(machines[m].name);
        for (int32_t id : {1995, 2003, 4001}) {
            const world::Unit* unit = machines[m].findUnit(id);
            // The stamps are unsigned and were 777, so their sum is zero only if all three were
            // cleared.
            EXPECT_EQ(unit->hpStamp + unit->stepStamp + unit->conditionStamp, 0u) << id;
        }
        EXPECT_EQ(machines[m].findBuilding(2001)->hpStamp + machines[m].findBuilding(2001)->furtherStamp, 0);
        // The old host's side plays on as a computer side.
        EXPECT_EQ(on<int>(machines[m], [] { return net::computerSideFlags()[0]; }), 1);
    }
    // The new host's ids: 10 past the highest in use, never past the side's range.
    world::ObjectRegistry& registry = machines.guest(1).registry();
    // The unit 2003 is higher than the building 2001, so it decides: 2003 + 10 = 2013.
    EXPECT_EQ(registry.nextId(1), 2013);
    // 1995 + 10 = 2005 would fall among the ids of side 1, so the next id stops at the end of the
    // range. No id is left there, and nextFreeId answers -1.
    EXPECT_EQ(registry.nextId(0), 2000);
    EXPECT_EQ(registry.nextFreeId(0), -1);
    // Side 4 owns no objects, so its count starts 10 past the beginning of its range.
    EXPECT_EQ(registry.nextId(4), 4 * world::kIdsPerSide + 10);
    EXPECT_EQ(play.rebuilds, (std::vector<int>{1}));
    EXPECT_EQ(play.computerPlayers, (std::vector<std::pair<int, int>>{{1, 0}}));
    // The new host alone clears the side that had left: its units are removed through the host,
    // its buildings go to the neutral side on every machine.
    const auto removals = machines.services(machines.guest(1)).sentPayloads(world::kRemoveObjectCode);
    ASSERT_FALSE(removals.empty());
    // The expected request is packed with the game's own function and compared in full: unit 6000
    // of side 3, as a request.
    const auto removal = world::packRemoveObject(6000, 3, world::kRemoveRequest);
    EXPECT_EQ(removals[0], Bytes(removal.begin(), removal.end()));
    // Guest 2 is not the host and must not send the handover, yet the building has changed sides
    // on it too, as the next check shows.
    EXPECT_EQ(sentCount(machines.guest(2), world::kHandBuildingsCommand), 0);
    for (int m : {1, 2}) EXPECT_EQ(machines[m].findBuilding(6010)->side, 6) << machines[m].name;
}

// ---- mine amounts

class MineAmounts : public PlayerCommands {
protected:
    // Side 1 gets five mines, one more than a single command carries, so that sending them takes
    // two turns. Side 2 and the neutral side 6 get one each, and all of them start with 400 left.
    MineAmounts() {
        world::BuildingStats mine;
        mine.hp = mine.maxHp = 300;
        mine.resourceRate[0] = 5;
        mine.resourceLeft[0] = 400;
        for (int32_t id : {2030, 2031, 2032, 2033, 2034}) machines.spawnBuildingEverywhere(id, 1, code, 10, id - 2020, mine);
        machines.spawnBuildingEverywhere(4030, 2, code, 30, 10, mine);
        machines.spawnBuildingEverywhere(12030, 6, code, 40, 10, mine);
    }
    int16_t left(WorldMachine& machine, int32_t id) { return machine.findBuilding(id)->remainingResource(); }
    const rules::TypeCode code = rules::makeTypeCode("BRGM");
};

TEST_F(MineAmounts, OnlyBuildingsOfTheCommandsSideOrTheHostsNeutralOnesAreSet) {
    struct Case {
        const char* what;
        int receiver;
        int32_t sender;
        Bytes payload;
        int32_t id;
        int16_t expected;
    };
    // The machines are not reset between cases, so each one reads a mine that still has its 400 on
    // that receiver. The refused command for the neutral mine has to come before the accepted one
    // for the same reason.
    const Case cases[] = {
        {"a guest's own mine", 0, kGuestId, datakit::mineAmountsPayload(1, {2030, 4030}, {100, 100}), 2030, 100},
        {"another side's mine in the same command", 0, kGuestId, datakit::mineAmountsPayload(1, {2030, 4030}, {100, 100}), 4030, 400},
        {"a neutral mine from a guest", 2, kGuestId, datakit::mineAmountsPayload(1, {12030}, {50}), 12030, 400},
        {"a neutral mine from the host", 2, kHostId, datakit::mineAmountsPayload(0, {12030}, {50}), 12030, 50},
        {"a guest's mine from the host", 2, kHostId, datakit::mineAmountsPayload(0, {2031}, {50}), 2031, 400},
        {"the side's own machine takes nothing", 1, kHostId, datakit::mineAmountsPayload(1, {2032}, {50}), 2032, 400},
        {"side 7", 2, kHostId, datakit::mineAmountsPayload(7, {2033}, {50}), 2033, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deliver(machines[c.receiver], net::kMineAmountsCode, c.payload, c.sender);
        EXPECT_EQ(left(machines[c.receiver], c.id), c.expected);
    }
}

TEST_F(MineAmounts, TheControllerSendsItsMinesFourAtATimeInTurn) {
    // Five mines at four per call give 2030 to 2033, then 2034 alone, and the third call starts
    // again from the first.
    for (int round = 0; round < 3; ++round)
        machines.asMachine(machines.guest(1), [] { net::sendMineAmounts(); });
    const auto sent = machines.services(machines.guest(1)).sentPayloads(net::kMineAmountsCode);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], datakit::mineAmountsPayload(1, {2030, 2031, 2032, 2033}, {400, 400, 400, 400}));
    EXPECT_EQ(sent[1], datakit::mineAmountsPayload(1, {2034}, {400}));
    EXPECT_EQ(sent[2], datakit::mineAmountsPayload(1, {2030, 2031, 2032, 2033}, {400, 400, 400, 400}));
    // The other machines take the amounts the controller sends.
    machines.guest(1).findBuilding(2034)->setRemainingResource(77);
    // The third call ended with 2033, so it is the turn of 2034 and this fourth call carries its
    // new amount. One call more or less above would send the other four mines instead.
    machines.asMachine(machines.guest(1), [] { net::sendMineAmounts(); });
    settle();
    EXPECT_EQ(left(machines.host(), 2034), 77);
    EXPECT_EQ(left(machines.guest(2), 2034), 77);
}

// ---- conversion alerts

// Answers the search for convertible buildings with the host's building and records the radius
// asked for and the announcements.
struct ConversionWatch final : world::BuildingServices {
    // Reports one building whatever the arguments are, so the result does not depend on the
    // radius, which is recorded for the test to check. The id is written only if the caller has
    // room for it.
    int findConvertibleBuildings(int, int, int, int radius, int32_t* ids, int max) override {
        radii.push_back(radius);
        if (max > 0) ids[0] = kTarget;
        return 1;
    }
    bool tileInView(int, int, int) override { return inView; }
    // A home is always reported, at the position the current case has set.
    bool homePosition(int, int& x, int& y) override {
        x = homeX;
        y = homeY;
        return true;
    }
    void announce(int event, int, int) override { events.push_back(event); }
    static constexpr int32_t kTarget = 31;
    std::vector<int> radii;
    std::vector<int> events;
    bool inView = false;
    int homeX = 0, homeY = 0;
};

TEST_F(PlayerCommands, ConversionAlertReachesFartherFromComputerSidesAndNamesHowNearHome) {
    world::BuildingStats stats;
    stats.hp = stats.maxHp = 300;
    // The target belongs to the host's side 0, and the converting building 2040 to side 1. It
    // stands at (30, 10), and the distances to home below are measured from there.
    machines.spawnBuildingEverywhere(ConversionWatch::kTarget, 0, rules::makeTypeCode("BHBA"), 10, 10, stats);
    machines.spawnBuildingEverywhere(2040, 1, rules::makeTypeCode("BHBA"), 30, 10, stats);
    ConversionWatch watch;
    // The global pointer now refers to a local object, so it has to be cleared again before the
    // test returns.
    world::setBuildingServices(&watch);
    struct Case {
        const char* what;
        bool computerSide, inView;
        int homeX;
        int radius;
        std::vector<int> events;
    };
    // Home lies on the same row as the building, so the distance is the difference in x: 30 - 0 =
    // 30 is far, 30 - 11 = 19 is near and 30 - 10 = 20 is far again. A target in view raises no
    // announcement, but the search is still made.
    const Case cases[] = {{"a human side far from home", false, false, 0, 28, {net::kConversionFarEvent}},
                          {"a computer side near home", true, false, 11, 32, {net::kConversionNearHomeEvent}},
                          {"20 tiles from home is not near", false, false, 10, 28, {net::kConversionFarEvent}},
                          {"in view", false, true, 30, 28, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        watch.radii.clear();
        watch.events.clear();
        watch.inView = c.inView;
        watch.homeX = c.homeX;
        watch.homeY = 10;
        // The flag is written for every case, so the computer side of the second does not widen
        // the search from 28 to 32 in those after it.
        machines.asMachine(machines.host(), [&] { net::computerSideFlags()[1] = c.computerSide ? 1 : 0; });
        deliver(machines.host(), net::kConversionAlertCode, datakit::wordPayload(2040), kGuestId);
        // The list has to hold exactly one radius, so a second search for the same alert would
        // fail too.
        EXPECT_EQ(watch.radii, std::vector<int>{c.radius});
        EXPECT_EQ(watch.events, c.events);
    }
    world::setBuildingServices(nullptr);
}

}  // namespace
