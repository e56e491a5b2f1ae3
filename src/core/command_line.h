#pragma once
// The command-line switches and the language selection.
#include <cstdint>

namespace core {

struct Switches {
    bool soundOn = true;
    bool musicOn = true;
    bool deleteFinishedHeroSave = true;
    bool simpleSound = false;
    bool multiplayerLog = false;
};

struct LanguageSelection {
    char folder[52] = "English\\";  // with a trailing backslash
    char code[12] = "en";
    int16_t number = 0;
};

Switches& switches();
LanguageSelection& languageSelection();
// Restores both to their values at load (tests use it).
void resetCommandLineState();

// Upper-cases the text in place and applies the switches and the language choice; a null
// text does nothing. Probes the credits files relative to the working folder.
void parseCommandLine(char* commandLine);

}  // namespace core
