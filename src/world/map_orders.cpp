// Unit queries and the escort order of the map actions.
#include "world/map_orders.h"

#include <vector>

#include "rules/type_records.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kWorkValueKind = 50;

// One escort: the world and unit it belongs to, when that unit's id was registered, and whom it
// escorts.
struct GuardEntry {
    const WorldState* world = nullptr;
    int32_t unitId = -1;
    uint32_t registeredAt = 0;
    int32_t targetId = -1;
};

// The list is created on first use and shared by every world, so an entry is told apart by its
// world pointer as well as its unit id.
std::vector<GuardEntry>& guards() {
    static std::vector<GuardEntry> list;
    return list;
}

// The pointer leads into the vector and holds only until an entry is added or erased, so use it at
// once and do not keep it.
GuardEntry* findGuard(const Unit& unit) {
    for (GuardEntry& entry : guards())
        if (entry.world == &unit.world() && entry.unitId == unit.id) return &entry;
    return nullptr;
}

}  // namespace

int unitKind50EntryValue(const Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    if (!type) return 0;
    for (const rules::EffectRecord& e : type->innate)
        if (e.kind == kWorkValueKind) return e.strength;
    return 0;
}

bool canBoard(const Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    if (type && type->footprint.width > 1) return false;
    if (unit.size > 1 || (unit.armyFlags & kArmyFlagFlying)) return false;
    if (unit.carriedCount > 0 && !unit.isHero()) return false;
    return !(unit.figure && oneOf(unit.figure->code, {"AAEY", "ACSH", "ACCO"}));
}

bool setGuardTarget(Unit& unit, int32_t targetId) {
    // Both ids are checked before the registry is asked for a registration time. A refusal changes
    // nothing, so an earlier escort of the unit stays in force.
    if (targetId == unit.id || !ObjectRegistry::validId(targetId) || !ObjectRegistry::validId(unit.id)) return false;
    const uint32_t registeredAt = unit.world().registry().registrationTime(unit.id);
    GuardEntry* entry = findGuard(unit);
    // Overwriting the unit's old entry keeps one entry per world and id, which is why findGuard
    // can stop at its first match.
    if (!entry) entry = &guards().emplace_back();
    *entry = {&unit.world(), unit.id, registeredAt, targetId};
    unitServices().setUnitProfile(unit, kGuardProfile, targetId);
    return true;
}

int32_t guardTarget(const Unit& unit) {
    const GuardEntry* entry = findGuard(unit);
    // An entry can outlive its unit. If id 40 was registered at 1000 when the guard was set and
    // again at 5000, the times differ and the new unit gets -1; the old entry stays until
    // setGuardTarget overwrites it or the world is cleared.
    if (!entry || entry->registeredAt != unit.world().registry().registrationTime(unit.id)) return -1;
    return entry->targetId;
}

void clearGuardTargets(const WorldState& world) {
    std::erase_if(guards(), [&](const GuardEntry& entry) { return entry.world == &world; });
}

}  // namespace world
