#pragma once
// The key map of the game screen: which key code triggers each of the configurable action keys
// and each ability key. It starts from built-in defaults and is then overridden line by line from
// the key map text file in the language folder.
//
// Action keys are always numbered as in the current revision. The earlier revision has four
// fewer popup keys (its file lines 16-61 give action keys 19-64) and no ability keys 48-55; the
// keys it lacks hold kNoKeyCode, which no key sends.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Stream;
}

namespace ui {

struct ScreenState;

constexpr int kActionKeyCount = 65;
constexpr int kAbilityKeyCount = 56;
// Longest text line of the key map file, end of line included; the rest of a longer line is
// skipped.
constexpr int kKeyMapLineLength = 78;
// Held by the keys a revision does not have.
constexpr int16_t kNoKeyCode = INT16_MIN;

// Popup kinds whose windows read action keys 0-1 and 2-18.
constexpr int16_t kQuestionPopupContext = 3;
constexpr int16_t kListPopupContext = 2;

struct ActionKey {
    int16_t code = kNoKeyCode;
    int16_t context = 0;  // 0: anywhere; else only while the open popup window is of this kind
};

struct KeyMap {
    ActionKey actionKeys[kActionKeyCount];
    int16_t abilityKeys[kAbilityKeyCount];
};

// Why a line of the key map file kept its entry's default (or lost its tail).
enum class KeyMapProblem : uint8_t {
    LongLine,        // more than kKeyMapLineLength characters: the rest was skipped
    EmptyLine,       // nothing to bind
    CtrlNotLetter,   // "CTRL " followed by no letter
    UnknownWord,     // a word that names no key here
};

struct KeyMapReport {
    int line;  // 1-based line of the file
    KeyMapProblem problem;
    bool operator==(const KeyMapReport&) const = default;
};

// The module's key map.
KeyMap& keyMap();

// The built-in defaults of the current revision.
void setBuiltInKeyMap(KeyMap& map);
// The file's name formatted with the language folder ("English\\KeyMap35.txt").
std::string keyMapFileName(const char* languageFolder);

// The key code of one line's text (without its end of line); false with the problem when the
// entry keeps its default. Action lines also know "PAGEUP" and "PAGEDOWN".
bool parseKeyMapLine(const char* text, int length, bool actionLine, int16_t& code, KeyMapProblem& problem);
// Reads the entries from an open text stream into the map: action keys first, then ability keys,
// as many lines as the current revision has; stops at the end of the file. Reports each problem.
void readKeyMap(platform::Stream& file, KeyMap& map, std::vector<KeyMapReport>* reports);
// Opens the key map file of the language folder (missing: nothing changes) and reads it. The
// problems go into reports when given, else to the start-up log with the file's name and line.
void loadKeyMapFrom(KeyMap& map, const char* languageFolder, std::vector<KeyMapReport>* reports);
// The same for the module's map and the interface's language folder.
void loadKeyMap();

// The game screen opening: the defaults, then the file, then the hero sight-ring switch off, the
// ten selection groups unused, the spell hotkeys empty and the event places unused with no last
// jump.
void setDefaultKeyMap(KeyMap& map, ScreenState& state, const char* languageFolder);
void setDefaultKeyMap();

// The key code of action key i (kNoKeyCode outside 0-64).
int16_t actionKeyCode(const KeyMap& map, int i);
int16_t actionKeyCode(int i);
// The key code of ability key i (kNoKeyCode outside 0-55).
int16_t abilityKeyCode(const KeyMap& map, int i);
int16_t abilityKeyCode(int i);
// The first action key from `from` on whose code is `code` and whose context is 0 or
// popupKind (any context when anyContext); -1 when none.
int findActionKey(const KeyMap& map, int16_t code, int popupKind, bool anyContext, int from = 0);

}  // namespace ui
