// The map actions: moves, advances and attacks reaching the selected units with their queue
// placement, patrol routes (the pending points, the 17-point route, dropped routes), rally
// points, rectangle selections in world pixels, placement and wall orders, guard and work
// orders, visits, the building window and pick list, spell points, the target flash, the click
// marker on the map, and the dismissal's 507 requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "core/dice.h"
#include "core/game_clock.h"
#include "map_action_fixture.h"
#include "net/play_services.h"
#include "rules/type_code.h"
#include "spells/cast_command.h"
#include "spells/pending_cast.h"
#include "view/order_lines.h"
#include "view/view_overlays.h"
#include "world/figures/army_figure.h"
#include "world/figures/particle_burst.h"
#include "world/figures/particle_paths.h"
#include "world/map_orders.h"
#include "world/rect_selection.h"
#include "world/unit_order_helpers.h"

namespace {

using namespace world;
using testsupport::queueTiles;
using testsupport::queueTypes;
using Types = std::vector<int16_t>;

// Feeds map actions to the fixture's run() and checks what they leave behind: order queues,
// selection, pointer state, flashes, markers, sounds and commands sent. A test typically places
// units, selects them (the first one speaks for the group), runs one action and reads the queues
// back. Case tables share a single world and the global game screen, so rows place fresh units and
// clear the records they count before acting. The rectangle tests build their own actions with two
// corners, and the dismissal tests call ui::dismissSelection() directly and compare the bytes sent
// to the host.
class MapActions : public testsupport::MapActionTest {
protected:
    // Each unit's queue starts with a conversion waiting at its head (a timed action).
    void queueConversion(Unit& u) {
        // Appended straight to the queue rather than through an order helper, so the queue holds
        // exactly this one record before the action under test runs.
        Order convert;
        convert.type = kOrderConvert;
        u.orders.appendRecord(convert);
        u.lifeState = kLifeBusy;  // busy with it: nothing starts before the action
    }
    // Walks the queue from its head and returns the first order of the type, or null when there is
    // none. The pointer refers to the record inside the unit's queue, so read it before anything
    // changes that queue.
    const Order* orderOfType(const Unit& u, int16_t type) const {
        for (ListRecord* n = u.orders.head(); n; n = n->next)
            if (n->order.type == type) return &n->order;
        return nullptr;
    }
};

TEST_F(MapActions, MovesAndAdvancesReachTheSelectionWithTheirPlacement) {
    // The three outcomes for a queue that held a conversion: the move alone, the move ahead of it,
    // or the move behind it. The plain front moves expect the first outcome and the front advances
    // the second, so the two families differ here.
    const Types replaced{kOrderMove}, inFront{kOrderMove, kOrderConvert}, appended{kOrderConvert, kOrderMove};
    struct Case {
        int16_t kind;
        bool together, advance;
        Types queue;
        bool flashes, keepsMode;
    } cases[] = {
        {ui::kActMoveTogether, true, false, replaced, true, false},
        {ui::kActMoveTogetherFront, true, false, replaced, false, false},  // the timed action is cancelled
        {ui::kActMoveTogetherAppend, true, false, appended, false, false},
        {ui::kActMove, false, false, replaced, true, false},
        {ui::kActMoveFront, false, false, replaced, false, false},
        {ui::kActMoveAppend, false, false, appended, false, false},
        {ui::kActAdvanceTogether, true, true, replaced, true, false},
        {ui::kActAdvanceTogetherFront, true, true, inFront, true, true},
        {ui::kActAdvanceTogetherAppend, true, true, appended, true, true},
        {ui::kActAdvance, false, true, replaced, true, false},
        {ui::kActAdvanceFront, false, true, inFront, true, true},
        {ui::kActAdvanceAppend, false, true, appended, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ui::resetGameScreen();
        // The flash and the pointer mode would otherwise carry over: the first row leaves the
        // lines flashing, and the second expects them not to be.
        effects_.orderLines().construct();
        figures.soundRequests.clear();
        // Speeds 7 and 12 show the group speed. Moving together, both units get 7, the slower
        // one's speed, so the fast unit is held back; moving separately, both get -1, which stands
        // for no group speed.
        Unit& slow = soldier(10, 10, 0, 7);
        Unit& fast = soldier(11, 10, 0, 12);
        for (Unit* u : {&slow, &fast}) queueConversion(*u);
        select({&slow, &fast});
        // The action returns false although the orders are given, so the result does not tell
        // whether anything was queued.
        EXPECT_FALSE(run(c.kind, nullptr, 30, 20));
        for (Unit* u : {&slow, &fast}) {
            EXPECT_EQ(queueTypes(*u), c.queue);
            const Order* move = orderOfType(*u, kOrderMove);
            ASSERT_NE(move, nullptr);
            EXPECT_EQ(move->groupSpeed, c.together ? 7 : -1);
            EXPECT_EQ(move->interruptMode, c.advance ? 1 : 0);
        }
        // Two units receive orders but only one acknowledgement is requested for the group.
        EXPECT_EQ(acknowledged().size(), 1u);
        EXPECT_EQ(effects_.orderLines().flashing(), c.flashes);
        EXPECT_EQ(ui::gameScreen().keepPointerMode, c.keepsMode ? 1 : 0);
    }
}

// The first selected object decides. With the barracks in front, the soldier behind it gets no
// order and no acknowledgement sounds, although it could move.
TEST_F(MapActions, MovesNeedAUnitToSpeakForTheSelection) {
    Building& barracks = site("BHBA", 5, 5);
    Unit& u = soldier(10, 10);
    select({&barracks, &u});
    run(ui::kActMoveTogether, nullptr, 30, 20);
    EXPECT_TRUE(u.orders.empty());
    EXPECT_TRUE(acknowledged().empty());
}

// Unlike the moves, an attack goes to the action's object and not to a tile. Only the append kind
// keeps the conversion, with the strike behind it; the plain and front kinds both leave the strike
// alone in the queue.
TEST_F(MapActions, AttacksTargetTheObjectWithTheirPlacement) {
    struct Case {
        int16_t kind;
        Types queue;
    } cases[] = {
        {ui::kActAttack, {kOrderStrike}},
        {ui::kActAttackFront, {kOrderStrike}},  // cancels the conversion first
        {ui::kActAttackAppend, {kOrderConvert, kOrderStrike}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        figures.soundRequests.clear();
        Unit& enemy = soldier(20, 10, 1);
        Unit& u = soldier(10, 10);
        queueConversion(u);
        select({&u});
        run(c.kind, &enemy);
        EXPECT_EQ(queueTypes(u), c.queue);
        EXPECT_EQ(orderOfType(u, kOrderStrike)->target, &enemy);
        // Comparing the whole list checks both that the selected unit speaks and that it does so
        // once; the requests were cleared at the top of the row.
        EXPECT_EQ(acknowledged(), std::vector<Figure*>{u.figure});
    }
}

// A route is the pending points, then the click if there is one, then the start. With 15 pending
// that makes 15 + 1 + 1 = 17 legs; with 2 pending and no click it makes 3.
TEST_F(MapActions, PatrolRoutesFromThePendingPointsTheTileAndTheStart) {
    struct Case {
        const char* what;
        int pending;         // points (20 + i, 5) waiting
        int x, y;            // the click (x < 0: none)
        int selected;        // units selected; 0 none, -1 a building first
        int legs;            // legs of the first unit's patrol, 0 none
        // The tile of the next to last leg: the click when there is one, otherwise the last
        // pending point. Two pending points are (20, 5) and (21, 5), hence (21, 5) in the second
        // row.
        std::pair<int, int> lastBeforeStart;
    } cases[] = {
        {"a click and the start", 0, 12, 10, 1, 2, {12, 10}},
        {"pending points and the start", 2, -1, -1, 1, 3, {21, 5}},
        {"15 pending, the click and the start: 17 points", 15, 12, 10, 1, 17, {12, 10}},
        {"two equal points are dropped", 0, 10, 10, 1, 0, {}},
        {"nobody selected", 3, 12, 10, 0, 0, {}},
        {"a building first", 3, 12, 10, -1, 0, {}},
        {"two units share one route", 1, 12, 10, 2, 3, {12, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::resetGameScreen();
        ui::GameScreen& s = ui::gameScreen();
        // Set after the reset so that it survives into the action. It equals the click of the
        // fourth row, which makes that route two equal points and so no route.
        s.patrolStartX = 10;
        s.patrolStartY = 10;
        // Each call adds one waiting point through the same action the player's clicks use, so the
        // count checked next covers the adding as well.
        for (int i = 0; i < c.pending; ++i) run(ui::kActPatrolPoint, nullptr, 20 + i, 5);
        ASSERT_EQ(ui::waypointCount(), c.pending);
        Unit& first = soldier(10, 10);
        Unit& second = soldier(11, 10);
        Building& depot = site("BHBA", 3, 3);
        if (c.selected == 1) select({&first});
        if (c.selected == 2) select({&first, &second});
        if (c.selected == -1) select({&depot, &first});
        if (c.selected == 0) select({});
        // The object is the selection's first (none without one), as the tick hands it.
        run(ui::kActPatrol, registry().firstObject(), c.x, c.y);
        // The waiting points are used up even when no route results: three points with nobody
        // selected still leave a count of 0.
        EXPECT_EQ(ui::waypointCount(), 0);
        const auto tiles = queueTiles(first);
        // Has to be an assertion that stops the test, since the checks below index the list from
        // its end.
        ASSERT_EQ(static_cast<int>(tiles.size()), c.legs);
        for (int16_t type : queueTypes(first)) EXPECT_EQ(type, kOrderPatrol);
        // A dropped route leaves an empty list, which has no last element to compare.
        if (c.legs == 0) continue;
        EXPECT_EQ(tiles.back(), (std::pair<int, int>{10, 10}));  // the loop closes at the start
        if (c.selected == 1) {
            EXPECT_EQ(tiles[tiles.size() - 2], c.lastBeforeStart);
        } else {
            // Only the number of legs is compared for the second unit; the tiles are checked on
            // the first.
            EXPECT_EQ(queueTypes(second).size(), static_cast<size_t>(c.legs));
        }
    }
}

// Seventeen points are offered and the first fifteen stay. Index 14 holds (30 + 14, 7 + 14) = (44,
// 21), so the last two are refused rather than pushing out older points.
TEST_F(MapActions, PendingPatrolPointsStopAtFifteen) {
    for (int i = 0; i < 17; ++i) run(ui::kActPatrolPoint, nullptr, 30 + i, 7 + i);
    EXPECT_EQ(ui::waypointCount(), ui::kMaxPendingPatrol);
    int16_t x = 0, y = 0;
    ASSERT_TRUE(ui::patrolPoint(14, x, y));
    EXPECT_EQ(x, 44);
    EXPECT_EQ(y, 21);
    // Valid indices run from 0 to the count less one; 15 and -1 are refused by the return value.
    EXPECT_FALSE(ui::patrolPoint(15, x, y));
    EXPECT_FALSE(ui::patrolPoint(-1, x, y));
    // A stored count past the route cannot make the order lines read past it.
    ui::gameScreen().patrolCount = 40;
    EXPECT_EQ(ui::waypointCount(), ui::kMaxPendingPatrol);
}

TEST_F(MapActions, RallyPointOnlyForABuilding) {
    Building& barracks = site("BHBA", 5, 5);
    Unit& u = soldier(10, 10);
    int x = 0, y = 0;
    // Run with a unit first, while the barracks has no point yet: getRallyPoint() must still
    // return false and the order lines must not flash, so the later success comes from the second
    // call alone.
    run(ui::kActRallyPoint, &u, 7, 8);
    EXPECT_FALSE(barracks.getRallyPoint(x, y));
    EXPECT_FALSE(effects_.orderLines().flashing());
    run(ui::kActRallyPoint, &barracks, 7, 8);
    ASSERT_TRUE(barracks.getRallyPoint(x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_TRUE(effects_.orderLines().flashing());
}

// Placing gives a move followed by a build. In front of a conversion the pair keeps its own order,
// move before build, and the conversion waits behind both.
TEST_F(MapActions, PlacementOrdersABuildWithTheModeAndKeepsThePointerAfterAModifier) {
    armyType("AWRK", 1, 0);
    buildingType("BHTW", 1, 1);
    struct Case {
        int16_t kind;
        Types queue;
        bool modifier;
    } cases[] = {
        {ui::kActPlace, {kOrderMove, kOrderBuild}, false},
        {ui::kActPlaceFront, {kOrderMove, kOrderBuild, kOrderConvert}, true},
        {ui::kActPlaceAppend, {kOrderConvert, kOrderMove, kOrderBuild}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ui::resetGameScreen();
        // The building to place is taken from the pointer's parameter and not from the action; it
        // comes back below as the build order's targetId.
        ui::gameScreen().pointerParam = rules::makeTypeCode("BHTW");
        // The cursor is shown first so that finding it hidden afterwards proves the action removed
        // it.
        view_.overlays().cursor().setPlacementCursor(true, rules::makeTypeCode("BHTW"), 0, 0, nullptr);
        // Cleared after the cursor is set up, so the value 1 checked below can only come from the
        // action.
        view_.redrawList().fullRedraw = 0;
        Unit& u = soldier(10, 10);
        queueConversion(u);
        // Nothing is selected in this test: the orders go to the action's object.
        run(c.kind, &u, 20, 12);
        EXPECT_EQ(queueTypes(u), c.queue);
        const Order* build = orderOfType(u, kOrderBuild);
        ASSERT_NE(build, nullptr);
        EXPECT_EQ(build->x, 20);
        EXPECT_EQ(build->y, 12);
        EXPECT_EQ(build->targetId, static_cast<int32_t>(rules::makeTypeCode("BHTW")));
        EXPECT_FALSE(view_.overlays().cursor().shown());
        EXPECT_EQ(view_.redrawList().fullRedraw, 1);
        EXPECT_EQ(ui::gameScreen().keepPointerMode, c.modifier ? 1 : 0);
        EXPECT_EQ(ui::gameScreen().placedWithModifier, c.modifier ? 1 : 0);
        // The last request is compared because the list is not cleared between rows and still
        // holds those of earlier ones.
        EXPECT_EQ(acknowledged().back(), u.figure);
    }
}

// Every tile fits a wall.
class OpenSite : public ui::WallSite {
public:
    // The size matches the 60 x 40 map the fixture opens, so the plan and the units work on the
    // same tiles.
    int mapWidth() const override { return 60; }
    int mapHeight() const override { return 40; }
    bool wallFits(rules::TypeCode, int, int) const override { return true; }
};

// Checks both halves of the rule at once. If every segment replaced the queue, only (24, 10) would
// remain; if every segment were appended, the conversion would still be there.
TEST_F(MapActions, WallSegmentsBecomeOneReplacingBuildAndAppendedOnes) {
    for (const char* code : {"BWE0", "BWE1", "BWE2"}) buildingType(code, 1, 1);
    ui::WallPlan& plan = ui::screenState().wallPlan;
    const OpenSite open;
    ASSERT_TRUE(plan.startWallLaying(rules::makeTypeCode("BWE0"), 20, 10));
    plan.addWallPoint(22, 10, open);
    plan.addWallPoint(24, 10, open);
    // The plan must be started, extended and handed over in this order before the action runs,
    // because the action carries no segments itself. A start and two further points give three
    // segments.
    ASSERT_EQ(plan.handOverWallPlan(), 3);
    Unit& u = soldier(10, 10);
    queueConversion(u);
    run(ui::kActBuildWall, &u);
    Types builds;
    std::vector<std::pair<int, int>> sites;
    // Collects only the build orders, in queue order, so that other orders between the segments do
    // not matter to the comparison.
    for (ListRecord* n = u.orders.head(); n; n = n->next)
        if (n->order.type == kOrderBuild) sites.push_back({n->order.x, n->order.y});
    EXPECT_EQ(sites, (std::vector<std::pair<int, int>>{{20, 10}, {22, 10}, {24, 10}}));
    EXPECT_EQ(orderOfType(u, kOrderConvert), nullptr);  // the first segment replaced the queue
}

TEST_F(MapActions, GuardGoesToEverySelectedUnitAndFlashesTheTarget) {
    Unit& a = soldier(10, 10);
    Unit& b = soldier(11, 10);
    Building& tower = site("BHTW", 5, 5);
    Unit& ward = soldier(20, 20);
    // The tower stands between the two soldiers to show that a building in the selection is passed
    // over without stopping the units after it. A soldier comes first, so the group has a unit to
    // speak for it.
    select({&a, &tower, &b});
    run(ui::kActGuard, &ward);
    for (Unit* u : {&a, &b}) {
        EXPECT_EQ(guardTarget(*u), ward.id);
        EXPECT_EQ(u->profile, kGuardProfile);
        // The escort profile takes the ward at once: it waits for no pick.
        EXPECT_EQ(u->pickedTargetId, ward.id);
        EXPECT_FALSE(u->waitingForTarget);
    }
    // The value -1 means that no one is guarded; the ward was the action's object and not part of
    // the selection.
    EXPECT_EQ(guardTarget(ward), -1);
    // The palette is read both through the base figure and through ArmyFigure, and either one
    // counts.
    EXPECT_EQ(ward.figure->flashPalette == ui::kTargetMarkerPalette ||
                  static_cast<ArmyFigure*>(ward.figure)->flashPalette == ui::kTargetMarkerPalette,
              true);
    EXPECT_EQ(acknowledged().size(), 1u);
    // A unit never escorts itself.
    EXPECT_FALSE(setGuardTarget(a, a.id));
    // A refused request leaves the earlier ward in place instead of clearing it.
    EXPECT_EQ(guardTarget(a), ward.id);
}

// The time left is the flash's end less the clock, and the limit is inclusive: at clock 5000 an
// end of 5250 restarts the flash, while 5251 leaves both palette and end alone. A palette of -1
// means none shows, whatever the end says.
TEST_F(MapActions, TargetFlashRestartsOnlyWhenNoneShowsOrItEndsWithin250Ms) {
    core::setGameClock(5000);
    struct Case {
        int16_t palette;
        int32_t endsIn;
        bool restarted;
    } cases[] = {{-1, 0, true}, {2, 100, true}, {2, 250, true}, {2, 251, false}, {5, 1000, false}};
    Building& tower = site("BHTW", 5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endsIn);
        tower.figure->flashPalette = c.palette;
        tower.figure->flashEnd = 5000 + c.endsIn;
        ui::showTargetMarker(tower);
        EXPECT_EQ(tower.figure->flashPalette, c.restarted ? ui::kTargetMarkerPalette : c.palette);
        EXPECT_EQ(tower.figure->flashEnd, 5000 + (c.restarted ? ui::kTargetMarkerMs : c.endsIn));
    }
}

TEST_F(MapActions, WorkCarryAndEnterOrdersGoToTheUnitsThatCanTakeThem) {
    // The entry is written into the shared type, so every "AHWK" unit made in the rows below has
    // it. The other types lack it, which is why only this one is expected to take carry orders.
    auto& workerType = const_cast<rules::ArmyType&>(striker("AHWK"));
    workerType.innate[0].kind = 50;
    workerType.innate[0].strength = 10;
    // Two tiles wide, which keeps it out of the enter orders that the one-tile soldier and hero
    // accept.
    armyType("ABIG", 2, 0);
    Building& target = site("BRGM", 30, 20);
    struct Case {
        int16_t kind;
        int16_t order;
        bool keepsMode;
    } cases[] = {
        {ui::kActWorkAt, kOrderService, false},   {ui::kActWorkAtAppend, kOrderService, true},
        {ui::kActWorkAtFront, kOrderService, true}, {ui::kActCarryTo, kOrderGarrison, false},
        {ui::kActCarryToAppend, kOrderGarrison, true}, {ui::kActCarryToFront, kOrderGarrison, true},
        {ui::kActEnter, kOrderRepair, false},     {ui::kActEnterAppend, kOrderRepair, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ui::resetGameScreen();
        Unit& worker = soldier(10, 10, 0, 10, "AHWK");
        Unit& plain = soldier(11, 10);
        Unit& leader = hero(12, 10);
        Unit& big = soldier(13, 10, 0, 10, "ABIG");
        select({&worker, &plain, &leader, &big});
        // The worker is the action's object and the building its separate target, unlike the
        // attacks, where the object itself is the target.
        run(c.kind, &worker, 30, 20, &target);
        const bool work = c.order == kOrderService, carry = c.order == kOrderGarrison;
        // Work: the object alone; carry: workers that are not heroes; enter: one-tile units.
        const bool expected[] = {true, !work && !carry, !work && !carry, false};
        const Unit* units[] = {&worker, &plain, &leader, &big};
        for (int i = 0; i < 4; ++i) {
            const Order* order = orderOfType(*units[i], c.order);
            EXPECT_EQ(order != nullptr, expected[i]) << i;
            if (order) {
                EXPECT_EQ(order->targetId, target.id);
            }
        }
        EXPECT_EQ(ui::gameScreen().keepPointerMode, c.keepsMode ? 1 : 0);
        EXPECT_FALSE(acknowledged().empty());
    }
    // Work needs a target.
    Unit& lone = soldier(14, 10, 0, 10, "AHWK");
    // Without a target the action does nothing, even though this unit could do the work.
    run(ui::kActWorkAt, &lone, 30, 20, nullptr);
    EXPECT_TRUE(lone.orders.empty());
}

// The game's quest switch, as the play services answer it.
class QuestSwitch : public net::PlayServices {
public:
    bool questItemsOn() const override { return on; }
    bool on = false;
};

// Quest visits need the switch on, while shop visits work with it off. Both need a hero of the
// local side: once the hero's side is changed to 1, the same selection gets no visit.
TEST_F(MapActions, QuestAndShopVisitsByTheLocalHeroOnly) {
    QuestSwitch quests;
    // The services hold a pointer to a local object, so it must be taken out again at the end of
    // the test, before that object goes away.
    net::setPlayServices(&quests);
    Building& site1 = site("BQST", 30, 20);
    struct Case {
        int16_t kind;
        bool quests, heroSpeaks;
        int16_t order;  // 0: none
        bool front;
    } cases[] = {
        {ui::kActQuestVisit, true, true, kOrderVisit, false},
        {ui::kActQuestVisitFront, true, true, kOrderVisit, true},
        {ui::kActQuestVisit, false, true, 0, false},
        {ui::kActQuestVisit, true, false, 0, false},
        {ui::kActShopVisit, false, true, kOrderTrade, false},
        {ui::kActShopVisitFront, false, true, kOrderTrade, true},
        {ui::kActShopVisitAppend, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        quests.on = c.quests;
        Unit& h = hero(10, 10);
        Unit& other = soldier(11, 10);
        queueConversion(h);
        if (!c.heroSpeaks) h.side = 1;  // another side's hero
        select({&h, &other});
        run(c.kind, &site1);
        const Order* visit = c.order ? orderOfType(h, c.order) : nullptr;
        EXPECT_EQ(visit != nullptr, c.order != 0);
        // A visit in front keeps the conversion behind it; a plain one replaces it.
        if (visit) {
            EXPECT_EQ(orderOfType(h, kOrderConvert) != nullptr, c.front);
        }
        if (!c.order) {
            // Both visit types are looked for, so a row expecting nothing also fails if the other
            // kind of visit was queued.
            EXPECT_EQ(orderOfType(h, kOrderVisit), nullptr);
            EXPECT_EQ(orderOfType(h, kOrderTrade), nullptr);
        }
    }
    net::setPlayServices(nullptr);
}

TEST_F(MapActions, SelectionKinds) {
    Unit& a = soldier(10, 10);
    Unit& b = soldier(11, 10);
    run(ui::kActSelect, &a);
    EXPECT_EQ(registry().countObjects(), 1);
    EXPECT_TRUE(a.isSelected());
    run(ui::kActAddToSelection, &b);
    EXPECT_TRUE(a.isSelected() && b.isSelected());
    run(ui::kActDeselectAll);
    EXPECT_EQ(registry().countObjects(), 0);
    // An object and a tile are passed along, so these kinds do nothing by themselves and not for
    // want of an argument. Selection and queue must stay untouched.
    for (int16_t nothing : {0, 6, 7, 8, 9, 10, 11, 25, 41, 44, 46, 47}) EXPECT_FALSE(run(nothing, &a, 5, 5));
    EXPECT_EQ(registry().countObjects(), 0);
    EXPECT_TRUE(a.orders.empty());
}

// A popup kind of -1 means none is open, and 1 is the building window's own kind. Any other popup
// blocks both the window and the key trigger, but the building is selected all the same.
TEST_F(MapActions, BuildingWindowOpensOverNoneOrItsOwnKindAndFiresTheKeyTrigger) {
    Building& barracks = site("BHBA", 5, 5);
    struct Case {
        int openBefore;
        bool triggers;
        int windows;
        std::vector<int> keys;
    } cases[] = {
        {-1, true, 1, {7}},
        {-1, false, 1, {}},
        {1, true, 1, {7}},  // its own kind: closed and opened again
        {4, true, 0, {}},   // another popup stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openBefore);
        figures.popupKind = c.openBefore;
        screen.triggers = c.triggers;
        screen.buildingWindows = 0;
        screen.keyTriggers.clear();
        // Needed so that each row proves the action selects the building, and not that an earlier
        // row left it selected.
        registry().deselectAll();
        run(ui::kActOpenBuilding, &barracks);
        EXPECT_TRUE(barracks.isSelected());
        EXPECT_EQ(screen.buildingWindows, c.windows);
        EXPECT_EQ(screen.keyTriggers, c.keys);
    }
    Unit& u = soldier(10, 10);
    run(ui::kActSelectThenPick, &u);
    EXPECT_TRUE(u.isSelected());
    run(ui::kActPickList);
    // One pick list comes from selecting and then picking, the other from the plain pick list
    // action.
    EXPECT_EQ(screen.pickLists, 2);
}

// The selection decides the effect. With a unit selected, the target's id is passed on to the
// waiting profiles; with a building selected, the building aims at the target and the list of
// released waits stays at one.
TEST_F(MapActions, ProfileTargetReleasesWaitsOrAimsTheBuilding) {
    Unit& u = soldier(10, 10);
    Unit& target = soldier(20, 10, 1);
    select({&u});
    run(ui::kActProfileTarget, &target);
    EXPECT_EQ(screen.profileWaits, std::vector<int32_t>{target.id});
    Building& tower = site("BHTW", 5, 5);
    select({&tower});
    run(ui::kActProfileTarget, &target);
    EXPECT_EQ(tower.targetId, target.id);
    EXPECT_EQ(screen.profileWaits.size(), 1u);
}

TEST_F(MapActions, SpellPointCompletesThePendingCastOfAHero) {
    spells::CastSpellCommand& pending = spells::pendingCast().command;
    pending = {11, 0, 10, 2, 7, 0, static_cast<int32_t>(rules::makeTypeCode("BMCP")), 0, 0, 44};
    Unit& h = hero(10, 10);
    Unit& plain = soldier(11, 10);
    // A unit that is not a hero sends nothing, and the pending cast stays available for the hero's
    // call after it.
    run(ui::kActCastAtPoint, &plain, 0x0123, 0x0456);
    EXPECT_EQ(services.codesSent(spells::kCastSpellCommandCode), 0);
    // The two numbers differ in both bytes, so swapped axes or byte order would show in the packed
    // command. As tiles they would be (291, 1110), far off the map, yet the command is sent with
    // them unchanged.
    run(ui::kActCastAtPoint, &h, 0x0123, 0x0456);
    ASSERT_EQ(services.codesSent(spells::kCastSpellCommandCode), 1);
    // Everything but the tile must match the pending command, so the expectation is a copy of it
    // with only the point replaced.
    spells::CastSpellCommand expected = pending;
    expected.tileX = 0x0123;
    expected.tileY = 0x0456;
    const auto bytes = spells::packCastSpellCommand(expected);
    EXPECT_EQ(services.sent.back().second, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // The pending cast is global and the fixture does not clear it, so it is reset here for the
    // tests that follow.
    spells::resetPendingCast();
}

// Rectangles arrive in world pixels; the selections take view pixels.
class RectActions : public testsupport::MapActionTest {
protected:
    // Builds a unit whose figure has a known place on the screen, which rectangle selection needs.
    // Tiles are 32 x 24 pixels, so tile (22, 12) gives a 20 x 20 box at (708, 292).
    Unit* troop(int x, int y, bool flying, const char* code = "AFOO") {
        Unit* u = unit(0);
        auto* f = static_cast<ArmyFigure*>(u->figure);
        f->init(rules::makeTypeCode(code), 0, 0, 0, -1);
        f->attachWorldUnit(*u);
        f->placeFigureAtTile(x, y, u);
        f->screenRect = f->hitRect = {x * kTileWidth + 4, y * kTileHeight + 4, 20, 20};
        f->everSeen = 1;
        u->stats.hitPoints = 10;
        // Both flag fields are set alike, so the result does not depend on which of them a filter
        // reads.
        u->armyFlags = u->kindFlags = flying ? kArmyFlagFlying : 0;
        u->joinSideList();
        return u;
    }
    // Needed because run() fills in only one corner. The corners are stored as 16-bit values,
    // which at 32 pixels a tile holds columns up to 1023.
    void runRect(int16_t kind, int tileX0, int tileY0, int tileX1, int tileY1) {
        ui::MapAction a;
        a.kind = kind;
        a.x = static_cast<int16_t>(tileX0 * kTileWidth);
        a.y = static_cast<int16_t>(tileY0 * kTileHeight);
        a.x2 = static_cast<int16_t>(tileX1 * kTileWidth);
        a.y2 = static_cast<int16_t>(tileY1 * kTileHeight);
        ui::runMapAction(a);
    }
};

TEST_F(RectActions, RectangleKindsSelectInWorldPixelsWithTheirFilters) {
    figures.view = {20, 10, 20, 15};  // the view's origin lies at world pixel (640, 240)
    Unit* walker = troop(22, 12, false);
    Unit* flyer = troop(23, 12, true);
    Unit* other = troop(24, 12, false, "AOTH");
    Unit* away = troop(30, 20, false);  // in view, outside the box
    struct Case {
        int16_t kind;
        // The add rows start with the unit outside the box selected and expect it to stay; the
        // others start empty.
        std::vector<Unit*> before, after;
    } cases[] = {
        {ui::kActSelectRect, {}, {walker, flyer, other}},
        {ui::kActSelectRectGround, {}, {walker, other}},
        {ui::kActSelectRectFlying, {}, {flyer}},
        {ui::kActAddRect, {away}, {walker, flyer, other, away}},
        {ui::kActAddRectGround, {away}, {walker, other, away}},
        {ui::kActAddRectFlying, {away}, {flyer, away}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        select(std::vector<GameObject*>(c.before.begin(), c.before.end()));
        // In world pixels the box runs from (672, 264) to (832, 336), which is (32, 24) to (192,
        // 96) from the view's origin.
        runRect(c.kind, 21, 11, 26, 14);
        for (Unit* u : {walker, flyer, other, away})
            EXPECT_EQ(u->isSelected(), std::find(c.after.begin(), c.after.end(), u) != c.after.end());
    }
    ui::gameScreen().doubleClickType = rules::makeTypeCode("AOTH");
    select({});
    // The box covers all four units, so the single hit comes from the type alone. That type is
    // read from the game screen's double-click state and not from the action.
    runRect(ui::kActSelectType, 20, 10, 40, 25);
    EXPECT_EQ(registry().countObjects(), 1);
    EXPECT_TRUE(other->isSelected());
}

TEST_F(MapActions, ClickMarkerTwoRowsBelowThePointerButOnTheMap) {
    core::DiceGenerator dice;
    // The paths and the effect level are set up before any marker is asked for, so the missing
    // marker in the first check is due to the mouse setting alone.
    initParticlePaths(dice);
    core::preferences().particleEffectLevel = 3;
    // Returns the first particle burst among the active figures, or null when none was made.
    auto marker = [&]() -> Figure* {
        for (Figure* f = stage_.map.activeHead(); f; f = f->activeNext)
            if (f->type == kParticleBurst) return f;
        return nullptr;
    };
    core::preferences().mouseEffects = 0;
    ui::showMoveMarker(100, 100);
    EXPECT_EQ(marker(), nullptr);
    core::preferences().mouseEffects = 1;
    // A map of ten rows under a taller view: rows 8 and 9 have no two rows below them.
    view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 32, 10);
    // The figure services keep a map height of their own, which has to agree with the ten rows
    // given to the view.
    figures.height = 10;
    struct Case {
        int row, markerRow;
    } cases[] = {{0, 2}, {5, 7}, {7, 9}, {8, 9}, {9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Removes the previous row's marker, since the search returns the first burst it meets.
        stage_.map.releaseAllFigures();
        // The point lies inside its tile: x 100 falls in column 3 and, for row 5, y 140 falls in
        // row 5, giving marker row 7. From row 8 the marker would land on row 10, past the last
        // one, so it stays on row 9.
        ui::showAttackMarker(100, c.row * kTileHeight + 20);
        Figure* f = marker();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->tileX, 3);
        EXPECT_EQ(f->tileY, c.markerRow);
        EXPECT_EQ(static_cast<ParticleBurst*>(f)->colourFlags, ui::kMarkerAttack);
    }
}

class Dismissal : public testsupport::MapActionTest {
protected:
    class HostRecording : public testsupport::FakeUnitServices {
    public:
        // Copies the payload, because the caller's buffer need not outlive the call.
        void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
            toHost.push_back({code, std::vector<uint8_t>(payload, payload + length)});
        }
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> toHost;
    };
    void SetUp() override {
        MapActionTest::SetUp();
        setUnitServices(&host);
        // The local player is side 2 here, so objects must be placed with side 2 to count as the
        // player's own, and the side shows up in the bytes sent.
        figures.local = 2;
    }
    // Also checks the code of each recorded command, so comparing the returned payloads is enough
    // for the callers.
    std::vector<std::vector<uint8_t>> sent() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& [code, bytes] : host.toHost) {
            EXPECT_EQ(code, kRemoveObjectCode);
            out.push_back(bytes);
        }
        return out;
    }
    // The expected payload: the id's low byte, its high byte, then the side in the low bits under
    // 0xE0. An id of 0x0123 on side 2 gives 23 01 E2.
    static std::vector<uint8_t> bytesOf(const GameObject& o) {
        return {static_cast<uint8_t>(o.id), static_cast<uint8_t>(o.id >> 8), static_cast<uint8_t>(0xE0 | o.side)};
    }
    HostRecording host;
};

TEST_F(Dismissal, OneSelectedObjectByTheRules) {
    struct Case {
        const char* what;
        // A function rather than an object, so that each unit or building comes into being only
        // when its row runs.
        std::function<GameObject&()> make;
        bool scene;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"own unit", [&]() -> GameObject& { return soldier(10, 10, 2); }, false, true},
        {"hero", [&]() -> GameObject& { return hero(10, 10, 2); }, false, false},
        {"aboard a carrier",
         [&]() -> GameObject& {
             Unit& u = soldier(10, 10, 2);
             u.embarked = 1;
             return u;
         },
         false, false},
        {"in a garrison",
         [&]() -> GameObject& {
             Unit& u = soldier(10, 10, 2);
             u.garrisoned = 1;
             return u;
         },
         true, false},
        {"hidden, no scene",
         [&]() -> GameObject& {
             Unit& u = soldier(10, 10, 2);
             u.concealed = 1;
             return u;
         },
         false, false},
        {"hidden during a scene",
         [&]() -> GameObject& {
             Unit& u = soldier(10, 10, 2);
             u.concealed = 1;
             return u;
         },
         true, true},
        {"another side's unit", [&]() -> GameObject& { return soldier(10, 10, 1); }, false, false},
        {"own building", [&]() -> GameObject& { return site("BHBA", 5, 5, 2); }, false, true},
        {"\"BMFL\"", [&]() -> GameObject& { return site("BMFL", 5, 6, 2); }, false, false},
        {"resource building", [&]() -> GameObject& { return site("BRGM", 5, 7, 2); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.toHost.clear();
        // A running scene lifts only the bar on a hidden unit; a garrisoned one stays refused even
        // then.
        screen.scene = c.scene;
        GameObject& o = c.make();
        select({&o});
        ui::dismissSelection();
        EXPECT_EQ(sent(), c.sent ? std::vector<std::vector<uint8_t>>{bytesOf(o)} : std::vector<std::vector<uint8_t>>{});
    }
}

// The rules differ from those for a single object: the resource building may go in a group, while
// the hidden unit may not, although the running scene would let it go alone. Messages follow the
// order of the selection.
TEST_F(Dismissal, SeveralSelectedEachThatMayGo) {
    screen.scene = true;
    Unit& a = soldier(10, 10, 2);
    Unit& leader = hero(11, 10, 2);
    Unit& hidden = soldier(12, 10, 2);
    hidden.concealed = 1;
    Unit& aboard = soldier(13, 10, 2);
    aboard.embarked = 1;
    Unit& b = soldier(14, 10, 2);
    Building& mine = site("BRGM", 5, 5, 2);
    Building& fortress = site("BMFL", 6, 5, 2);
    select({&a, &leader, &hidden, &aboard, &b, &mine, &fortress});
    ui::dismissSelection();
    // A resource building goes with others; a hidden unit does not, scene or not.
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{bytesOf(a), bytesOf(b), bytesOf(mine)}));
    // Emptied first, so the last check shows that dismissing an empty selection sends nothing.
    host.toHost.clear();
    select({});
    ui::dismissSelection();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
