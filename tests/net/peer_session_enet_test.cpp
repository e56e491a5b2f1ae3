// Three network sessions over ENet on 127.0.0.1: host on a free port, enumerate by name, join,
// one slot order, guaranteed commands in order with their senders, and the host leaving. A
// joiner's synchronous connect runs on its own thread while this thread pumps the others; every
// wait is bounded by a few seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/net_session.h"
#include "session_machines.h"

namespace {

using namespace nettest;
using SteadyClock = std::chrono::steady_clock;

class PeerSessionEnetTest : public ::testing::Test {
protected:
    // The machines go first and the shared executor and machine pointers are cleared after them,
    // so nothing set while pumping carries over into the next test.
    ~PeerSessionEnetTest() override {
        machines.clear();
        net::currentExecutor() = nullptr;
        pumpingMachine() = nullptr;
    }

    // The host is added while port is still 0 and so gets a free port; guests added later use the
    // port it was given. The returned reference stays valid as more machines are added, because
    // the vector holds pointers.
    Machine& add(const std::string& name, const std::string& hostName = "127.0.0.1") {
        machines.push_back(std::make_unique<Machine>(name));
        Machine& machine = *machines.back();
        const std::vector<uint8_t> settings = sessionSettings(3, hostName);
        machine.session.getTransport().setSessionPort(port);
        machine.session.initNetSession(settings.data(), false);
        machine.session.setLocalPlayerName(name);
        return machine;
    }

    // Pumps every machine but skip, then tests done, for at most five seconds. The skipped machine
    // is one whose session another thread is using.
    template <typename Done>
    bool pumpUntil(Done done, Machine* skip = nullptr) {
        const auto end = SteadyClock::now() + std::chrono::seconds(5);
        while (SteadyClock::now() < end) {
            for (auto& machine : machines)
                if (machine.get() != skip) pumpMachine(*machine);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Answers joinSession's result, -1 on success, or 0 when no session was found in time.
    // Machines that are already in the session must be in the list, since they are pumped to
    // answer both the search and the join.
    int enumerateAndJoin(Machine& guest) {
        guest.session.enumerateSessions([&guest](const net::FoundSessionInfo& info, bool) { guest.found.push_back(info); });
        if (!pumpUntil([&] { return !guest.found.empty(); })) return 0;
        guest.session.stopHostEnumeration();
        // The flag is atomic because this thread polls it while the joiner runs. The plain result
        // is read only after join(), which orders the two threads.
        std::atomic<bool> done{false};
        int result = 0;
        std::thread joiner([&] {
            result = guest.session.joinSession("", guest.found.front().instance);
            done = true;
        });
        // The guest is left out because its session is busy on the joiner thread. If this wait
        // times out, join() below still waits for joinSession to return.
        pumpUntil([&] { return done.load(); }, &guest);
        joiner.join();
        return result;
    }

    // Compares each machine with the first, so both the ids and their order must match.
    bool slotsAgree(size_t count) const {
        for (const auto& machine : machines)
            if (machine->slots().size() != count || machine->slots() != machines.front()->slots()) return false;
        return true;
    }

    uint16_t port = 0;
    std::vector<std::unique_ptr<Machine>> machines;
};

TEST_F(PeerSessionEnetTest, ThreePeersHostEnumerateJoinAgreeAndSurviveTheHostLeaving) {
    Machine& host = add("Host");
    ASSERT_EQ(host.session.hostSession("Loopback", 8, &machineExecutor), -1);
    // Has to be stored before any guest is added, because add() copies the port into the new
    // transport.
    port = host.session.getTransport().hostedPort();
    ASSERT_NE(port, 0);
    ASSERT_EQ(enumerateAndJoin(add("Second")), -1);
    // The third machine gets the host as a name, the second as a number, so both forms are
    // covered.
    ASSERT_EQ(enumerateAndJoin(add("Third", "localhost")), -1);
    ASSERT_TRUE(pumpUntil([&] { return slotsAgree(3); }));
    Machine& second = *machines[1];
    Machine& third = *machines[2];
    EXPECT_STREQ(third.found.front().sessionName, "Loopback");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(machines[static_cast<size_t>(i)]->session.localPlayerSlot(), i);
    EXPECT_EQ(third.session.playerNameBySlot(1), "Second");

    // Guaranteed commands from every machine reach every other, in order, with the sender's id.
    for (auto& machine : machines) machine->session.markGameLaunched();
    constexpr uint32_t kCount = 40;
    // The senders take turns for each number, so commands from all three are under way together
    // and each receiver must keep the three sequences apart.
    for (uint32_t i = 0; i < kCount; ++i)
        for (auto& machine : machines) sendNumbered(*machine, i, true);
    // Six sender and receiver pairs must each reach 40 commands. The wait wants the exact count,
    // so the loop below can index every number without running past the end.
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& receiver : machines)
            for (auto& sender : machines)
                if (receiver != sender && numbersFrom(*receiver, sender->session.localPlayerId()).size() != kCount) return false;
        return true;
    }));
    for (auto& receiver : machines)
        for (auto& sender : machines) {
            if (receiver == sender) continue;
            const std::vector<uint32_t> numbers = numbersFrom(*receiver, sender->session.localPlayerId());
            // With exactly 40 entries, entry i being i rules out gaps, repeats and swaps at once.
            for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(numbers[i], i);
        }

    // The host leaves: both others name the second player host and compact the slots alike.
    const int32_t newHost = second.session.localPlayerId();
    // The leaving host stays in the list, so the next waits go on pumping it and it can act on the
    // request.
    host.session.requestSessionClose();
    ASSERT_TRUE(pumpUntil([&] {
        return second.session.hostPlayerId() == newHost && third.session.hostPlayerId() == newHost &&
               second.slots().size() == 2 && third.slots() == second.slots();
    }));
    EXPECT_TRUE(second.session.getTransport().isHost());
    // The third machine moves from slot 2 to slot 1 when the host's slot is removed.
    EXPECT_EQ(third.session.localPlayerSlot(), 1);
}

}  // namespace
