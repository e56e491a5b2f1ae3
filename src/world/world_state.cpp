#include "world/world_state.h"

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
    if (pool_) registry_.clearObjectRegistry();
    registry_.initObjectRegistry();
    markers_.clearMarkerGroups();
    pending_.clear();
    items_.clear();
    localId_ = kIdCount;
    setManaRegen(kFullManaRegen, 0);
}

void WorldState::destroyObjectPool() {
    if (!pool_) return;
    clearGuardTargets(*this);
    registry_.clearObjectRegistry();
    grid_.clearGridObjects();
    core::deleteObject(pool_);
    pool_ = nullptr;
}

WorldState* currentWorld() { return current; }

WorldState* createWorldState() {
    WorldState* world = core::newObject<WorldState>();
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
