#pragma once
// Music: one MP3 track at a time on a sample of its own (the intro theme, random ambient tracks,
// the victory and defeat themes) from the soundtrack's configuration, with a service thread.
//
// Interim: the calls keep their state only.
#include <cstdint>

namespace audio {

void startMusic();
void readMusicConfig(bool restart);
void playMusicTrack(int16_t kind);  // 0 intro, 1 random ambient, 2 victory, 3 defeat
void playMusicFile(const char* path);
bool isMusicPlaying();
void stopMusic();
void setMusicVolume(int16_t value);
void pauseMusic();
void resumeMusic();
void musicTick();
void shutdownMusic();
bool musicPaused();

}  // namespace audio
