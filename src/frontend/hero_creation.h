#pragma once
// Interim: until the hero screens are built, a new hero's race and class defaults come from a
// replaceable source whose default adds nothing, and the voice set of every race is "AVHX".
//
// Blank hero records and their race and class defaults, as the hero screens make them.
#include <cstdint>

namespace rules {
struct HeroRecord;
}

namespace frontend {

// A blank record: zeros, the eight spell hotkeys -1, the first 32-bit value 2, the byte after
// the hotkeys 4 and four random key bytes 1-255, then the race and class defaults.
void clearHeroRecord(rules::HeroRecord& record);
// Applies the starting attributes and skill slots of the record's race and class.
void initNewHero(rules::HeroRecord& record);
void setHeroRace(int16_t race, rules::HeroRecord& record);
void setHeroClass(int16_t heroClass, rules::HeroRecord& record);
uint32_t raceVoiceSetCode(int16_t race);

using HeroDefaultsSource = void (*)(rules::HeroRecord& record);
// Installs the source of the race and class defaults (null: none).
void setHeroDefaultsSource(HeroDefaultsSource source);

}  // namespace frontend
