#pragma once
// The spell text files of the language folder ("Spells35.txt"; "Spells.txt" with 13 schools and
// 130 spells for the earlier revision): lines "key<tab>value" with CR LF ends. The demo texts
// name every school and spell, and their descriptions are long enough to wrap over two or three
// lines; those of each school's last spell run past the four lines a description shows. Also the game texts of casting.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

using SpellTextLines = std::vector<std::pair<std::string, std::string>>;

// "key<tab>value" lines, CR LF.
std::string spellTextFileContent(const SpellTextLines& lines);

// The demo's keys and values in file order: school names, spell names and descriptions, the
// choice labels and the spell book's texts.
SpellTextLines demoSpellTextLines(bool earlier);
// The demo's school names and spell names by id (the keys' values).
std::string demoSchoolName(int school, bool plural);
std::string demoSpellName(int spellId);
std::string demoSpellDescription(int spellId);
// The rank (id mod 10) whose descriptions have more words than four lines show.
constexpr int kDemoLongDescriptionRank = 9;

// The failed cast, the level of a cast, the hero's rest and its end (1170, 1171, 1210, 1211).
std::map<int, std::string> spellGameTexts(bool earlier);

// Writes both revisions' files into the language folder "English".
bool writeDemoSpellTexts(const std::string& installFolder);

}  // namespace datakit
