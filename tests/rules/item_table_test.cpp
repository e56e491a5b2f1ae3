/*
 * Checks the item and mercenary tables by building small XML files from specs, reading them and
 * comparing the resulting records, texts, set lookups and random picks. Most tests read into a
 * table of their own, while those that need the demo archive go through the shared table behind
 * rules::itemTable(). Entries are numbered from 1 in file order, and the reported count includes
 * the unused row 0. Tests that measure shares over thousands of draws seed the dice first, so a
 * given build sees the same sequence each run.
 */
#include "rules_fixture.h"

#include "core/dice.h"
#include "core/xml_reader.h"
#include "datakit/items_writer.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "rules/side_hero_record.h"

#include <map>

using datakit::ItemSpec;

namespace {

class ItemTableTest : public rulestest::RulesFixture {
protected:
    // Reads an items file made from the specs into a fresh table.
    rules::ItemTable& loadFrom(const std::vector<ItemSpec>& items, const std::vector<datakit::ItemSetSpec>& sets = {}) {
        // The first spec becomes item 1, the second item 2 and so on, which is how the tests below
        // get their item numbers. The same holds for the member numbers inside the set specs.
        const std::string path = install.write("Custom.xml", datakit::itemsXml(items, sets));
        table->readItemsFile(path.c_str());
        return *table;
    }
    // A table separate from the shared one, so what a test reads here does not show up in
    // rules::itemTable().
    std::unique_ptr<rules::ItemTable> table = std::make_unique<rules::ItemTable>();
};

// The level text decides which class flags of randomItem admit the item, and the rarity is its
// weight in the draw. A rarity of 0 keeps it out of the weighted draw.
ItemSpec item(const char* name, int rarity, const char* level = "minor", int iconRow = 0) {
    ItemSpec itemSpec;
    itemSpec.name = name;
    itemSpec.rarity = rarity;
    itemSpec.level = level;
    itemSpec.iconRow = iconRow;
    return itemSpec;
}

// Call it directly before the draws to be repeated, because every roll moves the dice state on.
void seedDice(uint32_t word0, uint32_t word1) {
    core::rollDice(1, 2, 0);  // takes the clock seed first, so that the words below hold
    core::dice().setDiceState(word0, word1);
}

}  // namespace

TEST_F(ItemTableTest, DemoItemsLoadFromTheLanguageArchiveWithTheirSets) {
    ASSERT_TRUE(rules::loadItems());
    const rules::ItemTable& items = rules::itemTable();
    EXPECT_EQ(items.itemCount(), 40);  // items 1-39: the conjuring tiers 20-39 among them
    EXPECT_EQ(items.setCount(), 2);
    const rules::ItemRecord* sword = items.item(1);
    ASSERT_NE(sword, nullptr);
    EXPECT_STREQ(sword->name, "Short Sword");
    EXPECT_EQ(sword->typeCode, rules::kItemTypeCode);
    EXPECT_STREQ(sword->powerTexts[0], "+2 combat");
    // The set field of a record is one-based, so 1 means set 0. The lookup by item number on the
    // next line is zero-based, and its 1 means the second set.
    EXPECT_EQ(items.item(26)->set, 1);
    EXPECT_EQ(items.itemSetOfItem(29), 1);
    EXPECT_FALSE(platform::fileExists(core::tempDataFilePath())) << "the copy is deleted";
    EXPECT_TRUE(rules::loadMercenaries());
    EXPECT_EQ(rules::mercenaryTable().count(), 5);
    EXPECT_EQ(rules::mercenaryTable().band(2)->unitCount, 2);
    EXPECT_STREQ(rules::mercenaryTable().band(2)->unitNames[0], "Grey Archers");
    EXPECT_EQ(rules::mercenaryTable().band(2)->unitTypes[0], rules::fourLetterCode("AHAX"));
    EXPECT_EQ(rules::mercenaryTable().band(2)->unitTypes[0] & 0xFF, uint32_t{'A'}) << "first letter in the low byte";
}

// The return value tells whether the archive could be read, not whether its contents made sense. A
// missing or unreadable archive gives false, while an archive with broken XML gives true. In each
// case just row 0 is left, hence a count of 1.
TEST_F(ItemTableTest, MissingArchiveGivesAnEmptyTableAndFalse) {
    platform::deleteFile(install / "English/Items35.xcr");
    EXPECT_FALSE(rules::itemTable().loadItems());
    EXPECT_EQ(rules::itemTable().itemCount(), 1);
    install.write("English/Items35.xcr", "not an archive");
    EXPECT_FALSE(rules::itemTable().loadItems());
    // A file that does not parse gives an empty table and true.
    ASSERT_TRUE(datakit::writeItemsArchive(install / "English/Items35.xcr", "<Items><Item></Items"));
    EXPECT_TRUE(rules::itemTable().loadItems());
    EXPECT_EQ(rules::itemTable().itemCount(), 1);
}

TEST_F(ItemTableTest, PowerTextsComeFromTheFileOrTheGameTexts) {
    ItemSpec itemSpec = item("Powers", 10);
    // The first number of a power is its slot. Slots 0 and 2 are filled here and slot 1 is
    // skipped, so the count of powers (2) and the highest used slot differ.
    itemSpec.powers = {{0, "speed attack", 3, 0, 0, ""}, {2, "COMBAT", 4, 0, 0, "Own text"}};
    ItemSpec discount = item("Discounts", 10);
    discount.powers = {{0, "discount", 50, 0, 0, ""}, {1, "discount", -25, 0, 0, ""}, {2, "discount", -50, 0, 0, ""}};
    ItemSpec others = item("Others", 10);
    others.powers = {{0, "cast spell", 7000, 0, 30, ""}, {1, "hero skill", 10, 3, 0, ""}, {2, "immunity disease", 0, 0, 0, ""}};
    const rules::ItemTable& t = loadFrom({itemSpec, discount, others});

    const rules::ItemRecord* a = t.item(1);
    EXPECT_EQ(a->powerCount, 2);
    EXPECT_STREQ(a->powerTexts[0], "+30% attack speed");
    EXPECT_EQ(a->powerKinds[1], 0) << "slot 1 stays empty";
    EXPECT_STREQ(a->powerTexts[2], "Own text");
    EXPECT_EQ(a->powerKinds[2], 1);
    // Kind 1, combat, sits in slot 2. With a power count of 2 the search covers slots 0 and 1, so
    // it misses the power and answers 0.
    EXPECT_EQ(t.itemPowerLevel(1, 1, 4), 0) << "only the first power-count slots are searched";

    const rules::ItemRecord* d = t.item(2);
    // The three texts fit a price factor of 100 / (100 + 2d). For d = 50 that is 100 / 200, half
    // the price; for d = -25 it is 100 / 50, a surcharge of 100%. For d = -50 the divisor would be
    // 0, and the expected 9900% matches a divisor of 1.
    EXPECT_STREQ(d->powerTexts[0], "Discount 50 (50%)");
    EXPECT_STREQ(d->powerTexts[1], "Surcharge 25 (100%)");
    EXPECT_STREQ(d->powerTexts[2], "Surcharge 50 (9900%)") << "d = -50 has a finite percentage";

    const rules::ItemRecord* o = t.item(3);
    EXPECT_STREQ(o->powerTexts[0], "Casts  (30% chance)") << "an unknown spell number names no spell";
    EXPECT_STREQ(o->powerTexts[1], "Spell school A +3");
    EXPECT_STREQ(o->powerTexts[2], "Immune to disease");
}

TEST_F(ItemTableTest, TableLimitsHoldAgainstOversizedFiles) {
    std::vector<ItemSpec> many(320, item("Filler", 1));
    many[0].name = std::string(100, 'N');
    many[0].description = std::string(400, 'D');
    // Slots 3 and -1 are dropped, and slots 1, 2 and 0 bring the count to three. The last entry
    // names slot 0 again: it replaces the vision text with its own, cut to 99 characters, and does
    // not raise the count to four.
    many[0].powers = {{3, "combat", 1, 0, 0, ""}, {-1, "combat", 1, 0, 0, ""}, {1, "speed", 1, 0, 0, ""},
                      {2, "armor", 1, 0, 0, ""}, {0, "vision", 1, 0, 0, ""}, {0, "combat", 1, 0, 0, std::string(300, 'T')}};
    std::vector<datakit::ItemSetSpec> sets(40, {"Set", {0, "none", 0, 0, 0, ""}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 299, 300, -4}});
    const rules::ItemTable& t = loadFrom(many, sets);
    // Row 0 is part of the 300, so items 1 to 299 are kept out of the 320 specs and item 300 does
    // not exist.
    EXPECT_EQ(t.itemCount(), 300);
    EXPECT_EQ(t.setCount(), 32);
    EXPECT_EQ(t.itemSet(0)->memberCount, 7);
    EXPECT_EQ(std::string(t.item(1)->name), std::string(39, 'N'));
    EXPECT_EQ(std::string(t.item(1)->description).size(), 255u);
    EXPECT_EQ(t.item(1)->powerCount, 3) << "ids outside 0-2 are ignored; the count stops at three";
    EXPECT_EQ(std::string(t.item(1)->powerTexts[0]), std::string(99, 'T'));
    EXPECT_EQ(t.item(300), nullptr);
}

TEST_F(ItemTableTest, WeightedPicksFollowRarityAndClass) {
    const rules::ItemTable& t = loadFrom({item("Common", 30), item("Never", 0), item("Rare", 10, "lesser"),
                                          item("Cursed", 50, "cursed"), item("Artifact", 10, "artifact")});
    // With no class allowed nothing can be drawn, and the answer falls back to item 1 rather than
    // to an invalid number.
    EXPECT_EQ(t.randomItem(false, false, false, false, false), 1);
    seedDice(0x12345678u, 0x9ABCDEF0u);
    std::map<int, int> seen;
    for (int i = 0; i < 4000; ++i) ++seen[t.randomItem(true, true, false, false, false)];
    EXPECT_EQ(seen.count(2), 0u);
    EXPECT_EQ(seen.count(4), 0u);
    EXPECT_EQ(seen.count(5), 0u);
    // The two flags set above admit the minor and lesser classes, with weights 30 and 10: 30 / 40
    // = 0.75 and 10 / 40 = 0.25. Over 4000 draws the standard deviation is about 0.007, so a
    // margin of 0.05 leaves ample room.
    EXPECT_NEAR(seen[1] / 4000.0, 0.75, 0.05);
    EXPECT_NEAR(seen[3] / 4000.0, 0.25, 0.05);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(t.randomSpecialItem().itemIndex(), 5);
}

TEST_F(ItemTableTest, WeightTotalsAbove32767StillReachEveryItem) {
    // Three items of 30,000 each: a 16-bit die would wrap and always answer the first.
    const rules::ItemTable& t = loadFrom({item("A", 30000), item("B", 30000), item("C", 30000)});
    seedDice(0x0BADF00Du, 0x600DCAFEu);
    std::map<int, int> seen;
    // The weights add up to 90,000. Cut to 16 bits that is 90,000 - 65,536 = 24,464, which lies
    // inside the first item's 30,000, so items 2 and 3 would never come up.
    for (int i = 0; i < 3000; ++i) ++seen[t.randomItem(true, true, true, true, true)];
    for (int index : {1, 2, 3}) EXPECT_NEAR(seen[index] / 3000.0, 1.0 / 3, 0.05) << index;
}

TEST_F(ItemTableTest, SeededTreasureIsReproducibleAndMostlyMinor) {
    const rules::ItemTable& t = loadFrom({item("Minor", 10), item("Greater", 10, "greater"), item("Artifact", 10, "artifact")});
    auto draw = [&] {
        std::vector<int> out;
        for (int i = 0; i < 500; ++i) out.push_back(t.randomTreasure(false, true).itemIndex());
        return out;
    };
    seedDice(0xCAFEBABEu, 0x13572468u);
    const std::vector<int> first = draw();
    // The first 500 draws moved the dice on, so the same words must be set again before the second
    // run can match.
    seedDice(0xCAFEBABEu, 0x13572468u);
    EXPECT_EQ(draw(), first);
    EXPECT_EQ(std::count(first.begin(), first.end(), 2), 0) << "no greater item without allow high";
    EXPECT_GT(std::count(first.begin(), first.end(), 1), 480);
    const rules::ItemSlot slot = rules::makeItemSlot(3);
    EXPECT_EQ(slot.values[0], 3u);
    EXPECT_EQ(slot.values[1] | slot.values[2] | slot.values[3], 0u);
}

TEST_F(ItemTableTest, SetCompletionNeedsALivingHeroWearingEveryMember) {
    ASSERT_TRUE(rules::loadItems());
    const rules::ItemTable& t = rules::itemTable();
    rules::SideHeroRecord& side = rules::sideHeroRecord(2);
    side.equipment[0] = rules::makeItemSlot(25);
    side.equipment[3] = rules::makeItemSlot(26);
    // Item 27 is the last member of set 0 still to be worn. Slot 8 belongs to the pack, so the set
    // stays incomplete until the item also lies in slot 6.
    side.equipment[8] = rules::makeItemSlot(27);  // in the pack: not worn
    EXPECT_FALSE(t.itemSetComplete(2, 0)) << "no hero unit";
    world::Unit& hero = placeHero(2, 50);
    EXPECT_FALSE(t.itemSetComplete(2, 0));
    side.equipment[6] = rules::makeItemSlot(27);
    EXPECT_TRUE(t.itemSetComplete(2, 0));
    // The reference is to the placed unit itself, so this kills the hero while the equipment stays
    // as it was.
    hero.stats.hitPoints = 0;
    EXPECT_FALSE(t.itemSetComplete(2, 0));
    EXPECT_FALSE(t.itemSetComplete(2, 40));
}

TEST_F(ItemTableTest, ItemInTwoSetsKeepsTheLaterSetButAnswersTheEarlier) {
    const rules::ItemTable& t =
        loadFrom({item("A", 1), item("B", 1)}, {{"First", {0, "none", 0, 0, 0, ""}, {1}}, {"Second", {0, "none", 0, 0, 0, ""}, {1, 2}}});
    // The record keeps one number, and reading the second set overwrites the first: 2 is the
    // one-based number of "Second". The lookup below finds "First", index 0, and gives -1 for an
    // item in no set.
    EXPECT_EQ(t.item(1)->set, 2);
    EXPECT_EQ(t.itemSetOfItem(1), 0);
    EXPECT_EQ(t.itemSetOfItem(7), -1);
}

TEST_F(ItemTableTest, MercenaryDrawsFilterByQualityAndRace) {
    auto bands = std::make_unique<rules::MercenaryTable>();
    EXPECT_EQ(bands->randomMercenary(true, true, true, -1), 1);
    const std::string path = install.write(
        "Merc.xml", "<Mercenaries><Mercenary rarity='10' race='1' quality='0'><Name>A</Name><Unit id='AB'>x</Unit>"
                    "<Unit id='----'/><Unit id='ABCD'/><Unit id='EFGH'/></Mercenary>"
                    "<Mercenary rarity='30' race='2' quality='1'/><Mercenary rarity='50' race='2' quality='3'/>"
                    "<Mercenary rarity='0' race='2' quality='1'/></Mercenaries>");
    bands->readMercenariesFile(path.c_str());
    EXPECT_EQ(bands->count(), 5);
    // Four units are listed and three are kept. The dashes still take up a slot, with type 0, so
    // the units after them keep their positions.
    EXPECT_EQ(bands->band(1)->unitCount, 3);
    EXPECT_EQ(bands->band(1)->unitTypes[1], 0u);
    seedDice(1u, 2u);
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) ++seen[bands->randomMercenary(true, true, true, -1)];
    EXPECT_EQ(seen.count(3), 0u) << "quality 3 is never drawn";
    EXPECT_EQ(seen.count(4), 0u);
    // Race -1 accepts every race. Bands 1 and 2 remain, with weights 10 and 30, so band 1 gets 10
    // / 40 = 0.25.
    EXPECT_NEAR(seen[1] / 2000.0, 0.25, 0.05);
    EXPECT_EQ(bands->randomMercenary(true, true, true, 1), 1);
    // The bands of race 2 have qualities 1, 3 and 1, and the flags admit quality 0 alone. The
    // answer is the fallback 1, although band 1 is of another race, so callers cannot tell it from
    // a real pick.
    EXPECT_EQ(bands->randomMercenary(true, false, false, 2), 1) << "nothing qualifies";
}
