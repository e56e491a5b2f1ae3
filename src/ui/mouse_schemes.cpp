// The mouse schemes, the pointer modes and the pointer's cursor shape.
//
// A scheme never carries an action out: it fills the `MapAction` and answers whether the game
// screen is to run it. What it does itself is the gesture's bookkeeping: the drag box, the wall
// plan, the pointer mode and its latches, the double-click memory and the click markers.
#include "ui/mouse_schemes.h"

#include <cstdlib>

#include "core/app_globals.h"
#include "core/settings.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "rules/building_config.h"
#include "rules/type_records.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/map_action.h"
#include "ui/object_info.h"
#include "ui/screen_state.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/map_orders.h"
#include "world/object_registry.h"
#include "world/placement.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

// Figure query masks (world/figures/figure_map.h): any living unit or building; enemy
// buildings seen once (under the fog of war); own living units and buildings; own living units;
// own living buildings; living allied and enemy units and buildings seen once.
constexpr uint32_t kMaskAnyFigure = 5891;
constexpr uint32_t kMaskFoggedEnemyBuilding = 7170;
constexpr uint32_t kMaskOwnFigure = 4355;
constexpr uint32_t kMaskOwnUnit = 4353;
constexpr uint32_t kMaskOwnBuilding = 4354;
constexpr uint32_t kMaskOtherFigure = 40451;

constexpr int kClickSlop = 3;       // pixels a press may move and still be a click
constexpr uint32_t kCaptureFlag = 0x80;  // army flag: captures creatures

ClickMarkerHook g_markerHook = nullptr;

bool ctrlHeld(int32_t flags) { return (flags & kFlagCtrl) != 0; }
bool shiftHeld(int32_t flags) { return (flags & kFlagShift) != 0; }
bool altHeld(int32_t flags) { return (flags & kFlagAlt) != 0; }

// The kind for the modifiers, Shift before Alt before none.
int16_t byModifier(int32_t flags, int16_t plain, int16_t shift, int16_t alt) {
    if (shiftHeld(flags)) return shift;
    if (altHeld(flags)) return alt;
    return plain;
}

// The move kinds: keeping together is the plain click with "DefaultGroupMovement" on and the
// Ctrl click with it off.
int16_t moveKind(int32_t flags) {
    const bool together = (core::preferences().defaultGroupMovement != 0) != ctrlHeld(flags);
    return together ? byModifier(flags, kActMoveTogether, kActMoveTogetherAppend, kActMoveTogetherFront)
                    : byModifier(flags, kActMove, kActMoveAppend, kActMoveFront);
}

int16_t advanceKind(int32_t flags) {
    const bool together = (core::preferences().defaultGroupMovement != 0) != ctrlHeld(flags);
    return together ? byModifier(flags, kActAdvanceTogether, kActAdvanceTogetherAppend, kActAdvanceTogetherFront)
                    : byModifier(flags, kActAdvance, kActAdvanceAppend, kActAdvanceFront);
}

int16_t attackKind(int32_t flags) { return byModifier(flags, kActAttack, kActAttackAppend, kActAttackFront); }

// The kinds that carry the tile under the pointer.
bool carriesTile(int kind) {
    switch (kind) {
    case kActMoveTogether:
    case kActMoveTogetherAppend:
    case kActMoveTogetherFront:
    case kActMove:
    case kActMoveAppend:
    case kActMoveFront:
    case kActAdvanceTogether:
    case kActAdvanceTogetherAppend:
    case kActAdvanceTogetherFront:
    case kActAdvance:
    case kActAdvanceAppend:
    case kActAdvanceFront:
    case kActRallyPoint:
    case kActGuard:
    case kActProfileTarget: return true;
    default: return false;
    }
}

// Whether the filled action runs: a kind that carries a tile needs one inside the map's border.
bool runIfPlaced(const MapAction& action) {
    if (action.kind == kActNone) return false;
    return !carriesTile(action.kind) || (action.x > 0 && action.y > 0);
}

void marker(int x, int y, int kind) {
    switch (kind) {
    case kMarkerMove: showMoveMarker(x, y); break;
    case kMarkerAttack: showAttackMarker(x, y); break;
    case kMarkerWork: showWorkMarker(x, y); break;
    case kMarkerRally: showRallyMarker(x, y); break;
    default: showGuardMarker(x, y); break;
    }
    if (g_markerHook) g_markerHook(x, y, kind);
}

int localSide() { return static_cast<int>(net::localSide()); }

world::ObjectRegistry* registry() { return world::objectRegistry(); }

world::GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

world::Unit* asUnit(world::GameObject* o) {
    return o && o->kind == world::kUnit ? static_cast<world::Unit*>(o) : nullptr;
}
const world::Unit* asUnit(const world::GameObject* o) {
    return o && o->kind == world::kUnit ? static_cast<const world::Unit*>(o) : nullptr;
}
world::Building* asBuilding(world::GameObject* o) {
    return o && o->kind == world::kBuilding ? static_cast<world::Building*>(o) : nullptr;
}
const world::Building* asBuilding(const world::GameObject* o) {
    return o && o->kind == world::kBuilding ? static_cast<const world::Building*>(o) : nullptr;
}

bool isOwn(const world::GameObject* o) { return o && o->side == localSide(); }
bool isAllied(const world::GameObject* o) { return o && !isOwn(o) && world::sidesAllied(localSide(), o->side); }

bool carriesResources(const world::Unit* unit) { return unit && world::unitKind50EntryValue(*unit) != 0; }

bool hasCaptureFlag(const world::Unit* unit) { return unit && (unit->armyFlags & kCaptureFlag) != 0; }

bool isLocalHero(const world::GameObject* o) {
    const world::Unit* u = asUnit(o);
    return u && u->isHero() && isOwn(u);
}

bool questsOn() { return net::playServices().questItemsOn(); }

// A building of the marked kind (shops heroes visit): the flag of its Building.cfg row.
bool isMarkedBuilding(const world::Building& building) {
    const rules::TypeCode code = building.code();
    const int row = rules::buildingRowIndex(code);
    return code != 0 && rules::buildingCode(row) == code && rules::buildingRowFlag(row) != 0;
}

// A building's construction waits for a builder: its flag set and no builder recorded.
bool awaitingBuilder(const world::Building& building) { return building.underConstruction && !building.builder; }

// The work order a unit is given on an own building (help build, gather, garrison): its kind
// for the modifiers, 0 when none applies.
int16_t workKind(const world::Unit& unit, const world::Building& building, int32_t flags) {
    if (building.underConstruction && carriesResources(&unit)) {
        if (altHeld(flags)) return kActWorkAtFront;
        return shiftHeld(flags) ? kActWorkAtAppend : kActWorkAt;
    }
    if (building.producesResources() && building.garrisonCount < 8 && unit.carrierKind() != 0)
        return byModifier(flags, kActCarryTo, kActCarryToAppend, kActCarryToFront);
    if (building.garrisonCapacity(false) > 0 && building.garrisonCount >= 0 && building.garrisonCount < 4 &&
        world::canBoard(unit))
        return shiftHeld(flags) ? kActEnterAppend : kActEnter;
    return kActNone;
}

// What lies under a screen point for a press: the tile, and the figure unless the hidden map
// hides the tile; under the fog of war an unseen tile shows only enemy buildings and own figures.
struct Pointed {
    int x = 0, y = 0;  // screen
    int tileX = 0, tileY = 0;
    world::Figure* figure = nullptr;
    world::GameObject* object = nullptr;
};

world::Figure* figureAt(int x, int y, uint32_t mask) {
    const world::FigureMap* map = world::figureMap();
    world::Figure* found = nullptr;
    if (!map || map->figuresAtScreenPoint(x, y, mask, &found, 1) != 1) return nullptr;
    return found;
}

Pointed lookUp(int x, int y, bool withFigure = true) {
    Pointed p;
    p.x = x;
    p.y = y;
    if (const view::GameView* view = view::gameView()) {
        int tx = 0, ty = 0;
        view->screenToTile(x, y, tx, ty);
        p.tileX = tx;
        p.tileY = ty;
    }
    if (!withFigure) return p;
    const view::FogMap* fog = view::fogMap();
    if (fog && fog->fogFlagB() && !fog->isTileExplored(p.tileX, p.tileY)) return p;
    if (fog && fog->fogFlagA() && !fog->isCellVisible(p.tileX, p.tileY)) {
        p.figure = figureAt(x, y, kMaskFoggedEnemyBuilding);
        if (!p.figure) p.figure = figureAt(x, y, kMaskOwnFigure);
    } else {
        p.figure = figureAt(x, y, kMaskAnyFigure);
    }
    p.object = p.figure ? p.figure->owner : nullptr;
    return p;
}

void setTile(MapAction& action, const Pointed& p) {
    action.x = static_cast<int16_t>(p.tileX);
    action.y = static_cast<int16_t>(p.tileY);
}

// Fills the action's kind, object and the tile under the pointer.
void fill(MapAction& action, int16_t kind, world::GameObject* object, const Pointed& p) {
    action.kind = kind;
    action.object = object;
    setTile(action, p);
}

void hidePlacementCursor() {
    if (view::GameView* view = view::gameView()) {
        view->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
        view->requestRedraw();
    }
}

// Leaves a pick or placement mode: the pointer rests again and the panel follows the selection.
void leavePointerMode() {
    gameScreen().pointerMode = kPointerNormal;
    gameScreenServices().setPanelModeFromSelection();
}

// --- right-click scheme, press in pointer mode 0 with the right button ---------------------------

// Steps 2.6-2.10 for a first object of the local side: what the click on (or beside) a figure
// orders; allied objects are filled but not run (only the marker shows).
bool orderOnFigure(MapAction& action, const Pointed& p, int32_t flags, world::GameObject* first) {
    world::Unit* firstUnit = asUnit(first);
    world::GameObject* o = p.object;
    if (!o) {
        if (!firstUnit) return false;
        fill(action, moveKind(flags), first, p);
        marker(p.x, p.y, kMarkerMove);
        return runIfPlaced(action);
    }
    if (isOwn(o)) {
        if (!firstUnit) return false;
        fill(action, moveKind(flags), o, p);
        marker(p.x, p.y, kMarkerMove);
        return runIfPlaced(action);
    }
    if (isAllied(o)) {
        fill(action, shiftHeld(flags) ? int16_t{kActGuard} : moveKind(flags), o, p);
        marker(p.x, p.y, shiftHeld(flags) ? kMarkerGuard : kMarkerMove);
        return false;
    }
    world::Building* building = asBuilding(o);
    if (building && building->isQuestSite() && questsOn() && isLocalHero(first)) {
        fill(action, byModifier(flags, kActQuestVisit, kActQuestVisitAppend, kActQuestVisitFront), o, p);
        marker(p.x, p.y, kMarkerWork);
        return true;
    }
    if (building && isMarkedBuilding(*building) && isLocalHero(first)) {
        fill(action, byModifier(flags, kActShopVisit, kActShopVisitAppend, kActShopVisitFront), o, p);
        marker(p.x, p.y, kMarkerWork);
        return true;
    }
    fill(action, attackKind(flags), o, p);
    marker(p.x, p.y, kMarkerAttack);
    return true;
}

// Step 2.3 for an own building with a unit first: the work orders; false when none applies.
bool workOrder(MapAction& action, const Pointed& p, int32_t flags, world::Unit& unit, world::Building& building) {
    const int16_t kind = workKind(unit, building, flags);
    if (kind == kActNone) return false;
    fill(action, kind, &unit, p);
    action.target = &building;
    marker(p.x, p.y, kMarkerWork);
    return true;
}

// Kind 12 for a first building that takes a rally point; a producing own building under the
// pointer gives its own tile.
bool rallyPoint(MapAction& action, const Pointed& p, world::GameObject* first) {
    fill(action, kActRallyPoint, first, p);
    world::Building* under = asBuilding(p.object);
    if (under && isOwn(under) && under->producesResources() && under->figure) {
        action.x = under->figure->tileX;
        action.y = under->figure->tileY;
    }
    marker(p.x, p.y, kMarkerRally);
    return runIfPlaced(action);
}

bool opensBuilding(const world::GameObject* o) {
    const world::Building* b = asBuilding(o);
    return b && isOwn(b) && b->canRecruit() && b->conversionProgress() == 0;
}

// Step 2.4: Ctrl on an own building that takes a rally point, or on an own unit.
bool ctrlPick(MapAction& action, const Pointed& p, int32_t flags) {
    if (!ctrlHeld(flags) || !isOwn(p.object)) return false;
    world::Building* b = asBuilding(p.object);
    if (b && b->takesRallyPoint()) {
        fill(action, kActSelectThenPick, b, p);
    } else if (world::Unit* u = asUnit(p.object)) {
        fill(action, u->isSelected() ? kActPickList : kActSelectThenPick, u, p);
    } else {
        return false;
    }
    marker(p.x, p.y, kMarkerGuard);
    return true;
}

bool rightPressNormal(MapAction& action, const Pointed& p, int32_t flags) {
    world::GameObject* first = firstSelected();
    world::Unit* firstUnit = asUnit(first);
    // 2.1: an own recruiting building opens its window, unless it waits for a builder and the
    // first selected unit could be one.
    if (opensBuilding(p.object)) {
        world::Building& b = *static_cast<world::Building*>(p.object);
        if (!(awaitingBuilder(b) && carriesResources(firstUnit))) {
            fill(action, kActOpenBuilding, &b, p);
            return true;
        }
    }
    if (!first || !isOwn(first)) return false;
    // 2.2
    if (world::Building* fb = asBuilding(first); fb && fb->takesRallyPoint()) return rallyPoint(action, p, first);
    // 2.3
    world::Building* under = asBuilding(p.object);
    if (under && isOwn(under) && firstUnit && workOrder(action, p, flags, *firstUnit, *under)) return true;
    // 2.4
    if (ctrlPick(action, p, flags)) return true;
    // 2.5
    if (world::Unit* u = asUnit(p.object);
        u && isOwn(u) && u->isCreatureType() && hasCaptureFlag(firstUnit)) {
        fill(action, attackKind(flags), u, p);
        marker(p.x, p.y, kMarkerAttack);
        return true;
    }
    // 2.6-2.10
    return orderOnFigure(action, p, flags, first);
}

// --- presses in the pick, placement and spell modes and on the minimap ---------------------------

// The patrol pick: a Shift-click adds a point while fewer than 15 wait, any other click ends the
// route there and the mode with it.
void patrolPick(MapAction& action, int32_t flags, world::GameObject* first, const Pointed& p) {
    GameScreen& gs = gameScreen();
    if (shiftHeld(flags) && gs.patrolCount < kMaxPendingPatrol) {
        fill(action, kActPatrolPoint, first, p);
        gs.keepPointerMode = 1;
    } else {
        fill(action, kActPatrol, first, p);
        gs.pointerMode = kPointerNormal;
    }
}

bool pickModePress(MapAction& action, const Pointed& p, int32_t flags) {
    GameScreen& gs = gameScreen();
    world::GameObject* first = firstSelected();
    if (!first || !isOwn(first)) return false;
    gameScreenServices().setPanelModeFromSelection();
    switch (gs.pointerMode) {
    case kPointerMovePick:
        if (p.figure) return false;
        fill(action, moveKind(flags), first, p);
        marker(p.x, p.y, kMarkerMove);
        return runIfPlaced(action);
    case kPointerAdvancePick:
        if (p.figure)
            fill(action, kActAttack, p.object, p);
        else
            fill(action, advanceKind(flags), first, p);
        marker(p.x, p.y, kMarkerAttack);
        return runIfPlaced(action);
    case kPointerPatrolPick:
        patrolPick(action, flags, first, p);
        marker(p.x, p.y, kMarkerMove);
        return true;
    case kPointerGuardPick:
        if (!p.figure) return false;
        fill(action, kActGuard, p.object, p);
        marker(p.x, p.y, kMarkerGuard);
        return runIfPlaced(action);
    case kPointerRallyPick: return rallyPoint(action, p, first);
    case kPointerProfileTarget:
        if (!p.figure) return false;
        fill(action, kActProfileTarget, p.object, p);
        marker(p.x, p.y, kMarkerGuard);
        return runIfPlaced(action);
    default: return false;
    }
}

// The last case of placement: the mode ends and the cursor goes.
void endPlacement() {
    leavePointerMode();
    hidePlacementCursor();
}

bool inPlacementRange(int x, int y) {
    const view::GameView* view = view::gameView();
    return view && view->overlays().cursor().isInPlacementRange(x, y);
}

bool placementPress(MapAction& action, const Pointed& p, bool leftButton, int32_t flags) {
    GameScreen& gs = gameScreen();
    WallPlan& plan = screenState().wallPlan;
    if (!leftButton && plan.isPlacingWalls()) {
        plan.cancelWallLaying();
        gs.wallLaying = 0;
    }
    if (leftButton && inPlacementRange(p.x, p.y)) {
        if (!shiftHeld(flags) && !altHeld(flags) && isWallLayingCode(gs.pointerParam)) {
            if (plan.startWallLaying(gs.pointerParam, p.tileX, p.tileY)) gs.wallLaying = 1;
            return false;
        }
        fill(action, byModifier(flags, kActPlace, kActPlaceAppend, kActPlaceFront), firstSelected(), p);
        return true;
    }
    endPlacement();
    return false;
}

bool spellPointPress(MapAction& action, const Pointed& p, bool leftButton) {
    GameScreen& gs = gameScreen();
    const view::GameView* view = view::gameView();
    world::MovementGrid* grid = world::movementGrid();
    if (leftButton && view && grid && inPlacementRange(p.x, p.y)) {
        const view::GameViewPlacement placement(*view);
        if (world::canPlaceAt(*grid, placement, gs.pointerParam, p.x, p.y, nullptr, false)) {
            world::ObjectRegistry* r = registry();
            const int side = localSide();
            fill(action, kActCastAtPoint, r && world::ObjectRegistry::validSide(side) ? r->sideHero[side] : nullptr, p);
            return true;
        }
    }
    endPlacement();
    return false;
}

// A press on the panel strip: the minimap's right click orders the local side's units.
bool minimapPress(MapAction& action, int x, int y, bool leftButton, int32_t flags) {
    GameScreen& gs = gameScreen();
    world::GameObject* first = firstSelected();
    if (leftButton || !asUnit(first) || !isOwn(first)) return false;
    int tx = 0, ty = 0;
    if (!gameScreenServices().minimapPointToTile(x, y, tx, ty)) return false;
    Pointed p;
    p.x = x;
    p.y = y;
    p.tileX = tx;
    p.tileY = ty;
    switch (gs.pointerMode) {
    case kPointerNormal:
    case kPointerMovePick:
        fill(action, moveKind(flags), first, p);
        gs.pointerMode = kPointerNormal;
        return runIfPlaced(action);
    case kPointerAdvancePick:
        fill(action, advanceKind(flags), first, p);
        if (!shiftHeld(flags) && !altHeld(flags)) gs.pointerMode = kPointerNormal;
        return runIfPlaced(action);
    case kPointerPatrolPick:
        patrolPick(action, flags, first, p);
        return true;
    default: return false;
    }
}

// The press steps shared by both schemes outside pointer mode 0; `handled` false leaves the
// press to the scheme's own mode-0 rules.
bool sharedPress(MapAction& action, int x, int y, bool leftButton, int32_t flags, bool& handled) {
    GameScreen& gs = gameScreen();
    handled = true;
    if (y >= gs.panelTop) return minimapPress(action, x, y, leftButton, flags);
    const Pointed p = lookUp(x, y);
    switch (gs.pointerMode) {
    case kPointerNormal:
        if (leftButton) {
            screenState().dragBox.armDragBox(x, y);
            return false;
        }
        handled = false;
        return false;
    case kPointerPlacement: return placementPress(action, p, leftButton, flags);
    case kPointerSpellPoint: return spellPointPress(action, p, leftButton);
    case kPointerMovePick:
    case kPointerAdvancePick:
    case kPointerPatrolPick:
    case kPointerGuardPick:
    case kPointerRallyPick:
    case kPointerProfileTarget: return pickModePress(action, p, flags);
    default: return false;
    }
}

// --- drag and release ---------------------------------------------------------------------------

bool dragMove(MapAction& action, int x, int y) {
    ScreenState& state = screenState();
    if (state.wallPlan.isPlacingWalls()) {
        const Pointed p = lookUp(x, y, false);
        state.wallPlan.addWallPoint(p.tileX, p.tileY);
        return false;
    }
    if (!state.dragBox.moveDragBox(x, y)) return false;
    action.kind = kActDragging;
    return true;
}

// The visible view in world pixels.
void viewWorldRect(MapAction& action) {
    const view::GameView* view = view::gameView();
    if (!view) return;
    action.x = static_cast<int16_t>(view->viewX(1));
    action.y = static_cast<int16_t>(view->viewY(1));
    action.x2 = static_cast<int16_t>(view->viewX(1) + view->viewWidthPixels());
    action.y2 = static_cast<int16_t>(view->viewY(1) + view->viewHeightPixels());
}

// A click that selects: every plain selection click remembers its object and restarts the
// double-click count.
void selectClick(MapAction& action, world::GameObject* object) {
    action.kind = kActSelect;
    action.object = object;
    gameScreen().tickCounter = 0;
    gameScreen().lastClickedObject = object;
}

// A click on an own unit: the second within 8 ticks selects its type in the view.
void ownUnitClick(MapAction& action, world::Unit& unit, int32_t flags) {
    GameScreen& gs = gameScreen();
    if (gs.lastClickedObject == &unit && gs.tickCounter < kDoubleClickTicks) {
        action.kind = kActSelectType;
        action.object = &unit;
        viewWorldRect(action);
        gs.doubleClickType = unit.figure ? unit.figure->code : 0;
        gs.tickCounter = kAfterDoubleClick;
        return;
    }
    if (shiftHeld(flags) && asUnit(firstSelected())) {
        action.kind = kActAddToSelection;
        action.object = &unit;
        return;
    }
    selectClick(action, &unit);
}

using ClickRule = bool (*)(MapAction& action, const Pointed& p, int32_t flags, world::Figure* own);

// Release steps 1-4, shared by both schemes; a click (no box) goes to `click` with the own
// figure under the point (or the one own unit in the box).
bool release(MapAction& action, bool leftButton, int x, int y, int32_t flags, ClickRule click) {
    GameScreen& gs = gameScreen();
    ScreenState& state = screenState();
    if (state.wallPlan.isPlacingWalls()) {
        action.kind = kActBuildWall;
        action.object = firstSelected();
        state.wallPlan.handOverWallPlan();
        gs.wallLaying = 0;
        gs.pointerMode = kPointerNormal;
        return true;
    }
    DragBox& box = state.dragBox;
    if (gs.pointerMode != kPointerNormal) {
        if (gs.keepPointerMode)
            gs.keepPointerMode = 0;
        else
            gs.pointerMode = kPointerNormal;
        // A box begun before a key chose the mode would otherwise stay on screen, and stop the
        // edge scroll, until the next press.
        box.cancelDragBox();
        return false;
    }
    if (!box.isDragArmed()) return false;
    box.endDragBox(x, y);
    // A release's flags name the buttons still held: the left one still down means this was
    // the right button's release, which ends the drag and does nothing more.
    if (leftButton) return false;
    const int ax = box.anchorX(), ay = box.anchorY();
    box.cancelDragBox();
    if (std::abs(x - ax) > kClickSlop || std::abs(y - ay) > kClickSlop) {
        const int left = x < ax ? x : ax, top = y < ay ? y : ay;
        const int right = x < ax ? ax : x, bottom = y < ay ? ay : y;
        world::Figure* found[2] = {};
        const world::FigureMap* map = world::figureMap();
        const int n = map ? map->figuresInRect(left, top, right - left, bottom - top, kMaskOwnUnit, found, 2) : 0;
        if (n == 1 && found[0]->owner) {
            Pointed p = lookUp(x, y, false);
            p.figure = found[0];
            p.object = found[0]->owner;
            return click(action, p, flags, found[0]);
        }
        const view::GameView* view = view::gameView();
        const int ox = view ? view->viewX(1) : 0, oy = view ? view->viewY(1) : 0;
        if (shiftHeld(flags) && asUnit(firstSelected()))
            action.kind = ctrlHeld(flags) ? kActAddRectGround : altHeld(flags) ? kActAddRectFlying : kActAddRect;
        else
            action.kind = ctrlHeld(flags)  ? kActSelectRectGround
                          : altHeld(flags) ? kActSelectRectFlying
                                           : kActSelectRect;
        action.x = static_cast<int16_t>(left + ox);
        action.y = static_cast<int16_t>(top + oy);
        action.x2 = static_cast<int16_t>(right + ox);
        action.y2 = static_cast<int16_t>(bottom + oy);
        return true;
    }
    Pointed p = lookUp(x, y, false);
    world::Figure* own = figureAt(x, y, kMaskOwnUnit);
    if (!own) own = figureAt(x, y, kMaskOwnBuilding);
    if (own && own->owner) {
        p.figure = own;
        p.object = own->owner;
        return click(action, p, flags, own);
    }
    p.figure = figureAt(x, y, kMaskOtherFigure);
    p.object = p.figure ? p.figure->owner : nullptr;
    return click(action, p, flags, nullptr);
}

// Release steps 5 and 6 of the right-click scheme.
bool rightClickRelease(MapAction& action, const Pointed& p, int32_t flags, world::Figure* own) {
    if (own) {
        if (world::Unit* u = asUnit(p.object))
            ownUnitClick(action, *u, flags);
        else
            selectClick(action, p.object);
        return true;
    }
    if (p.object) {
        selectClick(action, p.object);
        return true;
    }
    action.kind = kActDeselectAll;
    return true;
}

// The classic scheme's left click without a box: the left button selects and orders.
bool classicRelease(MapAction& action, const Pointed& p, int32_t flags, world::Figure* own) {
    world::GameObject* first = firstSelected();
    const bool localSelection = first && isOwn(first);
    world::Unit* firstUnit = localSelection ? asUnit(first) : nullptr;
    if (own) {
        if (world::Building* b = asBuilding(p.object)) {
            if (firstUnit && workOrder(action, p, flags, *firstUnit, *b)) return true;
            selectClick(action, b);
            return true;
        }
        if (world::Unit* u = asUnit(p.object)) {
            if (u->isCreatureType() && hasCaptureFlag(firstUnit)) {
                fill(action, attackKind(flags), u, p);
                marker(p.x, p.y, kMarkerAttack);
                return true;
            }
            ownUnitClick(action, *u, flags);
            return true;
        }
        selectClick(action, p.object);
        return true;
    }
    if (p.object) {
        if (localSelection) return orderOnFigure(action, p, flags, first);
        selectClick(action, p.object);
        return true;
    }
    if (firstUnit) return orderOnFigure(action, p, flags, first);
    action.kind = kActDeselectAll;
    return true;
}

// The classic scheme's right press in pointer mode 0: open, guard, pick, rally, else deselect.
bool classicRightPress(MapAction& action, int x, int y, int32_t flags) {
    const Pointed p = lookUp(x, y);
    if (opensBuilding(p.object)) {
        fill(action, kActOpenBuilding, p.object, p);
        return true;
    }
    world::GameObject* first = firstSelected();
    if (first && isOwn(first)) {
        if (shiftHeld(flags) && p.object) {
            fill(action, kActGuard, p.object, p);
            marker(p.x, p.y, kMarkerGuard);
            return runIfPlaced(action);
        }
        if (asUnit(first) && p.object && ctrlPick(action, p, flags)) return true;
        if (world::Building* fb = asBuilding(first); fb && fb->takesRallyPoint()) return rallyPoint(action, p, first);
    }
    action.kind = kActDeselectAll;
    return true;
}

// --- cursor shape ---------------------------------------------------------------------------------

bool attackerSelected(world::GameObject* first) {
    if (asUnit(first)) return true;
    const world::Building* b = asBuilding(first);
    return b && b->buildingCanAttack();
}

// A lone ground unit without range cannot strike a flying unit.
bool cannotReach(world::GameObject* first, const world::GameObject* target) {
    world::ObjectRegistry* r = registry();
    const world::Unit* unit = asUnit(first);
    const world::Unit* flyer = asUnit(target);
    if (!unit || !flyer || !r || r->countObjects() != 1) return false;
    const bool targetFlies = (flyer->armyFlags & world::kArmyFlagFlying) != 0;
    const bool unitFlies = (unit->armyFlags & world::kArmyFlagFlying) != 0;
    return targetFlies && !unitFlies && unit->stats.range <= 1;
}

int16_t shapeOverMap(int x, int y) {
    GameScreen& gs = gameScreen();
    switch (gs.pointerMode) {
    case kPointerNormal: break;
    case kPointerMovePick: return kCursorMove;
    case kPointerAdvancePick: return kCursorAttack;
    case kPointerPatrolPick: return kCursorPatrol;
    case kPointerGuardPick:
    case kPointerProfileTarget: return kCursorTarget;
    case kPointerRallyPick: return kCursorRally;
    default: return kCursorArrow;
    }
    if (screenState().dragBox.dragBoxRect(nullptr)) return kCursorArrow;
    world::GameObject* first = firstSelected();
    const Pointed p = lookUp(x, y);
    world::Building* under = asBuilding(p.object);
    if (isLocalHero(first) && under &&
        ((under->isQuestSite() && questsOn()) || isMarkedBuilding(*under)))
        return kCursorVisit;
    if (!first || !isOwn(first)) return kCursorArrow;
    const view::FogMap* fog = view::fogMap();
    if (fog && fog->fogFlagB() && !fog->isTileExplored(p.tileX, p.tileY)) return kCursorArrow;
    world::Unit* firstUnit = asUnit(first);
    if (p.object) {
        if (isAllied(p.object)) return kCursorRally;
        if (!isOwn(p.object)) {
            if (!attackerSelected(first)) return kCursorArrow;
            return cannotReach(first, p.object) ? kCursorRally : kCursorAttack;
        }
        if (firstUnit) {
            if (under && workKind(*firstUnit, *under, 0) != kActNone) return kCursorWork;
            const world::Unit* u = asUnit(p.object);
            if (u && u->isCreatureType() && hasCaptureFlag(firstUnit)) return kCursorWork;
        }
        return kCursorRally;
    }
    return firstUnit ? kCursorMove : kCursorArrow;
}

// The object the information text was last asked for (compared only, never followed): the
// text is released once when the pointer leaves it, not on every tick.
const world::GameObject* g_infoObject = nullptr;

void infoText(world::GameObject* object) {
    if (core::preferences().helpLevel < 2 || (!object && !g_infoObject)) return;
    g_infoObject = object;
    objectInfoText(object);
}

// The object under the pointer for the panel's hover display and the information text.
void showHover(int x, int y) {
    GameScreen& gs = gameScreen();
    const Pointed p = gs.pointerMode == kPointerNormal ? lookUp(x, y) : Pointed{};
    if (p.object && gs.widePanel[0])
        gameScreenServices().setHoverObject(p.object->side, p.object->id);
    else
        gameScreenServices().clearHoverObject();
    infoText(p.object);
}

void clearHover() {
    gameScreenServices().clearHoverObject();
    infoText(nullptr);
}

// A press the scheme's own rules take (the right button in pointer mode 0).
using RightPress = bool (*)(MapAction& action, int x, int y, int32_t flags);

bool rightClickPress(MapAction& action, int x, int y, int32_t flags) {
    return rightPressNormal(action, lookUp(x, y), flags);
}

bool runScheme(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action, RightPress press,
               ClickRule click) {
    action.kind = kActNone;
    switch (eventKind) {
    case kEventPress: {
        bool handled = false;
        const bool run = sharedPress(action, x, y, leftButton, flags, handled);
        if (handled) return run;
        return press(action, x, y, flags);
    }
    case kEventDragMove: return dragMove(action, x, y);
    case kEventClick: return release(action, leftButton, x, y, flags, click);
    default: return false;
    }
}

}  // namespace

void setClickMarkerHook(ClickMarkerHook hook) { g_markerHook = hook; }

bool rightClickScheme(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action, int) {
    return runScheme(eventKind, leftButton, x, y, flags, action, rightClickPress, rightClickRelease);
}

bool classicScheme(int eventKind, bool leftButton, int x, int y, int32_t flags, MapAction& action, int) {
    return runScheme(eventKind, leftButton, x, y, flags, action, classicRightPress, classicRelease);
}

void setPointerMode(uint16_t mode, uint32_t param, int a, int b, int c) {
    GameScreen& gs = gameScreen();
    gs.pointerMode = mode;
    gs.pointerParam = param;
    gs.patrolCount = 0;
    world::GameObject* first = firstSelected();
    if (mode == kPointerPatrolPick) {
        if (world::Unit* u = asUnit(first)) {
            gs.patrolStartX = u->tileX();
            gs.patrolStartY = u->tileY();
        }
        return;
    }
    world::Unit* placer = nullptr;
    if (mode == kPointerPlacement) {
        placer = asUnit(first);
    } else if (mode == kPointerSpellPoint) {
        world::ObjectRegistry* r = registry();
        const int side = localSide();
        if (r && world::ObjectRegistry::validSide(side)) placer = r->sideHero[side];
    }
    view::GameView* view = view::gameView();
    if (!placer || !view) return;
    view::PlacementCursor& cursor = view->overlays().cursor();
    cursor.setPlacementCursor(true, param, 0, 0, placer);
    if (a > 0) cursor.setPlacementRange(a, b, c);
}

int16_t pointerCursorShape(int x, int y, int32_t) {
    if (y >= gameScreen().panelTop || !view::gameView()) return kCursorPanel;
    return shapeOverMap(x, y);
}

bool updatePointerCursor(const InterfaceEvent& event) {
    GameScreen& gs = gameScreen();
    gfx::Display* display = core::appGlobals().display;
    if (display && display->loadingScreenOn()) return true;
    if (!gs.inputEnabled) return false;
    const bool overPanel = event.y >= gs.panelTop;
    int shape = 0;
    switch (event.kind) {
    case kEventTick:
    case kEventMove:
        if (view::GameView* view = view::gameView(); view && view->overlays().popup().setCursor(event)) return true;
        if (!overPanel) {
            shape = pointerCursorShape(event.x, event.y, event.flags);
            showHover(event.x, event.y);
        } else {
            shape = gs.heldButtonOverPanel ? kCursorPanelHeld : kCursorPanel;
            clearHover();
        }
        break;
    case kEventLeftDown:
    case kEventRightDown:
        gs.heldButtonOverPanel = 1;
        if (overPanel) shape = kCursorPanelHeld;
        break;
    case kEventLeftUp:
    case kEventRightUp:
        gs.heldButtonOverPanel = 0;
        if (overPanel) shape = kCursorPanelReleased;
        break;
    default: break;
    }
    if (shape == 0) return false;
    if (display) display->setCursorShape(shape);
    return true;
}

}  // namespace ui
