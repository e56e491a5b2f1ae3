#pragma once
// The help texts of the language's Help.cfg: the entries (name, description, requirements,
// hotkey) of the types the local side's race can have, and up to five information lines per
// type indexed by the type's animation.
#include "platform/files.h"
#include "rules/type_code.h"

#include <cstdint>
#include <string>

namespace rules {

constexpr int kHelpLinePool = 64000;
constexpr int kHelpLineRecords = 610;
constexpr int kHelpLinesPerType = 5;

struct HelpEntry {
    TypeCode code = 0;
    int16_t kind = 0;   // 0 unit, 1 building, 2 other
    int16_t value = 0;  // a unit's size
    char name[32] = {};
    char description[100] = {};
    char requirements[100] = {};
    char hotkey = 0;
};

int loadHelpTexts(int race);
int loadHelpTextsFrom(const std::string& path, int race);
void readHelpEntry(platform::Stream* file, int race, TypeCode code, HelpEntry& entry);
void freeHelpTexts();
int helpEntryCount();
const HelpEntry* helpEntry(int index);
bool tooltipLine(TypeCode code, char* out, size_t outSize);
bool helpDescription(TypeCode code, char* out, size_t outSize);
bool helpRequirements(TypeCode code, char* out, size_t outSize);
bool helpHotkey(TypeCode code, char& out);

void loadHelpLines();
void loadHelpLinesFrom(const std::string& path);
// Line 1-5 of an animation's help, or null.
const char* helpLine(int animation, int line);

}  // namespace rules
