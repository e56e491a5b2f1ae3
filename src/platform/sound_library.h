#pragma once
// The sound library: one digital output (16-bit stereo, 44,100 samples a second) that mixes 2D
// samples and streams. A sample plays a whole sound file image held in memory (WAV with 8- or
// 16-bit PCM or IMA ADPCM, or MP3); a stream plays a file from disk as it goes. Both have a
// volume and a pan (0-127, 64 the middle), a loop count (0 for ever) and a status. Providers are
// the output's environment renderers: one answers the environment attribute when the output
// can add reverb, and its environment preferences pick the reverb preset.
//
// Handles are positive numbers; 0 is none. Every call may come from the main thread while the
// library's own service thread keeps streams fed; `serve` is the same step for callers that
// service the library themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SampleHandle = int32_t;
using StreamHandle = int32_t;
using ProviderHandle = int32_t;

enum SoundStatus : int32_t {
    kSoundFree = 1,      // no sound set
    kSoundDone = 2,      // played to its end, or ended
    kSoundPlaying = 4,
    kSoundStopped = 8,   // set but not started, or paused
};

// The attribute a provider answers when it renders environments, and its two preferences.
constexpr const char* kEnvironmentAttribute = "EAX environment selection";
constexpr const char* kEffectVolumePreference = "EAX effect volume";

struct SoundProvider {
    std::string name;
    ProviderHandle handle = 0;
};

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    // --- the library and its output ---------------------------------------------------------
    virtual bool startup() = 0;
    virtual void shutdown() = 0;
    // The mixer's channel count (voices that can sound at once), before the output opens.
    virtual void setMixerChannels(int count) = 0;
    // Opens the output in the PCM format given; false when no output opens.
    virtual bool openOutput(int rate, int channels, int bits) = 0;
    virtual void closeOutput() = 0;

    // --- providers and environments ---------------------------------------------------------
    virtual std::vector<SoundProvider> providers() = 0;
    virtual bool openProvider(ProviderHandle provider) = 0;
    virtual void closeProvider(ProviderHandle provider) = 0;
    // Writes the attribute's value into `value` when the provider has it (else leaves it).
    virtual void providerAttribute(ProviderHandle provider, const char* name, int32_t& value) = 0;
    virtual void setProviderPreference(ProviderHandle provider, const char* name, int32_t value) = 0;

    // --- samples ----------------------------------------------------------------------------
    virtual SampleHandle allocateSample() = 0;  // 0 when none can be had
    virtual void releaseSample(SampleHandle sample) = 0;
    virtual void initSample(SampleHandle sample) = 0;
    // Sets a sound file image (".wav" or ".mp3" by `extension`) for the sample to play; the
    // image stays the caller's and must outlive the sample's use of it. False when the image
    // cannot be decoded.
    virtual bool setSampleFile(SampleHandle sample, const char* extension, const uint8_t* image, int32_t size) = 0;
    // The caller frees an image: every sample playing it goes silent and is done.
    virtual void forgetImage(const uint8_t* image) = 0;
    virtual void startSample(SampleHandle sample) = 0;
    virtual void endSample(SampleHandle sample) = 0;
    virtual void stopSample(SampleHandle sample) = 0;  // pauses
    virtual void resumeSample(SampleHandle sample) = 0;
    virtual void setSampleVolume(SampleHandle sample, int volume) = 0;
    virtual int sampleVolume(SampleHandle sample) = 0;
    virtual void setSamplePan(SampleHandle sample, int pan) = 0;
    virtual void setSampleLoopCount(SampleHandle sample, int count) = 0;  // 0 for ever
    virtual int32_t sampleStatus(SampleHandle sample) = 0;

    // --- streams ----------------------------------------------------------------------------
    virtual StreamHandle openStream(const char* path) = 0;  // 0 when the file does not open
    virtual void closeStream(StreamHandle stream) = 0;
    virtual void startStream(StreamHandle stream) = 0;
    virtual void pauseStream(StreamHandle stream, bool pause) = 0;
    virtual void setStreamVolume(StreamHandle stream, int volume) = 0;
    virtual int streamVolume(StreamHandle stream) = 0;
    virtual void setStreamPan(StreamHandle stream, int pan) = 0;
    virtual void setStreamLoopCount(StreamHandle stream, int count) = 0;  // 0 for ever
    virtual int32_t streamStatus(StreamHandle stream) = 0;

    // --- service ----------------------------------------------------------------------------
    virtual void serve() = 0;
};

// The library the game plays through: the one set for tests, else the output library.
SoundLibrary& soundLibrary();
void setSoundLibrary(SoundLibrary* library);  // null: back to the output library

// How an output library sounds: on the system's device (ALSOFT_DRIVERS chooses it; "null" is
// silent), or into a loopback the caller renders from (tests).
struct SoundOutputOptions {
    bool loopback = false;
};
// An output library over the system's audio (its own service thread keeps streams fed).
std::unique_ptr<SoundLibrary> makeOutputSoundLibrary(const SoundOutputOptions& options);
// Renders `frames` stereo frames of a loopback output library's mix into `out` (2 x frames
// values); false for a library that is not a loopback one or has no open output.
bool renderLoopback(SoundLibrary& library, int16_t* out, int frames);

}  // namespace platform
