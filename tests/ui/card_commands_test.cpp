// The senders of the card's commands, byte for byte: the payment 510 (resource words 0, 1, 3, 2
// at offsets 2, 4, 6, 8), the spawn 250 to the host, the group states 514 and 516, the mana
// 517 and the effect 503 to the host; and the buttons' rate limit across the clock's wrap.
#include "building_card_fixture.h"

#include <cstdint>
#include <vector>

#include "ui/card_commands.h"

namespace testsupport {
namespace {

using CardCommandsTest = BuildingCardTest;
using Bytes = std::vector<uint8_t>;

int16_t at16(const Bytes& b, size_t offset) { return static_cast<int16_t>(b[offset] | b[offset + 1] << 8); }
int32_t at32(const Bytes& b, size_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
                                static_cast<uint32_t>(b[offset + 2]) << 16 | static_cast<uint32_t>(b[offset + 3]) << 24);
}

TEST_F(CardCommandsTest, PaymentPutsEachResourceWordAtItsOffset) {
    struct Case {
        int side;
        int amount;
        int word;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, 175, 0, {0, 0, 175, 0, 0, 0, 0, 0, 0, 0}},
        {3, 1000, 2, {3, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x03}},
        {5, 70, 1, {5, 0, 0, 0, 70, 0, 0, 0, 0, 0}},
        {1, 9, 3, {1, 0, 0, 0, 0, 0, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        clearRecords();
        ui::payResources(c.side, c.amount, c.word);
        EXPECT_EQ(sentOf(510), std::vector<Bytes>{c.bytes});
    }
    // The default word is 2; a word outside 0-3 sends nothing.
    clearRecords();
    ui::payResources(0, 40);
    ASSERT_EQ(sentOf(510).size(), 1u);
    EXPECT_EQ(at16(sentOf(510)[0], 8), 40);
    ui::payResources(0, 40, 4);
    ui::payResources(0, 40, -1);
    EXPECT_EQ(sentOf(510).size(), 1u);
    EXPECT_TRUE(host.toHost.empty());

    const int16_t all[4] = {1, 2, 3, 4};
    clearRecords();
    ui::sendSpendResources(2, all);
    EXPECT_EQ(sentOf(510), (std::vector<Bytes>{{2, 0, 1, 0, 2, 0, 4, 0, 3, 0}}));
}

TEST_F(CardCommandsTest, SpawnGoesToTheHostWithNoIdNameTargetOrProfile) {
    ui::sendSpawnUnit(4, rules::makeTypeCode("ABBX"), 300, 270, 1);
    ASSERT_EQ(host.toHost, std::vector<uint16_t>{250});
    const Bytes b = sentOf(250)[0];
    ASSERT_EQ(b.size(), 60u);
    EXPECT_EQ(at32(b, 0), -1);
    EXPECT_EQ(at32(b, 4), 4);
    EXPECT_EQ(static_cast<uint32_t>(at32(b, 8)), rules::makeTypeCode("ABBX"));
    EXPECT_EQ(at16(b, 12), 300);
    EXPECT_EQ(at16(b, 14), 270);
    EXPECT_EQ(at16(b, 16), 0);                               // experience
    EXPECT_EQ(Bytes(b.begin() + 18, b.begin() + 43), Bytes(25, 0));  // effect flag, name
    EXPECT_EQ(at16(b, 43), -1);                              // move target
    EXPECT_EQ(at16(b, 45), -1);
    EXPECT_EQ(at32(b, 47), 0);                               // effect
    EXPECT_EQ(at32(b, 51), 0);                               // unlimited life
    EXPECT_EQ(b[55], 0);                                     // counted
    EXPECT_EQ(b[56], 0xFF);                                  // no profile
    EXPECT_EQ(b[59], 1);
}

TEST_F(CardCommandsTest, GroupStatesAndManaCarryIdsAndSides) {
    world::Unit& a = soldier(10, 10, 0);
    world::Unit& b = soldier(11, 10, 2);
    b.mana = 37;
    const world::Unit* units[] = {&a, &b};
    ui::sendGroupState(units, 2);
    ui::sendProfileEffect(units, 2, 2);
    ui::sendAbilityCommand(b);
    const Bytes state = sentOf(514).at(0);
    ASSERT_EQ(state.size(), 194u);
    EXPECT_EQ(at16(state, 0), 2);
    EXPECT_EQ(at16(state, 2), a.id);
    EXPECT_EQ(at16(state, 4), b.id);
    EXPECT_EQ(at32(state, 66), 0);
    EXPECT_EQ(at32(state, 70), 2);
    const Bytes profile = sentOf(516).at(0);
    ASSERT_EQ(profile.size(), 195u);
    EXPECT_EQ(Bytes(profile.begin(), profile.begin() + 194), state);
    EXPECT_EQ(profile[194], 2);
    EXPECT_EQ(sentOf(517), (std::vector<Bytes>{{static_cast<uint8_t>(b.id), static_cast<uint8_t>(b.id >> 8), 2, 0, 0, 0, 37, 0}}));
    EXPECT_TRUE(host.toHost.empty());
}

TEST_F(CardCommandsTest, EffectCommandGoesToTheHostWhole) {
    spells::EffectCommand command;
    command.casterId = 12;
    command.action = 4;
    command.values[0] = 3;
    ui::sendEffectCommand(command);
    ASSERT_EQ(host.toHost, std::vector<uint16_t>{503});
    const Bytes b = sentOf(503)[0];
    ASSERT_EQ(b.size(), 321u);
    EXPECT_EQ(at16(b, 0), 12);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(at16(b, 149), 4);
    EXPECT_EQ(at16(b, 153), 3);
}

// A press is taken when none was taken before or the last one taken lies at least the gap back;
// the difference is taken modulo 2^32, so the wrap of the counter changes nothing.
TEST(RateLimitTest, GapIsMeasuredAcrossTheWrap) {
    struct Case {
        const char* name;
        uint32_t first;
        uint32_t later;
        bool taken;
    };
    const Case cases[] = {
        {"inside", 5000, 7999, false},
        {"at the gap", 5000, 8000, true},
        {"inside across the wrap", 0xFFFFFF00u, 0xFFFFFF00u + 2999u, false},
        {"at the gap across the wrap", 0xFFFFFF00u, 0xFFFFFF00u + 3000u, true},
        {"same moment", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RateLimit limit;
        EXPECT_TRUE(limit.ready(c.first, 3000));
        EXPECT_EQ(limit.ready(c.later, 3000), c.taken);
    }
    // An ignored press does not move the timestamp; a reset forgets it.
    ui::RateLimit limit;
    EXPECT_TRUE(limit.ready(100, 1000));
    EXPECT_FALSE(limit.ready(900, 1000));
    EXPECT_TRUE(limit.ready(1100, 1000));
    limit.reset();
    EXPECT_TRUE(limit.ready(1101, 1000));
}

}  // namespace
}  // namespace testsupport
