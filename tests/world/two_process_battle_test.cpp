// The demo battle played by two processes over ENet on loopback: this test hosts (side 0) and
// starts a second copy of this program that joins and plays side 1 (battle_processes.h). Both
// end with the same world digest and stop by themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "battle_processes.h"
#include "support/temp_folder.h"

namespace {

using battletest::GuestProcess;
using battletest::ProcessMachine;

using TwoProcessBattle = battletest::ProcessBattleTest;

// The guest half: runs only in the copy the host half starts.
TEST_F(TwoProcessBattle, GuestHalf) {
    const battletest::GuestRole role = *battletest::guestRole();
    ProcessMachine guest(1);
    ASSERT_TRUE(guest.join(role.port, std::chrono::seconds(90)));
    ASSERT_TRUE(guest.awaitLaunch(2, std::chrono::seconds(120)));
    guest.playBattle(testsupport::demoBattle(), testsupport::kBattleLengthMs);
    const bool agreed = guest.agreeOnDigest({0}, std::chrono::seconds(120));
    std::fprintf(stderr, "guest: digest %016" PRIx64 ", reports%s, %s\n", guest.digest(), guest.reportsText().c_str(),
                 agreed ? "agreed" : "no agreement");
    guest.linger(std::chrono::milliseconds(1500));
    EXPECT_TRUE(agreed);
}

TEST_F(TwoProcessBattle, BothWorldsEndAlike) {
    testsupport::TempFolder folder;
    ProcessMachine host(0);
    const uint16_t port = host.host(2);
    ASSERT_NE(port, 0);
    GuestProcess guest(folder.path(), 1);
    ASSERT_TRUE(guest.start("TwoProcessBattle.GuestHalf", port, 1, folder.path()));
    ASSERT_TRUE(host.pumpUntil([&] { return guest.joined() && host.session().sessionSlotCount() == 2; },
                               std::chrono::seconds(120)))
        << guest.says();
    ASSERT_TRUE(host.launch(2, std::chrono::seconds(120))) << guest.says();
    host.playBattle(testsupport::demoBattle(), testsupport::kBattleLengthMs);
    const bool agreed = host.agreeOnDigest({1}, std::chrono::seconds(120));
    host.linger(std::chrono::milliseconds(500));
    const std::optional<int> status = guest.wait(120000);
    std::printf("host: digest %016" PRIx64 ", reports%s; side 0 has %d units, side 1 %d\n", host.digest(),
                host.reportsText().c_str(), host.field().aliveUnits(0), host.field().aliveUnits(1));
    EXPECT_TRUE(agreed) << guest.says();
    ASSERT_TRUE(status.has_value()) << "the guest did not stop: " << guest.says();
    EXPECT_EQ(*status, 0) << guest.says();
    // The processes run at their own pace, so how the fight goes differs from run to run; that
    // somebody fell does not.
    EXPECT_LT(host.field().aliveUnits(0) + host.field().aliveUnits(1), testsupport::kDemoBattleUnits) << "nobody died";
}

}  // namespace
