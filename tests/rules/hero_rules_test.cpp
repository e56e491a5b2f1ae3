/*
 * Checks the hero rules from the small formulas up to whole computer heroes: attribute and skill
 * scaling, worn items, the side record derived from a hero record, equipment slots, random names
 * and generated heroes. Most tests write directly into shared state, such as side records,
 * options, the campaign and player headers, then call the rule and read back its result or the
 * placed unit. The fixture resets part of that state around each test, and some tests undo further
 * changes themselves. Tests that depend on chance first set the dice words, so their results
 * repeat.
 */
#include "rules_fixture.h"

#include "core/command_line.h"
#include "core/dice.h"
#include "core/settings.h"
#include "datakit/naming_set_writer.h"
#include "frontend/new_hero_record.h"
#include "game/game_rules_state.h"
#include "game/game_setup_state.h"
#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "rules/computer_hero.h"
#include "rules/hero_skills.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "rules/naming_sets.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "world/timed_effects.h"
#include "world/unit.h"

#include <cstring>

namespace {

class HeroRulesTest : public rulestest::RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        ASSERT_TRUE(rules::itemTable().loadItems());
        // Options, difficulty and the current battle map all feed into hero building, so each test
        // starts from known values; index -1 means that no campaign map is current.
        core::advancedOptions() = core::AdvancedOptions{};
        campaign::campaignState().options.difficulty = 0;
        campaign::setCurrentBattleMapIndex(-1);
    }
    void TearDown() override {
        campaign::resetCampaign();
        campaign::setCurrentBattleMapIndex(-1);
        // The naming test switches the language number, which would change the set chosen by later
        // tests.
        core::languageSelection().number = 0;
        RulesFixture::TearDown();
    }
    static rules::HeroRecord levelHero(int heroClass, int level, int attribute0) {
        rules::HeroRecord hero;
        hero.setName("Test");
        hero.setHeroClass(static_cast<int16_t>(heroClass));
        hero.setLevel(level);
        hero.setAttribute(0, attribute0);
        return hero;
    }
};

// The roll's result is dropped. It must come before the words are set: in the other order it would
// use up one step of the sequence and every later result would shift.
void seedDice(uint32_t word0, uint32_t word1) {
    core::rollDice(1, 2, 0);
    core::dice().setDiceState(word0, word1);
}

}  // namespace

// In mode 1 kind 0 gives 10 + 4 = 14, and mode 2 gives the base 4 alone. Kinds 7 and 16 stop
// growing: attribute values 40 and 60 both give 10, and 35 and 40 both give 60. Kind 17 has no
// rule and gives 0.
TEST(AttributeBonus, KindsAndModes) {
    struct Case {
        int a0, a1, a2, a3, kind, mode, expected;
    };
    const Case cases[] = {
        {0, 40, 0, 0, 7, 1, 10}, {0, 60, 0, 0, 7, 1, 10}, {0, 35, 0, 0, 16, 0, 60}, {0, 40, 0, 0, 16, 0, 60},
        {10, 0, 0, 0, 2, 1, 30}, {10, 0, 0, 0, 0, 1, 14}, {10, 0, 0, 0, 0, 2, 4},   {7, 0, 0, 0, 3, 0, 3},
        {0, 4, 0, 0, 4, 1, 10},  {0, 0, 25, 0, 9, 0, 4},  {0, 0, 0, 40, 14, 0, 8}, {0, 0, 0, 60, 15, 1, 19},
        {0, 0, 0, 3, 13, 1, -2}, {1, 1, 1, 1, 17, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::attributeBonus(c.a0, c.a1, c.a2, c.a3, c.kind, c.mode), c.expected) << "kind " << c.kind;
    }
}

// Code 55 at level 3 gives 7 in mode 1, of which 4 is the base that mode 2 returns alone. Code 999
// has no factor of its own, so its level comes back unchanged.
TEST(SkillScale, FactorsAndBase) {
    EXPECT_EQ(rules::scaleSkillValue(55, 3, 1), 7);
    EXPECT_EQ(rules::scaleSkillValue(113, 2, 0), 2000);
    EXPECT_EQ(rules::scaleSkillValue(1, 4, 0), 12);
    EXPECT_EQ(rules::scaleSkillValue(71, 3, 0), 6);
    EXPECT_EQ(rules::scaleSkillValue(999, 3, 1), 3);
    EXPECT_EQ(rules::scaleSkillValue(55, 3, 2), 4);
}

// Mode 0 counts worn items alone, mode 1 adds the hero's own skill slots, and mode 2 leaves the
// items out. Skill 2 in mode 1 is therefore 3 from the slot plus 1 from item 15, which makes 4;
// the second item 15 lies in slot 9, beyond the worn slots 0 to 6.
TEST_F(HeroRulesTest, SkillTotalsAddWornItemsUnlessItemPowersAreOff) {
    // Item 10 ("Crown of Ash") grants skill 10 at level 2; item 15 grants skill 2 at level 1.
    rules::SideHeroRecord& side = rules::sideHeroRecord(1);
    side.skills[0] = {2, 1, 3};
    side.equipment[1] = rules::makeItemSlot(10);
    side.equipment[4] = rules::makeItemSlot(15);
    side.equipment[9] = rules::makeItemSlot(15);  // in the pack: adds nothing
    EXPECT_EQ(rules::heroSkillTotal(1, 10, 0, false), 2);
    EXPECT_EQ(rules::heroSkillTotal(1, 10, 1, false), 2);
    EXPECT_EQ(rules::heroSkillTotal(1, 10, 2, false), 0);
    EXPECT_EQ(rules::heroSkillTotal(1, 2, 1, false), 4);
    // The last argument asks for a living hero on the side; without one the total is 0 whatever
    // the record holds.
    EXPECT_EQ(rules::heroSkillTotal(1, 2, 1, true), 0) << "no living hero";
    placeHero(1, 5);
    EXPECT_EQ(rules::heroSkillTotal(1, 2, 1, true), 4);
    core::advancedOptions().noItems = 1;
    EXPECT_EQ(rules::heroSkillTotal(1, 10, 0, false), 0);
    EXPECT_EQ(rules::heroSkillTotal(1, 2, 1, false), 3);
    // Item powers must be on again here, because the record totals below expect 5 + 1 = 6 with the
    // item and 1 from the item alone.
    core::advancedOptions().noItems = 0;

    rules::HeroRecord record;
    record.setSkill(3, {2, 1, 5});
    record.setEquipment(4, rules::makeItemSlot(15));
    EXPECT_EQ(rules::heroRecordSkillTotal(record, 2, 1), 6);
    EXPECT_EQ(rules::heroRecordSkillTotal(record, 2, 0), 1);
}

// The side helpers read the hero unit's timed effects: the spell power scale (kind 42), the
// sight of hidden units (kind 67, present at any strength) and the sum of skill 109 over the
// living heroes of the active players.
TEST_F(HeroRulesTest, SideHelpersReadTheHeroUnitsTimedEffects) {
    auto give = [](world::Unit& hero, int kind, int strength) {
        world::addTimedEffect(hero.timedEffects, world::newTimedEffect({kind, strength, 0, 0, 0, 0}, 60000, &hero, nullptr,
                                                                       static_cast<int16_t>(kind)));
    };
    EXPECT_EQ(rules::scaleBySpellPower(0, 150), 150) << "no hero";
    EXPECT_FALSE(rules::heroHasBonus67(0));
    world::Unit& hero = placeHero(0, 20);
    EXPECT_EQ(rules::scaleBySpellPower(0, 150), 150);
    give(hero, 42, 20);
    // Strength 20 is a percentage on top: 150 * 120 / 100 = 180. For -7 the result -8.4 is cut
    // towards zero to -8, where rounding down would give -9.
    EXPECT_EQ(rules::scaleBySpellPower(0, 150), 180);
    EXPECT_EQ(rules::scaleBySpellPower(0, -7), -8);
    EXPECT_FALSE(rules::heroHasBonus67(0));
    give(hero, 67, 0);
    EXPECT_TRUE(rules::heroHasBonus67(0));
    // The effects are still on the unit, but with no hit points left it no longer counts as a
    // hero, so both helpers fall back to their no-hero answers.
    hero.stats.hitPoints = 0;
    EXPECT_EQ(rules::scaleBySpellPower(0, 150), 150) << "a dead hero";
    EXPECT_FALSE(rules::heroHasBonus67(0));

    // Players 0 and 2 active with living heroes, 1 active without one, 3 not active.
    hero.stats.hitPoints = 20;
    placeHero(2, 5);
    placeHero(3, 5);
    const int levels[4] = {2, 0, 3, 4};
    for (int player = 0; player < 4; ++player) {
        rules::sideHeroRecord(player).skills[0] = {109, 1, static_cast<int16_t>(levels[player])};
        game::playerActive(player) = player != 3 ? 1 : 0;
    }
    // Player 3 has a living hero and the highest level, yet adds nothing because he is not active.
    // Each level is scaled separately before the sum is taken.
    EXPECT_EQ(rules::heroSkill109Sum(), rules::scaleSkillValue(109, 2, 1) + rules::scaleSkillValue(109, 3, 1));
    for (int player = 0; player < 4; ++player) game::playerActive(player) = 0;
}

TEST_F(HeroRulesTest, SetSideHeroDerivesHitPointsManaAndCarriesDamage) {
    rules::HeroRecord hero = levelHero(0, 1, 10);
    hero.setAttribute(1, 8);
    hero.setAttribute(2, 10);
    // With true the record is set up afresh, mana included; with false the values are worked out
    // again but the state of the running game is carried over.
    rules::setSideHero(&hero, 0, true);
    const rules::SideHeroRecord& r = rules::sideHeroRecord(0);
    EXPECT_EQ(r.maxHitPoints, 270);
    EXPECT_EQ(r.maxMana, 5 + 30);
    EXPECT_EQ(r.mana, 3) << "a tenth, truncated";
    EXPECT_EQ(r.combat, 14);
    EXPECT_EQ(r.speed, 12);
    EXPECT_EQ(r.armour, 10 + 4);
    EXPECT_EQ(r.resistance, 8);
    EXPECT_EQ(r.damage, 30) << "attribute bonus kind 1 with its base, plus 10";
    EXPECT_EQ(r.damageKind, 6);
    EXPECT_EQ(r.fifthValue, 8);
    EXPECT_EQ(r.spellValue, 4);

    hero.setLevel(11);
    rules::setSideHero(&hero, 0, true);
    // Ten more levels add 40 hit points to the 270, which is 4 a level.
    EXPECT_EQ(rules::sideHeroRecord(0).maxHitPoints, 310);

    // A damaged hero (80 of 270 lost) whose maximum rises to 300 keeps its damage.
    hero.setLevel(1);
    rules::setSideHero(&hero, 0, true);
    // The placed unit is updated in place by the next call, so this reference shows the new
    // numbers.
    world::UnitStats& unit = placeHero(0, 190).stats;
    hero.setAttribute(0, 20);
    rules::setSideHero(&hero, 0, false);
    EXPECT_EQ(rules::sideHeroRecord(0).maxHitPoints, 300);
    // The damage is carried, not the share: 270 - 190 = 80 lost, and 300 - 80 = 220 left. Ten
    // points of attribute 0 account for the 30 added to the maximum.
    EXPECT_EQ(unit.hitPoints, 220);
    EXPECT_EQ(unit.maxHitPoints, 300);
    EXPECT_EQ(unit.hero, 1);
    EXPECT_EQ(unit.resistantKind, -1);
}

TEST_F(HeroRulesTest, SetSideHeroEdgeNumbers) {
    // A class outside the table uses class 0; a hero close to death keeps at least one point.
    rules::HeroRecord hero = levelHero(500, 1, 10);
    rules::setSideHero(&hero, 3, true);
    EXPECT_EQ(rules::sideHeroRecord(3).maxHitPoints, 270);
    hero.setHeroClass(-7);
    rules::setSideHero(&hero, 3, true);
    EXPECT_EQ(rules::sideHeroRecord(3).maxHitPoints, 270);
    // The damage is 270 - 1 = 269 and the new maximum 240, so plain subtraction would give -29;
    // the result is held at 1 and the hero does not die from a change of attributes.
    world::UnitStats& unit = placeHero(3, 1).stats;
    hero.setAttribute(0, 0);  // the maximum drops by 30
    rules::setSideHero(&hero, 3, false);
    EXPECT_EQ(unit.hitPoints, 1);
    // Mana out of range is clamped when the game goes on; sides outside 0-6 are ignored.
    rules::sideHeroRecord(3).mana = 9999;
    // A null hero is accepted here: the side's existing record is kept and its mana is brought
    // back into range.
    rules::setSideHero(nullptr, 3, false);
    EXPECT_EQ(rules::sideHeroRecord(3).mana, rules::sideHeroRecord(3).maxMana);
    rules::setSideHero(&hero, 7, true);
    rules::setSideHero(&hero, -1, true);
    // The spell schools take the skill slots and worn items; resistance per kind adds skills.
    hero.setSkill(0, {12, 1, 3});
    hero.setSkill(1, {31, 1, 2});
    hero.setAttribute(1, 6);
    hero.setEquipment(2, rules::makeItemSlot(10));
    rules::setSideHero(&hero, 3, true);
    // A school's index is the skill code less 10: code 12 at level 3 fills school 2, and item 10,
    // which grants skill 10 at level 2, fills school 0.
    EXPECT_EQ(rules::sideHeroRecord(3).spellSchools[2], 3);
    EXPECT_EQ(rules::sideHeroRecord(3).spellSchools[0], 2);
    // The side's school research adds to the skill slots and items; another side's does not.
    const rules::ResearchState savedResearch = rules::researchState();
    rules::researchState().schoolBonus[3][2] = 2;
    rules::researchState().schoolBonus[3][9] = 1;
    rules::researchState().schoolBonus[4][0] = 5;
    rules::setSideHero(&hero, 3, false);
    // This is a copy, not a reference, because the side record is rebuilt further down and would
    // lose the research bonus before or after the checks.
    const rules::SideHeroRecord schools = rules::sideHeroRecord(3);
    rules::researchState() = savedResearch;
    EXPECT_EQ(schools.spellSchools[2], 3 + 2);
    EXPECT_EQ(schools.spellSchools[9], 1);
    EXPECT_EQ(schools.spellSchools[0], 2);
    // Rebuilt once more with the old research, so that the encoded record below does not hold the
    // bonuses.
    rules::setSideHero(&hero, 3, true);
    EXPECT_EQ(rules::sideHeroRecord(3).resistance, 6);
    // Skill 31 at level 2 adds 10 to the general resistance of 6, for kind 0.
    EXPECT_EQ(rules::heroResistanceForKind(hero, 0), 6 + 10);
    EXPECT_EQ(rules::heroResistanceForKind(hero, 3), -1);
    EXPECT_EQ(rules::heroArmourForKind(hero, 1), 3);

    std::vector<uint8_t> bytes;
    rules::encodeSideHeroRecord(rules::sideHeroRecord(3), bytes);
    EXPECT_EQ(bytes.size(), size_t{rules::SideHeroRecord::kSize});
    // The maximum is stored as two bytes, the low one first.
    EXPECT_EQ(bytes[372] | bytes[373] << 8, rules::sideHeroRecord(3).maxHitPoints);
    rules::SideHeroRecord back;
    ASSERT_TRUE(rules::decodeSideHeroRecord(bytes, back));
    std::vector<uint8_t> again;
    rules::encodeSideHeroRecord(back, again);
    // Encoding the decoded record again must give the same bytes, which shows that decoding keeps
    // what was written.
    EXPECT_EQ(again, bytes);
    bytes.pop_back();
    EXPECT_FALSE(rules::decodeSideHeroRecord(bytes, back));
}

TEST_F(HeroRulesTest, EquipmentSlotRules) {
    // Demo item classes: 6 "Copper Ring" class 5, 12 "Silver Amulet" class 9, 1 "Short Sword" class 0,
    // 24 "Old Coin" class 11.
    EXPECT_TRUE(rules::itemFitsSlot(6, 4));
    EXPECT_TRUE(rules::itemFitsSlot(6, 5));
    EXPECT_FALSE(rules::itemFitsSlot(6, 3));
    EXPECT_TRUE(rules::itemFitsSlot(12, 7));
    EXPECT_TRUE(rules::itemFitsSlot(0, 3));
    for (int slot = 0; slot < 7; ++slot) EXPECT_FALSE(rules::itemFitsSlot(24, slot));

    rules::HeroRecord hero;
    // Slot 2 is the only gap, in the worn part. The sword may go there, but the amulet may not and
    // the pack is full, so it is refused. Item 11 sits in pack slot 10, so the search for an item
    // covers the pack too.
    for (int k = 0; k < 11; ++k) {
        if (k != 2) hero.setEquipment(k, rules::makeItemSlot(static_cast<int16_t>(k + 1)));
    }
    EXPECT_TRUE(rules::canTakeItem(hero, 1));
    EXPECT_FALSE(rules::canTakeItem(hero, 12));
    EXPECT_EQ(rules::countEquippedItems(hero), 10);
    EXPECT_TRUE(rules::hasFreeEquipmentSlot(hero));
    EXPECT_TRUE(rules::hasEquippedItem(hero, 11));
    hero.setEquipment(9, rules::makeItemSlot(0));
    EXPECT_TRUE(rules::canTakeItem(hero, 24)) << "a class above 10 still goes into the pack";
}

// Thresholds are running totals compared with one roll: up to 30 gives Ash, the next 40 Birch, and
// the rest Cedarwood, since the last rule reaches to 100 although it says 90. A rule with several
// parts joins them without a space.
TEST_F(HeroRulesTest, NamingSetsPickRulesByThresholdAndFallBack) {
    install.write("NamingSets/Standard.nam",
                  datakit::namingSetText({{30, {"[ASH]"}}, {70, {"[BIRCH]"}}, {90, {"[CEDAR]", "[WOOD]"}}},
                                         {{"[ASH]", {"Ash"}}, {"[BIRCH]", {"", "Birch", ""}}, {"[CEDAR]", {"Cedar"}},
                                          {"[WOOD]", {"wood"}}}));
    std::map<std::string, int> seen;
    seedDice(0x31415926u, 0x27182818u);
    for (int i = 0; i < 2000; ++i) ++seen[rules::randomNameForSet(0)];
    EXPECT_NEAR(seen["Ash"] / 2000.0, 0.30, 0.05);
    EXPECT_NEAR(seen["Birch"] / 2000.0, 0.40, 0.05) << "blank lines are no parts";
    EXPECT_NEAR(seen["Cedarwood"] / 2000.0, 0.30, 0.05) << "the last threshold counts as 100";
    // Exactly three different names also means that no roll gave an empty name.
    EXPECT_EQ(seen.size(), 3u);

    // A section header shorter than five characters still ends the rules.
    install.write("NamingSets/HumanMale.nam", datakit::namingSetText({{100, {"[A]", "[B]"}}}, {{"[A]", {"Alberic"}}, {"[B]", {"son"}}}));
    EXPECT_STREQ(rules::randomNameForSet(4), "Albericson");

    install.write("NamingSets/GenericEvil.nam", "[RULES]\r\n50 [MISSING]\r\n");
    // A rule that names an absent section and a file that does not exist both end in the same
    // built-in name, which the Standard.nam written above cannot produce.
    EXPECT_STREQ(rules::randomNameForSet(1), "Tavrel");
    platform::deleteFile(install / "NamingSets/Fey.nam");
    EXPECT_STREQ(rules::randomNameForSet(15), "Tavrel");
    EXPECT_STREQ(rules::namingSetFile(99), "NamingSets\\Standard.nam");
    EXPECT_STREQ(rules::namingSetFile(-3), "NamingSets\\Standard.nam");
    core::languageSelection().number = 2;
    // Under language 2 these sets are replaced by set 0, an out-of-range 40 included, while 13
    // becomes 1 and 14 stays as it is.
    for (int set : {2, 5, 11, 15, 40}) EXPECT_EQ(rules::namingSetForLanguage(set), 0) << set;
    EXPECT_EQ(rules::namingSetForLanguage(13), 1);
    EXPECT_EQ(rules::namingSetForLanguage(14), 14);

    // A part longer than the result buffer is cut.
    install.write("NamingSets/Draconic.nam", "[RULES]\r\n100 [LONG] [LONG] [LONG] [LONG]\r\n[LONG]\r\n" + std::string(250, 'x') + "\r\n");
    char small[16];
    EXPECT_NE(rules::randomName("NamingSets\\Draconic.nam", small, sizeof small), nullptr);
    // Four parts of 250 characters meet a buffer of 16, so 15 characters and the terminator
    // remain.
    EXPECT_EQ(std::string(small), std::string(15, 'x'));
}

namespace {
// A fresh hero of the race and class, before any level is shared out.
rules::HeroRecord freshHero(int race, int heroClass) {
    rules::HeroRecord hero;
    frontend::resetNewHero(&hero);
    frontend::setRecordRace(race, hero);
    frontend::setRecordClass(heroClass, hero);
    return hero;
}
}  // namespace

TEST_F(HeroRulesTest, ComputerHeroIsReproducibleFromFixedDiceWords) {
    game::playerHeader(2).race = 1;
    game::setupPlayerEntry(2).heroLevel = 12;
    seedDice(0xDEADBEEFu, 0x0F1E2D3Cu);
    const rules::HeroRecord first = rules::buildComputerHero(2);
    seedDice(0xDEADBEEFu, 0x0F1E2D3Cu);
    const rules::HeroRecord second = rules::buildComputerHero(2);
    // The raw bytes are compared, so a difference in any field would show, the name included.
    EXPECT_EQ(std::memcmp(first.raw, second.raw, rules::HeroRecord::kSize), 0);

    EXPECT_EQ(first.level(), 12);
    EXPECT_EQ(first.race(), 1);
    EXPECT_NE(std::string(first.name()), "");
    EXPECT_LT(std::strlen(first.name()), 20u);
    // The class is read from the result because the test does not set it. What the finished hero
    // has beyond this baseline is what the levels added.
    const rules::HeroRecord base = freshHero(first.race(), first.heroClass());
    int points = 0;
    for (int a = 0; a < 4; ++a) points += first.attribute(a) - base.attribute(a);
    EXPECT_EQ(points, 12) << "one attribute point per level";
    int skillPoints = 0;
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) {
        // Levels can be compared only if both slots hold the same skill, so a mismatch stops the
        // test.
        ASSERT_EQ(first.skill(s).code, base.skill(s).code);
        skillPoints += first.skill(s).level - base.skill(s).level;
        // A required level equal to the hero's own 12 already counts as out of reach.
        if (base.skill(s).requiredLevel >= 12) {
            EXPECT_EQ(first.skill(s).level, base.skill(s).level) << "a skill above the hero's level gets nothing";
        }
    }
    EXPECT_EQ(skillPoints, 11) << "level - 1 skill points";
    EXPECT_GE(first.value348(), 25);
    EXPECT_LE(first.value348(), 36);
    const uint32_t types[] = {rules::computerHeroType(1, 1), rules::computerHeroType(1, 2), rules::computerHeroType(1, 3)};
    EXPECT_NE(std::find(std::begin(types), std::end(types), first.heroTypeCode()), std::end(types));
    // The last worn item is item 2 (class 1: slot 2), with its fixed slot values.
    const rules::ItemSlot worn = first.equipment(2);
    int wornItems = 0;
    for (int k = 0; k < 7; ++k) wornItems += first.equipment(k).empty() ? 0 : 1;
    // The dice may leave the hero without worn items, so the slot is checked only when there is at
    // least one.
    if (wornItems > 0) {
        EXPECT_EQ(worn.itemIndex(), 2);
        EXPECT_EQ(worn.values[1] >> 16, 2u);
        EXPECT_EQ(worn.values[2], 0xFFFFFFFFu);
    }
}

// Each case gives the range that the level must stay in. Against a human of level 12, difficulty 1
// gives 3 to 4 and difficulty 2 gives 6 to 9. Tournament points replace this with a fixed 17, and
// the greatest option only raises: 40 becomes 100, but 120 stays.
TEST_F(HeroRulesTest, ComputerHeroLevelRules) {
    struct Case {
        const char* what;
        int humanLevel;
        int difficulty;
        int setupLevel;
        bool tournament;
        bool greatest;
        int setupRoomType;
        int low, high;
    };
    const Case cases[] = {
        {"no human: 3 +- 2", 0, 0, 0, false, false, 0, 1, 5},
        {"difficulty 1 against level 12", 12, 1, 0, false, false, 0, 3, 4},
        {"difficulty 2 against level 12", 12, 2, 0, false, false, 0, 6, 9},
        {"tournament points", 12, 1, 0, true, false, 0, 17, 17},
        {"greatest raises to 100", 0, 0, 40, false, true, 0, 100, 100},
        {"greatest keeps 120", 0, 0, 120, false, true, 0, 120, 120},
        {"setup room type 10", 0, 0, 7, false, false, 10, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the setup and the options, so both are cleared before each one;
        // otherwise a flag set for one case would act in the next.
        game::resetGameSetup();
        core::advancedOptions() = core::AdvancedOptions{};
        core::advancedOptions().tournamentMode = c.tournament;
        core::advancedOptions().tournamentModePoints = 17;
        core::advancedOptions().iAmTheGreatest = c.greatest;
        // The setup room type is kept in this field; type 10 gives level 100 even though the setup
        // level is 7.
        game::setupRoomGameOptions().victoryCondition = static_cast<int16_t>(c.setupRoomType);
        game::setupPlayerEntry(4).heroLevel = static_cast<int16_t>(c.setupLevel);
        game::playerHeader(4).aiLevel = static_cast<int16_t>(c.difficulty);
        game::setComputerSlot(4, true);
        // Level 0 stands for no human player, so player 0 is then not made active and no human
        // level is set.
        if (c.humanLevel) {
            game::playerHeader(0).active = 1;
            rules::currentHero().setLevel(c.humanLevel);
        }
        // The bounds are checked over 39 different dice states. The unsigned product wraps round,
        // which is well defined and gives each seed a distinct first word.
        for (uint32_t seed = 1; seed < 40; ++seed) {
            seedDice(seed * 0x9E3779B9u, seed);
            const int level = rules::buildComputerHero(4).level();
            EXPECT_GE(level, c.low);
            EXPECT_LE(level, c.high);
        }
    }
}

TEST_F(HeroRulesTest, ComputerHeroCampaignEntryAndItems) {
    game::gameMode() = game::kCampaign;
    campaign::resetCampaign();
    campaign::Campaign& state = campaign::campaignState();
    state.mapCount = 1;
    state.maps[0].heroPresent[5] = 1;
    campaign::CampaignMapHero& entry = state.maps[0].heroes[5];
    // The entry's level and class come with flags of their own, and both are set so that the
    // values reach the hero.
    entry.levelSet = 1;
    entry.level = 30;
    entry.classSet = 1;
    entry.heroClass = 9;
    std::memset(entry.name, 'Z', sizeof entry.name);  // no terminator: cut to the name field
    campaign::setCurrentBattleMapIndex(0);
    campaign::campaignState().options.difficulty = 0;
    core::advancedOptions().iAmTheGreatest = 1;
    game::setupRoomGameOptions().victoryCondition = 0;
    // The game type that holds back the pack treasure is read from the game options; the setup
    // room's own field is 0 here.
    game::gameOptions().victoryCondition = 3;
    seedDice(7u, 11u);
    const rules::HeroRecord hero = rules::buildComputerHero(5);
    // Level 30 / 2 = 15. The greatest option is on but leaves a level given by the map alone.
    EXPECT_EQ(hero.level(), 15) << "the map's level, halved at difficulty 0, not raised to 100";
    EXPECT_EQ(hero.heroClass(), 9);
    EXPECT_EQ(std::string(hero.name()), std::string(19, 'Z'));
    for (int k = 7; k < 11; ++k) EXPECT_TRUE(hero.equipment(k).empty()) << "no pack treasure in game type 3";
    for (int u = 0; u < 8; ++u) EXPECT_FALSE(hero.retinueInUse(u));
    // The fixture's teardown above does not set the game mode, and the last check needs a hero
    // built outside the campaign.
    game::gameMode() = game::kSinglePlayer;

    // Level 999 gives a million experience points.
    campaign::setCurrentBattleMapIndex(-1);
    game::setupPlayerEntry(5).heroLevel = 999;
    core::advancedOptions().iAmTheGreatest = 0;
    EXPECT_EQ(rules::buildComputerHero(5).experience(), 1000000);
}
