#pragma once
// Writes hero files and hero archives: each hero as the entry "<name>.hro" holding its record,
// and the name index "data.dat"; and the demo items, mercenaries, naming sets and heroes.
#include "rules/hero_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A ready-made hero of the current revision: version 2, hotkeys unset, level 1.
rules::HeroRecord readyMadeHero(const char* name, int16_t race, int16_t heroClass, uint32_t key,
                                const int32_t (&attributes)[4]);
// The name index bytes listing the entry names.
std::vector<uint8_t> heroNameIndexBytes(const std::vector<std::string>& entryNames);
// Writes a hero archive holding each hero (coded and verified, as the game stores them) and
// the name index.
bool writeHeroArchive(const std::string& path, const std::vector<rules::HeroRecord>& heroes);

// The demo's first hero has reached level 2 without spending the points it gained: its level-up
// waits (the pending byte set), so the demo game opens the level-up windows from the portrait.
// Once they are spent it lacks a few experience of level 3: each kill of a unit by its side's
// army earns the hero one.
// The first demo hero, who starts with a level-up to spend.
constexpr const char* kDemoHeroName = "Aldric";
constexpr int kDemoHeroLevel = 2;
// The demo hero's spell schools and their levels, in skill slots 3-5 (skill codes 10 + school).
constexpr int kDemoHeroSpellSchoolCount = 3;
constexpr int kDemoHeroSpellSchools[kDemoHeroSpellSchoolCount][2] = {{2, 3}, {4, 12}, {7, 5}};
constexpr int kDemoHeroAttributePoints = 3;
constexpr int kDemoHeroSkillPoints = 2;
constexpr int kDemoHeroKillsToLevel = 3;
// That hero's record: the installation's copy and the one the demo save plays.
rules::HeroRecord demoHero();

// The demo's veteran: a hero of level 12 whose fourth attribute opens three retinue places, with
// members in places 0 and 1 and one in place 4 (beyond the places open, emptied when the retinue
// screen opens), a retinue name and two units in the hall of the fallen.
constexpr const char* kDemoVeteranName = "Varro";
constexpr int kDemoVeteranLevel = 12;
constexpr int kDemoVeteranFourthAttribute = 8;
rules::HeroRecord demoVeteranHero();

// The demo installation's items ("English/Items35.xcr"), mercenaries ("English/Mercenaries.xcr"),
// naming sets ("NamingSets/*.nam") and installed hero archive ("Data/Data.xcr") with three heroes,
// the first with a level-up waiting, the last the veteran.
bool writeDemoItemsAndHeroes(const std::string& installFolder);

}  // namespace datakit
