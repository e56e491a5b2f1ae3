#pragma once
// What the sprite preload asks of the local hero: its race setting, its level in each spell
// school and whether it has learned a spell.
//
// Interim: until the hero records are built, a test sets these values; by default there is no
// race setting (-1) and no school level.
namespace rules {

int localHeroRaceSetting();
int localHeroSchoolLevel(int school);             // schools 1-10
bool localHeroKnowsSpell(int school, int index);  // index in the school's spell order
void setLocalHeroSprites(int raceSetting, const int schoolLevels[10]);

}  // namespace rules
