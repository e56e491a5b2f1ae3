// Interim sound engine.
#include "audio/sound_engine.h"

#include <algorithm>

#include "core/app_globals.h"

namespace audio {
namespace {
bool recording = false;
std::vector<SoundRequest> requests;

void record(const SoundRequest& request) {
    if (recording) requests.push_back(request);
}
}  // namespace

SoundEngine::SoundEngine(int voices, bool soundOn) : soundOn_(soundOn) { voiceCount_ = soundOn ? voices : 0; }
SoundEngine::~SoundEngine() = default;
int SoundEngine::openSoundDriver(bool, int, VoiceCallback) { return 0; }
void SoundEngine::shutdownSoundEngine() {}
int SoundEngine::releaseAllSounds() { return 0; }
int SoundEngine::loadBankSound(const char*, int32_t, int16_t) { return -1; }
int SoundEngine::unloadBankSound(int32_t, int) { return -1; }
uint8_t* SoundEngine::loadSoundData(const char*, int16_t, int32_t* size) {
    if (size) *size = 0;
    return nullptr;
}
void SoundEngine::freeSoundData(uint8_t*) {}
void SoundEngine::setCustomArchive(const char*) {}
int SoundEngine::allocateVoice(int32_t, int32_t, bool, bool) { return -1; }
int SoundEngine::playVoice(int, int, int) { return -1; }
int SoundEngine::stopVoice(int) { return -1; }
int SoundEngine::releaseVoice(int) { return -1; }
int SoundEngine::setVoiceVolume(int, int) { return -1; }
int SoundEngine::voiceVolume(int) { return -1; }
int SoundEngine::setVoicePan(int, float) { return -1; }
int SoundEngine::openStreamVoice(const char*, int32_t) { return -1; }
int SoundEngine::closeStreamVoice(int) { return -1; }
void SoundEngine::closeAllStreams() {}
void SoundEngine::pauseAllVoices(bool pause) { paused_ = pause; }
int SoundEngine::pauseVoice(int, bool) { return -1; }
void SoundEngine::reapFinishedSounds() { ++reaps_; }
bool SoundEngine::setVoiceStolenCallback(VoiceCallback) { return true; }
int SoundEngine::playSoundFile(const char*, int, bool, float, int, int16_t) { return -1; }
int16_t SoundEngine::enumerate3DProviders() { return -1; }
void SoundEngine::restart3DProviderList() {}
const char* SoundEngine::nextWorking3DProvider() { return ""; }
int SoundEngine::select3DProvider(const char*) { return -1; }
bool SoundEngine::providerSupportsEax(const char*) { return false; }
void SoundEngine::reopenCurrent3DProvider() {}
int SoundEngine::setEaxEnabled(bool) { return -1; }
bool SoundEngine::isEaxEnabled() const { return false; }
int SoundEngine::setEaxEnvironment(int) { return -1; }

SoundEngine* soundEngine() { return core::appGlobals().sound; }

int playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int source) {
    record({false, fileName ? fileName : "", loopCount, want3D, pan, volume, source, 0, 0});
    return -1;
}

void playSoundFile(const char* fileName, int volume) { playSoundFile(fileName, 0, false, 64.0f, volume, 0); }

void playSoundAtPosition(const char* fileName, int x, int y) {
    SoundRequest request;
    request.positioned = true;
    request.fileName = fileName ? fileName : "";
    request.x = x;
    request.y = y;
    record(request);
}

void recordSoundRequests(bool on) {
    recording = on;
    requests.clear();
}

const std::vector<SoundRequest>& soundRequests() { return requests; }

namespace {
std::vector<VoiceCall> voiceLog;
bool recordingVoices = false;
bool openVoices[kStreamVoiceCount] = {};
// Voices started with auto release, oldest first: nothing sounds, so each has played out by the
// time a voice is wanted and none is free, and the oldest is freed for it.
std::vector<int> releasedWhenDone;

void noteVoiceCall(VoiceCall call) {
    if (recordingVoices) voiceLog.push_back(std::move(call));
}

bool voiceOpen(int voice) { return voice >= 0 && voice < kStreamVoiceCount && openVoices[voice]; }
}  // namespace

int openStreamVoice(const char* path, int priority) {
    int voice = -1;
    for (int i = 0; i < kStreamVoiceCount && voice < 0; ++i) {
        if (!openVoices[i]) voice = i;
    }
    if (voice < 0 && !releasedWhenDone.empty()) {
        voice = releasedWhenDone.front();
        releasedWhenDone.erase(releasedWhenDone.begin());
    }
    if (voice >= 0) openVoices[voice] = true;
    noteVoiceCall({VoiceCall::Kind::Open, voice, path ? path : "", priority, 0});
    return voice;
}

int playVoice(int voice, int loopCount, int autoRelease) {
    if (!voiceOpen(voice)) return -1;
    noteVoiceCall({VoiceCall::Kind::Play, voice, {}, loopCount, autoRelease});
    if (autoRelease && std::find(releasedWhenDone.begin(), releasedWhenDone.end(), voice) == releasedWhenDone.end())
        releasedWhenDone.push_back(voice);
    return 0;
}

int setVoiceVolume(int voice, int volume) {
    if (!voiceOpen(voice)) return -1;
    noteVoiceCall({VoiceCall::Kind::Volume, voice, {}, volume, 0});
    return 0;
}

int closeStreamVoice(int voice) {
    if (!voiceOpen(voice)) return -1;
    openVoices[voice] = false;
    releasedWhenDone.erase(std::remove(releasedWhenDone.begin(), releasedWhenDone.end(), voice), releasedWhenDone.end());
    noteVoiceCall({VoiceCall::Kind::Close, voice, {}, 0, 0});
    return 0;
}

void updateTerrainAmbience(bool restart) { noteVoiceCall({VoiceCall::Kind::Ambience, -1, {}, restart ? 1 : 0, 0}); }

void recordVoiceCalls(bool on) {
    recordingVoices = on;
    voiceLog.clear();
    for (bool& open : openVoices) open = false;
    releasedWhenDone.clear();
}

const std::vector<VoiceCall>& voiceCalls() { return voiceLog; }

bool streamVoiceOpen(int voice) { return voiceOpen(voice); }

}  // namespace audio
