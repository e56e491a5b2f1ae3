/*
 * Makes the demo's spell texts from three small word tables and writes them as key and value
 * lines. A spell id carries both parts of its name: the last digit picks the rank and the effect,
 * the digits before it pick the school. The line list is built for one revision, joined into a
 * file's content and written, one file per revision. The game texts by id are a separate fixed
 * table that does not touch those files.
 */
#include "datakit/spell_texts_writer.h"

#include <cstdio>

#include "platform/files.h"

namespace datakit {

namespace {

constexpr const char* kSchools[16] = {"Fire",   "Water", "Air",   "Earth", "Life",  "Death", "Mind",  "Light",
                                      "Shadow", "Nature", "Storm", "Frost", "Spirit", "Blood", "Stone", "Star"};
constexpr const char* kRanks[10] = {"Spark", "Ward", "Bolt", "Veil", "Call", "Wall", "Tempest", "Gate", "Crown", "Wrath"};
constexpr const char* kEffects[10] = {
    "a small burst of power that costs little and is learnt first.",
    "shields the caster's nearest allies for a while.",
    "strikes one enemy with the force of the school.",
    "hides the friendly units around the caster from sight.",
    "calls a creature of the school to fight beside the hero.",
    "raises a barrier on the ground the caster chooses.",
    "strikes every enemy around the caster at once.",
    "opens a way across the map for the hero and the army.",
    "strengthens the whole army for the rest of the battle.",
    "the school's greatest spell, costly and rarely mastered.",
};

// The pattern must take exactly one int. The longest key made here has 24 characters, well inside
// the buffer; snprintf would cut a longer one short rather than overrun.
std::string format(const char* pattern, int number) {
    char key[40];
    std::snprintf(key, sizeof key, pattern, number);
    return key;
}

}  // namespace

std::string spellTextFileContent(const SpellTextLines& lines) {
    std::string out;
    for (const auto& [key, value] : lines) out += key + "\t" + value + "\r\n";
    return out;
}

std::string demoSchoolName(int school, bool plural) {
    const std::string name = kSchools[school % 16];
    return plural ? name + " Spells" : name;
}

// Id 37 gives rank 7 and school 3, "Gate of Earth"; id 160 wraps round to the first school. Ids
// must not be negative, since a negative remainder would index before the tables.
std::string demoSpellName(int spellId) { return std::string(kRanks[spellId % 10]) + " of " + kSchools[spellId / 10 % 16]; }

std::string demoSpellDescription(int spellId) {
    std::string text = "Rank " + std::to_string(spellId % 10 + 1) + " of the " + kSchools[spellId / 10 % 16] +
                       " school: " + kEffects[spellId % 10];
    if (spellId % 10 == kDemoLongDescriptionRank)
        text += " Its power grows with every level of the school that the hero has learnt, and the mana it asks"
                " for is the highest of the school.";
    return text;
}

SpellTextLines demoSpellTextLines(bool earlier) {
    const int schools = earlier ? 13 : 16;
    SpellTextLines lines;
    for (int school = 0; school < schools; ++school)
        lines.push_back({format("[SPELL_NAME_PLURAL_%d]", school), demoSchoolName(school, true)});
    for (int school = 0; school < schools; ++school)
        lines.push_back({format("[SPELL_NAME_SINGULAR_%d]", school), demoSchoolName(school, false)});
    // Two digits are a minimum width, so id 7 becomes "[SPELL_NAME_07]" and id 100 keeps its three
    // digits.
    for (int id = 0; id < schools * 10; ++id) {
        lines.push_back({format("[SPELL_NAME_%02d]", id), demoSpellName(id)});
        lines.push_back({format("[SPELL_DESC_%02d]", id), demoSpellDescription(id)});
    }
    const char* const dialog[18] = {"Daytime & Fine", "Daytime & Raining", "Nighttime & Fine", "Nighttime & Raining",
                                    "Air", "Earth", "Fire", "Water", "Skeleton", "Mummy", "Ghoul", "Wraith",
                                    "%d Mana", "Chance to cast (level %d): %d%%", "Drake", "Catapult", "Ballista",
                                    "War Mammoth"};
    // Only the key goes through format; the labels' own patterns are not expanded, so "%d%%"
    // reaches the file unchanged.
    for (int i = 0; i < 18; ++i) lines.push_back({format("[SPELL_DLG_TEXT_%02d]", i), dialog[i]});
    lines.push_back({"[SPELL_HOTKEY_TEXT_0]", "( F%d )"});
    return lines;
}

std::map<int, std::string> spellGameTexts(bool /*earlier*/) {
    return {
        {1170, "The spell failed"},
        {1171, "Cast at level %d"},
        {1182, "Your side now sees %d tiles further"},
        {1210, "Still resting from the last spell"},
        {1211, "Ready to cast again"},
    };
}

bool writeDemoSpellTexts(const std::string& installFolder) {
    bool ok = true;
    for (const bool earlier : {false, true}) {
        const std::string content = spellTextFileContent(demoSpellTextLines(earlier));
        const std::string path = installFolder + "/English/" + (earlier ? "Spells.txt" : "Spells35.txt");
        // After a failed write the short circuit skips the other file, so a false result can still
        // leave Spells35.txt written.
        ok = ok && platform::writeFileAtomically(path, content.data(), content.size());
    }
    return ok;
}

}  // namespace datakit
