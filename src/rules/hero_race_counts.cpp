// The hero's counts per race.
#include "rules/hero_race_counts.h"

#include <algorithm>

#include "rules/hero_revision.h"

namespace rules {

namespace {
// The smaller of the two limits applies, so a race that passes is also a valid index into the
// array of heroRaceWins, whatever the revision's race count.
bool countedRace(int race) { return race >= 0 && race < std::min(kHeroRaceCounts, heroRevision().races); }
}  // namespace

std::array<int32_t, kHeroRaceCounts>& heroRaceWins() {
    static std::array<int32_t, kHeroRaceCounts> wins{};
    return wins;
}

int heroRaceGames(const HeroRecord& hero, int race) {
    return countedRace(race) ? static_cast<uint16_t>(hero.i16(kHeroRaceGamesOffset + 2 * race)) : 0;
}

void countHeroRaceGame(HeroRecord& hero, int race) {
    if (!countedRace(race)) return;
    const int offset = kHeroRaceGamesOffset + 2 * race;
    // Adding in uint16_t lets the count pass 32767; 65535 wraps to 0.
    hero.put16(offset, static_cast<int16_t>(static_cast<uint16_t>(hero.i16(offset)) + 1));
}

}  // namespace rules
