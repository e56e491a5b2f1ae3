/*
 * Exercises the resource rules against a scripted clock and income source. Rule calls change the
 * stock in the game's player arrays and queue statistics, which reach the fake as commands that
 * the tests decode and feed back to the handler. Time moves only where a test sets realNow or
 * passes a tick time, so payments and sends can be predicted to the unit. The player headers,
 * totals and pending records live outside the fixture, so SetUp resets them before a test body
 * runs.
 */
#include "fake_rule_services.h"
#include "game/game_setup.h"
#include "rules/game_statistics.h"
#include "rules/resources.h"

#include <gtest/gtest.h>

namespace {

class ResourcesTest : public rulestest::RuleServicesTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the IncomeFake installed after it is the one the rules
        // call.
        RuleServicesTest::SetUp();
        rules::setRuleServices(&fake);
        rules::resetGameStatistics();
        rules::resetPendingStatistics(false);
        for (int p = 0; p < 7; ++p) {
            rules::playerResourceTotals(p) = rules::PlayerResourceTotals{};
            game::playerHeader(p).active = 1;  // every side takes part
        }
        fake.realNow = 1000;
    }
    void TearDown() override {
        // The headers are global and would otherwise stay active for whichever test runs next.
        for (int p = 0; p < 7; ++p) game::playerHeader(p).active = 0;
        RuleServicesTest::TearDown();
    }
    // The pending records that went out as command 598.
    std::vector<rules::ResourceStatRecord> sentStatistics() {
        // Decodes from the whole command list without clearing it, so a second call also returns
        // the records already seen.
        std::vector<rules::ResourceStatRecord> sent;
        for (const auto& [code, payload] : fake.commands) {
            if (code != rules::kResourceStatCommand) continue;
            EXPECT_EQ(payload.size(), static_cast<size_t>(rules::kResourceStatRecordSize));
            platform::ByteReader in(payload);
            rules::ResourceStatRecord record;
            EXPECT_TRUE(rules::readResourceStatRecord(in, record));
            sent.push_back(record);
        }
        return sent;
    }
    struct IncomeFake : rulestest::FakeRuleServices {
        uint32_t realTime() override { return realNow; }
        // Player 0 gets the amounts a test chose; the others get a flat 3 of each resource.
        void sideIncome(int player, int32_t income[4], int32_t limits[4]) override {
            for (int r = 0; r < 4; ++r) {
                income[r] = player == 0 ? localIncome[r] : 3;
                limits[r] = 1000;
            }
        }
        uint32_t realNow = 0;
        int32_t localIncome[4] = {};
    };
    IncomeFake fake;
};

TEST_F(ResourcesTest, GainsStopAtTheLimitAndSpendingAtZero) {
    int16_t* stock = game::playerResources(0);
    // 990 + 30 would be 1020, so the stock stops at 1000 and only the 10 really gained count as
    // gathered. Spending 50 from 30 likewise records 30.
    stock[0] = 990;
    stock[2] = 30;
    const int16_t gain[4] = {30, 0, 0, 0};
    rules::addResources(0, gain);
    EXPECT_EQ(stock[0], 1000);
    const int16_t spend[4] = {0, 0, 50, 0};
    rules::spendResources(0, spend);
    EXPECT_EQ(stock[2], 0);
    // Nothing goes out in the first five seconds; then both pending records, gathered first.
    EXPECT_TRUE(sentStatistics().empty());
    // 5000 ms after the 1000 set in SetUp; the deduction on the next line is what triggers the
    // send, and its 5 is already in the spent record.
    fake.realNow = 6000;
    rules::deductResource0(0, 5);
    const auto sent = sentStatistics();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].gathered, 1);
    EXPECT_EQ(sent[0].amounts[0], 10);
    EXPECT_EQ(sent[1].gathered, 0);
    EXPECT_EQ(sent[1].amounts[2], 30);
    EXPECT_EQ(sent[1].amounts[0], 5);
    // The handler adds a valid record and refuses a bad one.
    std::vector<uint8_t> payload = fake.commands[0].second;
    EXPECT_TRUE(rules::executeResourceStatistic(payload.data(), payload.size()));
    EXPECT_EQ(rules::playerResourceTotals(0).gathered[0], 10);
    payload[8] = 9;  // player 9
    EXPECT_FALSE(rules::executeResourceStatistic(payload.data(), payload.size()));
    EXPECT_FALSE(rules::executeResourceStatistic(payload.data(), 11));
}

TEST_F(ResourcesTest, StartingResourcesByOption) {
    const std::pair<int, std::array<int16_t, 4>> cases[] = {
        {0, {20, 20, 20, 20}}, {2, {300, 300, 300, 300}}, {4, {1000, 1000, 1000, 1000}}, {9, {100, 50, 50, 50}}};
    for (const auto& [option, amounts] : cases) {
        // Player 3 is reused for all options, so the call must replace the old amounts, not add to
        // them.
        rules::setStartingResources(option, 3);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(game::playerResources(3)[r], amounts[r]) << option;
    }
}

TEST_F(ResourcesTest, LocalIncomeIsPaidInSixteenSlices) {
    fake.localIncome[1] = 7;
    game::playerActive(0) = 1;
    game::playerActive(2) = 1;
    rules::resourceIncomeTick(1000);  // the first call starts the period and pays at once
    EXPECT_EQ(game::playerResources(2)[0], 3);  // other players are paid at once
    EXPECT_EQ(game::playerResources(0)[1], 0);
    // After slice n the total paid is 7 * n / 16 rounded down: slice 2 gives 0, slice 3 gives 21 /
    // 16 = 1, slice 16 gives 7. The rounding never loses a unit over the period.
    const int expected[16] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1};
    int paid = 0;
    for (int i = 0; i < 16; ++i) {
        rules::resourceIncomeTick(1000 + 250 * (i + 1));
        const int now = game::playerResources(0)[1];
        EXPECT_EQ(now - paid, expected[i]) << "slice " << i + 1;
        paid = now;
    }
    EXPECT_EQ(paid, 7);
    // A stall of 12 seconds pays three incomes in one call.
    const int before = game::playerResources(2)[0];
    rules::resourceIncomeTick(5000 + 12000);
    EXPECT_EQ(game::playerResources(2)[0] - before, 9);
}

}  // namespace
