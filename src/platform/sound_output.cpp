// The output sound library over OpenAL Soft.
//
// Every sample and stream handle owns a pair of mono sources: the left one placed hard left, the
// right one hard right, so that each output channel hears only its own half of the sound and
// the pan and volume become two plain gains:
//   gain = volume / 127 (linear in amplitude: 64 is about half of 127), and
//   pan law (equal power): p = pan / 128 up to 64, 0.5 + (pan - 64) / 126 above it;
//   left = cos(p * pi / 2), right = sin(p * pi / 2).
// Pan 0 is the left channel only, 127 the right only, 64 both at 0.707 (-3 dB). The pair is
// always queued, started, paused and stopped together, so its halves stay in step.
//
// A sample's sound file image is decoded once into a pair of buffers, kept per image (address,
// size and a fingerprint of its bytes) until the owner forgets the image. A loop count n queues
// the buffers n times (topped up by the service step for long counts); 0 loops for ever.
// Streams decode their file piece by piece into a small ring of queued buffers that the
// library's service thread (or `serve`, or each loopback render) keeps full.
//
// Environments: when the device has EFX, one auxiliary slot with a reverb effect is fed by every
// source. Choosing an environment loads its preset and opens the slot; an effect volume of 0
// closes it. Until an environment is chosen the slot is closed.
//
// Every call takes the library's lock and makes the library's context current on the calling
// thread only, so several libraries (a test's loopback beside the game's output) live side by
// side.
#include "platform/paths.h"
#include "platform/sound_codec.h"
#include "platform/sound_library.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr int kDefaultMixerChannels = 64;
constexpr int kMaxMixerChannels = 256;
constexpr int kStreamBufferFrames = 4096;  // about 93 ms a buffer
constexpr int kStreamBuffers = 4;          // queued per stream
constexpr int kRenderChunk = 512;          // loopback renders serve between chunks of this size
// Half a second of sound, 22,050 frames at 44,100 a second: what a counted loop tries to keep
// queued ahead, so that a late service step does not starve its sources.
constexpr int kLoopRunwayFrames = kSoundRate / 2;
// Bounds the queue of very short sounds: one of 10 frames would need 2,205 copies to cover the
// runway and gets 256.
constexpr int kMaxQueuedCopies = 256;
// A stream's four buffers hold 16,384 frames, about 370 ms, so the service thread can be many
// periods late before a stream runs dry.
constexpr auto kServicePeriod = std::chrono::milliseconds(20);
// The output offers itself as its one provider, so a single fixed handle is enough.
constexpr ProviderHandle kProvider = 1;
// The device string query that answers the device's name.
constexpr ALCenum kDeviceNameQuery = 0x1005;

int clampLevel(int value) { return std::clamp(value, 0, 127); }

struct PanGains {
    float left;
    float right;
};

PanGains panGains(int pan) {
    pan = clampLevel(pan);
    // The two ends are exact constants because the cosine of a rounded pi / 2 leaves a tiny
    // residue, and a hard pan has to mute the other side completely.
    if (pan == 0) return {1.0f, 0.0f};
    if (pan == 127) return {0.0f, 1.0f};
    // The two halves meet at 64, where p is 64 / 128 = 0.5, and dividing by 126 lets 127 reach 0.5
    // + 63 / 126 = 1. Pan 32 gives p = 0.25, an angle of 22.5 degrees, and gains of about 0.924
    // left and 0.383 right.
    const double p = pan <= 64 ? pan / 128.0 : 0.5 + (pan - 64) / 126.0;
    const double angle = p * 1.5707963267948966;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

// The environments a provider preference picks, by their environment number.
struct Environment {
    int32_t value;
    EFXEAXREVERBPROPERTIES reverb;
};
// Numbers not in this table make findEnvironment answer null, and setProviderPreference then
// ignores them. Entry 0 has to stay, because setUpEnvironments loads it as the starting preset.
const Environment kEnvironments[] = {
    {0, EFX_REVERB_PRESET_GENERIC},     {4, EFX_REVERB_PRESET_LIVINGROOM}, {5, EFX_REVERB_PRESET_STONEROOM},
    {12, EFX_REVERB_PRESET_HALLWAY},    {14, EFX_REVERB_PRESET_ALLEY},     {19, EFX_REVERB_PRESET_PLAIN},
    {20, EFX_REVERB_PRESET_PARKINGLOT}, {22, EFX_REVERB_PRESET_UNDERWATER},
};

const Environment* findEnvironment(int32_t value) {
    for (const Environment& e : kEnvironments)
        if (e.value == value) return &e;
    return nullptr;
}

// A cheap check that the bytes at an image's address are still the ones decoded.
uint64_t fingerprint(const uint8_t* image, int32_t size) {
    // The size is folded into the start value, then each byte by xor and multiply in the manner of
    // FNV-1a.
    uint64_t hash = 14695981039346656037ull ^ static_cast<uint64_t>(size);
    auto mix = [&](const uint8_t* from, int32_t count) {
        for (int32_t i = 0; i < count; ++i) hash = (hash ^ from[i]) * 1099511628211ull;
    };
    // At most 512 bytes are read, the first 256 and the last 256, so the cost does not grow with
    // the image. For 300 bytes the head covers 256 and the tail the remaining 44, without overlap.
    // Bytes between the two spans do not affect the result, so an owner that reuses memory should
    // still call forgetImage.
    const int32_t head = std::min<int32_t>(size, 256);
    mix(image, head);
    if (size > head) {
        const int32_t tail = std::min<int32_t>(size - head, 256);
        mix(image + size - tail, tail);
    }
    return hash;
}

// EFX functions are extensions, so their addresses are looked up at run time. load answers true
// only when all nine are found; otherwise setUpEnvironments leaves the slot at 0, and sources play
// without reverb.
struct EfxCalls {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

    bool load() {
        genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        effectfv = reinterpret_cast<LPALEFFECTFV>(alGetProcAddress("alEffectfv"));
        genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        slotf = reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(alGetProcAddress("alAuxiliaryEffectSlotf"));
        return genEffects && deleteEffects && effecti && effectf && effectfv && genSlots && deleteSlots && sloti && slotf;
    }
};

// Empty has no sound attached and Ready has one that was not started. Only Playing can be paused
// and only Paused can be resumed. This is the library's own record of a voice: a source that stops
// by itself is noticed by update, which then moves Playing to Done.
enum class VoiceState { Empty, Ready, Playing, Paused, Done };

// Ready and Paused both answer kSoundStopped, so a caller cannot tell them apart by status.
int32_t statusOf(VoiceState state) {
    switch (state) {
    case VoiceState::Empty: return kSoundFree;
    case VoiceState::Ready: return kSoundStopped;
    case VoiceState::Playing: return kSoundPlaying;
    case VoiceState::Paused: return kSoundStopped;
    case VoiceState::Done: return kSoundDone;
    }
    return kSoundFree;
}

// One decoded image, shared by every sample that plays it. The print is checked on each lookup,
// and the frame count decides how many copies a counted loop keeps queued.
struct CachedSound {
    std::array<ALuint, 2> buffers{};
    uint64_t print = 0;
    int frames = 0;
};

// Index 0 is the left half and index 1 the right, here and in each buffer pair. Source ids of 0
// mean that none were generated.
struct Voice {
    std::array<ALuint, 2> sources{};
    int volume = 127;
    int pan = 64;
    int loops = 1;
    VoiceState state = VoiceState::Empty;
};

struct Sample : Voice {
    std::pair<const uint8_t*, int32_t> key{nullptr, 0};
    // Points into cache_, whose map entries do not move when others come and go. forgetLocked
    // detaches the samples of an image before erasing its entry, so the pointer does not outlive
    // it.
    CachedSound* sound = nullptr;
    int copiesLeft = 0;  // plays still to queue
};

struct Stream : Voice {
    std::unique_ptr<SoundFileDecoder> decoder;
    // This list owns the ids until freeStream; freeBuffers holds the pairs that are not queued at
    // the moment. Copying this list over freeBuffers, once the sources are emptied, makes the
    // whole ring available again.
    std::vector<std::array<ALuint, 2>> allBuffers;
    std::vector<std::array<ALuint, 2>> freeBuffers;
    // Passes through the file completed since startStream; fill compares it with the loop count.
    int playsDone = 0;
    // Nothing more will be decoded, though buffers already queued may still be sounding.
    bool atEnd = false;
    bool used = false;  // frames were read since the decoder opened
};

// Work arrives from three sides: the public calls, the service thread and render. All bring voices
// forward through update, which unqueues what was played, tops up the queue and notices the end.
// Mutable state is guarded by mutex_; private members expect the caller to hold it, and to have
// called bind where they touch OpenAL.
class OutputLibrary final : public SoundLibrary {
public:
    explicit OutputLibrary(const SoundOutputOptions& options) : loopback_(options.loopback) {}
    // The service thread has to be joined before its std::thread member is destroyed, or the
    // program would terminate; shutdown does so through closeOutput.
    ~OutputLibrary() override { shutdown(); }

    bool startup() override {
        std::lock_guard lock(mutex_);
        started_ = true;
        return true;
    }

    void shutdown() override {
        closeOutput();
        std::lock_guard lock(mutex_);
        started_ = false;
    }

    void setMixerChannels(int count) override {
        std::lock_guard lock(mutex_);
        // full() obeys the new limit at once, but the number of sources asked of the device is
        // fixed when the output opens, hence the call order that the interface states.
        mixerChannels_ = std::clamp(count, 1, kMaxMixerChannels);
    }

    bool openOutput(int rate, int channels, int bits) override {
        // Called before locking because closeOutput takes the same non-recursive mutex. Reopening
        // therefore drops all samples, streams and cached sounds, and a format refused below
        // leaves the output closed.
        closeOutput();
        std::lock_guard lock(mutex_);
        if (rate < 8000 || rate > 192000) return false;
        if (loopback_ && (channels != 2 || bits != 16)) return false;
        silentSink_ = false;
        if (!loopback_) device_ = alcOpenDevice(nullptr);
        // After closeOutput the device is null, so a loopback library, which skips the open above,
        // also enters this branch.
        if (!device_) {
            // Without a sound device (or asked for a loopback) the mix goes to a loopback device:
            // the caller renders it, or the service thread drains it at the output's pace into
            // nothing, so that sounds still play through to their end in silence.
            if (!openLoopbackDevice(rate)) return false;
            silentSink_ = !loopback_;
        }
        const bool rendered = loopback_ || silentSink_;
        const bool efx = alcIsExtensionPresent(device_, "ALC_EXT_EFX") == ALC_TRUE;
        // Each voice needs two mono sources, with a few to spare: the default 64 channels ask for
        // 136.
        std::vector<ALCint> attributes = {ALC_FREQUENCY, rate, ALC_MONO_SOURCES, 2 * mixerChannels_ + 8,
                                          ALC_STEREO_SOURCES, 4};
        if (rendered) {
            // A loopback device has to be told its render format. Interleaved 16-bit stereo is
            // what renderSamples_ then writes, and what the callers' buffers are sized for.
            attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
            // The limiter looks a millisecond ahead; a loopback's mix comes out undelayed and
            // unshaped (what goes past full scale is clipped).
            if (alcIsExtensionPresent(device_, "ALC_SOFT_output_limiter") == ALC_TRUE)
                attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
        }
        // One send for each source is enough, as makeSources connects every source to the same
        // slot.
        if (efx) attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
        // The pan law relies on plain left and right placement: no head-related filtering.
        if (alcIsExtensionPresent(device_, "ALC_SOFT_HRTF") == ALC_TRUE)
            attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
        // The attribute list is read up to a zero, so this goes in last.
        attributes.push_back(0);
        context_ = alcCreateContext(device_, attributes.data());
        if (!context_) {
            // teardown returns early when there is no context, so the device has to be closed
            // here.
            alcCloseDevice(device_);
            device_ = nullptr;
            return false;
        }
        // When present, this makes a context current for the calling thread only; without it bind
        // falls back to the process-wide alcMakeContextCurrent.
        setThreadContext_ = reinterpret_cast<ALCboolean(ALC_APIENTRY*)(ALCcontext*)>(
            alcGetProcAddress(nullptr, "alcSetThreadContext"));
        bind();
        // Source positions only separate left from right. Distance must not change the loudness,
        // which comes from AL_GAIN alone.
        alDistanceModel(AL_NONE);
        spatialize_ = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
        const ALCchar* name = alcGetString(device_, kDeviceNameQuery);
        deviceName_ = name && *name ? name : "OpenAL Soft";
        setUpEnvironments(efx);
        alGetError();
        // The service thread reads these fields, so they are set before it starts. It begins by
        // locking mutex_, still held here, and so cannot run until this call returns. The drain
        // clock starts now, or the first drain would count time from before the output opened.
        stopping_ = false;
        rate_ = rate;
        drained_ = std::chrono::steady_clock::now();
        service_ = std::thread([this] { runService(); });
        return true;
    }

    // Needs all three functions of the loopback extension. On success device_ holds the new device
    // and is closed by teardown like a real one; on failure it is left null.
    bool openLoopbackDevice(int rate) {
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        auto supported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        if (!openLoopback || !renderSamples_ || !supported) return false;
        device_ = openLoopback(nullptr);
        if (!device_) return false;
        // The rate, layout and sample type tested here have to match the attributes that
        // openOutput passes to the context.
        if (!supported(device_, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            alcCloseDevice(device_);
            device_ = nullptr;
            return false;
        }
        return true;
    }

    void closeOutput() override {
        {
            std::lock_guard lock(mutex_);
            // Without a service thread there is nothing to stop or join, and teardown returns at
            // once if there is no context either.
            if (!service_.joinable()) {
                teardown();
                return;
            }
            stopping_ = true;
        }
        wake_.notify_all();
        // Joined with the lock released: the thread must take mutex_ again to leave its wait, so
        // holding it here would deadlock.
        service_.join();
        std::lock_guard lock(mutex_);
        teardown();
    }

    // --- providers ---------------------------------------------------------------------------
    std::vector<SoundProvider> providers() override {
        std::lock_guard lock(mutex_);
        if (!context_) return {};
        return {SoundProvider{deviceName_, kProvider}};
    }

    // Opening only checks the handle and reserves nothing, which is why closeProvider has nothing
    // to undo.
    bool openProvider(ProviderHandle provider) override {
        std::lock_guard lock(mutex_);
        return context_ && provider == kProvider;
    }

    void closeProvider(ProviderHandle) override {}

    void providerAttribute(ProviderHandle provider, const char* name, int32_t& value) override {
        std::lock_guard lock(mutex_);
        // Without a reverb slot the caller's value stays as it was, which is how a caller can tell
        // that the output renders no environments.
        if (!context_ || provider != kProvider || !slot_ || !name) return;
        if (std::strcmp(name, kEnvironmentAttribute) == 0) value = environment_;
        else if (std::strcmp(name, kEffectVolumePreference) == 0) value = effectOpen_ ? 1 : 0;
    }

    void setProviderPreference(ProviderHandle provider, const char* name, int32_t value) override {
        std::lock_guard lock(mutex_);
        if (!context_ || provider != kProvider || !slot_ || !name) return;
        bind();
        if (std::strcmp(name, kEnvironmentAttribute) == 0) {
            const Environment* environment = findEnvironment(value);
            // An unknown number changes neither the preset nor the slot.
            if (!environment) return;
            loadReverb(environment->reverb);
            environment_ = value;
            // Choosing an environment opens the slot even if an effect volume of 0 had closed it,
            // so a caller that wants it closed sends the volume after the environment.
            openSlot(true);
        } else if (std::strcmp(name, kEffectVolumePreference) == 0) {
            // The volume acts as a switch: 30 and 100 both open the slot at full gain, and both
            // read back as 1.
            openSlot(value != 0);
        }
    }

    // --- samples -----------------------------------------------------------------------------
    SampleHandle allocateSample() override {
        std::lock_guard lock(mutex_);
        if (!context_ || full()) return 0;
        bind();
        Sample sample;
        if (!makeSources(sample)) return 0;
        const SampleHandle handle = nextHandle();
        samples_.emplace(handle, std::move(sample));
        return handle;
    }

    void releaseSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        auto it = samples_.find(handle);
        if (it == samples_.end()) return;
        bind();
        silence(it->second);
        // Only the sources go. The decoded buffers belong to cache_ and stay for other samples
        // until the image is forgotten.
        alDeleteSources(2, it->second.sources.data());
        samples_.erase(it);
    }

    // Restores the defaults of Voice while keeping the handle and its sources. The gains are sent
    // again because changing the fields does not reach OpenAL by itself.
    void initSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return;
        bind();
        detach(*sample);
        sample->volume = 127;
        sample->pan = 64;
        sample->loops = 1;
        sample->state = VoiceState::Empty;
        applyGains(*sample);
    }

    // The extension is not needed: the image's own bytes tell WAV from MP3.
    bool setSampleFile(SampleHandle handle, const char*, const uint8_t* image, int32_t size) override {
        const bool usable = image && size > 0;
        // Hashing reads only the caller's bytes, so it can be done before taking the lock.
        const uint64_t print = usable ? fingerprint(image, size) : 0;
        {
            std::lock_guard lock(mutex_);
            Sample* sample = findSample(handle);
            if (!sample) return false;
            bind();
            // The former sound is dropped first, so a call that fails later leaves the sample
            // empty instead of playing the old image.
            detach(*sample);
            sample->state = VoiceState::Empty;
            if (!usable) return false;
            if (CachedSound* sound = cached(image, size, print)) {
                attach(*sample, image, size, sound);
                return true;
            }
        }
        // Decoded without the lock, so that streams stay fed meanwhile.
        PcmSound pcm;
        const bool decoded = decodeSoundImage(image, static_cast<size_t>(size), pcm);
        std::lock_guard lock(mutex_);
        // Looked up again because the lock was free during the decode: another thread may have
        // released the sample or closed the output. It may also have set a different sound, hence
        // the second detach.
        Sample* sample = findSample(handle);
        if (!sample || !decoded) return false;
        bind();
        detach(*sample);
        sample->state = VoiceState::Empty;
        // Another call may have stored the same image meanwhile; taking its entry keeps one pair
        // of buffers for each image.
        CachedSound* sound = cached(image, size, print);
        if (!sound) sound = store(image, size, print, pcm);
        if (!sound) return false;
        attach(*sample, image, size, sound);
        return true;
    }

    void forgetImage(const uint8_t* image) override {
        std::lock_guard lock(mutex_);
        if (!image || !context_) return;
        bind();
        forgetLocked(image);
    }

    void startSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample || !sample->sound) return;
        bind();
        // Starting a sample that is already playing restarts it: the old queue goes, and sound
        // begins at the first frame.
        silence(*sample);
        applyGains(*sample);
        const auto& buffers = sample->sound->buffers;
        // An endless loop attaches the buffer directly and lets OpenAL repeat it, so it needs no
        // topping up by update. Counted plays go through the queue instead.
        if (sample->loops == 0) {
            for (int c = 0; c < 2; ++c) {
                alSourcei(sample->sources[c], AL_LOOPING, AL_TRUE);
                alSourcei(sample->sources[c], AL_BUFFER, static_cast<ALint>(buffers[c]));
            }
            sample->copiesLeft = 0;
        } else {
            for (int c = 0; c < 2; ++c) alSourcei(sample->sources[c], AL_LOOPING, AL_FALSE);
            sample->copiesLeft = sample->loops;
            // Three plays of a two-second sound: one copy already covers the half-second runway,
            // so one is queued, copiesLeft drops to 2, and update adds the others in time.
            queueCopies(*sample, std::min(sample->copiesLeft, runwayCopies(*sample)));
        }
        alSourcePlayv(2, sample->sources.data());
        sample->state = VoiceState::Playing;
    }

    void endSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        // An empty sample stays empty, so it goes on reporting free instead of done.
        if (!sample || sample->state == VoiceState::Empty) return;
        bind();
        silence(*sample);
        sample->state = VoiceState::Done;
    }

    void stopSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return;
        bind();
        pause(*sample);
    }

    void resumeSample(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return;
        bind();
        resume(*sample);
    }

    void setSampleVolume(SampleHandle handle, int volume) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return;
        bind();
        sample->volume = clampLevel(volume);
        applyGains(*sample);
    }

    int sampleVolume(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        const Sample* sample = findSample(handle);
        return sample ? sample->volume : 0;
    }

    void setSamplePan(SampleHandle handle, int pan) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return;
        bind();
        sample->pan = clampLevel(pan);
        applyGains(*sample);
    }

    void setSampleLoopCount(SampleHandle handle, int count) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        // Negative counts become 0, which means for ever.
        if (sample) sample->loops = std::max(count, 0);
    }

    int32_t sampleStatus(SampleHandle handle) override {
        std::lock_guard lock(mutex_);
        Sample* sample = findSample(handle);
        if (!sample) return kSoundFree;
        bind();
        // Refreshed here instead of waiting for the service step, so a sound that has just run out
        // is reported as done straight away.
        update(*sample);
        return statusOf(sample->state);
    }

    // --- streams -----------------------------------------------------------------------------
    StreamHandle openStream(const char* path) override {
        if (!path || !*path) return 0;
        const std::string real = resolvePath(path);
        if (real.empty()) return 0;
        // Opening the file may wait on the disk, so it is done before the lock, where it cannot
        // hold up the service thread.
        auto decoder = openSoundFile(real.c_str());
        if (!decoder) return 0;
        std::lock_guard lock(mutex_);
        if (!context_ || full()) return 0;
        bind();
        Stream stream;
        if (!makeSources(stream)) return 0;
        stream.allBuffers.resize(kStreamBuffers);
        for (auto& pair : stream.allBuffers) {
            alGetError();
            alGenBuffers(2, pair.data());
            if (alGetError() != AL_NO_ERROR) {
                // The failed pair is zeroed and the pairs after it are still zero from resize, so
                // freeStream deletes only ids that were really generated.
                pair = {};
                freeStream(stream);
                return 0;
            }
        }
        stream.freeBuffers = stream.allBuffers;
        stream.decoder = std::move(decoder);
        stream.state = VoiceState::Ready;
        const StreamHandle handle = nextHandle();
        streams_.emplace(handle, std::move(stream));
        return handle;
    }

    void closeStream(StreamHandle handle) override {
        std::lock_guard lock(mutex_);
        auto it = streams_.find(handle);
        if (it == streams_.end()) return;
        bind();
        freeStream(it->second);
        streams_.erase(it);
    }

    void startStream(StreamHandle handle) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        if (!stream || !stream->decoder) return;
        bind();
        silence(*stream);
        // Valid only after silence has taken the buffers off the sources, as OpenAL refuses to
        // refill a buffer that is still queued.
        stream->freeBuffers = stream->allBuffers;
        applyGains(*stream);
        stream->playsDone = 0;
        stream->atEnd = false;
        // A decoder that has given no frames since it was opened or last rewound is still at the
        // beginning, so only one that was read from needs a rewind.
        if (stream->used) {
            stream->used = false;
            if (!stream->decoder->rewind()) {
                stream->state = VoiceState::Done;
                return;
            }
        }
        // The ring is filled before the sources start, so playback begins with up to four buffers
        // in hand. If none could be filled, the free list is still complete, which is what the
        // next test detects.
        fill(*stream);
        if (stream->freeBuffers.size() == stream->allBuffers.size()) {
            stream->state = VoiceState::Done;  // nothing to play
            return;
        }
        alSourcePlayv(2, stream->sources.data());
        stream->state = VoiceState::Playing;
    }

    void pauseStream(StreamHandle handle, bool pauseIt) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        if (!stream) return;
        bind();
        if (pauseIt) pause(*stream);
        else resume(*stream);
    }

    void setStreamVolume(StreamHandle handle, int volume) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        if (!stream) return;
        bind();
        stream->volume = clampLevel(volume);
        applyGains(*stream);
    }

    int streamVolume(StreamHandle handle) override {
        std::lock_guard lock(mutex_);
        const Stream* stream = findStream(handle);
        return stream ? stream->volume : 0;
    }

    void setStreamPan(StreamHandle handle, int pan) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        if (!stream) return;
        bind();
        stream->pan = clampLevel(pan);
        applyGains(*stream);
    }

    void setStreamLoopCount(StreamHandle handle, int count) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        // fill reads the count each time it reaches the end of the file, so a change also affects
        // a stream that is already playing.
        if (stream) stream->loops = std::max(count, 0);
    }

    int32_t streamStatus(StreamHandle handle) override {
        std::lock_guard lock(mutex_);
        Stream* stream = findStream(handle);
        if (!stream) return kSoundFree;
        bind();
        update(*stream);
        return statusOf(stream->state);
    }

    // --- service -----------------------------------------------------------------------------
    void serve() override {
        std::lock_guard lock(mutex_);
        serveLocked();
        // The caller may be a thread of its own (the music's) that ends later: it keeps no
        // context current.
        if (setThreadContext_) setThreadContext_(nullptr);
    }

    bool render(int16_t* out, int frames) {
        std::lock_guard lock(mutex_);
        if (!loopback_ || !context_ || !out || frames < 0) return false;
        int done = 0;
        while (done < frames) {
            // Serving before every chunk lets streams refill as the render advances, however fast
            // the caller asks. A request for 1,200 frames is rendered as 512, 512 and 176.
            serveLocked();
            const int count = std::min(kRenderChunk, frames - done);
            renderSamples_(device_, out + static_cast<size_t>(done) * kSoundChannels, count);
            done += count;
        }
        return true;
    }

private:
    // Another library may have been made current on this thread since the last call, so methods
    // bind again before they touch sources, buffers or effects.
    void bind() {
        if (!context_) return;
        if (setThreadContext_) setThreadContext_(context_);
        else alcMakeContextCurrent(context_);
    }

    void serveLocked() {
        if (!context_) return;
        bind();
        for (auto& [handle, sample] : samples_) update(sample);
        for (auto& [handle, stream] : streams_) update(stream);
    }

    void runService() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // The wait releases mutex_ while it sleeps, which is when other calls get their turn.
            // It ends after one period, or early when closeOutput sets stopping_ and signals; the
            // predicate filters out spurious wake-ups.
            wake_.wait_for(lock, kServicePeriod, [this] { return stopping_; });
            if (stopping_) break;
            serveLocked();
            if (silentSink_) drainSink();
        }
        // teardown destroys the context once this thread is joined, so the thread lets go of it
        // before ending.
        if (setThreadContext_) setThreadContext_(nullptr);
    }

    // The silent sink: render what the output would have played since the last drain (at most
    // half a second, so a stalled thread does not catch up in one go) and drop it.
    void drainSink() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - drained_).count();
        drained_ = now;
        // At 44,100 frames a second a gap of 20 ms drains 882 frames, while a stall of five
        // seconds is cut to 22,050.
        int frames = std::min(static_cast<int>(seconds * rate_), rate_ / 2);
        // Room for one chunk, overwritten on every pass: rendering is needed only to move the
        // sources forward.
        sinkScratch_.resize(static_cast<size_t>(kRenderChunk) * kSoundChannels);
        while (frames > 0) {
            const int count = std::min(kRenderChunk, frames);
            renderSamples_(device_, sinkScratch_.data(), count);
            frames -= count;
        }
    }

    // The order matters. Sources are emptied and deleted before the buffers, because OpenAL will
    // not delete a buffer that a source holds. The slot goes after the sources that send to it and
    // before its effect, and the context and device go last.
    void teardown() {
        if (!context_) return;
        bind();
        for (auto& [handle, sample] : samples_) {
            silence(sample);
            alDeleteSources(2, sample.sources.data());
        }
        samples_.clear();
        for (auto& [handle, stream] : streams_) freeStream(stream);
        streams_.clear();
        for (auto& [key, sound] : cache_) alDeleteBuffers(2, sound.buffers.data());
        cache_.clear();
        if (slot_) efx_.deleteSlots(1, &slot_);
        if (effect_) efx_.deleteEffects(1, &effect_);
        slot_ = 0;
        effect_ = 0;
        // The context is taken off this thread first, since a context that is current should not
        // be destroyed.
        if (setThreadContext_) setThreadContext_(nullptr);
        else alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
    }

    // Allocated samples and open streams share one limit, whether they sound or not: with 64
    // channels, 60 samples leave room for four streams.
    bool full() const { return static_cast<int>(samples_.size() + streams_.size()) >= mixerChannels_; }

    // One counter serves samples and streams, so a live number names one or the other, not both.
    // After INT32_MAX it wraps to 1, which keeps 0 free to mean none, and it steps over handles
    // still in use. Their number is bounded by full(), so the search ends.
    SampleHandle nextHandle() {
        for (;;) {
            const int32_t handle = handleCounter_;
            handleCounter_ = handleCounter_ == INT32_MAX ? 1 : handleCounter_ + 1;
            if (!samples_.count(handle) && !streams_.count(handle)) return handle;
        }
    }

    Sample* findSample(SampleHandle handle) {
        auto it = samples_.find(handle);
        return it == samples_.end() ? nullptr : &it->second;
    }

    Stream* findStream(StreamHandle handle) {
        auto it = streams_.find(handle);
        return it == streams_.end() ? nullptr : &it->second;
    }

    bool makeSources(Voice& voice) {
        // alGetError answers the pending error and clears it. This first call discards leftovers,
        // so that the check below concerns alGenSources alone.
        alGetError();
        alGenSources(2, voice.sources.data());
        if (alGetError() != AL_NO_ERROR) {
            voice.sources = {};
            return false;
        }
        for (int c = 0; c < 2; ++c) {
            const ALuint source = voice.sources[c];
            // Positions are relative to the listener, so the halves stay one unit to its left and
            // right wherever it is.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, c == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
            if (spatialize_) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
            // Without a slot the source gets no send and plays dry.
            if (slot_) alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot_), 0, AL_FILTER_NULL);
        }
        applyGains(voice);
        return true;
    }

    static void applyGains(const Voice& voice) {
        const PanGains pan = panGains(voice.pan);
        // Volume 64 at pan 64 gives 0.504 x 0.707, about 0.356 on each side.
        const float gain = static_cast<float>(clampLevel(voice.volume)) / 127.0f;
        alSourcef(voice.sources[0], AL_GAIN, gain * pan.left);
        alSourcef(voice.sources[1], AL_GAIN, gain * pan.right);
    }

    // Stops both sources and takes every buffer off them.
    static void silence(Voice& voice) {
        // Stopping comes first because OpenAL rejects a change of AL_BUFFER on a source that is
        // playing or paused. Setting buffer 0 then empties the whole queue, played or not. The
        // voice's state is left for the caller to set.
        alSourceStopv(2, voice.sources.data());
        for (ALuint source : voice.sources) {
            alSourcei(source, AL_LOOPING, AL_FALSE);
            alSourcei(source, AL_BUFFER, 0);
        }
    }

    static void pause(Voice& voice) {
        if (voice.state != VoiceState::Playing) return;
        alSourcePausev(2, voice.sources.data());
        voice.state = VoiceState::Paused;
    }

    static void resume(Voice& voice) {
        if (voice.state != VoiceState::Paused) return;
        alSourcePlayv(2, voice.sources.data());
        voice.state = VoiceState::Playing;
    }

    // Asking the left source is enough, as both are started, paused and stopped together.
    static ALint sourceState(const Voice& voice) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.sources[0], AL_SOURCE_STATE, &state);
        return state;
    }

    // Both sources have played the same count; unqueues that many from each and answers it.
    static int unqueueProcessed(Voice& voice, std::vector<std::array<ALuint, 2>>* into) {
        ALint left = 0, right = 0;
        alGetSourcei(voice.sources[0], AL_BUFFERS_PROCESSED, &left);
        alGetSourcei(voice.sources[1], AL_BUFFERS_PROCESSED, &right);
        // The mixer can advance between the two queries, so the right source may report 3 where
        // the left reported 2. Taking the smaller count keeps pairs whole; the extra buffer is
        // collected next time.
        const int count = std::min(left, right);
        if (count <= 0) return 0;
        std::vector<ALuint> ids[2] = {std::vector<ALuint>(count), std::vector<ALuint>(count)};
        for (int c = 0; c < 2; ++c) alSourceUnqueueBuffers(voice.sources[c], count, ids[c].data());
        // Buffers come off in the order they were queued, and fill queues both halves of a pair
        // together, so equal positions in the two lists belong to the same pair.
        if (into)
            for (int i = 0; i < count; ++i) into->push_back({ids[0][i], ids[1][i]});
        return count;
    }

    static ALint queuedCount(const Voice& voice) {
        ALint queued = 0;
        alGetSourcei(voice.sources[0], AL_BUFFERS_QUEUED, &queued);
        return queued;
    }

    // --- sample bookkeeping ------------------------------------------------------------------
    void attach(Sample& sample, const uint8_t* image, int32_t size, CachedSound* sound) {
        sample.key = {image, size};
        sample.sound = sound;
        sample.state = VoiceState::Ready;
    }

    // Leaves the state alone because callers want different ones: initSample and setSampleFile set
    // Empty, while forgetLocked may set Done.
    void detach(Sample& sample) {
        silence(sample);
        sample.sound = nullptr;
        sample.key = {nullptr, 0};
        sample.copiesLeft = 0;
    }

    // The copies kept queued: enough to cover half a second.
    static int runwayCopies(const Sample& sample) {
        // The floor of 1 keeps the division below valid.
        const int frames = std::max(sample.sound->frames, 1);
        // Rounds up: a sound of 10,000 frames needs (22,050 + 9,999) / 10,000 = 3 copies, and a
        // sound longer than half a second needs one.
        return std::clamp((kLoopRunwayFrames + frames - 1) / frames, 1, kMaxQueuedCopies);
    }

    static void queueCopies(Sample& sample, int copies) {
        // OpenAL lets the same buffer sit in a queue several times, so repeats cost no extra
        // sample memory.
        for (int i = 0; i < copies; ++i)
            for (int c = 0; c < 2; ++c) alSourceQueueBuffers(sample.sources[c], 1, &sample.sound->buffers[c]);
        sample.copiesLeft -= copies;
    }

    void update(Sample& sample) {
        if (sample.state != VoiceState::Playing || !sample.sound) return;
        // An endless sample has its buffer attached directly, so there is no queue to trim or top
        // up.
        if (sample.loops != 0) {
            unqueueProcessed(sample, nullptr);
            const int queued = queuedCount(sample);
            // If the runway asks for 5 copies and 3 are still queued, two more are added, or fewer
            // when copiesLeft is smaller.
            if (sample.copiesLeft > 0 && queued < runwayCopies(sample))
                queueCopies(sample, std::min(sample.copiesLeft, runwayCopies(sample) - queued));
        }
        if (sourceState(sample) != AL_STOPPED) return;
        if (sample.loops != 0 && queuedCount(sample) > 0) {
            alSourcePlayv(2, sample.sources.data());  // ran dry between two service steps
            return;
        }
        silence(sample);
        sample.state = VoiceState::Done;
    }

    // Null tells the caller to decode. On a changed print the old entry has to go as well, because
    // store cannot add a second entry under the same address and size.
    CachedSound* cached(const uint8_t* image, int32_t size, uint64_t print) {
        auto it = cache_.find({image, size});
        if (it == cache_.end()) return nullptr;
        if (it->second.print == print) return &it->second;
        forgetLocked(image);  // the owner put other bytes at that address
        return nullptr;
    }

    CachedSound* store(const uint8_t* image, int32_t size, uint64_t print, const PcmSound& pcm) {
        const size_t frames = pcm.frames();
        // The upper bound keeps the byte count, two for each frame, within the 32-bit size that
        // alBufferData takes.
        if (frames == 0 || frames > static_cast<size_t>(INT32_MAX / 2)) return nullptr;
        std::vector<int16_t> halves[2] = {std::vector<int16_t>(frames), std::vector<int16_t>(frames)};
        // Interleaved L0 R0 L1 R1 becomes L0 L1 in one half and R0 R1 in the other, ready for the
        // left and right sources.
        for (size_t i = 0; i < frames; ++i) {
            halves[0][i] = pcm.samples[i * 2];
            halves[1][i] = pcm.samples[i * 2 + 1];
        }
        CachedSound sound;
        sound.print = print;
        sound.frames = static_cast<int>(frames);
        alGetError();
        alGenBuffers(2, sound.buffers.data());
        if (alGetError() != AL_NO_ERROR) return nullptr;
        for (int c = 0; c < 2; ++c)
            alBufferData(sound.buffers[c], AL_FORMAT_MONO16, halves[c].data(),
                         static_cast<ALsizei>(frames * sizeof(int16_t)), kSoundRate);
        // One check covers both uploads, since the first error stays pending until it is read.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(2, sound.buffers.data());
            return nullptr;
        }
        auto [it, added] = cache_.emplace(std::make_pair(image, size), sound);
        if (!added) {
            alDeleteBuffers(2, sound.buffers.data());
            return nullptr;
        }
        return &it->second;
    }

    // Matches by address alone, so entries of every size kept for it go. Samples are detached
    // first, because OpenAL will not delete a buffer that a source still holds.
    void forgetLocked(const uint8_t* image) {
        for (auto& [handle, sample] : samples_) {
            if (sample.key.first != image) continue;
            // A sample that had a sound turns Done, so a caller waiting for its end sees it
            // finish.
            const bool had = sample.state != VoiceState::Empty;
            detach(sample);
            sample.state = had ? VoiceState::Done : VoiceState::Empty;
        }
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->first.first == image) {
                alDeleteBuffers(2, it->second.buffers.data());
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- stream bookkeeping ------------------------------------------------------------------
    void freeStream(Stream& stream) {
        silence(stream);
        for (auto& pair : stream.allBuffers)
            if (pair[0] || pair[1]) alDeleteBuffers(2, pair.data());
        stream.allBuffers.clear();
        stream.freeBuffers.clear();
        if (stream.sources[0] || stream.sources[1]) alDeleteSources(2, stream.sources.data());
        stream.sources = {};
    }

    // Decodes into every free buffer pair and queues it.
    void fill(Stream& stream) {
        while (!stream.freeBuffers.empty() && !stream.atEnd) {
            scratch_.resize(static_cast<size_t>(kStreamBufferFrames) * kSoundChannels);
            int got = stream.decoder->read(scratch_.data(), kStreamBufferFrames);
            if (got > 0) stream.used = true;
            if (got == 0) {
                // No frames means that a pass has ended. With a loop count of 3, playsDone rewinds
                // at 1 and 2, and at 3 sets atEnd. The rewind happens inside this loop, so the
                // next pass is queued directly behind the last one without a gap.
                ++stream.playsDone;
                const bool again = stream.loops == 0 || stream.playsDone < stream.loops;
                // A file that gives nothing after a rewind would loop on the spot.
                if (!again || !stream.used || !stream.decoder->rewind()) {
                    stream.atEnd = true;
                    break;
                }
                stream.used = false;
                continue;
            }
            for (int c = 0; c < 2; ++c) {
                half_.resize(static_cast<size_t>(got));
                for (int i = 0; i < got; ++i) half_[i] = scratch_[static_cast<size_t>(i) * 2 + c];
                // alBufferData copies the samples before it returns, so the right half can reuse
                // half_. A short read simply makes a shorter buffer.
                alBufferData(stream.freeBuffers.back()[c], AL_FORMAT_MONO16, half_.data(),
                             static_cast<ALsizei>(got * sizeof(int16_t)), kSoundRate);
                alSourceQueueBuffers(stream.sources[c], 1, &stream.freeBuffers.back()[c]);
            }
            // The pair leaves the free list only after both halves are queued, since both passes
            // above take it from the back.
            stream.freeBuffers.pop_back();
        }
    }

    void update(Stream& stream) {
        if (stream.state != VoiceState::Playing && stream.state != VoiceState::Paused) return;
        unqueueProcessed(stream, &stream.freeBuffers);
        // A paused stream hands back the buffers it has played but decodes nothing new until it
        // resumes.
        if (stream.state != VoiceState::Playing) return;
        // Refilling comes before the state check: sources that ran dry have stopped, and the
        // buffers queued here are what lets them be started again below.
        fill(stream);
        if (sourceState(stream) != AL_STOPPED) return;
        if (queuedCount(stream) > 0) {
            alSourcePlayv(2, stream.sources.data());  // ran dry between two service steps
            return;
        }
        if (stream.atEnd) {
            silence(stream);
            // silence has taken off whatever was left, so every pair is free again.
            stream.freeBuffers = stream.allBuffers;
            stream.state = VoiceState::Done;
        }
    }

    // --- environments ------------------------------------------------------------------------
    void setUpEnvironments(bool efx) {
        slot_ = 0;
        effect_ = 0;
        environment_ = 0;
        effectOpen_ = false;
        // A slot of 0 is the mark for no reverb that makeSources and the provider calls test.
        if (!efx || !efx_.load()) return;
        alGetError();
        efx_.genSlots(1, &slot_);
        if (alGetError() != AL_NO_ERROR) {
            slot_ = 0;
            return;
        }
        efx_.genEffects(1, &effect_);
        if (alGetError() != AL_NO_ERROR) {
            effect_ = 0;
            // The slot goes when its effect cannot be made, so a slot other than 0 implies that
            // there is an effect to load presets into.
            efx_.deleteSlots(1, &slot_);
            slot_ = 0;
            return;
        }
        // The EAX reverb is tried first. If the device refuses the type, the plain reverb is used,
        // and eaxReverb_ tells loadReverb which set of parameters to send.
        efx_.effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        eaxReverb_ = alGetError() == AL_NO_ERROR;
        if (!eaxReverb_) efx_.effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        // The preset is loaded while the slot stays closed, so raising only the effect volume
        // later gives the reverb of environment 0.
        loadReverb(findEnvironment(0)->reverb);
        openSlot(false);
    }

    void openSlot(bool open) {
        effectOpen_ = open;
        // A gain of 0 mutes the reverb alone; the sources stay connected and their dry sound does
        // not change.
        efx_.slotf(slot_, AL_EFFECTSLOT_GAIN, open ? 1.0f : 0.0f);
    }

    void loadReverb(const EFXEAXREVERBPROPERTIES& r) {
        const auto f = [this](ALenum parameter, float value) { efx_.effectf(effect_, parameter, value); };
        if (eaxReverb_) {
            f(AL_EAXREVERB_DENSITY, r.flDensity);
            f(AL_EAXREVERB_DIFFUSION, r.flDiffusion);
            f(AL_EAXREVERB_GAIN, r.flGain);
            f(AL_EAXREVERB_GAINHF, r.flGainHF);
            f(AL_EAXREVERB_GAINLF, r.flGainLF);
            f(AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
            f(AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            f(AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
            f(AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            f(AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            efx_.effectfv(effect_, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
            f(AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            f(AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            efx_.effectfv(effect_, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
            f(AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
            f(AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
            f(AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
            f(AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
            f(AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            f(AL_EAXREVERB_HFREFERENCE, r.flHFReference);
            f(AL_EAXREVERB_LFREFERENCE, r.flLFReference);
            f(AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            efx_.effecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        } else {
            // The plain reverb has no low-frequency, panning, echo or modulation settings, so
            // those fields of the preset are left out.
            f(AL_REVERB_DENSITY, r.flDensity);
            f(AL_REVERB_DIFFUSION, r.flDiffusion);
            f(AL_REVERB_GAIN, r.flGain);
            f(AL_REVERB_GAINHF, r.flGainHF);
            f(AL_REVERB_DECAY_TIME, r.flDecayTime);
            f(AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            f(AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            f(AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            f(AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            f(AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            f(AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            f(AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            efx_.effecti(effect_, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        }
        // The slot copies the effect's settings when it is attached.
        efx_.sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    }

    const bool loopback_;
    // Not recursive: a method that holds it may call the private helpers but not the public
    // methods that lock it again.
    std::mutex mutex_;
    // Signalled by closeOutput, so that closing does not wait out a service period.
    std::condition_variable wake_;
    std::thread service_;
    bool stopping_ = false;
    bool started_ = false;
    int mixerChannels_ = kDefaultMixerChannels;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    bool silentSink_ = false;  // no device: the service thread drains a loopback
    int rate_ = kSoundRate;
    std::chrono::steady_clock::time_point drained_;
    std::vector<int16_t> sinkScratch_;
    ALCboolean(ALC_APIENTRY* setThreadContext_)(ALCcontext*) = nullptr;
    bool spatialize_ = false;
    std::string deviceName_;

    EfxCalls efx_;
    bool eaxReverb_ = false;
    ALuint slot_ = 0;
    ALuint effect_ = 0;
    int32_t environment_ = 0;
    bool effectOpen_ = false;

    // teardown does not reset this, so a handle kept from a closed output does not soon name a new
    // voice.
    int32_t handleCounter_ = 1;
    std::map<SampleHandle, Sample> samples_;
    std::map<StreamHandle, Stream> streams_;
    std::map<std::pair<const uint8_t*, int32_t>, CachedSound> cache_;
    // Working space for fill, shared by all streams under the lock and kept between calls to avoid
    // allocating for every buffer.
    std::vector<int16_t> scratch_;
    std::vector<int16_t> half_;
};

}  // namespace

std::unique_ptr<SoundLibrary> makeOutputSoundLibrary(const SoundOutputOptions& options) {
    return std::make_unique<OutputLibrary>(options);
}

bool renderLoopback(SoundLibrary& library, int16_t* out, int frames) {
    // The cast gives null for any other kind of library, and render itself refuses an output
    // library that was not made as a loopback.
    auto* output = dynamic_cast<OutputLibrary*>(&library);
    return output && output->render(out, frames);
}

}  // namespace platform
