#pragma once
// A unit's blow as its figure lands it (`Unit::shoot`, unit_shooting.cpp), the critical effect a
// missile carries, and the conversion values: how long and how far a unit converts enemy
// buildings.
#include <cstdint>
#include <functional>

#include "rules/type_code.h"

namespace world {

class Unit;

struct CriticalEffect {
    uint8_t kind = 0;
    uint8_t value = 0;
};

// The critical effect of a unit's missile: shooter codes "ATOX", "AHSX" and "AOXX" always give
// kind 3; otherwise a die of 100 below 5 gives the effect of the damage kind (a flaming shot,
// kind 11, rolls a second time when the first fails). `roll` answers one die of 100.
CriticalEffect missileCriticalEffect(rules::TypeCode shooter, int damageKind, int damage,
                                     const std::function<int()>& roll);

// What the conversion values are computed from.
struct ConversionInputs {
    rules::TypeCode code = 0;
    bool hero = false;
    bool converting = false;   // an ordinary unit's ability to convert
    bool heroAlive = false;    // the side has a living hero unit
    int heroLevel = 0;         // that hero's conversion level
    int heroSight = 0;         // and its sight range
    bool holdsPhoc = false;    // research "PHOC" of the side
    bool holdsPbro = false;    // research "PBRO" of the side
    bool tutorial = false;
    bool modifierActive = false;  // the side's conversion modifier
    int modifierValue = 0;
};
// Whether a unit with these inputs converts; time (seconds) and radius (tiles) start at 45 and 4
// and keep those values when the answer is false.
bool conversionParamsFor(const ConversionInputs& in, int& time, int& radius);
bool unitConversionParams(const Unit& unit, int& time, int& radius);
// Heroes: the side's hero level / 2 with the side's bonuses of kinds 4 and 8 and the timed effect
// of kind 4; other units 5 when they convert, else 0.
int conversionLevel(const Unit& unit);

}  // namespace world
