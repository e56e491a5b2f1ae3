#pragma once
// Conversation scripts (".nis"): XML files with a root "NIS", up to eight "Character" elements
// (id 0-7, portrait number, the name as text), "Message" elements in speaking order (the
// speaker's "character" id, an optional "condition" on the current hero, the text) and an
// optional "Flag" whose "id" names the trigger switch set when the conversation ends. Scripts
// live in the language folder's campaign archive or loose in a scenario folder; their names
// must be bare file names.
#include <cstddef>
#include <string>

namespace ui {

constexpr size_t kConversationScriptCap = 256 * 1024;  // larger scripts are not read
constexpr const char* kConversationTempName = "TempNis.nis";

// Where a script was found: 2 written from the archive to a temporary file (the caller deletes
// it), 1 a loose file, 0 nowhere (or a name that is not a bare file name, or a script over the cap
// or that reads short). `path` gets the file to read.
int extractConversationFile(const char* name, std::string& path);

// The condition of a message, tested on a hero of that race and class: terms read left to right,
// each an optional "or " or "and " prefix, an optional "not " and a word; there is no precedence,
// so "A or B and C" is (A or B) and C. An empty text is true; an unknown word is false.
bool evalMessageCondition(const char* text, int race, int heroClass);
// One word's test (compared without regard to case).
bool conditionWordTrue(const char* word, size_t length, int race, int heroClass);
// Whether a text equals a name without regard to case.
bool namedIgnoringCase(const char* text, const char* name);
// The class word of a class number; null outside the running revision's classes.
const char* conditionClassWord(int heroClass);

}  // namespace ui
