// Interim sound engine.
#include "audio/sound_engine.h"

#include <algorithm>

namespace audio {
namespace {
bool paused = false;
bool recording = false;
std::vector<SoundRequest> requests;

void record(const SoundRequest& request) {
    if (recording) requests.push_back(request);
}
}  // namespace

int SoundEngine::openSoundChannels(int, int, SoundEndCallback onEnd) {
    onEnd_ = onEnd;
    return 0;
}

void SoundEngine::shutdownSoundEngine() { onEnd_ = nullptr; }

void SoundEngine::select3DProvider(const char* name) { provider_ = name ? name : ""; }

void tickVoiceAges() {}
void setVoicesPaused(bool on) { paused = on; }
bool voicesPaused() { return paused; }
void resetInterfaceVoices() {}
void loadInterfaceSounds(bool) {}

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
