#include "world/target_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "unit_test_support.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/game_services.h"

namespace {

using namespace world;
using testsupport::UnitTest;

// The services with the game's answers the search asks for, set by each test.
class SearchServices : public testsupport::FakeUnitServices {
public:
    int localRoll(int count, int sides) override {
        if (rolls.empty()) return FakeUnitServices::localRoll(count, sides);
        const int value = rolls.front();
        rolls.pop_front();
        return value;
    }
    bool gameRunning() override { return running; }
    int gameMode() override { return mode; }
    int gameType() override { return type; }
    bool fogOfWarOn() override { return fog; }
    bool visibleToLocalPlayer(int, int) override { return visible; }
    GameObject* heldTowerTarget(const GameObject& building) override {
        auto it = towerTargets.find(&building);
        return it == towerTargets.end() ? nullptr : it->second;
    }
    bool attacksEnded(const GameObject& building) override { return ended.count(&building) > 0; }
    int flightLevel() override { return flight; }

    std::deque<int> rolls;
    bool running = true, fog = false, visible = true;
    int mode = 0, type = 0, flight = 2;
    std::map<const GameObject*, GameObject*> towerTargets;
    std::set<const GameObject*> ended;
};

// A shooting building whose attack is set by the test.
class TestTower : public Building {
public:
    explicit TestTower(WorldState& world) : Building(world) {}
    void attackRecord(int16_t* out, int) const override {
        out[0] = damage;
        out[1] = 0;
        out[2] = 8;
    }
    int16_t damage = 10;
};

class TargetSearchTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&search);
    }

    // A unit standing on its tile in the movement grid.
    Unit& standing(const rules::ArmyType& type, int x, int y, int16_t side, UnitStats stats = {}) {
        Unit& u = placeUnit(type, x, y, side, stats);
        u.markFootprint(0);
        return u;
    }
    // A building of a w x h type whose figure stands at (x, y), its footprint marked on the ground.
    Building& standingBuilding(const char* code, int x, int y, int w, int h, int16_t side, int targetField = 0) {
        rules::BuildingType& type = buildingType(code, w, h);
        type.targetValue152 = static_cast<int16_t>(targetField);
        Building* b = building(side);
        EXPECT_NE(b, nullptr);
        b->figure->code = type.code;
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        for (int cy = y; cy < y + h; ++cy)
            for (int cx = x - (w - 1) / 2; cx < x - (w - 1) / 2 + w; ++cx) grid().markBuildingCell(*b, cx, cy);
        return *b;
    }
    // A new world, type tables and services for the next case of a table.
    void restart() {
        TearDown();
        world_ = std::make_unique<WorldState>();
        search = SearchServices{};
        SetUp();
    }
    GameObject* searchAll(GameObject& attacker, int side, int32_t* score = nullptr, int minScore = 255) {
        return findTarget(side, 0, grid().width - 1, 0, grid().height - 1, attacker, score, minScore);
    }

    SearchServices search;
};

// Nearer targets score higher up to 11 tiles, 50 out to 25, and a target beyond is never taken.
TEST_F(TargetSearchTest, ScoreFallsWithDistanceAndEndsAfter25Tiles) {
    openMap(40, 12);
    Unit& me = standing(striker("AFOO"), 1, 5, 0);
    struct Case {
        int distance, score;
    } cases[] = {{1, 60}, {5, 56}, {11, 50}, {12, 50}, {20, 50}, {25, 50}, {26, 0}, {30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Unit& foe = standing(striker("AVIC"), 1 + c.distance, 5, 1);
        EXPECT_EQ(targetScore(me, foe), c.score);
        int32_t score = -1;
        EXPECT_EQ(searchAll(me, 0, &score), c.score ? &foe : nullptr);
        EXPECT_EQ(score, c.score);
        foe.clearUnitFootprint();
    }
}

// A target busy with the searcher's side or its allies is worth 30 more; one that cannot strike
// back 40 less.
TEST_F(TargetSearchTest, AttackersOfAlliesCountMoreAndHarmlessTargetsLess) {
    openMap(30, 12);
    setAllianceForTest(0, 2, true);
    Unit& me = standing(striker("AFOO"), 2, 5, 0);
    Unit& friendUnit = standing(striker("AFRI"), 2, 8, 2);
    Unit& stranger = standing(striker("ASTR"), 2, 10, 3);
    Unit& foe = standing(striker("AVIC"), 7, 5, 1);
    struct Case {
        const char* name;
        GameObject* victim;
        bool armed;
        int score;
    } cases[] = {
        {"idle", nullptr, true, 56},
        {"attacks the searcher's side", &me, true, 86},
        {"attacks an ally", &friendUnit, true, 86},
        {"attacks an unallied side", &stranger, true, 56},
        {"unarmed", nullptr, false, 16},
        {"unarmed, attacks an ally", &friendUnit, false, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foe.attackTarget = c.victim;
        foe.stats.damage = c.armed ? 5 : 0;
        EXPECT_EQ(targetScore(me, foe), c.score);
    }

    // A tower is worth more while it shoots at the searcher's side.
    Building& tower = standingBuilding("BTOW", 7, 8, 1, 1, 1);
    const int idle = targetScore(me, tower);
    search.towerTargets[&tower] = &me;
    EXPECT_EQ(targetScore(me, tower), idle + 30);
}

// Which objects are candidates at all, and what they score.
TEST_F(TargetSearchTest, WhoCountsAsACandidate) {
    struct Case {
        const char* name;
        std::function<GameObject*()> setUp;  // the object, or null for none
        int score;
    } cases[] = {
        {"enemy unit", [this] { return &standing(striker("AVIC"), 8, 5, 1); }, 56},
        {"own unit", [this] { standing(striker("AOWN"), 8, 5, 0); return nullptr; }, 0},
        {"allied unit",
         [this] {
             setAllianceForTest(0, 1, true);
             standing(striker("AVIC"), 8, 5, 1);
             return nullptr;
         },
         0},
        {"dead enemy",
         [this] {
             standing(striker("AVIC"), 8, 5, 1).lifeState = kLifeDead;
             return nullptr;
         },
         0},
        {"concealed enemy",
         [this] {
             standing(striker("AVIC"), 8, 5, 1).concealed = 1;
             return nullptr;
         },
         0},
        {"creature",
         [this] {
             standing(striker("ACCO"), 8, 5, kNeutralSide);
             return nullptr;
         },
         0},
        {"enemy the local player cannot see",
         [this] {
             search.visible = false;
             standing(striker("AVIC"), 8, 5, 1);
             return nullptr;
         },
         0},
        {"unseen enemy, computer searcher",
         [this] {
             search.visible = false;
             search.computer[0] = true;
             return &standing(striker("AVIC"), 8, 5, 1);
         },
         56},
        {"enemy building", [this] { return &standingBuilding("BBAR", 8, 5, 2, 2, 1); }, 16},
        {"enemy building never seen under fog",
         [this] {
             search.fog = true;
             // A building figure made without fog counts as seen; this one never was.
             standingBuilding("BBAR", 8, 5, 2, 2, 1).figure->everSeen = 0;
             return nullptr;
         },
         0},
        {"enemy building seen before under fog",
         [this] {
             search.fog = true;
             Building& b = standingBuilding("BBAR", 8, 5, 2, 2, 1);
             b.figure->everSeen = 1;
             return &b;
         },
         16},
        {"building whose attacks were ended",
         [this] {
             search.ended.insert(&standingBuilding("BBAR", 8, 5, 2, 2, 1));
             return nullptr;
         },
         0},
        {"resource building", [this] { standingBuilding("BRMI", 8, 5, 2, 2, 1); return nullptr; }, 0},
        {"wall", [this] { standingBuilding("BLWA", 8, 5, 1, 1, 1); return nullptr; }, 0},
        {"special building", [this] { standingBuilding("BSHR", 8, 5, 2, 2, 1); return nullptr; }, 0},
        {"BMFL in game type 12",
         [this] {
             search.type = 12;
             standingBuilding("BMFL", 8, 5, 2, 2, 1);
             return nullptr;
         },
         0},
        {"BMFL in another game type", [this] { return &standingBuilding("BMFL", 8, 5, 2, 2, 1); }, 16},
        {"neutral building worth capturing",
         [this] { return &standingBuilding("BTOW", 8, 5, 1, 1, kNeutralSide, 1); },
         21},
        {"neutral building in the tutorial",
         [this] {
             search.mode = 3;
             standingBuilding("BTOW", 8, 5, 1, 1, kNeutralSide, 1);
             return nullptr;
         },
         0},
        {"neutral building without a capture value",
         [this] {
             standingBuilding("BTOW", 8, 5, 1, 1, kNeutralSide, 0);
             return nullptr;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openMap(20, 12);
        Unit& me = standing(striker("AFOO"), 3, 5, 0);
        GameObject* expected = c.setUp();
        int32_t score = -1;
        EXPECT_EQ(searchAll(me, 0, &score), expected);
        EXPECT_EQ(score, c.score);
    }
}

// The best candidate wins; ties keep the first found; `minScore` must be beaten.
TEST_F(TargetSearchTest, BestCandidateWinsAndMustBeatTheMinimum) {
    openMap(30, 12);
    Unit& me = standing(striker("AFOO"), 2, 5, 0);
    Building& neutral = standingBuilding("BTOW", 4, 5, 1, 1, kNeutralSide, 1);  // 21
    Unit& far = standing(striker("AVIC"), 20, 5, 1);                               // 50
    int32_t score = 0;
    EXPECT_EQ(searchAll(me, 0, &score), &far);
    EXPECT_EQ(score, 50);
    Unit& near = standing(striker("AVIC"), 6, 8, 1);  // 57, found in a lower row than `far`
    EXPECT_EQ(searchAll(me, 0, &score), &near);
    EXPECT_EQ(searchAll(me, 0, &score, 57), nullptr);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(searchAll(me, 0, &score, 56), &near);
    // A rectangle holding only the neutral building.
    EXPECT_EQ(findTarget(0, 3, 5, 4, 6, me, &score, 255), &neutral);
    EXPECT_EQ(score, 21);
}

// The attacker's target field decides the layers searched; a tower that reaches only the second
// layer never picks a ground unit.
TEST_F(TargetSearchTest, ReachDecidesTheLayersSearched) {
    openMap(20, 12);
    rules::BuildingType& towerType = buildingType("BTWR", 1, 1);
    BuildingFigure figure;
    figure.code = towerType.code;
    figure.tileX = 2;
    figure.tileY = 5;
    TestTower tower(*world_);
    ASSERT_TRUE(tower.init(0, &figure, -2));
    Unit& walker = standing(striker("AWAL"), 6, 5, 1);                 // 57
    Unit& flyer = standing(striker("AFLY", 1, kMoveAir), 10, 5, 1);  // 53
    struct Case {
        int reach;
        bool withWalker;
        GameObject* expected;
    } cases[] = {
        {1, true, &walker}, {2, true, &flyer}, {3, true, &walker}, {2, false, &flyer},
        {0, true, nullptr}, {4, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reach);
        towerType.targetValue152 = static_cast<int16_t>(c.reach);
        if (!c.withWalker) walker.clearUnitFootprint();
        EXPECT_EQ(searchAll(tower, 0), c.expected);
    }
    // With only a ground unit around, the second-layer tower finds nothing.
    flyer.clearUnitFootprint();
    walker.markFootprint(0);
    towerType.targetValue152 = 2;
    EXPECT_EQ(searchAll(tower, 0), nullptr);
    // An attacker without damage finds nothing.
    towerType.targetValue152 = 3;
    tower.damage = 0;
    EXPECT_EQ(searchAll(tower, 0), nullptr);
}

// Units that catch or feed on creatures search for them.
TEST_F(TargetSearchTest, CatchersLookForTheirCreatures) {
    struct Case {
        const char* catcher;
        const char* prey;
        int hitPoints;  // of 100
        int mana;       // of 70
        int score;
    } cases[] = {
        {"AMIX", "ACCO", 60, 0, 11},  // (100 - 60) / 4 + 1
        {"AMIX", "ACCO", 100, 0, 0},  // not hurt
        {"AMIX", "ACGO", 60, 0, 0},   // not one of its creatures
        {"AMGX", "ACGO", 60, 0, 11},
        {"AOMX", "ACSH", 100, 0, 1},
        {"ASGC", "AOSX", 100, 0, 1},
        {"AADE", "ACSO", 100, 0, 29},
        {"AADE", "ACSO", 100, 30, 17},  // bar 3
        {"AADE", "ACSO", 100, 70, 0},   // full bar
        {"AFOO", "ACCO", 60, 0, 0},     // not a catcher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catcher) + " " + c.prey);
        restart();
        openMap(20, 12);
        Unit& me = standing(striker(c.catcher), 3, 5, 0);
        me.stats.hitPoints = static_cast<int16_t>(c.hitPoints);
        me.maxMana = 70;
        me.mana = static_cast<int16_t>(c.mana);
        Unit& prey = standing(striker(c.prey), 6, 5, 0);
        int32_t score = -1;
        EXPECT_EQ(searchAll(me, 0, &score), c.score ? &prey : nullptr);
        EXPECT_EQ(score, c.score);
    }
}

// A target found is remembered and struck at once (urgent, interrupt mode 2); with a look only
// it is returned without effect; with the special reaction the unit flees from it.
TEST_F(TargetSearchTest, AcquireTargetStrikesLooksOrFlees) {
    openMap(40, 20);
    Unit& me = standing(striker("AFOO"), 10, 10, 0);
    Unit& foe = standing(striker("AVIC"), 8, 10, 1);

    me.autoTargetFlag = 1;
    EXPECT_EQ(acquireTarget(me, 0, 39, 0, 19, true, false), &foe);
    EXPECT_EQ(me.autoTargetFlag, 0);
    EXPECT_EQ(me.autoTargetId, -1);
    EXPECT_TRUE(me.orders.empty());

    EXPECT_EQ(acquireTarget(me, 0, 39, 0, 19, false, false), &foe);
    EXPECT_EQ(me.autoTargetId, foe.id);
    EXPECT_EQ(me.autoTargetSide, 1);
    EXPECT_EQ(me.autoTargetFound, 59);
    ASSERT_FALSE(me.orders.empty());
    const Order& strike = me.orders.head()->order;
    EXPECT_EQ(strike.type, kOrderStrike);
    EXPECT_EQ(strike.target, &foe);
    EXPECT_EQ(strike.interruptMode, 2);
    EXPECT_EQ(strike.urgent, 1);
    // Asked again, the running strike is kept.
    EXPECT_EQ(acquireTarget(me, 0, 39, 0, 19, false, false), &foe);
    EXPECT_EQ(me.orders.count(), 1u);

    Unit& runner = standing(striker("ARUN"), 30, 10, 0);
    Unit& hunter = standing(striker("AVIC"), 27, 10, 1);
    EXPECT_EQ(acquireTarget(runner, 25, 35, 5, 15, false, true), &hunter);
    ASSERT_FALSE(runner.orders.empty());
    EXPECT_EQ(runner.orders.head()->order.type, kOrderMove);
    EXPECT_EQ(runner.orders.head()->order.x, 38);
}

TEST_F(TargetSearchTest, AcquireTargetRefusesWhenNotPlayingForCreaturesAndTheDead) {
    openMap(20, 12);
    standing(striker("AVIC"), 8, 5, 1);
    struct Case {
        const char* name;
        const char* code;
        bool running;
        bool dead;
    } cases[] = {
        {"game not running", "AFOO", false, false},
        {"creature", "ACCO", true, false},
        {"dead", "AFOO", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search.running = c.running;
        Unit& me = standing(striker(c.code), 4, 5, 0);
        if (c.dead) me.lifeState = kLifeDead;
        me.autoTargetFlag = 1;
        EXPECT_EQ(acquireTarget(me, 0, 19, 0, 11, false, false), nullptr);
        EXPECT_EQ(me.autoTargetFlag, 0);  // always cleared
        EXPECT_TRUE(me.orders.empty());
        me.clearUnitFootprint();
    }
}

// With nothing found the remembered target is forgotten; a unit without orders whose step mark
// was set, and whose profile is not 1, steps aside once.
TEST_F(TargetSearchTest, NoTargetForgetsItAndStepsAsideOnce) {
    struct Case {
        const char* name;
        bool hasOrders;
        bool stepMark;
        int profile;
        bool stepsAside;
    } cases[] = {
        {"idle, marked", false, true, 0, true},
        {"idle, not marked", false, false, 0, false},
        {"idle, marked, profile 1", false, true, 1, false},
        {"busy, marked", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openMap(40, 40);
        Unit& me = standing(striker("AFOO"), 20, 20, 0);
        if (c.hasOrders) me.orderMoveTo(20, 25, -1, 1, false, kPlaceReplace);
        me.profile = static_cast<int16_t>(c.profile);
        me.autoTargetSide = 3;
        me.autoTargetId = 44;
        me.autoTargetFound = 50;
        me.autoTargetFlag = c.stepMark;
        search.rolls = {3, 2};  // east, 6 tiles
        EXPECT_EQ(acquireTarget(me, 0, 39, 0, 39, false, false), nullptr);
        EXPECT_EQ(me.autoTargetSide, 255);
        EXPECT_EQ(me.autoTargetId, -1);
        EXPECT_EQ(me.autoTargetFound, 0);
        EXPECT_EQ(me.autoTargetFlag, 0);
        ASSERT_EQ(me.orders.empty(), !c.hasOrders && !c.stepsAside);
        if (c.stepsAside) {
            EXPECT_EQ(me.orders.head()->order.x, 26);
            EXPECT_EQ(me.orders.head()->order.y, 20);
        } else if (c.hasOrders) {
            EXPECT_EQ(me.orders.head()->order.y, 25);
        }
    }
}

// A step aside draws a direction and a distance of 5-10 tiles until the tile lies inside the
// map, two tiles from its edges, and can be walked on.
TEST_F(TargetSearchTest, StepAsideRetriesUntilTheTileWillDo) {
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(30, 30);
    map.set(11, 25, '#');
    make(map);
    setUnitPathContext(&context());
    Unit& me = standing(striker("AFOO"), 6, 20, 0);
    // Pairs of (direction + 1, distance - 4): west 5 to (1, 20), too near the edge; south-east 5
    // to the wall at (11, 25); south 10 to (6, 30), off the map; east 6 to (12, 20).
    search.rolls = {7, 1, 4, 1, 5, 6, 3, 2};
    ASSERT_TRUE(retreatRandomly(me));
    EXPECT_EQ(me.orders.head()->order.x, 12);
    EXPECT_EQ(me.orders.head()->order.y, 20);
    EXPECT_TRUE(search.rolls.empty());
}

// Flight: up to two steps of 4 tiles away from the enemy, turning aside where the way is closed.
TEST_F(TargetSearchTest, FleeFromTakesTwoStepsAwayAroundObstacles) {
    struct Case {
        const char* name;
        int unitX, unitY, enemyX, enemyY;
        std::vector<std::pair<int, int>> walls;
        int toX, toY;  // -1: no move
    } cases[] = {
        {"open ground", 20, 20, 16, 20, {}, 28, 20},
        {"first step blocked", 20, 20, 16, 20, {{24, 20}}, 28, 28},
        {"second step blocked", 20, 20, 16, 20, {{28, 20}}, 28, 24},
        {"at the right edge", 37, 20, 33, 20, {}, 37, 28},
        {"boxed in",
         20,
         20,
         16,
         20,
         {{24, 20}, {24, 24}, {24, 16}, {20, 24}, {20, 16}, {16, 24}, {16, 16}, {16, 20}},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        testsupport::AsciiMap map = testsupport::AsciiMap::filled(40, 40);
        for (auto [x, y] : c.walls) map.set(x, y, '#');
        make(map);
        setUnitPathContext(&context());
        Unit& me = standing(striker("AFOO"), c.unitX, c.unitY, 0);
        Unit& foe = placeUnit(striker("AVIC"), c.enemyX, c.enemyY, 1);
        EXPECT_EQ(fleeFrom(me, foe), c.toX >= 0);
        if (c.toX < 0) {
            EXPECT_TRUE(me.orders.empty());
            continue;
        }
        ASSERT_FALSE(me.orders.empty());
        const Order& move = me.orders.head()->order;
        EXPECT_EQ(move.type, kOrderMove);
        EXPECT_EQ(std::pair(int{move.x}, int{move.y}), std::pair(c.toX, c.toY));
    }
}

TEST_F(TargetSearchTest, AUnitInPanicOrderedOntoATargetRunsFromIt) {
    openMap(40, 40);
    setUnitPathContext(&context());
    Unit& me = standing(striker("AFOO"), 20, 20, 0);
    Unit& foe = standing(striker("AVIC"), 16, 20, 1);
    me.stats.condition = kConditionPanic;
    EXPECT_TRUE(me.orderTarget(&foe, -1, 0, false, kPlaceReplace));
    ASSERT_FALSE(me.orders.empty());
    EXPECT_EQ(me.orders.head()->order.type, kOrderMove);
    EXPECT_EQ(me.orders.head()->order.x, 28);
}

TEST_F(TargetSearchTest, NoFlightFromAlliesOrWhenFlightIsOff) {
    openMap(40, 40);
    Unit& me = standing(striker("AFOO"), 20, 20, 0);
    Unit& foe = placeUnit(striker("AVIC"), 16, 20, 1);
    search.flight = 1;
    EXPECT_FALSE(fleeFrom(me, foe));
    search.flight = 2;
    setAllianceForTest(0, 1, true);
    EXPECT_FALSE(fleeFrom(me, foe));
    search.running = false;
    setAllianceForTest(0, 1, false);
    EXPECT_FALSE(fleeFrom(me, foe));
    EXPECT_TRUE(me.orders.empty());
}

// Distance to the nearest cell the target occupies, for each footprint shape, and at the map's
// edges where part of the footprint lies off the map.
TEST_F(TargetSearchTest, TargetDistanceMeasuresToOccupiedFootprintCells) {
    struct Case {
        const char* name;
        int fromX, fromY;
        char kind;  // 'u' unit, 'f' flying unit, 'b' building
        int size, height;
        int x, y;
        int distance;
    } cases[] = {
        {"small unit", 10, 10, 'u', 1, 1, 13, 12, 3},
        {"large unit reaches up and both ways", 10, 10, 'u', 3, 3, 13, 14, 2},
        {"building reaches down", 10, 10, 'b', 3, 3, 10, 4, 4},
        {"building beside", 10, 10, 'b', 3, 2, 14, 10, 3},
        {"flyer, measured on the ground", 10, 10, 'f', 1, 1, 12, 10, 1000},
        {"large unit at the top-left corner", 5, 5, 'u', 3, 3, 0, 1, 4},
        {"large unit at the left edge", 5, 5, 'u', 3, 3, 0, 8, 4},
        {"building at the left edge", 6, 6, 'b', 3, 2, 0, 0, 5},
        {"building at the bottom edge", 10, 12, 'b', 3, 3, 10, 18, 6},
        {"large unit at the right edge", 14, 5, 'u', 3, 3, 19, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openMap(20, 20);
        Unit& me = placeUnit(striker("AFOO"), c.fromX, c.fromY, 0);
        GameObject* target = nullptr;
        if (c.kind == 'b') {
            target = &standingBuilding("BBAR", c.x, c.y, c.size, c.height, 1);
        } else {
            const rules::ArmyType& type = striker("AVIC", c.size, c.kind == 'f' ? kMoveAir : kMoveGround);
            target = &standing(type, c.x, c.y, 1);
        }
        EXPECT_EQ(targetDistance(&me, target), c.distance);
        EXPECT_EQ(services.targetDistance(me, *target), c.distance);
    }
}

TEST_F(TargetSearchTest, TargetDistanceWithoutCellsOrObjects) {
    openMap(20, 20);
    Unit& me = placeUnit(striker("AFOO"), 5, 5, 0);
    Unit& off = placeUnit(striker("AVIC"), 8, 5, 1);  // not marked in the grid
    EXPECT_EQ(targetDistance(&me, &off), 1000);
    EXPECT_EQ(targetDistance(&me, nullptr), -1);
    EXPECT_EQ(targetDistance(nullptr, &off), -1);
}

// Up to eight buildings change side in one command 260: side, count, reason, then the ids.
TEST_F(TargetSearchTest, ConversionSendsTheBuildingsAroundInOneCommand) {
    openMap(10, 10);
    search.convertible = 3;
    convertBuildingsAround(2, 5, 5, 4, 0);
    ASSERT_EQ(search.codesSent(260), 1);
    const std::vector<uint8_t> expected = {2, 3, 0, 100, 0, 101, 0, 102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(search.sent.back().second, expected);

    search.convertible = 0;
    convertBuildingsAround(2, 5, 5, 4, 0);
    EXPECT_EQ(search.codesSent(260), 1);  // nothing to convert: nothing sent
}

}  // namespace
