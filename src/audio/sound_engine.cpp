// Interim sound engine.
#include "audio/sound_engine.h"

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

}  // namespace audio
