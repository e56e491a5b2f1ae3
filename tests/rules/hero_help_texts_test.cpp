/*
 * Checks the popup help lines for hero attributes and skills, and the haste a side's army gets.
 * Each help test loads numbered format texts through the fixture, lets the rules code fill a
 * caller-owned array of fixed-size lines, and compares the lines with exact strings. The returned
 * width is checked against a fresh measurement of the same lines. The haste test changes shared
 * research state, so it keeps a copy and puts it back.
 */
#include "rules_fixture.h"

#include "core/text_metrics.h"
#include "rules/hero_help_texts.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"

#include <cstring>
#include <string>

namespace {

std::map<int, std::string> helpTexts() {
    std::map<int, std::string> texts = rulestest::ruleTexts();
    const std::map<int, std::string> mine = {
        {693, "Combat %d"},   {694, "Damage %d"},        {695, "Hit points %d"}, {696, "Blows %d"},
        {697, "Speed %d x%.2f"}, {698, "Resist %d"},     {699, "Armor %d"},      {700, "Recovery %d"},
        {701, "Mana %d"},     {702, "Regen %d"},         {703, "Reserve %d"},    {704, "Power %d"},
        {705, "Haste %d"},    {708, "Retinue max %d"},   {709, "Retinue %d"},    {710, "Strength %d"},
        {711, "Agility %d"},  {712, "Wisdom %d"},        {713, "Charisma %d"},   {1209, "Costs %d points"}, {773, "Vitality"},
    };
    // Assignment replaces a fixture text that has the same number, where an insert would keep the
    // old one.
    for (const auto& [n, t] : mine) texts[n] = t;
    return texts;
}

class HeroHelpTextsTest : public rulestest::RulesFixture {
protected:
    void SetUp() override {
        // The base setup runs first; the merged texts are then parsed, so the format strings above
        // are the ones the tests see. The size 1300 leaves room for the highest number used here,
        // 1209.
        RulesFixture::SetUp();
        const std::string texts = datakit::gameTextFileContent(helpTexts(), 1300);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    char lines[rules::kAttributeHelpLines][rules::kHelpTextLineSize] = {};
    char skill[rules::kSkillHelpLines][rules::kHelpTextLineSize] = {};
};

int widestOf(const char (*lines)[rules::kHelpTextLineSize], int count) {
    int w = 0;
    for (int i = 0; i < count; ++i) w = std::max(w, core::textWidth(rules::kPopupHelpFont, lines[i]));
    return w;
}

TEST_F(HeroHelpTextsTest, AttributeLinesAtTheValueAndTheNext) {
    struct Case {
        int attribute, value;
        const char *first, *current, *next;
        int line;  // bonus line checked at the current (1 + line) and the next value (6 + line)
    };
    const Case cases[] = {
        {0, 10, "Strength 11", "Blows 4", "Blows 4", 3},              // kind 3: a0 / 3 + 1
        {0, 11, "Strength 12", "Combat 15", "Combat 16", 0},          // kind 0 with base 4
        {1, 30, "Agility 31", "Speed 23 x0.50", "Speed 24 x0.48", 0}, // kinds 4 and 16
        {1, 40, "Agility 41", "Recovery 10", "Recovery 10", 3},       // kind 7 capped
        {2, 19, "Wisdom 20", "Regen 3", "Regen 4", 1},                // kind 9
        {2, 10, "Wisdom 11", "Reserve 30", "Reserve 33", 2},          // kind 11 on line 3
        {3, 10, "Charisma 11", "Discount 5 (5%)", "Discount 6 (6%)", 1},
        {3, -2, "Charisma -1", "Surcharge -7 (-8%)", "Surcharge -6 (-6%)", 1},
        {3, 60, "Charisma 61", "Retinue max 19", "Retinue max 19", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const int width = rules::attributeHelpText(c.attribute, c.value, lines);
        EXPECT_STREQ(lines[0], c.first);
        EXPECT_STREQ(lines[1 + c.line], c.current);
        EXPECT_STREQ(lines[6 + c.line], c.next);
        EXPECT_EQ(lines[5][0], '\0');
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_NE(lines[i][0], '\0') << i;
        EXPECT_EQ(width, widestOf(lines, rules::kAttributeHelpLines));
        EXPECT_GT(width, 0);
    }
    // Attribute 4 is past the last one, 3. The old text shows that such a call clears the lines as
    // well as returning width 0.
    std::strcpy(lines[3], "stale");
    EXPECT_EQ(rules::attributeHelpText(4, 10, lines), 0);
    for (const auto& line : lines) EXPECT_EQ(line[0], '\0');
}

TEST_F(HeroHelpTextsTest, SkillHelpAndRaiseHelp) {
    // Code 2: ten hit points a level; level 0 shows level 1 alone.
    rules::skillHelpText(2, 0, skill);
    EXPECT_STREQ(skill[0], "Vitality +1");
    EXPECT_STREQ(skill[1], "Hit points +10");
    EXPECT_EQ(skill[2][0], '\0');
    EXPECT_EQ(skill[3][0], '\0');

    // Level 3 gives 3 * 10 = 30 and the next level 4 * 10 = 40, so all four lines are filled.
    const int width = rules::skillHelpText(2, 3, skill);
    EXPECT_STREQ(skill[0], "Vitality +3");
    EXPECT_STREQ(skill[1], "Hit points +30");
    EXPECT_STREQ(skill[2], "Vitality +4");
    EXPECT_STREQ(skill[3], "Hit points +40");
    EXPECT_EQ(width, widestOf(skill, rules::kSkillHelpLines));

    rules::skillRaiseHelpText(2, 3, 7, skill);
    EXPECT_STREQ(skill[0], "Vitality +4");
    EXPECT_STREQ(skill[1], "Costs 7 points");
    EXPECT_STREQ(skill[2], "Hit points +40");
    // The call before left "Hit points +40" here, so an empty line proves that unused lines are
    // cleared.
    EXPECT_EQ(skill[3][0], '\0');
}

TEST_F(HeroHelpTextsTest, ArmyHasteFromResearchOrTheLivingHero) {
    const rules::ResearchState saved = rules::researchState();
    EXPECT_EQ(rules::armyHasteValue(2), 0);
    for (const char* code : {"PMO0", "PMO1", "POLI", "PWRM"})
        rules::applyUpgrade(2, rules::makeTypeCode(code), 0, 0, 77);
    EXPECT_EQ(rules::armyHasteValue(2), 6 + 2 + 5);
    EXPECT_EQ(rules::armyHasteValue(7), 0);
    EXPECT_EQ(rules::armyHasteValue(-1), 0);

    world::Unit& hero = placeHero(2, 100);
    // A living hero's own haste is the answer, in place of the 13 from research.
    EXPECT_EQ(rules::armyHasteValue(2), hero.heroHaste());
    hero.stats.hitPoints = 0;  // a dead hero leaves the research's haste
    EXPECT_EQ(rules::armyHasteValue(2), 13);
    // The checks above use EXPECT, which does not leave the test on failure, so this restore is
    // still reached.
    rules::researchState() = saved;
}

}  // namespace
