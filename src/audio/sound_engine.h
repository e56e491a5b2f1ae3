#pragma once
// The sound engine: the one object through which every sound of the game is played. It owns a
// table of voices (one playing sound each), a bank of sound file images held in memory and keyed
// by a sound id, the choice of a provider with its environment reverb, and the reading of sound
// files from the archives. It plays through the platform's sound library; every call is made on
// the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_library.h"

namespace audio {

using SoundEndCallback = void (*)(int sampleId);
// Told a voice's index: before the voice is taken for a sound of higher priority, or when its
// sound has ended.
using VoiceCallback = void (*)(int voice);

constexpr int kMaxVoices = 30;
constexpr int kBankEntries = 200;
constexpr int kMaxProviders = 16;
constexpr int kProviderNameLength = 255;
constexpr int kSoundNameLength = 260;     // file names and the custom archive, with terminator
constexpr int kDefaultVoices = 16;        // the count the mixer has without being told
constexpr int kSimpleSoundVoices = 8;
constexpr int kFreeVoicePriority = -10;
constexpr int kOneShotPriority = 140;

// Game texts of the provider list.
constexpr int kTextNoProvider = 256;
constexpr int kTextEndOfProviders = 257;

// Sources of sound files (loadSoundData).
enum SoundSource : int16_t {
    kSourceEffects = 0,      // "Assets\SoundFX.xcr"
    kSourceSpeech = 1,       // the language's "GameSpeech.xcr"
    kSourceCampaign = 2,     // the language's "CampaignSpeech.xcr"
    kSourceLooseFile = 3,    // a path on disk
    kSourceSideVoices = 4,   // the side voice archive of the unit code that begins the name
    kSourceCustom = 5,       // the archive named by the custom archive
};

// Refusal codes (lastError).
constexpr int kSoundErrorNoOutput = 2;
constexpr int kSoundErrorBadVoice = 9;
constexpr int kSoundErrorNoVoice = 11;
constexpr int kSoundErrorNoSound = 18;
constexpr int kSoundErrorNotStream = 19;

struct SoundVoice {
    int32_t bankEntry = -1;  // the bank entry whose image the sample plays; -1 for none
    bool inUse = false;
    platform::SampleHandle sample = 0;
    bool playing = false;     // started and not yet seen finished
    platform::StreamHandle stream = 0;
    bool isStream = false;
    bool autoRelease = false;  // release the voice when its sound ends
    int32_t priority = kFreeVoicePriority;
    bool noSteal = false;
};

struct SoundBankEntry {
    uint8_t* image = nullptr;  // the whole sound file, on the program heap
    int32_t soundId = -1;      // -1: a free entry
    bool isMp3 = false;
    int32_t size = 0;
    bool freeWhenDone = false;  // a one-shot file: freed once no voice plays it
};

class SoundEngine {
public:
    // With sound off nothing is ever asked of the library. Under the simple-sound switch the
    // engine has 8 voices; otherwise a count other than 16 is held to 1-30 and given to the
    // mixer.
    SoundEngine(int voices, bool soundOn);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // --- driver -----------------------------------------------------------------------------
    // 0, or 2 when the output does not open; with want3D the providers are listed.
    int openSoundDriver(bool want3D, int ignored, VoiceCallback voiceFinished);
    void shutdownSoundEngine();
    int releaseAllSounds();

    // --- bank -------------------------------------------------------------------------------
    int loadBankSound(const char* fileName, int32_t soundId, int16_t source);
    int unloadBankSound(int32_t soundId, int mode);
    uint8_t* loadSoundData(const char* name, int16_t source, int32_t* size);
    void freeSoundData(uint8_t* image);
    void setCustomArchive(const char* archive);

    // --- voices -----------------------------------------------------------------------------
    int allocateVoice(int32_t soundId, int32_t priority, bool want3D, bool noSteal);
    int playVoice(int voice, int loopCount, int autoRelease);
    int stopVoice(int voice);
    int releaseVoice(int voice);
    int setVoiceVolume(int voice, int volume);
    int voiceVolume(int voice);
    int setVoicePan(int voice, float pan);
    int openStreamVoice(const char* fileName, int32_t priority);
    int closeStreamVoice(int voice);
    void closeAllStreams();
    void pauseAllVoices(bool pause);
    int pauseVoice(int voice, bool pause);
    void reapFinishedSounds();
    bool setVoiceStolenCallback(VoiceCallback callback);
    int playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int16_t source);

    // --- providers and environments ---------------------------------------------------------
    int16_t enumerate3DProviders();
    void restart3DProviderList();
    const char* nextWorking3DProvider();
    int select3DProvider(const char* name);
    bool providerSupportsEax(const char* name);
    void reopenCurrent3DProvider();
    int setEaxEnabled(bool on);
    bool isEaxEnabled() const;
    int setEaxEnvironment(int code);

    // --- state ------------------------------------------------------------------------------
    bool started() const { return started_; }
    bool soundOn() const { return soundOn_; }
    int voiceCount() const { return voiceCount_; }
    int lastError() const { return lastError_; }
    bool eaxAvailable() const { return eaxAvailable_; }
    platform::ProviderHandle current3DProvider() const { return currentProvider_; }
    int16_t providerCount() const { return static_cast<int16_t>(providers_.size()); }
    // A voice's or bank entry's record (an empty one for an index outside the tables).
    const SoundVoice& voice(int index) const;
    const SoundBankEntry& bankEntry(int index) const;
    int bankEntriesInUse() const;

private:
    struct Provider {
        std::string name;
        platform::ProviderHandle handle = 0;
    };

    bool voiceIndexOk(int voice);  // 0 <= voice < voiceCount, else lastError 9
    int findBankEntry(int32_t soundId) const;
    int takeVoice(int32_t priority);  // a free voice, or a stolen one; -1 with lastError 11
    void applyLoopCount(SoundVoice& v, int loopCount);
    void freeBankEntry(int entry);
    void clearVoice(SoundVoice& v);
    void listProviders();
    int findProvider(const char* name) const;
    void testEax(platform::ProviderHandle provider);

    platform::SoundLibrary* library_ = nullptr;  // the library of the engine's start; null with sound off
    bool started_ = false;
    bool soundOn_ = false;
    bool simpleSound_ = false;
    int voiceCount_ = 0;
    int lastError_ = 0;
    bool eaxOn_ = false;
    bool eaxAvailable_ = false;
    platform::ProviderHandle currentProvider_ = 0;
    SoundVoice voices_[kMaxVoices];
    SoundBankEntry bank_[kBankEntries];
    VoiceCallback voiceStolen_ = nullptr;
    VoiceCallback voiceFinished_ = nullptr;
    char customArchive_[kSoundNameLength] = {};
    std::vector<Provider> providers_;
    size_t providerCursor_ = 0;
    int32_t tempIdCounter_ = -2000;
};

// The program's engine (null before start-up made it).
SoundEngine* soundEngine();

// The callers' short forms, played through the program's engine; -1 (or nothing) without one.
// A sound file from the sound archive, once, in the middle, at a volume (0-127).
int playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int source);
void playSoundFile(const char* fileName, int volume);
// A voice streaming a file on disk at a priority; -1 when none can be had.
int openStreamVoice(const char* path, int priority);
// Starts a voice: loopCount -1 loops for ever, n > 0 plays n times; autoRelease frees the voice
// when it ends.
int playVoice(int voice, int loopCount, int autoRelease);
int setVoiceVolume(int voice, int volume);
int closeStreamVoice(int voice);

}  // namespace audio
