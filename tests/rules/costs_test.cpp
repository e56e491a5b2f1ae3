/*
 * Checks what units, buildings and research cost and how long they take, and what bonus a player
 * gets from worn items and the campaign. Each test puts type rows, held research, race, hero hit
 * points and effects into the shared rule tables or the fake services, then asks the rules and
 * compares the numbers. State builds up within a test, so later expectations depend on what the
 * lines above them left in place.
 */
#include "datakit/items_writer.h"
#include "fake_rule_services.h"
#include "rules/bonus_sums.h"
#include "rules/costs.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "world/game_services.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using rules::CostQuery;
using rules::CostRecord;
using rules::makeTypeCode;

struct DiscountCase {
    int cost, percent, expected;
};

// A discount divides instead of subtracting: cost * 100 / (100 + percent), so 100 at 25 gives
// 10000 / 125 = 80. A cost of 1 at 200 would come to 100 / 300 = 0 and is lifted to 1, while a
// cost of 0 stays 0.
TEST(Discounted, DividesAndKeepsAPositiveCostAboveZero) {
    const DiscountCase cases[] = {{100, 25, 80}, {1, 200, 1}, {0, 50, 0}, {100, 0, 100}, {50, -50, 100},
                                  // A discount of -100 or below would divide by zero or invert.
                                  {100, -100, 100}, {100, -150, 100}, {-10, 0, -10}};
    for (const DiscountCase& c : cases) EXPECT_EQ(rules::discounted(c.cost, c.percent), c.expected) << c.cost << " " << c.percent;
}

class TypeCostTest : public rulestest::RuleServicesTest {
protected:
    // Prices one code for a player through a fresh record. The expectation does not stop the test,
    // so after a refusal the caller still gets the record back.
    CostRecord price(const char* code, int player = 0, const char* builder = nullptr) {
        CostRecord record;
        CostQuery query;
        query.code = makeTypeCode(code);
        // Without a builder the field takes the all-ones code, which the rules treat as no
        // builder.
        query.builder = builder ? makeTypeCode(builder) : static_cast<rules::TypeCode>(-1);
        query.player = static_cast<int16_t>(player);
        query.record = &record;
        EXPECT_TRUE(rules::typeCost(query)) << code;
        return record;
    }
};

// typeCost and typeTime go into the type row, race and research are given to player 0, and costs
// and time are what the rules should answer.
struct UnitCostCase {
    const char* name;
    const char* code;
    std::array<int16_t, 4> typeCost;
    int16_t typeTime;
    int race;
    std::vector<const char*> research;
    std::array<int16_t, 4> costs;
    int time;
};

TEST_F(TypeCostTest, UnitPricesByResearchAndRace) {
    // The type's own costs of 9 are ignored for AEAX unless the race is 10. The level of a PFM
    // research is its last digit plus one, so holding PFM2 means level 3: 100 becomes 50 and 3
    // becomes 1, rounded down. PFM1 means level 2, and 90 becomes 60.
    const UnitCostCase cases[] = {
        {"plain", "AHMX", {100, 50, 0, 0}, 40, 0, {}, {100, 50, 0, 0}, 40},
        {"single resource", "AEAX", {9, 9, 9, 9}, 40, 0, {}, {0, 0, 100, 0}, 0},
        {"race 10 pays the type", "AEAX", {9, 8, 7, 6}, 40, 10, {}, {9, 8, 7, 6}, 40},
        {"PJIH quickens ABIX", "ABIX", {80, 0, 0, 0}, 40, 0, {"PJIH"}, {80, 0, 0, 0}, 30},
        {"PSU1 three quarters", "AVIX", {100, 40, 0, 1}, 40, 0, {"PSU1"}, {75, 30, 0, 1}, 40},
        {"PFM level 3 halves", "AHCX", {100, 3, 0, 1}, 40, 0, {"PFM0", "PFM2"}, {50, 1, 0, 1}, 40},
        {"PFM level 2 two thirds", "AHCX", {90, 0, 0, 0}, 40, 0, {"PFM1"}, {60, 0, 0, 0}, 40},
        {"race 14 PIU slows", "ARBX", {10, 0, 0, 0}, 100, 14, {"PIU1"}, {10, 0, 0, 0}, 115},
    };
    for (const UnitCostCase& c : cases) {
        // Run again for each case to empty the type table and the held research; otherwise PSU1 or
        // PFM2 from one case would still cheapen the next. The race has to be set after it,
        // because it also resets the game setup.
        SetUp();
        addUnitType(c.code, {c.typeCost[0], c.typeCost[1], c.typeCost[2], c.typeCost[3]}, c.typeTime);
        game::playerRace(0) = static_cast<int16_t>(c.race);
        for (const char* r : c.research) hold(0, r);
        const CostRecord record = price(c.code);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(record.costs[r], c.costs[r]) << c.name << " resource " << r;
        EXPECT_EQ(record.time, c.time) << c.name;
    }
}

TEST_F(TypeCostTest, HeroAndDifficultyDiscountAndProductionEffect) {
    addUnitType("AHMX", {100, 10, 0, 0}, 100);
    // Hero discount 20 and difficulty 20 add up to 40 before the division, so both resources are
    // divided by 140.
    fake.heroHp[1] = 10;
    fake.discount[1] = 20;
    fake.computer[1] = true;
    game::playerHeader(1).aiLevel = 6;  // +20
    fake.effects[{1, rules::kBonusKindProductionTime}] = 80;  // at most 50
    const CostRecord record = price("AHMX", 1);
    EXPECT_EQ(record.costs[0], 71);  // 100 * 100 / 140
    // 10 * 100 / 140 is 7.14, cut to 7.
    EXPECT_EQ(record.costs[1], 7);
    EXPECT_EQ(record.time, 50);
    // A dead hero gives no discount.
    fake.heroHp[1] = 0;
    // The AI level is still 6 here, yet the full 100 is asked: the difficulty discount also needs
    // a living hero.
    EXPECT_EQ(price("AHMX", 1).costs[0], 100);
}

// Innate ability kind 50 holds the builder's work strength. Strength 20 brings the time of 100
// down to 0, strength 5 raises it to 150, and without a builder the row's time stands.
TEST_F(TypeCostTest, BuildingTimeByBuilderWorkAndResearch) {
    addBuildingType("BTOW", {200, 0, 0, 0}, 100);
    const int fast = addUnitType("AUWX", {}, 0);
    rules::typeTables().armies[fast].innate[0].kind = 50;
    rules::typeTables().armies[fast].innate[0].strength = 20;
    const int slow = addUnitType("AUSX", {}, 0);
    rules::typeTables().armies[slow].innate[0].kind = 50;
    rules::typeTables().armies[slow].innate[0].strength = 5;
    EXPECT_EQ(price("BTOW").time, 100);
    EXPECT_EQ(price("BTOW", 0, "AUWX").time, 0);
    EXPECT_EQ(price("BTOW", 0, "AUSX").time, 150);
    hold(0, "PENG");
    fake.heroHp[0] = 5;
    fake.effects[{0, rules::kBonusKindConstructionTime}] = 20;
    // The effect's 20 percent is taken from the 75 that PENG leaves, not from 100; adding the two
    // percentages first would give 55.
    EXPECT_EQ(price("BTOW").time, 60);  // 100 - 25 = 75, - 15
}

TEST_F(TypeCostTest, ResearchDiscountsAndRefusals) {
    EXPECT_EQ(price("PFAR").costs[0], 1000);
    EXPECT_EQ(price("PFAR").time, 180);
    EXPECT_EQ(price("PZZZ").costs[1], 100);  // no entry: 100, 100, 0, 0 in 60 s
    EXPECT_EQ(price("PZZZ").time, 60);
    // Research discount from effects and items never exceeds 75 percent.
    fake.heroHp[0] = 5;
    fake.effects[{0, rules::kBonusKindResearchDiscount}] = 90;
    rules::sideHeroRecord(0) = rules::SideHeroRecord{};
    // The effect of 90 is capped at 75, so 1000 becomes 250. The time is not discounted.
    EXPECT_EQ(price("PFAR").costs[0], 250);
    EXPECT_EQ(price("PFAR").time, 180);
    // POMC at level 3 of PFMX: a further half off.
    fake.effects.clear();
    hold(0, "PFM2");
    EXPECT_EQ(price("POMC").costs[0], 150);

    CostRecord record;
    // A marker value: IDLG is accepted below without its costs being written, so the 7 must
    // survive.
    record.costs[0] = 7;
    CostQuery query{makeTypeCode("AXXX"), static_cast<rules::TypeCode>(-1), 0, &record};
    EXPECT_FALSE(rules::typeCost(query));  // a unit code without a type
    query.code = makeTypeCode("IDLG");
    EXPECT_TRUE(rules::typeCost(query));
    EXPECT_EQ(record.costs[0], 7);
    query.code = makeTypeCode("PFAR");
    query.player = 7;  // a player from outside is refused
    EXPECT_FALSE(rules::typeCost(query));
}

class BonusSumTest : public rulestest::RuleServicesTest {
protected:
    // The base fixture resets neither the item table nor the hero records, so items worn in an
    // earlier test would otherwise count here.
    void SetUp() override {
        RuleServicesTest::SetUp();
        rules::itemTable().clearItemTable();
        for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = rules::SideHeroRecord{};
    }
};

TEST_F(BonusSumTest, NoHeroNoItemsOptionAndCancellation) {
    // Without an item table the sums are 0 in every case; the refusals are what is checked here.
    fake.heroHp[0] = 0;  // exactly 0 still sums
    EXPECT_EQ(rules::bonusSum(0, 1), 0);
    fake.campaign = 5;
    game::gameMode() = game::kCampaign;
    EXPECT_EQ(rules::bonusSum(0, 1), 5);
    fake.noItems = true;  // nor the campaign bonus
    EXPECT_EQ(rules::bonusSum(0, 1), 0);
    fake.noItems = false;
    // Below 0 there is no hero and nothing is summed, not even the campaign bonus.
    fake.heroHp[0] = -1;
    EXPECT_EQ(rules::bonusSum(0, 1), 0);
    EXPECT_EQ(rules::bonusSum(9, 1), 0);
}

TEST_F(BonusSumTest, WornItemsAndCompleteSetsWithDoublingAndCancellation) {
    testsupport::TempFolder folder;
    // For a combat effect the first number is the bonus; for a hero skill the first is the skill
    // and the second its strength, so skill 5 gives 2 and skill 6 gives 4.
    datakit::ItemSpec sword{"Sword", "", 0, 0, 1, 0, "minor", {{0, "combat", 3, 0, 0, ""}, {1, "hero skill", 5, 2, 0, ""}}};
    datakit::ItemSpec shield{"Shield", "", 0, 1, 1, 0, "minor", {{0, "combat", 2, 0, 0, ""}, {1, "hero skill", 6, 4, 0, ""}}};
    datakit::ItemSetSpec pair{"Pair", {0, "combat", 4, 0, 0, ""}, {1, 2}};
    folder.write("Items.xml", datakit::itemsXml({sword, shield}, {pair}));
    rules::itemTable().readItemsFile((folder / "Items.xml").c_str());
    // Index 0 is taken before the two items, so the sword is 1 and the shield 2. The assertion
    // stops the test before an index without a row is worn.
    ASSERT_GE(rules::itemTable().itemCount(), 3);
    fake.heroHp[0] = 10;
    fake.heroHp[1] = 10;
    rules::sideHeroRecord(0).equipment[0].setItemIndex(1);
    EXPECT_EQ(rules::bonusSum(0, 1), 3);
    EXPECT_EQ(rules::bonusSumFor(0, 99, 5), 2);
    rules::sideHeroRecord(0).equipment[4].setItemIndex(2);
    EXPECT_EQ(rules::bonusSum(0, 1), 9);  // 3 + 2 + the set's 4
    EXPECT_EQ(rules::bonusSumFor(0, 99, 6), 4);
    fake.effects[{0, rules::kBonusKindDoubleItems}] = 1;
    // Doubling covers the set bonus too: (3 + 2 + 4) * 2 = 18.
    EXPECT_EQ(rules::bonusSum(0, 1), 18);
    // A hostile hero with the cancelling effect; an allied one does not cancel.
    fake.effects[{1, rules::kBonusKindCancelEnemyItems}] = 1;
    EXPECT_EQ(rules::bonusSum(0, 1), 0);
    world::setAllianceForTest(1, 0, true);
    EXPECT_EQ(rules::bonusSum(0, 1), 18);
    // The base TearDown does not undo the alliance or the item table, so both are cleared here.
    world::resetGameServicesForTest();
    rules::itemTable().clearItemTable();
}

}  // namespace
