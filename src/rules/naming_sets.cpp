/*
 * Makes random names by joining parts from a naming set file. A file has a [RULES] section, whose
 * lines pair a threshold with up to four section names, and sections that list one part per line.
 * randomName rolls for a rule, then takes one random part from each section the rule names. The
 * helpers share the stream's position: findNameLine rewinds and stops just after a heading, and
 * the reading helpers continue from there.
 */
#include "rules/naming_sets.h"

#include "core/command_line.h"
#include "core/dice.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/text_field.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace rules {

namespace {

// The position is the set number, which namingSetForLanguage also relies on; entry 0 serves for
// numbers out of range.
constexpr const char* kSetFiles[kNamingSets] = {
    "NamingSets\\Standard.nam",      "NamingSets\\GenericEvil.nam",     "NamingSets\\KnightlyMale.nam",
    "NamingSets\\KnightlyFemale.nam", "NamingSets\\HumanMale.nam",       "NamingSets\\HumanFemale.nam",
    "NamingSets\\ElvenMale.nam",     "NamingSets\\ElvenFemale.nam",     "NamingSets\\DwarvenMale.nam",
    "NamingSets\\DwarvenFemale.nam", "NamingSets\\WizardMale.nam",      "NamingSets\\WizardFemale.nam",
    "NamingSets\\BarbarianMale.nam", "NamingSets\\BarbarianFemale.nam", "NamingSets\\Draconic.nam",
    "NamingSets\\Fey.nam",
};

constexpr int kLineSize = 255;      // lines of at most 254 characters
constexpr int kRulePieceSize = 79;  // rule lines are read in pieces of at most 78 characters
constexpr int kMaxRules = 10;
constexpr int kSectionNameSize = 80;

void dropLineBreak(char* line) {
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
}

struct NameRule {
    int threshold = 0;
    char sections[4][kSectionNameSize] = {};
};

// Reads the rule lines after "[RULES]": at most ten lines; a line beginning with "[" ends the
// rules whatever its length, another line shorter than five characters is skipped. False when
// the file ends inside them.
bool readRules(platform::Stream& file, NameRule* rules, int& count) {
    count = 0;
    char line[kRulePieceSize];
    // Counts lines read, not rules kept, so skipped lines also use up the ten.
    for (int read = 0; read < kMaxRules; ++read) {
        if (!file.gets(line, sizeof line)) return false;
        dropLineBreak(line);
        if (line[0] == '[') break;
        if (std::strlen(line) < 5) continue;
        NameRule rule;
        // Each field is bounded by the piece it is read from (78 characters).
        const int fields = std::sscanf(line, "%d %79s %79s %79s %79s", &rule.threshold, rule.sections[0],
                                       rule.sections[1], rule.sections[2], rule.sections[3]);
        // A usable rule needs a threshold and at least one section. Sections not given stay empty
        // and are passed over later.
        if (fields < 2) continue;
        rules[count++] = rule;
    }
    return true;
}

// Appends text to result, cut to the buffer.
void append(char* result, size_t size, const char* text) {
    const size_t used = strnlen(result, size);
    // Without room for one more character besides the terminator, the text is dropped.
    if (used + 1 >= size) return;
    copyTextField(result + used, size - used, text);
}

}  // namespace

const char* namingSetFile(int set) { return kSetFiles[set >= 0 && set < kNamingSets ? set : 0]; }

int namingSetForLanguage(int set) {
    if (set < 0 || set >= kNamingSets) set = 0;
    if (core::languageSelection().number == 0) return set;
    // For languages other than number 0, sets 1 and 14 stay as they are, 12 and 13 become 1, and
    // the others fall back to 0.
    static constexpr int kOtherLanguages[kNamingSets] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 14, 0};
    return kOtherLanguages[set];
}

const char* randomNameForSet(int set) {
    // The buffer is shared by all calls: the next one overwrites the name, so a caller that keeps
    // it must copy it.
    static char result[kLineSize];
    if (!randomName(namingSetFile(namingSetForLanguage(set)), result, sizeof result)) return kFallbackName;
    return result;
}

bool findNameLine(platform::Stream& file, const char* text) {
    // Searching from the start lets sections stand in any order. The whole line must match,
    // ignoring case.
    file.seek(0, SEEK_SET);
    char line[kLineSize];
    while (file.gets(line, sizeof line)) {
        dropLineBreak(line);
        if (platform::equalsNoCase(line, text)) return true;
    }
    return false;
}

// Expects the stream just after a section heading. It skips empty lines just as readNamePart does,
// so a number below this count always finds a part.
int countNameParts(platform::Stream& file) {
    int count = 0;
    char line[kLineSize];
    while (file.gets(line, sizeof line)) {
        if (line[0] == '[') break;
        if (line[0] != '\n' && line[0] != '\0') ++count;
    }
    return count;
}

void readNamePart(platform::Stream& file, int n, char* result, size_t size) {
    // Stays empty when the section has fewer than n + 1 parts.
    copyTextField(result, size, "");
    char line[kLineSize];
    int index = 0;
    while (file.gets(line, sizeof line)) {
        if (line[0] == '[') return;
        if (line[0] == '\n' || line[0] == '\0') continue;
        if (index++ == n) {
            dropLineBreak(line);
            copyTextField(result, size, line);
            return;
        }
    }
}

char* randomName(const char* path, char* result, size_t size) {
    if (!result || size == 0) return nullptr;
    result[0] = '\0';
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path ? path : "", "rt");
    if (!file) return nullptr;
    NameRule rules[kMaxRules];
    int count = 0;
    if (!findNameLine(*file, "[RULES]") || !readRules(*file, rules, count) || count == 0) return nullptr;
    // The roll below is 0 to 99, so raising the last threshold to 100 guarantees a match. With
    // thresholds 30, 60 and 90, the last becomes 100; a roll of 45 fails 30 and takes the second
    // rule.
    rules[count - 1].threshold = 100;
    const int roll = core::rollDice(1, 100, -1);
    const NameRule* rule = &rules[0];
    for (int i = 0; i < count; ++i) {
        if (rules[i].threshold > roll) {
            rule = &rules[i];
            break;
        }
    }
    for (const char* section : rule->sections) {
        if (section[0] == '\0') continue;
        if (!findNameLine(*file, section)) return nullptr;
        const int parts = countNameParts(*file);
        if (parts == 0) continue;
        // The sides are limited to what int16_t can hold, and the -1 makes the part number start
        // at 0.
        const int p = core::rollDice(1, static_cast<int16_t>(parts > 32767 ? 32767 : parts), -1);
        // Counting moved the stream past the section, so its heading is sought again before the
        // part is read.
        findNameLine(*file, section);
        char part[kLineSize];
        readNamePart(*file, p, part, sizeof part);
        append(result, size, part);
    }
    return result;
}

}  // namespace rules
