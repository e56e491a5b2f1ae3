#pragma once
// A unit: the game object of kind 0, every soldier, creature and hero on the map.
//
// Interim: the unit core is not built yet; a unit holds its order queue, the size value the
// selection measures it by, and the id rule of its initialisation.
#include <cstdint>

#include "world/game_object.h"
#include "world/record_list.h"

namespace world {

class Unit : public GameObject {
public:
    explicit Unit(WorldState& world) : GameObject(world) {}

    // Id -1 takes the side's next free id, -2 makes an unregistered unit (id -1), any other id
    // must lie in 0-13999. False when no id can be had; the unit is then not in play.
    bool init(int16_t side, Figure* figure, int32_t id);
    void release() override;

    RecordList orders;
    int16_t size = 1;  // selection size value of the unit's statistics (1, 2 or 4)
};

}  // namespace world
