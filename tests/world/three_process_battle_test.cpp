// A battle of three processes over ENet on loopback: this test hosts (side 0) and starts two
// copies of this program that join as slots 1 and 2 (battle_processes.h). The third side's
// process leaves the game part-way; the host and the other guest play on and end with the same
// world digest.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle_processes.h"
#include "support/temp_folder.h"

namespace {

using battletest::GuestProcess;
using battletest::ProcessMachine;

constexpr int kPlayers = 3;
// The agreed world and the per-side game values (stocks, player types, computer sides, side heroes).
constexpr uint32_t kDigestParts = world::kAgreedDigest | world::kDigestSides;

using ThreeProcessBattle = battletest::ProcessBattleTest;

// The guest half: runs only in the copies the host half starts. Slot 2 leaves at its time.
TEST_F(ThreeProcessBattle, GuestHalf) {
    const battletest::GuestRole role = *battletest::guestRole();
    ProcessMachine guest(role.slot, kDigestParts);
    ASSERT_TRUE(guest.join(role.port, std::chrono::seconds(90)));
    ASSERT_TRUE(
        guest.pumpUntil([&] { return guest.session().sessionSlotCount() == kPlayers; }, std::chrono::seconds(90)));
    if (role.slot == 2) {
        guest.playBattle(testsupport::threeSideBattle(), testsupport::kThirdLeavesAt);
        std::fprintf(stderr, "guest 2: leaves the game\n");
        guest.leave(std::chrono::milliseconds(1500));
        return;
    }
    guest.playBattle(testsupport::threeSideBattle(), testsupport::kBattleLengthMs);
    EXPECT_EQ(guest.session().sessionSlotCount(), kPlayers - 1) << "the third side's departure";
    const bool agreed = guest.agreeOnDigest({0}, std::chrono::seconds(120));
    std::fprintf(stderr, "guest %d: digest %016" PRIx64 ", reports%s, %s\n", role.slot, guest.digest(),
                 guest.reportsText().c_str(), agreed ? "agreed" : "no agreement");
    guest.linger(std::chrono::milliseconds(1500));
    EXPECT_TRUE(agreed);
}

TEST_F(ThreeProcessBattle, AGuestLeavesAndTheOtherTwoEndAlike) {
    testsupport::TempFolder folder;
    ProcessMachine host(0, kDigestParts);
    const uint16_t port = host.host(kPlayers);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<GuestProcess>> guests;
    for (int slot = 1; slot < kPlayers; ++slot) {
        guests.push_back(std::make_unique<GuestProcess>(folder.path(), slot));
        ASSERT_TRUE(guests.back()->start("ThreeProcessBattle.GuestHalf", port, slot, folder.path()));
        // One at a time, so that the slots follow the order of joining.
        ASSERT_TRUE(host.pumpUntil([&] { return host.session().sessionSlotCount() == slot + 1; },
                                   std::chrono::seconds(120)))
            << guests.back()->says();
    }
    const auto says = [&] { return guests[0]->says() + guests[1]->says(); };
    host.playBattle(testsupport::threeSideBattle(), testsupport::kBattleLengthMs);
    EXPECT_EQ(host.session().sessionSlotCount(), kPlayers - 1) << "the third side's departure";
    const bool agreed = host.agreeOnDigest({1}, std::chrono::seconds(120));
    host.linger(std::chrono::milliseconds(500));
    std::printf("host: digest %016" PRIx64 ", reports%s; units alive: side 0 %d, side 1 %d, side 2 %d\n",
                host.digest(), host.reportsText().c_str(), host.field().aliveUnits(0), host.field().aliveUnits(1),
                host.field().aliveUnits(2));
    EXPECT_TRUE(agreed) << says();
    for (auto& guest : guests) {
        const std::optional<int> status = guest->wait(120000);
        ASSERT_TRUE(status.has_value()) << "a guest did not stop: " << says();
        EXPECT_EQ(*status, 0) << says();
    }
}

}  // namespace
