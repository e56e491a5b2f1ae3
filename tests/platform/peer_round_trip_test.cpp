// Two processes over the real ENet peer network on loopback: this test hosts, starts a second
// copy of this program as an echoing guest, sends guaranteed messages one at a time and prints
// the median round trip. Both sides stop by themselves within seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/peer_network.h"
#include "peer_recorder.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Carries the host's port to the guest process, and its presence is what makes the guest test run
// instead of being skipped.
constexpr const char* kPortVariable = "VK_PEER_ECHO_PORT";
// Three bytes long, so it cannot equal a numbered message, which has four.
const std::vector<uint8_t> kBye = {'b', 'y', 'e'};

// The guest half: runs only in the copy started by the host half.
TEST(PeerRoundTripGuest, EchoesGuaranteedMessages) {
    const char* port = std::getenv(kPortVariable);
    if (!port) GTEST_SKIP() << "started only by PeerRoundTrip.MedianOverTwoProcesses";
    peertest::Machine guest(makeEnetWire());
    ASSERT_EQ(guest.peer.connect({kLoopbackIpv4, static_cast<uint16_t>(std::atoi(port))}, peertest::kApplication, true,
                                 3000),
              PeerResult::Ok);
    // Ends the guest even if the host dies without saying goodbye.
    const auto end = Clock::now() + std::chrono::seconds(15);
    size_t echoed = 0;
    while (Clock::now() < end) {
        guest.peer.doWork(10);
        // The list of received messages is not cleared, so the index outlives each pass and every
        // message is echoed once, in order of arrival.
        for (; echoed < guest.events.received.size(); ++echoed) {
            const auto& [sender, bytes] = guest.events.received[echoed];
            if (bytes == kBye) return;
            guest.peer.sendTo(sender, bytes, kPeerSendGuaranteed);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

TEST(PeerRoundTrip, MedianOverTwoProcesses) {
    peertest::Machine host(makeEnetWire());
    // Port 0 lets the system pick a free port, which sessionPort then reports for the guest.
    ASSERT_EQ(host.peer.host({peertest::kApplication, 2, "Round trip", 0}), PeerResult::Ok);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The variable is set for the child alone, and the filter restricts it to the guest test, so
    // the copy does not start further copies. The trailing & lets system return at once; its 0
    // therefore does not show that the guest has connected, which the wait for two players does.
    const std::string command = std::string(kPortVariable) + "=" + std::to_string(host.peer.sessionPort()) + " '" +
                                program + "' --gtest_filter=PeerRoundTripGuest.EchoesGuaranteedMessages >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // Works the host before testing the condition, and gives false when the limit passes.
    const auto pumpUntil = [&](auto done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            host.peer.doWork(10);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return host.peer.players().size() == 2; }, std::chrono::seconds(10)));
    const PeerPlayerId guest = host.peer.players()[1];

    constexpr uint32_t kRounds = 200;
    std::vector<double> millis;
    for (uint32_t i = 0; i < kRounds; ++i) {
        const std::vector<uint8_t> message = peertest::numbered(i);
        // With one message under way at a time, growth past this count means its echo has arrived,
        // and back() is that echo.
        const size_t before = host.events.received.size();
        const auto start = Clock::now();
        ASSERT_EQ(host.peer.sendTo(guest, message, kPeerSendGuaranteed), PeerResult::Ok);
        ASSERT_TRUE(pumpUntil([&] { return host.events.received.size() > before; }, std::chrono::seconds(2)));
        // The time includes the waits inside pumpUntil and the guest's own pauses, not just the
        // network.
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        EXPECT_EQ(host.events.received.back().first, guest);
        EXPECT_EQ(host.events.received.back().second, message);
    }
    host.peer.sendTo(guest, kBye, kPeerSendGuaranteed);
    // Keeps the host working so the goodbye can go out and the guest can leave. The result is
    // ignored, since the measurements are already complete.
    pumpUntil([&] { return host.peer.players().size() == 1; }, std::chrono::seconds(2));
    // Puts at index 100 the value a full sort would put there, the upper of the two middle ones
    // among 200; the rest stays unsorted.
    std::nth_element(millis.begin(), millis.begin() + kRounds / 2, millis.end());
    std::printf("peer round trip over ENet on loopback: median %.3f ms over %u guaranteed messages\n",
                millis[kRounds / 2], kRounds);
}

}  // namespace
