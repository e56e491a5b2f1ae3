/*
 * Builds, resets and destroys the world of one game and keeps the pointer to the current one. The
 * object pool is made on first request, and both a new game and destruction drop the guard targets
 * before they empty the registry. The free functions at the end go through the current pointer and
 * give null without a world.
 */
#include "world/world_state.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/program_heap.h"
#include "world/map_orders.h"
#include "world/object_pool.h"

namespace world {

namespace {
WorldState* current = nullptr;
}

WorldState::WorldState() : registry_(*this), grid_(registry_) {}

WorldState::~WorldState() { destroyObjectPool(); }

ObjectPool* WorldState::objectPool() {
    if (!pool_) pool_ = core::newObject<ObjectPool>(*this);
    return pool_;
}

void WorldState::startNewGame() {
    clearGuardTargets(*this);
    // Objects exist only once the pool is made, so without one there is nothing to return to it.
    if (pool_) registry_.clearObjectRegistry();
    registry_.initObjectRegistry();
    markers_.clearMarkerGroups();
    pending_.clear();
    items_.clear();
    localId_ = kIdCount;
    setManaRegen(kFullManaRegen, 0);
    std::fill(std::begin(sightBonus_), std::end(sightBonus_), int16_t{0});
}

int WorldState::sideSightBonus(int side) const {
    return ObjectRegistry::validSide(side) ? sightBonus_[side] : 0;
}

// A bonus of 32760 raised by 10 ends at 32767.
void WorldState::raiseSideSightBonus(int side, int tiles) {
    if (!ObjectRegistry::validSide(side) || tiles <= 0) return;
    // Saturates: a wrap past the top would turn the bonus into a loss of sight.
    sightBonus_[side] = static_cast<int16_t>(std::min(int{sightBonus_[side]} + tiles, int{INT16_MAX}));
}

void WorldState::destroyObjectPool() {
    if (!pool_) return;
    clearGuardTargets(*this);
    // The registry and the grid let go of their objects while the pool that holds them still
    // exists.
    registry_.clearObjectRegistry();
    grid_.clearGridObjects();
    core::deleteObject(pool_);
    pool_ = nullptr;
}

WorldState* currentWorld() { return current; }

WorldState* createWorldState() {
    WorldState* world = core::newObject<WorldState>();
    // A failed allocation leaves the previous current world in place.
    if (world) current = world;
    return world;
}

void freeWorldState() {
    core::deleteObject(current);
    current = nullptr;
}

void setCurrentWorld(WorldState* world) { current = world; }

ObjectPool* objectPool() { return current ? current->objectPool() : nullptr; }
ObjectRegistry* objectRegistry() { return current ? &current->registry() : nullptr; }
MovementGrid* movementGrid() { return current ? &current->grid() : nullptr; }

}  // namespace world
