/*
 * Moves the player's settings between records in memory and registry values under
 * HKEY_CURRENT_USER. Constant tables pair a value name with a record member, a storage width and a
 * default; readFields and writeFields walk such a table, so one pair of loops serves four of the
 * records, while the help screen flags use a plain list of names. Loads and saves go through a
 * SettingsKey, which creates a missing sub-key, so a first run has to be detected before one is
 * built. The first-run routines must be installed before the option loads that are to use them.
 */
#include "core/settings.h"

#include "core/heap_string.h"
#include "core/registry_key.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace core {
namespace {

FirstRunRoutines firstRunRoutines;

// How a field is stored: a byte as 1 byte, a short as 4 bytes, a byte as 4 bytes ("UnitSpeech"),
// or a text as REG_SZ.
enum class Width { Byte, Short, ByteAsInt, Text };

// One row of a settings table. The width decides which one of the three member accessors is set;
// the other two are null, so code must switch on the width before following one. The helper
// functions below keep width and accessor matched.
template <class Record>
struct SettingField {
    const char* name;
    Width width;
    // Byte fields take the low 8 bits of this; text fields ignore it and fall back to an empty
    // text.
    int16_t defaultValue;
    uint8_t Record::*byteMember;
    int16_t Record::*shortMember;
    // A function instead of a member pointer, because the text arrays differ in length (32, 34 and
    // 256) and therefore in type; the span carries the length along.
    std::span<char> (*textMember)(Record&);
};

template <class Record>
constexpr SettingField<Record> byteField(const char* name, uint8_t Record::*member, int16_t defaultValue) {
    return {name, Width::Byte, defaultValue, member, nullptr, nullptr};
}
template <class Record>
constexpr SettingField<Record> byteAsIntField(const char* name, uint8_t Record::*member, int16_t defaultValue) {
    return {name, Width::ByteAsInt, defaultValue, member, nullptr, nullptr};
}
template <class Record>
constexpr SettingField<Record> shortField(const char* name, int16_t Record::*member, int16_t defaultValue) {
    return {name, Width::Short, defaultValue, nullptr, member, nullptr};
}
// The member pointer is a template argument, so each text member gets its own function with the
// plain signature a table row can hold.
template <auto member, class Record>
std::span<char> textOf(Record& record) {
    return record.*member;
}
// Callers spell out the record type, because textOf with only its member given is still a template
// from which it cannot be deduced.
template <class Record>
constexpr SettingField<Record> textField(const char* name, std::span<char> (*member)(Record&)) {
    return {name, Width::Text, 0, nullptr, nullptr, member};
}

using P = Preferences;
// These defaults fill in single values missing from an existing sub-key; when the whole sub-key is
// missing, loadOptions returns without reading the table. A new member needs a row here to be
// loaded and saved, and renaming a value makes the stored one read as missing.
constexpr SettingField<P> kPreferenceFields[] = {
    byteField("3DSound", &P::sound3D, 1),
    byteField("EAXOn", &P::eaxOn, 1),
    byteField("EAXAvailable", &P::eaxAvailable, 1),
    byteField("EnvironmentalSounds", &P::environmentalSounds, 1),
    byteField("FootSteps", &P::footSteps, 1),
    shortField("MusicVolume", &P::musicVolume, 4),
    shortField("SFXVolume", &P::sfxVolume, 4),
    byteField("LightingEffects", &P::lightingEffects, 1),
    byteField("Shadows", &P::shadows, 1),
    byteField("DetailHigh", &P::detailHigh, 1),
    byteField("AmbientAnimation", &P::ambientAnimation, 1),
    byteField("WaterAnimation", &P::waterAnimation, 1),
    byteField("DefaultRes", &P::defaultRes, 1),
    shortField("GammaCorrection", &P::gammaCorrection, 0),
    byteField("Blood", &P::blood, 1),
    shortField("HelpLevel", &P::helpLevel, 2),
    shortField("ScrollRate", &P::scrollRate, 4),
    byteField("Weather", &P::weather, 1),
    byteField("CombatSounds", &P::combatSounds, 1),
    byteAsIntField("UnitSpeech", &P::unitSpeech, 1),
    shortField("OverallVolume", &P::overallVolume, 4),
    shortField("GameSpeed", &P::gameSpeed, kDefaultGameSpeed),
    textField<P>("3DProvider", &textOf<&P::provider3D>),
    byteField("LowResRecommended", &P::lowResRecommended, 1),
    byteField("DefaultGroupMovement", &P::defaultGroupMovement, 1),
    shortField("TimesSkippedThroughIntro", &P::timesSkippedThroughIntro, 0),
    shortField("CampaignDifficulty", &P::campaignDifficulty, 1),
    shortField("ResolutionSelected", &P::resolutionSelected, 2),
    shortField("ParticleEffectLevel", &P::particleEffectLevel, 1),
    byteField("Decals", &P::decals, 1),
    byteField("MouseEffects", &P::mouseEffects, 1),
    byteField("VictoryDefeatBuildup", &P::victoryDefeatBuildup, 1),
    byteField("HeroHeartbeat", &P::heroHeartbeat, 1),
    byteField("SpacebarPauses", &P::spacebarPauses, 1),
    byteField("RightClickInterface", &P::rightClickInterface, 1),
    textField<P>("MusicINIFile", &textOf<&P::musicIniFile>),
    shortField("SystemVoice", &P::systemVoice, 0),
    byteField("TipOfTheDay", &P::tipOfTheDay, 1),
    byteField("FloatingText", &P::floatingText, 1),
};

using A = AdvancedOptions;
constexpr SettingField<A> kAdvancedFields[] = {
    byteField("RandomWeather", &A::randomWeather, 1),
    byteField("ResignationKillsSide", &A::resignationKillsSide, 1),
    byteField("AICanResign", &A::aiCanResign, 1),
    byteField("TournamentMode", &A::tournamentMode, 0),
    shortField("TournamentModePoints", &A::tournamentModePoints, 15),
    byteField("IAmTheGreatest", &A::iAmTheGreatest, 0),
    byteField("ThoughTowers", &A::thoughTowers, 0),
    byteField("NoItems", &A::noItems, 0),
};

using M = MultiplayerOptions;
constexpr SettingField<M> kMultiplayerFields[] = {
    shortField("Mode", &M::mode, 0),
    textField<M>("GameName", &textOf<&M::gameName>),
    textField<M>("TCPIPAddress", &textOf<&M::tcpipAddress>),
    textField<M>("PhoneNumber", &textOf<&M::phoneNumber>),
};

using R = RandomMapSettings;
constexpr SettingField<R> kRandomMapFields[] = {
    shortField("MapSize", &R::mapSize, 2),
    shortField("TerrainType", &R::terrainType, 0),
    shortField("Temples", &R::temples, 0),
    shortField("CritterLevel", &R::critterLevel, 1),
    shortField("ResourceLevel", &R::resourceLevel, 1),
    byteField("NoStartingTowers", &R::noStartingTowers, 0),
    shortField("BuildLevel", &R::buildLevel, 5),
    shortField("FogOfWar", &R::fogOfWar, 1),
    byteField("HiddenMap", &R::hiddenMap, 1),
    byteField("Quests", &R::quests, 1),
    byteField("Handicapping", &R::handicapping, 1),
    shortField("ArmyPoints", &R::armyPoints, 0),
};

// A name's position is its index in HelpScreenFlags::seen, while the registry knows only the name,
// so reordering the list would hand stored flags to other indexes.
constexpr const char* kHelpScreenNames[HelpScreenFlags::kCount] = {
    "MainMenu", "HeroSelection", "HeroCreation", "HeroCustomization", "HeroJournalHint",
    "HeroReplayable", "HeroItemStash", "Campaign", "ArmyPoints", "Retinue",
    "SideSelection", "Multiplayer", "Graveyard", "Results", "VictoryDefeat",
};
// Lives in the help screen sub-key beside the flags, but as a single byte with its own load and
// save, outside the loop over the names.
constexpr const char* kCampaignDifficultyHelp = "CampaignDifficultyHelp";
constexpr const char* kPreselectedHero = "PreselectedHero";

Preferences programPreferences;
AdvancedOptions programAdvancedOptions;
MultiplayerOptions programMultiplayerOptions;
HelpScreenFlags programHelpScreenFlags;
RandomMapSettings programRandomMapSettings;

// The low 16 or 8 bits of a number read with 4 bytes.
int16_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value))); }
// Cuts without clamping: 256 becomes 0 and -1 becomes 255.
uint8_t low8(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value)); }

// Fills the whole field: the text, cut to leave room for a terminator, then zeros to the end. In a
// 32-character field a text of 40 keeps 31 characters and one zero, and a text of 5 is followed by
// 27 zeros. The zero tail matters because the records compare their whole arrays, where leftovers
// of a longer text would count as a difference.
void copyCut(std::span<char> field, const char* text) {
    if (field.empty()) return;
    const size_t length = std::min(std::strlen(text), field.size() - 1);
    std::memcpy(field.data(), text, length);
    std::memset(field.data() + length, 0, field.size() - length);
}

// A key of HKEY_CURRENT_USER opened (and created when missing) at path.
struct SettingsKey {
    RegistryKey key;
    // The root is set before the path is opened under it. Creation is requested for loads too, so
    // reading a missing sub-key can leave an empty one behind.
    explicit SettingsKey(const char* path) {
        key.setRoot(platform::HKEY_CURRENT_USER);
        key.openKey(HeapString(path), true);
    }
};

// Overwrites each member that has a row, so earlier contents do not survive a missing value.
// Values fail one by one: a bad one takes its default and the loop goes on.
template <class Record>
void readFields(RegistryKey& key, Record& record, std::span<const SettingField<Record>> fields) {
    for (const SettingField<Record>& field : fields) {
        const HeapString name(field.name);
        switch (field.width) {
        case Width::Byte:
            record.*field.byteMember = key.readByte(name, low8(field.defaultValue));
            break;
        case Width::ByteAsInt:
            // Has to be readInt: the 4 stored bytes would not fit the 1-byte buffer of readByte,
            // which would then give the default.
            record.*field.byteMember = low8(key.readInt(name, field.defaultValue));
            break;
        case Width::Short:
            // Cut to 16 bits, not clamped: a stored 65537 reads as 1 and 40000 as -25536.
            record.*field.shortMember = low16(key.readInt(name, field.defaultValue));
            break;
        case Width::Text:
            // The returned string lives until the end of this statement, so its characters remain
            // valid while copyCut reads them.
            copyCut(field.textMember(record), key.readString(name, HeapString("")).c_str());
            break;
        }
    }
}

// Continues after a failed write, so a false result can mean a partly updated sub-key.
template <class Record>
bool writeFields(RegistryKey& key, const Record& source, std::span<const SettingField<Record>> fields) {
    Record record = source;  // the text accessors take a writable record
    bool all = true;
    for (const SettingField<Record>& field : fields) {
        const HeapString name(field.name);
        bool ok = false;
        switch (field.width) {
        case Width::Byte:
            ok = key.writeByte(name, record.*field.byteMember);
            break;
        case Width::ByteAsInt:
            // Sign-extended on the way out: a byte of 255 is stored as -1, and low8 turns that
            // back into 255 on loading.
            ok = key.writeInt(name, static_cast<int8_t>(record.*field.byteMember));
            break;
        case Width::Short:
            ok = key.writeInt(name, record.*field.shortMember);
            break;
        case Width::Text: {
            const std::span<char> text = field.textMember(record);
            // Terminates the copy before it is read as a C string; a field filled to its end loses
            // its last character in the registry but not in the caller's record.
            text.back() = '\0';
            ok = key.writeString(name, HeapString(text.data()));
            break;
        }
        }
        all = all && ok;
    }
    return all;
}

// Answers true whatever the reads gave, since a failed read has already become a default.
template <class Record>
bool loadGroup(const char* path, Record& record, std::span<const SettingField<Record>> fields) {
    SettingsKey settings(path);
    readFields(settings.key, record, fields);
    return true;
}

template <class Record>
bool saveGroup(const char* path, const Record& record, std::span<const SettingField<Record>> fields) {
    SettingsKey settings(path);
    return writeFields(settings.key, record, fields);
}

// Whether the sub-key exists yet (a first run has none).
bool subKeyExists(const char* path) {
    RegistryKey key;
    key.setRoot(platform::HKEY_CURRENT_USER);
    return key.keyExists(HeapString(path));
}

// Values that other parts of the program use as speeds or levels are kept in their ranges:
// a game speed outside 0-4 would stop the game clock for good, and a gamma correction above 7
// would wrap the gamma level 65535 - value x 8191.
void keepInRange(Preferences& record) {
    // A bad speed goes to the default and not to the nearest end: 9 becomes 3, not 4. The gamma
    // correction below is clamped instead, so there 9 becomes 7 and -2 becomes 0.
    if (record.gameSpeed < kMinGameSpeed || record.gameSpeed > kMaxGameSpeed) record.gameSpeed = kDefaultGameSpeed;
    record.gammaCorrection = std::clamp<int16_t>(record.gammaCorrection, kMinGammaCorrection, kMaxGammaCorrection);
}

}  // namespace

// These accessors hand out the live records: a change made through one is visible to later callers
// at once, but reaches the registry only with a save.
Preferences& preferences() { return programPreferences; }
AdvancedOptions& advancedOptions() { return programAdvancedOptions; }
MultiplayerOptions& multiplayerOptions() { return programMultiplayerOptions; }
HelpScreenFlags& helpScreenFlags() { return programHelpScreenFlags; }
RandomMapSettings& randomMapSettings() { return programRandomMapSettings; }

// Gives null for an index outside the list, so a caller must check before using the text.
const char* helpScreenValueName(int index) {
    return index >= 0 && index < HelpScreenFlags::kCount ? kHelpScreenNames[index] : nullptr;
}

bool ensureSettingsKey() {
    RegistryKey key;
    key.setRoot(platform::HKEY_CURRENT_USER);
    if (key.keyExists(HeapString(kSettingsKey))) return true;
    if (!key.keyExists(HeapString("SOFTWARE"))) return false;
    key.openKey(HeapString(kSettingsKey), true);
    return true;
}

// Copies both pointers; passing a default-built record removes the routines again.
void setFirstRunRoutines(const FirstRunRoutines& routines) { firstRunRoutines = routines; }

bool loadOptions() {
    // This probe must come before loadGroup, which would create the sub-key and so hide the first
    // run.
    if (!subKeyExists(kOptionsKey)) {
        // Without a routine the preferences stay as they are, the table defaults are not applied
        // and the sub-key stays missing, so the next load counts as a first run again.
        if (firstRunRoutines.options) firstRunRoutines.options();
        return true;
    }
    loadGroup<Preferences>(kOptionsKey, programPreferences, kPreferenceFields);
    // Runs after the table load because the readers accept any 16-bit number; values set by a
    // first-run routine do not pass through here.
    keepInRange(programPreferences);
    return true;
}

// Stores the live record as it stands; the ranges are enforced on loading only.
bool saveOptions() { return saveGroup<Preferences>(kOptionsKey, programPreferences, kPreferenceFields); }

bool loadAdvancedOptions(AdvancedOptions& record) {
    if (!subKeyExists(kAdvancedOptionsKey)) {
        // A caller that passed the program's own record gets a self-assignment below, which
        // changes nothing.
        if (firstRunRoutines.advanced) firstRunRoutines.advanced();
        // The first-run values go to the program's record; a caller's own record gets them too.
        record = programAdvancedOptions;
        return true;
    }
    return loadGroup<AdvancedOptions>(kAdvancedOptionsKey, record, kAdvancedFields);
}

bool saveAdvancedOptions(const AdvancedOptions& record) {
    return saveGroup<AdvancedOptions>(kAdvancedOptionsKey, record, kAdvancedFields);
}

// There is no first-run branch: a missing sub-key simply yields mode 0 and empty texts.
bool loadMultiplayerOptions(MultiplayerOptions& record) {
    return loadGroup<MultiplayerOptions>(kMultiplayerOptionsKey, record, kMultiplayerFields);
}

bool saveMultiplayerOptions(const MultiplayerOptions& record) {
    return saveGroup<MultiplayerOptions>(kMultiplayerOptionsKey, record, kMultiplayerFields);
}

// A missing flag reads as 0, so on a first run every screen counts as not yet seen.
bool loadHelpScreenFlags() {
    SettingsKey settings(kHelpScreenKey);
    for (int i = 0; i < HelpScreenFlags::kCount; ++i) {
        programHelpScreenFlags.seen[i] = low16(settings.key.readInt(HeapString(kHelpScreenNames[i]), 0));
    }
    return true;
}

bool saveHelpScreenFlags() {
    SettingsKey settings(kHelpScreenKey);
    bool all = true;
    for (int i = 0; i < HelpScreenFlags::kCount; ++i) {
        // The write stands to the left of && so that it runs even after an earlier failure; the
        // other way round, one failed write would skip all later ones.
        all = settings.key.writeInt(HeapString(kHelpScreenNames[i]), programHelpScreenFlags.seen[i]) && all;
    }
    return all;
}

// Asks the registry on each call; no copy of this flag is kept in memory.
uint8_t loadCampaignDifficultyHelpSeen() {
    SettingsKey settings(kHelpScreenKey);
    return settings.key.readByte(HeapString(kCampaignDifficultyHelp), 0);
}

bool saveCampaignDifficultyHelpSeen() {
    SettingsKey settings(kHelpScreenKey);
    return settings.key.writeByte(HeapString(kCampaignDifficultyHelp), 1);
}

// Numbers come back without a range check, so a caller must be ready for a stored value outside
// its own choices.
bool loadRandomMapSettings(RandomMapSettings& record) {
    return loadGroup<RandomMapSettings>(kRandomMapKey, record, kRandomMapFields);
}

bool saveRandomMapSettings(const RandomMapSettings& record) {
    return saveGroup<RandomMapSettings>(kRandomMapKey, record, kRandomMapFields);
}

void readPreselectedHero(char* out, size_t outSize) {
    // With no room even for a terminator, the buffer is left untouched.
    if (!out || outSize == 0) return;
    SettingsKey settings(kSettingsKey);
    // copyCut also zeroes the rest of the buffer, so all outSize bytes are written and must belong
    // to the caller.
    copyCut(std::span<char>(out, outSize), settings.key.readString(HeapString(kPreselectedHero), HeapString("")).c_str());
}

// A null name is stored as an empty text, which readPreselectedHero reports just like a missing
// value.
bool savePreselectedHero(const char* name) {
    SettingsKey settings(kSettingsKey);
    return settings.key.writeString(HeapString(kPreselectedHero), HeapString(name ? name : ""));
}

}  // namespace core
