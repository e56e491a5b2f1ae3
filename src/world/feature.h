#pragma once
// Features (kind 2: trees, rocks, decorations with logic) and items lying on the map (kind 3).
//
// Interim: their type rows, classes and footprints are not built yet; both can be selected
// alone and carry the common object state.
#include <cstdint>

#include "world/game_object.h"

namespace world {

class Feature : public GameObject {
public:
    explicit Feature(WorldState& world) : GameObject(world) {}
    // A feature takes a local id from 14000 upward.
    bool init(int16_t side, Figure* figure);
    bool selectAlone(bool) override { return selectOnlyThis(); }
    bool deselect() override { return leaveSelection(); }
};

class Item : public GameObject {
public:
    explicit Item(WorldState& world) : GameObject(world) {}
    // An item always belongs to the neutral side.
    bool init(Figure* figure, int32_t id);

    // What a passing hero reads before picking the item up; the item rules fill them in. An
    // item that is taken, reserved or used up (count 0) cannot be picked up; kinds 14-17 are the
    // resource power-ups.
    uint8_t taken = 0;
    uint8_t reserved = 0;
    int16_t count = 1;
    int16_t itemKind = 0;
    bool selectAlone(bool) override { return selectOnlyThis(); }
    bool deselect() override { return leaveSelection(); }
};

}  // namespace world
