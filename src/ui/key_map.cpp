/*
 * Keeps the key codes of the game screen's actions and abilities and answers which action a
 * pressed code stands for. The map is first filled with built-in defaults, then single entries are
 * replaced from the language folder's text file, so a missing file or an unreadable line leaves
 * the default standing. Lines in the file are counted by the revision in use, while the map's
 * action indexes are fixed; actionKeyOfLine converts between them. The overloads without a map
 * argument share the one map of keyMap(). Loading alone does not restore defaults, so
 * setBuiltInKeyMap has to run before it.
 */
#include "ui/key_map.h"

#include "core/command_line.h"
#include "core/app_globals.h"
#include "core/log_file.h"
#include "core/revision.h"
#include "platform/files.h"
#include "ui/interface_manager.h"
#include "ui/screen_state.h"

#include <cstdio>
#include <memory>

namespace ui {
namespace {

// Gives the control character of an upper-case letter: 'H' is 72, so ctrl('H') is 8. A lower-case
// letter would give a wrong code.
constexpr int16_t ctrl(char letter) { return static_cast<int16_t>(letter - 64); }
// Adding 400 lifts the code above plain characters and the special keys at 260 to 277: alt('S') is
// 83 + 400 = 483.
constexpr int16_t alt(char letter) { return static_cast<int16_t>(letter + 400); }
constexpr int16_t kF11 = 276, kF12 = 277, kPageUp = 260, kPageDown = 261, kSpace = 32;

// Action keys 0 and 1 (question popups), then the list popups' keys of the current revision.
constexpr int kQuestionKeys = 2;
constexpr int kListKeys = 17;
constexpr int kFirstGeneralKey = kQuestionKeys + kListKeys;  // 19
constexpr int kGeneralKeys = kActionKeyCount - kFirstGeneralKey;

constexpr char kQuestionDefaults[kQuestionKeys] = {'f', 's'};
constexpr char kListDefaults[kListKeys + 1] = "hsdinparuxzvctgyj";
// The position in this list is the action key number minus 19. A missing entry would compile as
// code 0 and shift all later keys, so entries must be replaced in place.
constexpr int16_t kGeneralDefaults[kGeneralKeys] = {
    'b', 'o', 'w', 'k', 'e', 'a', 'f', 'h', 'H', ctrl('H'),                       // 19-28
    's', 'i', 'q', '`', alt('S'), alt('L'), alt('Q'), alt('R'), 'c', 'r',         // 29-38
    '=', '-', alt('G'), 'p', ctrl('C'), 'v', 'x', alt('H'), kF12, 'A',            // 39-48
    'g', ctrl('D'), alt('O'), ctrl('V'), ctrl('A'), ctrl('Z'), ctrl('S'), ctrl('T'), ctrl('F'), alt('D'),  // 49-58
    '+', alt('V'), '.', kPageUp, ctrl('N'), 'm',                                  // 59-64
};
constexpr char kAbilityDefaults[kAbilityKeyCount + 1] = "HLFIMPZNWYXUEVBKSTJOQIDBEZZDSBSPEPCFWPSCSENGFBWCWDLGBSSA";
static_assert(sizeof kAbilityDefaults == kAbilityKeyCount + 1);

const char* problemText(KeyMapProblem problem) {
    switch (problem) {
    case KeyMapProblem::LongLine: return "line too long; the rest was skipped";
    case KeyMapProblem::EmptyLine: return "empty line; the default stays";
    case KeyMapProblem::CtrlNotLetter: return "CTRL needs a letter; the default stays";
    case KeyMapProblem::UnknownWord: return "no key of that name; the default stays";
    }
    return "";
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether the text starts with the word, without regard to case.
bool startsWith(const char* text, int length, const char* word) {
    // Only the text is put in upper case, so the word must be given in upper case. A matching
    // beginning is enough; whatever follows the word is ignored.
    int i = 0;
    for (; word[i]; ++i) {
        // The length is tested first because readKeyMap passes a buffer without a terminator.
        if (i >= length || upper(text[i]) != word[i]) return false;
    }
    return true;
}

// The list popups' keys of the current revision (13 in the earlier one).
int listKeys() { return core::revision().actionKeyCount - kGeneralKeys - kQuestionKeys; }

// The action key that line `line` (0-based among the action lines) of the file gives.
int actionKeyOfLine(int line) {
    const int popupLines = kQuestionKeys + listKeys();
    return line < popupLines ? line : line + (kFirstGeneralKey - popupLines);
}

InterfaceManager* manager() { return core::appGlobals().interface; }

// The interface manager's folder wins; the language selection serves while there is no manager or
// its folder is empty.
const char* interfaceLanguageFolder() {
    const InterfaceManager* m = manager();
    if (m && m->languageFolder()[0]) return m->languageFolder();
    return core::languageSelection().folder;
}

}  // namespace

KeyMap& keyMap() {
    static KeyMap map;
    return map;
}

void setBuiltInKeyMap(KeyMap& map) {
    // The reset gives each action key kNoKeyCode, which the list keys beyond listCount then keep.
    map = KeyMap{};
    for (int i = 0; i < kQuestionKeys; ++i) map.actionKeys[i] = {kQuestionDefaults[i], kQuestionPopupContext};
    const int listCount = listKeys();
    for (int i = 0; i < listCount; ++i) map.actionKeys[kQuestionKeys + i] = {kListDefaults[i], kListPopupContext};
    for (int i = 0; i < kGeneralKeys; ++i) map.actionKeys[kFirstGeneralKey + i] = {kGeneralDefaults[i], 0};
    const int abilityCount = core::revision().abilityKeyCount;
    // Ability keys have no initial kNoKeyCode of their own, so those past the revision's count are
    // filled explicitly.
    for (int i = 0; i < kAbilityKeyCount; ++i) map.abilityKeys[i] = i < abilityCount ? kAbilityDefaults[i] : kNoKeyCode;
}

std::string keyMapFileName(const char* languageFolder) {
    char name[300];
    std::snprintf(name, sizeof name, core::revision().keyMapFile, languageFolder ? languageFolder : "");
    return name;
}

// The code is written only on success. The prefixes and key names are tried before the single
// character, and case matters only for that last form: "h" and "H" are different keys, while "ctrl
// h" and "CTRL H" both give 8.
bool parseKeyMapLine(const char* text, int length, bool actionLine, int16_t& code, KeyMapProblem& problem) {
    if (length <= 0 || text[0] == '\0') {
        problem = KeyMapProblem::EmptyLine;
        return false;
    }
    if (startsWith(text, length, "CTRL ")) {
        const char letter = length > 5 ? upper(text[5]) : '\0';
        if (letter < 'A' || letter > 'Z') {
            problem = KeyMapProblem::CtrlNotLetter;
            return false;
        }
        code = ctrl(letter);
        return true;
    }
    if (startsWith(text, length, "ALT ")) {
        // Unlike CTRL, this takes characters other than letters too: "ALT 1" gives 49 + 400 = 449.
        // The unsigned step keeps bytes above 127 from turning negative.
        code = static_cast<int16_t>(static_cast<unsigned char>(upper(length > 4 ? text[4] : '\0')) + 400);
        return true;
    }
    struct Name {
        const char* word;
        int16_t code;
        bool actionOnly;
    };
    static constexpr Name kNames[] = {{"F12", kF12, false},        {"F11", kF11, false},          {"SPACE", kSpace, false},
                                      {"PAGEUP", kPageUp, true},  {"PAGEDOWN", kPageDown, true}};
    for (const Name& name : kNames) {
        // On an ability line "PAGEUP" is passed over here and ends as an unknown word.
        if ((actionLine || !name.actionOnly) && startsWith(text, length, name.word)) {
            code = name.code;
            return true;
        }
    }
    // One character alone, or followed by a space and whatever comment.
    if (length == 1 || text[1] == ' ') {
        code = static_cast<unsigned char>(text[0]);
        return true;
    }
    problem = KeyMapProblem::UnknownWord;
    return false;
}

void readKeyMap(platform::Stream& file, KeyMap& map, std::vector<KeyMapReport>* reports) {
    const int actionLines = core::revision().actionKeyCount;
    const int lines = actionLines + core::revision().abilityKeyCount;
    auto report = [&](int line, KeyMapProblem problem) {
        if (reports) reports->push_back({line, problem});
    };
    char text[kKeyMapLineLength];
    for (int line = 0; line < lines; ++line) {
        // One line: its text up to the bound, then the rest of a longer one skipped.
        int length = 0, c = 0;
        bool ended = false, skipped = false;
        while ((c = file.getc()) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            // At most 77 characters are kept, but the loop reads on to the line's end, so the next
            // entry still starts on its own line.
            if (length < kKeyMapLineLength - 1) text[length++] = static_cast<char>(c);
            else skipped = true;
        }
        // Nothing at all was read, so this is the end of the file and not an empty line to report.
        if (!ended && length == 0 && !skipped) return;  // the file ends
        // Drops the carriage return of a CR LF ending, which would otherwise make a single
        // character look like an unknown word.
        if (length > 0 && text[length - 1] == '\r') --length;
        if (skipped) report(line + 1, KeyMapProblem::LongLine);
        int16_t code = 0;
        KeyMapProblem problem = KeyMapProblem::EmptyLine;
        const bool action = line < actionLines;
        // An overlong line is still parsed from the part kept, so one line can give two reports.
        if (!parseKeyMapLine(text, length, action, code, problem)) {
            report(line + 1, problem);
        } else if (action) {
            map.actionKeys[actionKeyOfLine(line)].code = code;
        } else {
            map.abilityKeys[line - actionLines] = code;
        }
        // A last line without a line end has been used by now; there is nothing after it.
        if (!ended) return;
    }
}

void loadKeyMapFrom(KeyMap& map, const char* languageFolder, std::vector<KeyMapReport>* reports) {
    const std::string name = keyMapFileName(languageFolder);
    std::unique_ptr<platform::Stream> file = platform::Stream::open(name, "r");
    if (!file) return;
    // A caller that passes a list gets the problems there and nothing is logged; otherwise they
    // are gathered first and logged with the file's name.
    if (reports) {
        readKeyMap(*file, map, reports);
        return;
    }
    std::vector<KeyMapReport> found;
    readKeyMap(*file, map, &found);
    for (const KeyMapReport& r : found) {
        core::logPrintf(core::startupLog(), "%s line %d: %s", name.c_str(), r.line, problemText(r.problem));
    }
}

void loadKeyMap() { loadKeyMapFrom(keyMap(), interfaceLanguageFolder(), nullptr); }

void setDefaultKeyMap(KeyMap& map, ScreenState& state, const char* languageFolder) {
    // Must come before the file is read, since it would wipe the file's entries.
    setBuiltInKeyMap(map);
    loadKeyMapFrom(map, languageFolder, nullptr);
    state.heroSightRings = 0;
    SelectionGroups& groups = state.groups;
    for (SelectionGroup& g : groups.groups) g.used = 0;
    // Hotkeys are cleared to -1 rather than 0, which marks them empty.
    for (int16_t& hotkey : groups.hotkeys) hotkey = -1;
    for (EventPlace& place : groups.places) place.used = 0;
    groups.lastJumpTime = 0;
    groups.lastJumpIndex = 0;
}

void setDefaultKeyMap() { setDefaultKeyMap(keyMap(), screenState(), interfaceLanguageFolder()); }

int16_t actionKeyCode(const KeyMap& map, int i) {
    return i >= 0 && i < kActionKeyCount ? map.actionKeys[i].code : kNoKeyCode;
}

int16_t actionKeyCode(int i) { return actionKeyCode(keyMap(), i); }

int16_t abilityKeyCode(const KeyMap& map, int i) {
    return i >= 0 && i < kAbilityKeyCount ? map.abilityKeys[i] : kNoKeyCode;
}

int16_t abilityKeyCode(int i) { return abilityKeyCode(keyMap(), i); }

int findActionKey(const KeyMap& map, int16_t code, int popupKind, bool anyContext, int from) {
    // Keys the revision lacks hold this very code and would otherwise be found.
    if (code == kNoKeyCode) return -1;
    // The lowest index wins when keys share a code. By default 'f' is both key 0 and key 25: an
    // open question popup finds 0, no popup finds 25. Passing the last result plus 1 as from finds
    // the next match.
    for (int i = from < 0 ? 0 : from; i < kActionKeyCount; ++i) {
        const ActionKey& key = map.actionKeys[i];
        if (key.code == code && (anyContext || key.context == 0 || key.context == popupKind)) return i;
    }
    return -1;
}

}  // namespace ui
