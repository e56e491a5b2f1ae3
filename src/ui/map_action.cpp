// The map actions: the orders, selections and commands a click on the map carries out, the
// click markers, the dismissal of the selection and the patrol route being picked.
#include "ui/map_action.h"

#include <algorithm>

#include "core/game_clock.h"
#include "core/settings.h"
#include "net/play_services.h"
#include "rules/type_code.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/screen_state.h"
#include "ui/spell_casting.h"
#include "view/game_view.h"
#include "view/order_lines.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/figures/particle_burst.h"
#include "world/group_orders.h"
#include "world/map_orders.h"
#include "world/object_registry.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {

namespace {

using world::GameObject;
using world::Unit;

// Passed with every acknowledgement here, so units and buildings that answer an order all request
// the same sound number.
constexpr int kAcknowledgeSound = 5;
constexpr int kKeyTriggerBuildingWindow = 7;
// The only popup kind runOpenBuilding may close and replace; it also uses the value afterwards to
// check that the building window really opened.
constexpr int kBuildingWindowPopup = 1;
// The route a patrol click completes: the pending points, the clicked tile and the start.
constexpr int kMaxRoutePoints = kMaxPendingPatrol + 2;

// The click marker's burst: a few particles of the marker kind's colour.
constexpr int kMarkerParticles = 5;
constexpr int kMarkerRowsBelow = 2;

// Null counts as not a unit, so callers can pass an action's object or the selection speaker
// without checking it first.
bool isUnit(const GameObject* o) { return o && o->kind == world::kUnit; }
// The kind tag is what makes the static_cast valid. A null or an object of another kind gives
// null, which the handlers below use as their signal to do nothing.
Unit* asUnit(GameObject* o) { return isUnit(o) ? static_cast<Unit*>(o) : nullptr; }
world::Building* asBuilding(GameObject* o) {
    return o && o->kind == world::kBuilding ? static_cast<world::Building*>(o) : nullptr;
}

int localSide() { return world::figureServices().localSide(); }

// Silent when the object is null or has no figure, so callers need not check either.
void acknowledge(GameObject* object) {
    if (object && object->figure) world::figureServices().requestObjectSound(object->figure, 1, kAcknowledgeSound);
}

void speakerSound(const world::ObjectRegistry& registry) { acknowledge(world::selectionSpeaker(registry)); }

void flashOrders() {
    if (view::WorldEffects* effects = view::worldEffects()) effects->orderLines().flashOrderIndicators();
}

// Walks the selection along selNext and skips everything that is not a unit.
void cancelTimedActions(world::ObjectRegistry& registry) {
    for (GameObject* o = registry.firstObject(); o; o = o->selNext)
        if (Unit* unit = asUnit(o)) unit->clearTimedAction();
}

// The placing, wall and cast handlers call this before they check their object, so the cursor goes
// away even when the click then orders nothing.
void hidePlacementCursor() {
    view::GameView* view = view::gameView();
    if (!view) return;
    view->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
    view->requestRedraw();
}

// The hero of the local side, when the object is it.
Unit* localHero(GameObject* object) {
    Unit* unit = asUnit(object);
    return unit && unit->isHero() && unit->side == localSide() ? unit : nullptr;
}

// A world-pixel rectangle of the action as the view-pixel rectangle the selections take.
world::FigureRect viewRect(const MapAction& a) {
    // The corner moves from world to view pixels, while the last two fields are a width and
    // height, so the view origin cancels out of them. With the view at (1000, 500), a drag from
    // (1100, 560) to (1300, 700) gives {100, 60, 200, 140}.
    const world::FigureServices& services = world::figureServices();
    const world::FigureRect origin = services.viewExists() ? services.viewPixels() : world::FigureRect{};
    return {a.x - origin.x, a.y - origin.y, a.x2 - a.x, a.y2 - a.y};
}

// How one action kind moves the selection: as a group or not, plain or advancing, and where the
// order goes among those already queued. The last three flags are side effects that runMove
// applies around the order.
struct MoveKind {
    int16_t kind;
    bool together;
    bool advance;
    int placement;
    bool cancelTimed;
    bool flash;
    bool keepMode;
};

// The flags do not follow one pattern. Only the two plain front moves cancel timed actions. All
// six advances flash the order indicators, but of the plain moves only the replacing ones do. Only
// the four queued advances keep the pointer mode. A new row needs each flag chosen on its own.
constexpr MoveKind kMoveKinds[] = {
    {kActMoveTogether, true, false, world::kPlaceReplace, false, true, false},
    {kActMoveTogetherFront, true, false, world::kPlaceFront, true, false, false},
    {kActMoveTogetherAppend, true, false, world::kPlaceAppend, false, false, false},
    {kActMove, false, false, world::kPlaceReplace, false, true, false},
    {kActMoveFront, false, false, world::kPlaceFront, true, false, false},
    {kActMoveAppend, false, false, world::kPlaceAppend, false, false, false},
    {kActAdvanceTogether, true, true, world::kPlaceReplace, false, true, false},
    {kActAdvanceTogetherFront, true, true, world::kPlaceFront, false, true, true},
    {kActAdvanceTogetherAppend, true, true, world::kPlaceAppend, false, true, true},
    {kActAdvance, false, true, world::kPlaceReplace, false, true, false},
    {kActAdvanceFront, false, true, world::kPlaceFront, false, true, true},
    {kActAdvanceAppend, false, true, world::kPlaceAppend, false, true, true},
};

// Null tells runMapAction that the action is not a move and has to go through its switch.
const MoveKind* moveKind(int16_t kind) {
    for (const MoveKind& m : kMoveKinds)
        if (m.kind == kind) return &m;
    return nullptr;
}

void runMove(world::ObjectRegistry& registry, const MoveKind& m, int x, int y) {
    // The speaker decides for the whole selection: if it is missing or not a unit, no order goes
    // out and no flag of the row takes effect.
    GameObject* speaker = world::selectionSpeaker(registry);
    if (!isUnit(speaker)) return;
    // Has to come before the new order, so that the clearing applies to what the units were doing
    // and not to what they are about to be told.
    if (m.cancelTimed) cancelTimedActions(registry);
    // A plain move holds its course (no urgent order interrupts it); an advance fights on the way.
    world::moveSelectionInFormation(registry, x, y, m.together, m.placement, !m.advance);
    acknowledge(speaker);
    if (m.flash) flashOrders();
    if (m.keepMode) gameScreen().keepPointerMode = 1;
}

// The target is the action's object. Only the front placement passes cancelTimed, in line with the
// plain front moves.
void runAttack(world::ObjectRegistry& registry, GameObject* target, int placement, bool cancelTimed) {
    if (!target) return;
    if (cancelTimed) cancelTimedActions(registry);
    world::orderSelectionOnTarget(registry, target, true, 0, false, placement);
    speakerSound(registry);
}

// The route of a patrol click, built apart from the pending store: up to 15 pending points, the
// clicked tile (none when x < 0) and the start; answers the number of points.
int patrolRoute(int x, int y, int16_t (&route)[kMaxRoutePoints * 2]) {
    const GameScreen& s = gameScreen();
    // The clamp keeps the route inside its array whatever the stored count is: at most
    // kMaxPendingPatrol pending points, plus the clicked tile and the start, two values each.
    const int pending = std::clamp<int>(s.patrolCount, 0, kMaxPendingPatrol);
    int n = 0;
    auto add = [&](int px, int py) {
        route[2 * n] = static_cast<int16_t>(px);
        route[2 * n + 1] = static_cast<int16_t>(py);
        ++n;
    };
    // Each pending point is one 32-bit value with x in the low half and y in the high half, so
    // 0x00070005 is tile (5, 7). The int16_t casts bring back the sign of a negative coordinate.
    for (int i = 0; i < pending; ++i)
        add(static_cast<int16_t>(s.patrolPoints[i] & 0xFFFF), static_cast<int16_t>(s.patrolPoints[i] >> 16));
    if (x >= 0) add(x, y);
    // The start is added on every call and goes last, so the route ends where the patrol began and
    // holds at least one point.
    add(s.patrolStartX, s.patrolStartY);
    return n;
}

// The route is copied out before the pending count is cleared, and the count is cleared before the
// early returns. A click that starts no patrol therefore still discards the picked points.
void runPatrol(world::ObjectRegistry& registry, GameObject* object, int x, int y) {
    int16_t route[kMaxRoutePoints * 2];
    const int n = patrolRoute(x, y, route);
    gameScreen().patrolCount = 0;
    // Nothing to patrol with: no unit named (an empty selection, or a building first).
    Unit* unit = asUnit(object);
    if (!unit) return;
    // Two identical points make a route without length, for example a click on (40, 25) with
    // nothing pending and the start also at (40, 25). No order is given and nothing is heard.
    if (n == 2 && route[0] == route[2] && route[1] == route[3]) return;
    // A single selected object takes the order directly through the action's unit; with two or
    // more, the group function gets the registry and works from that instead.
    if (registry.countObjects() < 2)
        unit->orderPatrol(route, n);
    else
        world::groupPatrol(registry, route, n);
    speakerSound(registry);
}

void addPatrolPoint(int x, int y) {
    GameScreen& s = gameScreen();
    // A negative count would index before the array in the store below, so it restarts at zero.
    if (s.patrolCount < 0) s.patrolCount = 0;
    // Once the store is full, further points are dropped and the earlier ones stay as they are.
    if (s.patrolCount >= kMaxPendingPatrol) return;
    // Both halves pass through uint16_t first. Without that, a negative x would be sign-extended
    // and overwrite the y half with ones.
    s.patrolPoints[s.patrolCount++] = static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

// What gets built comes from the screen's pointerParam, not from the action, so that value must
// still be the one the player chose when the click is carried out.
void runPlace(GameObject* object, int x, int y, int mode, bool modifier) {
    hidePlacementCursor();
    Unit* unit = asUnit(object);
    if (!unit) return;
    world::orderBuild(*unit, gameScreen().pointerParam, x, y, mode);
    acknowledge(unit);
    // The queued placements leave the pointer in its mode, so further sites can follow, and record
    // that this one was placed with the modifier.
    if (modifier) {
        gameScreen().keepPointerMode = 1;
        gameScreen().placedWithModifier = 1;
    }
}

void runWallBuild(GameObject* object) {
    hidePlacementCursor();
    Unit* unit = asUnit(object);
    if (!unit) return;
    const WallPlan& plan = screenState().wallPlan;
    // Stops at the first segment the plan cannot supply; segments ordered before it stand.
    for (int i = 0; i < plan.handedWallCount(); ++i) {
        int x = 0, y = 0;
        uint32_t code = 0;
        if (!plan.wallSegment(i, x, y, code)) break;
        // The first segment replaces the unit's orders and the rest queue behind it, so three
        // segments go out as replace, append, append. Replacing each time would leave only the
        // last segment to build.
        world::orderBuild(*unit, code, x, y, i == 0 ? world::kModeReplace : world::kModeAppend);
    }
    acknowledge(unit);
}

void runCast(GameObject* object, int x, int y) {
    hidePlacementCursor();
    // The object only has to be a hero for the cast to go on; the cast itself is completed from
    // the coordinates alone.
    if (!isUnit(object) || !static_cast<Unit*>(object)->isHero()) return;
    completePointCast(x, y);
}

// Quest and shop visits: by the local side's hero when it speaks for the selection.
void runVisit(world::ObjectRegistry& registry, GameObject* object, int placement, bool shop) {
    if (!object) return;
    // The visitor comes from the selection, while the object parameter is the place being visited.
    // If another unit or another side's hero speaks, nothing happens.
    Unit* hero = localHero(world::selectionSpeaker(registry));
    if (!hero) return;
    acknowledge(hero);
    if (shop)
        hero->orderTrade(object, placement);
    else
        hero->orderVisitSite(object, placement);
}

// The plain quest and shop visits fall to the default and replace the current orders.
int visitPlacement(int16_t kind) {
    switch (kind) {
    case kActQuestVisitFront:
    case kActShopVisitFront: return world::kPlaceFront;
    case kActQuestVisitAppend:
    case kActShopVisitAppend: return world::kPlaceAppend;
    default: return world::kPlaceReplace;
    }
}

// The request names its target by side and id instead of holding a pointer to it.
world::OrderRequest requestOn(const GameObject& target, int mode) {
    world::OrderRequest request;
    request.targetSide = target.side;
    request.targetId = target.id;
    request.mode = mode;
    return request;
}

// Here the action's object is the worker and its target is what is worked on, unlike the attack
// and guard actions, where the object is itself the target. Only this one unit is ordered, not the
// selection.
void runWorkAt(const MapAction& a, int mode) {
    Unit* unit = asUnit(a.object);
    if (!unit || !a.target) return;
    world::orderActOn(*unit, requestOn(*a.target, mode));
    acknowledge(unit);
    // After a queued order the pointer mode stays, so the next click can add another; a replacing
    // order lets it end.
    if (mode != world::kModeReplace) gameScreen().keepPointerMode = 1;
}

void runCarry(world::ObjectRegistry& registry, GameObject* target, int mode) {
    if (!target) return;
    for (GameObject* o = registry.firstObject(); o; o = o->selNext) {
        Unit* unit = asUnit(o);
        // Heroes, and units whose entry value is 0, are passed over, so a mixed selection sends
        // only the rest.
        if (!unit || unit->isHero() || world::unitKind50EntryValue(*unit) == 0) continue;
        world::orderCarrierToTarget(*unit, requestOn(*target, mode));
    }
    // Sounds once for the whole selection, even when no unit in it qualified for the order.
    speakerSound(registry);
    if (mode != world::kModeReplace) gameScreen().keepPointerMode = 1;
}

void runEnter(world::ObjectRegistry& registry, GameObject* target, int mode) {
    if (!target) return;
    for (GameObject* o = registry.firstObject(); o; o = o->selNext) {
        Unit* unit = asUnit(o);
        // Tested unit by unit: those that cannot board keep their present orders while the others
        // go.
        if (unit && world::canBoard(*unit)) world::orderEnter(*unit, requestOn(*target, mode));
    }
    speakerSound(registry);
    if (mode != world::kModeReplace) gameScreen().keepPointerMode = 1;
}

void runGuard(world::ObjectRegistry& registry, GameObject* object) {
    if (!object) return;
    // Each selected unit keeps the guarded object's id only; buildings in the selection are
    // skipped.
    for (GameObject* o = registry.firstObject(); o; o = o->selNext)
        if (Unit* unit = asUnit(o)) world::setGuardTarget(*unit, object->id);
    speakerSound(registry);
    showTargetMarker(*object);
}

void runProfileTarget(world::ObjectRegistry& registry, GameObject* object) {
    if (!object) return;
    GameObject* first = registry.firstObject();
    // The first selected object decides the meaning. A unit passes the picked id on to the waiting
    // profiles, whereas a building stores the id and side itself and makes no sound. The marker
    // appears on the picked object in either case.
    if (isUnit(first)) {
        gameScreenServices().resolveProfileWaits(object->id);
        speakerSound(registry);
    } else if (world::Building* building = asBuilding(first)) {
        building->targetId = object->id;
        building->targetSide = static_cast<uint8_t>(object->side);
    }
    showTargetMarker(*object);
}

void runOpenBuilding(GameObject* object) {
    if (!object) return;
    // Happens before the popup check, so the building becomes the selection even when another
    // popup keeps its window from opening.
    object->selectAlone(true);
    world::FigureServices& figures = world::figureServices();
    const int open = figures.openPopupKind();
    // A negative kind means no popup is open. An open building window is closed and opened afresh
    // for the new selection, while any other popup stays and ends the action.
    if (open >= 0) {
        if (open != kBuildingWindowPopup) return;
        figures.closePopup();
    }
    GameScreenServices& services = gameScreenServices();
    services.openBuildingWindow();
    // The popup kind is read again because the open call reports no result here; the trigger must
    // fire only for a window that is really showing.
    if (figures.openPopupKind() == kBuildingWindowPopup && services.triggerSetExists())
        services.fireKeyTrigger(kKeyTriggerBuildingWindow);
}

// The dismissal state of a unit: inside a carrier or a garrison (never dismissed), hidden (only
// while a scripted scene runs, which may hide its actors).
bool heldInside(const Unit& unit) { return unit.embarked != 0 || unit.garrisoned != 0; }
bool hidden(const Unit& unit) { return unit.concealed != 0; }

}  // namespace

// Does nothing for an object without a figure, so handlers can call it without looking.
void showTargetMarker(GameObject& object) {
    world::Figure* figure = object.figure;
    if (!figure) return;
    const int32_t now = core::gameTime();
    // The army figure keeps its own palette flash.
    auto* army = dynamic_cast<world::ArmyFigure*>(figure);
    // References, so the check and the writes below act on the same pair of fields, whichever
    // class the figure has.
    int16_t& palette = army ? army->flashPalette : figure->flashPalette;
    int32_t& end = army ? army->flashEnd : figure->flashEnd;
    // A running flash with more than kTargetMarkerMs left is not cut short. One with less time
    // left, or none, is restarted with the marker palette and the full duration.
    if (palette >= 0 && end - now > kTargetMarkerMs) return;
    palette = kTargetMarkerPalette;
    end = now + kTargetMarkerMs;
    figure->invalidate();
}

// Moves are looked up in their table first, and everything else goes through the switch. The
// result is false on every path, so it does not tell whether an order was given; without a
// registry nothing runs at all.
bool runMapAction(const MapAction& a) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return false;
    if (const MoveKind* m = moveKind(a.kind)) {
        runMove(*registry, *m, a.x, a.y);
        return false;
    }
    switch (a.kind) {
    case kActSelect:
        if (a.object) a.object->selectAlone(true);
        break;
    case kActSelectRect: world::selectOwnInRect(*registry, viewRect(a), world::kRectAnyUnits); break;
    case kActSelectRectGround: world::selectOwnInRect(*registry, viewRect(a), world::kRectGroundUnits); break;
    case kActSelectRectFlying: world::selectOwnInRect(*registry, viewRect(a), world::kRectFlyingUnits); break;
    case kActAddRect: world::addInRect(*registry, viewRect(a), world::kRectAnyUnits); break;
    case kActAddRectGround: world::addInRect(*registry, viewRect(a), world::kRectGroundUnits); break;
    case kActAddRectFlying: world::addInRect(*registry, viewRect(a), world::kRectFlyingUnits); break;
    // The type to match comes from the screen's double-click state and not from the action, so it
    // has to be set before this action runs.
    case kActSelectType: world::selectTypeInRect(*registry, viewRect(a), gameScreen().doubleClickType); break;
    case kActAttack: runAttack(*registry, a.object, world::kPlaceReplace, false); break;
    case kActAttackFront: runAttack(*registry, a.object, world::kPlaceFront, true); break;
    case kActAttackAppend: runAttack(*registry, a.object, world::kPlaceAppend, false); break;
    case kActDeselectAll: registry->deselectAll(); break;
    case kActRallyPoint:
        // Units are ignored here: only a building takes a rally point, and the indicators flash
        // only when one was set.
        if (world::Building* building = asBuilding(a.object)) {
            building->setRallyPoint(a.x, a.y);
            flashOrders();
        }
        break;
    case kActPatrol: runPatrol(*registry, a.object, a.x, a.y); break;
    case kActPatrolPoint: addPatrolPoint(a.x, a.y); break;
    case kActPlace: runPlace(a.object, a.x, a.y, world::kModeReplace, false); break;
    case kActPlaceFront: runPlace(a.object, a.x, a.y, world::kModeFront, true); break;
    case kActPlaceAppend: runPlace(a.object, a.x, a.y, world::kModeAppend, true); break;
    case kActCastAtPoint: runCast(a.object, a.x, a.y); break;
    case kActQuestVisit:
    case kActQuestVisitFront:
    case kActQuestVisitAppend:
        // Quest visits depend on this switch; the shop visits below do not.
        if (!net::playServices().questItemsOn()) break;
        runVisit(*registry, a.object, visitPlacement(a.kind), false);
        break;
    case kActShopVisit:
    case kActShopVisitFront:
    case kActShopVisitAppend: runVisit(*registry, a.object, visitPlacement(a.kind), true); break;
    case kActAddToSelection:
        if (a.object) a.object->toggleSelect(true);
        break;
    case kActWorkAt: runWorkAt(a, world::kModeReplace); break;
    case kActWorkAtAppend: runWorkAt(a, world::kModeAppend); break;
    case kActWorkAtFront: runWorkAt(a, world::kModeFront); break;
    case kActGuard: runGuard(*registry, a.object); break;
    case kActCarryTo: runCarry(*registry, a.target, world::kModeReplace); break;
    case kActCarryToAppend: runCarry(*registry, a.target, world::kModeAppend); break;
    case kActCarryToFront: runCarry(*registry, a.target, world::kModeFront); break;
    case kActEnter: runEnter(*registry, a.target, world::kModeReplace); break;
    case kActEnterAppend: runEnter(*registry, a.target, world::kModeAppend); break;
    case kActBuildWall: runWallBuild(a.object); break;
    case kActOpenBuilding: runOpenBuilding(a.object); break;
    case kActSelectThenPick:
        // The selection changes before the list opens, so the list starts from the new selection.
        if (a.object) a.object->selectAlone(true);
        gameScreenServices().openPickList();
        break;
    case kActPickList: gameScreenServices().openPickList(); break;
    case kActProfileTarget: runProfileTarget(*registry, a.object); break;
    default: break;  // 0, 11 (the box is being dragged) and the kinds that do nothing
    }
    return false;
}

void showClickMarker(int x, int y, int kind) {
    // The player's mouse effects setting turns the marker off entirely.
    if (core::preferences().mouseEffects == 0) return;
    const view::GameView* view = view::gameView();
    if (!view) return;
    world::BurstArgs args;
    // The offset is taken in screen pixels before the conversion, so a click at (400, 300) starts
    // the burst from screen point (384, 288).
    view->screenToWorldPixel(x - 16, y - 12, args.x, args.y);
    args.count = kMarkerParticles;
    args.colourFlags = kind;
    args.motion = 4;
    args.spread = 1;
    args.spriteDirection = 2;
    args.frameMode = 1;
    args.fadeMode = 4;
    args.sizeIndex = 1;
    world::ParticleBurst* burst = world::spawnParticleBurst(args);
    if (!burst) return;
    int tileX = 0, tileY = 0;
    view->screenToTile(x, y, tileX, tileY);
    // Two rows below the pointer, but never past the map's last row.
    const int lastRow = std::max(view->mapHeight() - 1, 0);
    burst->moveFigureTo(tileX, std::min(tileY + kMarkerRowsBelow, lastRow));
}

// The alone flag says that the object is the whole selection, and it works both ways: it can
// permit a concealed unit and forbid a resource building. Only objects of the local side pass.
bool mayDismiss(const GameObject& object, bool alone) {
    if (object.side != localSide()) return false;
    if (const Unit* unit = object.kind == world::kUnit ? static_cast<const Unit*>(&object) : nullptr) {
        if (unit->isHero() || heldInside(*unit)) return false;
        // A visible unit passes in any selection. A concealed one passes only when it is selected
        // alone and a scene is running.
        return !hidden(*unit) || (alone && gameScreenServices().sceneRunning());
    }
    if (object.kind == world::kBuilding) {
        const auto& building = static_cast<const world::Building&>(object);
        // A building with this type code is refused however many objects are selected.
        if (building.code() == rules::makeTypeCode("BMFL")) return false;
        // A resource building selected by itself is refused, but as part of a larger selection it
        // passes; other buildings pass in both cases.
        return !alone || !building.isResourceBuilding();
    }
    return true;
}

void dismissSelection() {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !registry->firstObject()) return;
    // Counted once over the whole selection, including objects that will be refused. A hero
    // selected with one concealed unit makes two, so the unit does not count as alone.
    const bool alone = registry->countObjects() == 1;
    for (GameObject* o = registry->firstObject(); o; o = o->selNext) {
        if (!mayDismiss(*o, alone)) continue;
        const auto payload = world::packRemoveObject(o->id, o->side, kDismissFlags);
        // Nothing is removed here: each permitted object becomes its own command to the host, and
        // refused ones are skipped without stopping the rest.
        world::unitServices().sendCommandToHost(world::kRemoveObjectCode, payload.data(), payload.size());
    }
}

// The same clamp as in patrolRoute, so readers of the pending points see as many as a patrol click
// would use, even if the stored count is out of range.
int waypointCount() { return std::clamp<int>(gameScreen().patrolCount, 0, kMaxPendingPatrol); }

void patrolStart(int16_t& x, int16_t& y) {
    x = gameScreen().patrolStartX;
    y = gameScreen().patrolStartY;
}

bool patrolPoint(int i, int16_t& x, int16_t& y) {
    // Out of range leaves x and y untouched, so the caller must check the result before using
    // them.
    if (i < 0 || i >= waypointCount()) return false;
    const uint32_t packed = gameScreen().patrolPoints[i];
    // Undoes the packing of addPatrolPoint: low half x, high half y, each with its sign restored.
    x = static_cast<int16_t>(packed & 0xFFFF);
    y = static_cast<int16_t>(packed >> 16);
    return true;
}

}  // namespace ui
