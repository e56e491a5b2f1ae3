/*
 * Runs the music player against a fake sound library and a hand-moved clock, with real files in a
 * temporary game folder. Each track file contains its own name, so the bytes that reach the
 * library tell which file was read. A test usually writes a configuration, calls startMusic() to
 * read it and start the service thread, requests tracks, and then checks the library's record and
 * the music state. The service thread calls only serve(), which is why that counter is atomic
 * while the other records are plain. Preferences, paths, library, clock and wait function are
 * process-wide, so the fixture installs them before each test and puts them back or clears them
 * afterwards.
 */
#include "audio/music.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "platform/sound_library.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sound library that answers the music's calls: one sample whose image, volume and status it
// keeps; every call is counted. Only serve() comes from the service thread.
class MusicLibrary final : public platform::SoundLibrary {
public:
    bool startup() override { return note(); }
    void shutdown() override { note(); }
    void setMixerChannels(int) override { note(); }
    bool openOutput(int, int, int) override { return note(); }
    void closeOutput() override { note(); }
    std::vector<platform::SoundProvider> providers() override {
        note();
        return {};
    }
    bool openProvider(platform::ProviderHandle) override { return note(); }
    void closeProvider(platform::ProviderHandle) override { note(); }
    void providerAttribute(platform::ProviderHandle, const char*, int32_t&) override { note(); }
    void setProviderPreference(platform::ProviderHandle, const char*, int32_t) override { note(); }
    platform::SampleHandle allocateSample() override {
        note();
        ++allocated;
        // The fixed handle lets setSampleFile() and the tests check that the music passes on the
        // sample it was given; `allocated` shows whether it asked more than once.
        return 7;
    }
    void releaseSample(platform::SampleHandle) override { note(); }
    void initSample(platform::SampleHandle) override { note(); }
    bool setSampleFile(platform::SampleHandle sample, const char* extension, const uint8_t* data, int32_t size) override {
        note();
        EXPECT_EQ(sample, 7);
        EXPECT_STREQ(extension, ".mp3");
        // The pointer is kept without owning the bytes, while `track` holds a copy. Tests can
        // therefore still read the name after the music has freed the image.
        image = data;
        track.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        // A newly set image is stopped, not playing, so a test sees kSoundPlaying only after
        // startSample() or a resume.
        status = platform::kSoundStopped;
        return true;
    }
    void forgetImage(const uint8_t* data) override {
        note();
        // Each call is recorded, but only the image currently set ends the sound; forgetting an
        // older one must leave the new track alone.
        forgotten.push_back(data);
        if (data == image) {
            image = nullptr;
            status = platform::kSoundDone;
        }
    }
    void startSample(platform::SampleHandle) override {
        note();
        ++starts;
        status = platform::kSoundPlaying;
        // Recorded at the start rather than when the image is set, so `played` lists only tracks
        // that were really begun.
        played.push_back(track);
    }
    void endSample(platform::SampleHandle) override {
        note();
        status = platform::kSoundDone;
    }
    void stopSample(platform::SampleHandle) override {
        note();
        status = platform::kSoundStopped;
    }
    void resumeSample(platform::SampleHandle) override {
        note();
        // Without an image there is nothing to resume, so the status stays as it was.
        if (image) status = platform::kSoundPlaying;
    }
    void setSampleVolume(platform::SampleHandle, int value) override {
        note();
        volume = value;
    }
    int sampleVolume(platform::SampleHandle) override { return volume; }
    void setSamplePan(platform::SampleHandle, int) override { note(); }
    void setSampleLoopCount(platform::SampleHandle, int) override { note(); }
    // Status and volume queries are not counted: `calls` covers the other operations, and serve()
    // has its own counter.
    int32_t sampleStatus(platform::SampleHandle) override { return status; }
    platform::StreamHandle openStream(const char*) override { return note(); }
    void closeStream(platform::StreamHandle) override { note(); }
    void startStream(platform::StreamHandle) override { note(); }
    void pauseStream(platform::StreamHandle, bool) override { note(); }
    void setStreamVolume(platform::StreamHandle, int) override { note(); }
    int streamVolume(platform::StreamHandle) override { return 0; }
    void setStreamPan(platform::StreamHandle, int) override { note(); }
    void setStreamLoopCount(platform::StreamHandle, int) override { note(); }
    int32_t streamStatus(platform::StreamHandle) override { return platform::kSoundDone; }
    // This runs on the service thread, so it must not go through note(), whose plain counter
    // belongs to the test's thread.
    void serve() override { serves.fetch_add(1); }

    // Counts the call and returns false, which also serves as the refusing answer of the bool
    // operations and as handle 0 for openStream().
    bool note() {
        ++calls;
        return false;
    }

    int calls = 0;
    int allocated = 0;
    int starts = 0;
    int volume = -1;
    int32_t status = platform::kSoundFree;
    const uint8_t* image = nullptr;
    // Keeps its value when the image is forgotten or the sound ends, so it names the last track
    // set, not necessarily one that is still playing.
    std::string track;  // the bytes of the image set last
    std::vector<std::string> played;
    std::vector<const uint8_t*> forgotten;
    std::atomic<int> serves{0};
};

// Not reset between tests, so a test has to compare two readings instead of expecting an absolute
// count.
std::atomic<int> waits{0};
void quickWait(uint32_t ms) {
    EXPECT_EQ(ms, audio::kMusicServiceInterval);
    waits.fetch_add(1);
    // Yielding instead of sleeping lets the service loop turn quickly, so waiting for a few serves
    // takes no real time.
    std::this_thread::yield();
}

// A game folder whose "Music" holds the themes and ambient tracks (each file's bytes are its
// name), with the music configuration named in the options.
class Music : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests overwrite the global preferences and paths, so both are copied here and
        // restored in TearDown().
        savedOptions = core::preferences();
        savedPaths = core::folderPaths();
        core::resetCommandLineState();
        std::snprintf(core::folderPaths().install, sizeof core::folderPaths().install, "%s", install.path().c_str());
        for (const char* name : {"KTR3_Theme.mp3", "Win.mp3", "Lose.mp3", "Ambient0.mp3", "Ambient1.mp3", "Ambient2.mp3",
                                 "Ambient3.mp3", "Ambient4.mp3", "Ambient5.mp3"}) {
            // The content equals the file name, which is what makes comparing library.track with a
            // name meaningful.
            install.write(std::string("Music/") + name, name);
        }
        // No Ambient keys are given, so the five entries all take the default \Ambient0.mp3. A
        // test that needs to tell ambient tracks apart has to name them itself.
        configure("Tracks=5\nVictory=\\Win.mp3\nDefeat=\\Lose.mp3\n");
        core::preferences().musicVolume = 4;
        platform::setSoundLibrary(&library);
        platform::setClock(&clock);
        // The reset comes after the library and clock are installed and before the wait is
        // replaced, so each test starts from an empty music state with the quick wait in place.
        audio::resetMusicState();
        audio::setMusicServiceWait(quickWait);
    }
    void TearDown() override {
        // The music state is reset first, while the library and the clock it works with are still
        // installed.
        audio::resetMusicState();
        platform::setSoundLibrary(nullptr);
        platform::setClock(nullptr);
        core::preferences() = savedOptions;
        core::folderPaths() = savedPaths;
        core::resetCommandLineState();
    }

    // Only writes the file and points the preference at it. Nothing is loaded until startMusic()
    // or readMusicConfig() runs, so a change made in mid-test needs one of those calls.
    void configure(const std::string& soundtrackSection) {
        const std::string path = install.write("Music/Test.ini", "[SOUNDTRACK]\nTitle=Test\n" + soundtrackSection);
        std::snprintf(core::preferences().musicIniFile, sizeof core::preferences().musicIniFile, "%s", path.c_str());
    }

    testsupport::TempFolder install;
    MusicLibrary library;
    platform::ManualClock clock{1000};
    core::Preferences savedOptions;
    core::FolderPaths savedPaths;
};

TEST_F(Music, ConfigurationFileFillsTheSoundtrackAndKeepsItWhenMissing) {
    struct Case {
        const char* section;
        int16_t tracks;
        int lastRead;  // highest ambient entry read from the file
    };
    // The count is held to 0..20: 25 becomes 20 and -3 becomes 0. A missing Tracks key gives 5,
    // not the 20 of the built-in soundtrack.
    const Case cases[] = {
        {"Tracks=1\nAmbient0=\\One.mp3\n", 1, 0},
        {"Tracks=25\n", 20, 19},
        {"Tracks=0\n", 0, -1},
        {"Tracks=-3\n", 0, -1},
        {"", 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        configure(c.section);
        // Each case starts from a new built-in record, so entries beyond the count can be compared
        // with their untouched values.
        audio::Soundtrack record = audio::builtInSoundtrack();
        ASSERT_TRUE(audio::readSoundtrackFile(core::preferences().musicIniFile, record));
        EXPECT_EQ(record.tracks, c.tracks);
        EXPECT_STREQ(record.title, "Test");
        EXPECT_STREQ(record.file, "Valdrekon2.ini");
        EXPECT_STREQ(record.intro, "\\KTR3_Theme.mp3");
        for (int n = 0; n <= c.lastRead; ++n) {
            // Entries within the count are always written, either from their key or, where it is
            // missing, with \Ambient0.mp3.
            EXPECT_STREQ(record.ambient[n], c.tracks == 1 ? "\\One.mp3" : "\\Ambient0.mp3") << n;
        }
        // Entries past the count keep what they held.
        if (c.lastRead + 1 < audio::kMaxAmbientTracks) {
            EXPECT_STREQ(record.ambient[c.lastRead + 1], audio::builtInSoundtrack().ambient[c.lastRead + 1]);
        }
    }

    // Ambient3 is left out on purpose. The section now holds Title twice, as configure() already
    // writes one, and the later line is the one expected to win. Of its 200 letters 63 remain.
    configure("Tracks=5\nAmbient0=\\A.mp3\nAmbient1=\\B.mp3\nAmbient2=\\C.mp3\nAmbient4=\\E.mp3\nTitle=" + std::string(200, 't') + "\n");
    audio::Soundtrack record = audio::builtInSoundtrack();
    ASSERT_TRUE(audio::readSoundtrackFile(core::preferences().musicIniFile, record));
    EXPECT_STREQ(record.ambient[3], "\\Ambient0.mp3") << "a missing key takes the default";
    EXPECT_STREQ(record.ambient[4], "\\E.mp3");
    EXPECT_EQ(std::string(record.title), std::string(63, 't')) << "the title is cut to its field";

    audio::Soundtrack kept = audio::builtInSoundtrack();
    // A file that cannot be read returns false and changes nothing in the record, so the built-in
    // count of 20 and its titles survive.
    EXPECT_FALSE(audio::readSoundtrackFile((install / "Music/None.ini").c_str(), kept));
    EXPECT_EQ(kept.tracks, 20);
    EXPECT_STREQ(kept.title, "Soundtrack: Valdrekon III");
    EXPECT_STREQ(kept.ambient[7], "\\Ambient3.mp3");
}

TEST_F(Music, TracksPlayFromTheMusicFoldersAtTheOptionVolume) {
    audio::startMusic();
    EXPECT_EQ(library.allocated, 1);
    EXPECT_TRUE(library.played.empty()) << "no track starts at start-up";
    EXPECT_FALSE(audio::isMusicPlaying());

    audio::playMusicTrack(audio::kMusicIntro);
    // The configured intro begins with a backslash, which places it inside the game's Music
    // folder; the full path given to playMusicFile() further down is used as it stands.
    EXPECT_EQ(library.track, "KTR3_Theme.mp3");
    EXPECT_EQ(library.volume, 127) << "option 4 x 32 is clamped";
    EXPECT_TRUE(audio::isMusicPlaying());
    audio::playMusicTrack(audio::kMusicVictory);
    EXPECT_EQ(library.track, "Win.mp3");
    audio::playMusicTrack(audio::kMusicDefeat);
    EXPECT_EQ(library.track, "Lose.mp3");
    // 7 is none of the known kinds, so the track set before must remain.
    audio::playMusicTrack(7);
    EXPECT_EQ(library.track, "Lose.mp3") << "other kinds play nothing";

    // The option is read when a track starts: 3 x 32 = 96 stays below the limit of 127 and passes
    // unchanged.
    core::preferences().musicVolume = 3;
    audio::playMusicFile((install / "Music/Ambient5.mp3").c_str());
    EXPECT_EQ(library.track, "Ambient5.mp3") << "a plain name is a path";
    EXPECT_EQ(library.volume, 96);
    EXPECT_EQ(audio::musicState().sample, 7);
    EXPECT_EQ(library.allocated, 1) << "the sample is taken once";
    audio::shutdownMusic();
}

TEST_F(Music, AMissingConfigurationFallsBackToTheGamesOwnAndARestartPlaysTheIntro) {
    testsupport::TempFolder config;
    // An empty folder stands in for the user's configuration folder, so nothing there can be
    // picked up. The override is process-wide and is therefore cleared at the end of the test.
    platform::setConfigFolderOverride(config.path());
    install.write("Music/Valdrekon3.ini", "[SOUNDTRACK]\nTitle=Own\nIntro=\\Win.mp3\nTracks=2\n");
    std::snprintf(core::preferences().musicIniFile, sizeof core::preferences().musicIniFile, "%s", (install / "Gone.ini").c_str());
    audio::startMusic();
    // The fallback is written back into the preference. Both sides are resolved first because the
    // same file may be spelt in different ways.
    EXPECT_EQ(platform::resolvePath(core::preferences().musicIniFile), platform::resolvePath(install / "Music/Valdrekon3.ini"));
    EXPECT_STREQ(audio::soundtrack().title, "Own");
    EXPECT_EQ(audio::soundtrack().tracks, 2);
    EXPECT_TRUE(library.played.empty());

    // The argument decides whether the music starts over: true plays the intro of the
    // configuration just read, while startMusic() reads the same file and stays silent.
    audio::readMusicConfig(true);
    ASSERT_EQ(library.played.size(), 1u);
    EXPECT_EQ(library.track, "Win.mp3") << "a restart plays the new intro";
    audio::shutdownMusic();
    platform::setConfigFolderOverride("");
}

TEST_F(Music, AMissingTrackStopsTheOldOneAndHoldsNoFreedImage) {
    audio::startMusic();
    audio::playMusicTrack(audio::kMusicIntro);
    // Only the address is kept, for comparison; the bytes behind it may be gone after the next
    // request.
    const uint8_t* first = library.image;
    ASSERT_NE(first, nullptr);
    // The old image is given up before the new file is known to be readable, so a failed read ends
    // in silence instead of continuing the old track.
    audio::playMusicFile((install / "Music/Missing.mp3").c_str());
    ASSERT_EQ(library.forgotten.size(), 1u);
    EXPECT_EQ(library.forgotten[0], first) << "the library lets go of the image before it is freed";
    EXPECT_TRUE(audio::musicState().image.empty());
    EXPECT_FALSE(audio::isMusicPlaying());
    // `stopped` records a deliberate stop and not mere silence, which is why it differs from
    // isMusicPlaying() here and changes only with stopMusic().
    EXPECT_FALSE(audio::musicState().stopped) << "a failed read leaves stopped as it was";
    audio::stopMusic();
    EXPECT_TRUE(audio::musicState().stopped);
}

TEST_F(Music, AmbientRotationNeverRepeatsAnIndexAndLeavesTheSharedDice) {
    // Each entry gets its own file. With the default Ambient0 in several entries, two different
    // indexes would play the same name and the comparison below would fail.
    configure("Tracks=5\nAmbient0=\\Ambient0.mp3\nAmbient1=\\Ambient1.mp3\nAmbient2=\\Ambient2.mp3\nAmbient3=\\Ambient3.mp3\n"
              "Ambient4=\\Ambient4.mp3\n");
    audio::startMusic();
    core::dice().setDiceState(0x12345678u, 0x9ABCDEF0u);
    std::string previous;
    // A hundred picks among five tracks make an accidental pass very unlikely if repeats were
    // possible. `previous` starts empty, so the first pick has nothing to collide with.
    for (int i = 0; i < 100; ++i) {
        audio::playMusicTrack(audio::kMusicAmbient);
        ASSERT_NE(library.track, previous) << "pick " << i;
        ASSERT_GE(audio::musicState().lastAmbient, 0);
        ASSERT_LT(audio::musicState().lastAmbient, 5);
        previous = library.track;
    }
    // The picks must come from elsewhere: a roll of the shared dice would have changed these
    // words.
    EXPECT_EQ(core::dice().getDiceWord0(), 0x12345678u);
    EXPECT_EQ(core::dice().getDiceWord1(), 0x9ABCDEF0u);

    // One track: every ambient request plays ambient 0.
    configure("Tracks=1\nAmbient0=\\Ambient3.mp3\n");
    // With a single entry the rule against repeats has to give way, or no index would be left to
    // choose. Passing false loads the new list without playing its intro.
    audio::readMusicConfig(false);
    for (int i = 0; i < 3; ++i) {
        audio::playMusicTrack(audio::kMusicAmbient);
        EXPECT_EQ(library.track, "Ambient3.mp3");
    }
    // None: no ambient track at all.
    configure("Tracks=0\n");
    // A count of 0 must leave the request without effect, as there is no index to pick from.
    audio::readMusicConfig(false);
    const size_t played = library.played.size();
    audio::playMusicTrack(audio::kMusicAmbient);
    EXPECT_EQ(library.played.size(), played);
    audio::shutdownMusic();
}

TEST_F(Music, VolumeChangesStopAndRestartTheMusic) {
    audio::startMusic();
    audio::playMusicTrack(audio::kMusicIntro);
    // Volume 0 does more than mute: it stops the track and marks the music as stopped, which also
    // keeps the tick from moving on to an ambient track.
    audio::setMusicVolume(0);
    EXPECT_FALSE(audio::isMusicPlaying());
    EXPECT_TRUE(audio::musicState().stopped);
    const size_t played = library.played.size();
    // Ten seconds is well past the tick's five-second interval, so the check is due and its
    // silence comes from the stopped state.
    clock.advance(10000);
    audio::musicTick();
    EXPECT_EQ(library.played.size(), played) << "stopped: the tick starts nothing";
    audio::playMusicTrack(audio::kMusicIntro);
    EXPECT_EQ(library.played.size(), played) << "volume 0 plays nothing";

    audio::setMusicVolume(3);
    // Raising the volume from 0 starts an ambient track by itself, even though the last request
    // was for the intro.
    ASSERT_EQ(library.played.size(), played + 1);
    EXPECT_EQ(library.track.rfind("Ambient", 0), 0u);
    EXPECT_EQ(library.volume, 96);
    // Between two audible volumes only the sample's volume changes; the list of started tracks
    // must not grow.
    audio::setMusicVolume(4);
    EXPECT_EQ(library.volume, 127);
    EXPECT_EQ(library.played.size(), played + 1);
    audio::shutdownMusic();
}

TEST_F(Music, TheTickChecksEveryFiveSecondsAndPauseStopsTheTrack) {
    audio::startMusic();
    audio::musicTick();
    EXPECT_TRUE(library.played.empty()) << "nothing was requested yet";
    audio::playMusicTrack(audio::kMusicIntro);
    audio::musicTick();  // first check: the intro still plays
    // Ends the track behind the music's back. The tick notices only at its next check: at 4999 ms
    // it is not yet due, at 5000 ms it is.
    library.status = platform::kSoundDone;
    clock.advance(4999);
    audio::musicTick();
    EXPECT_EQ(library.played.size(), 1u);
    clock.advance(1);
    audio::musicTick();
    ASSERT_EQ(library.played.size(), 2u) << "an ended track leads into an ambient one";
    EXPECT_EQ(library.played[1].rfind("Ambient", 0), 0u);

    audio::pauseMusic();
    EXPECT_EQ(library.status, platform::kSoundStopped);
    EXPECT_TRUE(audio::musicPaused());
    // Although the check is due and the sample is not playing, a paused track must not be taken
    // for an ended one and replaced.
    clock.advance(10000);
    audio::musicTick();
    EXPECT_EQ(library.played.size(), 2u);
    audio::resumeMusic();
    EXPECT_FALSE(audio::musicPaused());
    // The sample still holds its image, so resuming continues the same track.
    EXPECT_EQ(library.status, platform::kSoundPlaying);
    audio::shutdownMusic();
}

TEST_F(Music, TheServiceThreadServesUntilShutDownJoinsIt) {
    audio::startMusic();
    ASSERT_TRUE(audio::musicThreadRunning());
    while (library.serves.load() < 3) std::this_thread::yield();
    // At least three serves have been seen, so the thread is really looping when it is told to
    // end.
    audio::shutdownMusic();
    EXPECT_FALSE(audio::musicThreadRunning());
    // Read after the shutdown has joined the thread. The thousand yields would give a thread that
    // was still alive the chance to raise either counter.
    const int served = library.serves.load();
    const int waited = waits.load();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_EQ(library.serves.load(), served) << "the thread has ended";
    EXPECT_EQ(waits.load(), waited);
    // The handle returns to 0, so a later start has to allocate a sample again.
    EXPECT_EQ(audio::musicState().sample, 0);

    // Started again, it runs again, and the default wait ends at once when told to stop.
    audio::setMusicServiceWait(nullptr);
    // Passing null above brings back the default wait. Shutting down right after the start shows
    // that a thread sitting in that wait can still be ended and joined.
    audio::startMusic();
    EXPECT_TRUE(audio::musicThreadRunning());
    audio::shutdownMusic();
    EXPECT_FALSE(audio::musicThreadRunning());
}

TEST_F(Music, WithoutSoundOrMusicNothingRunsAndNothingIsCalled) {
    // musicOn stays false in both rounds, so the second one shows that sound alone is not enough
    // to run the music.
    for (bool soundSwitch : {false, true}) {
        core::switches().soundOn = soundSwitch;
        core::switches().musicOn = false;
        audio::startMusic();
        EXPECT_FALSE(audio::musicThreadRunning());
        audio::readMusicConfig(true);
        audio::playMusicTrack(audio::kMusicIntro);
        audio::playMusicFile((install / "Music/Win.mp3").c_str());
        audio::setMusicVolume(3);
        audio::pauseMusic();
        audio::resumeMusic();
        audio::musicTick();
        audio::stopMusic();
        EXPECT_FALSE(audio::isMusicPlaying());
        audio::shutdownMusic();
        // Checked after the whole sequence, so one counted library call from any of these
        // functions would show up here.
        EXPECT_EQ(library.calls, 0);
        EXPECT_EQ(library.serves.load(), 0);
    }
}

}  // namespace
