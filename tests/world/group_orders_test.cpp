/*
 * Exercises orders given to a whole selection: formation moves, strikes on a target and patrols.
 * The fixture builds units with chosen stats, makes them the selection in a known order, issues
 * one group order and reads the result from the head of each unit's order list. The formation
 * table and its turning are also tested directly, since the moves take their destinations from
 * them. Selection order matters throughout, because it settles ties and its first object decides
 * whether the group may act.
 */
#include "world/group_orders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "unit_test_support.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"

namespace {

using namespace world;
using testsupport::UnitTest;

using Tile = std::pair<int, int>;

class GroupOrdersTest : public UnitTest {
protected:
    // The hook is set through a free function and outlives the test that installs it, so it is
    // cleared here for the next one.
    void TearDown() override {
        setBuildingTargetHook(nullptr);
        UnitTest::TearDown();
    }
    // Makes exactly these objects the selection, in this order.
    void select(const std::vector<GameObject*>& objects) {
        while (GameObject* o = registry().firstObject()) registry().removeFromSelection(*o);
        // An added object goes to the front of the selection, so adding from the back leaves
        // objects[0] as the first object.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) registry().addToSelection(**it);
    }
    // Relies on type_ from SetUp. Tests that need an opponent change `side` on the unit returned.
    Unit& soldier(int x, int y, int range = 0, int combat = 0, int speed = 10, int damage = 5) {
        UnitStats stats;
        stats.range = static_cast<int16_t>(range);
        stats.combat = static_cast<int16_t>(combat);
        stats.speed = static_cast<int16_t>(speed);
        stats.damage = static_cast<int16_t>(damage);
        return placeUnit(*type_, x, y, 0, stats);
    }
    // The unit must already have an order, as the head is read without a check.
    static Tile destination(const Unit& u) {
        const Order& head = u.orders.head()->order;
        return {head.x, head.y};
    }
    void SetUp() override {
        UnitTest::SetUp();
        openMap(80, 80);
        type_ = &striker("AGRP");
    }
    const rules::ArmyType* type_ = nullptr;
};

// Facings count from north 0 through west 2 and south 4 to east 6. At facing 4 the melee pair
// stands at (1, 2) and (-1, 2) from the destination; at facing 6 the same offsets turn to (2, -1)
// and (2, 1), giving (62, 39) and (62, 41). The move of 4 tiles is too short to turn the group.
TEST_F(GroupOrdersTest, MoveInFormationTurnsTheGroupAndPlacesTheLongestRangeFirst) {
    struct Case {
        const char* what;
        int facingBefore;
        int toX, toY;  // the group stands around (40, 40)
        int facingAfter;
        Tile archer, first, second;  // `first` has the lower combat value of the two melee units
    } cases[] = {
        {"20 south", 0, 40, 60, 4, {40, 60}, {41, 62}, {39, 62}},
        {"20 north", 4, 40, 20, 0, {40, 20}, {39, 18}, {41, 18}},
        {"20 east", 0, 60, 40, 6, {60, 40}, {62, 39}, {62, 41}},
        {"4 south keeps west", 2, 40, 44, 2, {40, 44}, {38, 45}, {38, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit& strong = soldier(39, 40, 0, 5);
        Unit& weak = soldier(40, 40, 0, 3);
        Unit& archer = soldier(41, 40, 6, 9);
        // The archer is the leader (highest damage); the group faces as it was last turned.
        archer.stats.damage = 20;
        // The archer is put in the middle so that selection order cannot explain why it gets the
        // destination tile itself.
        select({&strong, &archer, &weak});
        setGroupFacing(registry(), 1, c.facingBefore);
        moveSelectionInFormation(registry(), c.toX, c.toY, true, kPlaceReplace, true);
        EXPECT_EQ(destination(archer), c.archer);
        EXPECT_EQ(destination(weak), c.first);
        EXPECT_EQ(destination(strong), c.second);
        for (const Unit* u : {&strong, &weak, &archer}) EXPECT_EQ(u->facing, c.facingAfter);
    }
}

// The last argument is the present facing, kept when both distances are under 5: (4, -4) stays 3,
// while (5, -5) turns to 7. With dy at 5, dx 1 still counts as south (4), 2 and 10 as southeast
// (5), and 11 as east (6).
TEST_F(GroupOrdersTest, FacingChangeByDirectionOfTravel) {
    struct Case {
        int dx, dy, expected;
    } cases[] = {
        {4, -4, 3},  {0, 0, 3},   {0, 5, 4},   {1, 5, 4},   {2, 5, 5},  {10, 5, 5}, {11, 5, 6},
        {5, 0, 6},   {5, -5, 7},  {1, -5, 0},  {0, -5, 0},  {-5, -5, 1}, {-11, -5, 2}, {-5, 0, 2},
        {-5, 5, 3},  {-2, 5, 3},  {-1, 5, 4},  {-20, 1, 2}, {20, -1, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(facingChange(c.dx, c.dy, 3), c.expected) << c.dx << "," << c.dy;
}

// A group speed of -1 means none is imposed, as when the units need not keep together. The fixed
// flag decides the interrupt mode: 0 when set, 1 when not.
TEST_F(GroupOrdersTest, MoveOrdersCarryTheSlowestSpeedAndTheInterruptMode) {
    struct Case {
        std::vector<int> speeds;
        bool keepTogether, fixed;
        int groupSpeed, interruptMode;
    } cases[] = {
        {{7, 9, 12}, true, true, 7, 0},
        {{12, 9, 7}, true, false, 7, 1},
        {{7, 9, 12}, false, true, -1, 0},
        {{50, 60}, true, true, -1, 0},  // nobody below 50: no group speed
        {{49, 60}, true, true, 49, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speeds.front());
        std::vector<GameObject*> group;
        for (size_t i = 0; i < c.speeds.size(); ++i) group.push_back(&soldier(10 + static_cast<int>(i), 10, 0, 0, c.speeds[i]));
        select(group);
        moveSelectionInFormation(registry(), 30, 60, c.keepTogether, kPlaceReplace, c.fixed);
        for (GameObject* o : group) {
            const Order& head = static_cast<Unit*>(o)->orders.head()->order;
            EXPECT_EQ(head.type, kOrderMove);
            EXPECT_EQ(head.groupSpeed, c.groupSpeed);
            EXPECT_EQ(head.interruptMode, c.interruptMode);
        }
    }
}

// In the first case range 3 takes (2, 0), range 1 takes (-2, 0) and range 0 is left with (0, 0).
// Equal ranges fall to combat, so 4 goes before 6 and 9; full ties keep selection order.
TEST_F(GroupOrdersTest, PlacementOrderByRangeThenLowerCombatThenEarlierMember) {
    // Kind 6 at three units places (2, 0), (-2, 0), (0, 0): the dx tells the placement order.
    struct Case {
        std::vector<std::pair<int, int>> members;  // range, combat
        std::vector<int> dx;                       // each member's place
    } cases[] = {
        {{{0, 5}, {3, 5}, {1, 5}}, {0, 2, -2}},
        {{{2, 9}, {2, 4}, {2, 6}}, {0, 2, -2}},
        {{{1, 5}, {1, 5}, {1, 5}}, {2, -2, 0}},
        {{{0, 1}, {4, 8}, {0, 1}}, {-2, 2, 0}},
    };
    for (const Case& c : cases) {
        std::vector<GameObject*> group;
        for (auto [range, combat] : c.members) group.push_back(&soldier(5, 5, range, combat));
        select(group);
        FormationCells cells;
        ASSERT_TRUE(formationCells(30, 30, cells, 6, 4, registry().firstObject()));
        // Cells are indexed by member in selection order, not by the order in which places were
        // handed out.
        for (size_t i = 0; i < c.dx.size(); ++i) {
            EXPECT_EQ(cells[i].x, 30 + c.dx[i]) << "member " << i;
            EXPECT_EQ(cells[i].y, 30);
        }
    }
}

// An unknown kind falls back to kind 1, but a size outside 1 to 32 has no row at all and answers
// null.
TEST_F(GroupOrdersTest, KindFacingAndSizeOutsideTheTable) {
    for (int n : {3, 17, 32}) {
        EXPECT_EQ(formationRow(0, n), formationRow(1, n));
        EXPECT_EQ(formationRow(8, n), formationRow(1, n));
        EXPECT_EQ(formationRow(-3, n), formationRow(1, n));
    }
    EXPECT_EQ(formationRow(2, 0), nullptr);
    EXPECT_EQ(formationRow(2, 33), nullptr);
    const FormationOffset offset{3, -4};
    for (int facing = 0; facing < 8; ++facing)
        for (int wrapped : {facing + 8, facing - 8, facing + 80}) {
            // Facings wrap in both directions, so -8 turns like 0 and -1 like 7.
            const FormationCell a = turnOffset(20, 20, offset, facing), b = turnOffset(20, 20, offset, wrapped);
            EXPECT_EQ(std::pair(a.x, a.y), std::pair(b.x, b.y)) << wrapped;
        }

    // 33 members: refused, and nobody is ordered to move.
    std::vector<GameObject*> group;
    for (int i = 0; i < 33; ++i) group.push_back(&soldier(10 + i, 10));
    select(group);
    FormationCells cells;
    EXPECT_FALSE(formationCells(40, 40, cells, 1, 4, registry().firstObject()));
    moveSelectionInFormation(registry(), 40, 60, true, kPlaceReplace, true);
    for (GameObject* o : group) EXPECT_TRUE(static_cast<Unit*>(o)->orders.empty());
    // 32 fit.
    registry().removeFromSelection(*group.front());
    // Dropping one member from the same selection is enough, which puts the limit exactly between
    // 32 and 33.
    EXPECT_TRUE(formationCells(40, 40, cells, 1, 4, registry().firstObject()));
}

// The ranks from the tip back hold 1, 3, 5, 7 and 9 units, 25 in all. The remaining 7 form the
// rear rank, spread out to its edges instead of filling it from the middle. The row begins with
// that rear rank, so the units placed first, those of longest range, stand furthest back.
TEST_F(GroupOrdersTest, WedgeOfThirtyTwo) {
    const std::vector<Tile> expected = {
        {0, -10}, {5, -10}, {-5, -10}, {7, -10}, {-7, -10}, {9, -10}, {-9, -10},
        {0, -8},  {2, -8},  {-2, -8},  {4, -8},  {-4, -8},  {6, -8},  {-6, -8}, {8, -8}, {-8, -8},
        {0, -6},  {2, -6},  {-2, -6},  {4, -6},  {-4, -6},  {6, -6},  {-6, -6},
        {0, -4},  {2, -4},  {-2, -4},  {4, -4},  {-4, -4},
        {0, -2},  {2, -2},  {-2, -2},
        {0, 0},
    };
    const FormationOffset* row = formationRow(2, 32);
    std::vector<Tile> got;
    for (int k = 0; k < 32; ++k) got.push_back({row[k].dx, row[k].dy});
    EXPECT_EQ(got, expected);
}

// Walks the whole table, so a changed row is checked for overlap at all eight facings and for the
// layout rules of its kind.
TEST_F(GroupOrdersTest, EveryRowKeepsItsShape) {
    for (int kind = 1; kind <= kFormationKinds; ++kind)
        for (int n = 1; n <= kFormationMaxSize; ++n) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " n " << n);
            const FormationOffset* row = formationRow(kind, n);
            if (n == 1) {
                EXPECT_TRUE(row[0].dx == 0 && row[0].dy == 0);
            }
            for (int facing = 0; facing < 8; ++facing) {
                std::set<Tile> cells;
                for (int k = 0; k < n; ++k) {
                    const FormationCell c = turnOffset(50, 50, row[k], facing);
                    cells.insert({c.x, c.y});
                }
                // The set drops duplicates, so a smaller size means two members would be sent to
                // the same tile.
                EXPECT_EQ(cells.size(), static_cast<size_t>(n)) << "facing " << facing;
            }
            for (int k = 0; k < n; ++k) {
                // Kind 1 also places units ahead of the destination, so the rules below about
                // ranks reaching back do not apply to it.
                if (kind == 1) {
                    EXPECT_LE(std::abs(row[k].dy), 5);
                    continue;
                }
                if (kind == 5 || kind == 7) {
                    EXPECT_GE(row[k].dy, -16);
                }
                if (kind == 6 && n <= 12) {
                    EXPECT_EQ(row[k].dy, 0);
                }
                // Kinds 2-7 reach back from the destination, 2 tiles a rank, rearmost first.
                EXPECT_LE(row[k].dy, 0);
                // The remainder of an odd negative number is -1 in C++, so comparing with 0 works
                // for the negative offsets too.
                EXPECT_EQ(row[k].dy % 2, 0);
                if (k > 0) {
                    EXPECT_GE(row[k].dy, row[k - 1].dy);
                }
            }
        }
}

// Members are counted from 0, so index 2 is the third unit, and an index past either end answers
// null.
TEST_F(GroupOrdersTest, LeaderAndMembers) {
    Unit& a = soldier(5, 5, 0, 0, 10, 8);
    Unit& b = soldier(6, 5, 0, 0, 10, 12);
    Unit& c = soldier(7, 5, 0, 0, 10, 12);
    select({&a, &b, &c});
    EXPECT_EQ(strongestSelectedUnit(registry().firstObject()), &b);  // the first of the two 12s
    EXPECT_EQ(nthInGroup(registry().firstObject(), 2), &c);
    EXPECT_EQ(nthInGroup(registry().firstObject(), 3), nullptr);
    EXPECT_EQ(nthInGroup(registry().firstObject(), -1), nullptr);
    EXPECT_EQ(strongestSelectedUnit(nullptr), nullptr);

    setGroupFacing(registry(), 5, 6);
    for (const Unit* u : {&a, &b, &c}) EXPECT_TRUE(u->formation == 5 && u->facing == 6);

    // A building first: no leader, no facing written, no move.
    Building* keep = building(0);
    // Only the first object is a building; the unit behind it still gets neither facing nor order,
    // and keeps the 6 written above.
    select({keep, &a});
    EXPECT_EQ(strongestSelectedUnit(registry().firstObject()), nullptr);
    setGroupFacing(registry(), 2, 2);
    EXPECT_EQ(a.facing, 6);
    moveSelectionInFormation(registry(), 40, 40, true, kPlaceReplace, true);
    EXPECT_TRUE(a.orders.empty());
}

// The type's value works as two bits: 1 admits the building and the walking unit, 2 the flyer, and
// 3 both units. Bit 21 of the army flags is what makes a unit a flyer here.
TEST_F(GroupOrdersTest, SelectedBuildingTakesOnlyWhatItsTypeAllows) {
    // Static so that the lambda, which captures nothing, can reach it.
    static std::vector<std::pair<int32_t, int>> taken;
    taken.clear();
    setBuildingTargetHook([](Building&, int32_t id, int side) { taken.push_back({id, side}); });
    rules::BuildingType& towerType = buildingType("BTWR", 2, 2);
    Building* tower = building(0);
    tower->figure->code = towerType.code;
    Unit& flyer = soldier(20, 20);
    flyer.side = 1;
    flyer.armyFlags = 1u << 21;
    Unit& walker = soldier(22, 20);
    Building* hall = building(1);

    struct Case {
        int g;
        GameObject* target;
        bool taken;
    } cases[] = {
        {1, hall, true},    {2, hall, false},    {0, hall, false},  {1, &walker, true}, {2, &walker, false},
        {3, &walker, true}, {1, &flyer, false}, {2, &flyer, true}, {3, &flyer, true},
    };
    for (const Case& c : cases) {
        taken.clear();
        // Changed after the tower was made, so the value has to be read when the order is given.
        towerType.targetValue152 = static_cast<int16_t>(c.g);
        select({tower});
        EXPECT_EQ(orderSelectionOnTarget(registry(), c.target, true, 0, false, kPlaceReplace), c.taken);
        const std::vector<std::pair<int32_t, int>> expected =
            c.taken ? std::vector<std::pair<int32_t, int>>{{c.target->id, c.target->side}}
                    : std::vector<std::pair<int32_t, int>>{};
        EXPECT_EQ(taken, expected) << "G " << c.g << " target " << c.target->id;
    }
}

// The strike carries the slower unit's speed, 7 out of 7 and 12, to both units.
TEST_F(GroupOrdersTest, SelectedUnitsAllStrikeTheTargetAtTheGroupSpeed) {
    Unit& a = soldier(10, 10, 0, 0, 7);
    Unit& b = soldier(12, 10, 0, 0, 12);
    Unit& enemy = soldier(30, 30);
    enemy.side = 1;
    select({&a, &b});
    ASSERT_TRUE(orderSelectionOnTarget(registry(), &enemy, true, 0, false, kPlaceReplace));
    for (const Unit* u : {&a, &b}) {
        const Order& head = u->orders.head()->order;
        EXPECT_EQ(head.type, kOrderStrike);
        EXPECT_EQ(head.target, &enemy);
        EXPECT_EQ(head.groupSpeed, 7);
        EXPECT_EQ(head.returnX, -1);
    }
}

// Rolls from this machine's generator only, each answering its highest face.
class PatrolServices : public testsupport::FakeUnitServices {
public:
    // Answers the lowest face and counts the call, so a patrol that used the shared generator
    // would be noticed.
    int roll(int, int) override {
        ++sharedRolls;
        return 1;
    }
    // Keeps the number of sides, so the count of rolls can be checked afterwards.
    int localRoll(int, int sides) override {
        localSides.push_back(sides);
        return sides;
    }
    int sharedRolls = 0;
    std::vector<int> localSides;
};

// The first unit walks the exact points and rolls nothing. With 23 units the last one, at place
// 22, just reaches the widest scatter.
TEST_F(GroupOrdersTest, PatrolScattersLaterUnitsWiderWithThisMachinesDice) {
    PatrolServices dice;
    setUnitServices(&dice);
    std::vector<GameObject*> group;
    for (int i = 0; i < 23; ++i) group.push_back(&soldier(10 + i % 8, 10 + i / 8));
    select(group);
    // Pairs of x and y; the count passed along is of points, not of numbers.
    const int16_t points[] = {20, 40, 50, 40};
    EXPECT_TRUE(groupPatrol(registry(), points, 2));
    EXPECT_EQ(dice.sharedRolls, 0);
    // Highest faces: 1d3-2 = +1 for units 1-8, 1d5-3 = +2 for 9-21, 1d7-4 = +3 from 22.
    const std::pair<int, int> byPlace[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {21, 2}, {22, 3}};
    // Both ends of the first two bands are picked, so a limit moved by one place would show.
    for (auto [k, shift] : byPlace) {
        const Unit& u = *static_cast<Unit*>(group[k]);
        std::vector<Tile> legs;
        for (ListRecord* n = u.orders.head(); n; n = n->next) {
            EXPECT_EQ(n->order.type, kOrderPatrol);
            legs.push_back({n->order.x, n->order.y});
        }
        EXPECT_EQ(legs, (std::vector<Tile>{{20 + shift, 40 + shift}, {50 + shift, 40 + shift}})) << "unit " << k;
    }
    // The 22 scattered units roll once for x and once for y at both points, 4 rolls apiece.
    EXPECT_EQ(dice.localSides.size(), 22u * 4u);
    // The dice are local to this test, so the fixture's services go back in before they are
    // destroyed.
    setUnitServices(&services);

    Building* keep = building(0);
    select({keep});
    EXPECT_FALSE(groupPatrol(registry(), points, 2));
    select(group);
    EXPECT_FALSE(groupPatrol(registry(), points, 0));
}

}  // namespace
