// The hero's heartbeat and voice lines over the recording library.
#include "audio/hero_sounds.h"

#include <gtest/gtest.h>

#include "core/dice.h"
#include "world_sound_fixture.h"

namespace {

class HeroSoundsTest : public audiotest::WorldSoundFixture {
protected:
    void SetUp() override {
        WorldSoundFixture::SetUp();
        // An unhurt hero at 1100 health: the highest threshold built from 1100 is 1000, so no step
        // applies until a test lowers the health.
        hero = audio::LocalHeroState{true, 0, 1100, 1100, 50};
        audio::setLocalHeroReader(readHero);
        // The ids must match those loaded into the bank below, 60 for the fast beat and 59 for the
        // slow one, or the heartbeat would find no sound to play.
        audio::heartbeatSounds() = audio::HeartbeatSounds{60, 59};
        ASSERT_GE(engine->loadBankSound("HeartBeatFast.wav", 60, audio::kSourceEffects), 0);
        ASSERT_GE(engine->loadBankSound("HeartBeatSlow.wav", 59, audio::kSourceEffects), 0);
    }
    void TearDown() override {
        audio::setLocalHeroReader(nullptr);
        WorldSoundFixture::TearDown();
    }
    world::HeartbeatState& beat() { return map.sounds.heartbeat; }
    // Advances the clock, runs one frame; the volume of the beat started then, -1 for none.
    int frameAfter(uint32_t ms) {
        // The clock moves before the update, so a beat whose interval ends exactly after `ms`
        // falls into this frame. Clearing the calls first limits the count to beats started here.
        clock.advance(ms);
        rig.library.clearCalls();
        audio::updateHeroHeartbeat();
        if (rig.library.count("startSample") == 0) return -1;
        return engine->voiceVolume(beat().voice);
    }
    static audio::LocalHeroState hero;
    static audio::LocalHeroState readHero() { return hero; }
};
audio::LocalHeroState HeroSoundsTest::hero;

TEST(HeartbeatSteps, AHeroOf1100HealthHasTenStepsOf100) {
    world::HeartbeatState state;
    audio::buildHeartbeatSteps(state, 1100);
    for (int i = 0; i < world::kHeartbeatSteps; ++i) {
        SCOPED_TRACE(i);
        // For i = 3 this gives threshold 400, volume 95, interval 510 and the fast sound: the
        // lower the health, the louder and quicker the beat.
        const world::HeartbeatStep& step = state.steps[static_cast<size_t>(i)];
        EXPECT_EQ(step.threshold, 100 * (i + 1));
        EXPECT_EQ(step.volume, 125 - 10 * i);
        EXPECT_EQ(step.interval, 300 + 70 * i);
        EXPECT_EQ(step.fast, i < 5 ? 1 : 0);
    }
    EXPECT_EQ(state.steps[9].volume, 35);
    EXPECT_EQ(state.steps[9].interval, 930);
}

TEST_F(HeroSoundsTest, TheBeatFollowsTheWoundsAndTakesTheSoundItsStepNeeds) {
    EXPECT_EQ(frameAfter(0), -1) << "unhurt: no beat";
    // The compared health starts at 30000, above any health used here, so the first wound counts
    // as a fall and can start the beat.
    EXPECT_EQ(beat().lastHealth, 30000) << "no step: the compared health stays";

    hero.health = 550;  // step 5: threshold 600, slow, 650 ms
    // 550 is below 600 but not below 500, which selects step 5 with volume 125 - 50 = 75.
    EXPECT_EQ(frameAfter(16), 75);
    EXPECT_EQ(beat().step, 5);
    EXPECT_FALSE(beat().fastSound);
    EXPECT_EQ(engine->voice(beat().voice).priority, 140);
    EXPECT_TRUE(engine->voice(beat().voice).noSteal);
    EXPECT_EQ(frameAfter(649), -1) << "within the interval";
    EXPECT_EQ(frameAfter(1), 75) << "once per interval";

    hero.health = 549;  // a change of 1 is steady
    // The beat keeps its step and volume and simply comes due again after 650 ms.
    EXPECT_EQ(frameAfter(650), 75);
    EXPECT_EQ(beat().step, 5);

    hero.health = 250;  // step 2: threshold 300, fast, 440 ms
    // 650 ms is the interval of step 5, still in force when the health drops; the new step then
    // brings volume 125 - 20 = 105.
    EXPECT_EQ(frameAfter(650), 105);
    EXPECT_TRUE(beat().fastSound);
    int heartbeatVoices = 0;
    // Priority 140 marks the heartbeat's voices here, so a slow voice left allocated after the
    // change of sound would make this 2.
    for (int v = 0; v < engine->voiceCount(); ++v) heartbeatVoices += engine->voice(v).inUse && engine->voice(v).priority == 140;
    EXPECT_EQ(heartbeatVoices, 1) << "the slow voice is given back";
    EXPECT_EQ(beat().lastHealth, 250);

    // 700 equals the threshold of step 6 and yet lands in step 7: a step covers only health
    // strictly below its threshold. Volume is 125 - 70 = 55 and the next interval 300 + 490 = 790
    // ms.
    hero.health = 700;  // healed while beating: step 7
    EXPECT_EQ(frameAfter(440), 55);
    EXPECT_FALSE(beat().fastSound);
    hero.health = 1050;  // above every threshold: the beating stops
    EXPECT_EQ(frameAfter(790), -1);
    EXPECT_FALSE(beat().beating);
    // The compared health stays at the last value that had a step, as with the unhurt hero at the
    // start.
    EXPECT_EQ(beat().lastHealth, 700);
}

TEST_F(HeroSoundsTest, AfterFiveSteadySecondsEachBeatIsFiveQuieterUntilItStops) {
    hero.health = 50;  // step 0: 125, 300 ms
    ASSERT_EQ(frameAfter(0), 125);
    const uint32_t start = beat().startTime;
    std::vector<int> volumes;
    // Each frame advances by the 300 ms interval of step 0, so each one is due a beat; the cap of
    // 200 frames ends the loop if the fading never stops the beat.
    for (int frame = 0; frame < 200 && beat().beating; ++frame) {
        const int volume = frameAfter(300);
        if (volume >= 0) volumes.push_back(volume);
        if (clock.milliseconds() - start < 5000) {
            ASSERT_EQ(volume, 125);
        }
    }
    ASSERT_FALSE(beat().beating);
    // 16 full beats up to 4800 ms, then 120, 115, ... 5; the next would be silent.
    ASSERT_EQ(volumes.size(), 16u + 24u);
    // The first beat past five seconds comes at 17 x 300 = 5100 ms. From 120 down to 5 in steps of
    // 5 makes 24 beats.
    EXPECT_EQ(volumes[16], 120);
    EXPECT_EQ(volumes.back(), 5);
    EXPECT_EQ(beat().voice, -1);
    EXPECT_EQ(frameAfter(300), -1) << "steady health does not start it again";
}

TEST_F(HeroSoundsTest, TheHeroGoneStopsAndReleasesTheVoice) {
    hero.health = 400;
    ASSERT_GE(frameAfter(0), 0);
    const int voice = beat().voice;
    ASSERT_TRUE(engine->voice(voice).inUse);
    hero.alive = false;
    frameAfter(1000);
    EXPECT_FALSE(engine->voice(voice).inUse);
    // The voice index is forgotten together with the release, so a later frame cannot act on a
    // slot that someone else has taken since.
    EXPECT_EQ(beat().voice, -1);
    EXPECT_EQ(beat().step, -1);
}

TEST_F(HeroSoundsTest, TheHeartbeatIsOffWithItsPreference) {
    core::preferences().heroHeartbeat = 0;
    hero.health = 50;
    EXPECT_EQ(frameAfter(0), -1);
    // With the preference off the update ends before the step table is even computed.
    EXPECT_FALSE(beat().built);
}

TEST_F(HeroSoundsTest, TheSpellLineRollsThisMachinesDiceNotTheSharedOnes) {
    core::dice().setDiceState(111, 222);
    core::machineDice().setDiceState(333, 444);
    audio::playHeroVoice(0);
    // A single roll from the shared dice would change these words; the last check proves that a
    // roll did happen, on the machine's own dice.
    EXPECT_EQ(core::dice().getDiceWord0(), 111u);
    EXPECT_EQ(core::dice().getDiceWord1(), 222u);
    EXPECT_NE(core::machineDice().getDiceWord0(), 333u);
}

TEST_F(HeroSoundsTest, SetHeartbeatHealthStoresTheComparedHealth) {
    // With 0 stored, a health of 400 is no fall, and since nothing is beating yet there is no beat
    // to carry on either. The starting value of 30000 would have let the same 400 start one.
    EXPECT_TRUE(audio::setHeartbeatHealth(0));
    EXPECT_EQ(beat().lastHealth, 0);
    hero.health = 400;
    EXPECT_EQ(frameAfter(0), -1) << "no fall from the stored health, no beat running";
}

}  // namespace
