/*
 * Keeps a log of library calls beside a small model of samples and streams, so a test can check
 * both what was asked and what state it led to. Most calls first note themselves, then update the
 * maps of images, statuses and volumes that later queries read. The presence of a handle in the
 * image map or the stream status map is what counts it as live. The rig swaps its own library,
 * archives and engine into the program's globals and puts the earlier archives and engine back
 * when it ends.
 */
#include "support/recording_sound_library.h"

#include <algorithm>

#include "core/app_globals.h"

namespace testsupport {

using platform::ProviderHandle;
using platform::SampleHandle;
using platform::StreamHandle;

// Entries are kept in call order until `clearCalls`; the sample and stream state is not affected
// by clearing.
void RecordingSoundLibrary::note(std::string name, std::vector<int64_t> args, std::string text) {
    calls_.push_back({std::move(name), std::move(args), std::move(text)});
}

// Returns copies, so the result stays valid when more calls are noted or the log is cleared.
std::vector<SoundCall> RecordingSoundLibrary::callsNamed(std::string_view name) const {
    std::vector<SoundCall> out;
    for (const SoundCall& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

size_t RecordingSoundLibrary::count(std::string_view name) const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const SoundCall& c) { return c.name == name; }));
}

// Null stands both for a sample without an image and for an unknown or released handle.
const uint8_t* RecordingSoundLibrary::imageOf(SampleHandle sample) const {
    const auto it = sampleImage_.find(sample);
    return it == sampleImage_.end() ? nullptr : it->second;
}

bool RecordingSoundLibrary::startup() {
    note("startup");
    return startupResult;
}
void RecordingSoundLibrary::shutdown() { note("shutdown"); }
void RecordingSoundLibrary::setMixerChannels(int count) { note("setMixerChannels", {count}); }
bool RecordingSoundLibrary::openOutput(int rate, int channels, int bits) {
    note("openOutput", {rate, channels, bits});
    return outputOpens;
}
void RecordingSoundLibrary::closeOutput() { note("closeOutput"); }

std::vector<platform::SoundProvider> RecordingSoundLibrary::providers() {
    note("providers");
    return providerList;
}
bool RecordingSoundLibrary::openProvider(ProviderHandle provider) {
    note("openProvider", {provider});
    const auto it = providerOpens.find(provider);
    // Providers open unless the test listed them with false.
    return it == providerOpens.end() || it->second;
}
void RecordingSoundLibrary::closeProvider(ProviderHandle provider) { note("closeProvider", {provider}); }
void RecordingSoundLibrary::providerAttribute(ProviderHandle provider, const char* name, int32_t& value) {
    note("providerAttribute", {provider}, name);
    // The caller's value is its own default: it is changed only when the test set this provider
    // and name pair.
    const auto it = attributes.find({provider, name});
    if (it != attributes.end()) value = it->second;
}
void RecordingSoundLibrary::setProviderPreference(ProviderHandle provider, const char* name, int32_t value) {
    note("setProviderPreference", {provider, value}, name);
}

SampleHandle RecordingSoundLibrary::allocateSample() {
    // Samples and streams draw from one counter, so their handles never coincide: a sample, a
    // stream and a sample get 1, 2 and 3.
    const SampleHandle sample = nextHandle_++;
    note("allocateSample", {sample});
    // The null entry makes the sample count as live before it has an image.
    sampleImage_[sample] = nullptr;
    sampleStatus_[sample] = platform::kSoundFree;
    return sample;
}
// With its entries gone, the handle reads as free and at volume 127 again.
void RecordingSoundLibrary::releaseSample(SampleHandle sample) {
    note("releaseSample", {sample});
    sampleImage_.erase(sample);
    sampleStatus_.erase(sample);
    sampleVolume_.erase(sample);
}
void RecordingSoundLibrary::initSample(SampleHandle sample) { note("initSample", {sample}); }
bool RecordingSoundLibrary::setSampleFile(SampleHandle sample, const char* extension, const uint8_t* image, int32_t size) {
    note("setSampleFile", {sample, size}, extension);
    // A refused image leaves the sample's earlier image and status as they were.
    if (!imagesDecode) return false;
    // The pointer is kept, not the bytes, because `forgetImage` finds its samples by comparing
    // addresses.
    sampleImage_[sample] = image;
    sampleStatus_[sample] = platform::kSoundStopped;
    return true;
}
// Every sample holding this image loses it and reads as done; the samples stay allocated, so the
// live count does not change.
void RecordingSoundLibrary::forgetImage(const uint8_t* image) {
    note("forgetImage");
    for (auto& [sample, held] : sampleImage_) {
        if (held != image) continue;
        held = nullptr;
        sampleStatus_[sample] = platform::kSoundDone;
    }
}
void RecordingSoundLibrary::startSample(SampleHandle sample) {
    note("startSample", {sample});
    // Unlike the stream calls, this sets a status even for an unknown handle; live samples are
    // counted from the image map, so the count is unaffected.
    sampleStatus_[sample] = platform::kSoundPlaying;
}
void RecordingSoundLibrary::endSample(SampleHandle sample) {
    note("endSample", {sample});
    sampleStatus_[sample] = platform::kSoundDone;
}
void RecordingSoundLibrary::stopSample(SampleHandle sample) {
    note("stopSample", {sample});
    sampleStatus_[sample] = platform::kSoundStopped;
}
void RecordingSoundLibrary::resumeSample(SampleHandle sample) {
    note("resumeSample", {sample});
    sampleStatus_[sample] = platform::kSoundPlaying;
}
void RecordingSoundLibrary::setSampleVolume(SampleHandle sample, int volume) {
    note("setSampleVolume", {sample, volume});
    sampleVolume_[sample] = volume;
}
// Volume queries are not noted, unlike status queries. A sample whose volume was never set reads
// as 127.
int RecordingSoundLibrary::sampleVolume(SampleHandle sample) {
    const auto it = sampleVolume_.find(sample);
    return it == sampleVolume_.end() ? 127 : it->second;
}
void RecordingSoundLibrary::setSamplePan(SampleHandle sample, int pan) { note("setSamplePan", {sample, pan}); }
void RecordingSoundLibrary::setSampleLoopCount(SampleHandle sample, int count) { note("setSampleLoopCount", {sample, count}); }
int32_t RecordingSoundLibrary::sampleStatus(SampleHandle sample) {
    // Each poll adds an entry, so a test that compares the whole log has to expect these.
    note("sampleStatus", {sample});
    const auto it = sampleStatus_.find(sample);
    return it == sampleStatus_.end() ? platform::kSoundFree : it->second;
}

StreamHandle RecordingSoundLibrary::openStream(const char* path) {
    const StreamHandle stream = nextHandle_++;
    // A null path is noted as empty text, since a string cannot be built from null.
    note("openStream", {stream}, path ? path : "");
    streamStatus_[stream] = platform::kSoundStopped;
    return stream;
}
void RecordingSoundLibrary::closeStream(StreamHandle stream) {
    note("closeStream", {stream});
    streamStatus_.erase(stream);
    streamVolume_.erase(stream);
}
void RecordingSoundLibrary::startStream(StreamHandle stream) {
    note("startStream", {stream});
    // The check keeps a closed stream closed: writing its status would create the entry anew and
    // raise the open stream count.
    if (streamStatus_.count(stream)) streamStatus_[stream] = platform::kSoundPlaying;
}
void RecordingSoundLibrary::pauseStream(StreamHandle stream, bool pause) {
    note("pauseStream", {stream, pause ? 1 : 0});
    // Unpausing sets the stream playing even if it was never started.
    if (streamStatus_.count(stream)) streamStatus_[stream] = pause ? platform::kSoundStopped : platform::kSoundPlaying;
}
void RecordingSoundLibrary::setStreamVolume(StreamHandle stream, int volume) {
    note("setStreamVolume", {stream, volume});
    streamVolume_[stream] = volume;
}
int RecordingSoundLibrary::streamVolume(StreamHandle stream) {
    const auto it = streamVolume_.find(stream);
    return it == streamVolume_.end() ? 127 : it->second;
}
void RecordingSoundLibrary::setStreamPan(StreamHandle stream, int pan) { note("setStreamPan", {stream, pan}); }
void RecordingSoundLibrary::setStreamLoopCount(StreamHandle stream, int count) { note("setStreamLoopCount", {stream, count}); }
int32_t RecordingSoundLibrary::streamStatus(StreamHandle stream) {
    note("streamStatus", {stream});
    const auto it = streamStatus_.find(stream);
    return it == streamStatus_.end() ? platform::kSoundFree : it->second;
}
// Not noted, so regular servicing does not fill the log.
void RecordingSoundLibrary::serve() {}

// The library is installed here but the engine is not made yet, so a test can first set the
// library's answers and add archives. The working folder moves to the temporary one because
// archives are opened by relative game paths.
SoundRig::SoundRig() {
    platform::setSoundLibrary(&library);
    working_ = std::make_unique<ScopedWorkingFolder>(folder.path());
    archives.initArchiveManager();
    previousArchives_ = core::appGlobals().archives;
    previousEngine_ = core::appGlobals().sound;
    core::appGlobals().archives = &archives;
}

SoundRig::~SoundRig() {
    // The engine goes first, while the library and archives it was made over are still in place.
    engine.reset();
    core::appGlobals().sound = previousEngine_;
    core::appGlobals().archives = previousArchives_;
    archives.closeAllArchives();
    // Leaves the temporary folder before the `folder` member's destructor deletes it.
    working_.reset();
    platform::setSoundLibrary(nullptr);
}

audio::SoundEngine& SoundRig::makeEngine(int voices, bool soundOn, bool want3D) {
    // Destroys the old engine before the new one is built; assignment alone would build the new
    // one first and let the two overlap on one library.
    engine.reset();
    engine = std::make_unique<audio::SoundEngine>(voices, soundOn);
    engine->openSoundDriver(want3D, -1, nullptr);
    core::appGlobals().sound = engine.get();
    // Drops the calls made while opening, so a test's counts start at zero with a ready engine.
    library.clearCalls();
    return *engine;
}

bool SoundRig::addArchive(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
    std::string relative = gamePath;
    // The file is written with forward slashes, `Assets\SoundFX.xcr` becoming
    // `Assets/SoundFX.xcr`, while the archive manager gets the game path unchanged.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    folder.write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return archives.openArchive(gamePath.c_str(), false, false) >= 0;
}

}  // namespace testsupport
