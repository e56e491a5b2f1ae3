/*
 * Turns the command line into two process-wide records, the switches and the language selection,
 * which other code reaches through the accessors. Parsing only overwrites what a word asks for, so
 * defaults and the results of an earlier call otherwise stay. Language words are applied first; if
 * the number is still 0 after them, the credits files found on disk decide the language.
 */
#include "core/command_line.h"

#include "core/revision.h"
#include "platform/files.h"

#include <cctype>
#include <cstring>

namespace core {
namespace {

Switches switchState;
LanguageSelection languageState;

struct Language {
    int16_t number;
    const char* word;
    const char* folder;
    const char* code;
    const char* credits;
};

constexpr Language kLanguages[] = {
    {0, "ENGLISH", "English\\", "en", "English\\Credits35.xml"},
    {1, "FRENCH", "French\\", "fr", "French\\Credits.xml"},
    {2, "GERMAN", "German\\", "ge", "German\\Credits.xml"},
    {3, "SPANISH", "Spanish\\", "sp", "Spanish\\Credits.xml"},
    {4, "ITALIAN", "Italian\\", "it", "Italian\\Credits.xml"},
    {5, "KOREAN", "Korean\\", "ko", "Korean\\Credits.xml"},
    {6, "TAIWANESE", "Taiwanese\\", "ta", "Taiwanese\\Credits.xml"},
    {7, "POLISH", "Polish\\", "po", "Polish\\Credits.xml"},
    {8, "RUSSIAN", "Russian\\", "ru", "Russian\\Credits.xml"},
    {9, "JAPANESE", "Japanese\\", "ja", "Japanese\\Credits.xml"},
};

// The order in which language words are tested (the last one found wins) and the order in
// which the credits files are probed.
constexpr int kWordOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9};
// The first file found ends the probe: with German and French credits present but no English ones,
// German is chosen.
constexpr int kProbeOrder[] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9};

// strncpy writes no terminator when the source fills the buffer, so the last byte is set by hand;
// longer names are cut to 51 and 11 characters.
void select(const Language& language) {
    languageState.number = language.number;
    std::strncpy(languageState.folder, language.folder, sizeof languageState.folder - 1);
    languageState.folder[sizeof languageState.folder - 1] = '\0';
    std::strncpy(languageState.code, language.code, sizeof languageState.code - 1);
    languageState.code[sizeof languageState.code - 1] = '\0';
}

}  // namespace

Switches& switches() { return switchState; }
LanguageSelection& languageSelection() { return languageState; }

void resetCommandLineState() {
    switchState = Switches{};
    languageState = LanguageSelection{};
}

void parseCommandLine(char* commandLine) {
    if (!commandLine) return;
    // The search below is case-sensitive, hence the upper-casing; toupper is undefined for
    // negative values, hence the cast to unsigned char.
    for (char* c = commandLine; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // Finds a word anywhere in the text, so a prefix such as "-" or "/" makes no difference.
    auto has = [commandLine](const char* word) { return std::strstr(commandLine, word) != nullptr; };
    if (has("NOSOUND")) {
        switchState.soundOn = false;
        switchState.musicOn = false;
    }
    if (has("NOMUSIC")) switchState.musicOn = false;
    if (has("NODELETE")) switchState.deleteFinishedHeroSave = false;
    // There is no break here: "GERMAN FRENCH" selects German, whichever was typed first.
    for (int index : kWordOrder) {
        if (has(kLanguages[index].word)) select(kLanguages[index]);
    }
    if (has("SIMPLESOUND")) switchState.simpleSound = true;
    if (has("LOG")) switchState.multiplayerLog = true;
    // An explicit ENGLISH also leaves the number at 0 and so goes through the probe as well.
    if (languageState.number == 0) {
        for (int index : kProbeOrder) {
            const char* credits = index == 0 ? revision().englishCreditsFile : kLanguages[index].credits;
            if (platform::fileExists(credits)) {
                select(kLanguages[index]);
                break;
            }
        }
    }
}

}  // namespace core
