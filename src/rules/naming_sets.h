#pragma once
// Random names from the naming set files ("NamingSets\*.nam"): weighted rules, each naming up to
// four sections of name parts; a name is one random part of each section of a random rule.
#include <cstddef>

namespace platform {
class Stream;
}

namespace rules {

constexpr int kNamingSets = 16;
constexpr const char* kFallbackName = "Tavrel";

// The file of a naming set (0-15; any other number gives set 0), before the language mapping.
const char* namingSetFile(int set);
// The set used in the current language: other languages than English map to three files.
int namingSetForLanguage(int set);
// A random name of the set, never null: the fixed name when the file gives none. The text stays
// valid until the next call.
const char* randomNameForSet(int set);
// Builds a random name from a naming set file into result (size bytes, cut and terminated);
// returns result, or null when the file gives no name.
char* randomName(const char* path, char* result, size_t size);

bool findNameLine(platform::Stream& file, const char* text);
int countNameParts(platform::Stream& file);
void readNamePart(platform::Stream& file, int n, char* result, size_t size);

}  // namespace rules
