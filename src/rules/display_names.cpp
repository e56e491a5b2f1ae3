/*
 * Loads display texts from a text file and answers lookups by number, code or key. Loading takes
 * two passes: the first counts the lines of each kind, which fixes list lengths and capacities,
 * and the second hands each bracketed line to readLine to store its text. Everything lives in one
 * shared store, and the lookups return pointers into it. Those pointers go stale when names are
 * loaded again or freed, so callers must not keep them across either. Before a load the text
 * lookups answer null.
 */
#include "rules/display_names.h"

#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "platform/paths.h"
#include "rules/cfg_table_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rules {

namespace {

using NameEntry = std::array<char, 64>;

// The values index names.lists, and kListKinds, being last, equals the number of lists. New kinds
// belong before it.
enum ListKind { kArmyHead, kArmyName, kArmyAbbr, kHeroName, kBldgHead, kBldgName, kFeatName, kVoiceName, kListKinds };

// Describes one kind of numbered line. The text column is where the text starts, counted from 0:
// "[ARMY_HEAD012]" fills columns 0 to 13, column 14 is the separator and the text begins at 15.
struct NumberedKey {
    const char* prefix;
    const char* form;
    int textColumn;
    ListKind list;
    ListKind sizedBy;
};
constexpr NumberedKey kNumberedKeys[] = {
    {"[ARMY_HEAD", "[ARMY_HEAD%03d]", 15, kArmyHead, kArmyHead},
    {"[ARMY_NAME", "[ARMY_NAME%03d]", 15, kArmyName, kArmyName},
    {"[ARMY_ABBR", "[ARMY_ABBR%03d]", 15, kArmyAbbr, kArmyName},
    {"[HERO_NAME", "[HERO_NAME%03d]", 15, kHeroName, kHeroName},
    {"[BLDG_HEAD", "[BLDG_HEAD%03d]", 15, kBldgHead, kBldgHead},
    {"[BLDG_NAME", "[BLDG_NAME%03d]", 15, kBldgName, kBldgName},
    {"[FEAT_NAME", "[FEAT_NAME%03d]", 15, kFeatName, kFeatName},
    {"[VOICE_NAME", "[VOICE_NAME%03d]", 16, kVoiceName, kVoiceName},
};

struct ItemSetLine {
    int set = 0;
    int line = 0;
    std::string text;
};

// The capacities are the line counts of the first pass. readLine stops adding records when one is
// reached, so the second pass can't store more than the first pass counted.
struct Names {
    std::vector<NameEntry> lists[kListKinds];
    std::vector<NamedText> events;
    size_t eventCapacity = 0;
    std::vector<NamedText> settings;
    size_t settingCapacity = 0;
    std::vector<NamedText> profiles;
    size_t profileCapacity = 0;
    std::vector<ItemSetLine> itemSets;
};
Names names;

bool startsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

std::string namesFilePath() { return std::string(core::languageSelection().folder) + "Names35.cfg"; }

// The key between a prefix and the first ']' and the text two characters after that bracket.
void keyAndText(const char* line, const char* prefix, NamedText& record, char* text, size_t textSize) {
    // The line must already be known to start with the prefix, as the pointer moves past it
    // unchecked. For "[CAI_ABC] Text" the key is "ABC" and the text is "Text".
    const char* start = line + std::strlen(prefix);
    const char* close = std::strchr(start, ']');
    const size_t length = close ? static_cast<size_t>(close - start) : std::strlen(start);
    // A key longer than 63 characters is cut, leaving room for the terminator. Lookups compare
    // with the cut key.
    const size_t kept = length < sizeof record.key - 1 ? length : sizeof record.key - 1;
    std::memcpy(record.key, start, kept);
    record.key[kept] = '\0';
    // A line that ends at the bracket gives an empty text; without the test of close[1], close + 2
    // would point past the terminator.
    copyField(text, textSize, close && close[1] ? close + 2 : "");
}

// The number must lie inside both lists. A number in range that had no line in the file gives an
// empty string, not null, because the lists start out zero-filled.
const char* listText(ListKind kind, int n, ListKind sizedBy) {
    const auto& list = names.lists[kind];
    const size_t count = names.lists[sizedBy].size();
    if (n < 0 || static_cast<size_t>(n) >= count || static_cast<size_t>(n) >= list.size()) return nullptr;
    return list[static_cast<size_t>(n)].data();
}

// The search ignores case and the first match wins, so a later record with the same key can't be
// reached. A null key finds nothing.
const NamedText* findByKey(const std::vector<NamedText>& records, const char* key) {
    if (!key) return nullptr;
    for (const NamedText& record : records) {
        if (platform::equalsNoCase(record.key, key)) return &record;
    }
    return nullptr;
}

// Sorts one line by its prefix and stores it. The first matching prefix ends the work, and a line
// with no known prefix is ignored.
void readLine(const char* line) {
    for (const NumberedKey& key : kNumberedKeys) {
        if (!startsWith(line, key.prefix)) continue;
        int n = -1;
        auto& list = names.lists[key.list];
        // Numbers outside the list (it is as long as its kind's lines) are ignored.
        if (std::sscanf(line, key.form, &n) == 1 && n >= 0 && static_cast<size_t>(n) < list.size()) {
            // The 64 is the size of NameEntry and must change with it. A number that occurs twice
            // keeps the text of its later line.
            copyField(list[static_cast<size_t>(n)].data(), 64, cfgFrom(line, key.textColumn));
        }
        return;
    }
    if (startsWith(line, "[ITEM_SET")) {
        int set = 0, index = 0;
        if (std::sscanf(line, "[ITEM_SET%03d_%03d]", &set, &index) == 2) {
            const char* close = std::strchr(line, ']');
            names.itemSets.push_back({set, index, close && close[1] ? close + 2 : ""});
        }
        return;
    }
    if (startsWith(line, "[EVENT_")) {
        if (names.events.size() >= names.eventCapacity) return;
        NamedText record;
        char code[5] = {};
        // Event lines are read by fixed columns: in "[EVENT_ABCD] Text" the code starts at column
        // 7 and the text at column 13.
        cfgColumnText(line, 7, code, sizeof code);
        record.code = makeTypeCode(code);
        copyField(record.key, sizeof record.key, code);
        cfgColumnText(line, 13, record.text, sizeof record.text);
        names.events.push_back(record);
        return;
    }
    if (startsWith(line, "[CAI_")) {
        if (names.settings.size() >= names.settingCapacity) return;
        NamedText record;
        keyAndText(line, "[CAI_", record, record.text, sizeof record.text);
        names.settings.push_back(record);
        return;
    }
    if (startsWith(line, "[CUAI_NAME_")) {
        if (names.profiles.size() >= names.profileCapacity) return;
        NamedText record;
        keyAndText(line, "[CUAI_NAME_", record, record.text, sizeof record.text);
        names.profiles.push_back(record);
        return;
    }
    // A description is attached to a profile already stored, so its name line must come earlier in
    // the file. Without one the description is dropped.
    if (startsWith(line, "[CUAI_DESC_")) {
        NamedText probe;
        char description[256];
        keyAndText(line, "[CUAI_DESC_", probe, description, sizeof description);
        for (NamedText& record : names.profiles) {
            if (platform::equalsNoCase(record.key, probe.key)) {
                copyField(record.description, sizeof record.description, description);
                break;
            }
        }
    }
}

}  // namespace

bool loadDisplayNames() { return loadDisplayNamesFrom(namesFilePath()); }

bool loadDisplayNamesFrom(const std::string& path) {
    // The old names go before the file is opened, so a failed load leaves an empty store and not
    // the previous language.
    freeDisplayNames();
    auto file = platform::Stream::open(path, "r");
    if (!file) return false;
    // The counts below are taken from this list by position, so an entry added or moved here means
    // changing those indices as well.
    static constexpr const char* kCounted[] = {"[ARMY_HEAD", "[ARMY_NAME", "[HERO_NAME", "[BLDG_HEAD", "[BLDG_NAME",
                                               "[FEAT_NAME", "[EVENT_", "[CAI_", "[CUAI_NAME_", "[VOICE_NAME"};
    size_t counts[std::size(kCounted)] = {};
    char line[core::kCfgLineSize];
    while (core::readCfgLine(file.get(), line)) {
        for (size_t i = 0; i < std::size(kCounted); ++i) {
            if (startsWith(line, kCounted[i])) ++counts[i];
        }
    }
    file.reset();
    names.lists[kArmyHead].assign(counts[0], NameEntry{});
    names.lists[kArmyName].assign(counts[1], NameEntry{});
    // Abbreviations get as many entries as there are name lines, so both lists share the same row
    // numbers. An abbreviation numbered beyond the names is ignored.
    names.lists[kArmyAbbr].assign(counts[1], NameEntry{});
    names.lists[kHeroName].assign(counts[2], NameEntry{});
    names.lists[kBldgHead].assign(counts[3], NameEntry{});
    names.lists[kBldgName].assign(counts[4], NameEntry{});
    names.lists[kFeatName].assign(counts[5], NameEntry{});
    names.lists[kVoiceName].assign(counts[9], NameEntry{});
    names.eventCapacity = counts[6];
    names.settingCapacity = counts[7];
    names.profileCapacity = counts[8];

    file = platform::Stream::open(path, "r");
    if (!file) {
        freeDisplayNames();
        return false;
    }
    while (core::readCfgLine(file.get(), line)) {
        if (line[0] == '[') readLine(line);
    }
    return true;
}

// Replacing the whole struct also resets the capacities to 0.
void freeDisplayNames() { names = Names{}; }

const char* armyDisplayName(int row) { return listText(kArmyName, row, kArmyName); }
const char* armyAbbreviation(int row) { return listText(kArmyAbbr, row, kArmyName); }
const char* armyHeadingText(int n) { return listText(kArmyHead, n, kArmyHead); }
const char* heroDisplayName(int n) { return listText(kHeroName, n, kHeroName); }
const char* buildingNameText(int row) { return listText(kBldgName, row, kBldgName); }
const char* buildingHeadingText(int n) { return listText(kBldgHead, n, kBldgHead); }
const char* featureDisplayName(int n) { return listText(kFeatName, n, kFeatName); }
const char* voiceDisplayName(int n) { return listText(kVoiceName, n, kVoiceName); }

const char* eventName(TypeCode code) {
    // The fallback at the end calls back(), which is undefined on an empty vector, so the empty
    // case must leave here.
    if (names.events.empty()) return nullptr;
    for (const NamedText& record : names.events) {
        if (record.code == code) return record.text;
    }
    return names.events.back().text;
}

const char* eventNameOfText(const char* text) { return eventName(makeTypeCode(text)); }

const char* computerAiDisplayName(const char* key) {
    const NamedText* record = findByKey(names.settings, key);
    return record ? record->text : nullptr;
}
const char* customAiName(const char* key) {
    const NamedText* record = findByKey(names.profiles, key);
    return record ? record->text : nullptr;
}
const char* customAiDescription(const char* key) {
    const NamedText* record = findByKey(names.profiles, key);
    return record ? record->description : nullptr;
}

const char* itemSetLine(int set, int line) {
    // Entries are kept in file order and scanned from the start; if a set and line pair occurs
    // twice, the first text is returned.
    for (const ItemSetLine& entry : names.itemSets) {
        if (entry.set == set && entry.line == line) return entry.text.c_str();
    }
    return nullptr;
}
int itemSetLineCount() { return static_cast<int>(names.itemSets.size()); }

}  // namespace rules
