#pragma once
// What the path finder asks of the unit it moves.
//
// Interim: until the unit core, its orders and its figure exist, the owner of a path finder
// answers these questions through this interface; tests and the benchmark supply their own.
#include <cstdint>

#include "world/movement_grid.h"

namespace rules {
struct ArmyType;
}

namespace world {

class GameObject;

class PathMover {
public:
    virtual ~PathMover() = default;
    virtual GameObject& object() = 0;
    virtual const rules::ArmyType* type() const = 0;
    // The tile of the unit's figure.
    virtual PackedTile currentTile() const = 0;
    virtual int attackRange() const { return 0; }
    virtual bool isCreatureType() const { return false; }
    // The unit's side is played by the computer (its floods are threat-weighted).
    virtual bool computerControlled() const { return false; }
    virtual void requestObjectSound(int /*event*/, int /*value*/) {}
    // Whether this unit stands in the way of a unit of `side` (an allied unit walking a path
    // does not).
    virtual bool blocksFor(int /*side*/) const { return true; }
};

// The mover behind a unit object, when the unit has one (null otherwise).
PathMover* moverOf(const GameObject& object);
void setMoverOf(const GameObject& object, PathMover* mover);

}  // namespace world
