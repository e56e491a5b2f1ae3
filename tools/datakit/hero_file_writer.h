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

// The experience the demo's first hero lacks for its next level: each kill of a unit by its
// side's army earns the hero one.
constexpr int kDemoHeroKillsToLevel = 3;

// The demo installation's items ("English/Items35.xcr"), mercenaries ("English/Mercenaries.xcr"),
// naming sets ("NamingSets/*.nam") and installed hero archive ("Data/Data.xcr") with two heroes,
// the first a few kills short of its next level.
bool writeDemoItemsAndHeroes(const std::string& installFolder);

}  // namespace datakit
