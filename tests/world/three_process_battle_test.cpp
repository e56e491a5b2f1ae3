// Games of three processes over ENet on loopback: this test hosts (side 0) and starts two copies
// of this program that join as slots 1 and 2 (battle_processes.h).
//
// The battle: the start handshake starts play everywhere; the host lays an item pile and fills
// it, the first guest asks the host for a pile of its own, a trigger of the host asks the first
// guest's player to confirm a message (459) and the answer (460), sent when the message arrives,
// runs the trigger's call on every machine, the first guest's archer becomes a footman (its
// request numbered and sent on by the host), and the host's trigger gives the first guest's side
// resources. The third side's
// process leaves part-way: its side plays on as a computer side on both others, and the host and
// the first guest end with the same world digest, the per-side game values included.
//
// The host leaving during the handshake: both guests abandon the half-started game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle_processes.h"
#include "datakit/item_command_writer.h"
#include "net/ability_commands.h"
#include "net/item_records.h"
#include "net/player_commands.h"
#include "net/start_handshake.h"
#include "net/trigger_action_commands.h"
#include "rules/costs.h"
#include "rules/item_table.h"
#include "rules/type_code.h"
#include "support/temp_folder.h"
#include "world/feature.h"
#include "world/figures/figure_services.h"
#include "world/movement_grid.h"

namespace {

using battletest::GuestProcess;
using battletest::ProcessMachine;
using testsupport::BattleWorld;

constexpr int kPlayers = 3;
// The agreed world and the per-side game values (stocks, player types, computer sides, side
// heroes, the item bookkeeping).
constexpr uint32_t kDigestParts = world::kAgreedDigest | world::kDigestSides;
constexpr const char* kHostLeavesVariable = "VK_BATTLE_HOST_LEAVES";
constexpr auto kStartLimit = std::chrono::seconds(120);
constexpr int32_t kTriggerIndex = 3;
constexpr int32_t kActionSlot = 1;
constexpr int kHostPileX = 10, kHostPileY = 4;
constexpr int32_t kMorphedArcherId = 2012;

// Item piles have figures only where a view exists.
class ItemView : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
};

void send(uint16_t code, const std::vector<uint8_t>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

int32_t pileAt(BattleWorld& field, int x, int y) {
    const world::GridCell* cell = field.world().grid().cellAt(x, y, 0);
    return cell && cell->groundItem ? cell->groundItem->id : -1;
}

testsupport::BattleScript threeProcessBattle(ProcessMachine& machine) {
    testsupport::BattleScript script = testsupport::threeSideBattle();
    script.push_back({1500, 0, "the host lays an item pile and fills two of its slots", [](BattleWorld& field) {
                          send(net::kItemPileCode, datakit::itemPilePayload(kHostPileX, kHostPileY, -1, false, 0, 0));
                          const int32_t pile = pileAt(field, kHostPileX, kHostPileY);
                          send(net::kItemFromTableCode, datakit::itemFromTablePayload(1, 1, pile, -1, 0, 1));
                          send(net::kItemFromTableCode, datakit::itemFromTablePayload(9, 1, pile, -1, 1, 2));
                      }});
    script.push_back({2000, 1, "the first guest asks the host for an item pile", [](BattleWorld&) {
                          send(net::kItemPileCode, datakit::itemPilePayload(20, 4, -1, false, 0, 1));
                      }});
    script.push_back({2500, 0, "a trigger asks the first guest's player to confirm a message", [](BattleWorld&) {
                          net::MessageWindowCommand window;
                          window.confirm = 1;
                          window.actionSlot = kActionSlot;
                          window.triggerIndex = kTriggerIndex;
                          window.side = 1;
                          const char name[] = "Intro";
                          std::copy(name, name + sizeof name, window.name.begin());
                          net::sendMessageWindow(window);
                      }});
    script.push_back({100, 1, "the first guest's player confirms the message when it arrives", [&machine](BattleWorld&) {
                          machine.play().confirming = true;
                      }});
    script.push_back({5500, 1, "the first guest's archer becomes a footman through the host", [](BattleWorld& field) {
                          // The side pays the footman's price: the host refuses a free morph.
                          rules::CostRecord price;
                          rules::CostQuery query;
                          query.code = rules::makeTypeCode("ADFM");
                          query.player = 1;
                          query.record = &price;
                          if (!rules::typeCost(query)) return;
                          if (const world::Unit* archer = field.unit(kMorphedArcherId); archer && !archer->isDead())
                              net::sendMorphUnit(*archer, rules::makeTypeCode("ADFM"), price.costs, false);
                      }});
    script.push_back({6000, 0, "a trigger gives the first guest's side resources", [](BattleWorld&) {
                          net::ResourceAmounts gift;
                          gift.side = 1;
                          gift.amounts[0] = 100;
                          gift.amounts[3] = 25;
                          send(net::kAddResourcesCode, net::packResourceAmounts(gift));
                      }});
    std::stable_sort(script.begin(), script.end(),
                     [](const testsupport::BattleStep& a, const testsupport::BattleStep& b) { return a.at < b.at; });
    return script;
}

class ThreeProcessBattle : public battletest::ProcessBattleTest {
protected:
    void SetUp() override {
        ProcessBattleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        world::setFigureServices(&view_);
        ASSERT_TRUE(rules::itemTable().loadItems());
    }
    void TearDown() override {
        if (!IsSkipped()) {
            rules::itemTable().clearItemTable();
            world::setFigureServices(nullptr);
        }
        ProcessBattleTest::TearDown();
    }

    ItemView view_;
};

// The guest half: runs only in the copies the host half starts. Slot 2 leaves at its time; with
// the host-leaves variable set, the host leaves before play starts.
TEST_F(ThreeProcessBattle, GuestHalf) {
    const battletest::GuestRole role = *battletest::guestRole();
    ProcessMachine guest(role.slot, kDigestParts);
    ASSERT_TRUE(guest.join(role.port, std::chrono::seconds(90)));
    ASSERT_TRUE(guest.awaitLaunch(kPlayers, std::chrono::seconds(120))) << "no launch: " << guest.handshakeText();
    const bool started = guest.startGame(kPlayers, kStartLimit);
    if (std::getenv(kHostLeavesVariable)) {
        EXPECT_FALSE(started);
        EXPECT_TRUE(net::startHandshake().abandoned);
        EXPECT_EQ(world::currentWorld(), nullptr) << "the half-started game was torn down";
        std::fprintf(stderr, "guest %d: %s\n", role.slot,
                     net::startHandshake().abandoned ? "the start was abandoned" : "no abandon");
        return;
    }
    ASSERT_TRUE(started) << "the handshake did not start play: " << guest.handshakeText();
    const testsupport::BattleScript script = threeProcessBattle(guest);
    if (role.slot == 2) {
        guest.playBattle(script, testsupport::kThirdLeavesAt);
        std::fprintf(stderr, "guest 2: leaves the game\n");
        guest.leave(std::chrono::milliseconds(1500));
        return;
    }
    guest.playBattle(script, testsupport::kBattleLengthMs);
    EXPECT_EQ(guest.session().sessionSlotCount(), kPlayers - 1) << "the third side's departure";
    EXPECT_EQ(game::playerHeader(2).aiLevel, game::kComputerTakeOverType);
    EXPECT_EQ(net::computerSideFlags()[2], 1);
    EXPECT_EQ(guest.play().windows, (std::vector<std::pair<int32_t, int32_t>>{{kTriggerIndex, kActionSlot}}));
    EXPECT_EQ(guest.play().calls, (std::vector<std::pair<int32_t, int32_t>>{{kTriggerIndex, kActionSlot}}));
    EXPECT_TRUE(guest.play().computers.empty()) << "the computer player runs on the host";
    const bool agreed = guest.agreeOnDigest({0}, std::chrono::seconds(120));
    std::fprintf(stderr, "guest %d: digest %016" PRIx64 ", reports%s, %s\n", role.slot, guest.digest(),
                 guest.reportsText().c_str(), agreed ? "agreed" : "no agreement");
    guest.linger(std::chrono::milliseconds(1500));
    EXPECT_TRUE(agreed);
}

// Starts the two guests, one at a time, so that the slots follow the order of joining.
::testing::AssertionResult startGuests(ProcessMachine& host, uint16_t port, const std::string& folder,
                                       std::vector<std::unique_ptr<GuestProcess>>& guests,
                                       const std::map<std::string, std::string>& more = {}) {
    for (int slot = 1; slot < kPlayers; ++slot) {
        guests.push_back(std::make_unique<GuestProcess>(folder, slot));
        if (!guests.back()->start("ThreeProcessBattle.GuestHalf", port, slot, folder, more))
            return ::testing::AssertionFailure() << "guest " << slot << " did not start";
        GuestProcess& guest = *guests.back();
        if (!host.pumpUntil([&] { return guest.joined() && host.session().sessionSlotCount() == slot + 1; },
                            std::chrono::seconds(120)))
            return ::testing::AssertionFailure() << "guest " << slot << " did not join: " << guests.back()->says();
    }
    return ::testing::AssertionSuccess();
}

std::string allSay(const std::vector<std::unique_ptr<GuestProcess>>& guests) {
    std::string text;
    for (const auto& guest : guests) text += guest->says();
    return text;
}

void expectCleanExits(std::vector<std::unique_ptr<GuestProcess>>& guests) {
    for (auto& guest : guests) {
        const std::optional<int> status = guest->wait(120000);
        ASSERT_TRUE(status.has_value()) << "a guest did not stop: " << allSay(guests);
        EXPECT_EQ(*status, 0) << allSay(guests);
    }
}

TEST_F(ThreeProcessBattle, AGuestLeavesAndTheOtherTwoEndAlike) {
    testsupport::TempFolder folder;
    ProcessMachine host(0, kDigestParts);
    const uint16_t port = host.host(kPlayers);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<GuestProcess>> guests;
    ASSERT_TRUE(startGuests(host, port, folder.path(), guests));
    ASSERT_TRUE(host.launch(kPlayers, std::chrono::seconds(120))) << allSay(guests);
    ASSERT_TRUE(host.startGame(kPlayers, kStartLimit)) << host.handshakeText() << "\n" << allSay(guests);
    host.playBattle(threeProcessBattle(host), testsupport::kBattleLengthMs);
    EXPECT_EQ(host.session().sessionSlotCount(), kPlayers - 1) << "the third side's departure";
    EXPECT_EQ(game::playerHeader(2).aiLevel, game::kComputerTakeOverType);
    EXPECT_EQ(host.play().computers, std::vector<int>{2}) << "the host runs the departed side";
    // A loaded machine may answer the message late.
    host.pumpUntil([&] { return !host.play().calls.empty(); }, std::chrono::seconds(60));
    EXPECT_EQ(host.play().calls, (std::vector<std::pair<int32_t, int32_t>>{{kTriggerIndex, kActionSlot}}));
    EXPECT_GE(host.world().itemPiles().pileCount, 2) << "the host's pile and the one it made for the guest";
    const bool agreed = host.agreeOnDigest({1}, std::chrono::seconds(120));
    host.linger(std::chrono::milliseconds(500));
    std::printf("host: digest %016" PRIx64 ", reports%s; units alive: side 0 %d, side 1 %d, side 2 %d\n",
                host.digest(), host.reportsText().c_str(), host.field().aliveUnits(0), host.field().aliveUnits(1),
                host.field().aliveUnits(2));
    EXPECT_TRUE(agreed) << allSay(guests);
    expectCleanExits(guests);
}

TEST_F(ThreeProcessBattle, TheHostLeavingDuringTheHandshakeAbandonsTheStartOnBothGuests) {
    testsupport::TempFolder folder;
    ProcessMachine host(0, kDigestParts);
    const uint16_t port = host.host(kPlayers);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<GuestProcess>> guests;
    ASSERT_TRUE(startGuests(host, port, folder.path(), guests, {{kHostLeavesVariable, "1"}}));
    ASSERT_TRUE(host.launch(kPlayers, std::chrono::seconds(120))) << allSay(guests);
    // The host's own world never gets built: once both guests have loaded, it leaves.
    host.session().markGameLaunched();
    ASSERT_TRUE(host.pumpUntil([] { return net::startHandshake().loaded[1] && net::startHandshake().loaded[2]; },
                               kStartLimit))
        << allSay(guests);
    host.leave(std::chrono::milliseconds(1000));
    expectCleanExits(guests);
    const std::string said = allSay(guests);
    EXPECT_NE(said.find("guest 1: the start was abandoned"), std::string::npos) << said;
    EXPECT_NE(said.find("guest 2: the start was abandoned"), std::string::npos) << said;
}

}  // namespace
