#pragma once
// The sound engine as the shell uses it.
//
// Interim: until the sound subsystem is built, the engine opens no device and plays nothing; it
// records the settings it is given so that start-up can be followed.
#include <cstdint>
#include <string>

namespace audio {

using SoundEndCallback = void (*)(int sampleId);

class SoundEngine {
public:
    SoundEngine(int voices, bool soundOn) : voices_(voices), soundOn_(soundOn) {}

    int openSoundChannels(int mode, int device, SoundEndCallback onEnd);
    void shutdownSoundEngine();
    void select3DProvider(const char* name);
    void setEaxEnvironment(int environment) { eaxEnvironment_ = environment; }
    void setEaxEnabled(bool on) { eaxEnabled_ = on; }
    void reapFinishedSounds() { ++reaps_; }

    int voices() const { return voices_; }
    bool soundOn() const { return soundOn_; }
    const std::string& provider() const { return provider_; }
    int eaxEnvironment() const { return eaxEnvironment_; }
    bool eaxEnabled() const { return eaxEnabled_; }
    int reaps() const { return reaps_; }

private:
    int voices_;
    bool soundOn_;
    SoundEndCallback onEnd_ = nullptr;
    std::string provider_;
    int eaxEnvironment_ = 0;
    bool eaxEnabled_ = false;
    int reaps_ = 0;
};

void tickVoiceAges();
void setVoicesPaused(bool paused);
bool voicesPaused();
void resetInterfaceVoices();
void loadInterfaceSounds(bool force);
// Loads a sound file into the bank and plays it once at a volume (0-127).
void playSoundFile(const char* fileName, int volume);

}  // namespace audio
