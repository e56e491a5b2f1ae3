// Interim sound engine.
#include "audio/sound_engine.h"

namespace audio {
namespace {
bool paused = false;
}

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
void playSoundFile(const char*, int) {}

}  // namespace audio
