// The announcer's rate limits and the voice it speaks with.
#include "audio/announcer.h"

#include <gtest/gtest.h>

#include "world_sound_fixture.h"

namespace {

// Each test gets a fresh world from the base fixture plus a marker it can set by hand, so the
// frame counter, the recording library and the marker reader can each be moved separately.
class AnnouncerTest : public audiotest::WorldSoundFixture {
protected:
    void SetUp() override {
        WorldSoundFixture::SetUp();
        marker = 0;
        audio::setAttackMarkerReader(readMarker);
    }
    void TearDown() override {
        // The reader is taken out before the base fixture goes, because it is process-wide and
        // would otherwise still answer for the next test.
        audio::setAttackMarkerReader(nullptr);
        WorldSoundFixture::TearDown();
    }
    // Announces after `frames` frames of quiet; whether a sound started.
    bool spokenAfter(int frames, int code) {
        map.sounds.announcerFrames = frames;
        rig.library.clearCalls();
        // announce() returns true even when the rate limit swallows the code, so its result cannot
        // tell whether anything was heard; the startSample count since clearCalls() does.
        EXPECT_TRUE(audio::announce(code));
        return rig.library.count("startSample") == 1;
    }
    static int32_t marker;
    // The marker and its reader are static because a plain function is installed, which has no
    // fixture object to read from.
    static int32_t readMarker(int) { return marker; }
};
int32_t AnnouncerTest::marker = 0;

TEST_F(AnnouncerTest, MostCodesWaitMoreThanTenFramesAfterTheLastAnnouncement) {
    EXPECT_TRUE(spokenAfter(11, 7));
    EXPECT_EQ(map.sounds.announcerFrames, 0) << "the counter restarts";
    EXPECT_FALSE(spokenAfter(0, 8));
    // The limit is strict: a counter of 10 is still refused and 11 is the first that passes.
    EXPECT_FALSE(spokenAfter(10, 8));
    EXPECT_TRUE(spokenAfter(11, 8));
    // These codes ignore the counter and start even at 0.
    for (int code : {4, 6, 10, 11, 12, 13, 25}) EXPECT_TRUE(spokenAfter(0, code)) << code;
    for (int code : {7, 14, 22}) EXPECT_FALSE(spokenAfter(3, code)) << code;
}

TEST_F(AnnouncerTest, TheAnnouncementIsCentredAtTheOverallVolumeOnAProtectedVoice) {
    ASSERT_TRUE(spokenAfter(11, 17));
    const platform::SampleHandle sample = rig.library.lastSample();
    EXPECT_EQ(lastSet("setSampleVolume", sample), kOverallVolume);
    EXPECT_EQ(lastSet("setSamplePan", sample), 64);
    int found = 0;
    // announce() gives no voice index, so the voice is found by the sample handle the library
    // handed out last.
    for (int v = 0; v < engine->voiceCount(); ++v) {
        if (engine->voice(v).sample != sample) continue;
        ++found;
        EXPECT_EQ(engine->voice(v).priority, 141);
        EXPECT_TRUE(engine->voice(v).noSteal);
        EXPECT_TRUE(engine->voice(v).autoRelease);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(AnnouncerTest, CodeTwoIsDroppedWhileTheAttackMarkerIsUnchanged) {
    marker = 5;
    EXPECT_TRUE(spokenAfter(11, 2));
    // Eleven frames satisfy the counter, so only the repeated marker 5 can be the reason for
    // silence.
    EXPECT_FALSE(spokenAfter(11, 2)) << "same marker";
    marker = 6;
    EXPECT_TRUE(spokenAfter(11, 2));
    audio::clearAttackMarker();
    EXPECT_TRUE(spokenAfter(11, 2)) << "a cleared marker is forgotten";
    EXPECT_FALSE(spokenAfter(11, 2));
}

TEST_F(AnnouncerTest, RecentlyHeardFilesOfTheCheckedCodesAreDropped) {
    for (int code : {0, 1, 3, 5, 28}) {
        // Both calls wait 11 frames, which leaves the recently heard file as the only ground for
        // dropping the second.
        EXPECT_TRUE(spokenAfter(11, code)) << code;
        EXPECT_FALSE(spokenAfter(11, code)) << code;
    }
    EXPECT_TRUE(spokenAfter(11, 9));
    EXPECT_TRUE(spokenAfter(11, 9)) << "other codes repeat";
}

TEST_F(AnnouncerTest, NothingIsSpokenWithoutAGameOrWithSoundOffButEveryCodeIsRecorded) {
    audio::announcementsMade().clear();
    world::setFigureMap(nullptr);
    rig.library.clearCalls();
    // Codes 4 and 12 need no waiting frames, so the refusals come from the missing map and from
    // the sound switch, not from the counter.
    EXPECT_FALSE(audio::announce(4));
    world::setFigureMap(&map);
    core::switches().soundOn = false;
    EXPECT_FALSE(audio::announce(12));
    EXPECT_EQ(rig.library.count("startSample"), 0u);
    EXPECT_EQ(audio::announcementsMade(), (std::vector<int>{4, 12}));
}

}  // namespace
