// Interim music.
#include "audio/music.h"

namespace audio {
namespace {
bool paused = false;
}

void startMusic() {}
void stopMusic() {}
void shutdownMusic() {}
void pauseMusic() { paused = true; }
void resumeMusic() { paused = false; }
void playMusicTrack(int) {}
void tickAmbientMusic() {}
bool musicPaused() { return paused; }

}  // namespace audio
