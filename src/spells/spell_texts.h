#pragma once
// The player-visible texts of the spell system, read once at start-up from the language folder's
// spell text file ("Spells35.txt"; "Spells.txt" in the earlier revision): the school names,
// each spell's name and four description lines, the labels of the choice windows that some
// spells open, the spell book's mana and chance texts and its hotkey label.
//
// The file holds lines "key<tab>value". A missing file or key leaves its field empty; every value
// is cut to its field. A description is wrapped in whole words into four lines of at most 199
// pixels in font 9 and 35 characters (what a field holds); only a word longer than a line is cut.
#include <cstddef>

#include "spells/spell_revision.h"

namespace spells {

constexpr int kSchoolNameSize = 32;     // 31 characters and the terminator
constexpr int kSpellTextFieldSize = 36;  // 35 characters and the terminator
constexpr int kSpellDescriptionLines = 4;
constexpr int kSpellDialogTextCount = 18;
constexpr int kSpellDialogTextSize = 64;  // the largest capacity (text 13) and its terminator
constexpr int kSpellHotkeyTextSize = 16;
constexpr int kDescriptionWrapWidth = 199;
constexpr int kDescriptionFont = 9;

// The dialog texts by use.
constexpr int kWeatherChoiceText = 0;    // 0-3: the weather options
constexpr int kElementChoiceText = 4;    // 4-7: the options of "AAEA", "AAEE", "AAEF", "AAEW"
constexpr int kUndeadChoiceText = 8;     // 8-11: the options of "AUXX", "AUMX", "AUGX", "AUAX"
constexpr int kManaCostText = 12;        // "%d Mana"
constexpr int kCastChanceText = 13;      // "Chance to cast (level %d): %d%%"
constexpr int kSiegeChoiceText = 14;     // 14-17: the options of "ADNX", "ASCA", "ASBA", "AAMX"

struct SpellText {
    char name[kSpellTextFieldSize] = {};
    char lines[kSpellDescriptionLines][kSpellTextFieldSize] = {};
};

struct SpellTexts {
    char schoolPlural[kSpellSchoolMax][kSchoolNameSize] = {};
    char schoolSingular[kSpellSchoolMax][kSchoolNameSize] = {};
    SpellText spells[kSpellMax];
    char dialogTexts[kSpellDialogTextCount][kSpellDialogTextSize] = {
        "Daytime & Fine", "Daytime & Raining", "Nighttime & Fine", "Nighttime & Raining",
        "Air", "Earth", "Fire", "Water", "", "", "", "",
        "%d Mana", "Chance to cast (level %d): %d%%"};
    char hotkeyText[kSpellHotkeyTextSize] = "( F%d )";
};

// The characters a dialog text holds (23, 15 for text 12, 63 for text 13); 0 outside 0-17.
int spellDialogTextCapacity(int index);

// The program's texts.
SpellTexts& spellTexts();
// Fills the program's texts from the running revision's file in the language folder.
void loadSpellTexts();
// The same into `texts` for a revision.
void loadSpellTexts(SpellTexts& texts, core::RevisionId revision);

// Wraps a description into four lines of whole words (199 pixels in font 9 and 35 characters each;
// a longer word alone on a line is cut to it); words that do not fit into the four lines are left
// out.
void wrapSpellDescription(const char* text, char (&lines)[kSpellDescriptionLines][kSpellTextFieldSize]);

// A spell's texts; null for an id that is not a spell of the running revision.
const SpellText* spellText(int spellId);
// A spell's name; the empty text for an id that is not a spell of the running revision.
const char* spellName(int spellId);
// A school's name, plural or singular; the empty text outside the revision's schools.
const char* schoolName(int school, bool plural);
// A dialog text 0-17; the empty text outside.
const char* spellDialogText(int index);

}  // namespace spells
