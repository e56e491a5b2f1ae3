// Interim hero units: one optional record per side.
#include "world/hero_units.h"

namespace world {

namespace {
// Holds one record and a presence flag per side in a single static table, which a side enters by
// being placed and leaves when the whole table is cleared.
struct Slots {
    bool present[7] = {};
    HeroUnitState units[7];
};
Slots& slots() {
    static Slots table;
    return table;
}
}  // namespace

HeroUnitState* sideHeroUnit(int side) {
    if (side < 0 || side > 6 || !slots().present[side]) return nullptr;
    return &slots().units[side];
}

HeroUnitState* placeHeroUnit(int side) {
    if (side < 0 || side > 6) return nullptr;
    slots().present[side] = true;
    slots().units[side] = HeroUnitState{};
    return &slots().units[side];
}

// Overwrites the table in place, so pointers handed out earlier still point at the records but
// read default values.
void removeHeroUnits() { slots() = Slots{}; }

}  // namespace world
