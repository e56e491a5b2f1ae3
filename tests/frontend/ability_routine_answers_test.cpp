// The routines the ability keys, the ability buttons and the building powers name reach the unit
// abilities: each routine's request, the summons at the tile they are given or else at the
// user's own.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_setup.h"
#include "spells/spell_routine_fixture.h"
#include "ui/card_services.h"

namespace {

using R = ui::AbilityRoutine;

// Runs the ability routines with player 0's race set to 0, so that the summon depending on the
// race has one known answer. The race is kept in race_ and put back before the base class tears
// down, since the player headers outlive the test.
class AbilityRoutineAnswers : public testsupport::SpellRoutineTest {
protected:
    void SetUp() override {
        SpellRoutineTest::SetUp();
        // The striker types are handed out as const, so the cast is what lets the test set their
        // size to 1.
        for (const char* type : {"AABA", "AKLX", "AOSX", "AHLX", "AASX", "AFMX", "AGSP", "AHKX", "AHFX", "AHDX", "AHGX",
                                 "AHBX"})
            const_cast<rules::ArmyType&>(striker(type)).size = 1;
        race_ = game::playerHeader(0).race;
        game::playerHeader(0).race = 0;
    }
    void TearDown() override {
        game::playerHeader(0).race = race_;
        SpellRoutineTest::TearDown();
    }
    int16_t race_ = 0;
};

TEST_F(AbilityRoutineAnswers, EachRoutineSendsItsAbilitysRequest) {
    struct Case {
        R routine;
        int action;
        const char* type;  // the created type or missile, "" none
    } cases[] = {
        {R::castSpell210, 1, ""},           {R::castSpell211, 16, "EMA1"},
        {R::inflictDiseaseAround, 13, ""},  {R::grantBonus24Effect, 100, ""},
        {R::raiseUnitsFromCorpses, 39, "AHLX"}, {R::scatterEffectMissiles, 35, ""},
        {R::depleteTargetStock, 36, ""},    {R::harvestCorpseResources, 28, ""},
        {R::harvestDebrisResources, 33, ""}, {R::summonAABA, 6, "AABA"},
        {R::summonAKLX, 6, "AKLX"},         {R::summonAOSX, 6, "AOSX"},
        {R::summonAHLX, 6, "AHLX"},         {R::summonAASX, 6, "AASX"},
        {R::summonAFMX, 6, "AFMX"},         {R::summonAGSP, 6, "AGSP"},
        {R::summonRaceUnits, 6, "AHFX"},    {R::summonAAGX, 6, "AHGX"},
        {R::summonAABX, 6, "AHBX"},
    };
    // The request list is emptied for each case, so exactly one request must come from the routine
    // just run. A type of "" is compared with code 0. With race 0 and a roll of 2 the race summon
    // must name AHFX.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.routine));
        services.sentToHost.clear();
        services.dice = 2;  // the race summon's roll
        ui::cardServices().runAbility(c.routine, &caster(), 1);
        const auto sent = requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.action);
        EXPECT_EQ(sent[0].typeCode, *c.type ? rules::makeTypeCode(c.type) : 0u);
        // Action 6 is the plain summon. The corpse raising also names a type but sends action 39,
        // so no tile is checked for it.
        if (c.action == 6) {  // at the user's own tile
            EXPECT_EQ(sent[0].targetX[0], 20);
            EXPECT_EQ(sent[0].targetY[0], 20);
        }
    }
}

TEST_F(AbilityRoutineAnswers, ASummonAtATileTakesThatTile) {
    // With 2 as the last argument the request carries 4 in values[0]. The tile is read at index 3,
    // the fourth entry, so a request that filled in just the first entry would fail.
    ui::cardServices().runSummon(R::summonAHLX, &caster(), 33, 12, 2);
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[0], 4);
    EXPECT_EQ(sent[0].targetX[3], 33);
    EXPECT_EQ(sent[0].targetY[3], 12);
}

}  // namespace
