// Two processes exchange guaranteed game commands through the network session and transport
// over ENet on loopback: this test hosts, starts a second copy of this program that joins and
// echoes every command 310 back to its sender, and prints the median round trip. Both sides stop
// by themselves within seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "net/net_session.h"
#include "session_machines.h"

namespace {

using namespace nettest;
using SteadyClock = std::chrono::steady_clock;

// Measures the delay by letting two gtest cases play the two ends, each in its own process. The
// host case opens a session, passes its port to the child through an environment variable and
// waits for the second slot to fill. Each side sees incoming commands in its machine's executed
// log, which grows while pumpUntil pumps the session. The host sends one numbered command at a
// time and waits for its echo, then says goodbye with code 311.
constexpr const char* kPortVariable = "VK_SESSION_ECHO_PORT";
constexpr uint16_t kByeCode = 311;

// Pumps first and tests afterwards, so done sees what the latest pump delivered. It may run many
// times and may itself send. The 50 microsecond sleep between pumps is part of the measured times.
template <typename Done>
bool pumpUntil(Machine& machine, Done done, std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    while (SteadyClock::now() < end) {
        pumpMachine(machine);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

void sendTo(Machine& machine, int32_t destination, uint16_t code, const std::vector<uint8_t>& payload) {
    // Sending as this machine directs anything the executor runs during the call to this machine's
    // log.
    asMachine(machine, [&] {
        machine.session.sendCommand(destination, code, payload.data(), static_cast<uint32_t>(payload.size()),
                                    &machineExecutor, true, 0, 0, true, false);
    });
}

// The guest half: runs only in the copy started by the host half.
TEST(SessionRoundTripGuest, EchoesGameCommands) {
    // An ordinary run of the whole test program has no such variable, so this half skips itself
    // there.
    const char* port = std::getenv(kPortVariable);
    if (!port) GTEST_SKIP() << "started only by SessionRoundTrip.MedianOverTwoProcesses";
    Machine guest("Echo");
    const std::vector<uint8_t> settings = sessionSettings(3, "127.0.0.1");
    guest.session.getTransport().setSessionPort(static_cast<uint16_t>(std::atoi(port)));
    guest.session.initNetSession(settings.data(), false);
    guest.session.setLocalPlayerName("Echo");
    guest.session.enumerateSessions([&](const net::FoundSessionInfo& info, bool) { guest.found.push_back(info); });
    ASSERT_TRUE(pumpUntil(guest, [&] { return !guest.found.empty(); }, std::chrono::seconds(5)));
    guest.session.stopHostEnumeration();
    ASSERT_EQ(guest.session.joinSession("", guest.found.front().instance), -1);
    // Lives outside the lambda so that the position in the log survives from one pump to the next
    // and no command is echoed twice.
    size_t echoed = 0;
    pumpUntil(guest, [&] {
        for (; echoed < guest.executed.size(); ++echoed) {
            const Executed& command = guest.executed[echoed];
            if (command.code == kByeCode) return true;
            // Passing over the guest's own id keeps an echo that landed in its own log from being
            // echoed again without end.
            if (command.code == 310 && command.sender != guest.session.localPlayerId()) {
                sendTo(guest, command.sender, 310, command.payload);
            }
        }
        return false;
    }, std::chrono::seconds(20));
}

TEST(SessionRoundTrip, MedianOverTwoProcesses) {
    Machine host("Host");
    const std::vector<uint8_t> settings = sessionSettings(3, "");
    // Port 0 leaves the choice of a free port to the system, so the real number can be read only
    // after hosting.
    host.session.getTransport().setSessionPort(0);
    host.session.initNetSession(settings.data(), false);
    host.session.setLocalPlayerName("Host");
    ASSERT_EQ(host.session.hostSession("Round trip", 2, &machineExecutor), -1);
    const uint16_t port = host.session.getTransport().hostedPort();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The assignment in front sets the variable for the child alone. The trailing ampersand makes
    // the shell return at once; the host must be free to pump while the guest joins.
    const std::string command = std::string(kPortVariable) + "=" + std::to_string(port) + " '" + program +
                                "' --gtest_filter=SessionRoundTripGuest.EchoesGameCommands >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The shell's status does not tell whether the guest came up, so a failed start shows here as
    // a timeout.
    ASSERT_TRUE(pumpUntil(host, [&] { return host.session.sessionSlotCount() == 2; }, std::chrono::seconds(10)));
    const int32_t guest = host.session.playerIdBySlot(1);

    constexpr uint32_t kRounds = 200;
    std::vector<double> millis;
    for (uint32_t i = 0; i < kRounds; ++i) {
        // The round number makes each payload distinct, so a stale echo would not match: round 199
        // sends C7 00 00 00 AB.
        const std::vector<uint8_t> payload = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0, 0xAB};
        // Counted before sending, so that one more 310 in the log marks the reply.
        const size_t before = host.executedCode(310).size();
        const auto start = SteadyClock::now();
        sendTo(host, guest, 310, payload);
        ASSERT_TRUE(pumpUntil(host, [&] { return host.executedCode(310).size() > before; }, std::chrono::seconds(2)));
        millis.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        const Executed reply = host.executedCode(310).back();
        EXPECT_EQ(reply.sender, guest);
        EXPECT_EQ(reply.payload, payload);
    }
    sendTo(host, guest, kByeCode, std::vector<uint8_t>(8, 0));
    // Pumping goes on until the guest's slot is gone; the result is ignored, so a slow departure
    // does not fail the test.
    pumpUntil(host, [&] { return host.session.sessionSlotCount() == 1; }, std::chrono::seconds(2));
    // Puts the value of sorted index 100 in its place without a full sort; for 200 rounds that is
    // the upper of the two middle values.
    std::nth_element(millis.begin(), millis.begin() + kRounds / 2, millis.end());
    std::printf("game-command round trip through the session over ENet on loopback: median %.3f ms over %u commands\n",
                millis[kRounds / 2], kRounds);
}

}  // namespace
