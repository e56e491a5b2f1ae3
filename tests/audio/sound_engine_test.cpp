// The sound engine over a recording library: refusals with sound off, voice stealing, the bank
// and its file types, one-shot files and their reaping, streams, the voice-index checks, the
// providers with their environments, and where each source reads its files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_engine.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "datakit/archive_writer.h"
#include "gfx/sprite_set.h"
#include "rules/type_code.h"
#include "support/recording_sound_library.h"

namespace {

using audio::SoundEngine;
using testsupport::SoundCall;
using testsupport::SoundRig;

// What the voice callbacks saw: the index, and whether the voice was still in use when told.
struct Told {
    int voice;
    bool inUse;
};
std::vector<Told> told;
const SoundEngine* watched = nullptr;
// A free function because the engine takes a plain callback. It asks the watched engine at the
// moment of the call, which shows whether the voice was told before or after its release; with no
// engine watched, inUse is recorded as false.
void noteVoice(int voice) { told.push_back({voice, watched && watched->voice(voice).inUse}); }

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback writes to globals, so what an earlier test left there has to be cleared.
        told.clear();
        watched = nullptr;
        core::resetCommandLineState();
        click = rig.addFile("Click.wav", "RIFF-click");
    }
    void TearDown() override {
        // `watched` points into an engine of this test's rig, so it is dropped before the rig is
        // destroyed.
        watched = nullptr;
        core::resetCommandLineState();
    }

    // An engine of `voices` with a sound of id 1 in its bank.
    SoundEngine& engineWithClick(int voices) {
        SoundEngine& engine = rig.makeEngine(voices);
        // Bank index 0 is expected, so the engine must come with an empty bank. Sound id 1 is what
        // the tests pass to allocateVoice().
        EXPECT_EQ(engine.loadBankSound(click.c_str(), 1, audio::kSourceLooseFile), 0);
        watched = &engine;
        return engine;
    }
    // Plays a one-shot, centred and at full volume. The engine lends it a temporary bank entry and
    // a voice, and both come back only through reapFinishedSounds() or when the voice is taken
    // over.
    int playClick(SoundEngine& engine) {
        return engine.playSoundFile(click.c_str(), 0, false, 64.0f, 127, audio::kSourceLooseFile);
    }
    // Only changes what the library reports. The engine does not learn of the end until the next
    // reapFinishedSounds().
    void endSample(SoundEngine& engine, int voice) {
        rig.library.setSampleStatus(engine.voice(voice).sample, platform::kSoundDone);
    }

    SoundRig rig;
    std::string click;
};

TEST_F(SoundEngineTest, WithSoundOffEveryOperationIsRefusedWithoutALibraryCall) {
    SoundEngine engine(16, false);
    // Opening reports success although sound is off, so that a silent game is no error; started()
    // stays false all the same.
    EXPECT_EQ(engine.openSoundDriver(true, -1, noteVoice), 0);
    EXPECT_EQ(engine.voiceCount(), 0);
    EXPECT_EQ(engine.playVoice(0, 0, 0), audio::kSoundErrorBadVoice);
    EXPECT_EQ(engine.lastError(), audio::kSoundErrorBadVoice);
    // Preset to a value that no refusal returns, so the 0 below proves that the size was written.
    int32_t size = 5;
    EXPECT_EQ(engine.loadSoundData(click.c_str(), audio::kSourceLooseFile, &size), nullptr);
    EXPECT_EQ(size, 0);
    // The calls run in order while this table is being built; the loop afterwards only compares
    // their results.
    const struct {
        const char* what;
        int result;
    } refusals[] = {
        {"loadBankSound", engine.loadBankSound(click.c_str(), 1, audio::kSourceLooseFile)},
        {"unloadBankSound", engine.unloadBankSound(1, 0)},
        {"allocateVoice", engine.allocateVoice(1, 100, false, false)},
        {"stopVoice", engine.stopVoice(0)},
        {"releaseVoice", engine.releaseVoice(0)},
        {"setVoiceVolume", engine.setVoiceVolume(0, 100)},
        {"voiceVolume", engine.voiceVolume(0)},
        {"setVoicePan", engine.setVoicePan(0, 10.0f)},
        {"openStreamVoice", engine.openStreamVoice(click.c_str(), 100)},
        {"closeStreamVoice", engine.closeStreamVoice(0)},
        {"pauseVoice", engine.pauseVoice(0, true)},
        {"playSoundFile", playClick(engine)},
        {"enumerate3DProviders", engine.enumerate3DProviders()},
        {"select3DProvider", engine.select3DProvider("Room")},
        {"setEaxEnabled", engine.setEaxEnabled(true)},
        {"setEaxEnvironment", engine.setEaxEnvironment(3)},
        {"releaseAllSounds", engine.releaseAllSounds()},
    };
    for (const auto& r : refusals) EXPECT_EQ(r.result, -1) << r.what;
    EXPECT_FALSE(engine.providerSupportsEax("Room"));
    EXPECT_FALSE(engine.isEaxEnabled());
    EXPECT_STREQ(engine.nextWorking3DProvider(), core::gameText(audio::kTextNoProvider));
    // These return nothing, so the empty call list at the end is the only evidence that they did
    // no work.
    engine.pauseAllVoices(true);
    engine.reapFinishedSounds();
    engine.closeAllStreams();
    engine.reopenCurrent3DProvider();
    engine.shutdownSoundEngine();
    EXPECT_FALSE(engine.started());
    EXPECT_TRUE(rig.library.calls().empty()) << rig.library.calls().front().name;
}

TEST_F(SoundEngineTest, ConstructionSetsTheMixerOnlyForCountsOtherThanSixteen) {
    // The voice count is held to 1..30, so 0 becomes 1 and 40 becomes 30. Simple sound fixes it at
    // 8 whatever is asked, and then the mixer is not told either.
    const struct {
        int asked;
        bool simple;
        int voices;
        int mixer;  // -1: not told
    } cases[] = {{16, false, 16, -1}, {0, false, 1, 1}, {40, false, 30, 30}, {12, false, 12, 12}, {30, true, 8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // The switch has to be set before the engine is constructed, because the constructor
        // already takes its voice count from it.
        core::switches().simpleSound = c.simple;
        rig.library.clearCalls();
        SoundEngine engine(c.asked, true);
        EXPECT_EQ(engine.voiceCount(), c.voices);
        // Read before the driver is opened, so the mixer call must come from the constructor
        // itself.
        const auto mixer = rig.library.callsNamed("setMixerChannels");
        ASSERT_EQ(mixer.size(), c.mixer < 0 ? 0u : 1u);
        if (c.mixer >= 0) {
            EXPECT_EQ(mixer[0].args[0], c.mixer);
        }
        EXPECT_EQ(engine.openSoundDriver(true, -1, nullptr), 0);
        EXPECT_EQ(rig.library.callsNamed("openOutput").at(0).args, (std::vector<int64_t>{44100, 2, 16}));
        // Under simple sound no provider is listed.
        EXPECT_EQ(rig.library.count("providers"), c.simple ? 0u : 1u);
    }
    // With no output device the open fails with its own error, and the engine must not count as
    // started.
    rig.library.outputOpens = false;
    SoundEngine silent(16, true);
    EXPECT_EQ(silent.openSoundDriver(true, -1, nullptr), audio::kSoundErrorNoOutput);
    EXPECT_EQ(silent.lastError(), audio::kSoundErrorNoOutput);
    EXPECT_FALSE(silent.started());
}

TEST_F(SoundEngineTest, ALowerPriorityVoiceThatMayBeStolenGivesWayAndIsToldFirst) {
    struct Busy {
        int priority;
        bool noSteal;
        bool stream;
    };
    // The search takes the first voice by index that may be stolen and has a lower priority, not
    // the weakest one: with 50 at index 0 and 10 at index 1, a request at 140 takes index 0. An
    // equal priority is not enough.
    const struct {
        const char* what;
        std::vector<Busy> busy;
        int asked;
        int taken;  // -1: refused with 11
    } cases[] = {
        {"all at 20, no steal", {{20, true, false}, {20, true, false}, {20, true, false}}, 140, -1},
        {"one at 100 may be stolen", {{20, true, false}, {100, false, false}, {20, true, false}}, 140, 1},
        {"the lowest index first", {{50, false, false}, {10, false, false}, {20, true, false}}, 140, 0},
        {"equal priority never wins", {{140, false, false}, {140, false, false}, {140, false, false}}, 140, -1},
        {"streams are never taken", {{20, true, false}, {0, false, true}, {20, true, false}}, 140, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundEngine& engine = engineWithClick(3);
        engine.setVoiceStolenCallback(noteVoice);
        for (size_t i = 0; i < c.busy.size(); ++i) {
            const Busy& b = c.busy[i];
            // A stream cannot be marked against stealing when it is opened, yet it is never taken,
            // even at priority 0.
            const int v = b.stream ? engine.openStreamVoice("Rain.wav", b.priority)
                                   : engine.allocateVoice(1, b.priority, false, b.noSteal);
            // Each voice must land on index i, since `taken` refers to the position in the busy
            // list.
            ASSERT_EQ(v, static_cast<int>(i));
        }
        told.clear();
        // All three voices are in use, so the request either steals one or fails.
        EXPECT_EQ(engine.allocateVoice(1, c.asked, false, false), c.taken);
        if (c.taken < 0) {
            EXPECT_EQ(engine.lastError(), audio::kSoundErrorNoVoice);
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].voice, c.taken);
            EXPECT_TRUE(told[0].inUse) << "the owner hears of it before the voice is released";
            EXPECT_EQ(engine.voice(c.taken).priority, c.asked);
        }
    }
    // A stolen voice whose new sound is not in the bank stays free.
    SoundEngine& engine = engineWithClick(1);
    ASSERT_EQ(engine.allocateVoice(1, 10, false, false), 0);
    // The voice is stolen first, as 10 is below 140, and only then does the lookup of id 99 fail.
    // The error is therefore the missing sound and not a missing voice, and the old sound is gone
    // anyway.
    EXPECT_EQ(engine.allocateVoice(99, 140, false, false), -1);
    EXPECT_EQ(engine.lastError(), audio::kSoundErrorNoSound);
    EXPECT_FALSE(engine.voice(0).inUse);
}

TEST_F(SoundEngineTest, OnlyALowerCaseWAfterTheFirstDotMeansWav) {
    // Only the character after the first dot counts, and it is case-sensitive: x.WAV has a W, and
    // Wind.x.wav has an x there, so both are passed on as .mp3. A name without a dot counts as
    // .wav.
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {{"x.wav", ".wav"}, {"x.WAV", ".mp3"}, {"x.mp3", ".mp3"}, {"Wind.x.wav", ".mp3"}, {"plain", ".wav"}};
    SoundEngine& engine = rig.makeEngine(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.addFile(c.name, "data");
        rig.library.clearCalls();
        ASSERT_GE(engine.loadBankSound(c.name, 7, audio::kSourceLooseFile), 0);
        const int v = engine.allocateVoice(7, 10, false, false);
        ASSERT_GE(v, 0);
        EXPECT_EQ(rig.library.callsNamed("setSampleFile").at(0).text, c.extension);
        // The size handed to the library is that of the file's content, the four bytes of "data".
        EXPECT_EQ(rig.library.callsNamed("setSampleFile").at(0).args[1], 4);
        // The voice is released before its sound is unloaded, so the next round starts with a free
        // voice and no entry of id 7.
        engine.releaseVoice(v);
        EXPECT_EQ(engine.unloadBankSound(7, 0), 0);
    }
    // The loop has removed each entry it loaded, so another unload finds nothing.
    EXPECT_EQ(engine.unloadBankSound(7, 0), -1);
    EXPECT_EQ(engine.lastError(), audio::kSoundErrorNoSound);
}

TEST_F(SoundEngineTest, TheBankHoldsTwoHundredEntriesAndTheSameIdTwice) {
    SoundEngine& engine = rig.makeEngine(4);
    // The first two entries share id 5 and the rest run from 102 to 299. The bank does not refuse
    // a second entry with the same id.
    for (int i = 0; i < audio::kBankEntries; ++i) ASSERT_EQ(engine.loadBankSound(click.c_str(), i < 2 ? 5 : 100 + i, 3), i);
    EXPECT_EQ(engine.loadBankSound(click.c_str(), 6, audio::kSourceLooseFile), -1);
    // A one-shot needs a bank entry for its temporary sound, so a full bank refuses it even with
    // all the voices free.
    EXPECT_EQ(playClick(engine), -1);
    // The first entry of the id goes first; the second stays.
    EXPECT_EQ(engine.unloadBankSound(5, 0), 0);
    // An id of -1 marks the entry as free, and the next load takes this first gap again instead of
    // a later index.
    EXPECT_EQ(engine.bankEntry(0).soundId, -1);
    EXPECT_EQ(engine.bankEntry(1).soundId, 5);
    EXPECT_EQ(engine.loadBankSound(click.c_str(), 6, audio::kSourceLooseFile), 0);
    engine.releaseAllSounds();
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
}

TEST_F(SoundEngineTest, AOneShotIsGoneInTheFirstReapAfterItEnds) {
    SoundEngine& engine = rig.makeEngine(4);
    ASSERT_EQ(engine.openSoundDriver(true, -1, noteVoice), 0);
    // Set before playing, as the callback given to openSoundDriver() fires during the reap further
    // down.
    watched = &engine;
    rig.library.clearCalls();
    const int v = engine.playSoundFile(click.c_str(), 3, false, 20.7f, 200, audio::kSourceLooseFile);
    ASSERT_EQ(v, 0);
    const platform::SampleHandle sample = engine.voice(v).sample;
    // The volume of 200 is clamped to 127, and the pan of 20.7 loses its fraction instead of being
    // rounded to 21.
    EXPECT_EQ(rig.library.callsNamed("setSampleVolume").at(0).args, (std::vector<int64_t>{sample, 127}));
    EXPECT_EQ(rig.library.callsNamed("setSamplePan").at(0).args, (std::vector<int64_t>{sample, 20}));
    EXPECT_EQ(rig.library.callsNamed("setSampleLoopCount").at(0).args, (std::vector<int64_t>{sample, 3}));
    EXPECT_EQ(rig.library.count("startSample"), 1u);
    engine.reapFinishedSounds();
    // A reap while the sample is still playing must leave the voice and its bank entry alone.
    EXPECT_TRUE(engine.voice(v).inUse);
    EXPECT_EQ(engine.bankEntriesInUse(), 1);
    endSample(engine, v);
    engine.reapFinishedSounds();
    EXPECT_FALSE(engine.voice(v).inUse);
    // One reap frees the voice, its sample and the temporary bank entry together.
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
    EXPECT_EQ(rig.library.liveSamples(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].voice, v);
}

TEST_F(SoundEngineTest, TemporaryIdsRunFromMinus4000AndStartAgainAfter1999) {
    SoundEngine& engine = rig.makeEngine(4);
    std::vector<int32_t> ids;
    for (int i = 0; i < 2001; ++i) {
        const int v = playClick(engine);
        ASSERT_GE(v, 0) << i;
        // The id is read before the reap, which gives the entry back.
        ids.push_back(engine.bankEntry(engine.voice(v).bankEntry).soundId);
        endSample(engine, v);
        engine.reapFinishedSounds();
        // Drops the recorded calls now and then, so the list does not grow through two thousand
        // rounds.
        if (i % 100 == 0) rig.library.clearCalls();
    }
    EXPECT_EQ(ids[0], -4000);
    EXPECT_EQ(ids[1], -3999);
    // The ids run from -4000 to -2002, which are 1999 values, so index 1999 is back at the start.
    // Earlier holders have been reaped by then and no id is in use twice.
    EXPECT_EQ(ids[1998], -2002);
    EXPECT_EQ(ids[1999], -4000);
    EXPECT_EQ(ids[2000], -3999);
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
}

TEST_F(SoundEngineTest, OneShotsBesideAStreamOnAReusedVoiceLeaveTheBankEmpty) {
    // Each one-shot's voice is taken by a stream of higher priority before the one-shot is
    // reaped: the stream's voice must not keep the one-shot's entry in the bank.
    SoundEngine& engine = rig.makeEngine(1);
    // More rounds than the bank's 200 entries: if each round left one entry behind, playClick()
    // would fail before the loop ends.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(playClick(engine), 0) << i;
        // The engine has a single voice, so the stream at priority 200 must push the one-shot out
        // of index 0.
        ASSERT_EQ(engine.openStreamVoice("Wind.wav", 200), 0) << i;
        engine.playVoice(0, -1, 0);
        engine.reapFinishedSounds();
        ASSERT_EQ(engine.closeStreamVoice(0), 0);
    }
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
    // The stream's voice must not keep the index of the one-shot's entry, which may already belong
    // to another sound.
    EXPECT_EQ(engine.voice(0).bankEntry, -1);
}

TEST_F(SoundEngineTest, EveryVoiceOperationRefusesAnIndexOutsideTheVoices) {
    SoundEngine& engine = engineWithClick(4);
    ASSERT_EQ(engine.allocateVoice(1, 10, false, false), 0);
    // 4 is the first index past this engine's voices. 29 lies within the largest possible count of
    // 30 but still outside these four, so the check has to use the actual count.
    for (int index : {-1, 4, 29, 30}) {
        SCOPED_TRACE(index);
        rig.library.clearCalls();
        const struct {
            const char* what;
            int result;
        } calls[] = {
            {"stopVoice", engine.stopVoice(index)},
            {"releaseVoice", engine.releaseVoice(index)},
            {"setVoiceVolume", engine.setVoiceVolume(index, 10)},
            {"voiceVolume", engine.voiceVolume(index)},
            {"setVoicePan", engine.setVoicePan(index, 10.0f)},
            {"closeStreamVoice", engine.closeStreamVoice(index)},
            {"pauseVoice", engine.pauseVoice(index, true)},
        };
        for (const auto& c : calls) EXPECT_EQ(c.result, -1) << c.what;
        // playVoice() hands back the error code itself, where the other operations return -1 and
        // leave the code in lastError().
        EXPECT_EQ(engine.playVoice(index, 0, 0), audio::kSoundErrorBadVoice);
        EXPECT_EQ(engine.lastError(), audio::kSoundErrorBadVoice);
        EXPECT_TRUE(rig.library.calls().empty());
    }
    // A voice without a handle has no volume; a sample voice is no stream.
    EXPECT_EQ(engine.voiceVolume(1), -1);
    // Voice 1 has a valid index but was never allocated, and it gives the same error as an index
    // out of range.
    EXPECT_EQ(engine.lastError(), audio::kSoundErrorBadVoice);
    EXPECT_EQ(engine.closeStreamVoice(0), -1);
    EXPECT_EQ(engine.lastError(), audio::kSoundErrorNotStream);
    // A volume above 127 is accepted and clamped; reading it back shows the limit, not the 300.
    EXPECT_EQ(engine.setVoiceVolume(0, 300), 0);
    EXPECT_EQ(engine.voiceVolume(0), 127);
}

TEST_F(SoundEngineTest, UnloadingSilencesEveryVoiceOfTheImageAndTellsTheLibrary) {
    SoundEngine& engine = engineWithClick(4);
    const int idle = engine.allocateVoice(1, 10, false, false);
    const int playing = engine.allocateVoice(1, 10, false, false);
    ASSERT_EQ(engine.playVoice(playing, 0, 0), 0);
    // Saved now because the unload sets the voice's own handle to 0.
    const platform::SampleHandle idleSample = engine.voice(idle).sample;
    rig.library.clearCalls();
    EXPECT_EQ(engine.unloadBankSound(1, 0), 0);
    // One call per image, although two voices were using it.
    EXPECT_EQ(rig.library.count("forgetImage"), 1u);
    EXPECT_EQ(rig.library.liveSamples(), 0u);
    // A voice that was playing is released altogether, because its sound can no longer finish.
    EXPECT_FALSE(engine.voice(playing).inUse);
    // The idle voice stays its owner's, without a sample: playing it starts nothing.
    EXPECT_TRUE(engine.voice(idle).inUse);
    // The owner still holds this index, so the voice stays reserved, but its sample and bank entry
    // are cleared so that nothing refers to the freed image.
    EXPECT_EQ(engine.voice(idle).sample, 0);
    EXPECT_EQ(engine.voice(idle).bankEntry, -1);
    EXPECT_EQ(rig.library.callsNamed("releaseSample").at(0).args[0], idleSample);
    rig.library.clearCalls();
    // Playing and releasing the emptied voice both succeed without touching the library, so its
    // owner needs no special case.
    EXPECT_EQ(engine.playVoice(idle, 0, 0), 0);
    EXPECT_EQ(engine.releaseVoice(idle), 0);
    EXPECT_TRUE(rig.library.calls().empty());
}

TEST_F(SoundEngineTest, StreamsCloseOnReleaseAndOnceOnly) {
    SoundEngine& engine = rig.makeEngine(4);
    const int looping = engine.openStreamVoice("Rain.wav", 60);
    ASSERT_EQ(engine.playVoice(looping, -1, 0), 0);
    const platform::StreamHandle stream = engine.voice(looping).stream;
    // The endless loop is asked for with -1, and the library receives it as loop count 0.
    EXPECT_EQ(rig.library.callsNamed("setStreamLoopCount").at(0).args, (std::vector<int64_t>{stream, 0}));
    EXPECT_EQ(engine.releaseVoice(looping), 0);
    EXPECT_EQ(rig.library.callsNamed("closeStream").at(0).args[0], stream);
    EXPECT_EQ(rig.library.openStreams(), 0u);

    // Closing every stream leaves no handle behind to be closed again.
    const int a = engine.openStreamVoice("A.wav", 60), b = engine.openStreamVoice("B.wav", 60);
    // closeAllStreams() closes the library's handles and leaves the voices with their owners. The
    // later close and release therefore find no handle, and the count of closed streams stays at
    // 2.
    rig.library.clearCalls();
    engine.closeAllStreams();
    EXPECT_EQ(rig.library.count("closeStream"), 2u);
    EXPECT_TRUE(engine.voice(a).inUse);
    EXPECT_EQ(engine.closeStreamVoice(a), 0);
    EXPECT_EQ(engine.releaseVoice(b), 0);
    EXPECT_EQ(rig.library.count("closeStream"), 2u);

    // A stream that does not open still yields its voice; a finished stream is closed by the reap.
    const int ended = engine.openStreamVoice("C.wav", 60);
    engine.playVoice(ended, 1, 1);
    // As with samples, only the reported status changes here; the reap has to notice it, close the
    // stream and free the voice.
    rig.library.setStreamStatus(engine.voice(ended).stream, platform::kSoundDone);
    engine.reapFinishedSounds();
    EXPECT_FALSE(engine.voice(ended).inUse);
    EXPECT_EQ(rig.library.openStreams(), 0u);
}

TEST_F(SoundEngineTest, PausingTouchesOnlyPlayingVoices) {
    SoundEngine& engine = engineWithClick(4);
    // Allocated but never played, so neither pauseAllVoices() call may reach its sample.
    const int idle = engine.allocateVoice(1, 10, false, false);
    const int sample = engine.allocateVoice(1, 10, false, false);
    const int stream = engine.openStreamVoice("Rain.wav", 60);
    engine.playVoice(sample, 0, 0);
    engine.playVoice(stream, -1, 0);
    rig.library.clearCalls();
    engine.pauseAllVoices(true);
    engine.pauseAllVoices(false);
    // Voices are handled in index order. A sample is paused and resumed through two different
    // calls, while a stream uses pauseStream() for both, with 1 to pause and 0 to go on.
    const std::vector<std::string> expected = {"stopSample", "pauseStream", "resumeSample", "pauseStream"};
    std::vector<std::string> names;
    for (const SoundCall& c : rig.library.calls()) names.push_back(c.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(rig.library.calls()[1].args[1], 1);
    EXPECT_EQ(rig.library.calls()[3].args[1], 0);
    EXPECT_EQ(engine.pauseVoice(idle, true), 0);
    // Pausing an idle voice reports success without a library call, so the count stays at 4.
    EXPECT_EQ(rig.library.calls().size(), 4u);
}

// A library offering providers 11 (environments), 12 (none) and 13 (does not open).
void offerProviders(testsupport::RecordingSoundLibrary& library) {
    // The first entry has an empty name: the engine counts it but never offers it by name.
    library.providerList = {{"", 10}, {"Room", 11}, {"Plain", 12}, {"Broken", 13}};
    library.attributes[{11, platform::kEnvironmentAttribute}] = 0;
    library.providerOpens[13] = false;
}

TEST_F(SoundEngineTest, EnvironmentsSetThePresetOfTheCurrentProvider) {
    offerProviders(rig.library);
    SoundEngine& engine = rig.makeEngine(4);
    EXPECT_EQ(engine.providerCount(), 4);
    EXPECT_EQ(engine.select3DProvider("Room"), 0);
    EXPECT_TRUE(engine.eaxAvailable());
    EXPECT_TRUE(engine.isEaxEnabled());
    // Code -1 turns the effect volume to 0 and leaves the environment alone; codes 0 to 7 are
    // mapped to the provider's own preset numbers, so 3 becomes 12 and 7 becomes 22.
    const struct {
        int code;
        const char* preference;
        int value;
    } cases[] = {{-1, platform::kEffectVolumePreference, 0}, {0, platform::kEnvironmentAttribute, 19},
                 {1, platform::kEnvironmentAttribute, 14},   {2, platform::kEnvironmentAttribute, 0},
                 {3, platform::kEnvironmentAttribute, 12},   {4, platform::kEnvironmentAttribute, 4},
                 {5, platform::kEnvironmentAttribute, 20},   {6, platform::kEnvironmentAttribute, 5},
                 {7, platform::kEnvironmentAttribute, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        rig.library.clearCalls();
        EXPECT_EQ(engine.setEaxEnvironment(c.code), 0);
        const auto set = rig.library.callsNamed("setProviderPreference");
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0].text, c.preference);
        // 11 is the handle of the provider selected by name above.
        EXPECT_EQ(set[0].args, (std::vector<int64_t>{11, c.value}));
    }
    rig.library.clearCalls();
    // A code outside the table is accepted and ignored: the result is 0, but nothing is sent.
    EXPECT_EQ(engine.setEaxEnvironment(8), 0);
    EXPECT_TRUE(rig.library.calls().empty());

    // Switching on sets the hallway; off, nothing more is set.
    EXPECT_EQ(engine.setEaxEnabled(true), 0);
    // The 12 is the preset that code 3 gives in the table above.
    EXPECT_EQ(rig.library.callsNamed("setProviderPreference").at(0).args, (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(engine.setEaxEnabled(false), 0);
    rig.library.clearCalls();
    EXPECT_EQ(engine.setEaxEnvironment(3), -1);
    // A provider without environments, or none at all.
    for (const char* name : {"Plain", "Missing", ""}) {
        SCOPED_TRACE(name);
        engine.select3DProvider(name);
        EXPECT_FALSE(engine.isEaxEnabled());
        // The environments were switched off above, so they are switched on again here; what is
        // refused afterwards is then due to the provider and not to the switch.
        engine.setEaxEnabled(true);
        rig.library.clearCalls();
        // A provider without environments still accepts the call, which gives 0 for "Plain". An
        // unknown or empty name leaves no current provider, and the call fails.
        EXPECT_EQ(engine.setEaxEnvironment(3), name[0] == 'P' ? 0 : -1);
    }
    EXPECT_EQ(engine.current3DProvider(), 0);
    EXPECT_EQ(rig.library.count("setProviderPreference"), 0u);

    // Under simple sound every environment call is refused.
    core::switches().simpleSound = true;
    // The engine is made after the switch is set, so it comes up without listing any provider.
    SoundEngine& simple = rig.makeEngine(4);
    EXPECT_EQ(simple.providerCount(), 0);
    EXPECT_EQ(simple.setEaxEnabled(true), -1);
    EXPECT_EQ(simple.setEaxEnvironment(3), -1);
    EXPECT_FALSE(simple.isEaxEnabled());
    EXPECT_EQ(simple.setVoicePan(0, 10.0f), -1);
}

TEST_F(SoundEngineTest, TheProviderListSkipsEmptyNamesAndEndsWhereOneDoesNotOpen) {
    offerProviders(rig.library);
    SoundEngine& engine = rig.makeEngine(4);
    engine.select3DProvider("Room");
    // The walk keeps its place between calls, so it has to be started over to see the list from
    // the beginning.
    engine.restart3DProviderList();
    EXPECT_STREQ(engine.nextWorking3DProvider(), "Room");
    EXPECT_STREQ(engine.nextWorking3DProvider(), "Plain");
    // "Broken" is next in the list but does not open, which ends the walk with the closing text
    // instead of a name.
    EXPECT_STREQ(engine.nextWorking3DProvider(), core::gameText(audio::kTextEndOfProviders));
    // Trying the others must not change the selection: handle 11 is still current after the walk.
    EXPECT_EQ(engine.current3DProvider(), 11);
    EXPECT_TRUE(engine.providerSupportsEax("Room"));
    EXPECT_FALSE(engine.providerSupportsEax("Plain"));
    EXPECT_FALSE(engine.providerSupportsEax("Broken"));
    EXPECT_FALSE(engine.providerSupportsEax("Missing"));
    EXPECT_TRUE(engine.isEaxEnabled()) << "the current provider is opened and tested again";
    EXPECT_EQ(engine.enumerate3DProviders(), 4);
}

// Builds an archive with one entry. The text differs for each archive, so the bytes loaded tell
// which one was read.
std::vector<uint8_t> archiveOf(const char* entry, const char* text) {
    return datakit::archiveFileBytes({datakit::archiveTextEntry(entry, text)});
}

TEST_F(SoundEngineTest, EachSourceReadsItsOwnArchiveOrFile) {
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", archiveOf("s.wav", "effects")));
    ASSERT_TRUE(rig.addArchive("English\\GameSpeech.xcr", archiveOf("s.wav", "speech")));
    ASSERT_TRUE(rig.addArchive("English\\CampaignSpeech.xcr", archiveOf("s.wav", "campaign")));
    ASSERT_TRUE(rig.addArchive("Assets\\Sides\\DefaultVoicesen.xcr", archiveOf("AXYZ01.wav", "default voices")));
    ASSERT_TRUE(rig.addArchive("Assets\\Sides\\OrcsVoicesen.xcr", archiveOf("AORC01.wav", "orc voices")));
    ASSERT_TRUE(rig.addArchive("Orcs.xcr", archiveOf("AORC.ANI", "header")));
    ASSERT_TRUE(rig.addArchive("Mods\\Mine.xcr", archiveOf("s.wav", "custom")));
    const std::string loose = rig.addFile("Loose/s.wav", "loose file");
    // Voice files are found through the sprites: AORC01.wav starts with the type code AORC,
    // registered here from Orcs.xcr, and so is read from OrcsVoicesen.xcr. AXYZ has no animation
    // and falls back to the default voices.
    gfx::SpriteSet& sprites = gfx::createMainSpriteSet(4, 1 << 20);
    sprites.addAnimationCount(3, 1);
    sprites.registerAnimation(3, 0, rules::makeTypeCode("AORC"), "Orcs.xcr");

    SoundEngine& engine = rig.makeEngine(4);
    // Source 5 reads from the archive named here.
    engine.setCustomArchive("Mods\\Mine.xcr");
    // The size tells two failures apart: -1 when the archive has no such entry, and 0 when the
    // name is too short for a type code, the source is unknown or the loose file does not exist.
    const struct {
        std::string name;
        int16_t source;
        const char* data;  // null: no data
        int32_t size;
    } cases[] = {
        {"s.wav", 0, "effects", 7},
        {"s.wav", 1, "speech", 6},
        {"s.wav", 2, "campaign", 8},
        {loose, 3, "loose file", 10},
        {"AXYZ01.wav", 4, "default voices", 14},
        {"AORC01.wav", 4, "orc voices", 10},
        {"s.wav", 5, "custom", 6},
        {"missing.wav", 0, nullptr, -1},
        {"AXY", 4, nullptr, 0},
        {"s.wav", 6, nullptr, 0},
        {"s.wav", -1, nullptr, 0},
        {"Loose/none.wav", 3, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " from " + std::to_string(c.source));
        // 99 is not an expected size, so it would show a path that forgets to set the value.
        int32_t size = 99;
        uint8_t* image = engine.loadSoundData(c.name.c_str(), c.source, &size);
        EXPECT_EQ(size, c.size);
        if (!c.data) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image), static_cast<size_t>(size)), c.data);
        // The caller owns the returned bytes and gives them back through the engine.
        engine.freeSoundData(image);
    }
    // The main sprite set is global, so it is released as soon as the voice lookups are done.
    gfx::releaseMainSpriteSet();
    // The language chosen names the speech archive.
    std::snprintf(core::languageSelection().folder, sizeof core::languageSelection().folder, "%s", "Deutsch\\");
    // No speech archive was added under Deutsch, so the read that succeeded with the English
    // folder now fails with -1.
    int32_t size = 0;
    EXPECT_EQ(engine.loadSoundData("s.wav", 1, &size), nullptr);
    EXPECT_EQ(size, -1);
}

TEST_F(SoundEngineTest, TheCallersShortFormsPlayThroughTheProgramsEngine) {
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", archiveOf("Garrison.wav", "garrison")));
    // No engine has been made yet, so the short forms have nothing to forward to. Each returns -1,
    // playVoice() included, and the library stays untouched.
    EXPECT_EQ(audio::openStreamVoice("Rain.wav", 60), -1);
    EXPECT_EQ(audio::playVoice(0, -1, 0), -1);
    EXPECT_EQ(audio::setVoiceVolume(0, 10), -1);
    EXPECT_EQ(audio::closeStreamVoice(0), -1);
    EXPECT_EQ(audio::playSoundFile("Garrison.wav", 0, false, 64.0f, 127, 0), -1);
    EXPECT_TRUE(rig.library.calls().empty());

    // From here on the short forms reach the rig's engine, so their effects can be read from it
    // directly.
    SoundEngine& engine = rig.makeEngine(4);
    const int rain = audio::openStreamVoice("Rain.wav", 60);
    ASSERT_EQ(rain, 0);
    EXPECT_EQ(audio::playVoice(rain, -1, 0), 0);
    EXPECT_EQ(audio::setVoiceVolume(rain, 30), 0);
    EXPECT_EQ(engine.voiceVolume(rain), 30);
    // The short form takes just a name and a volume. It reads from the effects archive, the only
    // place where Garrison.wav exists here.
    audio::playSoundFile("Garrison.wav", 90);
    // The rain holds voice 0, so the one-shot gets voice 1; its entry has the eight bytes of
    // "garrison".
    ASSERT_TRUE(engine.voice(1).inUse);
    EXPECT_EQ(engine.voiceVolume(1), 90);
    EXPECT_EQ(engine.bankEntry(engine.voice(1).bankEntry).size, 8);
    EXPECT_EQ(audio::closeStreamVoice(rain), 0);
    EXPECT_FALSE(engine.voice(rain).inUse);
}

TEST_F(SoundEngineTest, ShutdownReleasesEverythingAndClosesTheLibrary) {
    SoundEngine& engine = engineWithClick(4);
    engine.allocateVoice(1, 10, false, false);
    // One sample voice, one stream and one bank entry are open at this point, so the shutdown has
    // something of each kind to give back.
    engine.openStreamVoice("Rain.wav", 60);
    engine.shutdownSoundEngine();
    EXPECT_FALSE(engine.started());
    EXPECT_EQ(engine.bankEntriesInUse(), 0);
    EXPECT_EQ(rig.library.liveSamples(), 0u);
    EXPECT_EQ(rig.library.openStreams(), 0u);
    // The library is shut down exactly once, after the handles it gave out have been returned.
    EXPECT_EQ(rig.library.count("shutdown"), 1u);
}

}  // namespace
