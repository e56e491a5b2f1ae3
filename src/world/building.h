#pragma once
// A building: the game object of kind 1.
//
// Interim: the building object is not built yet; a building holds its production queue, the
// id rule of its initialisation, its hit points, garrison and construction state.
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
    int16_t hp = 0;
    // Units inside: the garrison (at most 4), or the carriers working a resource building (at
    // most 8); -1 for a building that takes a rally point but has no garrison capacity.
    int16_t garrisonCount = 0;
    int16_t garrison[4] = {};
    // Construction: the unit building it, the time span and the percent done, and the stage the
    // figure shows.
    uint8_t underConstruction = 0;
    int16_t constructionPercent = 0;
    uint8_t constructionStage = 0;
    GameObject* builder = nullptr;
    int32_t constructionStart = 0;
    int32_t constructionEnd = 0;

    int16_t hitPoints() const override { return hp; }
};

}  // namespace world
