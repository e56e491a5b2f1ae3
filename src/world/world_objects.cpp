// Initialisation of the four kinds of game object.
#include <algorithm>
#include <iterator>

#include "world/building.h"
#include "world/feature.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

// Resets an object with the id rule of units and buildings and registers it unless a saved game
// is being loaded (the loader registers what it reads).
bool resetRegistered(GameObject& object, int16_t side, Figure* figure, int32_t id) {
    ObjectRegistry& registry = object.world().registry();
    if (id == -1) {
        id = registry.nextFreeId(side);
        if (id < 0) return false;
    } else if (id == -2) {
        id = -1;
    } else if (!ObjectRegistry::validId(id)) {
        return false;
    }
    object.reset(side, figure, id == -1 ? -2 : id);
    object.id = id;
    if (id >= 0 && !isLoadingSave()) registry.registerId(object);
    return true;
}

}  // namespace

bool Unit::init(int16_t newSide, Figure* newFigure, int32_t newId) {
    if (!resetRegistered(*this, newSide, newFigure, newId)) return false;
    kind = kUnit;
    orders.clearRecordList();
    clearTimedEffects(timedEffects);
    return true;
}

bool Building::init(int16_t newSide, Figure* newFigure, int32_t newId) {
    if (!resetRegistered(*this, newSide, newFigure, newId)) return false;
    kind = kBuilding;
    resetBuilding();
    return true;
}

bool Feature::init(int16_t newSide, Figure* newFigure) {
    reset(newSide, newFigure, -1);
    kind = kFeature;
    const rules::TypeCode code = newFigure ? newFigure->code : 0;
    featureRow = static_cast<int16_t>(featureTypeRow(code));
    featureClass = featureClassOfCode(code);
    return true;
}

bool Item::init(const MapItemRecord& newRecord, Figure* newFigure, int32_t newId) {
    reset(kNeutralSide, newFigure, newId);
    record = newRecord;
    kind = kItem;
    return true;
}

}  // namespace world
