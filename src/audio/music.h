#pragma once
// Music as the shell uses it.
//
// Interim: until the music player is built, music calls only keep their state.

namespace audio {

void startMusic();
void stopMusic();
void shutdownMusic();
void pauseMusic();
void resumeMusic();
void playMusicTrack(int track);  // 0 intro, 1 random ambient, 2 victory, 3 defeat
void tickAmbientMusic();
bool musicPaused();

}  // namespace audio
