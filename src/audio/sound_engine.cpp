/*
 * Plays sounds by joining two tables: a bank of file images keyed by sound id, and a row of voices
 * that each hold one library sample or one stream. A one-shot goes through loadBankSound,
 * allocateVoice and the sample's start, while a stream gets its voice from openStreamVoice and
 * starts in playVoice. Nothing is cleaned up when a sound ends by itself, so reapFinishedSounds
 * must be called regularly to free one-shot images and finished voices. Images are always detached
 * from the library before their memory is freed. The free functions at the end forward to the
 * program's engine.
 */
#include "audio/sound_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/program_heap.h"
#include "gfx/sprite_set.h"
#include "platform/files.h"
#include "rules/type_code.h"

namespace audio {

namespace {

const SoundVoice kNoVoice{};
const SoundBankEntry kNoEntry{};

// Volumes and pans are brought into the library's 0 to 127 scale here.
int clampLevel(int value) { return std::clamp(value, 0, 127); }

// The environment preset of each code, -1 (the effect volume) to 7.
struct Environment {
    const char* preference;
    int32_t value;
};
// Indexed by code + 1, so the order of the rows is the meaning of the codes: code -1 reads row 0,
// code 3 reads row 4 and sets the environment attribute to 12.
constexpr Environment kEnvironments[] = {
    {platform::kEffectVolumePreference, 0},  // -1: no reverb
    {platform::kEnvironmentAttribute, 19},   // 0 plain
    {platform::kEnvironmentAttribute, 14},   // 1 alley
    {platform::kEnvironmentAttribute, 0},    // 2 generic
    {platform::kEnvironmentAttribute, 12},   // 3 hallway
    {platform::kEnvironmentAttribute, 4},    // 4 living room
    {platform::kEnvironmentAttribute, 20},   // 5 parking lot
    {platform::kEnvironmentAttribute, 5},    // 6 stone room
    {platform::kEnvironmentAttribute, 22},   // 7 underwater
};

// A name cut to the engine's text length.
std::string cutName(const char* name) { return std::string(name, strnlen(name, kSoundNameLength - 1)); }

}  // namespace

// With sound off, library_ stays null and voiceCount_ stays 0, so every method must test soundOn_
// or the voice index before it touches the library.
SoundEngine::SoundEngine(int voices, bool soundOn) : soundOn_(soundOn) {
    if (!soundOn_) return;
    simpleSound_ = core::switches().simpleSound;
    library_ = &platform::soundLibrary();
    if (simpleSound_) {
        voiceCount_ = kSimpleSoundVoices;
    } else {
        voiceCount_ = voices;
        if (voices != kDefaultVoices) {
            // A request for 40 voices becomes 30 and one for 0 becomes 1. The mixer is told before
            // startup() is called, and the default count of 16 is not passed on at all.
            voiceCount_ = std::clamp(voices, 1, kMaxVoices);
            library_->setMixerChannels(voiceCount_);
        }
    }
    library_->startup();
}

SoundEngine::~SoundEngine() {
    if (started_) shutdownSoundEngine();
    // Loading needs only sound on, not an open output, so the bank can still hold images that
    // shutdownSoundEngine did not free.
    for (SoundBankEntry& entry : bank_) {
        if (entry.image && library_) library_->forgetImage(entry.image);
        freeSoundData(entry.image);
        entry = SoundBankEntry{};
    }
}

// --- driver ---------------------------------------------------------------------------------

int SoundEngine::openSoundDriver(bool want3D, int, VoiceCallback voiceFinished) {
    // Sound off also answers 0, so a caller that needs to know whether output is open must ask
    // started().
    if (!soundOn_) return 0;
    if (simpleSound_) want3D = false;
    voiceFinished_ = voiceFinished;
    if (!library_->openOutput(44100, 2, 16)) {
        lastError_ = kSoundErrorNoOutput;
        return kSoundErrorNoOutput;
    }
    if (want3D) listProviders();
    started_ = true;
    return 0;
}

// Bank sounds and streams go first, then the provider, then leftover samples, and the output and
// library last, because the earlier steps still call the library. Clearing started_ makes a second
// call do nothing.
void SoundEngine::shutdownSoundEngine() {
    if (!soundOn_ || !started_) return;
    releaseAllSounds();
    if (currentProvider_) library_->closeProvider(currentProvider_);
    currentProvider_ = 0;
    eaxOn_ = eaxAvailable_ = false;
    // Voices left holding samples (their owners never released them) go with the output.
    for (int i = 0; i < voiceCount_; ++i) {
        if (voices_[i].sample) library_->releaseSample(voices_[i].sample);
        clearVoice(voices_[i]);
    }
    started_ = false;
    library_->closeOutput();
    library_->shutdown();
}

int SoundEngine::releaseAllSounds() {
    if (!soundOn_) return -1;
    // The id is passed by value because unloadBankSound resets this very entry. The table has a
    // fixed size, so resetting entries during the walk is harmless to the loop.
    for (const SoundBankEntry& entry : bank_)
        if (entry.soundId != -1) unloadBankSound(entry.soundId, 0);
    for (int i = 0; i < voiceCount_; ++i)
        if (voices_[i].inUse && voices_[i].isStream) closeStreamVoice(i);
    return 0;
}

// --- bank -----------------------------------------------------------------------------------

int SoundEngine::findBankEntry(int32_t soundId) const {
    // A search for -1 finds the first free entry, which is how loadBankSound gets its slot. If two
    // entries share an id, the lower index is found.
    for (int i = 0; i < kBankEntries; ++i)
        if (bank_[i].soundId == soundId) return i;
    return -1;
}

// Returns the bank index, or -1 when the bank is full or the file cannot be loaded. soundId must
// not be -1, the mark of a free entry. Ids are not checked for duplicates: a second load under the
// same id takes another entry.
int SoundEngine::loadBankSound(const char* fileName, int32_t soundId, int16_t source) {
    if (!soundOn_ || !fileName) return -1;
    const int index = findBankEntry(-1);
    if (index < 0) return -1;
    int32_t size = 0;
    uint8_t* image = loadSoundData(fileName, source, &size);
    if (!image) return -1;
    SoundBankEntry& entry = bank_[index];
    entry.image = image;
    entry.soundId = soundId;
    entry.size = size;
    entry.freeWhenDone = false;
    // The first '.' decides: a lower-case 'w' after it is a WAV file, anything else MP3.
    const char* dot = static_cast<const char*>(std::memchr(fileName, '.', strnlen(fileName, kSoundNameLength)));
    // "horn.wav" counts as WAV, but "horn.WAV" and "horn.v2.wav" count as MP3. A name without a
    // dot keeps the free entry's default, which is WAV.
    if (dot) entry.isMp3 = dot[1] != 'w';
    return index;
}

// Detaches the image, clears the index from the voices, then frees the memory. Voices keep their
// sample and their playing flag, so ending or releasing them is left to the caller or to the
// reaper. Without the index reset, a voice would seem to hold whichever sound is loaded into this
// slot next.
void SoundEngine::freeBankEntry(int index) {
    SoundBankEntry& entry = bank_[index];
    // Samples still set to the image are told first, so none reads it once it is freed.
    if (entry.image) library_->forgetImage(entry.image);
    for (int i = 0; i < voiceCount_; ++i)
        if (voices_[i].bankEntry == index) voices_[i].bankEntry = -1;
    freeSoundData(entry.image);
    entry = SoundBankEntry{};
}

// Deals with every sample voice on the entry before the image goes: playing ones are ended and
// released, idle ones only lose their sample. An unknown id gives -1 and error 18.
int SoundEngine::unloadBankSound(int32_t soundId, int) {
    if (!soundOn_) return -1;
    const int index = findBankEntry(soundId);
    if (index < 0) {
        lastError_ = kSoundErrorNoSound;
        return -1;
    }
    for (int i = 0; i < voiceCount_; ++i) {
        SoundVoice& v = voices_[i];
        if (!v.inUse || v.isStream || v.bankEntry != index) continue;
        if (v.playing) {
            stopVoice(i);
            releaseVoice(i);
        } else if (v.sample) {
            // An idle voice stays its owner's, but without the sample over the image.
            library_->endSample(v.sample);
            library_->releaseSample(v.sample);
            // The voice stays in use, and later play or volume calls skip the library because the
            // handle is 0.
            v.sample = 0;
        }
    }
    freeBankEntry(index);
    return 0;
}

// Returns a heap block that the caller must give back through freeSoundData, or null on failure.
// Test the pointer and not the size: for archive sources, size is filled in before the entry is
// opened and read, so it can be set even when null comes back.
uint8_t* SoundEngine::loadSoundData(const char* name, int16_t source, int32_t* size) {
    if (size) *size = 0;
    if (!soundOn_ || !name) return nullptr;
    const std::string entryName = cutName(name);
    const core::LanguageSelection& language = core::languageSelection();
    std::string archive;
    switch (source) {
        case kSourceEffects:
            archive = "Assets\\SoundFX.xcr";
            break;
        case kSourceSpeech:
            archive = std::string(language.folder) + "GameSpeech.xcr";
            break;
        case kSourceCampaign:
            archive = std::string(language.folder) + "CampaignSpeech.xcr";
            break;
        case kSourceLooseFile: {
            std::vector<unsigned char> bytes;
            if (!platform::readWholeFile(entryName, bytes) || bytes.size() > INT32_MAX) return nullptr;
            // At least one byte is requested, so an empty file still gives a block and null is
            // left to mean failure.
            auto* image = static_cast<uint8_t*>(core::heapAlloc(std::max<size_t>(bytes.size(), 1)));
            if (!image) return nullptr;
            if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
            if (size) *size = static_cast<int32_t>(bytes.size());
            return image;
        }
        case kSourceSideVoices: {
            // The type code is made from the name, so a name shorter than 4 characters is refused.
            if (entryName.size() < 4) return nullptr;
            std::string sprites;
            if (const char* held = gfx::mainSpriteSet().archiveOfAnimationCode(rules::makeTypeCode(entryName.c_str())))
                sprites = held;
            // Falling back here also keeps size() - 4 below from wrapping around. The last 4
            // characters, the extension, are then dropped: "Default.xcr" leads to
            // "Assets\Sides\DefaultVoices" plus the language code and ".xcr".
            if (sprites.size() < 4) sprites = "Default.xcr";
            archive = "Assets\\Sides\\" + sprites.substr(0, sprites.size() - 4) + "Voices" + language.code + ".xcr";
            break;
        }
        case kSourceCustom:
            archive = customArchive_;
            break;
        default:
            return nullptr;
    }
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives) return nullptr;
    const int32_t length = archives->archiveEntrySizeByName(archive.c_str(), entryName.c_str());
    if (size) *size = length;
    const int32_t handle = archives->openArchiveEntry(archive.c_str(), entryName.c_str());
    if (handle < 0) return nullptr;
    // A negative length allocates nothing, and control still reaches closeArchiveEntry below so
    // that the open handle is given back.
    uint8_t* image = length >= 0 ? static_cast<uint8_t*>(core::heapAlloc(std::max<size_t>(static_cast<size_t>(length), 1)))
                                 : nullptr;
    // A short read counts as failure, so a partly filled image is never returned.
    if (image && archives->readArchiveEntry(handle, image, static_cast<uint32_t>(length)) != length) {
        freeSoundData(image);
        image = nullptr;
    }
    archives->closeArchiveEntry(handle);
    return image;
}

void SoundEngine::freeSoundData(uint8_t* image) { core::freeObject(image); }

// Copies the name, so the caller's buffer need not outlive the call. Null is stored as an empty
// name, and longer names are cut to 259 characters. It is used when a kSourceCustom file is next
// loaded.
void SoundEngine::setCustomArchive(const char* archive) {
    if (!archive) archive = "";
    const size_t length = strnlen(archive, kSoundNameLength - 1);
    std::memcpy(customArchive_, archive, length);
    customArchive_[length] = '\0';
}

// --- voices ---------------------------------------------------------------------------------

bool SoundEngine::voiceIndexOk(int voice) {
    // The limit is the count in use, not kMaxVoices: under simple sound, 8 is already refused.
    if (voice >= 0 && voice < voiceCount_) return true;
    lastError_ = kSoundErrorBadVoice;
    return false;
}

void SoundEngine::clearVoice(SoundVoice& v) { v = SoundVoice{}; }

// Returns a cleared index but does not mark it in use, so the caller must claim it before anyone
// else asks for a voice.
int SoundEngine::takeVoice(int32_t priority) {
    for (int i = 0; i < voiceCount_; ++i)
        if (!voices_[i].inUse) return i;
    // Only a lower priority that may be stolen and is not a stream gives way; the lowest index first.
    for (int i = 0; i < voiceCount_; ++i) {
        const SoundVoice& v = voices_[i];
        // Equal priority does not give way: a one-shot at 140 can take a voice at 139 but not
        // another one-shot's.
        if (v.noSteal || v.isStream || v.priority >= priority) continue;
        // The owner is told before the release, while the voice's record still describes the old
        // sound.
        if (voiceStolen_) voiceStolen_(i);
        releaseVoice(i);
        return i;
    }
    lastError_ = kSoundErrorNoVoice;
    return -1;
}

// Binds a bank sound to a voice without starting it. The sound must already be in the bank, and
// the image stays the bank's, shared by every voice playing that id.
int SoundEngine::allocateVoice(int32_t soundId, int32_t priority, bool, bool noSteal) {
    if (!soundOn_) return -1;
    const int index = takeVoice(priority);
    if (index < 0) return -1;
    const int entryIndex = findBankEntry(soundId);
    if (entryIndex < 0) {
        lastError_ = kSoundErrorNoSound;
        return -1;
    }
    const SoundBankEntry& entry = bank_[entryIndex];
    SoundVoice& v = voices_[index];
    v.sample = library_->allocateSample();
    // If the library has no sample to give, the voice is still claimed, and the later calls skip
    // its zero handle.
    if (v.sample) {
        library_->initSample(v.sample);
        // An image the library cannot read gives no voice: the sample would never play or end.
        if (!library_->setSampleFile(v.sample, entry.isMp3 ? ".mp3" : ".wav", entry.image, entry.size)) {
            library_->releaseSample(v.sample);
            clearVoice(v);
            return -1;
        }
    }
    v.bankEntry = entryIndex;
    v.inUse = true;
    v.isStream = false;
    v.playing = false;
    v.autoRelease = false;
    v.priority = priority;
    v.noSteal = noSteal;
    return index;
}

void SoundEngine::applyLoopCount(SoundVoice& v, int loopCount) {
    if (loopCount == 0) return;
    // The library takes 0 as endless, so -1 becomes 0 and 3 stays 3. A count of 0 from the caller
    // returned above and leaves the library's own setting alone.
    const int count = loopCount < 0 ? 0 : loopCount;
    if (v.isStream) {
        if (v.stream) library_->setStreamLoopCount(v.stream, count);
    } else if (v.sample) {
        library_->setSampleLoopCount(v.sample, count);
    }
}

int SoundEngine::playVoice(int voice, int loopCount, int autoRelease) {
    // With sound off the voice count is 0, so the index check answers first.
    if (!voiceIndexOk(voice)) return kSoundErrorBadVoice;
    if (!soundOn_) return -1;
    SoundVoice& v = voices_[voice];
    applyLoopCount(v, loopCount);
    if (v.isStream) {
        if (v.stream) library_->startStream(v.stream);
    } else if (v.sample) {
        library_->startSample(v.sample);
    }
    v.playing = true;
    // Only samples depend on this flag: a finished stream voice is closed by reapFinishedSounds
    // either way.
    v.autoRelease = autoRelease != 0;
    return 0;
}

// A stream voice is closed and freed at once, so its index may be reused. A sample voice is only
// ended: it stays in use with its playing flag set until it is reaped or released.
int SoundEngine::stopVoice(int voice) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (v.isStream) return closeStreamVoice(voice);
    if (v.sample) library_->endSample(v.sample);
    return 0;
}

// Releasing a free voice succeeds and does nothing, so a second release is harmless until the
// index has been given out again.
int SoundEngine::releaseVoice(int voice) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (!v.inUse) return 0;
    if (v.sample) library_->releaseSample(v.sample);
    // A stream (perhaps looping) would otherwise play on with no voice to end it.
    if (v.stream) library_->closeStream(v.stream);
    clearVoice(v);
    return 0;
}

int SoundEngine::setVoiceVolume(int voice, int volume) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (v.isStream) {
        if (v.stream) library_->setStreamVolume(v.stream, clampLevel(volume));
    } else if (v.sample) {
        library_->setSampleVolume(v.sample, clampLevel(volume));
    }
    return 0;
}

int SoundEngine::voiceVolume(int voice) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (v.isStream && v.stream) return library_->streamVolume(v.stream);
    if (!v.isStream && v.sample) return library_->sampleVolume(v.sample);
    // Reached when the voice holds no handle of its kind, such as a free voice or one whose stream
    // was closed by closeAllStreams.
    lastError_ = kSoundErrorBadVoice;
    return -1;
}

int SoundEngine::setVoicePan(int voice, float pan) {
    if (!soundOn_ || simpleSound_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    // The float is clamped before the cast because converting an out-of-range float to int is
    // undefined. 200.0 becomes 128 and then 127, -0.5 becomes 0, and NaN or infinity gives the
    // middle, 64.
    const int whole = std::isfinite(pan) ? clampLevel(static_cast<int>(std::clamp(pan, -1.0f, 128.0f))) : 64;
    if (v.isStream) {
        if (v.stream) library_->setStreamPan(v.stream, whole);
    } else if (v.sample) {
        library_->setSamplePan(v.sample, whole);
    }
    return 0;
}

// The voice is claimed but silent until playVoice starts it. An index comes back even if the
// library gave no stream, so a valid index does not prove that the file opened.
int SoundEngine::openStreamVoice(const char* fileName, int32_t priority) {
    if (!soundOn_ || !fileName) return -1;
    const int index = takeVoice(priority);
    if (index < 0) return -1;
    SoundVoice& v = voices_[index];
    clearVoice(v);
    v.stream = library_->openStream(cutName(fileName).c_str());
    v.inUse = true;
    v.isStream = true;
    v.priority = priority;
    return index;
}

// Frees the whole voice, not just the stream. A sample voice is refused with error 19 and left
// untouched.
int SoundEngine::closeStreamVoice(int voice) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (!v.isStream) {
        lastError_ = kSoundErrorNotStream;
        return -1;
    }
    if (v.stream) library_->closeStream(v.stream);
    clearVoice(v);
    return 0;
}

void SoundEngine::closeAllStreams() {
    if (!soundOn_) return;
    for (int i = 0; i < voiceCount_; ++i) {
        SoundVoice& v = voices_[i];
        if (!v.inUse || !v.isStream || !v.stream) continue;
        library_->closeStream(v.stream);
        v.stream = 0;  // the handle is the library's again; the voice keeps its other fields
    }
}

void SoundEngine::pauseAllVoices(bool pause) {
    if (!soundOn_) return;
    for (int i = 0; i < voiceCount_; ++i)
        if (voices_[i].playing) pauseVoice(i, pause);
}

// The playing flag stays set during a pause, which is what lets a later call with pause false find
// the voice and resume it.
int SoundEngine::pauseVoice(int voice, bool pause) {
    if (!soundOn_ || !voiceIndexOk(voice)) return -1;
    SoundVoice& v = voices_[voice];
    if (!v.playing) return 0;
    if (v.isStream) {
        if (v.stream) library_->pauseStream(v.stream, pause);
    } else if (v.sample) {
        if (pause)
            library_->stopSample(v.sample);
        else
            library_->resumeSample(v.sample);
    }
    return 0;
}

// Works in two passes, entries first and voices second. Freeing an entry leaves the holder's
// sample and playing flag in place, so the second pass can still report and release that voice.
void SoundEngine::reapFinishedSounds() {
    if (!soundOn_) return;
    // One-shot entries: freed once the first sample voice holding them is done, or none holds them.
    for (int e = 0; e < kBankEntries; ++e) {
        if (bank_[e].soundId == -1 || !bank_[e].freeWhenDone) continue;
        int holder = -1;
        for (int i = 0; i < voiceCount_ && holder < 0; ++i)
            if (voices_[i].inUse && !voices_[i].isStream && voices_[i].bankEntry == e) holder = i;
        // This happens when a one-shot's voice was stolen or released early: its record was
        // cleared, and only the entry is left to free.
        if (holder < 0) {
            freeBankEntry(e);
            continue;
        }
        const SoundVoice& v = voices_[holder];
        if (v.sample && library_->sampleStatus(v.sample) == platform::kSoundDone) freeBankEntry(e);
    }
    for (int i = 0; i < voiceCount_; ++i) {
        SoundVoice& v = voices_[i];
        if (!v.playing) continue;
        int32_t status = 0;
        if (v.isStream) {
            if (v.stream) status = library_->streamStatus(v.stream);
        } else if (v.sample) {
            status = library_->sampleStatus(v.sample);
        }
        if (status != platform::kSoundDone) continue;
        // The callback runs before the voice is closed or released, so the index still leads to
        // the finished sound's record.
        if (voiceFinished_) voiceFinished_(i);
        v.playing = false;
        if (v.isStream)
            closeStreamVoice(i);
        else if (v.autoRelease)
            releaseVoice(i);
    }
}

bool SoundEngine::setVoiceStolenCallback(VoiceCallback callback) {
    voiceStolen_ = callback;
    return true;
}

// Loads a file under a temporary id, plays it once loaded and leaves both voice and image to
// reapFinishedSounds. The returned index is therefore good only until the sound ends or its voice
// is stolen.
int SoundEngine::playSoundFile(const char* fileName, int loopCount, bool, float pan, int volume, int16_t source) {
    if (!soundOn_) return -1;
    if (simpleSound_) pan = 64.0f;
    const int32_t id = tempIdCounter_ - 2000;
    const int entry = loadBankSound(fileName, id, source);
    if (entry < 0) return -1;
    bank_[entry].freeWhenDone = true;
    const int voice = allocateVoice(id, kOneShotPriority, false, false);
    if (voice < 0) {
        // The temporary id is known only here, so the entry has to be dropped now.
        unloadBankSound(id, 0);
        return -1;
    }
    // Volume, pan and loop count are set before the start, so the first samples heard already use
    // them.
    setVoiceVolume(voice, volume);
    setVoicePan(voice, pan);
    SoundVoice& v = voices_[voice];
    applyLoopCount(v, loopCount);
    if (v.sample) library_->startSample(v.sample);
    v.playing = true;
    v.autoRelease = true;
    // The counter runs from -2000 to -2 and then wraps, giving ids -4000 to -2002. They never
    // reach -1, the free mark, and callers' own ids should stay out of that range.
    if (++tempIdCounter_ == -1) tempIdCounter_ = -2000;
    return voice;
}

// --- providers and environments -------------------------------------------------------------

void SoundEngine::listProviders() {
    // Rebuilding the list invalidates any name pointer that nextWorking3DProvider returned
    // earlier.
    providers_.clear();
    providerCursor_ = 0;
    for (const platform::SoundProvider& p : library_->providers()) {
        if (providers_.size() >= static_cast<size_t>(kMaxProviders)) break;
        providers_.push_back({p.name.substr(0, kProviderNameLength), p.handle});
    }
}

int SoundEngine::findProvider(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < providers_.size(); ++i)
        if (providers_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The attribute keeps its starting -1 when the provider does not supply it, and that is the test
// for support. Both flags are set from the result, so selecting or reopening a provider also
// decides whether the reverb is on.
void SoundEngine::testEax(platform::ProviderHandle provider) {
    int32_t value = -1;
    library_->providerAttribute(provider, platform::kEnvironmentAttribute, value);
    if (value != -1) {
        library_->setProviderPreference(provider, platform::kEffectVolumePreference, 0);
        eaxAvailable_ = eaxOn_ = true;
    } else {
        eaxAvailable_ = eaxOn_ = false;
    }
}

int16_t SoundEngine::enumerate3DProviders() {
    if (!soundOn_) return -1;
    listProviders();
    return providerCount();
}

void SoundEngine::restart3DProviderList() { providerCursor_ = 0; }

// Each call goes on from where the cursor stopped, with the selected provider closed during the
// trial and reopened before returning. The name points into providers_, so copy it if it must
// outlive the next listing.
const char* SoundEngine::nextWorking3DProvider() {
    if (!soundOn_) return core::gameText(kTextNoProvider);
    if (currentProvider_) library_->closeProvider(currentProvider_);
    while (providerCursor_ < providers_.size() && providers_[providerCursor_].name.empty()) ++providerCursor_;
    if (providerCursor_ < providers_.size()) {
        const Provider& p = providers_[providerCursor_];
        if (library_->openProvider(p.handle)) {
            library_->closeProvider(p.handle);
            ++providerCursor_;
            reopenCurrent3DProvider();
            return p.name.c_str();
        }
    }
    reopenCurrent3DProvider();
    return core::gameText(kTextEndOfProviders);
}

// A null, empty or unknown name deselects: the old provider is closed, the reverb flags are
// cleared and -1 is returned.
int SoundEngine::select3DProvider(const char* name) {
    if (!soundOn_) return -1;
    if (currentProvider_) library_->closeProvider(currentProvider_);
    currentProvider_ = 0;
    const int found = name && name[0] ? findProvider(name) : -1;
    if (found < 0) {
        eaxOn_ = eaxAvailable_ = false;
        return -1;
    }
    currentProvider_ = providers_[static_cast<size_t>(found)].handle;
    library_->openProvider(currentProvider_);
    testEax(currentProvider_);
    return 0;
}

// Opens the named provider just long enough to read its attribute, with the selected one closed
// meanwhile. If it does not open, value stays -1 and the answer is false.
bool SoundEngine::providerSupportsEax(const char* name) {
    if (!soundOn_) return false;
    const int found = findProvider(name);
    if (found < 0 || !providers_[static_cast<size_t>(found)].handle) return false;
    const platform::ProviderHandle handle = providers_[static_cast<size_t>(found)].handle;
    if (currentProvider_) library_->closeProvider(currentProvider_);
    int32_t value = -1;
    if (library_->openProvider(handle)) {
        library_->providerAttribute(handle, platform::kEnvironmentAttribute, value);
        library_->closeProvider(handle);
    }
    reopenCurrent3DProvider();
    return value != -1;
}

void SoundEngine::reopenCurrent3DProvider() {
    if (!soundOn_ || !currentProvider_) return;
    library_->openProvider(currentProvider_);
    testEax(currentProvider_);
}

int SoundEngine::setEaxEnabled(bool on) {
    if (!soundOn_ || simpleSound_) return -1;
    eaxOn_ = on;
    // eaxOn_ must already be set, since setEaxEnvironment refuses while it is false. Code 3 is the
    // hallway preset.
    if (on) setEaxEnvironment(3);
    return 0;
}

bool SoundEngine::isEaxEnabled() const { return soundOn_ && !simpleSound_ && eaxOn_; }

int SoundEngine::setEaxEnvironment(int code) {
    if (!soundOn_ || simpleSound_ || !eaxOn_ || !currentProvider_) return -1;
    // An unknown code changes nothing yet still returns 0. This check also keeps code + 1 inside
    // the nine rows of the table.
    if (code < -1 || code > 7) return 0;
    const Environment& e = kEnvironments[code + 1];
    library_->setProviderPreference(currentProvider_, e.preference, e.value);
    return 0;
}

// --- records --------------------------------------------------------------------------------

const SoundVoice& SoundEngine::voice(int index) const {
    // Checked against the table size and not voiceCount(), so an index past the voices in use
    // gives an unused record.
    return index >= 0 && index < kMaxVoices ? voices_[index] : kNoVoice;
}

const SoundBankEntry& SoundEngine::bankEntry(int index) const {
    return index >= 0 && index < kBankEntries ? bank_[index] : kNoEntry;
}

int SoundEngine::bankEntriesInUse() const {
    return static_cast<int>(std::count_if(std::begin(bank_), std::end(bank_), [](const SoundBankEntry& e) { return e.soundId != -1; }));
}

// --- the program's engine -------------------------------------------------------------------

SoundEngine* soundEngine() { return core::appGlobals().sound; }

// These forms look the engine up on each call, so they follow the program's engine as it is made
// or removed and can be called when there is none.
int playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int source) {
    SoundEngine* engine = soundEngine();
    return engine ? engine->playSoundFile(fileName, loopCount, want3D, pan, volume, static_cast<int16_t>(source)) : -1;
}

void playSoundFile(const char* fileName, int volume) { playSoundFile(fileName, 0, false, 64.0f, volume, kSourceEffects); }

int openStreamVoice(const char* path, int priority) {
    SoundEngine* engine = soundEngine();
    return engine ? engine->openStreamVoice(path, priority) : -1;
}

int playVoice(int voice, int loopCount, int autoRelease) {
    SoundEngine* engine = soundEngine();
    return engine ? engine->playVoice(voice, loopCount, autoRelease) : -1;
}

int setVoiceVolume(int voice, int volume) {
    SoundEngine* engine = soundEngine();
    return engine ? engine->setVoiceVolume(voice, volume) : -1;
}

int closeStreamVoice(int voice) {
    SoundEngine* engine = soundEngine();
    return engine ? engine->closeStreamVoice(voice) : -1;
}

}  // namespace audio
