#pragma once
// The hero of a side that the computer plays: level from the human heroes (or the set-up, the
// campaign or the tournament options), race and class from the set-up, hero type and name by
// race, and attribute points, skill levels, pack treasure and worn items shared out at random.
#include "rules/hero_record.h"

#include <cstdint>

namespace rules {

HeroRecord buildComputerHero(int side);

// The hero type of a race for a roll r of 1 to 3 (the earlier revision always uses r = 1), and
// the naming set of the race.
uint32_t computerHeroType(int race, int r);
int computerHeroNamingSet(int race);

}  // namespace rules
