#pragma once
// Where a cast goes: the target fields of the cast command, kept in the caster unit while its cast
// order waits and handed to the spell when the order is carried out (and to the spells of the
// hero's worn items).
#include <cstdint>

namespace world {

struct SpellTarget {
    int16_t targetMode = -1;     // the target mode of the cast (7-14), or -1
    int16_t targetModeSide = 0;  // the caster's side for some modes
    int32_t targetObject = 0;    // per mode: a reserved object id, a building code or a weather choice
    int16_t tileX = 0;
    int16_t tileY = 0;
    int32_t choice = 0;          // per mode: the option chosen 0-3, or a reserved building id

    bool operator==(const SpellTarget&) const = default;
};

}  // namespace world
