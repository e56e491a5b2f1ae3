// The ping service over an injected echo and a manual clock: which address is tried, one result
// per request, the 100 ms collection and the worker only where echo is permitted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/ping_service.h"
#include "platform/clock.h"

namespace {

struct Outcome {
    bool reply;
    uint32_t roundTripMs;
    int32_t user1;
    std::string text;
    bool operator==(const Outcome&) const = default;
};

std::vector<Outcome>& outcomes() {
    static std::vector<Outcome> log;
    return log;
}

void record(bool reply, uint32_t roundTripMs, int32_t user1, int32_t, const char* text) {
    outcomes().push_back({reply, roundTripMs, user1, text});
}

net::PingRequest request(const char* first, const char* second, int32_t user1) {
    net::PingRequest ping;
    std::strncpy(ping.firstAddress, first, sizeof ping.firstAddress - 1);
    std::strncpy(ping.secondAddress, second, sizeof ping.secondAddress - 1);
    ping.callback = &record;
    ping.user1 = user1;
    std::strncpy(ping.userText, "target", sizeof ping.userText - 1);
    return ping;
}

class PingServiceTest : public ::testing::Test {
protected:
    PingServiceTest() {
        platform::setClock(&clock);
        outcomes().clear();
        echo.names["inner.host"] = 0x0A00'0005;
        echo.replies[0x0A00'0005] = 12;
        echo.replies[0x0A00'0007] = 30;
    }
    ~PingServiceTest() override { platform::setClock(nullptr); }

    // Queues, lets the worker take the request and collects.
    std::vector<Outcome> ping(const net::PingRequest& ping) {
        outcomes().clear();
        EXPECT_TRUE(service.queueRequest(ping));
        service.runPingWorkerPass();
        clock.advance(1000);
        service.collectPingResults(clock.milliseconds());
        return outcomes();
    }

    platform::ManualClock clock{1000};
    platform::FakeEchoService echo;
    net::PingService service{echo, false};
};

TEST_F(PingServiceTest, EachRequestEndsInAtMostOneResultFromTheRightAddress) {
    struct Case {
        const char* first;
        const char* second;
        std::vector<uint32_t> echoed;
        std::vector<Outcome> outcomes;
    };
    const std::vector<Case> cases = {
        // The second address is tried first; when it fails the request ends there.
        {"10.0.0.5", "10.0.0.9", {0x0A00'0009}, {{false, 0, 1, "target"}}},
        // The first address fails, the second answers in 30 ms: one result.
        {"10.0.0.9", "10.0.0.7", {0x0A00'0007}, {{true, 30, 1, "target"}}},
        // Never pinged, twice: one result without any echo.
        {"255.255.255.255", "255.255.255.255", {}, {{false, 0, 1, "target"}}},
        // A name that does not resolve counts as no reply.
        {"", "no.such.host", {}, {{false, 0, 1, "target"}}},
    };
    for (const Case& c : cases) {
        echo.echoed.clear();
        EXPECT_EQ(ping(request(c.first, c.second, 1)), c.outcomes) << c.first << " / " << c.second;
        EXPECT_EQ(echo.echoed, c.echoed) << c.first << " / " << c.second;
    }
}

TEST_F(PingServiceTest, ATargetBehindThisMachinesOuterAddressIsTriedOnItsInnerAddressFirst) {
    service.setOwnAddresses("192.168.1.2", "80.1.2.3");
    EXPECT_EQ(ping(request("inner.host", "80.1.2.3", 4)), (std::vector<Outcome>{{true, 12, 4, "target"}}));
    EXPECT_EQ(echo.echoed, std::vector<uint32_t>{0x0A00'0005});
    // A request without a second address (and not behind our address) pings nothing at all.
    echo.echoed.clear();
    EXPECT_TRUE(ping(request("10.0.0.7", "", 5)).empty());
    EXPECT_TRUE(echo.echoed.empty());
}

TEST_F(PingServiceTest, ResultsAreCollectedOldestFirstAtMostEvery100Ms) {
    for (int32_t user = 1; user <= 3; ++user) ASSERT_TRUE(service.queueRequest(request("", "10.0.0.7", user)));
    for (int i = 0; i < 3; ++i) service.runPingWorkerPass();
    const uint32_t now = clock.milliseconds();
    service.collectPingResults(now);
    ASSERT_EQ(outcomes().size(), 3u);
    for (int32_t user = 1; user <= 3; ++user) EXPECT_EQ(outcomes()[static_cast<size_t>(user - 1)].user1, user);
    ASSERT_TRUE(service.queueRequest(request("", "10.0.0.7", 9)));
    service.runPingWorkerPass();
    service.collectPingResults(now + 99);
    EXPECT_EQ(outcomes().size(), 3u) << "within 100 ms of the last collection";
    service.collectPingResults(now + 100);
    EXPECT_EQ(outcomes().size(), 4u);
}

TEST_F(PingServiceTest, FullQueuesRefuseRequestsAndDropResults) {
    for (int i = 0; i < net::kPingSlots; ++i) ASSERT_TRUE(service.queueRequest(request("", "10.0.0.7", i)));
    EXPECT_FALSE(service.queueRequest(request("", "10.0.0.7", 99)));
    for (int i = 0; i < net::kPingSlots; ++i) service.runPingWorkerPass();
    ASSERT_TRUE(service.queueRequest(request("", "10.0.0.7", 100)));
    service.runPingWorkerPass();  // every result slot taken: this outcome is lost
    service.collectPingResults(clock.milliseconds());
    ASSERT_EQ(outcomes().size(), static_cast<size_t>(net::kPingSlots));
    EXPECT_EQ(outcomes().back().user1, net::kPingSlots - 1);
}

TEST(PingServiceWorkerTest, NoWorkerWhereEchoIsNotPermitted) {
    platform::FakeEchoService refused;
    refused.available = false;
    net::PingService service(refused);
    EXPECT_FALSE(service.initialised());
    EXPECT_FALSE(service.workerRunning());
    service.collectPingResults(5000);  // finds nothing, calls nothing
    ASSERT_NE(net::getPingService(), nullptr);
    EXPECT_EQ(net::getPingService(), net::getPingService());
}

}  // namespace
