/*
 * Reads the language's help file into two separate stores and answers lookups from them.
 * loadHelpTexts gathers type codes from the requirements table for a race, adds a fixed set, and
 * has readHelpEntry fill one record per code; the tooltip, description, requirements and hotkey
 * queries then search those records by code. loadHelpLines scans the same file for information
 * lines and files them by animation number, so what it keeps depends on what the main sprite set
 * can find at that moment. Before a load the queries answer false or null, and a new load replaces
 * the old contents.
 */
#include "rules/help_texts.h"

#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_metrics.h"
#include "gfx/sprite_set.h"
#include "rules/cfg_table_file.h"
#include "rules/rules_revision.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace rules {

namespace {

std::vector<HelpEntry> entries;

// The line pointers point into this object's own pool, so copying a filled table would leave the
// copy pointing at the source's text. A null pointer means no such line was read.
struct HelpLines {
    char pool[kHelpLinePool] = {};
    size_t used = 0;
    const char* lines[kHelpLineRecords][kHelpLinesPerType] = {};
};
// Created on the first call and kept until the program ends, so helpLine works, and gives null,
// even before any load.
HelpLines& helpLines() {
    static std::unique_ptr<HelpLines> lines = std::make_unique<HelpLines>();
    return *lines;
}

constexpr int kHelpLineWidth = 490;
constexpr int kHelpLineFont = 2;

std::string helpFilePath() { return std::string(core::languageSelection().folder) + "Help.cfg"; }

// The race-specific key "[CODE_<field>_<letter>]", else the plain key "[CODE_<field>]".
void readKeyed(platform::Stream* file, const char* code, char letter, const char* field, char* out, uint16_t size) {
    // The longest key, with a four-letter code, a four-letter field and a letter, takes 13
    // characters, well within the buffer.
    char key[32];
    std::snprintf(key, sizeof key, "[%s_%s_%c]", code, field, letter);
    if (core::readKeyedLine(file, key, out, size, false)) return;
    std::snprintf(key, sizeof key, "[%s_%s]", code, field);
    core::readKeyedLine(file, key, out, size, false);
}

// Linear search; if a code was loaded twice, the first entry answers.
const HelpEntry* findEntry(TypeCode code) {
    for (const HelpEntry& entry : entries) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

// Cuts a line at the last blank before which it fits 490 pixels; the rest becomes the later line.
void fitLine(char* line, const char*& later) {
    // A line that fits leaves the later line as it is.
    if (core::textWidth(kHelpLineFont, line) <= kHelpLineWidth) return;
    // Goes from the end towards the start, so the first cut that fits keeps as many words as
    // possible. A blank at index 0 is not tried, as it would leave an empty first line.
    for (char* blank = line + std::strlen(line); blank > line; --blank) {
        if (*blank != ' ') continue;
        *blank = '\0';
        // The width can only be measured on a terminated string, so the blank is overwritten for
        // the trial and put back if the text is still too wide. With no fitting blank the line
        // stays whole.
        if (core::textWidth(kHelpLineFont, line) <= kHelpLineWidth) {
            // The rest shares the same pool string behind the new terminator, so it costs no extra
            // pool space. It is not measured again.
            later = blank + 1;
            return;
        }
        *blank = ' ';
    }
}

}  // namespace

void readHelpEntry(platform::Stream* file, int race, TypeCode code, HelpEntry& entry) {
    entry = HelpEntry{};
    entry.code = code;
    const char letter = raceLetter(race);
    char codeText[5];
    typeCodeText(code, codeText);
    char name[31] = {};
    readKeyed(file, codeText, letter, "Name", name, sizeof name);
    copyField(entry.name, sizeof entry.name, name);
    char text[99] = {};
    readKeyed(file, codeText, letter, "Desc", text, sizeof text);
    copyField(entry.description, sizeof entry.description, text);
    readKeyed(file, codeText, letter, "Requ", text, sizeof text);
    copyField(entry.requirements, sizeof entry.requirements, text);
    readKeyed(file, codeText, letter, "HKey", &entry.hotkey, 1);
    // The first letter of the code decides the kind: A gives 0, B gives 1, anything else 2.
    entry.kind = codeText[0] == 'A' ? 0 : codeText[0] == 'B' ? 1 : 2;
    if (entry.kind == 0) {
        // A unit code without a type record keeps the value 0.
        if (const ArmyType* type = findUnitType(code)) entry.value = type->size;
    }
}

int loadHelpTexts(int race) { return loadHelpTextsFrom(helpFilePath(), race); }

int loadHelpTextsFrom(const std::string& path, int race) {
    // Cleared before the file is opened, so a failed open leaves no entries from an earlier
    // language or race. Pointers handed out by helpEntry end here.
    freeHelpTexts();
    auto file = platform::Stream::open(path, "r");
    if (!file) return 0;
    // Holds the index inside hasRequirements: a negative race reads column 0, one past the end
    // reads the last column.
    const int raceIndex = race < 0 ? 0 : race >= kMaxRaces ? kMaxRaces - 1 : race;
    std::vector<TypeCode> codes;
    const RequirementsTable& table = requirementsTable();
    for (int slot = 0; slot < requirementSlots(); ++slot) {
        const TypeRequirements& record = table.records[slot];
        if (record.code != 0 && record.hasRequirements[raceIndex]) codes.push_back(record.code);
    }
    // These codes get an entry for whichever race is loaded, without a look at the requirements
    // table.
    for (const char* extra : {"BWG0", "BWG1", "BWG2", "BWN0", "BWN1", "BWN2", "BWE0", "BWE1", "BWE2", "BWRA"}) {
        codes.push_back(makeTypeCode(extra));
    }
    entries.resize(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) readHelpEntry(file.get(), race, codes[i], entries[i]);
    return static_cast<int>(entries.size());
}

void freeHelpTexts() { entries.clear(); }
int helpEntryCount() { return static_cast<int>(entries.size()); }
const HelpEntry* helpEntry(int index) {
    return index >= 0 && index < helpEntryCount() ? &entries[static_cast<size_t>(index)] : nullptr;
}

// Builds name, two blanks, then for units the label, size and two more blanks, and last the hotkey
// in brackets. A unit "Guard" of size 2 with hotkey G gives "Guard  <label>2  (G)".
bool tooltipLine(TypeCode code, char* out, size_t outSize) {
    const HelpEntry* entry = findEntry(code);
    if (!entry || !out || outSize == 0) return false;
    std::string text = entry->name;
    text += "  ";
    if (entry->kind == 0) {
        const char* label = core::gameText(737);
        text += label ? label : "";
        // The size is stored as a whole number, so the fractional sizes of these four codes are
        // spelled out here.
        if (code == makeTypeCode("AABA") || code == makeTypeCode("AKKX")) text += "0.5";
        else if (code == makeTypeCode("ACSH") || code == makeTypeCode("AHBX")) text += "0.25";
        else text += std::to_string(entry->value);
        text += "  ";
    }
    if (entry->hotkey) {
        text += '(';
        text += entry->hotkey;
        text += ')';
    }
    copyField(out, outSize, text.c_str());
    return true;
}

bool helpDescription(TypeCode code, char* out, size_t outSize) {
    const HelpEntry* entry = findEntry(code);
    if (!entry) return false;
    copyField(out, outSize, entry->description);
    return true;
}

bool helpRequirements(TypeCode code, char* out, size_t outSize) {
    const HelpEntry* entry = findEntry(code);
    if (!entry) return false;
    copyField(out, outSize, entry->requirements);
    return true;
}

bool helpHotkey(TypeCode code, char& out) {
    const HelpEntry* entry = findEntry(code);
    if (!entry) return false;
    out = entry->hotkey;
    return true;
}

void loadHelpLines() { loadHelpLinesFrom(helpFilePath()); }

void loadHelpLinesFrom(const std::string& path) {
    HelpLines& table = helpLines();
    // Also empties the pool, so text behind pointers from an earlier helpLine call does not
    // survive a reload.
    table = HelpLines{};
    auto file = platform::Stream::open(path, "r");
    if (!file) return;
    char line[core::kCfgLineSize];
    while (core::readCfgLine(file.get(), line)) {
        // The length test comes first because the digit is read at index 9. In "[ABCD_Lin2]" the
        // code sits at 1-4, "_Lin" at 5-8 and the digit at 9.
        if (std::strlen(line) < 10 || std::strncmp(line + 5, "_Lin", 4) != 0) continue;
        const int number = line[9] - '0';
        if (number < 1 || number > kHelpLinesPerType) continue;
        char codeText[5];
        cfgColumnText(line, 1, codeText, sizeof codeText);
        const int animation = gfx::mainSpriteSet().findAnimation(makeTypeCode(codeText));
        if (animation < 0 || animation >= kHelpLineRecords) continue;
        const char* text = cfgFrom(line, 12);
        const size_t length = text ? std::strlen(text) : 0;
        // The extra 1 is the terminator: with 63990 bytes used, a text of 9 characters still fits
        // and one of 10 ends the load, dropping the remaining lines of the file.
        if (table.used + length + 1 > sizeof table.pool) break;  // the pool is full
        char* copy = table.pool + table.used;
        if (length) std::memcpy(copy, text, length);
        copy[length] = '\0';
        table.used += length + 1;
        const char** lines = table.lines[animation];
        lines[number - 1] = copy;
        if (number == 1) fitLine(copy, lines[3]);
        if (number == 2) fitLine(copy, lines[4]);
    }
}

const char* helpLine(int animation, int line) {
    if (animation < 0 || animation >= kHelpLineRecords || line < 1 || line > kHelpLinesPerType) return nullptr;
    return helpLines().lines[animation][line - 1];
}

}  // namespace rules
