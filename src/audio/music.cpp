// Music: the soundtrack record, its configuration file, the music sample and its service thread.
//
// The service thread and the main thread share the sample and the track image: the thread serves
// the library under `imageLock`, and the main thread ends, swaps and frees the image under the
// same lock, so the library never serves a sample whose image is being freed. The stop flag is
// atomic. Everything else is main-thread state.
#include "audio/music.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "core/command_line.h"
#include "core/dice.h"
#include "core/ini_file.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace audio {
namespace {

constexpr const char* kSection = "SOUNDTRACK";
constexpr const char* kDefaultTheme = "\\KTR3_Theme.mp3";
constexpr const char* kDefaultConfigFile = "Valdrekon3.ini";
constexpr int kMusicFolderKind = 2;

Soundtrack currentSoundtrack = builtInSoundtrack();
MusicState state;
std::mutex imageLock;

// The default wait: real time, cut short when the thread is told to stop.
std::mutex waitLock;
std::condition_variable waitWake;
std::atomic<MusicServiceWait> serviceWait{nullptr};

// The service thread; a program that ends without shutting the music down still stops it before
// the thread is joined.
struct ServiceThread {
    platform::Thread thread;
    ~ServiceThread() {
        {
            std::lock_guard<std::mutex> lock(waitLock);
            state.stop.store(true);
        }
        waitWake.notify_all();
    }
};
ServiceThread serviceThread;

void defaultWait(uint32_t ms) {
    std::unique_lock<std::mutex> lock(waitLock);
    waitWake.wait_for(lock, std::chrono::milliseconds(ms), [] { return state.stop.load(); });
}

bool musicSwitchOn() { return core::switches().soundOn && core::switches().musicOn; }

int sampleVolumeOf(int value) { return std::clamp(value * 32, 0, kMusicVolumeMax); }

void copyName(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

void serviceLoop() {
    while (!state.stop.load()) {
        const MusicServiceWait wait = serviceWait.load();
        if (wait) {
            wait(kMusicServiceInterval);
        } else {
            defaultWait(kMusicServiceInterval);
        }
        if (state.stop.load()) break;
        std::lock_guard<std::mutex> lock(imageLock);
        if (state.sample) platform::soundLibrary().serve();
    }
}

void stopMusicThread() {
    if (!state.threadRunning) return;
    {
        std::lock_guard<std::mutex> lock(waitLock);
        state.stop.store(true);
    }
    waitWake.notify_all();
    serviceThread.thread.join();
    state.threadRunning = false;
}

// Ends the sample's sound and frees the image; the library is told first, so that nothing plays
// the freed block. Holds the image lock.
void dropImage() {
    std::lock_guard<std::mutex> lock(imageLock);
    if (state.sample) platform::soundLibrary().endSample(state.sample);
    if (!state.image.empty()) platform::soundLibrary().forgetImage(state.image.data());
    state.image.clear();
    state.image.shrink_to_fit();
}

// The path of a configured name: after a leading backslash, the file in the music folders.
const char* resolveMusicName(const char* name) {
    if (name[0] != '\\') return name;
    return core::locateFile(name + 1, kMusicFolderKind, false);
}

bool wholeTracks(int16_t tracks) { return tracks >= 1; }

}  // namespace

Soundtrack builtInSoundtrack() {
    Soundtrack record;
    copyName(record.title, sizeof record.title, "Soundtrack: Valdrekon III");
    copyName(record.file, sizeof record.file, kDefaultConfigFile);
    record.tracks = kMaxAmbientTracks;
    copyName(record.intro, sizeof record.intro, kDefaultTheme);
    copyName(record.victory, sizeof record.victory, kDefaultTheme);
    copyName(record.defeat, sizeof record.defeat, kDefaultTheme);
    for (int n = 0; n < kMaxAmbientTracks; ++n) {
        std::snprintf(record.ambient[n], sizeof record.ambient[n], "\\Ambient%d.mp3", n % 5 + 1);
    }
    return record;
}

Soundtrack& soundtrack() { return currentSoundtrack; }

bool readSoundtrackFile(const char* path, Soundtrack& record) {
    if (!path || !path[0]) return false;
    core::IniFile ini(0);
    if (!ini.loadIniFile(path)) return false;
    copyName(record.title, sizeof record.title, ini.getIniValue(kSection, "Title", "Soundtrack: Valdrekon III").c_str());
    copyName(record.file, sizeof record.file, ini.getIniValue(kSection, "File", "Valdrekon2.ini").c_str());
    // Below 1 there is no ambient track; the stored count never goes negative.
    const int32_t tracks = ini.getIniInt(kSection, "Tracks", "5");
    record.tracks = static_cast<int16_t>(std::clamp<int32_t>(tracks, 0, kMaxAmbientTracks));
    copyName(record.defeat, sizeof record.defeat, ini.getIniValue(kSection, "Defeat", kDefaultTheme).c_str());
    copyName(record.intro, sizeof record.intro, ini.getIniValue(kSection, "Intro", kDefaultTheme).c_str());
    copyName(record.victory, sizeof record.victory, ini.getIniValue(kSection, "Victory", kDefaultTheme).c_str());
    for (int n = 0; n < record.tracks; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "Ambient%d", n);
        copyName(record.ambient[n], sizeof record.ambient[n], ini.getIniValue(kSection, key, "\\Ambient0.mp3").c_str());
    }
    return true;
}

const MusicState& musicState() { return state; }

void startMusic() {
    if (!musicSwitchOn()) return;
    core::Preferences& options = core::preferences();
    state.volume = options.musicVolume;
    if (!state.sample) state.sample = platform::soundLibrary().allocateSample();
    if (!platform::fileExists(options.musicIniFile)) {
        copyName(options.musicIniFile, sizeof options.musicIniFile, core::locateFile(kDefaultConfigFile, kMusicFolderKind, false));
        core::saveOptions();
    }
    readMusicConfig(false);
    if (state.threadRunning) return;
    state.stop.store(false);
    state.threadRunning = serviceThread.thread.start(serviceLoop, 8192);
}

void readMusicConfig(bool restart) {
    if (!musicSwitchOn()) return;
    readSoundtrackFile(core::preferences().musicIniFile, currentSoundtrack);
    if (!restart) return;
    stopMusic();
    core::logPrintf(core::startupLog(), "readMusicConfig:: stopped music");
    playMusicTrack(kMusicIntro);
    core::logPrintf(core::startupLog(), "readMusicConfig:: played music");
}

void playMusicTrack(int16_t kind) {
    if (!musicSwitchOn() || state.volume <= 0) return;
    if (isMusicPlaying()) stopMusic();
    const Soundtrack& record = currentSoundtrack;
    const char* name = nullptr;
    switch (kind) {
        case kMusicIntro: name = record.intro; break;
        case kMusicVictory: name = record.victory; break;
        case kMusicDefeat: name = record.defeat; break;
        case kMusicAmbient: {
            if (!wholeTracks(record.tracks)) return;
            // A choice of this machine alone: the shared dice stay untouched.
            int16_t index = static_cast<int16_t>(core::rollMachineDice(1, record.tracks, -1));
            while (index == state.lastAmbient && record.tracks > 1) {
                index = static_cast<int16_t>(core::rollMachineDice(1, record.tracks, -1));
            }
            state.lastAmbient = index;
            name = record.ambient[index];
            break;
        }
        default: return;
    }
    playMusicFile(resolveMusicName(name));
}

void playMusicFile(const char* path) {
    if (!musicSwitchOn() || !state.sample) return;
    dropImage();
    std::vector<uint8_t> image;
    if (!path || !path[0] || !platform::readWholeFile(path, image) || image.empty()) return;
    {
        std::lock_guard<std::mutex> lock(imageLock);
        state.image = std::move(image);
        platform::SoundLibrary& library = platform::soundLibrary();
        library.setSampleFile(state.sample, ".mp3", state.image.data(), static_cast<int32_t>(state.image.size()));
        library.startSample(state.sample);
        library.setSampleVolume(state.sample, sampleVolumeOf(core::preferences().musicVolume));
    }
    state.stopped = false;
}

bool isMusicPlaying() {
    if (!musicSwitchOn() || !state.sample || state.image.empty()) return false;
    return platform::soundLibrary().sampleStatus(state.sample) != platform::kSoundDone;
}

void stopMusic() {
    if (!musicSwitchOn()) return;
    dropImage();
    state.stopped = true;
}

void setMusicVolume(int16_t value) {
    if (!musicSwitchOn() || !state.sample) return;
    if (state.volume == 0) {
        if (value != 0) {
            state.volume = value;
            playMusicTrack(kMusicAmbient);
            platform::soundLibrary().setSampleVolume(state.sample, sampleVolumeOf(value));
        }
    } else if (value == 0) {
        stopMusic();
    } else {
        platform::soundLibrary().setSampleVolume(state.sample, sampleVolumeOf(value));
    }
    state.volume = value;
}

void pauseMusic() {
    if (!musicSwitchOn() || state.paused) return;
    state.paused = true;
    if (!state.stopped) {
        if (state.sample) platform::soundLibrary().stopSample(state.sample);
        state.stopped = true;
    }
}

void resumeMusic() {
    if (!musicSwitchOn() || !state.paused) return;
    state.paused = false;
    if (state.sample) platform::soundLibrary().resumeSample(state.sample);
    state.stopped = false;
}

void musicTick() {
    if (!musicSwitchOn() || state.paused || state.stopped) return;
    const uint32_t now = platform::timeGetTime();
    if (state.nextCheck != 0 && static_cast<int32_t>(now - state.nextCheck) < 0) return;
    state.nextCheck = now + kAmbientCheckInterval;
    if (!isMusicPlaying()) playMusicTrack(kMusicAmbient);
}

void shutdownMusic() {
    if (!musicSwitchOn()) return;
    stopMusicThread();
    // Ends a playing track and frees its image; the library's shutdown frees the sample itself.
    dropImage();
    state.sample = 0;
}

bool musicPaused() { return state.paused; }
bool musicThreadRunning() { return state.threadRunning; }

void setMusicServiceWait(MusicServiceWait wait) { serviceWait.store(wait); }

void resetMusicState() {
    stopMusicThread();
    dropImage();
    state.sample = 0;
    state.stop.store(false);
    state.paused = false;
    state.stopped = true;
    state.nextCheck = 0;
    state.volume = 2;
    state.lastAmbient = 0;
    currentSoundtrack = builtInSoundtrack();
    serviceWait.store(nullptr);
}

}  // namespace audio
