#pragma once
// The sound engine as the shell uses it.
//
// Interim: until the sound subsystem is built, the engine opens no device and plays nothing; it
// records the settings it is given so that start-up can be followed, and, while asked to, the
// sounds it is told to play.
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

using SoundEndCallback = void (*)(int sampleId);
// Told a voice's index: before the voice is taken for a sound of higher priority, or when its
// sound has ended.
using VoiceCallback = void (*)(int voice);

constexpr int kMaxVoices = 30;
constexpr int kBankEntries = 200;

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

class SoundEngine {
public:
    SoundEngine(int voices, bool soundOn);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // --- driver -----------------------------------------------------------------------------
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
    // Foundation stub observers, replaced with the engine: reaps so far, voices paused.
    int reaps() const { return reaps_; }
    bool paused() const { return paused_; }

private:
    int reaps_ = 0;
    bool paused_ = false;
    bool started_ = false;
    bool soundOn_ = false;
    int voiceCount_ = 0;
    int lastError_ = 0;
    bool eaxAvailable_ = false;
};

// The program's engine (null before start-up made it).
SoundEngine* soundEngine();

// Loads a sound file into the bank and plays it (loopCount as a voice's loop count, 0 once),
// panned (64.0 the middle) at a volume (0-127), from a source (0 the sound archive); the voice, or
// -1 when it cannot be played. Interim: always -1.
int playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int source);
// Loads a sound file into the bank and plays it once in the middle at a volume (0-127).
void playSoundFile(const char* fileName, int volume);
// A one-shot sound at a map tile, with the volume and pan of its distance from the view.
void playSoundAtPosition(const char* fileName, int x, int y);

// One sound the engine was told to play: a plain one with its arguments, or a positioned one with
// its tile.
struct SoundRequest {
    bool positioned = false;
    std::string fileName;
    int loopCount = 0;
    bool want3D = false;
    float pan = 0.0f;
    int volume = 0;
    int source = 0;
    int x = 0;
    int y = 0;
};
// Interim: recording starts empty when switched on and stops (emptied) when switched off.
void recordSoundRequests(bool on);
const std::vector<SoundRequest>& soundRequests();

// Stream and world voices. A voice index is one that openStreamVoice gave; every operation
// refuses a negative index with -1.
constexpr int kStreamVoiceCount = 16;
// A voice streaming a file on disk at a priority; -1 when none can be had. Interim: the voice
// is kept as bookkeeping only and nothing sounds; when none is free, the oldest voice started
// with auto release counts as played out and is taken.
int openStreamVoice(const char* path, int priority);
// Starts a voice: loopCount -1 loops for ever, n > 0 plays n times; autoRelease frees the voice
// when it ends. 0, or -1 for a voice not open.
int playVoice(int voice, int loopCount, int autoRelease);
// A voice's volume, 0-127.
int setVoiceVolume(int voice, int volume);
// Closes a voice's stream and frees the voice.
int closeStreamVoice(int voice);
// Restarts the looping terrain ambience (the night sound at night), or only refreshes its volume.
void updateTerrainAmbience(bool restart);

// One voice operation the engine was asked for, recorded like the sound requests.
struct VoiceCall {
    enum class Kind : uint8_t { Open, Play, Volume, Close, Ambience };
    Kind kind = Kind::Open;
    int voice = -1;
    std::string path;  // Open only
    int value = 0;     // Open: priority; Play: loop count; Volume: volume; Ambience: restart
    int flag = 0;      // Play: auto release
};
// Interim: recording starts empty when switched on and stops (emptied) when switched off; the
// open voices are all freed either way.
void recordVoiceCalls(bool on);
const std::vector<VoiceCall>& voiceCalls();
// Whether a voice is open (tests follow a voice's life with it).
bool streamVoiceOpen(int voice);

}  // namespace audio
