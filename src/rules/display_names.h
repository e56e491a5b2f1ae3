#pragma once
// The display names of the language's names file: names of unit, hero, building and feature
// types, list headings, abbreviations, voice names, event names, computer-player setting texts,
// custom unit behaviour profiles and the item set lines.
#include "rules/type_code.h"

#include <cstdint>
#include <string>

namespace rules {

struct NamedText {
    TypeCode code = 0;
    char key[64] = {};
    char text[64] = {};
    char description[256] = {};
};

// Reads "<language folder>Names35.cfg"; false when the file cannot be opened.
bool loadDisplayNames();
bool loadDisplayNamesFrom(const std::string& path);
void freeDisplayNames();

// The entry's text, or null when the number lies outside the list.
const char* armyDisplayName(int row);
const char* armyAbbreviation(int row);
const char* armyHeadingText(int n);
const char* heroDisplayName(int n);
const char* buildingNameText(int row);
const char* buildingHeadingText(int n);
const char* featureDisplayName(int n);
const char* voiceDisplayName(int n);
// The first event with the code, else the last event; null when there are no events.
const char* eventName(TypeCode code);
const char* eventNameOfText(const char* text);
const char* computerAiDisplayName(const char* key);
const char* customAiName(const char* key);
const char* customAiDescription(const char* key);
// The item set line of set s, line n ("[ITEM_SET%03d_%03d]"), or null.
const char* itemSetLine(int set, int line);
int itemSetLineCount();

}  // namespace rules
