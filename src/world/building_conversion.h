#pragma once
// The conversion helpers beyond the Building's own operations: the radius and time by the
// converting side, and the targets a converting building finds (the warning 541 lists them on
// every machine the same way).
#include <cstdint>

namespace world {

class Building;
class BuildingServices;

// 32 tiles and 120 s for a computer player's building, 28 and 150 for a human player's.
void conversionParameters(BuildingServices& services, int side, int& radius, int& seconds);
// Up to `max` convertible enemy or neutral buildings around the building's tile (their ids).
int conversionTargets(const Building& building, int32_t* ids, int max);
// The conversion sound may play again at once.
void resetConversionSoundForTest();

}  // namespace world
