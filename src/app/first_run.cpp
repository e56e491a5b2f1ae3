/*
 * Chooses start settings from the processor's clock and reads a per-hero rankings switch from a
 * text file. The clock picks one row of a speed table, which is laid over a fixed base record; the
 * result replaces the program's preferences and is then saved. The rankings look-up walks the
 * section headers and hands its open stream to a section reader, so both advance one read position
 * and the order of the lines matters.
 */
#include "app/first_run.h"

#include "core/system_info.h"
#include "core/user_folders.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace app {
namespace {

using P = core::Preferences;

// The first-run values before the processor decides the rest.
constexpr core::Preferences kFirstRunStart{
    .environmentalSounds = 1, .footSteps = 1, .musicVolume = 3, .sfxVolume = 127, .shadows = 1,
    .detailHigh = 1, .ambientAnimation = 1, .waterAnimation = 1, .blood = 1, .helpLevel = 2,
    .scrollRate = 3, .weather = 1, .combatSounds = 1, .unitSpeech = 2, .overallVolume = 120,
    .gameSpeed = 2, .defaultGroupMovement = 1, .campaignDifficulty = 1, .mouseEffects = 1,
    .victoryDefeatBuildup = 1, .heroHeartbeat = 1, .rightClickInterface = 1, .tipOfTheDay = 1,
    .floatingText = 1,
};

// What the processor's clock chooses: the first row whose minimum the clock reaches.
struct SpeedRow {
    int32_t minimumMegahertz;
    uint8_t lightingEffects;
    uint8_t defaultRes;
    uint8_t lowResRecommended;
    int16_t particleEffectLevel;
    uint8_t decals;
    int16_t resolutionSelected;
    // Member pointers let a row name the base settings it clears; the slowest row fills all eight
    // slots, so a ninth needs a larger array.
    uint8_t P::*switchedOff[8];  // unused slots are null
};

// Rows must stay in descending order of clock, because the search stops at the first match. The
// INT_MIN row accepts whatever is left, including a clock of 0.
constexpr SpeedRow kSpeedRows[] = {
    {410, 3, 1, 0, 3, 1, 1, {}},
    {360, 2, 1, 0, 2, 1, 1, {}},
    {343, 1, 0, 1, 1, 1, 0, {}},
    {310, 0, 0, 1, 1, 1, 0, {&P::waterAnimation, &P::mouseEffects}},
    {276, 0, 0, 1, 1, 1, 0, {&P::detailHigh, &P::waterAnimation, &P::mouseEffects}},
    {243, 0, 0, 1, 0, 0, 0,
     {&P::environmentalSounds, &P::detailHigh, &P::ambientAnimation, &P::waterAnimation, &P::mouseEffects}},
    {INT_MIN, 0, 0, 1, 0, 0, 0,
     {&P::environmentalSounds, &P::footSteps, &P::shadows, &P::detailHigh, &P::ambientAnimation,
      &P::waterAnimation, &P::blood, &P::mouseEffects}},
};

constexpr core::AdvancedOptions kFirstRunAdvanced{
    .randomWeather = 0, .resignationKillsSide = 1, .aiCanResign = 1, .tournamentMode = 0,
    .tournamentModePoints = 10, .iAmTheGreatest = 0, .thoughTowers = 0, .noItems = 0,
};

RankingsSettings programRankings;
bool taskSwitching = true;

// The next line of the file, cut at its line break; the rest of an over-long line is skipped.
bool readLine(platform::Stream& file, char* line, int size) {
    if (!file.gets(line, size)) return false;
    const size_t length = std::strlen(line);
    // A full buffer without a line break means the line goes on. Its tail is consumed here, or the
    // next call would return it as a separate line.
    if (length > 0 && line[length - 1] != '\n' && length + 1 == static_cast<size_t>(size)) {
        int c = 0;
        while ((c = file.getc()) != EOF && c != '\n') {
        }
    }
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}

// The three value lines of a section; the first tells whether rankings are on.
bool readSection(platform::Stream& file, RankingsSettings& out) {
    char value[kSettingsLineLength + 1];
    for (int i = 0; i < 3; ++i) {
        if (!readSettingsValue(file, value, sizeof value)) return false;
        // Only the first character after "=" counts: "=1" and "=10" switch rankings on, "= 1"
        // leaves them off. The other two lines must still exist and contain "=".
        if (i == 0) out.rankingsEnabled = value[0] == '1' ? 1 : 0;
    }
    return true;
}

}  // namespace

core::Preferences firstRunPreferences(int32_t megahertz) {
    core::Preferences record = kFirstRunStart;
    for (const SpeedRow& row : kSpeedRows) {
        // For 300 MHz the rows from 410 down to 310 are passed over and the 276 row applies:
        // particle level 1, with high detail, water animation and mouse effects cleared.
        if (megahertz < row.minimumMegahertz) continue;
        record.lightingEffects = row.lightingEffects;
        record.defaultRes = row.defaultRes;
        record.lowResRecommended = row.lowResRecommended;
        record.particleEffectLevel = row.particleEffectLevel;
        record.decals = row.decals;
        record.resolutionSelected = row.resolutionSelected;
        for (uint8_t P::*field : row.switchedOff) {
            if (field) record.*field = 0;
        }
        break;
    }
    return record;
}

void applyFirstRunOptionDefaults() {
    int32_t family = 0;
    int32_t megahertz = 0;
    bool mmx = false;
    core::getSystemSummary(family, megahertz, mmx);
    core::Preferences record = firstRunPreferences(megahertz);
    std::snprintf(record.musicIniFile, sizeof record.musicIniFile, "%s", core::locateFile(kMusicSettingsFile, 2, false));
    core::preferences() = record;
    core::saveOptions();
}

void applyFirstRunAdvancedDefaults() {
    core::advancedOptions() = kFirstRunAdvanced;
    core::saveAdvancedOptions(core::advancedOptions());
}

RankingsSettings& rankingsSettings() { return programRankings; }

bool readSettingsValue(platform::Stream& file, char* out, size_t outSize) {
    char line[kSettingsLineLength + 1];
    if (!readLine(file, line, sizeof line)) return false;
    const char* equals = std::strchr(line, '=');
    if (!equals) return false;
    if (out && outSize > 0) std::snprintf(out, outSize, "%s", equals + 1);
    return true;
}

bool readRankingsSettings(const char* heroName) {
    RankingsSettings& settings = programRankings;
    // Cleared before the file is opened, so a missing file cannot leave the previous hero's value
    // in place.
    settings = {};
    const std::string heroSection = std::string("[") + (heroName ? heroName : "") + "]";
    const auto file = platform::Stream::open(kRankingsFile, "r");
    if (!file) return false;
    RankingsSettings defaults;
    bool found = false;
    char line[kSettingsLineLength + 1];
    while (readLine(*file, line, sizeof line)) {
        if (line[0] != '[') continue;
        if (platform::equalsNoCase(line, "[System Default]")) {
            if (!readSection(*file, defaults)) break;
        } else if (platform::equalsNoCase(line, heroSection)) {
            // The search ends at the hero's section even when it is incomplete, so a default
            // section placed after it is not read.
            found = readSection(*file, settings);
            break;
        }
    }
    // This also overwrites a value that an incomplete hero section has already stored.
    if (!found) settings = defaults;
    return found;
}

void setTaskSwitching(bool on) { taskSwitching = on; }
bool taskSwitchingOn() { return taskSwitching; }

}  // namespace app
