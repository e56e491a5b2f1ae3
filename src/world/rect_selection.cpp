// Selection by a rectangle and the selection's speaker.
#include "world/rect_selection.h"

#include <algorithm>

#include "world/building_services.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"

namespace world {

namespace {

// Corners in world pixels, the unit of the figures' screen boxes.
struct WorldBox {
    int x0, y0, x1, y1;
};

// Makes width and height non-negative while covering the same area: x 50 with width -20 becomes x
// 30 with width 20.
FigureRect normalised(FigureRect rect) {
    if (rect.width < 0) {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

// Shifts a view rectangle by the view's origin: x 10 in a view that starts at world pixel 300
// gives x0 310. Without a view the origin counts as (0, 0).
WorldBox worldBox(const FigureRect& rect) {
    const FigureServices& services = figureServices();
    const FigureRect origin = services.viewExists() ? services.viewPixels() : FigureRect{};
    return {rect.x + origin.x, rect.y + origin.y, rect.x + origin.x + rect.width, rect.y + origin.y + rect.height};
}

// An invalid side becomes -1, which selectOwnWhere takes as an empty object list.
int localSide() {
    const int side = figureServices().localSide();
    return ObjectRegistry::validSide(side) ? side : -1;
}

int selectionWeight(const Unit& unit) { return std::max<int>(1, unit.size); }

// The living, seen figures a rectangle selection falls back on when it took nothing of its own:
// units first, then the other kinds that can be shown alone.
constexpr uint32_t kFallbackFilters[] = {
    kQueryArmy | kQueryAllSides | kQueryAlive | kQueryRectEverSeen,
    kQueryBuilding | kQueryFeature | kQueryItem | kQueryAllSides | kQueryAlive | kQueryRectEverSeen,
};

// A mode other than the two named ones, kRectAnyUnits included, gets no flying or ground
// restriction.
uint32_t addFilter(int mode) {
    constexpr uint32_t own = kQueryArmy | kQueryOwn | kQueryAlive;
    switch (mode) {
    case kRectFlyingUnits: return own | kQueryFlying;
    case kRectGroundUnits: return own | kQueryGround;
    default: return own;
    }
}

// Sound and panel mode after the selection was rebuilt; with nothing taken, the figure under
// the rectangle is selected alone when there is one (lookUp).
void finishSelection(ObjectRegistry& registry, const FigureRect& rect, bool lookUp) {
    UnitServices& play = unitServices();
    const int count = registry.countObjects();
    if (count > 0) {
        playSelectionSound(registry);
        play.setSelectionPanel(count == 1 ? kPanelModeOne : kPanelModeSeveral);
        return;
    }
    // The filters are tried in turn and the first usable figure ends the search, so a unit wins
    // over a building in the same rectangle. The panel is not set here after selectAlone.
    if (lookUp) {
        if (const FigureMap* map = figureMap()) {
            for (uint32_t filter : kFallbackFilters) {
                Figure* found = nullptr;
                // The figure map is queried in view pixels, so the rectangle goes in as it came,
                // without worldBox.
                if (map->figuresInRect(rect.x, rect.y, rect.width, rect.height, filter, &found, 1) != 1) continue;
                if (!found || !found->owner) continue;
                found->owner->selectAlone(true);
                return;
            }
        }
    }
    play.setSelectionPanel(kPanelModeNone);
}

// Offers the local side's objects that stand in no other and pass `accept` to the rectangle, in
// list order, while the selection's running size (a unit's size, at least 1) stays within 32.
template <typename Accept>
void selectOwnWhere(ObjectRegistry& registry, const FigureRect& rect, Accept accept) {
    // The running size starts at 0 and takes no account of objects already selected, so callers
    // clear the selection first.
    const int side = localSide();
    const WorldBox box = worldBox(rect);
    int taken = 0;
    for (GameObject* o = side < 0 ? nullptr : registry.sideList(side); o && taken < kSelectionLimit;
         o = o->sideNext) {
        if (o->inside || !accept(*o)) continue;
        const int weight = o->kind == kUnit ? selectionWeight(static_cast<const Unit&>(*o)) : 1;
        // Too large a unit is passed over without ending the loop: at 30 taken, a unit of size 4
        // is skipped, and a later one of size 2 still fits and fills the limit.
        if (taken + weight > kSelectionLimit) continue;
        // The size grows when the object reports that it was taken, so one outside the box uses up
        // no room.
        if (o->selectInRect(box.x0, box.y0, box.x1, box.y1)) taken += weight;
    }
}

}  // namespace

// The comparison is strict, so among equals the one met first along selNext stays: importances 3,
// 5, 5 give the second. If the first object is a unit, best cannot end up null.
GameObject* selectionSpeaker(const ObjectRegistry& registry) {
    GameObject* first = registry.firstObject();
    if (!first || first->kind != kUnit) return first;
    Unit* best = nullptr;
    for (GameObject* o = first; o; o = o->selNext) {
        if (o->kind != kUnit) continue;
        Unit* unit = static_cast<Unit*>(o);
        if (!best || unit->importance > best->importance) best = unit;
    }
    return best;
}

// A unit speaks through its figure and stays silent without one; other kinds go through the
// building services.
void playSelectionSound(const ObjectRegistry& registry) {
    GameObject* speaker = selectionSpeaker(registry);
    if (!speaker) return;
    if (speaker->kind == kUnit) {
        if (UnitFigure* body = static_cast<Unit*>(speaker)->unitFigure()) body->requestSound(kSoundSelection, 1);
        return;
    }
    buildingServices().objectSound(*speaker, kSoundSelection, 1);
}

void selectOwnInRect(ObjectRegistry& registry, FigureRect rect, int mode) {
    rect = normalised(rect);
    registry.deselectAll();
    selectOwnWhere(registry, rect, [mode](const GameObject& o) {
        if (o.hitPoints() <= 0) return false;
        if (o.kind != kUnit) return true;
        // The mode sorts units alone. Other kinds returned true above, so a building is accepted
        // in the flying and ground modes too.
        const bool flying = (static_cast<const Unit&>(o).armyFlags & kArmyFlagFlying) != 0;
        return !((mode == kRectGroundUnits && flying) || (mode == kRectFlyingUnits && !flying));
    });
    finishSelection(registry, rect, true);
}

// Unlike the two replacing selections, this does not go through finishSelection once something is
// selected, so it requests no sound and sets no panel mode itself. The rectangle is normalised a
// second time when it is handed to selectOwnInRect, which changes nothing.
void addInRect(ObjectRegistry& registry, FigureRect rect, int mode) {
    rect = normalised(rect);
    if (!registry.firstObject()) {
        selectOwnInRect(registry, rect, mode);
        return;
    }
    if (registry.selectionSize() >= kSelectionLimit) return;
    const FigureMap* map = figureMap();
    if (!map) return;
    Figure* found[kSelectionLimit] = {};
    const int count =
        map->figuresInRect(rect.x, rect.y, rect.width, rect.height, addFilter(mode), found, kSelectionLimit);
    // The selection's size is read again before each figure, because every toggle may have raised
    // it.
    for (int i = 0; i < count && i < kSelectionLimit && registry.selectionSize() < kSelectionLimit; ++i) {
        GameObject* owner = found[i] ? found[i]->owner : nullptr;
        // Objects already selected are left out, since the call is a toggle and this function is
        // meant to add.
        if (owner && !owner->selected) owner->toggleSelect(false);
    }
}

// Matches the code of the unit's figure, so a unit without a figure is passed over. The lookup
// under the rectangle is turned off: with no match the selection stays empty and the panel goes to
// kPanelModeNone.
void selectTypeInRect(ObjectRegistry& registry, FigureRect rect, rules::TypeCode code) {
    rect = normalised(rect);
    registry.deselectAll();
    selectOwnWhere(registry, rect,
                   [code](const GameObject& o) { return o.kind == kUnit && o.figure && o.figure->code == code; });
    finishSelection(registry, rect, false);
}

}  // namespace world
