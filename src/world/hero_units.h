#pragma once
// Interim: until the world's units are built, a side's hero unit is this small record, placed
// by whoever sets up a battle (and by tests), with the values the hero rules read and write.
//
// A side's hero unit as the hero rules see it.
#include <cstdint>

namespace world {

struct HeroUnitState {
    int32_t hitPoints = 0;
    // The hero's statistics as the side's hero record derives them.
    bool heroFlag = false;
    int32_t experience = 0;
    int16_t level = 0;
    int16_t armour = 0;
    int16_t damage = 0;
    int16_t damageKind = 0;
    int16_t range = 0;
    int16_t resistantKind = 0;
    int16_t vulnerableKind = 0;
    int16_t combat = 0;
    int16_t maxHitPoints = 0;
    int16_t resistance = 0;
    int16_t speed = 0;
    int16_t fifthValue = 0;
};

// The side's hero unit, or null when the side (0-6) has none.
HeroUnitState* sideHeroUnit(int side);
// Gives the side a hero unit (cleared) and returns it; null for a side outside 0-6.
HeroUnitState* placeHeroUnit(int side);
void removeHeroUnits();

}  // namespace world
