/*
 * Applies research codes to players and checks what they leave behind: the list of held research,
 * bonuses by unit type, switches, summoned units and the units offered for choice. Effects that
 * leave the rules, such as announcements and summons, are caught by the fake services, which also
 * supply the dice rolls. The last test covers costs, list positions and the saved form of the
 * research lists.
 */
#include "core/revision.h"
#include "fake_rule_services.h"
#include "rules/costs.h"
#include "rules/research.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rules::makeTypeCode;

class ResearchTest : public rulestest::RuleServicesTest {
protected:
    // The 77 is the building number, which comes back in the record of a summoned unit.
    void apply(int player, const char* code) { rules::applyUpgrade(player, makeTypeCode(code), 0, 0, 77); }
};

TEST_F(ResearchTest, FamilyLevelsAndExactMembership) {
    hold(0, "PAR0");
    hold(0, "PAR2");
    hold(0, "PAR9");
    // An X in the last place asks for the whole family and gives the number of members held: PAR0,
    // PAR2 and PAR9 make 3. It is not the highest level. A full code answers 1 or 0.
    EXPECT_EQ(rules::hasUpgrade(0, makeTypeCode("PARX")), 3);
    EXPECT_EQ(rules::hasUpgrade(0, makeTypeCode("PAR9")), 1);
    EXPECT_EQ(rules::hasUpgrade(0, makeTypeCode("PAR1")), 0);
    EXPECT_EQ(rules::hasUpgrade(1, makeTypeCode("PARX")), 0);
    // Player numbers outside the table answer 0, so callers may ask without checking first.
    EXPECT_EQ(rules::hasUpgrade(-1, makeTypeCode("PAR0")), 0);
    EXPECT_EQ(rules::hasUpgrade(7, makeTypeCode("PAR0")), 0);
}

struct EffectCase {
    const char* research;
    const char* unit;
    rules::TypeBonusField field;
    int amount;
};

TEST_F(ResearchTest, UpgradeEffectsRaiseTheTypeBonuses) {
    const EffectCase cases[] = {
        {"PGS0", "ANSX", rules::kBonusResistance, 6}, {"PGS1", "ANLX", rules::kBonusResistance, 3},
        {"PINC", "ADCX", rules::kBonusDamage, 10},     {"PINC", "ADCX", rules::kBonusSpeed, 2},
        {"PBOM", "AICX", rules::kBonusRange, 2},       {"PBOM", "AICX", rules::kBonusDamage, 5},
        {"PWAR", "ABEX", rules::kBonusCombat, 2},      {"PMLK", "ALCX", rules::kBonusCombat, 5},
        {"PWE0", "AGEN", rules::kBonusDamage, 5},      {"PHUN", "ABIX", rules::kBonusRange, 2},
    };
    for (const EffectCase& c : cases) {
        // Each case starts from fresh state. PINC occurs twice for the same player, and research
        // already held is ignored when applied again.
        SetUp();
        const int row = addUnitType(c.unit, {}, 0);
        const int other = addUnitType("AZZZ", {}, 0);
        apply(2, c.research);
        EXPECT_EQ(rules::typeBonus(2, row, c.field), c.amount) << c.research;
        EXPECT_EQ(rules::hasUpgrade(2, makeTypeCode(c.research)), 1) << c.research;
        EXPECT_EQ(rules::typeBonus(1, row, c.field), 0) << c.research;
        // PWE0 is exempt, so the test makes no claim that its bonus spares unrelated types.
        if (std::string(c.research) != "PWE0") {
            EXPECT_EQ(rules::typeBonus(2, other, c.field), 0) << c.research;
        }
    }
    // Reads the state left by the last case, so the PHUN row has to stay at the end of the list.
    EXPECT_EQ(rules::researchSwitch(2, rules::kSwitchPHUN), 1);
}

TEST_F(ResearchTest, RecordingLimitsAndRepeats) {
    apply(0, "PDBY");
    EXPECT_EQ(rules::researchSwitch(0, rules::kSwitchPDBY), 1);
    EXPECT_EQ(fake.announcements, std::vector<int>{8});
    apply(0, "PDBY");  // already held: nothing, no announcement
    EXPECT_EQ(fake.announcements.size(), 1u);
    apply(0, "PRA0");
    apply(0, "PRA1");
    EXPECT_EQ(rules::researchState().movementBonus[0], 3);
    // The 51st research of a player does nothing.
    rules::researchState().counts[3] = 50;
    apply(3, "PZOM");
    EXPECT_EQ(rules::researchSwitch(3, rules::kSwitchPZOM), 0);
    // A player number from outside is refused.
    apply(7, "PZOM");
    apply(-2, "PZOM");
    EXPECT_EQ(rules::researchSwitch(7, rules::kSwitchPZOM), 0);
}

TEST_F(ResearchTest, SchoolBonusSummonsAndChosenUnits) {
    fake.heroHp[0] = 10;
    fake.dice = {4, 4};
    apply(0, "PSPR");
    apply(0, "PARR");
    // Both rolls of 4 lead to entry 3, and the two pieces of research together leave a bonus of 3
    // there.
    EXPECT_EQ(rules::researchState().schoolBonus[0][3], 3);
    EXPECT_EQ(rules::researchState().counts[0], 0);  // repeatable research is not recorded
    EXPECT_EQ(fake.schoolMessages.size(), 2u);
    fake.heroHp[0] = 0;
    apply(0, "PSPR");
    // Without a living hero the research gives message 131 instead.
    EXPECT_EQ(fake.schoolMessages.back().text, 131);

    fake.dice = {32};
    apply(1, "POMA");
    ASSERT_EQ(fake.summoned.size(), 1u);
    EXPECT_EQ(fake.summoned[0].code, makeTypeCode("AEFX"));
    EXPECT_EQ(fake.summoned[0].building, 77);
    fake.remote[1] = true;  // another machine controls the player
    apply(1, "POMC");
    // The count stays at 1, because no unit is requested here for a player controlled from another
    // machine.
    EXPECT_EQ(fake.summoned.size(), 1u);

    // "PQKN" fills a chosen slot each time; on the fourth it is recorded and held.
    fake.computer[4] = true;
    game::playerActive(5) = 1;
    game::playerRace(5) = 8;
    rules::pickRaceUnitCodes();
    EXPECT_EQ(rules::researchState().offeredUnits[0], makeTypeCode("AKGX"));
    EXPECT_EQ(rules::researchState().offeredUnits[3], makeTypeCode("AAEE"));
    for (int i = 0; i < 3; ++i) {
        apply(4, "PQKN");
        // While slots are still free the code is not recorded as held. Otherwise the repeat rule
        // would block the next application and the remaining slots would stay empty.
        EXPECT_EQ(rules::hasUpgrade(4, makeTypeCode("PQKN")), 0) << i;
    }
    apply(4, "PQKN");
    EXPECT_EQ(rules::hasUpgrade(4, makeTypeCode("PQKN")), 1);
    // The fourth application copies the fourth offered unit, AAEE, into the last slot.
    EXPECT_EQ(rules::researchState().chosenUnits[4][3], makeTypeCode("AAEE"));
}

TEST_F(ResearchTest, OfferedUnitsFollowThePairTableOrder) {
    struct Case {
        std::vector<int> otherRaces;  // races of the active players other than the local one
        const char* offered[4];
    };
    // Units follow the order of the table, not of the players: races 19 and 14 give AIMX first,
    // just as the table has it. Places left over are filled from AAEE, AAEF, AAEA and AAEW in that
    // order.
    const Case cases[] = {
        {{}, {"AAEE", "AAEF", "AAEA", "AAEW"}},
        {{15}, {"AGGX", "AGPY", "AGCY", "AGHY"}},
        {{11}, {"AVGX", "AVDX", "AAEE", "AAEF"}},
        {{19, 14}, {"AIMX", "ARGX", "ARCX", "AAEE"}},
        {{2, 8, 5}, {"AUGX", "AKGX", "AOGX", "AUAX"}},
        {{17, 18}, {"AQSX", "AEPX", "AAEE", "AAEF"}},
    };
    for (const Case& c : cases) {
        // Clears the players of the previous case, which would otherwise stay active and add their
        // races.
        game::resetGameRulesState();
        game::rulesLocalPlayer() = 0;
        game::playerActive(0) = 1;
        game::playerRace(0) = 15;  // the local player's own race does not count
        int player = 1;
        for (int race : c.otherRaces) {
            game::playerActive(player) = 1;
            game::playerRace(player++) = race;
        }
        rules::pickRaceUnitCodes();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rules::researchState().offeredUnits[i], makeTypeCode(c.offered[i])) << c.offered[i];
        }
    }
}

TEST_F(ResearchTest, CostTableListsAndSavedParts) {
    rules::CostRecord record;
    rules::researchCost(makeTypeCode("PCR4"), record);
    EXPECT_EQ(record.costs[0], 1200);
    EXPECT_EQ(record.costs[2], 1200);
    EXPECT_EQ(record.time, 180);
    game::rulesLocalPlayer() = 0;
    game::playerRace(0) = 19;
    EXPECT_EQ(rules::researchListIndex(makeTypeCode("BAH4")), 35);
    // An unknown code gives 0, the same answer as a race that the chosen revision lacks.
    EXPECT_EQ(rules::researchListIndex(makeTypeCode("PZZZ")), 0);
    core::setRevision(core::RevisionId::Earlier);  // 16 races: none for race 19
    EXPECT_EQ(rules::researchListIndex(makeTypeCode("BAH4")), 0);
    // The revision is global, so it must be set back before anything else runs.
    core::setRevision(core::RevisionId::Current);

    hold(6, "PFAR");
    rules::researchState().counts[5] = 999;  // a count beyond the list is cut on reading
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeResearchLists(out, rules::researchState());
    // The size is fixed and does not depend on the counts, not even on the 999 set above.
    EXPECT_EQ(bytes.size(), rules::kResearchListsSize);
    rules::ResearchState back;
    platform::ByteReader in(bytes);
    ASSERT_TRUE(rules::readResearchLists(in, back));
    EXPECT_EQ(back.counts[5], rules::kResearchListSize);
    EXPECT_EQ(back.lists[6][0], makeTypeCode("PFAR"));
}

}  // namespace
