// The aura pass: its rhythm, inspiration and its countdown, hostile auras on the host with the
// condition state they send, the resisted spell, the panic's end, the node limit and disease.
#include <gtest/gtest.h>

#include <map>

#include "core/game_clock.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "unit_test_support.h"
#include "world/aura_pass.h"
#include "world/game_services.h"
#include "world/unit_conditions.h"

using namespace world;

namespace {

// Checks the aura pass against fake unit services and a clock that stands still. The fixture
// installs both, opens a 48 x 32 map and marks the sides active; a test then places units, sets
// the dice and the resistance answer, runs passes, and reads the units' fields and the messages
// the services recorded. The table-driven tests start a new game per case so that units and timers
// of one case do not reach the next. Recorded messages live in the services, not the world, so the
// tests that count them per case clear them first.
class AuraServices : public testsupport::FakeUnitServices {
public:
    bool gameRunning() override { return running; }
    // The shared dice are not for the host's own checks.
    int roll(int, int) override {
        // Counted rather than forbidden, so that a test can run its whole table and check the
        // total at the end.
        ++sharedRolls;
        return 1;
    }
    int sharedRolls = 0;
    // The count() test comes first because indexing a map adds a missing side; a side without an
    // entry, or another skill code, answers 0.
    int heroSkill(int side, int code) override { return code == 109 && skill109.count(side) ? skill109[side] : 0; }
    bool running = true;
    std::map<int, int> skill109;
};

class AuraPassTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&aura);
        platform::setClock(&clock);
        core::setGameSpeed(3);
        openMap(48, 32);
        for (int side = 0; side < kNeutralSide; ++side) game::playerHeader(side).active = 1;
    }
    void TearDown() override {
        game::resetGameSetup();
        // The clock is a member of this fixture, so the platform must let go of its address before
        // the fixture is destroyed.
        platform::setClock(nullptr);
        UnitTest::TearDown();
    }

    Unit& soldier(int x, int y, int16_t side, int resistance = 0, uint16_t special = 0) {
        UnitStats stats;
        stats.resistance = static_cast<int16_t>(resistance);
        stats.specialAttack = special;
        return placeUnit(row(), x, y, side, stats);
    }
    // A unit with a hostile aura of a kind (1-4) and strength.
    Unit& auraUnit(int x, int y, int16_t side, int kind, int strength) {
        // The kind sits in the high byte and the strength in the low one: kind 3 with strength 10
        // gives 0x030A. A strength above 255 would spill into the kind.
        return soldier(x, y, side, 0, static_cast<uint16_t>(kind << 8 | strength));
    }
    // Sets both marks of a hero: the flag in its stats and the side's entry in the registry. A
    // second hero of the same side would take over that entry.
    Unit& hero(int x, int y, int16_t side) {
        UnitStats stats;
        stats.hero = 1;
        Unit& h = placeUnit(row(), x, y, side, stats);
        registry().sideHero[side] = &h;
        return h;
    }
    // Makes the army type at the first call and keeps its address, so all units of a test share
    // one type and differ only in their stats.
    const rules::ArmyType& row() {
        if (!row_) row_ = &armyType("AFOO", 1, 0);
        return *row_;
    }
    // Calls the pass itself, not updateAuraPass, so n is a number of passes and neither the
    // forty-call rhythm nor the game speed plays a part.
    void passes(int n) {
        for (int i = 0; i < n; ++i) runAuraPass(*world_);
    }
    // Writes the figure's tile directly: the unit is there at once, without an order or a path.
    void moveTo(Unit& u, int x, int y) {
        u.figure->tileX = static_cast<int16_t>(x);
        u.figure->tileY = static_cast<int16_t>(y);
    }
    // The condition states sent, of one unit or of all.
    std::vector<std::vector<uint8_t>> conditionStates(const Unit* of = nullptr) const {
        std::vector<std::vector<uint8_t>> out;
        // The first two payload bytes are the unit's id, low byte first: 0xA0, 0x0F is 4000. The
        // result keeps the order of sending.
        for (const auto& [code, payload] : aura.sent)
            if (code == kConditionStateCode && (!of || (payload[0] | payload[1] << 8) == of->id)) out.push_back(payload);
        return out;
    }

    AuraServices aura;
    // The value is distinctive in each byte, so the stamp in a sent state also shows its byte
    // order: 78 56 34 12.
    platform::ManualClock clock{0x12345678};
    const rules::ArmyType* row_ = nullptr;
};

// The passes are read off a status timer, which loses one per pass: from 50, eighty calls must
// leave 48. Speed 1 keeps the same rhythm as speed 3 (120 calls, 3 passes); speed 0 stops it.
TEST_F(AuraPassTest, RunsOnEveryFortiethCallWhileTheGameRunsUnpaused) {
    struct Case {
        bool running;
        int16_t speed;
        int calls;
        int passes;
    };
    const Case cases[] = {{true, 3, 39, 0}, {true, 3, 40, 1}, {true, 3, 79, 1}, {true, 3, 80, 2},
                          {true, 1, 120, 3}, {true, 0, 80, 0}, {false, 3, 80, 0}};
    for (const Case& c : cases) {
        // Each row expects a call count that starts afresh. Carried over, the 79 calls of the
        // third row would follow 79 earlier ones and cross two multiples of forty, 80 and 120,
        // instead of one.
        world_->startNewGame();
        Unit& u = soldier(3, 3, 0);
        u.stats.condition = kConditionWeakened;
        u.auraTimer = 50;
        aura.running = c.running;
        core::setGameSpeed(c.speed);
        for (int i = 0; i < c.calls; ++i) updateAuraPass(*world_);
        EXPECT_EQ(50 - u.auraTimer, c.passes) << c.running << " " << c.speed << " " << c.calls;
    }
}

TEST_F(AuraPassTest, HeroesOfOwnAndAlliedSidesInspireWithinTheirRadius) {
    struct Case {
        int x, y;
        int16_t heroSide;
        bool allied;
        uint16_t condition;
        bool inspired;
    };
    const Case cases[] = {
        {15, 10, 0, false, 0, true},                   // 5 tiles from a radius-6 hero
        {16, 10, 0, false, 0, false},                  // 6 tiles: not below the radius
        {14, 14, 0, false, 0, true},                   // diagonal, distance 5
        {15, 14, 0, false, 0, false},                  // distance 6
        {15, 10, 1, true, 0, true},                    // an allied side's hero
        {15, 10, 1, false, 0, false},                  // an enemy hero
        {11, 10, 0, false, kConditionResisted, true},  // resisted is no hostile status
        {11, 10, 0, false, kConditionNoRange, false},  // a hostile status bars it
    };
    for (const Case& c : cases) {
        world_->startNewGame();
        resetGameServicesForTest();
        // In the own-side rows this leaves side 0 unallied with itself, and its hero must inspire
        // all the same.
        setAllianceForTest(0, c.heroSide, c.allied);
        Unit& leader = hero(10, 10, c.heroSide);
        Unit& u = soldier(c.x, c.y, 0);
        u.stats.condition = c.condition;
        passes(1);
        EXPECT_EQ(u.inspired != 0, c.inspired) << c.x << "," << c.y << " side " << c.heroSide;
        EXPECT_EQ(u.inspireLevel, c.inspired ? kInspiredLevel : 0);
        EXPECT_EQ(u.inspireTimer, 0);
        EXPECT_EQ(leader.inspired, 0);  // a hero inspires others only
    }
}

TEST_F(AuraPassTest, LeavingTheHeroStartsTheCountdownAndComingBackStopsIt) {
    hero(10, 10, 0);
    Unit& u = soldier(15, 10, 0);
    passes(1);
    ASSERT_EQ(u.inspired, 1);
    moveTo(u, 20, 10);
    passes(1);
    // The pass that finds the hero gone only sets the timer; it takes nothing off yet. The
    // inspiration therefore ends kInspirationPasses passes after this one.
    EXPECT_EQ(u.inspireTimer, kInspirationPasses);
    passes(kInspirationPasses - 1);
    EXPECT_EQ(u.inspired, 1);
    passes(1);
    EXPECT_EQ(u.inspired, 0);
    EXPECT_EQ(u.inspireTimer, 0);

    moveTo(u, 12, 10);
    passes(1);
    moveTo(u, 20, 10);
    passes(3);
    moveTo(u, 12, 10);
    // Cleared so that the check below sees only what the next pass marks.
    u.dirty = 0;
    passes(1);  // back in reach before the end: inspired without a countdown
    EXPECT_EQ(u.inspired, 1);
    EXPECT_EQ(u.inspireTimer, 0);
    EXPECT_EQ(u.dirty, 1);

    // The unit still stands 2 tiles from the hero, so here the status alone starts the countdown,
    // just as leaving did.
    u.stats.condition = kConditionNoRange;  // as another machine's condition state leaves it
    passes(1);
    EXPECT_EQ(u.inspireTimer, kInspirationPasses);
}

// Kind k sets bit k - 1. The timers start from 45, 15, 30 and 30 passes for kinds 1 to 4; answer
// bit 0x20 doubles them and 0x10 triples them. With both bits set the triple holds: kind 1 with
// 0x30 gives 135, not 90.
TEST_F(AuraPassTest, EachHostileKindSetsItsBitAndTimerAndSendsTheState) {
    struct Case {
        int kind;
        int answer;  // the unit's resistance answer for the kind
        uint16_t status;
        int timer;
    };
    const Case cases[] = {
        {1, 0, 0x1, 45},    {1, 0x10, 0x1, 135}, {1, 0x20, 0x1, 90}, {1, 0x30, 0x1, 135},
        {2, 0, 0x2, 15},    {2, 0x10, 0x2, 45},  {2, 0x20, 0x2, 30}, {3, 0, 0x4, 30},
        {3, 0x10, 0x4, 90}, {3, 0x20, 0x4, 60},  {4, 0, 0x8, 30},    {4, 0x10, 0x8, 90},
        {4, 0x20, 0x8, 60},
    };
    for (const Case& c : cases) {
        world_->startNewGame();
        aura.sent.clear();
        // The lowest roll passes even the smallest chance, so the aura takes hold in every row.
        aura.dice = 1;
        aura.conditionAnswer = c.answer;
        auraUnit(10, 10, 1, c.kind, 10);
        Unit& u = soldier(11, 10, 0);
        Order hold;
        hold.type = kOrderHold;
        u.orders.appendRecord(hold);
        // No hero is placed; the inspiration is set by hand with a running countdown, so the zeros
        // below show that the hostile status ended both at once.
        u.inspired = 1;
        u.inspireTimer = 4;
        passes(1);
        EXPECT_EQ(u.stats.condition, c.status) << c.kind << " " << c.answer;
        EXPECT_EQ(u.auraTimer, c.timer) << c.kind << " " << c.answer;
        EXPECT_EQ(u.inspired, 0);
        EXPECT_EQ(u.inspireTimer, 0);
        EXPECT_EQ(u.orders.empty(), c.kind == 2);  // panic drops every order
        const auto states = conditionStates();
        ASSERT_EQ(states.size(), 1u);
        // Only the low byte of the timer is compared, which is enough because the longest one here
        // is 135.
        EXPECT_EQ(states[0][22], c.timer);
        EXPECT_EQ(states[0][24] | states[0][25] << 8, c.status);
    }
}

TEST_F(AuraPassTest, ConditionStateCarriesIdSideBlockTimerStatusAndStamp) {
    aura.dice = 1;
    Unit& u = soldier(11, 10, 2);
    // The expected bytes below spell out this id, so another one must stop the test here. The
    // soldier is placed before the aura unit for the same reason.
    ASSERT_EQ(u.id, 4000);
    u.setDiseased(true);
    u.conditionBlock[1] = 7;  // the fear value
    auraUnit(10, 10, 1, 3, 10);
    passes(1);
    // Thirty bytes: the condition block takes offsets 6 to 21, with the fear value at 7 and the
    // disease mark at 8, and the timer follows at 22.
    const std::vector<uint8_t> expected = {0xA0, 0x0F, 2, 0, 0, 0,                        // id, side
                                           0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // block
                                           30, 0, 4, 0, 0x78, 0x56, 0x34, 0x12};           // timer, status, stamp
    const auto states = conditionStates();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], expected);
}

// The aura takes hold when the roll is at most (strength - resistance + 10) * 5. A unit that is
// immune gets no check at all, which differs from resisting: its condition stays 0 and nothing is
// sent for it.
TEST_F(AuraPassTest, ImmunityResistanceAndTheHostDecideTheCheck) {
    struct Case {
        int ownKind;  // the target's own special attack kind
        int kind;
        int answer;
        int resistance;
        int strength;
        int dice;
        bool host;
        uint16_t status;  // 0: no check made
    };
    const Case cases[] = {
        {1, 1, 0, 0, 10, 1, true, 0},                     // the same kind
        {2, 1, 0, 0, 10, 1, true, 0},                     // a panic aura unit withstands 1, 3, 4
        {2, 4, 0, 0, 10, 1, true, 0},
        {1, 2, 0, 0, 10, 1, true, 0x2},                   // but not the other way round
        {0, 1, 1, 0, 10, 1, true, 0},                     // immune by its answer
        {0, 1, 0, 10, 10, 50, true, 0x1},                 // chance (10 - 10 + 10) * 5 = 50
        {0, 1, 0, 10, 10, 51, true, kConditionResisted},
        {0, 1, 2, 10, 10, 26, true, kConditionResisted},  // answer bit 1: R + 5, chance 25
        {0, 1, 4, 10, 10, 75, true, 0x1},                 // answer bit 2: R - 5, chance 75
        {0, 1, 8, 30, 10, 100, true, 0x1},                // answer bit 3: R 0, chance 100
        {0, 1, 0, 50, 0, 1, true, 0x1},                   // the chance is at least 1
        {0, 1, 0, 50, 0, 2, true, kConditionResisted},
        {0, 1, 0, 0, 10, 1, false, 0},                    // not the host: no check
    };
    for (const Case& c : cases) {
        world_->startNewGame();
        aura.sent.clear();
        setHostForTest(c.host);
        aura.dice = c.dice;
        aura.conditionAnswer = c.answer;
        auraUnit(10, 10, 1, c.kind, c.strength);
        Unit& u = soldier(11, 11, 0, c.resistance, static_cast<uint16_t>(c.ownKind << 8));
        passes(1);
        EXPECT_EQ(u.stats.condition, c.status) << c.ownKind << " " << c.kind << " " << c.answer << " " << c.dice;
        // Limited to the target, because in some rows it has a special attack of its own and the
        // aura unit may be affected in turn.
        EXPECT_EQ(conditionStates(&u).size(), c.status ? 1u : 0u);
        if (c.status == kConditionResisted) {
            EXPECT_EQ(u.auraTimer, kResistedPasses);
        }
    }
    // Only the host makes these checks, so a shared roll here would move its dice on while the
    // other machines' dice stood still.
    EXPECT_EQ(aura.sharedRolls, 0);
}

TEST_F(AuraPassTest, HeroesAndFarUnitsFaceNoAura) {
    // With this roll any check would succeed, so a condition of 0 means that no check was made. A
    // resisted one would show as a status and a sent state.
    aura.dice = 1;
    auraUnit(10, 10, 1, 1, 10);
    Unit& leader = hero(11, 10, 0);
    Unit& far = soldier(14, 10, 0);  // the aura reaches 4 tiles: distance 4 is outside
    Unit& ally = soldier(10, 11, 1);
    passes(1);
    EXPECT_EQ(leader.stats.condition, 0);
    EXPECT_EQ(far.stats.condition, 0);
    EXPECT_EQ(ally.stats.condition, 0);
    EXPECT_TRUE(conditionStates().empty());
}

TEST_F(AuraPassTest, ResistedUnitFacesNoAuraUntilItsThirtyPassesEnd) {
    aura.dice = 76;
    auraUnit(10, 10, 1, 1, 5);  // a chance of 75
    Unit& u = soldier(11, 10, 0);
    passes(1);
    ASSERT_EQ(u.stats.condition, kConditionResisted);
    passes(kResistedPasses - 1);
    EXPECT_EQ(u.stats.condition, kConditionResisted);
    // The timer has gone from 30 to 1, and the single state sent so far shows that no new check
    // was made meanwhile.
    EXPECT_EQ(u.auraTimer, 1);
    EXPECT_EQ(conditionStates().size(), 1u);
    aura.dice = 1;
    passes(1);  // the timer ends and the aura takes it in the same pass
    EXPECT_EQ(u.stats.condition, 0x1);
    EXPECT_EQ(conditionStates().size(), 2u);
}

// Orders are dropped only when the status is panic and nothing else; panic together with weakened
// keeps them. The timer of 2 lets the first pass show the status unchanged before the second ends
// it.
TEST_F(AuraPassTest, EndOfAStatusClearsItAndEndsAPanicsOrders) {
    struct Case {
        uint16_t status;
        bool ordersKept;
    };
    const Case cases[] = {{kConditionPanic, false}, {kConditionPanic | kConditionWeakened, true}, {kConditionResisted, true}};
    for (const Case& c : cases) {
        world_->startNewGame();
        Unit& u = soldier(5, 5, 0);
        Order hold;
        hold.type = kOrderHold;
        u.orders.appendRecord(hold);
        u.stats.condition = c.status;
        u.auraTimer = 2;
        passes(1);
        EXPECT_EQ(u.stats.condition, c.status);
        passes(1);
        EXPECT_EQ(u.stats.condition, 0);
        EXPECT_EQ(u.dirty, 1);
        EXPECT_EQ(!u.orders.empty(), c.ordersKept) << c.status;
        EXPECT_EQ(u.lifeState, kLifeIdle);
    }
}

// There are 128 nodes and each aura unit needs one, so with 126 taken beforehand the first two
// units get theirs and the third has no effect.
TEST_F(AuraPassTest, AllNodesTakenLeaveFurtherUnitsWithoutAura) {
    struct Case {
        int takenBefore;
        int affected;  // of three aura units, in side list order
    };
    const Case cases[] = {{0, 3}, {126, 2}, {127, 1}, {128, 0}};
    for (const Case& c : cases) {
        world_->startNewGame();
        aura.dice = 1;
        // The takes of a row succeed only if the nodes of the row before are free again: 126 and
        // 127 together exceed the 128 there are.
        for (int i = 0; i < c.takenBefore; ++i) ASSERT_NE(registry().takeAuraNode(), nullptr);
        Unit* targets[3];
        for (int i = 0; i < 3; ++i) {
            // The pairs stand 15 tiles apart, far beyond an aura's reach, so each target can be
            // affected only by the unit beside it.
            auraUnit(5 + 15 * i, 5, 1, 3, 10);
            targets[i] = &soldier(6 + 15 * i, 5, 0);
        }
        passes(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(targets[i]->stats.condition, i < c.affected ? 0x4 : 0) << c.takenBefore << " unit " << i;
    }
    // The last row took all 128 nodes, so the registry answers null until one is given back, and
    // then hands out that very node.
    EXPECT_EQ(registry().takeAuraNode(), nullptr);
    registry().freeAuraNode(&registry().auraNodes[40]);
    EXPECT_EQ(registry().takeAuraNode(), &registry().auraNodes[40]);
}

// Severity rises by one every 2 * resistance + 5 passes without the skill. Uncapped, 80 passes at
// resistance 0 would give 16, and the 20 passes of the last row 20; they stop at 10 and 12.
TEST_F(AuraPassTest, DiseaseWorsensByResistanceUpToTheCap) {
    struct Case {
        int resistance;
        int skill109;
        int passes;
        int severity;
    };
    const Case cases[] = {
        {3, 0, 10, 0},   // every 2 * 3 + 5 = 11 passes
        {3, 0, 11, 1},  {3, 0, 33, 3},
        {0, 0, 45, 9},   // every 5 passes, at most 10
        {0, 0, 80, 10},
        {0, 2, 20, 12},  // every pass; the heroes' skill raises the cap to 12
    };
    for (const Case& c : cases) {
        world_->startNewGame();
        // Assigning the whole map drops the skill value of the row before.
        aura.skill109 = {{0, c.skill109}};
        Unit& u = soldier(5, 5, 0, c.resistance);
        // Same side and resistance but not diseased: it shows that the pass worsens a disease and
        // does not start one.
        Unit& healthy = soldier(8, 8, 0, c.resistance);
        u.setDiseased(true);
        passes(c.passes);
        EXPECT_EQ(u.diseaseSeverity, c.severity) << c.resistance << " " << c.skill109 << " " << c.passes;
        EXPECT_EQ(healthy.diseaseSeverity, 0);
    }
}

}  // namespace
