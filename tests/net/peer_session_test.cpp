// Network sessions over real peers on the in-memory network, on a clock that moves only when a
// machine waits: hosting, enumerating and joining, the slot order (also under reordering, with
// three and four machines), ordering and loss, departures, the host leaving, a ninth joiner, resets
// inside a pump and the lobby's connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "net/net_session.h"
#include "platform/memory_network.h"
#include "session_machines.h"

namespace {

using namespace nettest;

constexpr uint32_t kHostIp = 0x0A00'0001;  // 10.0.0.1

// Time moves when a machine waits; while one machine waits (in a connect), the others are pumped.
class WaitingClock final : public platform::Clock {
public:
    uint32_t milliseconds() override { return base.milliseconds(); }
    // Moves time on, then pumps the other machines once. A pumped machine may sleep as well;
    // inWait makes such an inner sleep only advance the clock, so the pumping never nests.
    void sleep(uint32_t ms) override {
        base.advance(ms);
        if (whileWaiting && !inWait) {
            inWait = true;
            whileWaiting();
            inWait = false;
        }
    }
    platform::WallTime wallTime() override { return {}; }
    platform::ManualClock base{5000};
    std::function<void()> whileWaiting;
    bool inWait = false;
};

class PeerSessionTest : public ::testing::Test {
protected:
    // The seed goes to the network, so a run's losses and reordering can be repeated. The clock is
    // installed here, before any machine exists.
    explicit PeerSessionTest(uint64_t seed = 11) : network(seed) {
        platform::setClock(&clock);
        net::currentExecutor() = nullptr;
        net::sessionServices() = {};
        // The machine that is inside joinSession is left out, because pumping it here would
        // re-enter its session in the middle of the connect. With waiting null, all machines are
        // pumped.
        clock.whileWaiting = [this] {
            for (auto& machine : machines)
                if (machine.get() != waiting) pumpMachine(*machine);
        };
    }
    // The machines are destroyed while the test clock is still installed. The clock is taken out
    // last, before the member it points to goes away.
    ~PeerSessionTest() override {
        machines.clear();
        net::sessionServices() = {};
        net::currentExecutor() = nullptr;
        pumpingMachine() = nullptr;
        platform::setClock(nullptr);
    }

    Machine& add(const std::string& name) {
        const uint32_t ip = kHostIp + static_cast<uint32_t>(machines.size());
        machines.push_back(std::make_unique<Machine>(name));
        Machine& machine = *machines.back();
        // The address is captured by value because the session keeps the factory after add() has
        // returned. It is set before initNetSession.
        machine.session.getTransport().setWireFactory([this, ip] { return network.makeWire(ip); });
        const std::vector<uint8_t> settings = sessionSettings(3, "10.0.0.1");
        machine.session.initNetSession(settings.data(), false);
        machine.session.setLocalPlayerName(name);
        return machine;
    }

    // Advances time in 5 ms steps, pumping every machine, until done() or the step limit.
    template <typename Done>
    bool pumpUntil(Done done, int steps = 2000) {
        // The default limit is 2000 steps of 5 ms, ten seconds of simulated time. The condition is
        // tested after a pump, so at least one step is always taken.
        for (int i = 0; i < steps; ++i) {
            clock.base.advance(5);
            for (auto& machine : machines) pumpMachine(*machine);
            if (done()) return true;
        }
        return false;
    }
    // Runs exactly the given number of steps, since the condition never holds: pump(200) is one
    // simulated second.
    void pump(int steps) {
        pumpUntil([] { return false; }, steps);
    }

    // Hosting alone is not enough: the host's own slot is awaited too, so guests meet a session
    // that already has its first player. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    Machine& hostMachine(uint32_t maxPlayers = 8) {
        Machine& host = add("Host");
        EXPECT_EQ(host.session.hostSession("Skirmish", maxPlayers, &machineExecutor), -1);
        EXPECT_TRUE(pumpUntil([&] { return host.session.sessionSlotCount() == 1; }));
        return host;
    }

    // The callback stays registered after this returns, until stopHostEnumeration. The found list
    // is not cleared, so a second call on the same machine returns after one step.
    void enumerate(Machine& guest) {
        guest.session.enumerateSessions([&guest](const net::FoundSessionInfo& info, bool refresh) {
            guest.found.push_back(info);
            guest.refreshed.push_back(refresh);
        });
        EXPECT_TRUE(pumpUntil([&] { return !guest.found.empty(); }));
    }

    // Enumerates, then joins the session found (a synchronous connect; the others are pumped
    // while the joiner waits). Answers joinSession's result.
    int enumerateAndJoin(Machine& guest) {
        enumerate(guest);
        if (guest.found.empty()) return 0;
        guest.session.stopHostEnumeration();
        // Set only around the blocking call. Left set, it would keep this machine from being
        // pumped while a later one connects.
        waiting = &guest;
        const int result = guest.session.joinSession("", guest.found.back().instance);
        waiting = nullptr;
        return result;
    }

    // Every machine in a session has the same slots, of the given length.
    bool slotsAgree(size_t count) const {
        const std::vector<int32_t> first = machines.front()->slots();
        if (first.size() != count) return false;
        for (const auto& machine : machines)
            if (machine->slots() != first) return false;
        return true;
    }

    // A host and two guests, joined in that order, all agreeing on the slots.
    void threePlayers() {
        hostMachine();
        ASSERT_EQ(enumerateAndJoin(add("Second")), -1);
        ASSERT_EQ(enumerateAndJoin(add("Third")), -1);
        ASSERT_TRUE(pumpUntil([&] { return slotsAgree(3); }));
    }

    WaitingClock clock;
    platform::MemoryNetwork network;
    std::vector<std::unique_ptr<Machine>> machines;
    Machine* waiting = nullptr;
};

TEST_F(PeerSessionTest, ThreePeersHostEnumerateJoinAndShareOneSlotOrder) {
    threePlayers();
    Machine& host = *machines[0];
    Machine& second = *machines[1];
    Machine& third = *machines[2];
    // The machines were added in join order, so this is also the slot order expected on every one
    // of them.
    const std::vector<int32_t> ids = {host.session.localPlayerId(), second.session.localPlayerId(),
                                      third.session.localPlayerId()};
    EXPECT_EQ(host.slots(), ids) << "slots in join order";
    for (int i = 0; i < 3; ++i) {
        const Machine& machine = *machines[static_cast<size_t>(i)];
        EXPECT_EQ(machine.session.localPlayerSlot(), i);
        EXPECT_EQ(machine.session.hostPlayerId(), ids[0]);
        EXPECT_EQ(machine.session.playerNameBySlot(0), "Host");
        EXPECT_EQ(machine.session.playerNameBySlot(2), "Third");
        EXPECT_TRUE(machine.session.sessionStarted());
        for (int32_t id : ids) EXPECT_GT(id, 1) << "player ids are never 0 or 1";
    }
    EXPECT_TRUE(host.session.getTransport().isHost());
    EXPECT_FALSE(second.session.getTransport().isHost());

    // What the front end saw of the session; a second answer refreshes the same entry.
    const net::FoundSessionInfo& info = third.found.front();
    EXPECT_STREQ(info.sessionName, "Skirmish");
    EXPECT_EQ(info.maxPlayers, 8);
    // The third machine saw this answer before joining, when only the host and the second were in
    // the session.
    EXPECT_EQ(info.currentPlayers, 2);
    EXPECT_FALSE(third.refreshed.front());
    enumerate(second);
    // The list still holds what was found while joining, so waiting for three entries makes sure
    // that the host is heard again and the last answer counts as a refresh.
    ASSERT_TRUE(pumpUntil([&] { return second.found.size() >= 3; }));
    EXPECT_TRUE(second.refreshed.back());
    EXPECT_EQ(second.session.foundHost(1), nullptr) << "one entry per session";

    // Every player list came from the host; guests asked for it with their own id.
    for (const Executed& query : host.executedCode(10)) EXPECT_NE(query.sender, 0);
    for (const Executed& list : third.executedCode(net::kPlayerListCode)) EXPECT_EQ(list.sender, ids[0]);
}

// Guests hear of a newcomer from the host before (or, reordered, after) the newcomer's own link
// comes up; whatever the order, every machine ends with the host's ids in the host's order, and
// each player's own command (512, naming its slot) passes the sender check on every machine.
struct SlotOrderCase {
    size_t players;
    uint64_t seed;
};

class SlotOrderTest : public PeerSessionTest, public ::testing::WithParamInterface<SlotOrderCase> {
protected:
    // The parameter is already available during construction, so each case can seed the network
    // before the fixture builds it.
    SlotOrderTest() : PeerSessionTest(GetParam().seed) {}
};

TEST_P(SlotOrderTest, EveryMachineHoldsTheHostsOrderAndAcceptsEveryPlayersCommands) {
    const size_t players = GetParam().players;
    // Set before hosting, so that the joins themselves run under reordering. Delays of 1 to 25 ms
    // span several of the 5 ms steps.
    network.setConditions({.reorderPercent = 30, .minDelayMs = 1, .maxDelayMs = 25});
    hostMachine();
    for (size_t i = 1; i < players; ++i) ASSERT_EQ(enumerateAndJoin(add("Guest" + std::to_string(i))), -1) << i;
    // The slots can agree a moment before every link of the mesh is up (a name comes with its link).
    const auto namesKnown = [&] {
        return std::all_of(machines.begin(), machines.end(), [&](const auto& m) {
            for (size_t slot = 0; slot < players; ++slot)
                if (m->session.playerNameBySlot(static_cast<int>(slot)).empty()) return false;
            return true;
        });
    };
    ASSERT_TRUE(pumpUntil([&] { return slotsAgree(players) && namesKnown(); })) << "slots differ between machines";
    std::vector<int32_t> joinOrder;
    for (const auto& machine : machines) joinOrder.push_back(machine->session.localPlayerId());
    // Every machine already agrees with the first, so comparing the first with the join order
    // settles it for all.
    EXPECT_EQ(machines[0]->slots(), joinOrder);
    for (size_t i = 0; i < players; ++i) {
        const Machine& machine = *machines[i];
        EXPECT_EQ(machine.session.localPlayerSlot(), static_cast<int>(i));
        for (size_t slot = 0; slot < players; ++slot)
            EXPECT_EQ(machine.session.playerNameBySlot(static_cast<int>(slot)), machines[slot]->name) << machine.name;
    }

    for (size_t i = 0; i < players; ++i) {
        Machine& machine = *machines[i];
        // The payload is the sender's own slot as a 16-bit number, low byte first.
        const uint8_t slot[2] = {static_cast<uint8_t>(i), 0};
        asMachine(machine, [&] {
            machine.session.sendCommand(net::kDestinationAll, 512, slot, 2, &machineExecutor, true, 0, 0, false, false);
        });
    }
    // A machine does not execute its own broadcast, so with four machines each one hears three.
    const auto heardFromAll = [&](const Machine& machine) { return machine.executedCode(512).size() == players - 1; };
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(machines.begin(), machines.end(), [&](const auto& m) { return heardFromAll(*m); });
    }));
    for (const auto& machine : machines)
        for (const Executed& ready : machine->executedCode(512))
            EXPECT_TRUE(ready.accepted) << machine->name << " refused slot " << int{ready.payload[0]};

    // A guest's query (code 10) is answered by the host's executor: the list, to the asker alone.
    Machine& asker = *machines.back();
    const auto lists = [](const Machine& machine) { return machine.executedCode(net::kPlayerListCode).size(); };
    pump(200);  // answers to the queries made while joining have all arrived
    const size_t askerLists = lists(asker);
    // Machine 1 is a guest and never the asker, since the asker is the last of at least three. It
    // stands for those who must not receive the answer.
    const size_t otherLists = lists(*machines[1]);
    std::vector<uint8_t> id;
    platform::ByteWriter(id).i32(asker.session.localPlayerId());
    asMachine(asker, [&] {
        asker.session.sendCommand(net::kDestinationAll, net::kPlayerListQueryCode, id.data(), 4, &machineExecutor, true,
                                  0, 0, true, true);
    });
    ASSERT_TRUE(pumpUntil([&] { return lists(asker) == askerLists + 1; }));
    // Twenty steps are 100 ms, four times the longest delay, so a list wrongly sent to the others
    // would have had time to arrive.
    pump(20);
    EXPECT_EQ(lists(*machines[1]), otherLists);
    const Executed answer = asker.executedCode(net::kPlayerListCode).back();
    EXPECT_EQ(answer.sender, joinOrder[0]);
    platform::ByteReader reader(answer.payload.data(), static_cast<uint32_t>(answer.payload.size()));
    // The list starts with the 32-bit ids in slot order.
    for (int32_t expected : joinOrder) EXPECT_EQ(reader.i32(), expected);
}

INSTANTIATE_TEST_SUITE_P(ThreeAndFourMachines, SlotOrderTest,
                         ::testing::Values(SlotOrderCase{3, 11}, SlotOrderCase{3, 12}, SlotOrderCase{3, 13},
                                           SlotOrderCase{4, 11}, SlotOrderCase{4, 12}, SlotOrderCase{4, 13}),
                         [](const ::testing::TestParamInfo<SlotOrderCase>& param) {
                             const SlotOrderCase& c = param.param;
                             // Test names may hold only letters, digits and underscores, so a case
                             // reads like 3MachinesSeed11.
                             return std::to_string(c.players) + "MachinesSeed" + std::to_string(c.seed);
                         });

TEST_F(PeerSessionTest, GuaranteedCommandsArriveInOrderUnderLossAndOnlyOthersAreLost) {
    threePlayers();
    for (auto& machine : machines) machine->session.markGameLaunched();
    // Loss begins only after the three have joined, so the test measures the commands and not the
    // setup.
    network.setConditions({.lossPercent = 25, .reorderPercent = 20, .minDelayMs = 1, .maxDelayMs = 30});
    constexpr uint32_t kCount = 120;
    Machine& second = *machines[1];
    const int32_t sender = second.session.localPlayerId();
    for (uint32_t i = 0; i < kCount; ++i) {
        sendNumbered(second, i, true);             // guaranteed: 0 .. kCount-1
        // Both kinds share one command, and the number tells them apart: guaranteed ones stay
        // below 1000. kCount must therefore not go above 1000.
        sendNumbered(second, 1000 + i, false);     // not guaranteed: 1000 ..
        // Four steps put 20 ms between the pairs, less than the longest delay of 30 ms, so
        // neighbouring packets can overtake each other.
        pump(4);
    }
    auto guaranteed = [&](const Machine& machine) {
        std::vector<uint32_t> numbers;
        for (uint32_t n : numbersFrom(machine, sender))
            if (n < 1000) numbers.push_back(n);
        return numbers;
    };
    // Waits only for the guaranteed numbers, because the others may never arrive.
    ASSERT_TRUE(pumpUntil([&] { return guaranteed(*machines[0]).size() == kCount && guaranteed(*machines[2]).size() == kCount; }));
    EXPECT_GT(network.packetsLost(), 0u);
    for (const Machine* machine : {machines[0].get(), machines[2].get()}) {
        const std::vector<uint32_t> numbers = guaranteed(*machine);
        for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(numbers[i], i) << machine->name << " in order, once each";
        // A set counts each number once, so a repeated delivery cannot hide a lost one.
        std::set<uint32_t> others;
        for (uint32_t n : numbersFrom(*machine, sender))
            if (n >= 1000) others.insert(n);
        EXPECT_LT(others.size(), kCount) << machine->name << ": some unguaranteed commands are lost";
        EXPECT_GT(others.size(), 0u);
    }
    EXPECT_TRUE(numbersFrom(second, sender).empty()) << "nothing is looped back to the sender";
}

TEST_F(PeerSessionTest, ADepartureCompactsTheSlotsEverywhere) {
    // Static because the hook below captures nothing. It is cleared first, since it keeps its
    // contents when the test is run again in the same process.
    static std::vector<std::pair<int, std::string>> departed;
    departed.clear();
    net::sessionServices().onPlayerDeparted = [](int slot, const char* name) { departed.emplace_back(slot, name); };
    threePlayers();
    Machine& host = *machines[0];
    Machine& second = *machines[1];
    Machine& third = *machines[2];
    // The ids are noted before the departure: the third player is expected to move up from slot 2
    // to slot 1.
    const std::vector<int32_t> expected = {host.session.localPlayerId(), third.session.localPlayerId()};
    second.session.requestSessionClose();
    ASSERT_TRUE(pumpUntil([&] { return host.slots() == expected && third.slots() == expected; }));
    EXPECT_EQ(third.session.localPlayerSlot(), 1);
    EXPECT_EQ(host.session.localPlayerSlot(), 0);
    EXPECT_EQ(host.session.sessionPlayerCount(), 2);
    EXPECT_EQ(second.session.sessionPlayerCount(), 0) << "the leaver's transport was reset";
    // The hook is shared by all machines in the process. The host and the third machine each
    // report the leaver once, with the slot held before compaction; the leaver does not report
    // itself.
    const std::vector<std::pair<int, std::string>> both = {{1, "Second"}, {1, "Second"}};
    EXPECT_EQ(departed, both);
}

TEST_F(PeerSessionTest, TheHostLeavingMakesTheSameNewHostEverywhere) {
    // Static for the capture-free hook, and set to zero again for repeated runs.
    static int becameHost = 0;
    becameHost = 0;
    net::sessionServices().onBecameHost = [] { ++becameHost; };
    threePlayers();
    Machine& second = *machines[1];
    Machine& third = *machines[2];
    const int32_t newHost = second.session.localPlayerId();
    machines[0]->session.requestSessionClose();
    // Waits for the new host and the compacted slots together, as both must be settled on both
    // machines before the checks below.
    ASSERT_TRUE(pumpUntil([&] { return second.session.hostPlayerId() == newHost && third.session.hostPlayerId() == newHost &&
                                       second.session.sessionSlotCount() == 2 && third.session.sessionSlotCount() == 2; }));
    EXPECT_TRUE(second.session.getTransport().isHost());
    EXPECT_FALSE(third.session.getTransport().isHost());
    EXPECT_EQ(second.slots(), third.slots());
    EXPECT_EQ(second.slots().front(), newHost);
    // Both remaining machines share this counter, so 1 means that the third did not take over as
    // well.
    EXPECT_EQ(becameHost, 1) << "only the new host takes over";
}

TEST_F(PeerSessionTest, ANinthJoinerIsRefusedWhateverMaximumTheFrontEndAsks) {
    hostMachine(12);  // the tables hold eight: the session is hosted for eight
    // Seven guests and the host fill the eight places.
    for (int i = 1; i < 8; ++i) ASSERT_EQ(enumerateAndJoin(add("Guest" + std::to_string(i))), -1) << i;
    ASSERT_TRUE(pumpUntil([&] { return slotsAgree(8); }));
    EXPECT_EQ(machines[7]->found.back().maxPlayers, 8);
    Machine& ninth = add("Ninth");
    // joinSession answers 0 for a refusal, where success is -1.
    EXPECT_EQ(enumerateAndJoin(ninth), 0) << "refused, and reported as a failure";
    EXPECT_FALSE(ninth.session.sessionStarted());
    // Gives a late effect of the refused join 250 ms to show up in the slots of the others.
    pump(50);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(machines[i]->session.sessionSlotCount(), 8);
}

TEST_F(PeerSessionTest, JoiningASessionThatIsNotInTheListFails) {
    hostMachine();
    Machine& guest = add("Guest");
    // The guest has not enumerated, so its list is empty and no identity can match.
    EXPECT_EQ(guest.session.joinSession("", platform::PeerIdentity{1, 2, 3}), 0);
    EXPECT_FALSE(guest.session.sessionStarted());
}

TEST_F(PeerSessionTest, AResetRequestedInsideAPumpWaitsForTheOuterPump) {
    threePlayers();
    Machine& host = *machines[0];
    // The executor below captures nothing, so it reaches the host and hands back its result
    // through statics.
    static Machine* resetting = nullptr;
    static int nestedPlayers = -1;
    resetting = &host;
    nestedPlayers = -1;
    auto executor = [](const uint8_t* message, uint32_t, int32_t) {
        // Everything but command 311 is ignored, and so is a call after the test has cleared the
        // pointer.
        if (net::commandCode(message) != 311 || !resetting) return;
        resetting->session.scheduleTransportReset();
        resetting->session.pumpSession(&machineExecutor, 1);  // a forced nested pump never resets
        // Taken after the nested pump has returned: 3 means the reset is still pending, 0 would
        // mean that it ran in the middle of the outer pump.
        nestedPlayers = resetting->session.sessionPlayerCount();
    };
    const uint8_t payload[8] = {};
    machines[1]->session.markGameLaunched();
    asMachine(*machines[1], [&] {
        machines[1]->session.sendCommand(host.session.localPlayerId(), 311, payload, 8, &machineExecutor, true, 0, 0, true, false);
    });
    // The host needs the special executor, so pumpUntil cannot be used: it would pump the host in
    // the usual way and take the command. The other machines are pumped by hand, for at most 200
    // steps or one simulated second.
    for (int step = 0; step < 200 && nestedPlayers < 0; ++step) {
        clock.base.advance(5);
        for (size_t i = 1; i < machines.size(); ++i) pumpMachine(*machines[i]);
        asMachine(host, [&] { host.session.pumpSession(executor, 0); });
    }
    EXPECT_EQ(nestedPlayers, 3);
    // The reset was asked for inside the executor and has taken effect by the time the outer pump
    // returned.
    EXPECT_EQ(host.session.sessionPlayerCount(), 0) << "the outer pump reset the transport";
    EXPECT_FALSE(host.session.getTransport().hasReceiveCallback());
    // The host is destroyed with the fixture, so the static must not go on pointing to it.
    resetting = nullptr;
}

TEST_F(PeerSessionTest, ALobbyConnectionHostsAndJoinsWhereTheLobbySays) {
    Machine& host = add("Host");
    net::LobbyConnectionSettings hosting;
    hosting.hosting = true;
    // The name has 32 characters. The record's 32-byte field keeps 31 and a terminator, so the
    // last letter is missing when it is read back below.
    hosting.sessionName = "A lobby session with a long name";
    hosting.instance = {9, 8, 7};
    hosting.playerName = u"Lobby host";
    hosting.deviceAddresses = {{kHostIp, 24000}};
    EXPECT_FALSE(host.session.launchedFromLobby());
    uint8_t record[net::kLobbyRecordBytes] = {};
    // This call answers 0 on success and -1 on failure, while hostSession and joinSession answer
    // -1 on success and 0 on failure.
    EXPECT_EQ(host.session.getLobbyConnectSettings(record), -1) << "no lobby connection";
    host.session.onLobbyMessage(net::LobbyMessage::Connect, 77, &hosting);
    EXPECT_TRUE(host.session.launchedFromLobby());
    EXPECT_EQ(host.session.localPlayerName(), "Lobby host");
    ASSERT_EQ(host.session.getLobbyConnectSettings(record), 0);
    // Reads the record in field order: the name starts at byte 3 and ends at 34, one byte is
    // skipped, and the first byte of the instance is at 36.
    platform::ByteReader reader(record, sizeof record);
    EXPECT_EQ(reader.u16(), 3);
    EXPECT_EQ(reader.u8(), 1);
    EXPECT_EQ(reader.text(32), "A lobby session with a long nam");
    reader.skip(1);
    EXPECT_EQ(reader.u8(), 9);
    EXPECT_EQ(host.session.hostSession("ignored", 8, &machineExecutor), -1);
    // The port comes from the lobby's device address, which shows that hosting used the lobby's
    // settings.
    EXPECT_EQ(host.session.getTransport().hostedPort(), 24000);

    Machine& guest = add("Guest");
    net::LobbyConnectionSettings joining;
    joining.playerName = u"";
    joining.hostAddress = {kHostIp, 24000};
    guest.session.onLobbyMessage(net::LobbyMessage::Connect, 78, &joining);
    EXPECT_EQ(guest.session.localPlayerName(), "???");
    ASSERT_EQ(guest.session.getLobbyConnectSettings(record), 0);
    waiting = &guest;
    // No enumeration and an empty identity: the host's address comes from the lobby message alone.
    EXPECT_EQ(guest.session.joinSession("", {}), -1);
    waiting = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return slotsAgree(2); }));
    EXPECT_EQ(host.session.playerNameBySlot(1), "???");

    // A lobby that names a place where nobody hosts: the connect fails and says so.
    Machine& lost = add("Lost");
    joining.hostAddress = {kHostIp + 40, 24000};
    lost.session.onLobbyMessage(net::LobbyMessage::Connect, 79, &joining);
    ASSERT_EQ(lost.session.getLobbyConnectSettings(record), 0);
    // The others are still pumped during the failing connect, so the running session goes on as
    // usual while this one waits.
    waiting = &lost;
    EXPECT_EQ(lost.session.joinSession("", {}), 0);
    waiting = nullptr;
}

}  // namespace
