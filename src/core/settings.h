#pragma once
// The player's settings under the product key of HKEY_CURRENT_USER: one record per sub-key, read
// value by value with a default for each missing value and written back whole.
#include <cstdint>
#include <cstddef>

namespace core {

constexpr const char* kSettingsKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III";
constexpr const char* kOptionsKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III\\Options";
constexpr const char* kAdvancedOptionsKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III\\Advanced Options";
constexpr const char* kMultiplayerOptionsKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III\\Multiplayer Options";
constexpr const char* kHelpScreenKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III\\Help Screen Data";
constexpr const char* kRandomMapKey = "SOFTWARE\\Tessarn\\Morvanth Valdrekon III\\Random Map Data";

constexpr int kSettingsTextSize = 256;  // "3DProvider" and "MusicINIFile"

// The ranges a loaded "GameSpeed" and "GammaCorrection" are kept in: a speed outside 0-4 becomes
// the default, a gamma correction is clamped (its level 65535 - value x 8191 stays positive).
constexpr int16_t kMinGameSpeed = 0;
constexpr int16_t kMaxGameSpeed = 4;
constexpr int16_t kDefaultGameSpeed = 3;
constexpr int16_t kMinGammaCorrection = 0;
constexpr int16_t kMaxGammaCorrection = 7;

// The "Options" sub-key.
struct Preferences {
    uint8_t sound3D = 0;              // "3DSound"
    uint8_t eaxOn = 0;
    uint8_t eaxAvailable = 0;
    uint8_t environmentalSounds = 0;
    uint8_t footSteps = 0;
    int16_t musicVolume = 0;
    int16_t sfxVolume = 0;
    uint8_t lightingEffects = 0;      // 0 off, 1 and 2 reduced, higher full
    uint8_t shadows = 0;
    uint8_t detailHigh = 0;
    uint8_t ambientAnimation = 0;
    uint8_t waterAnimation = 0;
    uint8_t defaultRes = 0;
    int16_t gammaCorrection = 0;      // 0-7: the gamma level is 65535 - value x 8191
    uint8_t blood = 0;
    int16_t helpLevel = 0;
    int16_t scrollRate = 0;
    uint8_t weather = 0;
    uint8_t combatSounds = 0;
    uint8_t unitSpeech = 0;           // stored as a 4-byte number
    int16_t overallVolume = 0;
    int16_t gameSpeed = 0;            // 0-4; the game clock runs at speed gameSpeed + 1
    char provider3D[kSettingsTextSize] = {};  // "3DProvider"
    uint8_t lowResRecommended = 0;
    uint8_t defaultGroupMovement = 0;
    int16_t timesSkippedThroughIntro = 0;
    int16_t campaignDifficulty = 0;
    int16_t resolutionSelected = 0;
    int16_t particleEffectLevel = 0;
    uint8_t decals = 0;
    uint8_t mouseEffects = 0;
    uint8_t victoryDefeatBuildup = 0;
    uint8_t heroHeartbeat = 0;
    uint8_t spacebarPauses = 0;
    uint8_t rightClickInterface = 0;
    char musicIniFile[kSettingsTextSize] = {};  // "MusicINIFile"
    int16_t systemVoice = 0;
    uint8_t tipOfTheDay = 0;
    uint8_t floatingText = 0;

    bool operator==(const Preferences&) const = default;
};

// The "Advanced Options" sub-key; part of the game setup block that saved games store.
struct AdvancedOptions {
    uint8_t randomWeather = 0;
    uint8_t resignationKillsSide = 0;
    uint8_t aiCanResign = 0;
    uint8_t tournamentMode = 0;
    int16_t tournamentModePoints = 0;
    uint8_t iAmTheGreatest = 0;
    uint8_t thoughTowers = 0;
    uint8_t noItems = 0;

    bool operator==(const AdvancedOptions&) const = default;
};

// The "Multiplayer Options" sub-key.
struct MultiplayerOptions {
    int16_t mode = 0;
    char gameName[32] = {};      // 31 characters and the terminator
    char tcpipAddress[32] = {};
    char phoneNumber[34] = {};

    bool operator==(const MultiplayerOptions&) const = default;
};

// The "Help Screen Data" sub-key: 1 once the player has seen that screen's first-visit help.
struct HelpScreenFlags {
    static constexpr int kCount = 15;
    int16_t seen[kCount] = {};

    bool operator==(const HelpScreenFlags&) const = default;
};

// The "Random Map Data" sub-key: the last choices of the random-map setup.
struct RandomMapSettings {
    int16_t mapSize = 0;
    int16_t terrainType = 0;
    int16_t temples = 0;
    int16_t critterLevel = 0;
    int16_t resourceLevel = 0;
    uint8_t noStartingTowers = 0;
    int16_t buildLevel = 0;
    int16_t fogOfWar = 0;
    uint8_t hiddenMap = 0;
    uint8_t quests = 0;
    uint8_t handicapping = 0;
    int16_t armyPoints = 0;

    bool operator==(const RandomMapSettings&) const = default;
};

// The program's records.
Preferences& preferences();
AdvancedOptions& advancedOptions();
MultiplayerOptions& multiplayerOptions();
HelpScreenFlags& helpScreenFlags();
RandomMapSettings& randomMapSettings();

// The value names of the help screens, indexed 0-14.
const char* helpScreenValueName(int index);

// True when the product key opens; otherwise creates it when "SOFTWARE" opens (true whatever
// the creation gave); false only when "SOFTWARE" does not open.
bool ensureSettingsKey();

// The loads read every value with its default; the saves write every field and answer whether
// every write succeeded. On a first run (sub-key missing) the option and advanced-option loads
// apply and save the first-run defaults instead, through the routines that start-up installs
// (without them the records keep their defaults).
bool loadOptions();
bool saveOptions();
bool loadAdvancedOptions(AdvancedOptions& record);
bool saveAdvancedOptions(const AdvancedOptions& record);
bool loadMultiplayerOptions(MultiplayerOptions& record);
bool saveMultiplayerOptions(const MultiplayerOptions& record);
bool loadHelpScreenFlags();
bool saveHelpScreenFlags();
uint8_t loadCampaignDifficultyHelpSeen();
bool saveCampaignDifficultyHelpSeen();
bool loadRandomMapSettings(RandomMapSettings& record);
bool saveRandomMapSettings(const RandomMapSettings& record);

// The hero named by "PreselectedHero" of the product key (empty when none), cut to outSize - 1
// characters and terminated.
void readPreselectedHero(char* out, size_t outSize);
bool savePreselectedHero(const char* name);

// The routines that fill in and save the first-run option and advanced-option values.
struct FirstRunRoutines {
    void (*options)() = nullptr;
    void (*advanced)() = nullptr;
};
void setFirstRunRoutines(const FirstRunRoutines& routines);

}  // namespace core
