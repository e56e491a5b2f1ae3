// The sound sets and the unit voice bank.
#include "audio/sound_sets.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "audio/sound_engine.h"
#include "core/command_line.h"
#include "core/revision.h"
#include "core/settings.h"
#include "game/game_setup.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "view/weather.h"
#include "view/world_effects.h"

namespace audio {
namespace {

// --- the engine -----------------------------------------------------------------------------------

class ProgramSoundSetEngine final : public SoundSetEngine {
public:
    // Each method looks the engine up again on every call, so this object works before the sound
    // engine exists and after it is gone. With no engine the answer is -1, which voiceBankId and
    // loadSet treat as an ordinary failure.
    int loadBankSound(const char* fileName, int32_t soundId, int16_t source) override {
        SoundEngine* engine = soundEngine();
        return engine ? engine->loadBankSound(fileName, soundId, source) : -1;
    }
    int unloadBankSound(int32_t soundId, int mode) override {
        SoundEngine* engine = soundEngine();
        return engine ? engine->unloadBankSound(soundId, mode) : -1;
    }
    int allocateVoice(int32_t soundId, int32_t priority, bool want3D, bool noSteal) override {
        SoundEngine* engine = soundEngine();
        return engine ? engine->allocateVoice(soundId, priority, want3D, noSteal) : -1;
    }
    int releaseVoice(int voice) override {
        SoundEngine* engine = soundEngine();
        return engine ? engine->releaseVoice(voice) : -1;
    }
    int setVoiceVolume(int voice, int volume) override {
        SoundEngine* engine = soundEngine();
        return engine ? engine->setVoiceVolume(voice, volume) : -1;
    }
};

ProgramSoundSetEngine programEngine;
// Null means programEngine. The pointer is only borrowed, so an installed engine must outlive
// every call made through soundSetEngine().
SoundSetEngine* installedEngine = nullptr;

// --- the interface sets ---------------------------------------------------------------------------

constexpr int32_t kInterfacePriority = 20;

struct BankSound {
    int32_t id;
    const char* file;
};
// Ties a position in the shared voices array to the bank id its voice plays. Two positions may
// name the same id, as kClickVoice and kScreenClickVoice do.
struct SetVoice {
    int position;
    int32_t id;
};

constexpr BankSound kInterfaceSounds[] = {{kBoomSound, "Boom.wav"}, {kClickSound, "NewClick.wav"}, {kErrorSound, "Error.wav"}};
constexpr SetVoice kInterfaceSetVoices[] = {{kErrorVoice, kErrorSound}, {kBoomVoice, kBoomSound}, {kClickVoice, kClickSound}};

constexpr BankSound kScreenSounds[] = {{4, "Highlight.wav"}, {5, "HighlightL.wav"}, {6, "HighlightR.wav"}, {9, "Fade.wav"},
                                       {10, "StatPop.wav"},  {19, "FthSoft.wav"},   {1, "PageTurn.wav"},   {2, "PageTurn2.wav"}};
// kScreenClickVoice plays kClickSound, which is not among kScreenSounds but in kInterfaceSounds.
// The interface set therefore has to be loaded before this one for that voice to have its sound.
constexpr SetVoice kScreenSetVoices[] = {{kHighlightVoice, 4}, {kHighlightLeftVoice, 5}, {kHighlightRightVoice, 6},
                                         {kFadeVoice, 9},      {kStatPopVoice, 10},      {kScreenClickVoice, kClickSound},
                                         {kSoftVoice, 19},     {kPageTurnVoice, 1},      {kPageTurn2Voice, 2}};

constexpr BankSound kSliderSounds[] = {{kSliderSound, "SlideOpt.wav"}};
constexpr SetVoice kSliderSetVoices[] = {{kSliderVoice, kSliderSound}};

InterfaceVoices voices;
bool voicesReset = false;
bool interfaceLoaded = false;
bool screenLoaded = false;
bool sliderLoaded = false;

// The preference is clamped to 0..127 before it reaches the engine, so a stored 200 is sent as 127
// and a negative value as 0.
int overallVolume() { return std::clamp<int>(core::preferences().overallVolume, 0, 127); }

// Sounds go into the bank first because the voices are then allocated by bank id. Results of the
// loads are not checked; a failed allocation leaves a negative number in voices, and that position
// gets no volume. The voices are asked for without 3D and with noSteal set.
template <size_t S, size_t V>
void loadSet(const BankSound (&sounds)[S], const SetVoice (&setVoices)[V]) {
    SoundSetEngine& engine = soundSetEngine();
    for (const BankSound& sound : sounds) engine.loadBankSound(sound.file, sound.id, kSourceEffects);
    for (const SetVoice& v : setVoices) {
        voices[v.position] = engine.allocateVoice(v.id, kInterfacePriority, false, true);
        if (voices[v.position] >= 0) engine.setVoiceVolume(voices[v.position], overallVolume());
    }
}

// Undoes loadSet in reverse order: voices are released while their sounds are still in the bank,
// then the ids are unloaded. Setting each position to -1 makes a second call skip the releases,
// though the ids are sent to unloadBankSound again.
template <size_t S, size_t V>
void unloadSet(const BankSound (&sounds)[S], const SetVoice (&setVoices)[V]) {
    SoundSetEngine& engine = soundSetEngine();
    for (const SetVoice& v : setVoices) {
        if (voices[v.position] >= 0) engine.releaseVoice(voices[v.position]);
        voices[v.position] = -1;
    }
    for (const BankSound& sound : sounds) engine.unloadBankSound(sound.id, 1);
}

// --- the level set --------------------------------------------------------------------------------

struct MovementSound {
    // Index into the movement table, or -1 for a sound that is loaded into the bank but not
    // published there.
    int entry;
    int32_t id;
    const char* file;
};

// The level set of each revision: the earlier one has no "Bike.wav" and every other unit sound one
// id lower.
constexpr MovementSound kCurrentMovement[] = {
    {0, 50, "Walk.wav"},     {1, 45, "Stomp.wav"},     {2, 48, "Trot.wav"},      {3, 31, "Flap.wav"},
    {4, 41, "Soar.wav"},     {5, 44, "Splash.wav"},    {6, 49, "Wagon.wav"},     {7, 36, "Pad.wav"},
    {8, 29, "Fire.wav"},     {9, 42, "Sparkles.wav"},  {10, 27, "Clank.wav"},    {11, 38, "Skeleton.wav"},
    {12, 39, "SplashMove.wav"}, {13, 40, "MarshMove.wav"}, {14, 26, "Bike.wav"}};
// There is no entry 14 here, so loading this table does not write movement[14].
constexpr MovementSound kEarlierMovement[] = {
    {0, 49, "Walk.wav"},     {1, 44, "Stomp.wav"},     {2, 47, "Trot.wav"},      {3, 30, "Flap.wav"},
    {4, 40, "Soar.wav"},     {5, 43, "Splash.wav"},    {6, 48, "Wagon.wav"},     {7, 35, "Pad.wav"},
    {8, 28, "Fire.wav"},     {9, 41, "Sparkles.wav"},  {10, 26, "Clank.wav"},    {11, 37, "Skeleton.wav"},
    {12, 38, "SplashMove.wav"}, {13, 39, "MarshMove.wav"}};
// The same file may be loaded under several ids: "Trot.wav" is held here as 54 and 55 as well as
// under 48 in kCurrentMovement.
constexpr MovementSound kCurrentBefore[] = {{-1, 53, "Scream.wav"}, {-1, 54, "Trot.wav"}, {-1, 55, "Trot.wav"}};
constexpr MovementSound kEarlierBefore[] = {{-1, 52, "Scream.wav"}, {-1, 53, "Trot.wav"}, {-1, 54, "Trot.wav"}};
constexpr MovementSound kCurrentAfter[] = {{30, 56, "Falling0.wav"}, {31, 57, "Falling1.wav"}, {32, 58, "EggDestroy.wav"}};
constexpr MovementSound kEarlierAfter[] = {{30, 55, "Falling0.wav"}, {31, 56, "Falling1.wav"}, {32, 57, "EggDestroy.wav"}};
// The order matters: loadLevelSounds takes element 0 as the fast id and element 1 as the slow one.
// The earlier table must keep the same order and length, since one reference is bound to either.
constexpr BankSound kCurrentHeartbeat[] = {{60, "HeartBeatFast.wav"}, {59, "HeartBeatSlow.wav"}};
constexpr BankSound kEarlierHeartbeat[] = {{59, "HeartBeatFast.wav"}, {58, "HeartBeatSlow.wav"}};
// Loaded in both revisions and even with noUnitSounds, because these ids do not depend on the
// revision.
constexpr BankSound kLevelFixed[] = {{world::kFireSound, "Fire.wav"}, {world::kBuildSound, "Build.wav"}};

// Filled with -1 at start-up because a zeroed array would read as bank id 0, which is the real id
// kBoomSound.
MovementSounds movement = [] {
    MovementSounds ids;
    ids.fill(-1);
    return ids;
}();
HeartbeatSounds heartbeat;
TypeVoiceCaches typeVoices;
bool levelLoaded = false;
// Together with levelEarlier this records what the last load put into the bank, so that
// unloadLevelSounds removes exactly those ids even if the settings or the revision have changed
// since.
bool levelUnitSounds = false;
bool levelEarlier = false;  // the revision whose ids were loaded

// The id is published in movement whether or not the engine managed to load the file, so a reader
// of the table can't take an id there as proof of a loaded sound.
template <size_t N>
void loadMovement(const MovementSound (&sounds)[N]) {
    for (const MovementSound& sound : sounds) {
        soundSetEngine().loadBankSound(sound.file, sound.id, kSourceEffects);
        if (sound.entry >= 0) movement[static_cast<size_t>(sound.entry)] = sound.id;
    }
}

template <size_t N>
void unloadMovement(const MovementSound (&sounds)[N]) {
    for (const MovementSound& sound : sounds) soundSetEngine().unloadBankSound(sound.id, 1);
}

// --- the voice bank -------------------------------------------------------------------------------

constexpr VoiceBankLayout kCurrentLayout{
    5530, 280, 330, 520, 160,
    {0, 330, 940, 2060, 4580, 660, 5100, 5260, 5350, 3180, 5370, 3460, 3740, 5400, 4300, 5403, 5404}, 5442};
// Slot numbers differ between the revisions, so a slot is only meaningful with the layout that
// produced it. In both, the custom sets fill the end: 8504 + 8 sets * 11 slots = 8592, the slot
// count, which is also kVoiceBankMaxSlots.
constexpr VoiceBankLayout kEarlierLayout{
    8592, 480, 480, 512, 130,
    {0, 480, 1440, 3360, 7680, 960, 8192, 8322, 8412, 5280, 8432, 5760, 6240, 8462, 7200, 8465, 8466}, 8504};

// These counts are the same in both revisions and must agree with the gaps between the layout
// bases. For example 15 classes * 6 variants = 90 slots, which is 5350 - 5260 for kind 7 in the
// current layout.
constexpr int kAttackClasses = 15;
constexpr int kAttackVariants = 6;
constexpr int kDeathSounds = 20;
constexpr int kAnnouncerSounds = 30;
constexpr int kMissileSounds = 38;

// For a loaded slot, slots[slot].lruPosition and lru[position].slot point at each other, and used
// counts the occupied places. Code that changes one of the three must change the others;
// voiceBankId and unloadSlotAt do so.
VoiceBank bank;

// The kinds that can take their sound from a named voice set. For other kinds a voice name is
// ignored and the type decides.
bool isCustomKind(int kind) { return kind == 2 || kind == 3 || kind == 9 || kind == 12 || kind == 14; }
bool hasVoiceName(const char* name) { return name && name[0]; }

// The offset of a kind's sound within a custom voice set; -1 when the variant is not one.
int customOffset(int kind, int variant) {
    // The result is added to customBase + 11 * set index, so it must stay below kCustomVoiceSlots.
    // Kind 2 variant 3 gives 3, and kind 3 variant 2 gives 4 + 2 = 6. Variants matter only for
    // kinds 2 and 3.
    switch (kind) {
        case 2: return variant >= 1 && variant <= 4 ? variant : -1;
        case 3: return variant >= 1 && variant <= 4 ? 4 + variant : -1;
        case 9: return 8;
        case 14: return 9;
        case 12: return 10;
        default: return -1;
    }
}

// The name is cut to 19 characters and a terminator, just as claimCustomName stores it; without
// the cut a longer name would never match its own entry. Names that agree in their first 19
// characters therefore share a set. The comparison is case-sensitive.
int findCustomName(const char* name) {
    char cut[kCustomVoiceNameSize];
    std::snprintf(cut, sizeof cut, "%s", name);
    for (int i = 0; i < kCustomVoiceSets; ++i) {
        if (bank.customNames[i][0] && std::strcmp(bank.customNames[i], cut) == 0) return i;
    }
    return -1;
}

// Looks for the name before taking a free entry, so one name never holds two sets. Once all eight
// are taken a new name gets -1, until unloadVoiceSlot frees one or initVoiceBank clears them.
int claimCustomName(const char* name) {
    const int found = findCustomName(name);
    if (found >= 0) return found;
    for (int i = 0; i < kCustomVoiceSets; ++i) {
        if (!bank.customNames[i][0]) {
            std::snprintf(bank.customNames[i], sizeof bank.customNames[i], "%s", name);
            return i;
        }
    }
    return -1;
}

// The slot offset of a kind's sound within its region, and the region's size; -1 out of range.
int kindOffset(const VoiceBankLayout& layout, int kind, int type, int variant) {
    const auto inRange = [](int value, int count) { return value >= 0 && value < count; };
    switch (kind) {
        case 0: case 1: return inRange(type, layout.buildingTypes) ? type : -1;
        // Four slots are spaced per type, with the variant added on top: type 10 variant 3 gives
        // 43. The largest results can pass the end of the region, which voiceBankSlot checks
        // against regionEnd.
        case 2: case 3: return inRange(type, layout.armyTypes) && variant >= 0 && variant <= 4 ? 4 * type + variant : -1;
        case 4: return inRange(type, layout.featureTypes) ? type : -1;
        case 5: case 9: case 11: case 14: return inRange(type, layout.armyTypes) ? type : -1;
        case 6: return inRange(type, layout.numberedSounds) ? type : -1;
        case 7: return inRange(type, kAttackClasses) && inRange(variant, kAttackVariants) ? kAttackVariants * type + variant : -1;
        case 8: return inRange(type, kDeathSounds) ? type : -1;
        case 10: return inRange(type, kAnnouncerSounds) ? type : -1;
        case 12: return inRange(type, layout.armyTypes) && inRange(variant, 2) ? 2 * type + variant : -1;
        // Kinds 13 and 15 ignore the type when choosing a slot, so there are three slots and one
        // slot for them in the whole bank.
        case 13: return variant >= 1 && variant <= 3 ? variant - 1 : -1;
        case 15: return 0;
        case 16: return inRange(type, kMissileSounds) ? type : -1;
        default: return -1;
    }
}

// The end of a kind's region: the next base above its own, or the custom sets.
int regionEnd(const VoiceBankLayout& layout, int kind) {
    // The bases are not in ascending order of kind, so the next region has to be searched for. In
    // the current layout kind 4 starts at 4580 and ends at 5100, the base of kind 6, while kind 5
    // lies far below at 660.
    int end = layout.customBase;
    for (int base : layout.base) {
        if (base > layout.base[static_cast<size_t>(kind)] && base < end) end = base;
    }
    return end;
}

// The type code of an army type index; at or above the number of army types, the hero of a side
// (or, with localHero, the local player's hero).
rules::TypeCode armyCode(int type, bool localHero) {
    const rules::TypeTables& tables = rules::typeTables();
    // A code of 0 stands for no type and makes voiceBankFileName fail.
    if (type < 0) return 0;
    if (type < tables.armyCount && type < rules::kArmyTypeRows) return tables.armies[type].code;
    // Types past the army table count sides: armyCount + 2 is the hero of side 2. With localHero
    // the excess is ignored and the local player's number is used as the side. Sides outside 0..6
    // give no code.
    const int side = localHero ? game::localPlayer() : type - tables.armyCount;
    if (side < 0 || side > 6) return 0;
    return rules::sideHeroRecord(side).heroTypeCode;
}

rules::TypeCode buildingCode(int type) {
    const rules::TypeTables& tables = rules::typeTables();
    return type >= 0 && type < rules::kBuildingTypeRows ? tables.buildings[type].code : 0;
}

rules::TypeCode featureCode(int type) {
    const rules::TypeTables& tables = rules::typeTables();
    return type >= 0 && type < rules::kFeatureTypeRows ? tables.features[type].code : 0;
}

bool levelDigit(char c) { return c >= '0' && c <= '4'; }

void unloadSlotAt(int slot) {
    // Frees the slot, its engine entry and its place together. The position is checked first
    // because a slot without a place holds -1, which must not index lru or lower used.
    VoiceSlot& s = bank.slots[static_cast<size_t>(slot)];
    soundSetEngine().unloadBankSound(slot + kVoiceBankFirstId, 1);
    if (s.lruPosition >= 0 && s.lruPosition < kVoiceBankMaxCapacity) {
        bank.lru[static_cast<size_t>(s.lruPosition)] = VoiceBankPlace{};
        if (bank.used > 0) --bank.used;
    }
    s = VoiceSlot{};
}

}  // namespace

SoundSetEngine& soundSetEngine() { return installedEngine ? *installedEngine : programEngine; }
// Sounds already loaded are not moved: a later unload goes to whichever engine is installed at
// that moment, so unload the sets before switching.
void setSoundSetEngine(SoundSetEngine* engine) { installedEngine = engine; }

// --- interface sets -------------------------------------------------------------------------------

InterfaceVoices& interfaceVoices() { return voices; }

bool resetInterfaceVoices() {
    // The guard keeps a later call from wiping the indexes of voices that are still allocated,
    // which unloadSet could then no longer release.
    if (voicesReset) return false;
    voicesReset = true;
    voices = InterfaceVoices{};
    return true;
}

bool loadInterfaceSounds(bool force) {
    if (interfaceLoaded && !force) return true;
    // Releasing first matters because loadSet overwrites the positions in voices; without it the
    // old voice indexes would be lost while the engine still held them.
    if (interfaceLoaded) unloadInterfaceSounds();
    loadSet(kInterfaceSounds, kInterfaceSetVoices);
    interfaceLoaded = true;
    return true;
}

void unloadInterfaceSounds() {
    unloadSet(kInterfaceSounds, kInterfaceSetVoices);
    interfaceLoaded = false;
}

bool loadScreenSounds(bool force) {
    if (screenLoaded && !force) return true;
    if (screenLoaded) unloadScreenSounds();
    loadSet(kScreenSounds, kScreenSetVoices);
    screenLoaded = true;
    return true;
}

void unloadScreenSounds() {
    unloadSet(kScreenSounds, kScreenSetVoices);
    screenLoaded = false;
}

bool loadSliderSound() {
    if (sliderLoaded) return true;
    loadSet(kSliderSounds, kSliderSetVoices);
    sliderLoaded = true;
    return true;
}

void unloadSliderSound() {
    unloadSet(kSliderSounds, kSliderSetVoices);
    sliderLoaded = false;
}

// loadSet applies the volume only at allocation, so this has to run after the preference changes
// for held voices to follow it. Positions at -1 have no voice and are skipped.
void applyInterfaceVolumes() {
    for (int position = 0; position < InterfaceVoices::kCount; ++position) {
        if (voices[position] != -1) soundSetEngine().setVoiceVolume(voices[position], overallVolume());
    }
    // The weather's looping voice follows the same preference.
    if (view::WorldEffects* effects = view::worldEffects()) effects->weather().adjustRainVolume();
}

// --- level set ------------------------------------------------------------------------------------

MovementSounds& movementSounds() { return movement; }
HeartbeatSounds& heartbeatSounds() { return heartbeat; }
TypeVoiceCaches& typeVoiceCaches() { return typeVoices; }

bool loadLevelSounds(bool noUnitSounds, bool force) {
    if (levelLoaded && !force) return true;
    if (levelLoaded) unloadLevelSounds();
    // The cached voice indexes belong to the previous level's sounds, so they are dropped before
    // the new ids are loaded.
    typeVoices.clear();
    // Stored rather than asked again on unload, so that both directions use the same id tables.
    levelEarlier = core::revision().id == core::RevisionId::Earlier;
    if (!noUnitSounds) {
        if (levelEarlier) {
            loadMovement(kEarlierBefore);
            loadMovement(kEarlierMovement);
            loadMovement(kEarlierAfter);
        } else {
            loadMovement(kCurrentBefore);
            loadMovement(kCurrentMovement);
            loadMovement(kCurrentAfter);
        }
        const auto& pair = levelEarlier ? kEarlierHeartbeat : kCurrentHeartbeat;
        for (const BankSound& sound : pair) soundSetEngine().loadBankSound(sound.file, sound.id, kSourceEffects);
        heartbeat = HeartbeatSounds{pair[0].id, pair[1].id};
    }
    for (const BankSound& sound : kLevelFixed) soundSetEngine().loadBankSound(sound.file, sound.id, kSourceEffects);
    levelUnitSounds = !noUnitSounds;
    levelLoaded = true;
    // Has an effect only when the bank is not ready. On a forced reload that holds because
    // unloadLevelSounds has already called clearVoiceBank.
    initVoiceBank(kLevelVoiceBankCapacity);
    return true;
}

bool unloadLevelSounds() {
    if (!levelLoaded) return true;
    if (levelUnitSounds) {
        if (levelEarlier) {
            unloadMovement(kEarlierBefore);
            unloadMovement(kEarlierMovement);
            unloadMovement(kEarlierAfter);
        } else {
            unloadMovement(kCurrentBefore);
            unloadMovement(kCurrentMovement);
            unloadMovement(kCurrentAfter);
        }
        for (const BankSound& sound : levelEarlier ? kEarlierHeartbeat : kCurrentHeartbeat) {
            soundSetEngine().unloadBankSound(sound.id, 1);
        }
    }
    // Outside the unit sound condition, to match loadLevelSounds, which loads these ids in either
    // case.
    for (const BankSound& sound : kLevelFixed) soundSetEngine().unloadBankSound(sound.id, 1);
    levelLoaded = false;
    levelUnitSounds = false;
    clearVoiceBank();
    return true;
}

// --- voice bank -----------------------------------------------------------------------------------

const VoiceBankLayout& voiceBankLayout() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierLayout : kCurrentLayout;
}

VoiceBank& voiceBank() { return bank; }

bool initVoiceBank(int capacity) {
    // A bank that is ready keeps its contents, layout and capacity, and the new capacity is
    // ignored. Call clearVoiceBank first to change it.
    if (bank.ready) return true;
    bank.slots.fill(VoiceSlot{});
    bank.lru.fill(VoiceBankPlace{});
    std::memset(bank.customNames, 0, sizeof bank.customNames);
    bank.used = 0;
    // The lru array has 50 places, so a larger request is cut to 50; a negative one becomes 0,
    // with which voiceBankId always refuses.
    bank.capacity = static_cast<int16_t>(std::clamp(capacity, 0, kVoiceBankMaxCapacity));
    bank.layout = voiceBankLayout();
    bank.ready = true;
    return true;
}

bool clearVoiceBank() {
    // Goes over the whole array rather than the layout's slot count, so it needs no valid layout.
    // The custom names stay until the next initVoiceBank clears them.
    for (int slot = 0; slot < kVoiceBankMaxSlots; ++slot) {
        if (bank.slots[static_cast<size_t>(slot)].loaded) unloadSlotAt(slot);
    }
    bank.lru.fill(VoiceBankPlace{});
    bank.used = 0;
    bank.ready = false;
    return true;
}

int32_t voiceBankSlot(int kind, int type, int variant, const char* voiceName, bool claimCustom) {
    // A ready bank keeps the layout it was started with, so its slot numbers hold even if the
    // revision changes. Before that the current revision's layout answers.
    const VoiceBankLayout& layout = bank.ready ? bank.layout : voiceBankLayout();
    if (kind < 0 || kind >= kVoiceBankKinds) return -1;
    if (isCustomKind(kind) && hasVoiceName(voiceName)) {
        const int offset = customOffset(kind, variant);
        if (offset < 0) return -1;
        const int index = claimCustom ? claimCustomName(voiceName) : findCustomName(voiceName);
        if (index < 0) return -1;
        // In the current layout, kind 3 variant 1 of custom set 2 is 5442 + 11 * 2 + 5 = 5469,
        // which becomes bank id 5669. The type plays no part here.
        return layout.customBase + kCustomVoiceSlots * index + offset;
    }
    const int offset = kindOffset(layout, kind, type, variant);
    const int base = layout.base[static_cast<size_t>(kind)];
    // Keeps a slot from running into the next region. In the current layout kind 2, type 279,
    // variant 4 has offset 4 * 279 + 4 = 1120, and 940 + 1120 = 2060 is already kind 3's first
    // slot, so the result is -1.
    if (offset < 0 || base + offset >= regionEnd(layout, kind)) return -1;
    return base + offset;
}

bool voiceBankFileName(int kind, int type, int variant, const char* voiceName, char* out, int outSize, int16_t& source) {
    if (!out || outSize <= 0) return false;
    out[0] = 0;
    char code[kCustomVoiceNameSize] = {};
    const bool custom = isCustomKind(kind) && hasVoiceName(voiceName);
    // Writes the code's text into the shared code buffer as a side effect, and reports whether
    // there was a type at all.
    const auto typeCode = [&](rules::TypeCode c) {
        rules::typeCodeText(c, code);
        return c != 0;
    };
    const size_t size = static_cast<size_t>(outSize);
    source = kSourceSideVoices;
    int written = -1;
    switch (kind) {
        case 0: case 1: {
            if (!typeCode(buildingCode(type))) return false;
            // A building family shares one sound: its level digit becomes 'X'.
            const bool keepDigit = kind == 0 && code[1] == 'W' && code[2] != 'L';
            // Digits '0' to '4' are replaced so that all levels of a family name one file. Each
            // type still has its own slot, so the same file may be in the bank under several ids.
            // Kind 0 keeps the digit for codes with 'W' second and no 'L' third; kind 1 replaces
            // it even then.
            if (levelDigit(code[3]) && !keepDigit) code[3] = 'X';
            source = kSourceEffects;
            written = std::snprintf(out, size, kind == 0 ? "%s.wav" : "%sAmbient.wav", code);
            break;
        }
        case 4:
            if (!typeCode(featureCode(type))) return false;
            source = kSourceEffects;
            written = std::snprintf(out, size, "%sAmbient.wav", code);
            break;
        case 6:
            source = kSourceEffects;
            // Padded to two digits: type 7 gives "SS07.wav" and type 120 gives "SS120.wav".
            written = std::snprintf(out, size, "SS%02d.wav", type);
            break;
        case 7:
            source = kSourceEffects;
            written = std::snprintf(out, size, "Attack%d%d.wav", type, variant);
            break;
        case 8:
            source = kSourceEffects;
            written = std::snprintf(out, size, "Death%d.wav", type);
            break;
        case 10: {
            // The "SystemF" files are used only when the language number and the systemVoice
            // preference are both 0; any other combination reads "System" files.
            const bool female = core::languageSelection().number == 0 && core::preferences().systemVoice == 0;
            source = kSourceSpeech;
            written = std::snprintf(out, size, "%s%d.wav", female ? "SystemF" : "System", type);
            break;
        }
        case 16:
            source = kSourceEffects;
            written = std::snprintf(out, size, "Missile%d.wav", type);
            break;
        case 2: case 3: case 5: case 9: case 11: case 12: case 13: case 14: case 15: {
            // The voice name replaces the type's code, cut to the same 19 characters as the stored
            // custom names, so slot and file stay in step. Otherwise kinds 5 and 11 ask for the
            // local player's hero when the type is past the army table.
            if (custom) {
                std::snprintf(code, sizeof code, "%s", voiceName);
            } else if (!typeCode(armyCode(type, kind == 5 || kind == 11))) {
                return false;
            }
            switch (kind) {
                case 2: written = std::snprintf(out, size, "%sSelect%d.wav", code, variant); break;
                case 3: written = std::snprintf(out, size, "%sOrder%d.wav", code, variant); break;
                case 5: written = std::snprintf(out, size, "%sReady.wav", code); break;
                case 9: written = std::snprintf(out, size, "%sDeathblow.wav", code); break;
                case 11: written = std::snprintf(out, size, "%sAmbient.wav", code); break;
                case 12: written = std::snprintf(out, size, variant == 0 ? "%sBuild.wav" : "%sCantBuild.wav", code); break;
                case 13: written = std::snprintf(out, size, "%sSpell%d.wav", code, variant); break;
                case 14: written = std::snprintf(out, size, "%sConversion.wav", code); break;
                default: written = std::snprintf(out, size, "%sMana.wav", code); break;
            }
            break;
        }
        default: return false;
    }
    // snprintf returns the length the full text would need, so a result of outSize or more means
    // the name was cut. That counts as failure, since a shortened name would point to a different
    // file; out then still holds the cut text.
    return written > 0 && written < outSize;
}

int32_t voiceBankId(int kind, int type, int variant, bool recentCheck, const char* voiceName) {
    if (!bank.ready || kind < 0 || kind >= kVoiceBankKinds) return -3;
    // Claims a custom set for an unknown name even if the file later fails to load, so the name
    // goes on using one of the eight sets.
    const int32_t slot = voiceBankSlot(kind, type, variant, voiceName, true);
    if (slot < 0 || slot >= bank.layout.slotCount) return -3;
    VoiceSlot& s = bank.slots[static_cast<size_t>(slot)];
    if (s.loaded) {
        VoiceBankPlace* place = s.lruPosition >= 0 && s.lruPosition < bank.capacity ? &bank.lru[static_cast<size_t>(s.lruPosition)] : nullptr;
        // Tested before the age is reset, so a refused request does not count as hearing the sound
        // and the age goes on growing. At age 20 the answer is -1; at 21 the id is returned and
        // the age goes back to 0. A sound being loaded for the first time never reaches this test.
        if (recentCheck && place && place->age <= kRecentAge) return -1;
        if (place) place->age = 0;
        return slot + kVoiceBankFirstId;
    }
    int position = -1;
    if (bank.used >= bank.capacity) {
        if (bank.capacity < 1) return -3;
        for (int i = 0; i < bank.capacity; ++i) {
            const VoiceBankPlace& p = bank.lru[static_cast<size_t>(i)];
            // The comparison is strict, so among equal ages the lowest place wins: ages 3, 9, 9
            // evict place 1.
            if (p.slot >= 0 && (position < 0 || p.age > bank.lru[static_cast<size_t>(position)].age)) position = i;
        }
        if (position < 0) return -3;
        // Passing the slot directly skips the name lookup, so evicting a custom sound leaves its
        // name's set reserved. The freed place stays in position for the new sound.
        if (!unloadVoiceSlot(-1, 0, 0, bank.lru[static_cast<size_t>(position)].slot, nullptr)) return -3;
    }
    char name[64];
    int16_t source = 0;
    // Any eviction has already happened here, so a failed load leaves that place free and used one
    // lower; the old sound is not brought back.
    if (!voiceBankFileName(kind, type, variant, voiceName, name, sizeof name, source) ||
        soundSetEngine().loadBankSound(name, slot + kVoiceBankFirstId, source) < 0) {
        s = VoiceSlot{};
        return -3;
    }
    if (position < 0) {
        // Free places are taken from the top, so an empty bank of 40 fills place 39 first. Skipped
        // after an eviction, which has already chosen the place.
        for (int i = bank.capacity - 1; i >= 0 && position < 0; --i) {
            if (bank.lru[static_cast<size_t>(i)].slot < 0) position = i;
        }
    }
    if (position < 0) {
        // A sound without a place could never be aged or evicted, so the load is taken back
        // instead of keeping it.
        soundSetEngine().unloadBankSound(slot + kVoiceBankFirstId, 1);
        s = VoiceSlot{};
        return -3;
    }
    s.loaded = true;
    s.bankId = slot + kVoiceBankFirstId;
    s.lruPosition = static_cast<int16_t>(position);
    bank.lru[static_cast<size_t>(position)] = VoiceBankPlace{slot, 0};
    ++bank.used;
    return s.bankId;
}

bool unloadVoiceSlot(int kind, int type, int variant, int slot, const char* voiceName) {
    if (slot < 0) {
        // Looks the name up without claiming it, so trying to unload an unknown voice does not use
        // up a custom set.
        slot = voiceBankSlot(kind, type, variant, voiceName, false);
        if (slot < 0) return false;
        if (isCustomKind(kind) && hasVoiceName(voiceName)) {
            const int index = findCustomName(voiceName);
            // The name is freed even when this slot is not loaded, which lets claimCustomName give
            // the set to another name. Only a call by kind and name does this, not one by slot
            // number.
            if (index >= 0) bank.customNames[index][0] = 0;
        }
    }
    if (slot >= kVoiceBankMaxSlots) return false;
    // A slot that is already empty counts as success, so callers may unload twice.
    if (!bank.slots[static_cast<size_t>(slot)].loaded) return true;
    unloadSlotAt(slot);
    return true;
}

void ageVoiceBank() {
    if (!bank.ready || bank.capacity <= 0) return;
    for (int i = 0; i < bank.capacity; ++i) {
        VoiceBankPlace& place = bank.lru[static_cast<size_t>(i)];
        if (place.slot < 0 || place.slot >= kVoiceBankMaxSlots || !bank.slots[static_cast<size_t>(place.slot)].loaded) continue;
        // Stops at INT16_MAX: wrapping to a negative age would make the longest idle sound look
        // recently heard and keep it from being evicted.
        if (place.age < INT16_MAX) ++place.age;
    }
}

// Only the records are cleared, so whatever the engine still holds is neither unloaded nor
// released. The engine set by setSoundSetEngine stays installed, and voiceBankId answers -3 until
// initVoiceBank runs again.
void resetSoundSets() {
    voices = InterfaceVoices{};
    voicesReset = false;
    interfaceLoaded = screenLoaded = sliderLoaded = false;
    movement.fill(-1);
    heartbeat = HeartbeatSounds{};
    typeVoices.clear();
    levelLoaded = levelUnitSounds = levelEarlier = false;
    bank.slots.fill(VoiceSlot{});
    bank.lru.fill(VoiceBankPlace{});
    std::memset(bank.customNames, 0, sizeof bank.customNames);
    bank.used = 0;
    bank.capacity = 0;
    bank.ready = false;
}

}  // namespace audio
