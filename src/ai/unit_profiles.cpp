/*
 * Runs a unit's behaviour profile: from the enabled rules whose conditions hold it takes the one
 * of highest priority and turns its action, or else the profile's default action, into orders for
 * the unit. applyUnitProfile drives one such pass, testing rules through ruleConditionsHold and
 * passing the choice to runAction. Orders given through Evaluation are marked automatic and,
 * unless an override rule gave them, replaceable, which lets a later pass tell them from a
 * player's. Between passes the unit remembers its last action, last target and patrol corner,
 * while recent attacks are kept per world and must be reported through addAttackRecord before any
 * condition can see them.
 */
#include "ai/unit_profiles.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "ai/ability_ai.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/target_search.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {
namespace {

using world::GameObject;
using world::Unit;

// ---- per-world state and the clock

std::map<const world::WorldState*, ProfileGameState>& states() {
    // Keyed by the world's address and filled on first access. A world must be reset when it ends,
    // or a later one at the same address would inherit its attack records.
    static std::map<const world::WorldState*, ProfileGameState> all;
    return all;
}
uint32_t (*profileClock)() = nullptr;
// A replacement clock has to count milliseconds as well, because record ages are compared with
// limits in milliseconds.
uint32_t clockNow() { return profileClock ? profileClock() : platform::timeGetTime(); }

constexpr int kMinReach = 12;
constexpr int kFleeSquare = 5;
constexpr int kNearSubject = 5, kNearBuildingSubject = 8;
// An index into the built-in profiles: this one attacks what is in reach and otherwise goes home.
// It does not wait for a target, so falling back to it cannot lead to another fallback.
constexpr int kFallbackProfile = 6;

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

bool hasPresence(const GameObject* o) { return o && o->figure && !o->inside; }
// An object without a figure reads as tile 0, which is also a real tile, so hasPresence has to be
// asked before the result is used as a place.
int tileX(const GameObject& o) { return o.figure ? o.figure->tileX : 0; }
int tileY(const GameObject& o) { return o.figure ? o.figure->tileY : 0; }
// A diagonal step counts as one: from (2, 3) to (6, 5) the distance is 4.
int chebyshev(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }
bool isUnitOrBuilding(const GameObject& o) { return o.kind == world::kUnit || o.kind == world::kBuilding; }
bool allied(int a, int b) { return world::unitServices().allied(a, b); }

// The values start at zero, so an object that fills in nothing counts as having no attack and no
// range.
int attackValue(const GameObject& o, int mode, int which) {
    int16_t values[3] = {};
    o.attackRecord(values, mode);
    return values[which];
}
int rangeOf(const GameObject& o) { return attackValue(o, 1, 2); }
// Half side of the square searched around a subject: its range, at least 12; 12 for others.
int reachOf(const GameObject& o) { return o.kind == world::kUnit ? std::max(rangeOf(o), kMinReach) : kMinReach; }

// A negative home coordinate means that none is set, and the unit's present tile stands in for it.
int homeX(const Unit& u) { return u.homeX >= 0 ? u.homeX : u.tileX(); }
int homeY(const Unit& u) { return u.homeY >= 0 ? u.homeY : u.tileY(); }

// On a map 100 wide, x from 98 to 110 becomes 98 to 99. A square wholly off the map ends with its
// edges crossed, such as 105 to 99, so callers test for an empty square before searching, or loop
// over nothing.
TileSquare clampToMap(const world::Unit& unit, TileSquare s) {
    const world::MovementGrid& grid = unit.world().grid();
    s.x0 = std::max(s.x0, 0);
    s.y0 = std::max(s.y0, 0);
    s.x1 = std::min(s.x1, grid.width - 1);
    s.y1 = std::min(s.y1, grid.height - 1);
    return s;
}
TileSquare squareAround(const Unit& unit, int x, int y, int half) {
    return clampToMap(unit, {x - half, y - half, x + half, y + half});
}
// Squares that do not meet give crossed edges: 0 to 10 with 15 to 20 becomes 15 to 10.
TileSquare intersect(const TileSquare& a, const TileSquare& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// An id with its registration time, so that an id handed to a later object no longer matches.
uint32_t registeredAt(const GameObject& o) { return o.world().registry().registrationTime(o.id); }
GameObject* objectOf(const world::WorldState& world, int32_t id, uint32_t registered) {
    world::WorldState& w = const_cast<world::WorldState&>(world);
    GameObject* o = w.registry().findObject(id);
    return o && w.registry().registrationTime(id) == registered ? o : nullptr;
}

// The subject of a condition or action: the unit, its side's hero, its picked target.
GameObject* subjectOf(Unit& unit, int subject) {
    world::ObjectRegistry& registry = unit.world().registry();
    switch (subject) {
    case kSubjectSelf: return &unit;
    case kSubjectHero:
        // The side is checked first because it indexes the hero array.
        return world::ObjectRegistry::validSide(unit.side) ? registry.sideHero[unit.side] : nullptr;
    case kSubjectPicked: return unit.pickedTargetId >= 0 ? registry.findObject(unit.pickedTargetId) : nullptr;
    default: return nullptr;
    }
}

// The footprint of a unit or building widened by its reach (e + 1 tiles, e = range - 1): towards
// smaller x and y by e + 1, towards larger ones by `far` (e + 1 when negative), clamped to the map.
bool reachCells(const Unit& unit, const GameObject& o, int far, TileSquare& out) {
    int width = 1, height = 1;
    if (o.kind == world::kUnit) {
        if (const rules::ArmyType* type = static_cast<const Unit&>(o).armyType()) {
            width = std::max<int>(type->footprint.width, 1);
            height = std::max<int>(type->footprint.height, 1);
        }
    } else if (o.kind == world::kBuilding) {
        if (const rules::BuildingType* type = static_cast<const world::Building&>(o).type()) {
            width = std::max<int>(type->footprint.width, 1);
            height = std::max<int>(type->footprint.height, 1);
        }
    } else {
        return false;
    }
    // Ranges 0 and 1 both give e = 0, so the ring of neighbouring tiles is covered even without a
    // range.
    const int e = std::max(rangeOf(o) - 1, 0);
    const int near = e + 1;
    if (far < 0) far = near;
    // The object's tile is the bottom row of its footprint and the middle column, left of centre
    // for an even width. A 2 by 2 building of range 3 at (10, 10) covers x 10 to 11 and y 9 to 10,
    // so its reach is x 7 to 14 and y 6 to 13.
    const int x0 = tileX(o) - (width - 1) / 2, y1 = tileY(o);
    out = clampToMap(unit, {x0 - near, y1 - height + 1 - near, x0 + width - 1 + far, y1 + far});
    return true;
}

// Whether an object in reach counts against `of`: a unit or building other than it, of the
// neutral side with an attack, or of a side not allied with `of`'s side.
bool threatens(const GameObject& o, const GameObject& of) {
    if (&o == &of || !isUnitOrBuilding(o)) return false;
    // Asked before the alliance, so a neutral object with an attack counts even if the sides are
    // allied; one without an attack is left to the alliance test.
    if (o.side == world::kNeutralSide && attackValue(o, 0, 0) != 0) return true;
    return !allied(of.side, o.side);
}

// Every object of the cells, column by column, both layers of a cell, first layer first.
template <class Visit>
void forEachCell(const Unit& unit, const TileSquare& s, Visit visit) {
    const world::MovementGrid& grid = unit.world().grid();
    for (int x = s.x0; x <= s.x1; ++x)
        for (int y = s.y0; y <= s.y1; ++y) {
            // Both layers go to the visitor in one call so that it can weigh them against each
            // other. An empty or absent layer is null, and a visitor ends the whole scan by
            // returning true.
            GameObject* inCell[2] = {};
            for (int layer = 0; layer < 2; ++layer)
                if (const world::GridCell* cell = grid.cellAt(x, y, layer)) inCell[layer] = cell->object;
            if (visit(inCell)) return;
        }
}

// The unit's current order: the head of its queue. An order marks its issuer in its interrupt mode
// (2 automatic) and whether a profile may replace it in its urgent byte. A player's orders are
// direct whether or not urgent orders may interrupt them (interrupt mode 0 or 1).
constexpr uint8_t kAutomaticIssuer = 2;
const world::Order* currentOrder(const Unit& unit) { return unit.orders.empty() ? nullptr : &unit.orders.head()->order; }
bool directOrder(const Unit& unit) {
    const world::Order* order = currentOrder(unit);
    return order && !order->urgent && order->interruptMode != kAutomaticIssuer;
}
// An automatic order from an override rule is neither direct nor replaceable: it does not keep
// ordinary rules from being tested, but the default action leaves it alone. With an empty queue
// both tests are false.
bool replaceableOrder(const Unit& unit) {
    const world::Order* order = currentOrder(unit);
    return order && order->urgent;
}

// The replaceable orders at the head of the queue end one by one.
void cancelAutomaticOrders(Unit& unit) {
    while (!unit.orders.empty() && unit.orders.head()->order.urgent) {
        // The order is finished while its record is still in the queue, since finishOrder is
        // handed a reference into that record. The loop stops at the first order that is not
        // urgent, and whatever stands behind it stays.
        world::ListRecord* head = unit.orders.head();
        unit.finishOrder(head->order);
        unit.orders.removeRecord(head);
        if (unit.figure) world::figureServices().requestObjectSound(unit.figure, 0, -1);
    }
}

// ---- evaluation context

struct Evaluation {
    Unit& unit;
    const UnitProfile& profile;
    ProfileGameState& state;
    const ProfileRule* rule = nullptr;  // null: the default action

    // An override rule's order is issued as not replaceable, so cancelAutomaticOrders does not end
    // it.
    bool replaceable() const { return !rule || !rule->override; }
    void move(int x, int y) {
        const world::Order* order = currentOrder(unit);
        // Passes repeat while the unit is still walking, so an identical move at the head of the
        // queue is left to run instead of being issued again.
        if (order && order->type == world::kOrderMove && order->x == x && order->y == y) return;
        unit.orderMoveTo(x, y, 0, kAutomaticIssuer, replaceable(), world::kPlaceReplace);
    }
    void attack(GameObject& target) {
        const world::Order* order = currentOrder(unit);
        if (order && order->type == world::kOrderStrike && order->targetId == target.id) return;
        unit.orderTarget(&target, -1, kAutomaticIssuer, replaceable(), world::kPlaceReplace);
        // Remembered so that attackerOf and attackAround prefer this opponent in later passes.
        unit.lastTargetId = target.id;
    }
};

// The attacker of the subject in the attack records: the unit's last target among them, else the
// attacker of the latest record.
GameObject* attackerOf(Unit& unit, const GameObject& subject) {
    const world::WorldState& world = unit.world();
    pruneAttackRecords(world);
    const uint32_t subjectAt = registeredAt(subject);
    GameObject* latest = nullptr;
    for (const AttackRecord& r : profileGameState(world).attackRecords) {
        if (r.victimId != subject.id || r.victimRegistered != subjectAt) continue;
        GameObject* attacker = objectOf(world, r.attackerId, r.attackerRegistered);
        if (!attacker) continue;
        // The previous opponent wins over newer attackers, which keeps the unit from switching
        // with each hit. Otherwise the last match stands, and as records are appended in order of
        // time that is the most recent one.
        if (attacker->id == unit.lastTargetId) return attacker;
        latest = attacker;
    }
    return latest;
}

bool wasAttacked(const GameObject& subject) {
    const world::WorldState& world = subject.world();
    pruneAttackRecords(world);
    const uint32_t at = registeredAt(subject);
    const auto& records = profileGameState(world).attackRecords;
    return std::any_of(records.begin(), records.end(),
                       [&](const AttackRecord& r) { return r.victimId == subject.id && r.victimRegistered == at; });
}

// A target found in a square: a unit subject's own acquisition (only looking), a building's
// target search. Nothing for other subjects (the condition fails).
enum class Finding { Found, NotFound, Fails };
// Fails is kept apart from NotFound because a condition may expect that no enemy is there:
// NotFound satisfies it, Fails does not.
Finding enemyInSquare(GameObject& subject, TileSquare square) {
    if (square.empty()) return Finding::NotFound;
    if (subject.kind == world::kUnit) {
        // Mind the argument order: this search takes both x edges and then both y edges, while the
        // tower search below takes the two corners. The true asks it only to look, so testing a
        // condition gives no order.
        GameObject* t = world::acquireTarget(static_cast<Unit&>(subject), square.x0, square.x1, square.y0, square.y1, true, false);
        return t ? Finding::Found : Finding::NotFound;
    }
    if (subject.kind == world::kBuilding) {
        GameObject* t = world::buildingServices().findTowerTarget(static_cast<world::Building&>(subject), square.x0,
                                                                   square.y0, square.x1, square.y1);
        return t ? Finding::Found : Finding::NotFound;
    }
    return Finding::Fails;
}

bool attacksKind(const GameObject& subject, const Unit& unit, uint16_t kind) {
    const GameObject* target = nullptr;
    if (subject.kind == world::kUnit) {
        const world::Order* order = currentOrder(static_cast<const Unit&>(subject));
        if (order && order->type == world::kOrderStrike) target = order->target;
    } else if (subject.kind == world::kBuilding) {
        target = static_cast<const world::Building&>(subject).heldTowerTarget();
    }
    // The alliance is judged from the side of the unit running the profile, not from the
    // subject's.
    return target && target->kind == kind && !allied(unit.side, target->side);
}

int healthPercent(const GameObject& subject) {
    if (!isUnitOrBuilding(subject)) return 100;
    const int maximum = subject.maxHitPoints(1);
    if (maximum <= 0) return 100;  // no maximum: counted as whole
    // The division rounds down: 199 of 400 hit points is 49 percent and so counts as below 50.
    return subject.hitPoints() * 100 / maximum;
}

bool conditionHolds(Evaluation& ev, const ProfileCondition& c) {
    Unit& unit = ev.unit;
    GameObject* subject = subjectOf(unit, c.subject);
    // Without a subject the condition fails whichever answer it expects, so a rule about a missing
    // hero or target never applies.
    if (!subject) return false;
    const bool expect = c.expect != 0;
    const TileSquare leash = leashSquare(unit, ev.profile);
    // Types that test a place first need the subject in the leash square.
    const bool leashed = c.withinLeash && (c.type == kSubjectAlive || c.type == kSubjectAttacksBuilding ||
                                           c.type == kSubjectAttacksUnit || c.type == kSubjectHealthBelow ||
                                           c.type == kEnemyAdjacent || c.type == kSubjectNear);
    // The unit itself is exempt from this test, so its own conditions still work when it has
    // strayed outside the leash.
    if (leashed && subject != &unit && (!hasPresence(subject) || !leash.holds(tileX(*subject), tileY(*subject))))
        return false;
    switch (c.type) {
    case kEnemyInReach:
    case kEnemyNearHome: {
        if (!hasPresence(subject)) return false;
        int cx = tileX(*subject), cy = tileY(*subject);
        if (c.type == kEnemyNearHome && subject->kind == world::kUnit) {
            const Unit& s = static_cast<const Unit&>(*subject);
            cx = s.homeX >= 0 ? s.homeX : unit.tileX();
            cy = s.homeY >= 0 ? s.homeY : unit.tileY();
        }
        TileSquare square = squareAround(unit, cx, cy, reachOf(*subject));
        // For the two search types the leash limits where enemies are looked for, not where the
        // subject may stand.
        if (c.withinLeash) square = intersect(square, leash);
        const Finding found = enemyInSquare(*subject, square);
        return found != Finding::Fails && (found == Finding::Found) == expect;
    }
    case kSubjectAlive:
        if (!hasPresence(subject)) return false;
        return (subject->lifeState != world::kLifeDead) == expect;
    case kSubjectAttacksBuilding: return attacksKind(*subject, unit, world::kBuilding) == expect;
    case kSubjectAttacksUnit: return attacksKind(*subject, unit, world::kUnit) == expect;
    case kSubjectHealthBelow: return (healthPercent(*subject) < c.value) == expect;
    case kSubjectAttacked: return wasAttacked(*subject) == expect;
    case kEnemyAdjacent: {
        // A subject without a footprint of its own has nothing next to it.
        TileSquare cells;
        bool found = false;
        if (hasPresence(subject) && reachCells(unit, *subject, -1, cells))
            forEachCell(unit, cells, [&](GameObject* const* inCell) {
                for (int layer = 0; layer < 2; ++layer)
                    if (inCell[layer] && threatens(*inCell[layer], *subject)) return found = true;
                return false;
            });
        return found == expect;
    }
    case kSubjectNear:
        // The unit is near itself whatever value and expect say, which makes this condition usable
        // as one that always holds.
        if (subject == &unit) return true;
        if (!hasPresence(subject)) return false;
        // The bound is exclusive: with a value of 5, a distance of 4 is near and 5 is not.
        return (chebyshev(tileX(*subject), tileY(*subject), unit.tileX(), unit.tileY()) < c.value) == expect;
    // A type outside the known ones counts as met, so the rule then depends on its other
    // conditions.
    default: return true;
    }
}

// ---- actions

void moveToSubject(Evaluation& ev, GameObject* subject) {
    Unit& unit = ev.unit;
    if (!subject || subject == &unit || !hasPresence(subject)) return;
    const int sx = tileX(*subject), sy = tileY(*subject);
    const int near = subject->kind == world::kBuilding ? kNearBuildingSubject : kNearSubject;
    const world::Order* order = currentOrder(unit);
    // A move that already ends close to the subject is kept, so a moving subject does not bring a
    // new order every pass. With the subject at (30, 30), a move to (26, 28) ends 4 tiles off and
    // stays; once the gap exceeds 5, or 8 for a building, it is replaced.
    if (order && order->type == world::kOrderMove && chebyshev(order->x, order->y, sx, sy) <= near) return;
    ev.move(sx, sy);
}

// The cells of the unit's reach: the first holding a neutral object or an enemy decides; in it a
// neutral object with an attack or the last target is taken at once, else the cell's last one.
void attackAround(Evaluation& ev, int far) {
    Unit& unit = ev.unit;
    TileSquare cells;
    if (!hasPresence(&unit) || !reachCells(unit, unit, far, cells)) return;
    GameObject* chosen = nullptr;
    // The scan runs from the smallest x and y upwards, so the choice follows map position and not
    // distance.
    forEachCell(unit, cells, [&](GameObject* const* inCell) {
        for (int layer = 0; layer < 2; ++layer) {
            GameObject* o = inCell[layer];
            if (!o || o == &unit || !isUnitOrBuilding(*o)) continue;
            const bool neutral = o->side == world::kNeutralSide;
            if (!neutral && allied(unit.side, o->side)) continue;
            if ((neutral && attackValue(*o, 0, 0) != 0) || (!neutral && o->id == unit.lastTargetId)) {
                chosen = o;
                return true;
            }
            chosen = o;
        }
        return chosen != nullptr;
    });
    if (chosen) ev.attack(*chosen);
}

void attackNear(Evaluation& ev, GameObject* subject, int cx, int cy) {
    const int half = subject && isUnitOrBuilding(*subject) ? reachOf(*subject) : kMinReach;
    const TileSquare s = squareAround(ev.unit, cx, cy, half);
    // With the first flag false the search is no longer a mere look as in enemyInSquare, so its
    // result needs no handling here.
    if (!s.empty()) world::acquireTarget(ev.unit, s.x0, s.x1, s.y0, s.y1, false, false);
}

// Carries out an action; false when its type is unknown (the last action stays then).
bool carryOut(Evaluation& ev, const ProfileAction& action) {
    Unit& unit = ev.unit;
    GameObject* subject = subjectOf(unit, action.subject);
    const world::MovementGrid& grid = unit.world().grid();
    switch (action.type) {
    case kGoToStart: {
        const game::PlayerHeader& header = game::playerHeader(unit.side);
        ev.move(header.startX, header.startY);
        break;
    }
    case kMoveToSubject: moveToSubject(ev, subject); break;
    case kAttackSubjectAttacker:
        if (!subject) break;
        // With no attacker on record the unit closes in on the subject instead; when the subject
        // is the unit itself, that does nothing.
        if (GameObject* attacker = attackerOf(unit, *subject)) ev.attack(*attacker);
        else moveToSubject(ev, subject);
        break;
    case kAttackAdjacent: attackAround(ev, -1); break;
    case kFleeSubjectAttacker:
        // While an earlier flight is still under way it is left to finish, rather than being
        // started afresh every pass.
        if (!subject || (unit.lastAction == kFleeSubjectAttacker && replaceableOrder(unit))) break;
        if (GameObject* attacker = attackerOf(unit, *subject)) {
            world::fleeFrom(unit, *attacker);
            unit.lastTargetId = attacker->id;
        }
        break;
    case kAttackNearSubject:
        if (hasPresence(subject)) attackNear(ev, subject, tileX(*subject), tileY(*subject));
        break;
    case kGuardSubjectHome:
        if (!hasPresence(subject)) break;
        if (subject->kind == world::kBuilding) attackNear(ev, subject, tileX(*subject), tileY(*subject));
        else if (subject->kind == world::kUnit) {
            const Unit& s = static_cast<const Unit&>(*subject);
            attackNear(ev, subject, homeX(s), homeY(s));
        }
        break;
    case kWander: {
        if (unit.lastAction == kWander && replaceableOrder(unit)) break;
        // A param of 1 keeps the wandering inside the leash; any other value allows the whole map
        // except its outermost ring of tiles.
        TileSquare area = action.param == 1 ? leashSquare(unit, ev.profile)
                                            : TileSquare{1, 1, grid.width - 2, grid.height - 2};
        if (area.empty()) break;
        world::UnitServices& services = world::unitServices();
        // The roll counts from 1, hence the - 1: for an area from 10 to 14 a roll of 1 gives 10
        // and a roll of 5 gives 14.
        const int x = area.x0 - 1 + services.localRoll(1, area.x1 - area.x0 + 1);
        const int y = area.y0 - 1 + services.localRoll(1, area.y1 - area.y0 + 1);
        ev.move(x, y);
        break;
    }
    case kPatrol: {
        const TileSquare s = leashSquare(unit, ev.profile);
        // The corners are listed in walking order, so each leg of the patrol follows one edge of
        // the leash square.
        const int cornerX[4] = {s.x0, s.x0, s.x1, s.x1};
        const int cornerY[4] = {s.y0, s.y1, s.y1, s.y0};
        if (unit.patrolCorner < 0 || unit.patrolCorner > 3) unit.patrolCorner = 0;
        // Coming within 5 tiles counts as reaching the corner, so the unit need not be able to
        // stand on it.
        if (chebyshev(unit.tileX(), unit.tileY(), cornerX[unit.patrolCorner], cornerY[unit.patrolCorner]) <= kNearSubject)
            unit.patrolCorner = static_cast<int16_t>((unit.patrolCorner + 1) % 4);
        ev.move(cornerX[unit.patrolCorner], cornerY[unit.patrolCorner]);
        break;
    }
    case kGoHome:
        // Without a home no order is given, yet the action still counts as carried out and becomes
        // the last action.
        if (unit.homeX >= 0 && unit.homeY >= 0) ev.move(unit.homeX, unit.homeY);
        break;
    case kFleeNearSubject:
        if (hasPresence(subject)) {
            const TileSquare s = squareAround(unit, tileX(*subject), tileY(*subject), kFleeSquare);
            // The last flag is true here alone among the searches, which sets fleeing apart from
            // the attacking call in attackNear.
            if (!s.empty()) world::acquireTarget(unit, s.x0, s.x1, s.y0, s.y1, false, true);
        }
        break;
    case kAttackWide:
        if (earlierRevision()) return false;
        // A range of 30 gives 18 and a range of 20 gives 12. This distance applies towards larger
        // x and y, while the other two sides keep the unit's own reach.
        attackAround(ev, std::max(rangeOf(unit) - kMinReach, kMinReach));
        break;
    default: return false;
    }
    return true;
}

void runAction(Evaluation& ev, const ProfileAction& action) {
    // A disabled action is a command to stop: it ends the replaceable orders at the head of the
    // queue and leaves the last action as it was.
    if (!action.enabled) {
        cancelAutomaticOrders(ev.unit);
        return;
    }
    if (carryOut(ev, action)) ev.unit.lastAction = action.type;
}

}  // namespace

ProfileGameState& profileGameState(const world::WorldState& world) { return states()[&world]; }
void resetProfileGameState(const world::WorldState& world) { states().erase(&world); }
void resetProfileGameState() { states().clear(); }
void setProfileClock(uint32_t (*clock)()) { profileClock = clock; }

void addAttackRecord(const GameObject* attacker, const GameObject& victim) {
    if (!attacker) return;
    // Registration times are stored beside the ids, so a record cannot be matched to a later
    // object that was given the same id.
    profileGameState(victim.world())
        .attackRecords.push_back({attacker->id, registeredAt(*attacker), victim.id, registeredAt(victim), clockNow()});
}

void pruneAttackRecords(const world::WorldState& world) {
    ProfileGameState& state = profileGameState(world);
    const uint32_t now = clockNow();
    // Pruning is asked for by each query but runs at most once per interval, so a record may
    // outlast its lifetime a little. The unsigned difference stays right when the clock wraps: a
    // last prune at 4294967291 and a present time of 5 give 10.
    if (state.lastPrune != kNeverPruned && now - state.lastPrune < kPruneIntervalMs) return;
    std::erase_if(state.attackRecords, [&](const AttackRecord& r) {
        return now - r.time > kAttackRecordLifeMs || !objectOf(world, r.attackerId, r.attackerRegistered) ||
               !objectOf(world, r.victimId, r.victimRegistered);
    });
    state.lastPrune = now;
}

TileSquare leashSquare(const Unit& unit, const UnitProfile& profile) {
    // A negative leash counts as 0, which leaves just the home tile. A leash of 20 around a home
    // at (50, 50) spans 30 to 70 both ways.
    const int leash = std::max<int>(profile.leash, 0);
    const int x = homeX(unit), y = homeY(unit);
    return clampToMap(unit, {x - leash, y - leash, x + leash, y + leash});
}

bool ruleConditionsHold(Unit& unit, const UnitProfile& profile, const ProfileRule& rule) {
    // A player's order shuts out ordinary rules altogether; an override rule is tested regardless.
    if (!rule.override && directOrder(unit)) return false;
    ProfileGameState& state = profileGameState(unit.world());
    Evaluation ev{unit, profile, state, &rule};
    bool any = false;
    for (const ProfileCondition& c : rule.conditions) {
        if (!c.enabled) continue;
        any = true;
        if (!conditionHolds(ev, c)) return false;
    }
    // A rule with no enabled condition never applies, so an empty rule cannot shadow the default
    // action.
    return any;
}

void setUnitProfile(Unit& unit, int index, int32_t target) {
    const UnitProfile* profile = index == -1 ? nullptr : heldUnitProfile(index);
    // An unknown index leaves the unit exactly as it was, whereas -1 goes on and clears its
    // profile.
    if (index != -1 && !profile) return;
    unit.profile = static_cast<int16_t>(index);
    unit.lastAction = -1;
    unit.lastTargetId = -1;
    unit.patrolCorner = 0;
    if (!profile || !profile->waitsForTarget) {
        unit.waitingForTarget = 0;
        unit.pickedTargetId = -1;
    } else {
        // A target of -1 leaves the unit waiting until resolveProfileWaits supplies one.
        unit.waitingForTarget = target == -1 ? 1 : 0;
        unit.pickedTargetId = target;
    }
    // Orders left by the old profile go, together with everything queued behind them. If the head
    // is a player's order, the queue is kept whole.
    if (replaceableOrder(unit)) {
        unit.finishOrder(unit.orders.head()->order);
        unit.orders.clearRecordList();
    }
    // Home becomes the tile where the profile was given, and the leash square is centred on it. A
    // unit without a figure keeps its former home.
    if (unit.figure) {
        unit.homeX = unit.tileX();
        unit.homeY = unit.tileY();
    }
}

void applyUnitProfile(Unit& unit) {
    ProfileGameState& state = profileGameState(unit.world());
    state.currentUnit = unit.id;
    const UnitProfile* profile = heldUnitProfile(unit.profile);
    if (!profile || unit.isDead() || !world::unitServices().controlsUnit(unit)) return;
    if (profile->waitsForTarget && !unit.waitingForTarget && unit.pickedTargetId >= 0) {
        const GameObject* picked = unit.world().registry().findObject(unit.pickedTargetId);
        if (!picked || picked->lifeState == world::kLifeDead) {
            // The switch takes effect in the next pass; returning matters because profile still
            // points at the one just replaced.
            setUnitProfile(unit, kFallbackProfile, -1);
            return;
        }
    }
    if (profile->usesAbilities) decideUnitAbility(unit);
    const ProfileRule* chosen = nullptr;
    for (const ProfileRule& rule : profile->rules) {
        if (!rule.enabled || !ruleConditionsHold(unit, *profile, rule)) continue;
        // The strict comparison lets the earlier rule win a tie in priority.
        if (!chosen || rule.priority > chosen->priority) chosen = &rule;
    }
    Evaluation ev{unit, *profile, state, chosen};
    if (!chosen) {
        state.currentRule = -1;
        // The default action gives way to any order that is not replaceable, including one left by
        // an override rule.
        if (currentOrder(unit) && !replaceableOrder(unit)) return;
        runAction(ev, profile->defaultAction);
        return;
    }
    // The index comes from the rule's place in the profile's array, which is why the loop above
    // has to go by reference.
    state.currentRule = static_cast<int>(chosen - profile->rules);
    runAction(ev, chosen->action);
}

void resolveProfileWaits(world::ObjectRegistry& registry, int32_t target) {
    for (int side = 0; side < world::kSideCount; ++side) {
        // Sides are filtered exactly as in anyProfileWaiting; if the two differed, a unit could be
        // reported as waiting that this call never reaches.
        if (game::playerHeader(side).active != 0) continue;
        for (GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            if (o->kind != world::kUnit) continue;
            Unit& unit = static_cast<Unit&>(*o);
            if (!unit.waitingForTarget) continue;
            // Every waiting unit of these sides gets the same target. With -1 the waiting ends
            // too, but the picked subject stays empty and conditions on it fail.
            unit.pickedTargetId = target;
            unit.waitingForTarget = 0;
        }
    }
}

bool anyProfileWaiting(const world::ObjectRegistry& registry) {
    for (int side = 0; side < world::kSideCount; ++side) {
        if (game::playerHeader(side).active != 0) continue;
        for (const GameObject* o = registry.sideList(side); o; o = o->sideNext)
            if (o->kind == world::kUnit && static_cast<const Unit*>(o)->waitingForTarget) return true;
    }
    return false;
}

bool profileWaitsForTarget(int index) {
    // An index outside the set, -1 included, counts as not waiting.
    const UnitProfile* profile = heldUnitProfile(index);
    return profile && profile->waitsForTarget;
}

}  // namespace ai
