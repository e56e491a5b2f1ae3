// Cut scenes over made-up video streams, a recording sound library and a clock the test moves: the
// voice delay, the texts' lines and times, skipping, and the names, files and videos that play
// less or nothing at all.
#include "campaign/cut_scene_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/music.h"
#include "audio/subtitle_box.h"
#include "audio/video_player.h"
#include "campaign/campaign_journal_screen.h"
#include "core/app_globals.h"
#include "datakit/demo_video_writer.h"
#include "core/user_folders.h"
#include "gfx/display_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/video_library.h"
#include "support/fake_video_stream.h"
#include "support/recording_sound_library.h"

namespace {

using namespace campaign;

// A drawer that paints nothing; the tests read the lines and counts from the subtitle box instead
// of looking at pixels.
class NoDrawing final : public audio::SubtitleDrawer {
public:
    void begin(const audio::SubtitleBox&) override {}
    void end() override {}
    void fillBox(int, int, int, int) override {}
    void drawLine(int, int, int, const char*) override {}
};

// Words of 50 characters: two never share a line of the box.
std::string threeLines() { return std::string(50, 'a') + " " + std::string(50, 'b') + " " + std::string(50, 'c'); }

// Wraps the parts in a CutScene document. They go in as they are, without escaping, so the caller
// must pass well-formed attributes and elements.
std::string subtitles(const std::string& attributes, const std::string& texts) {
    return "<?xml version=\"1.0\"?>\r\n<CutScene " + attributes + ">" + texts + "</CutScene>";
}

// The folder paths, the display pointer, the subtitle drawer, the clock and the video system are
// all global, so SetUp points them at this fixture's members and TearDown has to undo that before
// the members are destroyed.
class CutScenePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths = core::folderPaths();
        harness = std::make_unique<gfxtest::DisplayHarness>();
        ASSERT_TRUE(harness->open(datakit::CatalogueSource{}, {}));
        core::appGlobals().display = harness->display.get();
        ASSERT_TRUE(audio::openVideoSystem());
        rig.makeEngine();
        // Makes the rig's folder the install folder, so that the videos, subtitles and voices the
        // tests add there are found.
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", rig.folder.path().c_str());
        audio::setSubtitleDrawer(&drawer);
        // Music left paused by earlier code would look like the work of a cut scene.
        // nothingPutAside() relies on both starting values: music not paused and the journal
        // visible.
        if (audio::musicPaused()) audio::resumeMusic();
        journalVisible() = true;
        // Has to follow the change of the install folder, because addVideo files its stream under
        // the path that locateFile answers.
        addVideo("Intro.bik");
        // After the display's and the sound's set-up, which bring clocks of their own.
        platform::setClock(&clock);
    }
    void TearDown() override {
        // A cut scene still playing is skipped, so that everything it put aside comes back.
        if (audio::VideoPlayer* playing = audio::videoSystem().latestModal) playing->closeVideo(false);
        audio::closeAllVideos();
        freeCutSceneTexts();
        audio::clearSubtitleBox();
        audio::setSubtitleDrawer(nullptr);
        // The pointer is cleared before the harness that owns the display goes away.
        core::appGlobals().display = nullptr;
        harness.reset();
        core::folderPaths() = savedPaths;
        // The clock is a member of the fixture, so the platform must let go of it before the
        // fixture ends.
        platform::setClock(nullptr);
    }

    // A video file in the video folder that the made-up streams play for a long time.
    void addVideo(const std::string& name) {
        // A playable video needs both parts: a file on disk, so that the name is found, and an
        // entry under its located path, so that it opens. "Broken.bik" below has just the file.
        rig.addFile("Video/" + name, "video");
        testsupport::FakeVideo video;
        video.width = 640;
        video.height = 320;
        video.frameCount = 100000;
        files.videos[core::locateFile(name.c_str(), 5, false)] = video;
    }
    void addSubtitles(const std::string& name, const std::string& text) { rig.addFile("English/Campaign/" + name, text); }
    // Filler bytes are enough, since the tests ask whether the voice is playing and not how it
    // sounds.
    void addVoice() { rig.addFile("Speech/Intro.wav", std::string(64, 'w')); }
    // Takes a time counted from the start, not a step: after tickAt(1499), tickAt(1500) moves the
    // clock by 1 ms. Repeating a time moves it by 0 and just ticks the videos again.
    void tickAt(uint32_t msAfterStart) {
        clock.advance(start + msAfterStart - clock.milliseconds());
        audio::tickVideos();
    }
    static bool voicePlaying() {
        const int handle = cutSceneScript().voiceHandle;
        // A negative handle means that no voice was started, so it is ruled out before the engine
        // is asked for the voice.
        return handle >= 0 && audio::soundEngine()->voice(handle).playing;
    }
    static std::string line(int i) { return audio::subtitleBox().lines[i]; }
    // A cut scene pauses the music and hides the journal while it plays; this is true when neither
    // is in effect.
    static bool nothingPutAside() { return !audio::musicPaused() && journalVisible(); }

    platform::ManualClock clock{50000};
    // Must equal the value the clock is created with, since tickAt measures from it.
    uint32_t start = 50000;
    core::FolderPaths savedPaths;
    testsupport::SoundRig rig;
    testsupport::FakeVideoFiles files;
    std::unique_ptr<gfxtest::DisplayHarness> harness;
    NoDrawing drawer;
};

TEST_F(CutScenePlayerTest, VoiceDelayHoldsTheVoiceAndFirstTextUntilItIsOver) {
    addVoice();
    addSubtitles("Intro.xml", subtitles("voice=\"Speech\\Intro.wav\" voicedelay=\"1500\"",
                                        "<Text time=\"2000\">First</Text><Text time=\"2000\">Second</Text><Text>Third</Text>"));
    playCutScene("Intro.bik");
    ASSERT_EQ(audio::videoSystem().modalCount, 1);
    EXPECT_TRUE(audio::musicPaused());
    EXPECT_FALSE(journalVisible());
    tickAt(0);
    // The last millisecond of the 1500 ms delay: the box is already active but holds no lines, and
    // shown is -1 because no text has had its turn.
    tickAt(1499);
    EXPECT_TRUE(audio::subtitleBox().active);
    EXPECT_EQ(audio::subtitleBox().linesHeld, 0) << "a blank during the delay";
    EXPECT_EQ(cutSceneScript().shown, -1);
    EXPECT_EQ(cutSceneScript().voiceHandle, -1);
    tickAt(1500);
    EXPECT_EQ(line(0), "First");
    EXPECT_TRUE(voicePlaying());
    tickAt(1501);
    // The first text appeared at 1500 and lasts 2000 ms, so its time ends at 3500 and this tick
    // lies just past it.
    tickAt(3501);
    EXPECT_EQ(line(0), "Second");
}

TEST_F(CutScenePlayerTest, LinesFollowThreeSecondsApartAndTheLastTextStaysUntilTheEnd) {
    // The 50-character words wrap to three lines, and 9000 ms is long enough for the third to
    // appear at 6000.
    addSubtitles("Intro.xml", subtitles("voice=\"\"", "<Text time=\"9000\">" + threeLines() + "</Text><Text time=\"500\">Last</Text>"));
    playCutScene("Intro.bik");
    ASSERT_GE(audio::subtitleBox().linesHeld, 3);
    // The times lie on both sides of each change: one line up to 2999, two from 3000 to 5999,
    // three from 6000.
    const struct {
        uint32_t at;
        int shown;
    } steps[] = {{0, 1}, {2999, 1}, {3000, 2}, {5999, 2}, {6000, 3}};
    for (const auto& step : steps) {
        tickAt(step.at);
        EXPECT_EQ(audio::subtitleBox().linesShown, step.shown) << step.at;
    }
    tickAt(9000);
    tickAt(9001);
    EXPECT_EQ(line(0), "Last");
    // The last text asks for 500 ms but is still there long after: its time doesn't end it, as no
    // text follows.
    tickAt(60000);
    EXPECT_TRUE(audio::subtitleBox().active);
    EXPECT_EQ(line(0), "Last");
    // shown counts from 0, so 1 is the second text.
    EXPECT_EQ(cutSceneScript().shown, 1);
}

TEST_F(CutScenePlayerTest, EscapeStopsTheVoiceAndBringsBackTheMusicAndTheJournal) {
    addVoice();
    addSubtitles("Intro.xml", subtitles("voice=\"Speech\\Intro.wav\"", "<Text time=\"4000\">Words</Text>"));
    playCutScene("Intro.bik");
    tickAt(0);
    ASSERT_TRUE(voicePlaying());
    // Kept now because the script's own handle is set back to -1 when the scene ends.
    const int voice = cutSceneScript().voiceHandle;
    // Samples may have been ended before this point, so the test looks for growth and not for a
    // fixed count.
    const size_t endsBefore = rig.library.count("endSample");
    // Key code 27 is Escape, sent through the filter that sees window messages while a video
    // plays.
    audio::videoMessageFilter(platform::WM_KEYDOWN, 27, 0);
    EXPECT_EQ(audio::videoSystem().modalCount, 0);
    EXPECT_GT(rig.library.count("endSample"), endsBefore);
    EXPECT_EQ(cutSceneScript().voiceHandle, -1);
    EXPECT_GE(voice, 0);
    EXPECT_TRUE(nothingPutAside());
    EXPECT_FALSE(audio::subtitleBox().active);
    EXPECT_TRUE(cutSceneScript().texts.empty());
}

TEST_F(CutScenePlayerTest, NamesAndFilesThatPlayLessOrNothing) {
    addVoice();
    addVideo("ab");
    addVideo("Quiet.bik");
    rig.addFile("Video/Broken.bik", "not a video");
    // Lies one folder above the videos, just where "..\\x.bik" would lead, so that name fails
    // because of its form and not because the file is absent.
    rig.addFile("x.bik", "video");
    // The video that doesn't open has subtitles and a voice, so the empty script checked below
    // shows that none of them are left behind.
    addSubtitles("Broken.xml", subtitles("voice=\"Speech\\Intro.wav\"", "<Text time=\"100\">Never</Text>"));
    const struct {
        const char* name;
        bool plays;
    } cases[] = {
        {"Quiet.bik", true},                             // no subtitle file: the video alone
        {"ab", true},                                    // too short to lose an extension: no subtitles
        {"Gone.bik", false},                             // no such video
        {"Broken.bik", false},                           // the video does not open
        {"..\\x.bik", false},                            // not a bare name
        {"AVeryLongCutSceneNameOfManyChars.bik", false}, // longer than 31 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playCutScene(c.name);
        tickAt(0);
        EXPECT_EQ(audio::videoSystem().modalCount, c.plays ? 1 : 0);
        EXPECT_FALSE(audio::subtitleBox().active);
        EXPECT_EQ(cutSceneScript().voiceHandle, -1);
        EXPECT_TRUE(cutSceneScript().texts.empty());
        EXPECT_EQ(c.plays, !nothingPutAside());
        // Closes the scene that did play, so the next case starts with no video open and the music
        // and journal back.
        if (audio::VideoPlayer* playing = audio::videoSystem().latestModal) playing->closeVideo(false);
        EXPECT_TRUE(nothingPutAside());
    }
}

TEST_F(CutScenePlayerTest, SubtitleFileIsReadWithinItsFieldsAndVoicesStayInside) {
    // Longer than the text field: the first 511 characters are kept and the rest is cut off.
    const std::string longText(700, 't');
    const struct {
        const char* voiceAttribute;
        const char* voice;
    } voices[] = {{"voice=\"Speech\\Intro.wav\"", "Speech\\Intro.wav"}, {"voice=\"..\\Secret.wav\"", ""},
                  {"voice=\"Speech\\..\\..\\Secret.wav\"", ""},           {"voice=\"C:\\Secret.wav\"", ""},
                  {"voice=\"\\Secret.wav\"", ""},                          {"", ""}};
    // A voice is kept when its path stays below the install folder. Stepping up with "..", even
    // after a valid folder, a drive letter or a leading backslash leaves it empty, as does a
    // missing attribute.
    for (const auto& v : voices) {
        SCOPED_TRACE(v.voiceAttribute);
        // Four elements give three texts: Other is skipped, while an empty Text still counts, with
        // empty words. A time that isn't a number reads as 0, and the negative delay is kept as
        // written.
        addSubtitles("Read.xml", subtitles(std::string(v.voiceAttribute) + " voicedelay=\"-5\"",
                                           "<Text time=\"700\">" + longText + "</Text><Other/><Text/><Text time=\"x\">b</Text>"));
        loadCutSceneText("Read");
        const CutSceneScript& s = cutSceneScript();
        EXPECT_STREQ(s.voice, v.voice);
        EXPECT_EQ(s.voiceDelay, -5);
        ASSERT_EQ(s.texts.size(), 3u);
        EXPECT_EQ(std::string(s.texts[0].text), longText.substr(0, 511));
        EXPECT_EQ(s.texts[0].time, 700);
        EXPECT_STREQ(s.texts[1].text, "");
        EXPECT_EQ(s.texts[2].time, 0);
    }
    // A name without a file must also clear the three texts left by the last round.
    loadCutSceneText("Missing");
    EXPECT_TRUE(cutSceneScript().texts.empty());
}

TEST_F(CutScenePlayerTest, TheDemoIntroHasItsVideoVoiceDelayThreeTextsAndVoice) {
    ASSERT_TRUE(datakit::writeDemoVideos(rig.folder.path()));
    // Takes the name without its extension, unlike playCutScene, which is given the video's file
    // name.
    loadCutSceneText("Intro");
    const CutSceneScript& s = cutSceneScript();
    EXPECT_STREQ(s.voice, datakit::kDemoIntroVoice);
    // The voice is named relative to the install folder, so it is resolved before the check that
    // the demo writer really made the file.
    EXPECT_TRUE(platform::fileExists(platform::resolvePath(s.voice)));
    EXPECT_EQ(s.voiceDelay, 1500);
    EXPECT_EQ(s.texts.size(), 3u);
    auto video = platform::openVideoFile(platform::resolvePath(core::locateFile("Intro.bik", 5, false)).c_str());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frameCount(), datakit::kDemoIntroFrames);
}

}  // namespace
