// Interim local hero values for the sprite preload.
#include "rules/hero_sprite_source.h"

namespace rules {

namespace {
int raceSetting = -1;
int levels[10] = {};
}  // namespace

int localHeroRaceSetting() { return raceSetting; }
int localHeroSchoolLevel(int school) { return school >= 1 && school <= 10 ? levels[school - 1] : 0; }
// A spell of a school is learned when its rank is below the school level's units digit, or the
// level has passed that tens.
bool localHeroKnowsSpell(int school, int index) {
    const int level = localHeroSchoolLevel(school);
    return level > 0 && (level >= 10 || index < level);
}
void setLocalHeroSprites(int setting, const int schoolLevels[10]) {
    raceSetting = setting;
    for (int i = 0; i < 10; ++i) levels[i] = schoolLevels ? schoolLevels[i] : 0;
}

}  // namespace rules
