// The unit's order queue: how new orders join it, and the engine that starts, continues and
// executes the head order and finishes it when it is done.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/revision.h"
#include "rules/combat_rule.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/target_search.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_figure.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kNoPathWait = 50;      // steps a unit waits when its path gives no next tile
constexpr int kOwnTileWait = 5;      // ... when the next tile is its own
constexpr int kConversionWait = 20;  // ... between two looks at a conversion that runs
constexpr int kPatrolRetryWait = 50;  // ... when no leg of its patrol can start

// For these orders runOrders looks the target up again by id and side just before the order
// starts, because the record may carry an id without a pointer.
bool isTargetOrder(int type) { return type == kOrderStrike || type == kOrderVisit || type == kOrderPickUp || type == kOrderTrade; }
bool followsPath(int type) { return type == kOrderPatrol || type == kOrderMove || type == kOrderStrike; }

// Distance in steps when a diagonal step counts as one: from (2,3) to (5,4) it is max(3,1) = 3.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

// Direction 0-7 from one tile to another (0 north, 2 east ... as the figure numbers them).
int directionBetween(int x0, int y0, int x1, int y1) {
    // Only the signs of the differences count, so (0,0) to (10,1) gives 3 just as (0,0) to (1,1)
    // does. Rows grow southwards, and two equal tiles give 4.
    if (x1 < x0) return y1 > y0 ? 5 : y1 == y0 ? 6 : 7;
    if (x1 > x0) return y1 > y0 ? 3 : y1 == y0 ? 2 : 1;
    return y1 >= y0 ? 4 : 0;
}

// The set depends on the revision in play. A code listed here makes executeUnitAction turn the
// figure by catapultDirection instead of straight at the target.
bool isCatapult(rules::TypeCode code) {
    if (core::revision().id == core::RevisionId::Earlier) return oneOf(code, {"ASWC", "ASFC", "ASFM", "ASWP", "ASFP", "ASWM"});
    return oneOf(code, {"ASCC", "ASFC", "ASLC", "ASOC", "ASPC", "ASUC", "ASWC", "ASFM", "ASWM", "ASFP", "ASWP"});
}

// Of the four candidates (turn -2, +2, -6, +6 of the direct direction) the one closest to the
// figure's current direction.
int catapultDirection(int direct, int facingNow) {
    // Modulo 8 the four turns fall on two directions, a quarter turn to either side of the target.
    // With direct 0 and facing 3 the candidates are 6 (gap 3) and 2 (gap 1), so 2 wins. On a tie
    // the first one stays: direct 0 and facing 0 gives 6.
    int best = 0;
    // Larger than the widest possible gap of 4, so the first candidate is accepted whatever the
    // figure faces.
    int bestGap = 9;
    for (int turn : {-2, 2, -6, 6}) {
        // The remainder of a negative number is negative in C++, hence the second step: 0 - 6
        // gives -6, then 2.
        const int candidate = ((direct + turn) % 8 + 8) % 8;
        const int gap = std::min((candidate - facingNow + 8) % 8, (facingNow - candidate + 8) % 8);
        if (gap < bestGap) {
            bestGap = gap;
            best = candidate;
        }
    }
    return best;
}

bool isCreatureCode(rules::TypeCode code) {
    return oneOf(code, {"ACCA", "ACPE", "ACSE", "ACCH", "ACSH", "ACCO", "ACGO", "ACTU", "ACSO"});
}

// A fixed range some units have against one target code; -1 for none.
int fixedRangeAgainst(rules::TypeCode attacker, rules::TypeCode target) {
    // 0 is a real range here, which is why "none" has to be -1 and startStrike tests for >= 0.
    // With range 0 a strike still reaches a target at distance 1.
    if (oneOf(attacker, {"AOMX", "AJRX"}) && oneOf(target, {"ACSH"})) return 0;
    if (oneOf(attacker, {"ASCA"}) && oneOf(target, {"ACCO"})) return 5;
    if (oneOf(attacker, {"ASGC"}) && oneOf(target, {"AOSX"})) return 5;
    if (oneOf(attacker, {"ABHX", "AMIX", "AMMX", "AMNX"}) && isCreatureCode(target)) return 0;
    if (oneOf(attacker, {"AADE", "AVGX", "AVHX", "AVJX"}) && oneOf(target, {"ACSO"})) return 0;
    return -1;
}

// An object without a figure yields 0, so callers need no null check of their own.
rules::TypeCode codeOf(const GameObject& object) { return object.figure ? object.figure->code : 0; }

// A build order is done once a figure of its building stands on its site: in the row of the
// footprint's middle, at the site's column. A site above the map counts as done.
bool buildingStands(const Order& order) {
    // In a build order targetId holds the type code of the building, not an object id.
    const rules::TypeCode code = static_cast<rules::TypeCode>(order.targetId);
    const rules::BuildingType* type = rules::findBuildingType(code);
    // A footprint 3 high looks one row above the site's y, one 1 or 2 high looks in the site's own
    // row. An unknown type is treated like the latter.
    const int row = order.y - (type ? (type->footprint.height - 1) / 2 : 0);
    if (row < 0) return true;
    const FigureMap* map = figureMap();
    // Without a map, or with a row below its end, nothing can be found and the order counts as
    // still open.
    if (!map || row >= map->figureRowCount()) return false;
    for (const Figure* f = map->firstFigureInRow(row); f; f = f->rowNext)
        if (f->code == code && f->tileX == order.x) return true;
    return false;
}

}  // namespace

// Small helpers.

void Unit::forgetAutoTarget() {
    // Side 255 together with id -1 stands for "no target"; the four fields are reset together so
    // that no half of an old target survives.
    autoTargetSide = 255;
    autoTargetId = -1;
    autoTargetFound = 0;
    autoTargetFlag = 0;
}

void Unit::cancelSound() {
    if (body_) body_->requestSound(-1, 0);
}

void Unit::clearHeldSpell() {
    // Held spells matter to the local player's units alone. The spell stays held as long as its
    // holder still exists and is selected.
    if (side != unitServices().localSide()) return;
    const GameObject* holder = world().registry().findObject(spellHolderId);
    if (!holder || !holder->selected) spellHeld = 0;
}

// Fills `current`, the single action being carried out, and leaves the queued order as it is.
// Without a target the side and id become 0, so a caller that needs another targetId must set it
// after this call. The fromX, fromY and path fields keep their old values.
void Unit::setActionTile(int16_t type, int x, int y, GameObject* target) {
    current.type = type;
    current.x = static_cast<int16_t>(x);
    current.y = static_cast<int16_t>(y);
    current.target = target;
    current.targetSide = target ? target->side : 0;
    current.targetId = target ? target->id : 0;
}

// The wait is cleared before the step because stepOrders may begin a new one, which clearing
// afterwards would wipe out.
void Unit::endWaitAndStep() {
    if (!waiting) return;
    waiting = 0;
    waitCount = -1;
    stepOrders(kFigureStand);
}

// Queue discipline.

bool Unit::placeOrder(const Order& order, int placement, bool urgent, bool sameMoveRule) {
    // Joins an order to the queue and sets the unit going if need be. An urgent order on a queue
    // that is not empty is governed by the head's interruptMode, otherwise `placement` decides.
    // False comes back only when the head refuses the interruption; a dropped duplicate still
    // returns true.
    const bool wasEmpty = orders.empty();
    // A queued move counts as the same when tile, group speed and interrupt mode agree and it is
    // not urgent. Only the queued order's type is compared, so callers must pass sameMoveRule for
    // moves alone.
    auto sameMove = [&](const ListRecord* node) {
        if (!sameMoveRule || !node) return false;
        const Order& o = node->order;
        return o.type == kOrderMove && o.x == order.x && o.y == order.y && o.groupSpeed == order.groupSpeed &&
               o.interruptMode == order.interruptMode && !o.urgent;
    };
    const bool isMove = order.type == kOrderMove;
    // An urgent move to the tile the unit stands on is not queued, yet it still disturbs the head
    // as its interrupt mode demands.
    const bool movesAway = !isMove || order.x != tileX() || order.y != tileY();
    if (wasEmpty) {
        if (!urgent) clearHeldSpell();
        cancelSound();
        orders.appendRecord(order);
    } else if (urgent) {
        Order& head = orders.head()->order;
        // The mode belongs to the order being interrupted: 0 refuses, 1 lets the newcomer go first
        // and resumes the old head afterwards, anything else ends the old head for good.
        switch (head.interruptMode) {
        case 0: return false;
        case 1:
            if (movesAway) orders.prependRecord(order);
            // Makes the next stepOrders go through runOrders, so that the head is started and not
            // continued as if it were already running.
            orders.changed = 1;
            break;
        default:
            finishOrder(head);
            orders.popFrontRecord();
            if (movesAway) orders.prependRecord(order);
            break;
        }
    } else {
        clearHeldSpell();
        Order& head = orders.head()->order;
        if (placement == kPlaceReplace) {
            // Repeating the move already under way leaves the head running with its path and only
            // drops what was queued behind it.
            if (sameMove(orders.head())) {
                orders.keepFirstRecord();
            } else {
                // Read before the list is cleared, since `head` refers into the record that goes
                // away.
                const bool wasAttack = head.type == kOrderStrike;
                finishOrder(head);
                orders.clearRecordList();
                orders.appendRecord(order);
                forgetAutoTarget();
                // A strike that is replaced leaves the unit idle at once, so the runOrders call at
                // the end can start the new order without waiting for the next step.
                if (wasAttack && !isDead()) lifeState = kLifeIdle;
            }
        } else if (placement == kPlaceFront) {
            // The old head is not finished here; it stays behind the new order and is started
            // afresh when its turn comes.
            if (!sameMove(orders.head())) {
                orders.prependRecord(order);
                forgetAutoTarget();
            }
        } else if (!sameMove(orders.tail())) {
            orders.appendRecord(order);
        }
    }
    // A wait is cut short by a move whenever something was queued before, even when the move is
    // appended. Other orders cut it short only if they are urgent or go anywhere but the back.
    const bool stepNow = isMove ? !wasEmpty : (urgent || placement != kPlaceAppend);
    if (stepNow) endWaitAndStep();
    // An idle unit gets no further step by itself to pick the order up, so it is started here; a
    // busy one reaches it through stepOrders.
    if (lifeState == kLifeIdle) runOrders();
    return true;
}

bool Unit::orderMoveTo(int x, int y, int groupSpeed, int interruptMode, bool urgent, int placement, bool remember,
                       int rememberX, int rememberY) {
    // In panic an ordinary move becomes urgent, so on a queue that is not empty the head's
    // interrupt mode decides and not the placement. Its own mode 2 lets a later urgent order
    // replace it entirely.
    if (stats.condition == kConditionPanic && !urgent) {
        urgent = true;
        interruptMode = 2;
    }
    Order order;
    order.type = kOrderMove;
    order.x = static_cast<int16_t>(x);
    order.y = static_cast<int16_t>(y);
    order.interruptMode = static_cast<uint8_t>(interruptMode);
    order.urgent = urgent ? 1 : 0;
    order.groupSpeed = static_cast<int16_t>(groupSpeed);
    if (remember) {
        // A negative rememberX means "the tile the unit stands on now". It decides for both
        // coordinates, so rememberY is not looked at by itself.
        order.returnX = static_cast<int16_t>(rememberX >= 0 ? rememberX : tileX());
        order.returnY = static_cast<int16_t>(rememberX >= 0 ? rememberY : tileY());
    }
    return placeOrder(order, placement, urgent, true);
}

bool Unit::orderTarget(GameObject* target, int groupSpeed, int interruptMode, bool urgent, int placement, bool remember,
                       int rememberX, int rememberY) {
    // Only a null target, or a head that refuses the interruption, gives false. A target this unit
    // cannot attack returns true with nothing queued, so true does not prove that a strike was
    // added.
    if (!target) return false;
    const rules::ArmyType* type = armyType();
    // 0 means the unit attacks nothing, 1 bars targets in the air and 2 bars those on ground or
    // water. A unit without a type record counts as 0.
    const int reach = type ? type->aiRole : 0;
    if (reach == 0 || target == this || (target->kind != kUnit && target->kind != kBuilding)) return true;
    if (target->kind == kUnit) {
        const rules::ArmyType* targetType = static_cast<Unit*>(target)->armyType();
        // A target without a type record is taken to be on the ground.
        const int layer = targetType ? static_cast<int>(targetType->moveLayer) : static_cast<int>(kMoveGround);
        if ((layer == kMoveAir && reach == 1) || ((layer == kMoveGround || layer == kMoveWater) && reach == 2))
            return true;
    }
    if (stats.condition == kConditionPanic) {  // a unit in panic runs from its target instead
        fleeFrom(*this, *target);
        return true;
    }
    Order order;
    order.type = kOrderStrike;
    order.target = target;
    order.targetId = target->id;
    order.targetSide = target->side;
    // fromX and fromY remember where the target stood when the path was aimed; stepOrders measures
    // from there how far it has moved since.
    order.x = order.fromX = unitServices().objectTileX(*target);
    order.y = order.fromY = unitServices().objectTileY(*target);
    order.interruptMode = static_cast<uint8_t>(interruptMode);
    order.urgent = urgent ? 1 : 0;
    order.groupSpeed = static_cast<int16_t>(groupSpeed);
    if (remember) {
        order.returnX = static_cast<int16_t>(rememberX >= 0 ? rememberX : tileX());
        order.returnY = static_cast<int16_t>(rememberX >= 0 ? rememberY : tileY());
        // An urgent strike that breaks into an order with a return tile inherits that tile. A
        // chain of interruptions thus leads back to the first place and not to wherever the unit
        // was drawn.
        if (urgent && !orders.empty() && orders.head()->order.returnX >= 0) {
            order.returnX = orders.head()->order.returnX;
            order.returnY = orders.head()->order.returnY;
        }
    }
    // The duplicate rule must be off: it would take a strike on the tile the unit is moving to for
    // that very move and drop it.
    return placeOrder(order, placement, urgent, false);
}

// `points` holds n pairs of x and y. Leg k runs from point k-1 to point k and the first leg starts
// at the last point, which closes the ring: three points give the legs 2-0, 0-1 and 1-2. The
// former queue is discarded.
bool Unit::orderPatrol(const int16_t* points, int n) {
    if (!points || n <= 0) return false;
    if (!orders.empty()) finishOrder(orders.head()->order);
    orders.clearRecordList();
    for (int k = 0; k < n; ++k) {
        const int from = k == 0 ? n - 1 : k - 1;
        Order leg;
        leg.type = kOrderPatrol;
        leg.fromX = points[2 * from];
        leg.fromY = points[2 * from + 1];
        leg.x = points[2 * k];
        leg.y = points[2 * k + 1];
        leg.path = unitServices().planPath(*this, leg.fromX, leg.fromY, leg.x, leg.y, nullptr);
        // A leg that the queue does not take leaves its path without an owner, so it is freed
        // here.
        if (!orders.appendRecord(leg)) freePath(leg.path);
    }
    forgetAutoTarget();
    if (lifeState == kLifeIdle) runOrders();
    return true;
}

// The engine.

void Unit::replanPatrolHead() {
    // finishOrder comes first because it clears the unit's `path`, which may point at the very
    // path freed next. The leg then moves to the back of the queue, so the patrol goes round
    // without end.
    Order& leg = orders.head()->order;
    finishOrder(leg);
    freePath(leg.path);
    leg.path = unitServices().planPath(*this, leg.fromX, leg.fromY, leg.x, leg.y, nullptr);
    orders.rotateRecordList();
}

// The head is done: a patrol leg is planned again and goes to the back, anything else is removed.
// True when a conversion started in front of the remaining orders.
bool Unit::completeHead() {
    Order& head = orders.head()->order;
    if (head.type == kOrderPatrol) {
        replanPatrolHead();
        return false;
    }
    // Noted before the record is popped, as `head` is no longer valid afterwards.
    const bool convertAfter = head.type == kOrderConvertAfter;
    finishOrder(head);
    orders.popFrontRecord();
    return convertAfter && startUnitConversion(2);
}

// The head could not start or continue: removed, a patrol leg re-planned and rotated instead.
bool Unit::failHead() {
    // Unlike completeHead this never starts a conversion; an order that fails simply makes room
    // for the next one.
    if (orders.head()->order.type == kOrderPatrol) {
        replanPatrolHead();
        return true;
    }
    finishOrder(orders.head()->order);
    orders.popFrontRecord();
    return false;
}

// Works through the queue until one order starts: finished heads are completed, heads that cannot
// start are failed, and the first that starts has its action executed at once. True means an
// action, a wait or a conversion is under way, false that the queue ran dry.
bool Unit::runOrders() {
    // Patrol legs are never removed but rotated; each is looked at once per call, and when none
    // can start the unit waits and tries again later.
    int patrolLegs = 0;
    for (ListRecord* node = orders.head(); node; node = node->next)
        if (node->order.type == kOrderPatrol) ++patrolLegs;
    int patrolLooks = 0;
    ObjectRegistry& registry = world().registry();
    while (ListRecord* node = orders.head()) {
        Order& head = node->order;
        // Failed legs rotate to the back and would keep this loop going for ever. With three legs
        // the first three looks pass and the fourth makes the unit wait.
        if (head.type == kOrderPatrol && patrolLooks++ >= patrolLegs) {
            waitSteps(kPatrolRetryWait);
            orders.changed = 0;
            return true;
        }
        // An order that was interrupted may still hold a path planned from another tile. Patrol
        // legs are left out because startPathStep replaces theirs.
        if (head.type != kOrderPatrol && head.path) {
            freePath(head.path);
            head.path = nullptr;
        }
        // The unit's pointer only mirrors the head's path and must not outlive it.
        path = nullptr;
        // An id of 0 means no target. If the object no longer exists the pointer stays null, and
        // the order then counts as done or fails to start.
        if (isTargetOrder(head.type) && !head.target && head.targetId != 0)
            head.target = registry.findObject(head.targetId, head.targetSide);
        if (isOrderDone(head)) {
            // A conversion has taken over the unit, so the remaining orders must wait behind it.
            if (completeHead()) return true;
            continue;
        }
        if (!startOrder()) {
            failHead();
            continue;
        }
        executeUnitAction();
        // An action that ended its own order with nothing behind it leaves the unit idle.
        const bool actionEnded = orders.empty() || current.type == kOrderVisit || current.type == kOrderTrade;
        // The action may have emptied the queue through abandonAction, and a visit or trade has
        // already set its own state; neither may be overwritten with busy.
        if (!actionEnded && !isDead()) lifeState = kLifeBusy;
        orders.changed = 0;
        return true;
    }
    if (!isDead()) lifeState = kLifeIdle;
    return false;
}

// Moves the unit on by one step: it completes, restarts or continues the head. False means an
// action is under way, true that nothing is left to do here. On a machine that does not control
// the unit the queue is not consulted and the result is that of playNextNetStep.
bool Unit::stepOrders(int figureState) {
    if (!unitServices().controlsUnit(*this)) return playNextNetStep();
    if (orders.empty()) {
        if (!isDead()) lifeState = kLifeIdle;
        return true;
    }
    if (figureState == kFigureDying) return true;
    // The head is not the one that was running, so it has to pass through startOrder first.
    if (orders.changed) {
        runOrders();
        return false;
    }
    Order& head = orders.head()->order;
    if (isOrderDone(head)) {
        if (completeHead()) return false;
        return !runOrders();
    }
    if ((head.type == kOrderStrike && head.path) || head.type == kOrderPickUp) {
        if (head.target && head.path) {
            const int tx = unitServices().objectTileX(*head.target);
            const int ty = unitServices().objectTileY(*head.target);
            // The farther away the target, the more it may move before the path is aimed anew. At
            // 20 tiles the limit is 20 / 8 = 2, so it must have moved 3; within 7 tiles a single
            // tile is enough.
            if (chebyshev(tileX(), tileY(), tx, ty) / 8 < chebyshev(tx, ty, head.fromX, head.fromY)) {
                head.fromX = head.x = static_cast<int16_t>(tx);
                head.fromY = head.y = static_cast<int16_t>(ty);
                unitServices().retargetPath(*head.path, tx, ty);
            }
        }
    }
    if (continueOrder()) {
        executeUnitAction();
        return false;
    }
    // Also the ordinary end of orders that consist of one action, for which continueOrder returns
    // false.
    failHead();
    return !runOrders();
}

// Not a mere query: a strike with a return tile uses up `returned`, and a cast clears castState. A
// second call can therefore answer differently.
bool Unit::isOrderDone(const Order& order) {
    switch (order.type) {
    case kOrderNone: return true;
    case kOrderWait: return waitCount == 0 && waiting;
    case kOrderPatrol:
    case kOrderMove: return tileX() == order.x && tileY() == order.y;
    case kOrderBuild: return buildingStands(order);
    case kOrderStrike: {
        if (order.targetSide > 6) return false;
        const GameObject* target = order.target;
        // A target inside something cannot be struck, so the order ends once the unit is within 10
        // tiles of it and keeps going until then.
        if (target && target->inside)
            return chebyshev(tileX(), tileY(), unitServices().objectTileX(*target),
                             unitServices().objectTileY(*target)) <= 10;
        if (target && target->kind == kUnit && static_cast<const Unit*>(target)->concealed) return true;
        // For a computer player the strike ends when the target has come over to its own side.
        if (target && unitServices().isComputerSide(side) && target->side == side) return true;
        // With a return tile the target's death does not end the order; only standing on that tile
        // with `returned` set does.
        if (order.returnX >= 0) {
            if (tileX() == order.returnX && tileY() == order.returnY && returned) {
                returned = 0;
                return true;
            }
            return false;
        }
        return !target || target->lifeState == kLifeDead || target->hitPoints() <= 0;
    }
    case kOrderConvert: return unitServices().now() >= conversionEnd;
    case kOrderCast:
        // The cast lasts until no start is pending and the figure has left its cast animation.
        if (castState && !castStarting && !(body_ && body_->inCastAnimation())) castState = 0;
        return castState == 0;
    case kOrderVisit: return visited != 0;
    // Done as soon as it reaches the head; its effect is the conversion that completeHead starts
    // on removing it.
    case kOrderConvertAfter: return true;
    case kOrderPickUp: return inside != 0;
    case kOrderApproach: return current.type == kOrderApproach;
    // continueOrder sets the id to 0, so the unload is tried once and not repeated.
    case kOrderUnload: return order.targetId <= 0;
    case kOrderTrade: return traded != 0;
    default: return false;  // hold, reserved, merge, service, garrison, repair end otherwise
    }
}

// The next tile of the order's path: a step, a wait, or a strike on what blocks it.
bool Unit::followTowards(Order& order, int noneWait, int ownWait, bool strikeBlocker, int blockedWait) {
    // Each of the three waits covers one reason for not stepping: no next tile, the unit's own
    // tile, a blocked tile. A negative noneWait or blockedWait means "fail the order" instead of
    // waiting, and false is returned only in those cases.
    UnitServices& services = unitServices();
    if (!order.path) {
        // The path is planned on first need, towards the target's present tile if there is one and
        // else to the order's tile.
        const int tx = order.target ? services.objectTileX(*order.target) : order.x;
        const int ty = order.target ? services.objectTileY(*order.target) : order.y;
        order.path = services.planPath(*this, tileX(), tileY(), tx, ty, order.target);
    }
    path = order.path;
    GameObject* blocker = nullptr;
    const std::optional<PackedTile> next = order.path ? services.nextPathTile(*this, *order.path, blocker)
                                                      : std::optional<PackedTile>{};
    if (!next) {
        if (noneWait < 0) return false;
        // Dropping the path makes the next attempt plan a new one from wherever the unit then
        // stands.
        freePath(order.path);
        order.path = path = nullptr;
        waitSteps(noneWait);
        return true;
    }
    if (*next == currentTile()) {
        waitSteps(ownWait);
        return true;
    }
    if (*next == kNoTile) {
        if (strikeBlocker && blocker && blocker != order.target) {
            // Only the current action turns into a strike on the obstacle. The head order and its
            // path stay, so the unit resumes its way afterwards.
            attackTarget = blocker;
            setActionTile(kOrderStrike, services.objectTileX(*blocker), services.objectTileY(*blocker), blocker);
            return true;
        }
        if (blockedWait < 0) return false;
        waitSteps(blockedWait);
        return true;
    }
    // One tile at a time: the head keeps the whole path while `current` holds just this step.
    setActionTile(kOrderMove, packedTileX(*next), packedTileY(*next), nullptr);
    return true;
}

// `fresh` discards an old path and plans from the unit's present tile; otherwise planning happens
// only if there is none. A move fails when the path ends early or is blocked with nothing to
// strike.
bool Unit::startPathStep(Order& order, bool fresh) {
    if (fresh || !order.path) {
        freePath(order.path);
        order.path = unitServices().planPath(*this, tileX(), tileY(), order.x, order.y, nullptr);
        if (!order.path) return false;
    }
    return followTowards(order, -1, kOwnTileWait, true, -1);
}

bool Unit::startStrike(Order& order, bool starting) {
    UnitServices& services = unitServices();
    GameObject* target = order.target;
    if (!target) return false;
    attackTarget = target;
    const int tx = services.objectTileX(*target);
    const int ty = services.objectTileY(*target);
    if (starting) {
        order.fromX = order.x = static_cast<int16_t>(tx);
        order.fromY = order.y = static_cast<int16_t>(ty);
    }
    // A negative distance or an attack without damage ends the order, since neither can lead to a
    // blow.
    const int distance = services.targetDistance(*this, *target);
    int16_t record[3];
    attackRecord(record, 1);
    if (distance < 0 || record[0] <= 0) return false;
    const rules::TypeCode code = figure ? figure->code : 0;
    int range = record[2];
    const int fixed = fixedRangeAgainst(code, codeOf(*target));
    if (fixed >= 0) range = fixed;
    int minimum = 0;
    // The least distance grows with the range: on starting, units with bit 14 set need 6 tiles at
    // range 12 and 4 at range 8. While continuing it holds for two codes only, and range 8 then
    // has none.
    if (starting) {
        if ((armyFlags >> 14 & 1u) && range > 0) minimum = range >= 15 ? 8 : range >= 12 ? 6 : range >= 8 ? 4 : 0;
    } else if (oneOf(code, {"ASCA", "ADNX"})) {
        minimum = range >= 15 ? 8 : range >= 12 ? 6 : 0;
    }
    const bool mayStrike = starting || current.type != 8;
    // The extra tile lets range 0 reach a neighbour. Outside these bounds the unit follows its
    // path instead.
    if (mayStrike && distance <= range + 1 && distance >= minimum) {
        setActionTile(kOrderStrike, tx, ty, target);
        return true;
    }
    return followTowards(order, kNoPathWait, kOwnTileWait, true, -1);
}

// Orders that act once the unit is near enough to their target, and follow a path until then.
bool Unit::startNear(Order& order, int nearRange) {
    UnitServices& services = unitServices();
    GameObject* target = order.target;
    if (!target) return false;
    // Read again at each call, so the nearness test uses where the target is now and not where it
    // was when the order was given.
    order.x = services.objectTileX(*target);
    order.y = services.objectTileY(*target);
    if (chebyshev(tileX(), tileY(), order.x, order.y) <= nearRange) {
        setActionTile(order.type, order.x, order.y, target);
        return true;
    }
    switch (order.type) {
    // When the way is blocked, an approach strikes nothing and waits 100 steps, while the other
    // orders strike the obstacle or fail.
    case kOrderPickUp: return followTowards(order, 20, 20, true, -1);
    case kOrderApproach: return followTowards(order, 20, kOwnTileWait, false, 100);
    default: return followTowards(order, kNoPathWait, kOwnTileWait, true, -1);
    }
}

// Turns the head order into `current`, the action that executeUnitAction carries out next. False
// means it cannot begin, and runOrders then fails it. Computer players pick up and approach from 8
// tiles, others from 4.
bool Unit::startOrder() {
    Order& order = orders.head()->order;
    bool started = false;
    const int near = unitServices().isComputerSide(side) ? 8 : 4;
    switch (order.type) {
    case kOrderPatrol:
    case kOrderMove: started = startPathStep(order, true); break;
    case kOrderBuild:
        // The order does not walk by itself: farther than 3 tiles from the site it fails, so a
        // move has to come before it.
        started = chebyshev(tileX(), tileY(), order.x, order.y) <= 3;
        // setActionTile writes 0 into targetId when there is no object, so the type code must be
        // stored after it.
        if (started) setActionTile(kOrderBuild, order.x, order.y, nullptr), current.targetId = order.targetId;
        break;
    case kOrderStrike: started = startStrike(order, true); break;
    case kOrderConvert:
    case kOrderCast:
        setActionTile(order.type, order.x, order.y, nullptr);
        current.targetId = order.targetId;
        started = true;
        break;
    case kOrderMerge:
        // A merge begins with a step onto the meeting tile; the merge itself is set off by
        // continueOrder once all have arrived.
        setActionTile(kOrderMove, order.x, order.y, nullptr);
        started = true;
        break;
    case kOrderVisit:
    case kOrderTrade: started = startNear(order, 1); break;
    case kOrderService:
    case kOrderGarrison:
    case kOrderRepair:
        setActionTile(order.type, order.x, order.y, nullptr);
        current.fromX = order.fromX;
        current.fromY = order.fromY;
        current.targetId = order.targetId;
        started = true;
        break;
    case kOrderPickUp:
    case kOrderApproach: started = startNear(order, near); break;
    case kOrderUnload:
        setActionTile(kOrderUnload, order.x, order.y, nullptr);
        current.targetId = 1;
        started = true;
        break;
    default:
        current = order;
        // The copy would otherwise share the path that belongs to the queued order.
        current.path = nullptr;
        started = true;
        break;
    }
    if (started) {
        current.interruptMode = order.interruptMode;
        current.urgent = order.urgent;
    }
    return started;
}

// False is the normal end for orders done in a single action, such as service, garrison and
// repair: stepOrders then removes them and goes on.
bool Unit::continueOrder() {
    Order& order = orders.head()->order;
    const int near = unitServices().isComputerSide(side) ? 8 : 4;
    switch (order.type) {
    case kOrderPatrol:
    case kOrderMove: return startPathStep(order, false);
    case kOrderStrike: return startStrike(order, false);
    case kOrderMerge: {
        // targetId names the leader. Every other unit just heads for the meeting tile again, and
        // only the leader checks and sets off the merge.
        if (order.targetId != id) return startOrder();
        ObjectRegistry& registry = world().registry();
        bool together = true;
        // The check starts at partner 1, the other three being those the leader waits for. A
        // partner that no longer exists keeps `together` false.
        for (int k = 1; k < 4; ++k) {
            const GameObject* partner = registry.findObject(partnerIds[k]);
            if (!partner || unitServices().objectTileX(*partner) != order.x ||
                unitServices().objectTileY(*partner) != order.y)
                together = false;
        }
        if (together) {
            setActionTile(kOrderMerge, order.x, order.y, nullptr);
        } else {
            current.type = kOrderWait;
            waiting = 1;
        }
        return true;
    }
    case kOrderVisit:
    case kOrderTrade: return startNear(order, 1);
    case kOrderPickUp:
    case kOrderApproach: return startNear(order, near);
    case kOrderUnload:
        current.targetId = 0;
        order.targetId = 0;
        return false;
    case kOrderConvert:
        // The conversion runs for its time: the unit stands and looks again, so that it ends done
        // (and converts) instead of being dropped when the first animation ends.
        waitSteps(kConversionWait);
        return true;
    default: return false;
    }
}

// Carries out `current` and reports to the other machines where the action calls for it. Only a
// dead unit returns false; an action that fails ends its order through abandonAction and still
// returns true.
bool Unit::executeUnitAction() {
    if (isDead()) return false;
    castStarting = 0;
    if (current.type != kOrderStrike) strikePending = 0;
    UnitServices& services = unitServices();
    switch (current.type) {
    case kOrderNone: cancelSound(); break;
    case kOrderMove: {
        const int speed = clampStepSpeed(stepSpeed());
        // The figure moves first: the step this machine sends itself then finds it on the tile.
        if (body_) body_->startMove(current.x, current.y, speed);
        sendMoveStep(*this, current.x, current.y, speed);
        if (body_ && services.footStepsOn() && !isCreature()) body_->requestSound(kSoundFootsteps, 1);
        break;
    }
    case kOrderStrike: {
        GameObject* target = current.target;
        if (!target) break;
        int tx = services.objectTileX(*target);
        int ty = services.objectTileY(*target);
        if (target->kind == kBuilding && target->figure) {
            const rules::BuildingType* type = rules::findBuildingType(target->figure->code);
            // The figure aims at the middle row of a building: for a footprint 3 high that is one
            // row below the object's tile.
            if (type) ty = static_cast<int16_t>(ty + (type->footprint.height - 1) / 2);
        }
        int direction = directionBetween(tileX(), tileY(), tx, ty);
        if (figure && isCatapult(figure->code) && body_) direction = catapultDirection(direction, body_->figureDirection());
        int16_t record[3];
        attackRecord(record, 1);
        AttackStep step;
        step.attackerId = id;
        step.targetId = target->id;
        step.attackerSide = side;
        step.damage = record[0];
        step.damageKind = record[1];
        step.range = record[2];
        step.counter = body_ ? body_->advanceCounter() : 0;
        step.roll = services.localRoll(1, 100);  // this machine's alone; the step carries it
        step.attackerX = tileX();
        step.attackerY = tileY();
        step.targetX = tx;
        // The step carries the object's own row, not the shifted one that served for the
        // direction.
        step.targetY = services.objectTileY(*target);
        step.direction = direction;
        step.targetSide = target->side;
        if (step.range <= 1) {
            // A melee blow is decided here; longer ranges are decided when the missile lands.
            rules::Combatant attacker, defender;
            fillCombatant(attacker);
            if (target->kind == kUnit) {
                static_cast<const Unit*>(target)->fillCombatant(defender);
            } else {
                int16_t armour[3];
                target->armourRecord(armour, 1);
                // A building has no fillCombatant to call here, so its side of the reckoning is
                // put together by hand.
                defender.building = true;
                defender.id = target->id;
                defender.side = target->side;
                defender.code = codeOf(*target);
                defender.armour.armour = armour[0];
                defender.armour.resistantGroup = armour[1];
                defender.armour.vulnerableGroup = armour[2];
                defender.tileX = tx;
                defender.tileY = step.targetY;
            }
            rules::AttackResult result;
            rules::computeAttackResult(attacker, defender, result);
            // Replaces the plain damage of the attack record, which a longer-ranged step still
            // carries.
            step.damage = result.damage;
            step.effectKind = result.effectKind;
            step.effectValue = result.effectValue;
        }
        sendAttackStep(step);
        strikePending = 1;
        if (body_) {
            body_->startAttackAction(direction, -1);
            body_->requestSound(kSoundAttack, 1);
        }
        break;
    }
    case kOrderConvert: sendTileActionStep(*this, tileX(), tileY()); break;
    case kOrderCast:
        if (body_) body_->startSpecialAction(-1);
        break;
    case kOrderBuild:
        if (!placeBuilding(*this, static_cast<rules::TypeCode>(current.targetId), current.x, current.y))
            abandonAction(false);
        break;
    case kOrderMerge: mergeUnits(*this); break;
    case kOrderService:
    case kOrderGarrison:
    case kOrderPickUp:
    case kOrderRepair: {
        // Looked up by id alone, so a target that has changed sides is addressed with its present
        // side. If it is gone, the side noted in the action is used.
        GameObject* target = world().registry().findObject(current.targetId);
        OrderRequest request;
        request.targetId = current.targetId;
        request.targetSide = target ? target->side : current.targetSide;
        bool done = false;
        if (current.type == kOrderService) done = requestBuildingService(*this, request.targetSide, request.targetId);
        if (current.type == kOrderGarrison) done = requestGarrison(*this, request);
        if (current.type == kOrderRepair) done = requestRepair(*this, request);
        if (!done) abandonAction(true);
        break;
    }
    // The head's fromX is the place in the load to put out, with -1 for every carried unit.
    case kOrderUnload: unload(*this, 0, orders.empty() ? -1 : orders.head()->order.fromX); break;
    case kOrderVisit:
    case kOrderTrade:
        (current.type == kOrderVisit ? visited : traded) = 1;
        if (current.type == kOrderTrade) {
            GameObject* shop = world().registry().findObject(current.targetId, current.targetSide);
            // A shop that is gone, or is no building, is passed over; the order ends all the same.
            if (shop && shop->kind == kBuilding)
                world().merchantStock().openShop(*this, *static_cast<Building*>(shop), buildingServices());
        }
        // These orders remove themselves here instead of waiting for the next step, and runOrders
        // leaves the idle state set below alone.
        if (!orders.empty()) {
            finishOrder(orders.head()->order);
            orders.popFrontRecord();
        }
        lifeState = kLifeIdle;
        break;
    default: break;
    }
    return true;
}

// An action that could not be carried out ends its order; the queue goes on with the next one.
void Unit::abandonAction(bool quiet) {
    if (quiet) cancelSound();
    // `current` may be of another type than the head, for example a move within a strike, so both
    // are wound up.
    finishOrder(current);
    if (!orders.empty()) {
        finishOrder(orders.head()->order);
        orders.popFrontRecord();
    }
    if (!orders.empty()) {
        runOrders();
    } else if (!isDead()) {
        lifeState = kLifeIdle;
    }
}

// Undoes what an order left on the unit, whether it was completed, failed or interrupted. It
// neither removes the record nor frees the path; that is up to the caller, who must call it while
// the record still exists.
void Unit::finishOrder(Order& order) {
    switch (order.type) {
    case kOrderWait:
        waiting = 0;
        waitCount = -1;
        break;
    case kOrderPatrol:
    case kOrderMove: path = nullptr; break;
    case kOrderStrike:
    case kOrderVisit:
    case kOrderTrade: attackTarget = nullptr; break;
    case kOrderConvert: {
        world().markerGroups().releaseMarkerGroups(world().registry(), id, side);
        // Buildings are converted only if the time has run out. A conversion broken off earlier
        // still gives up its marker groups above but changes nothing around it.
        const bool done = unitServices().now() >= conversionEnd;
        if (done) {
            unitServices().convertBuildingsAround(side, tileX(), tileY(), order.fromX);
            if (side == unitServices().localSide() && body_) body_->requestSound(kSoundConversion, 1);
        }
        // The panel hears of it only if a conversion was running or has come to its end.
        const bool changed = conversionActive || done;
        conversionActive = 0;
        if (changed) unitServices().notifyPanel(*this);
        break;
    }
    default: break;
    }
}

// Waits.

void Unit::dropOrders() {
    // The head is finished while its record still exists, so a conversion whose time is up takes
    // effect even here. The orders behind it are dropped without being finished.
    if (!orders.empty()) finishOrder(orders.head()->order);
    orders.clearRecordList();
    waiting = 0;
    waitCount = -1;
    current.type = kOrderNone;
    path = nullptr;
    attackTarget = nullptr;
    if (!isDead()) lifeState = kLifeIdle;
    forgetAutoTarget();
    cancelSound();
}

// Puts the unit to waiting without touching the queue; runPendingWaits counts down and then steps
// the same head again. `current` becomes a wait, so an executeUnitAction that follows has nothing
// to carry out.
void Unit::waitSteps(int n) {
    waiting = 1;
    if (!isDead()) lifeState = kLifeBusy;
    if (body_) body_->resetAnimation();
    // 255 is a special value that means 5 steps; other counts are taken as they are.
    waitCount = static_cast<int16_t>(n == 255 ? 5 : n);
    current.type = kOrderWait;
    cancelSound();
}

void runPendingWaits(WorldState& world) {
    // Gathered beforehand, because stepping a unit can start or end waits while the loop runs.
    std::vector<GameObject*> due;
    world.registry().waitingUnits(due);
    for (GameObject* object : due) {
        Unit* unit = static_cast<Unit*>(object);
        // Checked again, as the step of an earlier unit may have ended this wait. A wait of 5 is
        // counted down to 0 on the fifth pass and steps the unit then.
        if (!unit->waiting || --unit->waitCount > 0) continue;
        // Cleared before stepOrders, which may set a new wait that must survive.
        unit->waiting = 0;
        unit->waitCount = -1;
        if (unit->isDead()) continue;
        if (UnitFigure* body = unit->unitFigure()) body->requestSound(kSoundFootsteps, -1);
        unit->stepOrders(kFigureStand);
    }
}

// False only for a living unit of an allied side that is on its way along a path with tiles left,
// neither striking nor waiting: it will clear the tile by itself. In every other case it counts as
// an obstacle.
bool Unit::blocksFor(int otherSide) const {
    if (isDead() || orders.empty() || !path || !sidesAllied(otherSide, side)) return true;
    const Order& head = orders.head()->order;
    const bool underway = followsPath(head.type) && head.path && head.path->count > 0;
    return !(underway && current.type != kOrderStrike && !waiting);
}

}  // namespace world
