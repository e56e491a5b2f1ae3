// The spell texts: look-ups in the spell text file and the wrapping of the descriptions.
#include "spells/spell_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_text.h"
#include "core/text_metrics.h"

namespace spells {

namespace {

// Loading resets a SpellTexts to its built-in defaults, then fills it by tabbed look-ups under
// bracketed, numbered keys. Descriptions pass through a larger work buffer, because they must be
// whole before they are split into lines. The accessors read one shared static instance, which the
// loader without arguments fills, so that loader has to run before they can show the file's texts.
// They check each index first and answer null or an empty text when it is out of range.
constexpr int kSpellFieldCapacity = kSpellTextFieldSize - 1;
constexpr int kSchoolNameCapacity = kSchoolNameSize - 1;
constexpr int kHotkeyCapacity = 15;
constexpr int kWorkBufferCapacity = 1023;

// The capacity is passed apart from the array size because the dialog texts share one row size but
// have smaller limits of their own.
template <size_t N>
void lookUp(const char* file, const char* key, char (&field)[N], int capacity) {
    core::lookupTabbedValue(file, key, field, capacity);
}

// Copies at most the field's characters of a line into it, terminated.
void storeLine(const std::string& line, char (&field)[kSpellTextFieldSize]) {
    // Only a single word too long for the field is cut here: one of 50 characters keeps its first
    // 35, and the terminator takes the last byte.
    const size_t length = std::min(line.size(), static_cast<size_t>(kSpellFieldCapacity));
    std::memcpy(field, line.data(), length);
    field[length] = '\0';
}

// A line ends before it passes the pixel width or the field: a line cut at the field's end would
// lose the end of its last word.
bool fits(const std::string& line) {
    return line.size() <= static_cast<size_t>(kSpellFieldCapacity) &&
           core::textWidth(kDescriptionFont, line.c_str()) <= kDescriptionWrapWidth;
}

}  // namespace

// The result is the write limit for a row of dialogTexts, so kSpellDialogTextSize must stay above
// the largest value returned, 63.
int spellDialogTextCapacity(int index) {
    if (index < 0 || index >= kSpellDialogTextCount) return 0;
    if (index == kManaCostText) return 15;
    if (index == kCastChanceText) return 63;
    return 23;
}

void wrapSpellDescription(const char* text, char (&lines)[kSpellDescriptionLines][kSpellTextFieldSize]) {
    // All lines are cleared first, so a null, blank or short text leaves the unused ones empty.
    for (auto& line : lines) line[0] = '\0';
    std::vector<std::string_view> words;
    std::string_view rest = text ? text : "";
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // The last word has no space after it; the minimum turns the failed search into the rest's
        // length.
        const size_t end = std::min(rest.find(' '), rest.size());
        words.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    size_t next = 0;
    for (auto& field : lines) {
        if (next >= words.size()) break;
        std::string line;
        while (next < words.size()) {
            // The word is tried on a copy, so that the line stays as it was when the word does not
            // fit.
            std::string longer = line;
            if (!longer.empty()) longer += ' ';
            longer += words[next];
            if (!fits(longer)) {
                // A word wider than a line stands alone on it; otherwise it starts the next line.
                if (line.empty()) {
                    // Taking the word even though it is too wide keeps the wrapping moving;
                    // otherwise it would block this line and all that follow.
                    line = std::move(longer);
                    ++next;
                }
                break;
            }
            line = std::move(longer);
            ++next;
        }
        storeLine(line, field);
    }
}

void loadSpellTexts(SpellTexts& texts, core::RevisionId revision) {
    const SpellRevision& profile = spellRevision(revision);
    const char* file = profile.textFile;
    // The reset also clears spells and schools beyond this revision's counts, so nothing of an
    // earlier load stays behind.
    texts = SpellTexts{};
    char key[40];
    for (int school = 0; school < profile.schoolCount; ++school) {
        std::snprintf(key, sizeof key, "[SPELL_NAME_PLURAL_%d]", school);
        lookUp(file, key, texts.schoolPlural[school], kSchoolNameCapacity);
    }
    for (int school = 0; school < profile.schoolCount; ++school) {
        std::snprintf(key, sizeof key, "[SPELL_NAME_SINGULAR_%d]", school);
        lookUp(file, key, texts.schoolSingular[school], kSchoolNameCapacity);
    }
    std::vector<char> work(kWorkBufferCapacity + 1);
    for (int id = 0; id < profile.spellCount; ++id) {
        SpellText& spell = texts.spells[id];
        // Spell and dialog numbers are padded to two digits, so spell 7 is looked up as
        // [SPELL_NAME_07]; school numbers are not padded.
        std::snprintf(key, sizeof key, "[SPELL_NAME_%02d]", id);
        lookUp(file, key, spell.name, kSpellFieldCapacity);
        std::snprintf(key, sizeof key, "[SPELL_DESC_%02d]", id);
        core::lookupTabbedValue(file, key, work.data(), kWorkBufferCapacity);
        wrapSpellDescription(work.data(), spell.lines);
    }
    for (int index = 0; index < kSpellDialogTextCount; ++index) {
        std::snprintf(key, sizeof key, "[SPELL_DLG_TEXT_%02d]", index);
        lookUp(file, key, texts.dialogTexts[index], spellDialogTextCapacity(index));
    }
    lookUp(file, "[SPELL_HOTKEY_TEXT_0]", texts.hotkeyText, kHotkeyCapacity);
}

SpellTexts& spellTexts() {
    static SpellTexts texts;
    return texts;
}

void loadSpellTexts() { loadSpellTexts(spellTexts(), core::revision().id); }

const SpellText* spellText(int spellId) {
    // The bound is the running revision's count, whichever revision was loaded last.
    if (spellId < 0 || spellId >= spellCount()) return nullptr;
    return &spellTexts().spells[spellId];
}

const char* spellName(int spellId) {
    const SpellText* text = spellText(spellId);
    return text ? text->name : "";
}

const char* schoolName(int school, bool plural) {
    if (school < 0 || school >= spellRevision().schoolCount) return "";
    return plural ? spellTexts().schoolPlural[school] : spellTexts().schoolSingular[school];
}

const char* spellDialogText(int index) {
    if (index < 0 || index >= kSpellDialogTextCount) return "";
    return spellTexts().dialogTexts[index];
}

}  // namespace spells
