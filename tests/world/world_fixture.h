/*
 * Gives each derived test its own world and short helpers that spawn a unit, building or feature
 * already tied to its figure. A helper spawns the figure first, hands it to the pool with the
 * object, then points the figure back at its owner.
 */
#pragma once
// A fresh world for each test, made current, with the interim neighbour answers reset.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "gfx/frame_rate.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace testsupport {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        world::setCurrentWorld(world_.get());
    }
    void TearDown() override {
        // The test framework destroys the fixture, and world_ with it, only after TearDown, so the
        // current world is cleared while the object still exists.
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        gfx::setSlownessCounter(0);
    }

    world::ObjectPool& pool() { return *world_->objectPool(); }
    world::ObjectRegistry& registry() { return world_->registry(); }
    world::MovementGrid& grid() { return world_->grid(); }

    // A unit with its figure on a side; id as for spawnUnit.
    world::Unit* unit(int16_t side, int32_t id = -1, int16_t size = 1) {
        world::Unit* u = pool().spawnUnit(side, pool().spawnArmyFigure(), id);
        // A failed spawn skips the linking and reaches the test as null.
        if (u) {
            u->size = size;
            u->figure->owner = u;
        }
        return u;
    }
    world::Building* building(int16_t side, int32_t id = -1) {
        world::Building* b = pool().spawnBuilding(side, pool().spawnBuildingFigure(), id);
        if (b) b->figure->owner = b;
        return b;
    }
    world::Feature* feature(int16_t side) {
        world::Feature* f = pool().spawnFeature(side, pool().spawnFeatureFigure());
        if (f) f->figure->owner = f;
        return f;
    }

    std::unique_ptr<world::WorldState> world_ = std::make_unique<world::WorldState>();
};

}  // namespace testsupport
