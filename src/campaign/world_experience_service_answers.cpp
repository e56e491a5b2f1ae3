// The experience services' answers that reach above the world: sounds placed on the map and the
// side statistics.
#include "world/experience.h"

#include "audio/world_sounds.h"
#include "campaign/trigger_statistics.h"

namespace world {

void ExperienceServices::playSoundAt(const char* fileName, int x, int y) {
    audio::playSoundAtPosition(fileName, x, y);
}

void ExperienceServices::countUnitStatistic(int typeIndex, int kind, int side, int otherSide, bool victimIsHero) {
    campaign::countUnitStatistic(typeIndex, kind, side, otherSide, victimIsHero);
}

void ExperienceServices::countSideRecordEvent(int side, int event) { campaign::countSideRecordEvent(side, event); }

}  // namespace world
