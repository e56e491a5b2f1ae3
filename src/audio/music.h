#pragma once
// Music: one MP3 track at a time on a sample of its own (the intro theme, random ambient tracks,
// the victory and defeat themes) from the soundtrack's configuration, with a service thread that
// keeps the sound library fed while music is set up. With the sound or the music switch off every
// call does nothing and no thread runs.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/sound_library.h"

namespace audio {

constexpr int kMaxAmbientTracks = 20;
constexpr int kMusicNameSize = 260;    // file names hold at most 259 characters
constexpr int kMusicTitleSize = 64;
constexpr int kMusicVolumeMax = 127;
constexpr uint32_t kMusicServiceInterval = 60;  // ms between two services of the library
constexpr uint32_t kAmbientCheckInterval = 5000;

enum MusicTrack : int16_t { kMusicIntro = 0, kMusicAmbient = 1, kMusicVictory = 2, kMusicDefeat = 3 };

// The music configuration: which files play. Names that begin with a backslash are looked up in
// the game's music folders when played; any other name is a path.
struct Soundtrack {
    char title[kMusicTitleSize] = {};
    char file[kMusicNameSize] = {};
    int16_t tracks = 0;  // ambient tracks, 0-20 (0: none)
    char intro[kMusicNameSize] = {};
    char victory[kMusicNameSize] = {};
    char defeat[kMusicNameSize] = {};
    char ambient[kMaxAmbientTracks][kMusicNameSize] = {};
};

// The record before any configuration is read.
Soundtrack builtInSoundtrack();
Soundtrack& soundtrack();

// Reads a configuration file's "SOUNDTRACK" section into the record; false, leaving the record as
// it was, when the file cannot be read.
bool readSoundtrackFile(const char* path, Soundtrack& record);

struct MusicState {
    platform::SampleHandle sample = 0;  // taken once from the library
    std::vector<uint8_t> image;         // the whole current track, empty for none
    std::atomic<bool> stop{false};      // tells the service thread to end
    bool threadRunning = false;
    bool paused = false;                // the application is inactive
    bool stopped = true;                // no track is meant to play
    uint32_t nextCheck = 0;             // ms of the next ambient check; 0 before the first
    int16_t volume = 2;                 // music volume option in use; 0 is music off
    int16_t lastAmbient = 0;
};
const MusicState& musicState();

// Start-up (after the sound engine is open): takes the sample, reads the configuration named in
// the options and starts the service thread. No track starts here.
void startMusic();
// Reads the configuration named in the options; with restart the music starts again on the intro.
void readMusicConfig(bool restart);
void playMusicTrack(int16_t kind);  // 0 intro, 1 random ambient, 2 victory, 3 defeat
void playMusicFile(const char* path);
bool isMusicPlaying();
void stopMusic();
// The options screens' music volume 0-4 (0 off): starts an ambient track when music was off.
void setMusicVolume(int16_t value);
void pauseMusic();
void resumeMusic();
// Every frame: every 5 seconds, an ambient track when none plays.
void musicTick();
// Shut-down: ends the service thread (waiting for it), the track and the sample.
void shutdownMusic();
bool musicPaused();
bool musicThreadRunning();

// The service thread's wait between two services of the library (tests pass a wait that never
// sleeps for real); null restores the default, which ends early when the thread is told to stop.
using MusicServiceWait = void (*)(uint32_t ms);
void setMusicServiceWait(MusicServiceWait wait);

// Shuts the music down and restores the records to their values at load (tests use it).
void resetMusicState();

}  // namespace audio
