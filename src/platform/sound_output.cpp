// The output sound library (not yet playing: its output never opens).
#include "platform/sound_library.h"

namespace platform {

namespace {
class SilentLibrary final : public SoundLibrary {
public:
    bool startup() override { return true; }
    void shutdown() override {}
    void setMixerChannels(int) override {}
    bool openOutput(int, int, int) override { return false; }
    void closeOutput() override {}
    std::vector<SoundProvider> providers() override { return {}; }
    bool openProvider(ProviderHandle) override { return false; }
    void closeProvider(ProviderHandle) override {}
    void providerAttribute(ProviderHandle, const char*, int32_t&) override {}
    void setProviderPreference(ProviderHandle, const char*, int32_t) override {}
    SampleHandle allocateSample() override { return 0; }
    void releaseSample(SampleHandle) override {}
    void initSample(SampleHandle) override {}
    bool setSampleFile(SampleHandle, const char*, const uint8_t*, int32_t) override { return false; }
    void forgetImage(const uint8_t*) override {}
    void startSample(SampleHandle) override {}
    void endSample(SampleHandle) override {}
    void stopSample(SampleHandle) override {}
    void resumeSample(SampleHandle) override {}
    void setSampleVolume(SampleHandle, int) override {}
    int sampleVolume(SampleHandle) override { return 0; }
    void setSamplePan(SampleHandle, int) override {}
    void setSampleLoopCount(SampleHandle, int) override {}
    int32_t sampleStatus(SampleHandle) override { return kSoundFree; }
    StreamHandle openStream(const char*) override { return 0; }
    void closeStream(StreamHandle) override {}
    void startStream(StreamHandle) override {}
    void pauseStream(StreamHandle, bool) override {}
    void setStreamVolume(StreamHandle, int) override {}
    int streamVolume(StreamHandle) override { return 0; }
    void setStreamPan(StreamHandle, int) override {}
    void setStreamLoopCount(StreamHandle, int) override {}
    int32_t streamStatus(StreamHandle) override { return kSoundFree; }
    void serve() override {}
};
}  // namespace

std::unique_ptr<SoundLibrary> makeOutputSoundLibrary(const SoundOutputOptions&) { return std::make_unique<SilentLibrary>(); }

bool renderLoopback(SoundLibrary&, int16_t*, int) { return false; }

}  // namespace platform
