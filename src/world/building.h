#pragma once
// A building: the game object of kind 1.
//
// Interim: the building object is not built yet; a building holds its production queue and the
// id rule of its initialisation.
#include <cstdint>

#include "world/game_object.h"
#include "world/record_list.h"

namespace world {

class Building : public GameObject {
public:
    explicit Building(WorldState& world) : GameObject(world) {}

    // Ids as for units (-1 next free, -2 unregistered); false when no id can be had.
    bool init(int16_t side, Figure* figure, int32_t id);
    void release() override;

    RecordList production;
};

}  // namespace world
