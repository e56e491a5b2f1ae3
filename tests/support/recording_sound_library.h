#pragma once
// A sound library that plays nothing and records every call made to it (its name and
// arguments), hands out handles that are never used twice, and answers with statuses, volumes,
// providers and attributes a test sets. SoundRig sets one up as the program's library with an
// engine over it and the archives that engine reads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/sound_engine.h"
#include "core/archive_manager.h"
#include "platform/sound_library.h"
#include "support/temp_folder.h"

namespace testsupport {

struct SoundCall {
    std::string name;           // the library call, e.g. "startSample"
    std::vector<int64_t> args;  // handles and numbers in order
    std::string text;           // a path, extension, provider attribute or preference name
};

class RecordingSoundLibrary final : public platform::SoundLibrary {
public:
    // --- what the library answers -----------------------------------------------------------
    bool startupResult = true;
    bool outputOpens = true;
    bool imagesDecode = true;  // setSampleFile's answer
    std::vector<platform::SoundProvider> providerList;
    std::map<platform::ProviderHandle, bool> providerOpens;  // missing: opens
    // (provider, attribute) -> value; a missing pair leaves the caller's value.
    std::map<std::pair<platform::ProviderHandle, std::string>, int32_t> attributes;
    void setSampleStatus(platform::SampleHandle sample, int32_t status) { sampleStatus_[sample] = status; }
    void setStreamStatus(platform::StreamHandle stream, int32_t status) { streamStatus_[stream] = status; }

    // --- what it was asked ------------------------------------------------------------------
    const std::vector<SoundCall>& calls() const { return calls_; }
    std::vector<SoundCall> callsNamed(std::string_view name) const;
    size_t count(std::string_view name) const;
    void clearCalls() { calls_.clear(); }
    // The image a sample was last set to (null for none), and the samples and streams not yet
    // released or closed.
    const uint8_t* imageOf(platform::SampleHandle sample) const;
    size_t liveSamples() const { return sampleImage_.size(); }
    size_t openStreams() const { return streamStatus_.size(); }
    platform::SampleHandle lastSample() const { return nextHandle_ - 1; }

    // --- the library ------------------------------------------------------------------------
    bool startup() override;
    void shutdown() override;
    void setMixerChannels(int count) override;
    bool openOutput(int rate, int channels, int bits) override;
    void closeOutput() override;
    std::vector<platform::SoundProvider> providers() override;
    bool openProvider(platform::ProviderHandle provider) override;
    void closeProvider(platform::ProviderHandle provider) override;
    void providerAttribute(platform::ProviderHandle provider, const char* name, int32_t& value) override;
    void setProviderPreference(platform::ProviderHandle provider, const char* name, int32_t value) override;
    platform::SampleHandle allocateSample() override;
    void releaseSample(platform::SampleHandle sample) override;
    void initSample(platform::SampleHandle sample) override;
    bool setSampleFile(platform::SampleHandle sample, const char* extension, const uint8_t* image, int32_t size) override;
    void forgetImage(const uint8_t* image) override;
    void startSample(platform::SampleHandle sample) override;
    void endSample(platform::SampleHandle sample) override;
    void stopSample(platform::SampleHandle sample) override;
    void resumeSample(platform::SampleHandle sample) override;
    void setSampleVolume(platform::SampleHandle sample, int volume) override;
    int sampleVolume(platform::SampleHandle sample) override;
    void setSamplePan(platform::SampleHandle sample, int pan) override;
    void setSampleLoopCount(platform::SampleHandle sample, int count) override;
    int32_t sampleStatus(platform::SampleHandle sample) override;
    platform::StreamHandle openStream(const char* path) override;
    void closeStream(platform::StreamHandle stream) override;
    void startStream(platform::StreamHandle stream) override;
    void pauseStream(platform::StreamHandle stream, bool pause) override;
    void setStreamVolume(platform::StreamHandle stream, int volume) override;
    int streamVolume(platform::StreamHandle stream) override;
    void setStreamPan(platform::StreamHandle stream, int pan) override;
    void setStreamLoopCount(platform::StreamHandle stream, int count) override;
    int32_t streamStatus(platform::StreamHandle stream) override;
    void serve() override;

private:
    void note(std::string name, std::vector<int64_t> args = {}, std::string text = {});

    std::vector<SoundCall> calls_;
    int32_t nextHandle_ = 1;
    std::map<platform::SampleHandle, const uint8_t*> sampleImage_;
    std::map<platform::SampleHandle, int32_t> sampleStatus_;
    std::map<platform::SampleHandle, int> sampleVolume_;
    std::map<platform::StreamHandle, int32_t> streamStatus_;
    std::map<platform::StreamHandle, int> streamVolume_;
};

// A recording library set as the program's, an archive manager as the program's (in a fresh
// working folder where archives can be written), and an engine over them made on demand.
class SoundRig {
public:
    SoundRig();
    ~SoundRig();
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

    // Makes the program's engine (voices, sound on) and opens its output; the library's calls
    // so far are cleared.
    audio::SoundEngine& makeEngine(int voices = 16, bool soundOn = true, bool want3D = true);
    // Writes an archive's bytes at a game path (such as "Assets\SoundFX.xcr") and opens it.
    bool addArchive(const std::string& gamePath, const std::vector<uint8_t>& bytes);
    // Writes a loose file in the folder; its full path.
    std::string addFile(const std::string& name, std::string_view bytes) { return folder.write(name, bytes); }

    TempFolder folder;
    RecordingSoundLibrary library;
    core::ArchiveManager archives;
    std::unique_ptr<audio::SoundEngine> engine;

private:
    std::unique_ptr<ScopedWorkingFolder> working_;
    core::ArchiveManager* previousArchives_ = nullptr;
    audio::SoundEngine* previousEngine_ = nullptr;
};

}  // namespace testsupport
