#pragma once
// The sound sets: which sounds are loaded into the sound engine's bank under which ids, and when.
// The interface sets (buttons, sliders, screen effects) hold fixed ids below 200 with voices of
// their own; the level set is loaded for each game; the unit voice bank caches up to 40 unit and
// announcer sounds under ids 200 + slot, loaded on demand from names built from type codes and
// evicted oldest first.
#include <array>
#include <cstddef>
#include <cstdint>

#include "world/figures/figure_sound_ids.h"

namespace audio {

// What the sets ask of the sound engine. The program's sets use its engine; tests put their own.
class SoundSetEngine {
public:
    virtual ~SoundSetEngine() = default;
    virtual int loadBankSound(const char* fileName, int32_t soundId, int16_t source) = 0;
    virtual int unloadBankSound(int32_t soundId, int mode) = 0;
    virtual int allocateVoice(int32_t soundId, int32_t priority, bool want3D, bool noSteal) = 0;
    virtual int releaseVoice(int voice) = 0;
    virtual int setVoiceVolume(int voice, int volume) = 0;
};
SoundSetEngine& soundSetEngine();
void setSoundSetEngine(SoundSetEngine* engine);  // null: the program's sound engine

// --- interface voices ---------------------------------------------------------------------------

// Positions of the interface voices.
enum InterfaceVoice : int {
    kBoomVoice = 0,
    kClickVoice = 1,
    kHighlightVoice = 2,
    kHighlightLeftVoice = 3,
    kHighlightRightVoice = 4,
    kFadeVoice = 5,
    kStatPopVoice = 6,
    kScreenClickVoice = 11,
    kSoftVoice = 15,
    kSliderVoice = 16,
    kPageTurnVoice = 28,
    kPageTurn2Voice = 29,
    kErrorVoice = 33,
};

// The voice indexes of the interface sounds, -1 for none.
struct InterfaceVoices {
    static constexpr int kCount = 34;
    std::array<int32_t, kCount> voice;
    InterfaceVoices() { voice.fill(-1); }
    int32_t& operator[](int position) { return voice[static_cast<std::size_t>(position)]; }
    int32_t operator[](int position) const { return voice[static_cast<std::size_t>(position)]; }
};
InterfaceVoices& interfaceVoices();

// Bank ids of the interface sets.
constexpr int32_t kBoomSound = 0;
constexpr int32_t kClickSound = 3;
constexpr int32_t kErrorSound = 21;
constexpr int32_t kSliderSound = 20;

// The first call sets every interface voice to -1 (true); later calls do nothing (false).
bool resetInterfaceVoices();
// Each set loads once unless forced; a forced load first releases the set's voices and unloads its
// ids, so that entering a screen again never takes a second voice or bank entry.
bool loadInterfaceSounds(bool force);
void unloadInterfaceSounds();
bool loadScreenSounds(bool force);
void unloadScreenSounds();
bool loadSliderSound();
void unloadSliderSound();
// Every interface voice at the OverallVolume preference.
void applyInterfaceVolumes();

// --- the level set ------------------------------------------------------------------------------

// The fixed ids (world::kFireSound, world::kBuildSound) are the figures' (world/figures/figure_sound_ids.h).

// Bank ids by a unit type's movement sound kind (-1 for kinds without a sound).
using MovementSounds = std::array<int32_t, world::kMovementSoundKinds>;
MovementSounds& movementSounds();
struct HeartbeatSounds {
    int32_t fast = -1;
    int32_t slow = -1;
};
HeartbeatSounds& heartbeatSounds();

// The voices of the looping object sounds per type, all -1 when the level set loads.
constexpr int kMaxBuildingVoiceTypes = 480;
constexpr int kMaxFeatureVoiceTypes = 520;
constexpr int kMaxArmyVoiceTypes = 480;
struct TypeVoiceCaches {
    std::array<int32_t, kMaxBuildingVoiceTypes> building;
    std::array<int32_t, kMaxBuildingVoiceTypes> buildingAmbient;
    std::array<int32_t, kMaxFeatureVoiceTypes> feature;
    std::array<int32_t, kMaxArmyVoiceTypes> army;
    TypeVoiceCaches() { clear(); }
    void clear() {
        building.fill(-1);
        buildingAmbient.fill(-1);
        feature.fill(-1);
        army.fill(-1);
    }
};
TypeVoiceCaches& typeVoiceCaches();

// Loads the level set (the unit sounds unless noUnitSounds) once unless forced, then readies the
// voice bank with 40 places; a forced load unloads what the set holds first.
bool loadLevelSounds(bool noUnitSounds, bool force);
bool unloadLevelSounds();

// --- the unit voice bank ------------------------------------------------------------------------

constexpr int kVoiceBankKinds = 17;
constexpr int kVoiceBankMaxSlots = 8592;
constexpr int kVoiceBankMaxCapacity = 50;
constexpr int kLevelVoiceBankCapacity = 40;
constexpr int kCustomVoiceSets = 8;
constexpr int kCustomVoiceNameSize = 20;
constexpr int kCustomVoiceSlots = 11;
constexpr int32_t kVoiceBankFirstId = 200;
constexpr int16_t kRecentAge = 20;  // a sound at this age or younger was heard recently

// The slot numbering of one revision: where each kind's slots begin and how many types the tables
// are sized for.
struct VoiceBankLayout {
    int slotCount;
    int armyTypes;
    int buildingTypes;
    int featureTypes;
    int numberedSounds;  // kind 6
    std::array<int, kVoiceBankKinds> base;
    int customBase;
};
const VoiceBankLayout& voiceBankLayout();  // of the current revision

struct VoiceSlot {
    bool loaded = false;
    int32_t bankId = -1;
    int16_t lruPosition = -1;
};
struct VoiceBankPlace {
    int32_t slot = -1;  // -1 free
    int16_t age = 0;
};

struct VoiceBank {
    std::array<VoiceSlot, kVoiceBankMaxSlots> slots{};
    std::array<VoiceBankPlace, kVoiceBankMaxCapacity> lru{};
    int16_t used = 0;
    int16_t capacity = 0;
    char customNames[kCustomVoiceSets][kCustomVoiceNameSize] = {};
    VoiceBankLayout layout{};
    bool ready = false;
};
VoiceBank& voiceBank();

bool initVoiceBank(int capacity);
bool clearVoiceBank();
// The sound id of a unit, object or announcer sound, loading it into a free or the longest idle
// place; -1 with recentCheck when it was heard within the last 20 aging steps; -3 when the bank is
// not ready, the kind, type or variant is outside the kind's range, or the sound does not load.
int32_t voiceBankId(int kind, int type, int variant, bool recentCheck, const char* voiceName);
// The slot of a kind, type and variant (with a voice name, of that custom voice set; with
// claimCustom an unknown name takes a free custom set); -1 when out of range or without a set.
int32_t voiceBankSlot(int kind, int type, int variant, const char* voiceName, bool claimCustom);
// The file name and source of a slot's sound; false when no name can be built.
bool voiceBankFileName(int kind, int type, int variant, const char* voiceName, char* out, int outSize, int16_t& source);
bool unloadVoiceSlot(int kind, int type, int variant, int slot, const char* voiceName);
// One aging step of every loaded place (every 18th interface timer tick).
void ageVoiceBank();

// Restores every set and the bank to their values at load, calling nothing (tests use it).
void resetSoundSets();

}  // namespace audio
