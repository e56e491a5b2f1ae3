#pragma once
// The settings a first run chooses itself, the per-hero rankings settings file and the switch
// for the system's task-switching keys.
#include "core/settings.h"

#include <cstddef>
#include <cstdint>

namespace platform {
class Stream;
}

namespace app {

constexpr const char* kRankingsFile = "GlobalRankings.txt";
constexpr const char* kMusicSettingsFile = "Valdrekon3.ini";
constexpr int kSettingsLineLength = 254;  // characters of a settings file line

// Builds the first-run Preferences from the processor's measured clock and where the music
// settings file is found, makes them the program's and saves them.
void applyFirstRunOptionDefaults();
// The first-run Preferences for a processor of that many MHz (0 when it could not be measured);
// the music settings file is left empty.
core::Preferences firstRunPreferences(int32_t megahertz);
// Sets the program's AdvancedOptions to the first-run values and saves them.
void applyFirstRunAdvancedDefaults();

struct RankingsSettings {
    uint8_t rankingsEnabled = 0;
};
RankingsSettings& rankingsSettings();

// Fills the rankings settings for a hero from "GlobalRankings.txt" of the working folder; true
// when the hero has a complete section of its own, else the "[System Default]" values read
// before it apply (cleared when the file is missing).
bool readRankingsSettings(const char* heroName);

// Reads the next line of the file (up to 254 characters; the rest of a longer line is skipped),
// cut at its line break, and copies the text after its first "=" to out, cut to outSize - 1
// characters. False at the end of the file or when the line has no "=".
bool readSettingsValue(platform::Stream& file, char* out, size_t outSize);

// Switches the system's task-switching keys on or off. This system has no such switch: the
// requested state is only recorded.
void setTaskSwitching(bool on);
bool taskSwitchingOn();

}  // namespace app
