// Positioned sounds and the terrain ambience over the recording library.
#include "audio/world_sounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world_sound_fixture.h"

namespace {

using audiotest::WorldSoundFixture;

// Checks positioned sounds, the terrain ambience and, further down, the talking heads through the
// calls that recording helpers keep, so no sound device or display is needed. A sound test sets
// the view, preferences or night flag, makes a request and reads back the library's record. The
// ambience keeps its voice and time of day in the figure map, and that state carries over from one
// update to the next within a test.
class WorldSoundsTest : public WorldSoundFixture {
protected:
    // The ambience goes first because its state lives in the figure map, which the base TearDown
    // takes away. The night reader and set name are globals the base does not reset, so they would
    // carry over into the next test.
    void TearDown() override {
        audio::stopTerrainAmbience();
        audio::setNightReader(nullptr);
        audio::setTerrainSetName("");
        WorldSoundFixture::TearDown();
    }
    // Files in the order they were opened since the library's record was last cleared, so back()
    // is the newest stream.
    std::vector<std::string> openedStreams() const {
        std::vector<std::string> out;
        for (const auto& call : rig.library.callsNamed("openStream")) out.push_back(call.text);
        return out;
    }
    // Static because the night reader is a plain function without a fixture object. The value
    // outlives a test, so a test that installs the reader sets it first.
    static bool night;
    static bool isNight() { return night; }
};
bool WorldSoundsTest::night = false;

// Volume falls with distance in either direction, while pan follows the column alone. At width 800
// ten columns move the pan by 25: column 40 gives 65 - 25 = 40, column 60 gives 90 and column 74
// gives 65 + 60 = 125. At 24 tiles a sample still starts with volume 0; at 25 none starts.
TEST_F(WorldSoundsTest, APositionedSoundTakesTheDistanceVolumeAndPanOfItsTile) {
    struct Case {
        int width, x, y;
        bool tileHidden, centreHidden;
        bool plays;
        int volume, pan;
    } cases[] = {
        {800, 50, 40, false, false, true, 118, 65},   // the centre: index 0, pan index 25
        {800, 74, 40, false, false, true, 0, 125},    // 24 columns right: the silent last step
        {800, 75, 40, false, false, false, 0, 0},     // 25 columns: out of reach
        {800, 50, 64, false, false, true, 0, 65},     // 24 rows down
        {800, 50, 65, false, false, false, 0, 0},
        {800, 40, 35, false, false, true, 70, 40},    // index 10: 120 x 75 / 127; pan index 15
        {800, 60, 45, true, false, true, 70, 90},     // hidden tile, visible centre
        {800, 60, 45, true, true, false, 0, 0},       // neither visible
        {1024, 50, 40, false, false, true, 118, 78},  // pan index 30 on a wider display
        {1600, 50, 40, false, false, true, 118, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        services.view.displayWidth = c.width;
        services.hidden.clear();
        if (c.tileHidden) services.hidden.insert({c.x, c.y});
        // One visible tile of the two is enough: with (60, 45) hidden the sound still starts at
        // 70, and it is dropped when the view's centre is hidden as well.
        if (c.centreHidden) services.hidden.insert({50, 40});
        // Without this the count below would include samples started by earlier rows.
        rig.library.clearCalls();
        audio::playSoundAtPosition("Fire.wav", c.x, c.y);
        ASSERT_EQ(rig.library.count("startSample"), c.plays ? 1u : 0u);
        if (!c.plays) continue;
        const platform::SampleHandle sample = rig.library.lastSample();
        EXPECT_EQ(lastSet("setSampleVolume", sample), c.volume);
        EXPECT_EQ(lastSet("setSamplePan", sample), c.pan);
    }
}

TEST_F(WorldSoundsTest, APositionedSoundIsRecordedForCallersAndSilentOutsideAGame) {
    audio::recordSoundRequests(true);
    world::setFigureMap(nullptr);
    // The request is recorded before the lack of a figure map stops it, so it is listed although
    // no sample starts.
    audio::playSoundAtPosition("Fire.wav", 50, 40);
    EXPECT_EQ(rig.library.count("startSample"), 0u);
    ASSERT_EQ(audio::soundRequests().size(), 1u);
    EXPECT_EQ(audio::soundRequests()[0].fileName, "Fire.wav");
    // Switching the recording off also empties the list, so the requests have to be read before
    // this call.
    audio::recordSoundRequests(false);
    EXPECT_TRUE(audio::soundRequests().empty());
}

TEST_F(WorldSoundsTest, TheAmbienceStreamsTheTerrainSetByDayAndSwitchesToTheNightFileAtNightfall) {
    audio::setTerrainSetName("Grassland");
    night = false;
    audio::setNightReader(isNight);
    ASSERT_TRUE(audio::updateTerrainAmbience(false));
    EXPECT_EQ(openedStreams(), std::vector<std::string>{"SoundFX\\Terrain\\Grassland.wav"});
    // The map holds a voice index, which the engine turns into the stream handle. A negative index
    // means no voice, hence the assertion before the lookup.
    const int voice = map.sounds.ambience.voice;
    ASSERT_GE(voice, 0);
    const platform::StreamHandle day = engine->voice(voice).stream;
    EXPECT_EQ(lastSet("setStreamVolume", day), kOverallVolume);
    EXPECT_EQ(lastSet("setStreamLoopCount", day), 0) << "looped for ever";
    EXPECT_EQ(rig.library.count("startStream"), 1u);

    // Every frame asks again: nothing changes while the time of day holds.
    ASSERT_TRUE(audio::updateTerrainAmbience(false));
    EXPECT_EQ(openedStreams().size(), 1u);

    night = true;
    ASSERT_TRUE(audio::updateTerrainAmbience(false));
    // One close and one stream left open show that the night file replaces the day file instead of
    // playing over it.
    EXPECT_EQ(rig.library.callsNamed("closeStream").size(), 1u);
    EXPECT_EQ(openedStreams().back(), "SoundFX\\Terrain\\Night.wav");
    EXPECT_TRUE(map.sounds.ambience.night);
    EXPECT_EQ(rig.library.openStreams(), 1u);

    // A volume change only refreshes.
    core::preferences().overallVolume = 90;
    // The new 90 reaches the open night stream without a third open. The voice is looked up again
    // because the night stream need not sit in the voice read earlier.
    ASSERT_TRUE(audio::updateTerrainAmbience(true));
    EXPECT_EQ(lastSet("setStreamVolume", engine->voice(map.sounds.ambience.voice).stream), 90);
    EXPECT_EQ(openedStreams().size(), 2u);

    // Switched off, the playing ambience stays and follows no change.
    core::preferences().environmentalSounds = 0;
    // With the preference on, this return to day would reopen Grassland.wav. Here the call still
    // returns true because a stream is playing, and the night flag keeps its old value.
    night = false;
    EXPECT_TRUE(audio::updateTerrainAmbience(false));
    EXPECT_EQ(openedStreams().size(), 2u);
    EXPECT_TRUE(map.sounds.ambience.night);
}

// Each row has one reason to refuse: three set names, then the simple sound switch, then the
// preference. Nothing is playing beforehand, so the preference row returns false, unlike the
// switched-off step of the previous test.
TEST_F(WorldSoundsTest, NoAmbienceForAnUnsafeSetNameUnderSimpleSoundOrWithTheSoundsOff) {
    struct Case {
        const char* set;
        bool simpleSound;
        int environmental;
    } cases[] = {{"..\\Music\\Theme", false, 1}, {"Sub/Grassland", false, 1}, {"", false, 1},
                 {"Grassland", true, 1}, {"Grassland", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        audio::setTerrainSetName(c.set);
        core::switches().simpleSound = c.simpleSound;
        core::preferences().environmentalSounds = static_cast<uint8_t>(c.environmental);
        rig.library.clearCalls();
        EXPECT_FALSE(audio::updateTerrainAmbience(false));
        EXPECT_EQ(rig.library.count("openStream"), 0u);
        EXPECT_FALSE(map.sounds.ambience.playing);
    }
}

// 29 characters go in and the first 19 stay, which drops NameIndeed. The night path does not
// contain the set name.
TEST_F(WorldSoundsTest, TheTerrainSetNameIsCutToItsField) {
    audio::setTerrainSetName("AVeryLongTerrainSetNameIndeed");
    EXPECT_EQ(std::string(audio::terrainSetName()), "AVeryLongTerrainSet");
    EXPECT_EQ(audio::terrainAmbienceFile(true), "SoundFX\\Terrain\\Night.wav");
}

}  // namespace

// The talking heads through a host that records what the panel, display and player are asked.
#include "audio/talking_head.h"
#include "audio/video_player.h"

namespace {

// The first three fields are answers a test chooses; the others hold what was asked. Path checks
// have their own list, so the calls list can be compared whole, in order.
class RecordingHost final : public audio::TalkingHeadHost {
public:
    bool exists = true;
    bool opens = true;
    int width = 800;
    std::vector<std::string> checked;
    std::vector<std::string> calls;
    int openX = -1, openY = -1, openRepeat = 0;
    uint32_t openFlags = 0;
    bool fileExists(const std::string& path) override {
        checked.push_back(path);
        return exists;
    }
    bool openPlayer(audio::VideoPlayer& player, int x, int y, int repeatLimit) override {
        calls.push_back("open");
        openX = x;
        openY = y;
        openRepeat = repeatLimit;
        openFlags = player.flags;
        return opens;
    }
    // The stand-in player does not free itself: the host does what a self-deleting one would.
    void closePlayer(audio::VideoPlayer& player) override {
        // Logged before the destroy; the player is gone once this returns, so the caller must not
        // touch it again.
        calls.push_back("close");
        audio::destroyVideoPlayer(&player);
    }
    void markPanelRegion(int region) override { calls.push_back("region" + std::to_string(region)); }
    void markPanelAll() override { calls.push_back("all"); }
    void setPresentExclusion(int x, int y, int w, int h) override {
        calls.push_back("exclude " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h));
    }
    void clearPresentExclusion() override { calls.push_back("include"); }
    int viewWidth() override { return width; }
};

class TalkingHeadTest : public ::testing::Test {
protected:
    void SetUp() override { audio::setTalkingHeadHost(&host); }
    void TearDown() override {
        // Closing goes through the host, which destroys the player, so the host must still be set
        // here.
        audio::closeTalkingHead();
        audio::setTalkingHeadHost(nullptr);
    }
    static bool stateClear() { return !audio::controlPanelVideo() && !audio::speechVideoFlag(); }
    RecordingHost host;
};

// The head stays open from one row to the next, so later rows also test replacement. Width 1024
// has its own position, while 1280 shares the one for 800.
TEST_F(TalkingHeadTest, AHeadOpensOnceInThePanelAtThePositionOfTheDisplayWidth) {
    struct Case {
        int width, x, y;
    } cases[] = {{800, 365, 475}, {1024, 480, 640}, {1280, 365, 475}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        host.width = c.width;
        host.calls.clear();
        ASSERT_TRUE(audio::playTalkingHead("Marek"));
        EXPECT_EQ(host.checked.back(), "Characters\\Marek.bik");
        EXPECT_EQ(host.openX, c.x);
        EXPECT_EQ(host.openY, c.y);
        EXPECT_EQ(host.openRepeat, 1);
        EXPECT_EQ(host.openFlags, audio::kTalkingHeadVideoFlags);
        const std::string exclude = "exclude " + std::to_string(c.x) + "," + std::to_string(c.y) + ",80,90";
        // The exclusion is in place before the player opens, and the whole panel is marked
        // afterwards.
        const std::vector<std::string> opened{"region3", exclude, "open", "all"};
        const std::vector<std::string> reopened{"close", "include", "region3", exclude, "open", "all"};
        EXPECT_EQ(host.calls, c.width == 800 ? opened : reopened) << "an open head is closed first";
        ASSERT_NE(audio::controlPanelVideo(), nullptr);
        EXPECT_TRUE(audio::speechVideoFlag());
    }
}

TEST_F(TalkingHeadTest, TheEndForgetsTheHeadAndRedrawsThePanel) {
    ASSERT_TRUE(audio::playTalkingHead("Marek"));
    // Fetched before the callback, which clears the stored pointer; the test still needs it to
    // destroy the player.
    audio::VideoPlayer* player = audio::controlPanelVideo();
    ASSERT_EQ(player->endCallback, &audio::talkingHeadEnded);
    host.calls.clear();
    player->endCallback(1);
    EXPECT_TRUE(stateClear());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"include", "all"}));
    audio::destroyVideoPlayer(player);  // what a self-deleting player does after its callback
}

TEST_F(TalkingHeadTest, AMissingFileAFailedOpenOrAPathInTheNameLeaveTheStateClear) {
    host.exists = false;
    EXPECT_FALSE(audio::playTalkingHead("Marek"));
    EXPECT_TRUE(stateClear());
    // The file check comes before the panel and display calls, so a missing file leaves nothing to
    // undo.
    EXPECT_TRUE(host.calls.empty());

    host.exists = true;
    host.opens = false;
    EXPECT_FALSE(audio::playTalkingHead("Marek"));
    EXPECT_TRUE(stateClear());
    EXPECT_EQ(host.calls.back(), "include") << "the exclusion ends with the failed open";

    // Opening works again and the file still counts as existing, so a refusal below is down to the
    // name: either separator, an empty name, a drive prefix or null.
    host.opens = true;
    host.checked.clear();
    for (const char* name : {"..\\Marek", "Sub/Marek", "", "C:Marek"}) {
        EXPECT_FALSE(audio::playTalkingHead(name)) << name;
        EXPECT_TRUE(stateClear());
    }
    EXPECT_FALSE(audio::playTalkingHead(nullptr));
    EXPECT_TRUE(host.checked.empty()) << "no file is looked for";
}

TEST_F(TalkingHeadTest, ClosingForgetsThePlayerWithoutItsCallback) {
    ASSERT_TRUE(audio::playTalkingHead("Marek"));
    host.calls.clear();
    audio::closeTalkingHead();
    EXPECT_TRUE(stateClear());
    // No redraw of the whole panel follows, which tells this path from the end callback with its
    // include and all.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "include"}));
    audio::closeTalkingHead();
    EXPECT_EQ(host.calls.size(), 2u) << "nothing left to close";
}

}  // namespace

// The demo installation's ambience files, where the ambience opens them.
#include "datakit/demo_sound_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound_codec.h"
#include "support/temp_folder.h"

namespace {

TEST(DemoTerrainAmbience, TheDayAndNightFilesAreShortDistinctSoundsOnDisk) {
    testsupport::TempFolder install;
    ASSERT_TRUE(datakit::writeDemoSounds(install.path()));
    // The ambience path is relative, so the working folder has to be the installation. Declared
    // after install, this object is destroyed before it.
    testsupport::ScopedWorkingFolder here(install.path());
    audio::setTerrainSetName(datakit::kDemoTerrainSetName);
    std::vector<std::vector<int16_t>> sounds;
    // Day is read first, so sounds[0] is the named set's file and sounds[1] the night file.
    for (bool night : {false, true}) {
        SCOPED_TRACE(night);
        const std::string path = platform::resolvePath(audio::terrainAmbienceFile(night));
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(platform::readWholeFile(path, bytes));
        platform::PcmSound pcm;
        ASSERT_TRUE(platform::decodeSoundImage(bytes.data(), bytes.size(), pcm));
        EXPECT_GT(pcm.frames(), 0u);
        EXPECT_LT(pcm.frames(), static_cast<size_t>(platform::kSoundRate)) << "under a second";
        sounds.push_back(pcm.samples);
    }
    EXPECT_NE(sounds[0], sounds[1]);
    // The set name is global and this test has no fixture to reset it.
    audio::setTerrainSetName("");
}

}  // namespace
