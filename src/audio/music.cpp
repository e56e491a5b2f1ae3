// Interim music.
#include "audio/music.h"

namespace audio {
namespace {
bool paused = false;
}

void startMusic() {}
void readMusicConfig(bool) {}
void playMusicTrack(int16_t) {}
void playMusicFile(const char*) {}
bool isMusicPlaying() { return false; }
void stopMusic() {}
void setMusicVolume(int16_t) {}
void pauseMusic() { paused = true; }
void resumeMusic() { paused = false; }
void musicTick() {}
void shutdownMusic() {}
bool musicPaused() { return paused; }

}  // namespace audio
