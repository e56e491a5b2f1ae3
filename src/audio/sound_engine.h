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

class SoundEngine {
public:
    SoundEngine(int voices, bool soundOn) : voices_(voices), soundOn_(soundOn) {}

    int openSoundChannels(int mode, int device, SoundEndCallback onEnd);
    void shutdownSoundEngine();
    void select3DProvider(const char* name);
    void setEaxEnvironment(int environment) { eaxEnvironment_ = environment; }
    void setEaxEnabled(bool on) { eaxEnabled_ = on; }
    void reapFinishedSounds() { ++reaps_; }

    int voices() const { return voices_; }
    bool soundOn() const { return soundOn_; }
    const std::string& provider() const { return provider_; }
    int eaxEnvironment() const { return eaxEnvironment_; }
    bool eaxEnabled() const { return eaxEnabled_; }
    int reaps() const { return reaps_; }

private:
    int voices_;
    bool soundOn_;
    SoundEndCallback onEnd_ = nullptr;
    std::string provider_;
    int eaxEnvironment_ = 0;
    bool eaxEnabled_ = false;
    int reaps_ = 0;
};

void tickVoiceAges();
void setVoicesPaused(bool paused);
bool voicesPaused();
void resetInterfaceVoices();
void loadInterfaceSounds(bool force);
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
