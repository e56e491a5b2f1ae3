// The figures' sounds over a real sound engine on a recording library: the distance and pan
// tables, the response variants and rate limits, the movement and fire channels, the release of
// a figure's voices, the request rule and the hero's pick-up check.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "ascii_map.h"
#include "building_figure_fixture.h"
#include "figure_fixture.h"
#include "rules/type_records.h"
#include "support/recording_sound_library.h"
#include "world/figures/army_figure.h"
#include "world/figures/building_figure.h"
#include "world/figures/figure_sounds.h"
#include "world/unit.h"

using namespace world;

namespace {

// The view the sounds are placed by, set by the test; requests go to the figures' sounds.
class SoundServices : public testsupport::RecordingFigureServices {
public:
    SoundView soundView() const override { return soundViewNow; }
    // Qualified with world:: because the bare name would find this member first and call itself
    // without end. The request thus reaches the real sound code, which sets the figure's sound
    // fields that the tests read.
    void requestObjectSound(Figure* figure, int on, int event) override { world::requestObjectSound(figure, on, event); }
    // The tile the view is centred on, then its width. Most distances in the tests are offsets
    // from column 20, so a figure at x 22 is 2 steps away.
    SoundView soundViewNow{20, 20, 800};
};

// The sets load every sound under its id from a loose file of 1000 + id bytes, so that the
// library's record of a sample's size names the sound it plays.
class LooseBank final : public audio::SoundSetEngine {
public:
    explicit LooseBank(testsupport::SoundRig& rig) : rig_(rig) {}
    int loadBankSound(const char* fileName, int32_t soundId, int16_t) override {
        // The original name has to be kept here, because the engine is given the path of a
        // generated file instead. Id 7 becomes s7.wav with 1007 bytes, and only this map leads
        // from 7 back to the name the tests compare.
        names[soundId] = fileName;
        const std::string path =
            rig_.addFile("s" + std::to_string(soundId) + ".wav", std::string(static_cast<size_t>(1000 + soundId), 'x'));
        return rig_.engine->loadBankSound(path.c_str(), soundId, audio::kSourceLooseFile);
    }
    // This and the three voice calls below go unchanged to the rig's engine, so the tests can ask
    // that engine about the same voice numbers.
    int unloadBankSound(int32_t soundId, int mode) override { return rig_.engine->unloadBankSound(soundId, mode); }
    int allocateVoice(int32_t id, int32_t priority, bool want3D, bool noSteal) override {
        return rig_.engine->allocateVoice(id, priority, want3D, noSteal);
    }
    int releaseVoice(int voice) override { return rig_.engine->releaseVoice(voice); }
    int setVoiceVolume(int voice, int volume) override { return rig_.engine->setVoiceVolume(voice, volume); }
    std::map<int32_t, std::string> names;

private:
    testsupport::SoundRig& rig_;
};

// A unit whose sounds the test sets.
class SoundUnit : public testsupport::FakeArmyUnit {
public:
    int soundType() const override { return voiceType; }
    int responseLevel() const override { return levelClass; }
    int movementSoundKind() const override { return moveKind; }
    // Chooses the type whose voice the unit speaks with, independently of the figure's own code:
    // with type 1 a figure made as AHSW answers with the AORC files.
    int voiceType = 0;
    // At level 1 the response is variant 1 whatever the roll, so the tests can expect a fixed file
    // name such as AHSWSelect1.wav.
    int levelClass = 1;
    int moveKind = 0;
};

// Joins the global figure services, type tables and sound set engine to objects owned by the test.
// Requests set fields on the figures, the sound pass acts on them through the engine, and the
// recording library's call log shows what was started.
class FigureSoundTest : public testsupport::BuildingFigureFixture {
protected:
    void SetUp() override {
        BuildingFigureFixture::SetUp();
        world::setFigureServices(&sounds);
        // The type tables are global, so a full copy is kept and written back in TearDown;
        // otherwise the five rows and the count set below would leak into later tests.
        savedTables_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::TypeTables& tables = rules::typeTables();
        const char* codes[] = {"AHSW", "AORC", "AWLF", "ADRG", "ATRL"};
        for (int i = 0; i < 5; ++i) tables.armies[i].code = rules::makeTypeCode(codes[i]);
        tables.armyCount = 5;
        core::preferences().overallVolume = 127;
        core::preferences().unitSpeech = 2;
        core::preferences().combatSounds = 1;
        sounds.width = sounds.height = 64;
        // The map must hold figures on both sides of the reach limit, which lies 24 tiles from
        // column 20: the tests place units as far out as x 45.
        map.initFigureMap(64);
        // The order matters: loading the level sounds calls the bank, and the bank passes each
        // file to the rig's engine, so both must be in place before loadLevelSounds.
        rig_.makeEngine(30);
        audio::setSoundSetEngine(&bank_);
        audio::loadLevelSounds(false, true);
        mark_ = 0;
    }
    // The figures go first, while the engine that owns their voices is still connected. The sounds
    // are unloaded next, through the bank, and only then is the bank detached.
    void TearDown() override {
        map.releaseAllFigures();
        audio::unloadLevelSounds();
        audio::setSoundSetEngine(nullptr);
        rules::typeTables() = *savedTables_;
        BuildingFigureFixture::TearDown();
    }

    // Each unit is allocated on its own, so the returned reference stays valid when the vector
    // grows with later calls.
    SoundUnit& newUnit(int kind = 0, int type = 0) {
        units_.push_back(std::make_unique<SoundUnit>());
        units_.back()->moveKind = kind;
        units_.back()->voiceType = type;
        return *units_.back();
    }
    ArmyFigure* army(SoundUnit& u, int x, int y) { return armyAt(u, "AHSW", x, y); }

    // The names of the sounds started since the last call, in order.
    std::vector<std::string> started() {
        // Reads the library's log from where the last call stopped. setSampleFile gives a sample
        // its size, and a later startSample of that sample is turned back into a name: 1007 bytes
        // means id 7. Calling this and ignoring the result discards what has been started so far.
        std::vector<std::string> out;
        const auto& calls = rig_.library.calls();
        for (; mark_ < calls.size(); ++mark_) {
            const testsupport::SoundCall& call = calls[mark_];
            if (call.name == "setSampleFile") sampleSize_[call.args[0]] = call.args[1];
            else if (call.name == "startSample") out.push_back(bank_.names[static_cast<int32_t>(sampleSize_[call.args[0]] - 1000)]);
        }
        return out;
    }
    int frames(int n) {
        // Runs the sound pass alone, without moving the clock or updating the figures. The frame
        // gaps tested below are therefore counted in passes, not in milliseconds.
        for (int i = 0; i < n; ++i) updateFigureSounds();
        return n;
    }
    // The looping movement sounds playing now, by channel ("" for a free one).
    std::vector<std::string> channelSounds() {
        std::vector<std::string> out;
        const audio::SoundEngine& engine = *rig_.engine;
        for (const SoundChannel& c : map.sounds.movementChannels) {
            // An inactive channel and one without a voice both count as free. A channel whose
            // voice the engine has already released yields "?" instead, so a stale link fails the
            // comparison rather than looking like a free channel.
            if (!c.active || c.voice < 0) {
                out.push_back("");
                continue;
            }
            const audio::SoundVoice& v = engine.voice(c.voice);
            out.push_back(v.inUse ? bank_.names[engine.bankEntry(v.bankEntry).soundId] : "?");
        }
        return out;
    }
    int voicesInUse() const {
        // Counts the voices of the whole engine, not just those held by channels, so a voice that
        // a channel dropped without releasing it shows up here.
        int n = 0;
        for (int v = 0; v < rig_.engine->voiceCount(); ++v) n += rig_.engine->voice(v).inUse ? 1 : 0;
        return n;
    }

    SoundServices sounds;
    testsupport::SoundRig rig_;
    // Holds a reference to rig_, so it must stay declared after it.
    LooseBank bank_{rig_};
    std::unique_ptr<rules::TypeTables> savedTables_;
    // The units outlive the figures placed for them: TearDown releases the figures before the
    // members are destroyed.
    std::vector<std::unique_ptr<SoundUnit>> units_;
    // Size last set for each sample. It is kept between calls of started(), since a sample can get
    // its file before the mark and be started after it.
    std::map<int64_t, int64_t> sampleSize_;
    size_t mark_ = 0;
};

TEST(FigureSoundTables, DistanceVolumesPansAndReach) {
    FigureMapSounds s;
    for (int volume : {127, 120}) {
        s.buildDistanceVolumes(volume);
        // Integer division drops the fraction: at volume 120 and index 1 the result is 120 x 120 /
        // 127 = 113.
        for (int i = 0; i < 24; ++i) EXPECT_EQ(s.distanceVolumes[i], volume * (125 - 5 * i) / 127) << volume << " " << i;
        // The last entry is an exception to the formula, which would still give 5 at volume 127.
        EXPECT_EQ(s.distanceVolumes[24], 0);
    }
    EXPECT_EQ(s.distanceVolumes[0], 118);  // 120 x 125 / 127
    s.buildPanTable();
    // The pans rise by 2.5 per index with halves rounded up: 2.5 gives 3, 5 stays, 7.5 gives 8.
    // Index 49 then reaches 50 x 2.5 = 125, and index 25 gives 65.
    const float firstPans[] = {3, 5, 8, 10, 13};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.panTable[i], firstPans[i]);
    EXPECT_EQ(s.panTable[49], 125);

    struct Pan {
        int width, x, index;
    };
    // The view's width sets the index at its centre, and each tile sideways moves it by one: at
    // width 1600 the centre is 40, so 9 tiles to the left give 31. Results are held within 0 to
    // 49, as with 25 - 40 and 25 + 40 at width 800.
    const Pan pans[] = {{800, 100, 25}, {1024, 100, 30}, {1280, 100, 35}, {1600, 100, 40}, {640, 100, 25},
                        {800, 60, 0},   {800, 140, 49},  {1600, 91, 31}};
    for (const Pan& p : pans) EXPECT_EQ(soundPanIndex({100, 100, p.width}, p.x), p.index) << p.width << " " << p.x;
    EXPECT_EQ(s.panTable[soundPanIndex({100, 100, 800}, 100)], 65);

    // Adding 75 to these values makes them the plain pan index, since 25 + (75 + 12 - 100) is 12.
    // The pairs 12 and 13, 21 and 22, 29 and 30, 35 and 36 stand on either side of a threshold,
    // where the near index jumps towards the edge.
    const int nearIn[] = {12, 13, 21, 22, 29, 30, 35, 36, 0, 49};
    const int nearOut[] = {0, 8, 16, 22, 29, 35, 40, 49, 0, 49};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(nearPanIndex({100, 100, 800}, 75 + nearIn[i]), nearOut[i]) << nearIn[i];

    // The reach is 24 tiles along either axis, counted separately, with the limit itself included.
    EXPECT_TRUE(withinSoundReach({100, 100, 800}, 124, 76));
    EXPECT_FALSE(withinSoundReach({100, 100, 800}, 125, 100));
    EXPECT_FALSE(withinSoundReach({100, 100, 800}, 100, 75));
    // The distance is the larger of the two offsets, here 24 and 10, not their sum. At this index
    // the volume table holds 0.
    EXPECT_EQ(soundDistanceIndex({100, 100, 800}, 124, 90), 24);
}

TEST(FigureSoundTables, ResponseVariantsByLevelRollAndPrevious) {
    // A previous of 0 stands for no earlier response. When the roll picks the variant just heard,
    // the next lower one is taken, and variant 1 gives way to 2: at level 3 a select roll of 71
    // gives 3, but 2 if 3 was the previous one. Orders need higher rolls for the top variants, 93
    // instead of 73 for the fourth at level 4.
    struct Case {
        bool select;
        int level, roll, previous, variant;
    };
    const Case cases[] = {
        {true, 1, 99, 0, 1},  {true, 2, 56, 0, 2},  {true, 2, 55, 0, 1},  {true, 2, 90, 2, 1},  {true, 2, 10, 1, 2},
        {true, 3, 71, 0, 3},  {true, 3, 71, 3, 2},  {true, 3, 41, 0, 2},  {true, 3, 41, 2, 1},  {true, 3, 40, 1, 2},
        {true, 4, 73, 0, 4},  {true, 4, 72, 0, 3},  {true, 4, 61, 3, 2},  {true, 4, 41, 2, 1},  {true, 4, 5, 1, 2},
        {false, 2, 56, 0, 2}, {false, 3, 91, 0, 3}, {false, 3, 90, 0, 2}, {false, 3, 50, 0, 1}, {false, 4, 93, 0, 4},
        {false, 4, 92, 0, 3}, {false, 4, 81, 3, 2}, {false, 4, 45, 0, 1}, {false, 4, 46, 2, 1}, {false, 4, 46, 1, 2},
    };
    for (const Case& c : cases) {
        const int v = c.select ? selectResponseVariant(c.level, c.roll, c.previous)
                               : orderResponseVariant(c.level, c.roll, c.previous);
        EXPECT_EQ(v, c.variant) << (c.select ? "select" : "order") << " L" << c.level << " r" << c.roll << " p"
                                << c.previous;
    }
}

TEST_F(FigureSoundTest, ResponsesKeepTheirFrameGaps) {
    ArmyFigure* a = army(newUnit(0, 0), 20, 20);
    ArmyFigure* b = army(newUnit(0, 1), 21, 20);
    ASSERT_TRUE(a && b);
    // Runs out the response gap so that the first request is not held back, then the log is
    // emptied.
    frames(91);
    started();
    requestObjectSound(a, 1, kObjectSoundSelect);
    frames(1);
    EXPECT_EQ(started(), (std::vector<std::string>{"AHSWSelect1.wav"}));
    // The response counter is shared: another unit selected 60 frames later stays silent.
    frames(60);
    requestObjectSound(b, 1, kObjectSoundSelect);
    frames(1);
    EXPECT_TRUE(started().empty());
    // The order is played 60 + 1 + 29 + 1 = 91 passes after the first response. As the log then
    // holds nothing but the order, the refused selection was dropped and not kept for later.
    frames(29);
    requestObjectSound(b, 1, kObjectSoundOrder);
    frames(1);
    EXPECT_EQ(started(), (std::vector<std::string>{"AORCOrder1.wav"}));

    // Ready every 16th frame at most.
    requestObjectSound(a, 1, kObjectSoundReady);
    frames(1);
    // The order was played one pass earlier, so the ready sound does not wait for the response
    // counter.
    EXPECT_EQ(started(), (std::vector<std::string>{"AHSWReady.wav"}));
    // The next request is handled 15 passes after the ready sound and refused; the one after that
    // comes 17 passes after it and plays.
    frames(14);
    requestObjectSound(a, 1, kObjectSoundReady);
    frames(1);
    EXPECT_TRUE(started().empty());
    frames(1);
    requestObjectSound(a, 1, kObjectSoundReady);
    frames(1);
    EXPECT_EQ(started(), (std::vector<std::string>{"AHSWReady.wav"}));

    // Deaths: one per 31 frames.
    playDeathSound(3, 20, 20);
    EXPECT_EQ(started(), (std::vector<std::string>{"Death3.wav"}));
    // A death sound starts inside the call, without a sound pass. This try comes 29 frames after
    // the last one and is refused, the next comes after 31 and plays, so a refused call does not
    // restart the gap.
    frames(29);
    playDeathSound(3, 20, 20);
    EXPECT_TRUE(started().empty());
    frames(2);
    playDeathSound(3, 20, 20);
    EXPECT_EQ(started(), (std::vector<std::string>{"Death3.wav"}));
    // Out of reach nothing plays and the counter is kept.
    frames(31);
    // Column 45 is 25 tiles away and column 44 is 24. Had the first call used up the gap, the
    // second would be silent.
    playDeathSound(3, 45, 20);
    playDeathSound(3, 44, 20);
    EXPECT_EQ(started(), (std::vector<std::string>{"Death3.wav"}));
}

TEST_F(FigureSoundTest, ABuildingUnderConstructionAnswersWithTheBuildSound) {
    buildingRow("BFRM", 1, 1);
    Building* b = placeBuilding("BFRM", 1, 22, 20);
    ASSERT_NE(b, nullptr);
    struct Case {
        uint8_t state;
        int16_t percent;
        const char* sound;
    };
    // The percentage matters in state 1, where 90 already brings the building's own sound, but in
    // state 2 even 95 still gives the build sound.
    const Case cases[] = {{0, 0, "BFRM.wav"}, {1, 50, "Build.wav"}, {1, 90, "BFRM.wav"}, {2, 95, "Build.wav"}};
    for (const Case& c : cases) {
        b->underConstruction = c.state;
        b->constructionPercent = c.percent;
        // Lets the response gap run out between the cases, as they all select the same building.
        frames(91);
        started();
        requestObjectSound(b->figure, 1, kObjectSoundSelect);
        frames(1);
        EXPECT_EQ(started(), (std::vector<std::string>{c.sound})) << int(c.state) << " " << c.percent;
    }
}

TEST_F(FigureSoundTest, AttackAndMissileSoundsPlayInReachWithCombatSoundsOn) {
    // Distance 10, within reach; the second unit at 25 is just outside it.
    ArmyFigure* a = army(newUnit(0, 0), 30, 20);
    ArmyFigure* far = army(newUnit(0, 0), 45, 20);
    playAttackSound(*a, 2, 1);
    playAttackSound(*far, 2, 1);
    playMissileSound(4, 30, 20);
    EXPECT_EQ(started(), (std::vector<std::string>{"Attack21.wav", "Missile4.wav"}));
    core::preferences().combatSounds = 0;
    playAttackSound(*a, 2, 1);
    EXPECT_TRUE(started().empty());
}

TEST_F(FigureSoundTest, NoSoundOutsideAGameOrWithTheSwitchOff) {
    ArmyFigure* a = army(newUnit(0, 0), 20, 20);
    frames(91);
    started();
    core::switches().soundOn = false;
    requestObjectSound(a, 1, kObjectSoundSelect);
    frames(1);
    playDeathSound(3, 20, 20);
    // The switch is global, so it is turned on again before the results are checked.
    core::switches().soundOn = true;
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(a->sound.select, 1);  // still asked for: the sound pass did not run
}

TEST_F(FigureSoundTest, MovementChannelsGoToTheNearerUnitOfAKindAndToFarChannelsOnly) {
    // Kinds 0, 1, 2, 3: "Walk.wav", "Stomp.wav", "Trot.wav", "Flap.wav".
    ArmyFigure* near = army(newUnit(0), 22, 20);  // distance 2
    ArmyFigure* far = army(newUnit(0), 30, 20);   // distance 10
    // The farther unit asks first, which shows that the channel goes by distance and not by the
    // order of the requests.
    for (ArmyFigure* f : {far, near}) requestObjectSound(f, 1, kObjectSoundMove);
    frames(1);
    EXPECT_EQ(channelSounds(), (std::vector<std::string>{"Walk.wav", "", ""}));
    EXPECT_EQ(map.sounds.movementChannels[0].figure, near);
    EXPECT_EQ(far->sound.loopActive, 0);
    // The farther one takes the channel only when more than 5 nearer; the voice plays on.
    far->moveFigureTo(24, 20);
    frames(1);
    EXPECT_EQ(map.sounds.movementChannels[0].figure, near);
    // The holder is now 7 tiles farther than the other unit. The first pass still compares with
    // the distance stored for the channel, so the change of holder needs the second pass.
    near->moveFigureTo(31, 20);  // 11 away, the other 4: one pass for the holder's new distance
    frames(2);
    EXPECT_EQ(map.sounds.movementChannels[0].figure, far);
    EXPECT_EQ(near->sound.loopActive, 0);
    // One start in all: the running voice was handed over with the channel.
    EXPECT_EQ(started(), (std::vector<std::string>{"Walk.wav"}));
    // Back at distance 2 this unit is just 2 nearer than the holder at 4, too little to win the
    // channel back.
    near->moveFigureTo(22, 20);

    ArmyFigure* stomp = army(newUnit(1), 35, 20);  // distance 15
    ArmyFigure* trot = army(newUnit(2), 40, 20);   // distance 20
    for (ArmyFigure* f : {stomp, trot}) requestObjectSound(f, 1, kObjectSoundMove);
    frames(1);
    EXPECT_EQ(channelSounds(), (std::vector<std::string>{"Walk.wav", "Stomp.wav", "Trot.wav"}));

    // A fourth kind 16 steps away replaces only a channel more than 5 farther: not the stomp (15).
    ArmyFigure* flap = army(newUnit(3), 36, 20);
    requestObjectSound(flap, 1, kObjectSoundMove);
    frames(1);
    EXPECT_EQ(channelSounds(), (std::vector<std::string>{"Walk.wav", "Stomp.wav", "Trot.wav"}));
    EXPECT_EQ(flap->sound.loopActive, 0);
    // At 14 steps it takes the trot's channel (20): its voice is released, a new one loops.
    flap->moveFigureTo(34, 20);
    frames(1);
    EXPECT_EQ(channelSounds(), (std::vector<std::string>{"Walk.wav", "Stomp.wav", "Flap.wav"}));
    EXPECT_EQ(trot->sound.loopActive, 0);
    EXPECT_EQ(voicesInUse(), 3);
    // Every playing channel takes the distance volume and pan of its figure.
    const int flapVoice = map.sounds.movementChannels[2].voice;
    EXPECT_EQ(rig_.engine->voiceVolume(flapVoice), map.sounds.distanceVolumes[14]);

    // Stopping: the loop ends and its voice is released.
    requestObjectSound(far, 0, -1);
    EXPECT_EQ(far->sound.loopCode, -1);
    // Checked without another pass, because the other walking unit could claim the free channel in
    // the next one.
    EXPECT_FALSE(map.sounds.movementChannels[0].active);
    EXPECT_EQ(voicesInUse(), 2);
}

TEST_F(FigureSoundTest, WaterUnderAWalkingUnitSwitchesItsLoop) {
    ArmyFigure* a = army(newUnit(0), 22, 20);
    requestObjectSound(a, 1, kObjectSoundMove);
    frames(1);
    EXPECT_EQ(channelSounds()[0], "Walk.wav");
    // No new request is made: the pass looks at the ground again while the loop runs and changes
    // the sound by itself.
    sounds.terrain = 6;
    frames(1);
    EXPECT_EQ(channelSounds()[0], "MarshMove.wav");
    sounds.terrain = 7;
    frames(1);
    EXPECT_EQ(channelSounds()[0], "SplashMove.wav");
    // The walk and marsh voices were released on the way; a voice left behind at each change would
    // make this 3.
    EXPECT_EQ(voicesInUse(), 1);
}

TEST_F(FigureSoundTest, ReleasingAFigureReleasesItsLoopAndItsChannel) {
    ArmyFigure* a = army(newUnit(0), 22, 20);
    requestObjectSound(a, 1, kObjectSoundMove);
    frames(1);
    const int voice = map.sounds.movementChannels[0].voice;
    ASSERT_GE(voice, 0);
    ASSERT_TRUE(rig_.engine->voice(voice).inUse);
    // The library's count is taken beforehand so that exactly one release can be proved, neither
    // none nor a double one.
    const size_t released = rig_.library.count("releaseSample");
    a->releaseFigureSound();
    EXPECT_FALSE(rig_.engine->voice(voice).inUse);
    EXPECT_EQ(rig_.library.count("releaseSample"), released + 1);
    EXPECT_FALSE(map.sounds.movementChannels[0].active);
    EXPECT_EQ(map.sounds.movementChannels[0].figure, nullptr);
    // Further passes must not start the loop again, so the figure's request has to be gone as well
    // as its voice.
    frames(2);
    EXPECT_EQ(voicesInUse(), 0);
}

TEST_F(FigureSoundTest, AStolenVoiceClearsItsChannel) {
    ArmyFigure* a = army(newUnit(0), 22, 20);
    requestObjectSound(a, 1, kObjectSoundMove);
    frames(1);
    // Called directly in place of the engine taking the voice away. The figure must forget the
    // number, since the voice may go on to play something else.
    figureSoundStolen(map.sounds.movementChannels[0].voice);
    EXPECT_FALSE(map.sounds.movementChannels[0].active);
    EXPECT_EQ(a->sound.loopActive, 0);
    EXPECT_EQ(a->sound.loopVoice, -1);
}

TEST_F(FigureSoundTest, RequestsFollowTheGenericRule) {
    struct Step {
        int on, code;
        int16_t loopCode;
        bool channel;  // the figure follows a movement channel after the next pass
    };
    // Move, re-request, wait (a different code ends the loop), move again, off.
    const Step steps[] = {{1, 1, 1, true}, {1, 1, 1, true}, {-1, 0, 0, false}, {1, 1, 1, true}, {0, 1, -1, false}};
    ArmyFigure* a = army(newUnit(0), 22, 20);
    for (const Step& s : steps) {
        requestObjectSound(a, s.on, s.code);
        frames(1);
        EXPECT_EQ(a->sound.loopCode, s.loopCode) << s.on << " " << s.code;
        EXPECT_EQ(a->sound.loopActive != 0, s.channel) << s.on << " " << s.code;
    }
    EXPECT_EQ(voicesInUse(), 0);

    // Speech codes need UnitSpeech; without it they fall to the rule (and stop a loop).
    requestObjectSound(a, 1, 1);
    frames(1);
    // The loop started above is still running here, so the selection below has something to stop,
    // and it does so at once, without a pass.
    core::preferences().unitSpeech = 0;
    requestObjectSound(a, 1, kObjectSoundSelect);
    EXPECT_EQ(a->sound.select, 0);
    EXPECT_EQ(a->sound.loopCode, kObjectSoundSelect);
    EXPECT_EQ(a->sound.loopActive, 0);
    // Fire codes do not.
    requestObjectSound(a, 0, kObjectSoundFireOut);
    // The flag is set although the request was made with 0 for on and speech is still switched
    // off.
    EXPECT_EQ(a->sound.fireOut, 1);
}

TEST_F(FigureSoundTest, AFireTakeoverTakesOneChannel) {
    buildingRow("BFRM", 1, 1);
    std::vector<BuildingFigure*> burning;
    // All three are in reach, but there are two fire channels, so the third building can get one
    // only by taking it over.
    for (int x : {40, 39, 22}) {  // distances 20, 19 and 2
        Building* b = placeBuilding("BFRM", 1, x, 20);
        ASSERT_NE(b, nullptr);
        burning.push_back(&figureOf(b));
    }
    requestObjectSound(burning[0], 1, kObjectSoundFire);
    requestObjectSound(burning[1], 1, kObjectSoundFire);
    frames(1);
    EXPECT_EQ(started(), (std::vector<std::string>{"Fire.wav", "Fire.wav"}));
    const int first = map.sounds.fireChannels[0].voice, second = map.sounds.fireChannels[1].voice;
    // The holders are read from the channels, so the test does not depend on which building got
    // which one.
    BuildingFigure* firstHolder = static_cast<BuildingFigure*>(map.sounds.fireChannels[0].figure);
    BuildingFigure* secondHolder = static_cast<BuildingFigure*>(map.sounds.fireChannels[1].figure);
    ASSERT_TRUE(firstHolder && secondHolder);
    // At distance 2 this building is far nearer than both holders. It must stop after the first
    // channel, or it would hold both and silence two fires.
    requestObjectSound(burning[2], 1, kObjectSoundFire);
    frames(1);
    EXPECT_TRUE(started().empty());  // the voice is taken over, not restarted
    EXPECT_EQ(map.sounds.fireChannels[0].figure, burning[2]);
    EXPECT_EQ(burning[2]->sound.fireVoice, first);
    EXPECT_EQ(firstHolder->sound.fireVoice, -1);
    EXPECT_EQ(map.sounds.fireChannels[1].figure, secondHolder);  // the second channel keeps its building
    EXPECT_EQ(secondHolder->sound.fireVoice, second);
    // The voice plays on, but its volume now follows the new building's distance.
    EXPECT_EQ(rig_.engine->voiceVolume(first), map.sounds.distanceVolumes[2]);
    EXPECT_EQ(voicesInUse(), 2);

    // Put out: its voice and channel go; the building that lost the channel, still burning and
    // in range, takes the free channel with a voice of its own.
    requestObjectSound(burning[2], 0, kObjectSoundFireOut);
    frames(1);
    EXPECT_EQ(burning[2]->sound.fireVoice, -1);
    EXPECT_EQ(map.sounds.fireChannels[0].figure, firstHolder);
    EXPECT_EQ(started(), (std::vector<std::string>{"Fire.wav"}));
    EXPECT_EQ(voicesInUse(), 2);
    for (BuildingFigure* f : burning) requestObjectSound(f, 0, kObjectSoundFireOut);
    frames(1);
    EXPECT_EQ(voicesInUse(), 0);
    EXPECT_FALSE(map.sounds.fireChannels[0].active || map.sounds.fireChannels[1].active);
}

TEST_F(FigureSoundTest, TheLocalHeroChecksForItemsEveryEleventhFrameWithSoundOff) {
    // The grid is given a pointer to this map, and static keeps the map alive after the test body
    // ends.
    static testsupport::AsciiMap terrain = testsupport::AsciiMap::filled(12, 12);
    ASSERT_TRUE(grid().createMovementGrid(&terrain, 12, 12));
    SoundUnit& u = newUnit(0);
    u.hero = true;
    ArmyFigure* hero = army(u, 5, 5);
    ASSERT_NE(hero, nullptr);
    Item* item = pool().spawnItem(pool().spawnItemFigure(), 0x01020305);
    ASSERT_NE(item, nullptr);
    item->record.slots[0].values[1] = 15;  // a power-up
    // The item lies diagonally next to the hero at 5, 5, so the check has to cover more than the
    // hero's own tile.
    grid().cellAt(6, 6, 0)->groundItem = item;
    core::switches().soundOn = false;
    // Uses the map's full update, as this check has to run even when the sound switch keeps the
    // sound pass from doing anything.
    for (int i = 0; i < 10; ++i) map.updateFigures();
    EXPECT_TRUE(sounds.commands.empty());
    map.updateFigures();
    core::switches().soundOn = true;
    ASSERT_EQ(sounds.commands.size(), 1u);
    EXPECT_EQ(sounds.commands[0].code, kPowerUpTakenCommand);

    // Another side's hero, or a dead one, checks nothing.
    sounds.commands.clear();
    u.side = 1;
    // 22 updates cover two full periods of 11, so a check at any phase of the counter would be
    // noticed.
    for (int i = 0; i < 22; ++i) map.updateFigures();
    // Back to the hero's former side, so that being dead is the one thing left to prevent the
    // check.
    u.side = 0;
    u.isDead = true;
    for (int i = 0; i < 22; ++i) map.updateFigures();
    EXPECT_TRUE(sounds.commands.empty());
}

}  // namespace
