// The trigger conditions: each met and unmet, the counting rules, the hero state bits, the
// selection and player conditions and the standard conditions that decide a game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign/trigger_conditions.h"
#include "campaign/trigger_fixture.h"
#include "net/play_services.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure.h"

namespace {

using campaign::TriggerRuntime;

// Runs trigger conditions one at a time by building a small trigger table, starting the runtime,
// changing world or statistics state and asking firesFor whether trigger 1's fired count moved.
// The tests put a filler at index 0 with add(0), so the trigger under test lands at index 1, which
// firesFor reads. State lives in globals shared with the engine (trigger table, statistics, player
// headers, research, engine outcome flags), so loops clear what they touch before each case. State
// is mostly changed after start(), because start() builds a fresh runtime. Conditions that decide
// a game are judged by the engine's outcome flags and the recorded commands instead of the fired
// count.
class TriggerConditionsTest : public testsupport::TriggerTest {
protected:
    // The base set-up runs first, then the type tables are emptied and filled with two armies and
    // two buildings. Row order matters: the per-type statistics are indexed by table row, so AHSW
    // and BHKE are counted at index 0, AHMI and BHFA at index 1.
    void SetUp() override {
        TriggerTest::SetUp();
        rules::TypeTables& tables = freshTypeTables();
        tables.armies[0].code = rules::makeTypeCode("AHSW");
        tables.armies[1].code = rules::makeTypeCode("AHMI");
        tables.armyCount = 2;
        tables.buildings[0].code = rules::makeTypeCode("BHKE");
        tables.buildings[1].code = rules::makeTypeCode("BHFA");
        tables.buildingCount = 2;
        // A full copy, because the condition table overwrites the global research state for every
        // case.
        savedResearch_ = std::make_unique<rules::ResearchState>(rules::researchState());
    }
    // The research state goes back before the base tear-down; the type tables are put back by the
    // base class itself.
    void TearDown() override {
        rules::researchState() = *savedResearch_;
        TriggerTest::TearDown();
    }

    // Evaluates trigger 1 for side 0 and says whether it fired.
    bool firesFor(int player = 0, world::Figure* figure = nullptr) {
        // The result is a change in the count, not its value, so a trigger that has fired before
        // can be asked again. A call may also alter statistics or the trigger's own value, so two
        // calls in a row need not agree.
        const int16_t before = trigger(1).firedCount;
        campaign::evaluateTriggerConditions(*campaign::triggerRuntime(), player, 1, figure);
        return trigger(1).firedCount != before;
    }

    // Owns the research state as it was before the test; filled in SetUp and read back in
    // TearDown.
    std::unique_ptr<rules::ResearchState> savedResearch_;
};

TEST_F(TriggerConditionsTest, EachConditionFiresWhenMetAndOnlyThen) {
    struct Case {
        const char* what;
        uint16_t condition;
        int16_t value;
        int32_t parameter;
        std::function<void()> meet;  // nothing: the condition is met from the start or never
        // False marks rows whose change must still leave the condition unmet, such as 99 of a
        // resource where 100 is asked.
        bool metThen = true;
    };
    // Kept as a type code here and cast to the signed parameter field where a row uses it.
    const rules::TypeCode swordsman = rules::makeTypeCode("AHSW");
    // Each row gives the condition number, its value, its parameter and the change that should
    // meet it. A parameter of -1 stands for any type or every resource; otherwise it is a type
    // code, a side or a resource index, depending on the condition.
    const Case cases[] = {
        {"3 standing of a type", 3, 2, int32_t(rules::makeTypeCode("BHFA")),
         [] { campaign::buildingStatistics(0).standingPerType[1] = 2; }},
        {"4 living of a type", 4, 3, int32_t(swordsman), [] { campaign::unitStatistics(0).livingPerType[0] = 3; }},
        {"5 killed of a type", 5, 1, int32_t(rules::makeTypeCode("AHMI")),
         [] { campaign::unitStatistics(0).killedPerType[1] = 1; }},
        {"5 killed of any type", 5, 3, -1,
         [] {
             // With parameter -1 the rows are summed: 1 + 2 gives the 3 asked for, though neither
             // row reaches it alone.
             campaign::unitStatistics(0).killedPerType[0] = 1;
             campaign::unitStatistics(0).killedPerType[1] = 2;
         }},
        {"6 killed of a side", 6, 2, 1, [] { campaign::unitStatistics(0).opponents[1].total = 2; }},
        {"8 destroyed of a type", 8, 1, int32_t(rules::makeTypeCode("BHKE")),
         [] { campaign::buildingStatistics(0).destroyedPerType[0] = 1; }},
        {"9 destroyed of a side", 9, 4, 6, [] { campaign::buildingStatistics(0).opponents[6].total = 4; }},
        {"27 captured", 27, 2, 0, [] { campaign::capturedBuildings(0) = 3; }},
        {"28 researched", 28, 2, 0, [] { rules::researchState().counts[0] = 2; }},
        {"29 one resource", 29, 100, 2, [] { game::playerHeader(0).resources[2] = 100; }},
        {"29 every resource", 29, 50, -1,
         [] {
             // All entries are raised, since parameter -1 asks for the amount in every resource
             // and not in their sum.
             for (int16_t& amount : game::playerHeader(0).resources) amount = 50;
         }},
        {"33 a side out", 33, 0, 1, [] { game::sideGameState(1).out = 1; }},
        {"34 a score counter", 34, 5, 1,
         [] {
             // The second number is the counter compared with the value 5; the first must be
             // non-zero for it to count, as the later row with {0, 9} shows.
             game::sideGameState(1).victory = {1, 5};
         }},
        {"35 a hero dead", 35, 0, 1, nullptr},  // met from the start: side 1 has no hero
        {"7 has no test", 7, 0, 0, nullptr},
        {"6 past the sides", 6, 0, 7, nullptr},
        {"29 another resource", 29, 0, 4, nullptr},
        {"33 a side that does not take part", 33, 0, 5, [] { game::sideGameState(5).out = 1; }, false},
        {"34 a counter not shown", 34, 5, 1, [] { game::sideGameState(1).victory = {0, 9}; }, false},
        {"29 one resource below", 29, 100, 2, [] { game::playerHeader(0).resources[2] = 99; }, false},
        {"6 a count past the value", 6, 2, 1, [] { campaign::unitStatistics(0).opponents[1].total = 3; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a row can change is reset here, so no count carries over into the next. The
        // two active flags are set after resetGameSetup, and only sides 0 and 1 take part, which
        // is what the row for side 5 relies on.
        campaign::clearTriggerTable(campaign::triggerTable());
        resetPlayerStatistics();
        rules::researchState() = rules::ResearchState{};
        game::resetGameSetup();
        game::playerHeader(0).active = game::playerHeader(1).active = 1;
        add(0);
        add(c.condition, c.value, c.parameter);
        start();
        // Evaluated once before the change, so a row passes only if its own change made the
        // difference. Condition 35 is the exception, being met with no hero on side 1.
        const bool metFromStart = c.condition == 35;
        EXPECT_EQ(firesFor(), metFromStart);
        if (c.meet) {
            c.meet();
            EXPECT_EQ(firesFor(), c.metThen);
        }
        // Another player's trigger is not tested for side 0.
        trigger(1).player = 1;
        // In the row for condition 35 the condition still holds at this point, so the changed
        // player alone keeps the trigger from firing.
        EXPECT_FALSE(firesFor());
    }
}

TEST_F(TriggerConditionsTest, CountsAreComparedForEqualityAndSomeAreReset) {
    // 3 with value 2 over every type: the second building makes the sum 2; all counts restart.
    add(0);
    add(3, 2, -1);
    start();
    campaign::BuildingStatistics& buildings = campaign::buildingStatistics(0);
    // One building gives a sum of 1 against the value 2, so nothing fires. One more in the other
    // row makes 2, and the firing sets both rows back to 0.
    buildings.standingPerType[0] = 1;
    EXPECT_FALSE(firesFor());
    buildings.standingPerType[1] = 1;
    EXPECT_TRUE(firesFor());
    EXPECT_EQ(buildings.standingPerType[0], 0);
    EXPECT_EQ(buildings.standingPerType[1], 0);
    buildings.standingPerType[1] = 3;  // jumped past the value
    EXPECT_FALSE(firesFor());

    // 4 keeps its counts in the tutorial.
    for (const int16_t mode : {game::kSinglePlayer, game::kTutorial}) {
        game::gameMode() = mode;
        campaign::clearTriggerTable(campaign::triggerTable());
        add(0);
        add(4, 2, int32_t(rules::makeTypeCode("AHMI")));
        start();
        // Index 1 is the row of AHMI, the type this trigger asks for.
        campaign::unitStatistics(0).livingPerType[1] = 2;
        EXPECT_TRUE(firesFor()) << mode;
        EXPECT_EQ(campaign::unitStatistics(0).livingPerType[1], mode == game::kTutorial ? 2 : 0);
    }
    game::gameMode() = game::kSinglePlayer;

    // 6 with field 14 = 10 raises its value after each firing: every kill fires.
    campaign::clearTriggerTable(campaign::triggerTable());
    add(0);
    // For this condition areaSize is not an area: 10 makes each firing raise the value by one.
    // Kill 1 meets value 1 and leaves 2, kill 2 meets 2 and leaves 3, so an equality test keeps up
    // with a running total that is not reset.
    add(6, 1, 1).areaSize = 10;
    start();
    for (int16_t kills = 1; kills <= 3; ++kills) {
        campaign::unitStatistics(0).opponents[1].total = kills;
        EXPECT_TRUE(firesFor()) << kills;
        EXPECT_EQ(trigger(1).value, kills + 1);
    }

    // A type row past the per-type counts is unmet.
    rules::typeTables().armies[campaign::statisticsArmyTypes()].code = rules::makeTypeCode("AHXX");
    rules::typeTables().armyCount = static_cast<uint16_t>(campaign::statisticsArmyTypes() + 1);
    campaign::clearTriggerTable(campaign::triggerTable());
    add(0);
    add(4, 0, int32_t(rules::makeTypeCode("AHXX")));
    start();
    EXPECT_FALSE(firesFor());
}

TEST_F(TriggerConditionsTest, AreaConditionsTakeTheUnitThatSteppedIn) {
    world::Unit* swordsman = placedUnit(0, "AHSW");
    world::Unit* wolf = placedUnit(6, "ACSO");
    world::Unit* hero = placedUnit(0, "AHHE");
    // The hero flag, not the type code, is set by hand here; conditions 2 and 36 fire for this
    // unit and not for the plain swordsman or for no unit.
    hero->stats.hero = 1;
    world::Unit* named = placedUnit(0, "AHSW");
    std::strcpy(named->stats.name, "Brann");
    struct Case {
        uint16_t condition;
        int32_t parameter;
        world::Unit* unit;
        bool fires;
    };
    const Case cases[] = {
        {1, -1, swordsman, true},  {1, -1, wolf, false},  // creatures never trigger
        {1, int32_t(rules::makeTypeCode("AHSW")), swordsman, true},
        {1, int32_t(rules::makeTypeCode("AHMI")), swordsman, false},
        {2, 0, hero, true},        {2, 0, swordsman, false},
        {31, 0, named, true},      {31, 0, swordsman, false},
        {36, 0, hero, true},       {36, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        campaign::clearTriggerTable(campaign::triggerTable());
        add(0);
        campaign::Trigger& t = add(c.condition, 0, c.parameter);
        t.player = static_cast<uint16_t>(campaign::kEveryPlayer);
        // Condition 31 takes the name to look for from the text of action slot 3. It is filled in
        // for every case, and the other conditions are unaffected by it.
        std::strcpy(t.actions[3].text, "Brann");
        start();
        // The unit's own side is passed as the player, so the wolf is evaluated for side 6; a case
        // without a unit uses side 0 and a null figure.
        EXPECT_EQ(firesFor(c.unit ? c.unit->side : 0, c.unit ? c.unit->figure : nullptr), c.fires)
            << c.condition << " " << c.parameter;
    }
}

TEST_F(TriggerConditionsTest, HeroStateConditionsNeedTheirListedBitsClear) {
    // Row n belongs to condition 36 + n and lists the bit numbers that must all be clear.
    const std::vector<std::vector<int>> mustBeClear = {
        {1, 2, 3, 4, 5, 7, 8, 10, 19, 23, 24, 27}, {0, 1, 2, 3, 4, 5, 6, 7, 10, 19, 23, 24},
        {0, 1, 2, 5, 6, 7, 8, 10, 23, 24, 27},     {0, 1, 3, 4, 6, 7, 19, 24},
        {0, 2, 3, 4, 5, 6, 7, 8, 10, 19, 23, 24, 27}, {0, 1, 2, 3, 4, 5, 6, 8, 10, 19, 23, 27},
    };
    world::Unit* hero = placedUnit(0, "AHHE");
    hero->stats.hero = 1;
    for (int row = 0; row < 6; ++row) {
        const uint16_t condition = static_cast<uint16_t>(36 + row);
        uint32_t mask = 0;
        for (int bit : mustBeClear[row]) mask |= 1u << bit;
        // The full mask is compared here because bits 19, 23, 24 and 27 lie beyond the 16-bit
        // status word and the loop below cannot set them.
        EXPECT_EQ(campaign::heroStateMask(condition), mask) << condition;
        // The unit's status word holds the low 16 bits: each blocks exactly as listed.
        for (int bit = 0; bit < 16; ++bit) {
            campaign::clearTriggerTable(campaign::triggerTable());
            add(0);
            add(condition);
            start();
            hero->stats.condition = static_cast<uint16_t>(1u << bit);
            // The shift binds before the &, so this picks out one bit of the mask. For condition
            // 36, bit 0 is not listed and the trigger fires, while bit 1 is listed and blocks it.
            EXPECT_EQ(firesFor(0, hero->figure), (mask >> bit & 1u) == 0) << condition << " bit " << bit;
        }
    }
}

TEST_F(TriggerConditionsTest, SelectionConditionsLookAtTheLocalSelection) {
    world::Unit* a = placedUnit(0, "AHSW");
    world::Unit* b = placedUnit(0, "AHSW");
    world::Building* farm = building(0);
    farm->figure->code = rules::makeTypeCode("BHFA");
    farm->joinSideList();
    struct Case {
        uint16_t condition;
        int16_t value;
        int32_t parameter;
        std::vector<world::GameObject*> selected;  // the last is the first selected
        bool fires;
    };
    const int32_t sword = int32_t(rules::makeTypeCode("AHSW"));
    // Condition 24 wants the selected count to equal its value, all of the asked type, while 25
    // looks at the first selected object. That is why {a, farm} satisfies 25 for BHFA: the farm,
    // added last, counts as first.
    const Case cases[] = {
        {24, 1, sword, {a}, true},   {24, 1, -1, {a, b}, false},  // exactly one
        {24, 2, -1, {a, b}, true},   {24, 3, -1, {a, b}, false},
        {24, 0, -1, {a}, false},     {24, 1, int32_t(rules::makeTypeCode("AHMI")), {a}, false},
        {24, 1, -1, {}, false},      {24, 1, -1, {farm}, false},
        {25, 0, -1, {farm}, true},   {25, 0, int32_t(rules::makeTypeCode("BHFA")), {a, farm}, true},
        {25, 0, -1, {a}, false},     {26, 0, -1, {a}, false},  // no timed action in progress
    };
    for (const Case& c : cases) {
        // The selection outlives a case, so it is emptied before the next objects are added in
        // their listed order.
        registry().deselectAll();
        for (world::GameObject* o : c.selected) registry().addToSelection(*o);
        campaign::clearTriggerTable(campaign::triggerTable());
        add(0);
        add(c.condition, c.value, c.parameter);
        start();
        EXPECT_EQ(firesFor(), c.fires) << c.condition << " value " << c.value << " selected " << c.selected.size();
    }
    registry().deselectAll();
}

TEST_F(TriggerConditionsTest, LastSideStandingDecidesForTheLocalSide) {
    add(0);
    add(10);
    start();
    // Side 0 (this machine's) has nothing left: lost, and the game is over here.
    placedUnit(1, "AHSW");
    // Only side 1 has a unit, placed after start(), so side 0 is the one with nothing left. The
    // loss shows in the local flags and no command 450 is sent.
    firesFor(0);
    EXPECT_TRUE(campaign::triggerEngine().localLost);
    EXPECT_TRUE(campaign::triggerEngine().gameOver);
    EXPECT_TRUE(commands.of(450).empty());
    // Side 1 has an enemy still standing: nothing is decided for it.
    campaign::triggerEngine() = campaign::TriggerEngine{};
    placedUnit(0, "AHSW");
    firesFor(1);
    EXPECT_TRUE(commands.of(450).empty());
    // With the game over here, outside multiplayer games nothing more is tested.
    campaign::triggerEngine().gameOver = true;
    // Now side 1 has nothing left either, so only the game-over flag holds back its defeat.
    // Switching to multiplayer lifts that, and exactly one command 450 goes out.
    world_->registry().clearObjectRegistry();
    firesFor(1);
    EXPECT_TRUE(commands.of(450).empty());
    game::gameMode() = game::kMultiplayer;
    firesFor(1);
    ASSERT_EQ(commands.of(450).size(), 1u);
    EXPECT_EQ(commands.of(450)[0].payload, (std::vector<uint8_t>{1, 0, 0}));
}

TEST_F(TriggerConditionsTest, ATieForTheMostDestroyedGivesTheGameMoreTime) {
    add(0);
    campaign::Trigger& t = add(15);
    t.time = 10;
    start();
    campaign::buildingStatistics(0).destroyed = 4;
    campaign::buildingStatistics(1).destroyed = 4;
    campaign::triggerRuntime()->elapsed = 9;  // not yet
    firesFor(0);
    EXPECT_TRUE(commands.of(464).empty());
    campaign::triggerRuntime()->elapsed = 10;
    firesFor(0);
    const auto extended = commands.of(464);
    ASSERT_EQ(extended.size(), 1u);
    // The bytes are little-endian: 0x012C is 300, the seconds to add, followed by trigger index 1.
    EXPECT_EQ(extended[0].payload, (std::vector<uint8_t>{0x2C, 0x01, 0, 0, 1, 0}));
    EXPECT_TRUE(commands.of(450).empty());
    // Every machine's handler moves the trigger's time on.
    net::PlayServices play;
    // The fixture only records commands, so the handler's step is done by hand: 10 + 300 gives
    // 310.
    play.setTriggerTimer(1, play.triggerTimer(1) + 300);
    EXPECT_EQ(trigger(1).time, 310);

    // Broken tie: side 1 leads, side 0 loses; reported for the local side in its byte.
    campaign::buildingStatistics(1).destroyed = 5;
    firesFor(0);
    EXPECT_FALSE(campaign::triggerEngine().localLost);  // time 310 has not come
    campaign::triggerRuntime()->elapsed = 310;
    firesFor(0);
    EXPECT_TRUE(campaign::triggerEngine().localLost);
}

TEST_F(TriggerConditionsTest, AResourceTargetIsReachedOnlyBySidesInPlay) {
    add(0);
    add(19, 100);
    start();
    // Side 4 does not take part, yet holds every resource (game starts give all seven sides some).
    for (int16_t& amount : game::playerHeader(4).resources) amount = 500;
    firesFor(0);
    EXPECT_FALSE(campaign::triggerEngine().localLost);
    // Side 1 is active and reaches exactly 100 in every resource, so it wins the race and local
    // side 0 loses.
    for (int16_t& amount : game::playerHeader(1).resources) amount = 100;
    firesFor(0);
    EXPECT_TRUE(campaign::triggerEngine().localLost);
}

TEST_F(TriggerConditionsTest, ANamedObjectLostDefeatsItsSide) {
    struct Case {
        const char* what;
        int unitHitPoints;     // -1: no such unit
        bool namedBuilding;
        bool lost;
    };
    // In the "unit dead" row a building of the same name is standing and the side still loses: a
    // unit with the name settles the matter, and the building counts only when there is no such
    // unit.
    const Case cases[] = {
        {"unit alive", 5, false, false},
        {"unit dead", 0, true, true},
        {"building standing", -1, true, false},
        {"nothing of that name", -1, false, true},
    };
    for (const Case& c : cases) {
        campaign::clearTriggerTable(campaign::triggerTable());
        world_->registry().clearObjectRegistry();
        // A loss stays set in the engine until replaced, so each case starts from a fresh one.
        campaign::triggerEngine() = campaign::TriggerEngine{};
        add(0);
        std::strcpy(add(23).actions[0].text, "Keeper");
        start();
        // Gives side 0 a living unit in every case, so a loss can only come from the missing name
        // and not from an empty side.
        placedUnit(0, "AHSW");  // unnamed
        if (c.unitHitPoints >= 0) std::strcpy(placedUnit(0, "AHSW", static_cast<int16_t>(c.unitHitPoints))->stats.name, "Keeper");
        if (c.namedBuilding) {
            world::Building* b = building(0);
            std::strcpy(b->stats.customName, "Keeper");
            b->joinSideList();
        }
        firesFor(0);
        EXPECT_EQ(campaign::triggerEngine().localLost, c.lost) << c.what;
    }
}

}  // namespace
