/*
 * Checks the small lookup rules by running rows of inputs and expected results through them,
 * mostly at the edges where a result changes or is clamped. Tests that depend on heroes, research
 * or dice share one fixture, whose fake services let them script rolls and hero hit points. The
 * last test writes the saved rule state to bytes and reads it back under both revisions. Much of
 * this state is global, so tests clear what they set, or set it afresh, to stay independent.
 */
#include "core/game_text.h"
#include "fake_rule_services.h"
#include "rules/effect_params.h"
#include "rules/fixed_state_region.h"
#include "rules/game_data.h"
#include "rules/research.h"
#include "rules/special_skills.h"
#include "rules/type_requirements.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using rules::makeTypeCode;

// The rows sit on both sides of a step or beyond the ends. The time stays 45 up to 6 and is 42 at
// 7; a radius input of 5 gives 4 tiles and 6 gives 5. Negative and very large inputs take the
// nearest end value, as with 150 giving the same 6 seconds as 99.
TEST(SmallRuleTables, ConversionRadiusLevelBonusAndRating) {
    const std::pair<int, int> times[] = {{150, 6}, {5, 45}, {6, 45}, {7, 42}, {29, 13}, {30, 12}, {55, 10}, {99, 6}, {-4, 45}};
    for (auto [value, seconds] : times) EXPECT_EQ(rules::conversionTimeOf(value), seconds) << value;
    const std::pair<int, int> radii[] = {{-1, 3}, {0, 3}, {1, 4}, {5, 4}, {6, 5}, {25, 8}, {26, 9}, {30, 13}, {40, 13}};
    for (auto [value, tiles] : radii) EXPECT_EQ(rules::conversionRadiusOf(value), tiles) << value;
    const std::pair<int, int> bonus[] = {{-1, 0}, {0, 0}, {3, 20}, {9, 100}, {12, 100}};
    for (auto [level, value] : bonus) EXPECT_EQ(rules::upgradeLevelBonus(level), value) << level;
    EXPECT_EQ(rules::ratingTextNumber(25), 184);
    EXPECT_EQ(rules::ratingTextNumber(-3), 177);
    EXPECT_EQ(rules::ratingTextNumber(4), 179);
}

// The grid is two rows laid end to end, so with 8 cells the cell below index 0 is index 4, and
// with 4 cells it is index 2. Cells hold the unit's position in the size list, or -1 when empty.
// The unit of size 5 is placed first and fills 0, 1, 4 and 5; the unit of size 1 then takes cell
// 2, so three columns are in use, which is the value returned.
TEST(SeatLayout, BigUnitsFirstThenTallThenSmall) {
    const int16_t sizes[] = {1, 5};
    int16_t grid[8];
    EXPECT_EQ(rules::seatLayout(2, sizes, 8, grid), 3);
    const int16_t expected[8] = {1, 1, 0, -1, 1, 1, -1, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(grid[i], expected[i]) << i;
    const int16_t unseated[] = {3, 2};
    EXPECT_EQ(rules::seatLayout(2, unseated, 4, grid), 1);
    EXPECT_EQ(grid[0], 1);
    EXPECT_EQ(grid[2], 1);
}

class SpecialSkillTest : public rulestest::RuleServicesTest {
protected:
    void TearDown() override {
        // Names loaded from a file and the skills held by sides are global, so both go back to
        // their defaults before the base class cleans up.
        rules::resetSpecialSkills();
        for (int p = 0; p < 7; ++p) rules::sideSpecialSkills(p) = rules::SideSpecialSkills{};
        RuleServicesTest::TearDown();
    }
};

TEST_F(SpecialSkillTest, NamesFromSkillsCfgAndHeldSkills) {
    testsupport::TempFolder folder;
    // 90 characters, more than a name can hold; 63 of them are kept.
    const std::string longName(90, 'x');
    folder.write("Skills.cfg", "[SPECL_HEAD_000]\nFirst Skill\n[SPECL_HEAD_115]\n" + longName + "\n");
    ASSERT_TRUE(rules::loadSpecialSkillsFrom(folder / "Skills.cfg"));
    EXPECT_STREQ(rules::specialSkill(0)->name, "First Skill");
    EXPECT_EQ(std::strlen(rules::specialSkill(115)->name), 63u);
    // The file has no entry for skill 1, so its built-in name stays. Loading changes only the
    // skills it lists.
    EXPECT_STREQ(rules::specialSkill(1)->name, "Healing Grandmastery");
    EXPECT_FALSE(rules::loadSpecialSkillsFrom(folder / "missing.cfg"));
    // 115 is the last valid id; one past it gives null instead of a stray record.
    EXPECT_EQ(rules::specialSkill(116), nullptr);

    game::rulesLocalPlayer() = 0;
    // Setting the index alone is not enough: the matching active flag must be set too before the
    // skill counts as held.
    rules::sideSpecialSkills(2).index[3] = 1;  // a grandmastery: id 38
    EXPECT_FALSE(rules::hasSpecialSkill(2, 38, false));
    rules::sideSpecialSkills(2).active[3] = 1;
    EXPECT_TRUE(rules::hasSpecialSkill(2, 38, false));
    EXPECT_FALSE(rules::hasSpecialSkill(2, 38, true));  // no living hero
    fake.heroHp[2] = 1;
    EXPECT_TRUE(rules::hasSpecialSkill(2, 38, true));
    rules::sideSpecialSkills(2).index[3] = 500;  // an index from outside matches nothing
    EXPECT_FALSE(rules::hasSpecialSkill(2, 38, false));
    EXPECT_FALSE(rules::hasSpecialSkill(9, 38, false));
}

TEST_F(SpecialSkillTest, CastingChanceAndKnownTier) {
    int16_t count = 0, percent = 0;
    EXPECT_FALSE(rules::castingChance(1, 12, 31, count, percent));  // no hero
    fake.heroHp[1] = 5;
    // One row gives the hero level and spell, then the expected result, count and percent.
    struct Case {
        int level, spell;
        bool ok;
        int count, percent;
    };
    // A refusal must also clear both outputs: the row {3, 33} follows one that left 1 and 50, yet
    // expects 0 and 0.
    const Case cases[] = {{12, 31, true, 2, 0}, {12, 35, true, 1, 50}, {12, 39, true, 1, 50}, {3, 33, false, 0, 0}, {0, 30, false, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(rules::castingChance(1, c.level, c.spell, count, percent), c.ok) << c.level << " " << c.spell;
        EXPECT_EQ(count, c.count) << c.level << " " << c.spell;
        EXPECT_EQ(percent, c.percent) << c.level << " " << c.spell;
    }
    // With the same level and spell as the 50 percent row, the side's bonus adds 30 and being a
    // computer player adds 50.
    fake.computer[1] = true;
    rules::castingBonus(1) = 30;
    rules::castingChance(1, 12, 35, count, percent);
    EXPECT_EQ(percent, 100);  // 50 + 30 + 50, capped
    // The bonus is global and the fixture does not restore it.
    rules::castingBonus(1) = 0;

    game::rulesLocalPlayer() = 0;
    EXPECT_EQ(rules::knownSpellTier(3, 55), 1);
    // Side 0 is the local player here and has been given no spells, so the ten ids 20 to 29 all
    // report tier 0.
    for (int rank = 0; rank < 10; ++rank) EXPECT_EQ(rules::knownSpellTier(0, 20 + rank), 0);
}

TEST_F(SpecialSkillTest, MissileCodes) {
    const int row = addUnitType("AHMX", {}, 0);
    (void)row;
    struct Case {
        const char* shooter;
        int kind, player;
        const char* research;
        int die;
        const char* missile;
    };
    // Results can hang on the die, as AQDX gives EMAP on a 1 and EMA0 on a 2, or on research, as
    // AKNX gives EMM4 only for the player who holds PDAR. Player -1 owns nothing and gets the
    // plain EMM2, although PDAR is held in that row as well.
    const Case cases[] = {
        {"AHHX", 0, 0, nullptr, 2, "EMA1"}, {"AHHX", 5, 0, nullptr, 2, "EMC0"}, {"AHHX", 3, 0, nullptr, 2, "EMF0"},
        {"AQDX", 0, 0, nullptr, 1, "EMAP"}, {"AQDX", 0, 0, nullptr, 2, "EMA0"}, {"AKMX", 11, 0, nullptr, 2, "EMFP"},
        {"AHMX", 11, 0, nullptr, 2, "EMA2"}, {"AKNX", 2, 1, "PDAR", 2, "EMM4"}, {"AKNX", 2, -1, "PDAR", 2, "EMM2"},
        {"AXXX", 6, 0, nullptr, 2, "EMM3"}, {"BXXX", 9, 0, nullptr, 2, "EMA0"},
    };
    for (const Case& c : cases) {
        // Research from an earlier row would change the missile, so the state starts blank for
        // every row.
        rules::researchState() = rules::ResearchState{};
        if (c.research) hold(1, c.research);
        fake.dice = {c.die};
        fake.rolls.clear();
        EXPECT_EQ(rules::missileCodeFor(c.kind, makeTypeCode(c.shooter), c.player), makeTypeCode(c.missile)) << c.shooter << " " << c.kind;
    }
}

TEST(EffectParams, TellingRowsAndUnlistedCodes) {
    // The start values differ from what the first call must produce, so the checks fail if an
    // output is left unwritten.
    rules::TypeCode sprite = 0;
    bool particles = true;
    rules::ParticleParams params;
    // A code without a row is displayed as itself, without particles.
    rules::effectDisplayParams(makeTypeCode("EZZZ"), sprite, particles, params);
    EXPECT_EQ(sprite, makeTypeCode("EZZZ"));
    EXPECT_FALSE(particles);
    rules::effectDisplayParams(makeTypeCode("EPOC"), sprite, particles, params);
    EXPECT_EQ(sprite, makeTypeCode("EDUM"));
    EXPECT_TRUE(particles);
    EXPECT_EQ(params.values[10], 20);
    EXPECT_EQ(params.bytes[1], 3);
    rules::effectDisplayParams(makeTypeCode("EBLS"), sprite, particles, params);
    EXPECT_EQ(sprite, makeTypeCode("EZ21"));
    rules::TypeCode impact = 0;
    rules::missileDisplayParams(makeTypeCode("EMM1"), sprite, particles, params, impact);
    EXPECT_EQ(params.values[10], 100);
    EXPECT_EQ(params.values[14], -2);
    EXPECT_EQ(impact, makeTypeCode("EMM1"));
    // Only the sprite is borrowed from EMM3; the impact keeps the missile's own code.
    rules::missileDisplayParams(makeTypeCode("EMS0"), sprite, particles, params, impact);
    EXPECT_EQ(sprite, makeTypeCode("EMM3"));
    EXPECT_EQ(impact, makeTypeCode("EMS0"));
}

TEST_F(SpecialSkillTest, BuildingAmbientParams) {
    // One object serves all the calls, so later checks also show that old values are replaced:
    // p[14] goes from 5 to 2 and p[10] from 10 to 9.
    rules::AmbientParams params;
    fake.dice = {1};
    rules::buildingEffectParams(makeTypeCode("BKA2"), params);
    EXPECT_EQ(params.p[0], 5);
    EXPECT_EQ(params.p[14], 5);
    EXPECT_EQ(params.p[10], 10);
    fake.dice = {2};
    rules::buildingEffectParams(makeTypeCode("BPFC"), params);
    EXPECT_EQ(params.p[1], 32);
    rules::buildingEffectParams(makeTypeCode("BKG4"), params);
    EXPECT_EQ(params.p[1], 4);
    EXPECT_EQ(params.p[10], 9);
    // An unlisted code still gets usable default values.
    rules::buildingEffectParams(makeTypeCode("BZZZ"), params);
    EXPECT_EQ(params.p[6], 10);
    EXPECT_EQ(params.p[14], 2);
}

TEST_F(SpecialSkillTest, FixedStateRegionSizeAndRoundTripInBothRevisions) {
    for (core::RevisionId id : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        core::setRevision(id);
        rules::requirementsTable().count = 0;
        hold(3, "PFAR");
        // The bonus array is indexed by player, then type, then bonus kind, but the switches by
        // switch first and player second. The accessors below take the player first in both cases.
        rules::researchState().typeBonuses[6][279][5] = 9;
        rules::researchState().switches[13][6] = 1;
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        rules::writeFixedStateRegion(out);
        EXPECT_EQ(bytes.size(), rules::fixedStateRegionSize(id));
        // Blanking the state makes sure that the values checked next come from the bytes and not
        // from memory.
        rules::researchState() = rules::ResearchState{};
        platform::ByteReader in(bytes);
        EXPECT_TRUE(rules::readFixedStateRegion(in));
        EXPECT_EQ(rules::hasUpgrade(3, makeTypeCode("PFAR")), 1);
        EXPECT_EQ(rules::typeBonus(6, 279, rules::kBonusResistance), 9);
        EXPECT_EQ(rules::researchSwitch(6, rules::kSwitchPHUN), 1);
        // One byte less than the full region must be refused.
        platform::ByteReader shortRegion(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(rules::readFixedStateRegion(shortRegion));
        rules::researchState() = rules::ResearchState{};
    }
    // The revision is a global setting, so later tests need the current one back.
    core::setRevision(core::RevisionId::Current);
    // The revisions differ only in the requirement records.
    EXPECT_EQ(rules::fixedStateRegionSize(core::RevisionId::Earlier) - rules::fixedStateRegionSize(core::RevisionId::Current),
              1260u * 304u - 950u * 376u);
    // 11760 is 7 * 280 * 6 and 98 is 14 * 7, so the cells [6][279][5] and [13][6] set above are
    // the last ones of blocks with those shapes.
    EXPECT_EQ(rules::fixedStateRegionSize(core::RevisionId::Current),
              rules::typeTablesSize() + 950u * 376u + 2 + 1414 + 11760 + 98 + 338);
}

}  // namespace
