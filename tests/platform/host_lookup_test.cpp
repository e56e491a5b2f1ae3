// Name look-up and ICMP echo: the system's on loopback, and the fake that tests install.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/host_lookup.h"

namespace {

using namespace platform;

TEST(HostLookupTest, NamesResolveToIpv4) {
    EXPECT_EQ(lookupIpv4("127.0.0.1"), 0x7F00'0001u);
    const std::optional<uint32_t> local = lookupIpv4("localhost");
    ASSERT_TRUE(local);
    EXPECT_EQ(*local >> 24, 127u);
    EXPECT_FALSE(lookupIpv4(""));
    // The explicit length of 3 keeps the null byte inside the string; built from the literal alone
    // it would stop at "a" and test an ordinary name.
    EXPECT_FALSE(lookupIpv4(std::string("a\0b", 3)));
    EXPECT_EQ(ipv4Text(0xC0A8'0102), "192.168.1.2");
}

TEST(HostLookupTest, SystemEchoAnswersOnLoopbackOrReportsNotInitialised) {
    EchoService& echo = echoService();
    const EchoOutcome outcome = echo.echo(0x7F00'0001, 1000);
    if (!echo.initialised()) {
        EXPECT_FALSE(outcome.reply);  // not permitted here: nothing is sent
        EXPECT_EQ(outcome.roundTripMs, 0u);
        return;
    }
    EXPECT_TRUE(outcome.reply);
    EXPECT_LT(outcome.roundTripMs, 1000u);
}

TEST(HostLookupTest, EchoRequestsLeaveWithTheLargestTimeToLive) {
    EXPECT_EQ(echoSocketTimeToLive(false), 255);
    if (const std::optional<int> icmp = echoSocketTimeToLive(true)) {
        EXPECT_EQ(*icmp, 255);  // where the system permits echo
    }
}

TEST(HostLookupTest, FakeEchoAnswersFromItsTablesOnTheProcessClock) {
    ManualClock clock(100);
    // The clock and the echo service are installed by address and both are locals here, so the
    // null calls at the end must run before they go out of scope.
    setClock(&clock);
    FakeEchoService fake;
    fake.names["far.example"] = 0x0A00'0005;
    fake.replies[0x0A00'0005] = 30;
    setEchoService(&fake);
    EchoService& echo = echoService();
    EXPECT_EQ(echo.lookup("far.example"), 0x0A00'0005u);
    EXPECT_EQ(echo.lookup("10.0.0.6"), 0x0A00'0006u);
    EXPECT_FALSE(echo.lookup("nowhere"));
    const EchoOutcome answered = echo.echo(0x0A00'0005, 2000);
    EXPECT_TRUE(answered.reply);
    EXPECT_EQ(answered.roundTripMs, 30u);
    // The fake moves the manual clock by the round trip instead of sleeping: 100 + 30 = 130. The
    // silent address below adds its full 2000, giving 2130.
    EXPECT_EQ(clock.milliseconds(), 130u);
    const EchoOutcome silent = echo.echo(0x0A00'0006, 2000);
    EXPECT_FALSE(silent.reply);
    EXPECT_EQ(clock.milliseconds(), 2130u);  // waited the whole time-out
    fake.available = false;
    EXPECT_FALSE(echo.initialised());
    // Both echoes are recorded, the answered one and the silent one.
    EXPECT_EQ(fake.echoed.size(), 2u);
    setEchoService(nullptr);
    setClock(nullptr);
}

}  // namespace
