// The trigger runtime: timed triggers, switches, key triggers, areas, the standard trigger, the
// save chunk and a game saved and loaded between firings.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/game_outcome.h"
#include "campaign/trigger_fixture.h"
#include "datakit/archive_writer.h"
#include "support/recording_sound_library.h"

namespace {

using campaign::TriggerRuntime;
using Seconds = std::vector<int32_t>;

class TriggerRuntimeTest : public testsupport::TriggerTest {};

TEST_F(TriggerRuntimeTest, TimedTriggersFireAtTheirTimeThenEveryIntervalUntilTheirMaximum) {
    struct Case {
        int16_t time;
        int16_t maximum;
        Seconds fired;
        bool doneAfter;
    };
    const Case cases[] = {
        {5, 3, {5, 11, 17}, true},  // the first time is also the interval
        {0, 4, {0, 1, 2, 3}, true},  // time 0: every pass
        {0, 0, {}, false},           // maximum 0 is never done: every pass of the twenty
        {2, 0, {2, 5, 8, 11, 14, 17, 20}, false},
    };
    for (const Case& c : cases) {
        campaign::clearTriggerTable(campaign::triggerTable());
        add(0);  // index 0 is never a timed trigger of the pass
        campaign::Trigger& t = add(0);
        t.time = c.time;
        t.maximum = c.maximum;
        start();
        Seconds expected = c.fired;
        if (c.maximum == 0 && c.time == 0)
            for (int32_t second = 0; second <= 20; ++second) expected.push_back(second);
        EXPECT_EQ(firingSeconds(1, 0, 20), expected) << c.time << " " << c.maximum;
        EXPECT_EQ(trigger(1).done != 0, c.doneAfter) << c.time << " " << c.maximum;
        EXPECT_EQ(trigger(1).value, c.time);
    }
    // Every firing told the other machines: index, done byte, fired count.
    const auto fired = commands.of(463);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.back().payload, (std::vector<uint8_t>{1, 0, 0, 0, 0, 7, 0}));  // the seventh of the last case
}

TEST_F(TriggerRuntimeTest, TimedTriggersKeepRunningPastNineHours) {
    add(0);
    campaign::Trigger& t = add(0);
    t.time = 4;
    start();
    EXPECT_EQ(firingSeconds(1, 40000, 40010), (Seconds{40000, 40005, 40010}));
}

TEST_F(TriggerRuntimeTest, SetTriggerSwitchSetsOneBitOrTheWholeWord) {
    struct Case {
        uint16_t before;
        int index;
        bool on;
        uint16_t after;
    };
    const Case cases[] = {
        {0xF0F0, -1, true, 0x0001},  // only switch 0 is set this way
        {0xF0F0, -1, false, 0x0000},
        {0x0000, 15, true, 0x8000},
        {0x8001, 0, false, 0x8000},
        {0x0000, 16, true, 0x0000},  // past the sixteen switches: nothing
        {0x0004, -2, false, 0x0004},
    };
    TriggerRuntime& runtime = start();
    for (const Case& c : cases) {
        runtime.switches = c.before;
        campaign::setTriggerSwitch(runtime, c.index, c.on);
        EXPECT_EQ(runtime.switches, c.after) << c.index;
    }
}

TEST_F(TriggerRuntimeTest, ARequiredSwitchGatesEveryPath) {
    addStandardTrigger();
    campaign::Trigger& timed = add(0);
    timed.requiredSwitches = 1 << 3;
    timed.maximum = 1;
    campaign::Trigger& key = add(32, 0, 10);
    key.requiredSwitches = 1 << 3;
    campaign::Trigger& area = add(1, 0, -1);
    area.requiredSwitches = 1 << 3;
    area.areaX = area.areaY = 20;
    campaign::Trigger& polled = add(29, 0, -1);  // every resource at 0 or more
    polled.requiredSwitches = 1 << 3;
    polled.maximum = 1;
    TriggerRuntime& runtime = start();
    world::Unit* walker = placedUnit(0, "AHSW");

    auto everyPath = [&] {
        passAt(1);
        campaign::fireKeyTrigger(runtime, 10);
        campaign::evaluateTriggerConditions(runtime, 0, 3, walker->figure);
    };
    everyPath();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(trigger(i).firedCount, 0) << i;
    campaign::setTriggerSwitch(runtime, 3, true);
    everyPath();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(trigger(i).firedCount, 1) << i;
}

TEST_F(TriggerRuntimeTest, KeyTriggersActOneAtATimeInTableOrder) {
    addStandardTrigger();
    add(32, 0, 10).maximum = 1;
    add(32, 0, 11).maximum = 1;
    TriggerRuntime& runtime = start();
    campaign::fireKeyTrigger(runtime, 11);  // the first key trigger is not done yet
    EXPECT_EQ(trigger(2).firedCount, 0);
    campaign::fireKeyTrigger(runtime, 10);
    EXPECT_EQ(trigger(1).firedCount, 1);
    EXPECT_EQ(trigger(1).done, 1);
    campaign::fireKeyTrigger(runtime, 11);
    EXPECT_EQ(trigger(2).firedCount, 1);

    // Under two triggers nothing fires.
    campaign::clearTriggerTable(campaign::triggerTable());
    add(32, 0, 10);
    campaign::fireKeyTrigger(runtime, 10);
    EXPECT_EQ(trigger(0).firedCount, 0);
}

TEST_F(TriggerRuntimeTest, AnEndingActionWaitsWhileTheGameIsPausedOrASceneRuns) {
    add(0);
    campaign::Trigger& t = add(0);
    t.time = 1;
    t.maximum = 1;
    addAction(t, 0, campaign::kActionVictory);
    start();
    core::gameClock().speed = 0;
    passAt(1);
    passAt(2);
    EXPECT_EQ(trigger(1).firedCount, 0);
    EXPECT_EQ(trigger(1).done, 0);
    core::gameClock().speed = 3;
    passAt(3);
    EXPECT_EQ(trigger(1).firedCount, 1);
    EXPECT_EQ(trigger(1).done, 1);
    EXPECT_TRUE(campaign::triggerEngine().endSequenceStarted) << "the victory sequence began";
}

TEST_F(TriggerRuntimeTest, AreasAreMarkedOnTheGridShiftedBackOntoTheMap) {
    struct Case {
        int16_t size;
        int32_t x, y;
        int first, last;  // the same in both directions; first > last: nothing
    };
    const Case cases[] = {
        {5, 1, 1, 0, 4},      // shifted right by the overshoot at the left
        {5, 62, 62, 59, 63},  // and left by the overshoot at the right
        {2, 10, 10, 9, 11},   // size 2 covers 3 x 3
        {1, 7, 7, 7, 7},
        {0, 7, 7, 7, 7},
        {99, 32, 32, 0, 63},  // larger than the map: the whole map
        {5, -1, -1, 1, 0},    // a centre off the map marks nothing
        {3, 64, 10, 1, 0},
    };
    for (const Case& c : cases) {
        campaign::clearTriggerTable(campaign::triggerTable());
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x) grid().setTriggerZone(x, y, -1);
        add(0);
        campaign::Trigger& area = add(36);
        area.areaSize = c.size;
        area.areaX = c.x;
        area.areaY = c.y;
        start();
        int marked = 0;
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                const bool inside = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
                const int16_t zone = grid().cellAt(x, y, 0)->triggerZone;
                if (zone == 1) ++marked;
                if (inside != (zone == 1)) ADD_FAILURE() << c.size << " at " << c.x << ": tile " << x << "," << y;
            }
        }
        const int side = c.last - c.first + 1;
        EXPECT_EQ(marked, side > 0 ? side * side : 0) << c.size << " at " << c.x;
    }
}

TEST_F(TriggerRuntimeTest, PlaySoundActionsFindWhereTheirSoundLiesAtMapStart) {
    testsupport::SoundRig rig;
    auto archiveOf = [](std::initializer_list<const char*> names) {
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const char* name : names) entries.push_back(datakit::archiveTextEntry(name, "RIFF"));
        return datakit::archiveFileBytes(entries);
    };
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", archiveOf({"Horn.wav"})));
    ASSERT_TRUE(rig.addArchive("English\\CampaignSpeech.xcr", archiveOf({"Tale.wav"})));
    ASSERT_TRUE(rig.addArchive("English\\GameSpeech.xcr", archiveOf({"Voice.wav", "Tale.wav"})));
    rig.addFile("Data/Drum.wav", "RIFF");
    const std::string longName(255, 'd');  // 5 + 255 characters leave no room for the end
    struct Case {
        std::string text;
        int16_t source;  // -1: switched off
        std::string after;
    };
    const Case cases[] = {
        {"Horn", 0, "Horn"},
        {"Tale", 2, "Tale"},  // the campaign's speech before the game's
        {"Voice", 1, "Voice"},
        {"Drum", 3, "Data\\Drum"},
        {"DATA\\Drum", 3, "DATA\\Drum"},
        {"Data\\Drum", 3, "Data\\Drum"},  // the folder is never put in front twice
        {"Gone", -1, "Data\\Gone"},
        {"..\\Drum", -1, "..\\Drum"},    // not a bare name
        {longName, -1, longName},           // would not fit with the folder
    };
    add(0);
    for (const Case& c : cases) {
        campaign::Trigger& t = add(0);
        addAction(t, 2, campaign::kActionPlaySound, 0, 0, c.text.c_str());
        t.actions[2].value2 = 9;
    }
    start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const campaign::TriggerAction& a = trigger(static_cast<int>(i) + 1).actions[2];
        EXPECT_EQ(a.inUse, cases[i].source >= 0 ? 1 : 0) << cases[i].text;
        if (cases[i].source >= 0) {
            EXPECT_EQ(a.value2, cases[i].source) << cases[i].text;
        }
        EXPECT_EQ(std::string(a.text), cases[i].after) << cases[i].text;
    }
}

TEST_F(TriggerRuntimeTest, TheStandardTriggersDecideOnlyInRandomMapGames) {
    for (const bool randomMap : {false, true}) {
        SCOPED_TRACE(randomMap);
        campaign::clearTriggerTable(campaign::triggerTable());
        commands.sent.clear();
        game::randomMapFlag() = randomMap ? 1 : 0;
        addStandardTrigger();  // last side standing
        campaign::Trigger& appended = add(13);           // no units left, from second 2
        appended.code = campaign::kVictoryTriggerCode;
        appended.conditional = 0;
        appended.time = 2;
        appended.firedCount = 1;
        appended.maximum = 1;
        placedUnit(0, "AHSW");  // side 0 keeps a unit, side 1 has nothing
        game::playerHeader(1).active = 1;
        start();
        passAt(1);
        if (randomMap) {
            // Trigger 0 decides: side 1 lost, reported to all; side 0 won, reported as the local side.
            const auto outcomes = commands.of(450);
            ASSERT_GE(outcomes.size(), 2u);
            EXPECT_EQ(outcomes[0].payload, (std::vector<uint8_t>{0, 0, 1}));
            EXPECT_EQ(trigger(0).firedCount, 1);
        } else {
            EXPECT_TRUE(commands.of(450).empty());
            passAt(2);  // the appended trigger fires at its time, with nothing to do, and is done
            EXPECT_EQ(trigger(1).firedCount, 2);
            EXPECT_EQ(trigger(1).done, 1);
            EXPECT_TRUE(commands.of(450).empty());
        }
        world_->registry().clearObjectRegistry();
    }
}

TEST_F(TriggerRuntimeTest, ADefeatReportedEarlierDoesNotStopLaterPasses) {
    // The host's side lost once; a named-object trigger of another side must not resend it.
    addStandardTrigger();
    campaign::Trigger& named = add(23);
    named.player = 1;
    addAction(named, 0, 21, 0, 0, "Gate");
    add(0).maximum = 0;
    world::Unit* keeper = placedUnit(1, "AHSW");
    std::strcpy(keeper->stats.name, "Gate");
    start();
    campaign::triggerEngine().localLost = true;
    passAt(1);
    passAt(2);
    EXPECT_TRUE(commands.of(450).empty());
    EXPECT_EQ(trigger(2).firedCount, 2);
}

TEST_F(TriggerRuntimeTest, ANewRuntimeStartsAGameThatIsNotOver) {
    // The game before was won: its end stays with it.
    game::gameOverFlag() = 1;
    campaign::triggerEngine().gameOver = true;
    campaign::triggerEngine().localWon = true;
    start();
    EXPECT_EQ(game::gameOverFlag(), 0);
    EXPECT_FALSE(campaign::gameIsOver());
    EXPECT_FALSE(campaign::triggerEngine().localWon);
}

TEST_F(TriggerRuntimeTest, TheSaveChunkHoldsTheEightBytesBehindItsHead) {
    TriggerRuntime runtime;
    runtime.enabled = 1;
    runtime.elapsed = 8;
    runtime.callCounter = 2;
    runtime.switches = 5;
    const std::vector<uint8_t> bytes = {0x53, 0x45, 0x56, 0x43, 0x10, 0, 0, 0, 1, 0, 8, 0, 2, 0, 5, 0};
    std::vector<uint8_t> written;
    platform::ByteWriter out(written);
    ASSERT_TRUE(campaign::saveTriggerRuntime(runtime, out));
    EXPECT_EQ(written, bytes);

    struct Case {
        const char* what;
        size_t patchAt;
        uint8_t value;
        bool read;
        int16_t counter;
    };
    const Case cases[] = {
        {"as written", 0, 0x53, true, 2},
        {"a counter past 2 evaluates next", 12, 7, true, 2},
        {"a negative counter too", 13, 0xFF, true, 2},
        {"another size fails", 4, 0x11, false, 0},
        {"another tag fails", 0, 0x54, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk = bytes;
        chunk[c.patchAt] = c.value;
        TriggerRuntime read;
        platform::ByteReader in(chunk);
        EXPECT_EQ(campaign::readTriggerRuntimeChunk(read, in), c.read) << c.what;
        if (!c.read) continue;
        EXPECT_EQ(read.enabled, 1) << c.what;
        EXPECT_EQ(read.elapsed, 8) << c.what;
        EXPECT_EQ(read.callCounter, c.counter) << c.what;
        EXPECT_EQ(read.switches, 5) << c.what;
    }
    std::vector<uint8_t> shortChunk(bytes.begin(), bytes.end() - 1);
    platform::ByteReader in(shortChunk);
    EXPECT_FALSE(campaign::readTriggerRuntimeChunk(runtime, in));

    // Elapsed seconds past 16 bits are kept at the largest the chunk holds.
    runtime.elapsed = 40000;
    written.clear();
    campaign::saveTriggerRuntime(runtime, out);
    EXPECT_EQ(written[10], 0xFF);
    EXPECT_EQ(written[11], 0x7F);
}

TEST_F(TriggerRuntimeTest, AGameSavedBetweenFiringsGoesOnAsItWouldHave) {
    add(0);
    campaign::Trigger& t = add(0);
    t.time = 5;
    t.maximum = 3;
    addAction(t, 0, campaign::kActionPlaySound, 0, 0, "Data\\Horn");
    t.actions[0].value2 = 3;
    std::strcpy(t.name, "Horn");
    start();
    // Map start found no "Horn" anywhere: the sound is switched off there.
    EXPECT_EQ(trigger(1).actions[0].inUse, 0);
    trigger(1).actions[0].inUse = 1;  // as if the loose sound had been found
    EXPECT_EQ(firingSeconds(1, 0, 8), (Seconds{5}));

    std::vector<uint8_t> saved;
    platform::ByteWriter out(saved);
    campaign::writeTriggerTable(out, campaign::triggerTable());
    campaign::saveTriggerRuntime(*campaign::triggerRuntime(), out);
    const campaign::Trigger before = trigger(1);

    campaign::freeTriggerRuntime();
    campaign::clearTriggerTable(campaign::triggerTable());
    platform::ByteReader in(saved);
    ASSERT_TRUE(campaign::readTriggerTable(in, campaign::triggerTable()));
    TriggerRuntime* runtime = campaign::createLoadedTriggerRuntime();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(campaign::readTriggerRuntimeChunk(*runtime, in));
    EXPECT_EQ(trigger(1), before);  // intervals and texts as saved
    core::setGameClock(8000);
    EXPECT_EQ(firingSeconds(1, 9, 20), (Seconds{11, 17}));
    EXPECT_EQ(trigger(1).done, 1);
    EXPECT_STREQ(trigger(1).actions[0].text, "Data\\Horn");
}

}  // namespace
