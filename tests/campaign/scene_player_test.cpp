// The scripted scene player: events at the start, on time after a speech and when it ends, the
// skip key, a speech that does not play, the end and its callback, the triggers waiting while a
// scene plays, the facing, glide and switch actions, and the values from a scene that are out of
// range. Time comes from a manual clock; speech is a loose file played by a recording library.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "campaign/scene_player.h"
#include "campaign/trigger_fixture.h"
#include "frontend/front_end.h"
#include "platform/clock.h"
#include "support/recording_sound_library.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "view/game_view.h"
#include "world/building.h"
#include "world/figure_fixture.h"
#include "world/object_registry.h"
#include "world/unit_test_support.h"

namespace {

using campaign::SceneEvent;

constexpr int kMapWidth = 128;
constexpr int kMapHeight = 128;
constexpr int32_t kSpace = 32;

// A name field of an event: 20 characters, terminated only when shorter.
void setField(char (&field)[campaign::kSceneNameBytes], const char* text) {
    // No terminator is added, so the field must already be zero for a shorter text to end
    // properly; a text of 20 characters or more fills it completely.
    std::memcpy(field, text, std::min(std::strlen(text), sizeof field));
}

// Completion callbacks seen, with their arguments.
std::vector<uint8_t> endings;
// startScene() takes a plain function, which cannot reach the fixture, so the arguments go into a
// list at file level that SetUp() empties.
void recordEnding(uint8_t argument) { endings.push_back(argument); }

// Puts a scene on a map with its own clock, view and sound library. A test fills scene_ with
// add(), hands it over with start() and moves it on with passes(). The scene player, the clock and
// the view pointer are global, so TearDown() detaches them while the members they refer to still
// exist.
class ScenePlayerTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(kMapWidth, kMapHeight);
        stage_.map.initFigureMap(kMapHeight);
        platform::setClock(&clock_);
        ui::resetGameScreen();
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, kMapWidth, kMapHeight);
        savedView_ = view::gameView();
        // The global pointer now refers to a member of the fixture; the earlier pointer, saved
        // just above, is put back in TearDown().
        view::gameView() = &view_;
        rig_.makeEngine();
        rig_.addFile("Data/Hello.wav", "RIFF");
        // This file exists but lies outside the Data folder, so a speech that names it is refused
        // for its path and not because the file is missing.
        rig_.addFile("Secret.wav", "RIFF");
        endings.clear();
    }
    void TearDown() override {
        // The player keeps hold of the started scene, which is a member here, so it is made to let
        // go first.
        campaign::forgetScene();
        view::gameView() = savedView_;
        platform::setClock(nullptr);
        ui::resetGameScreen();
        game::gameMode() = game::kSinglePlayer;
        stage_.map.releaseAllFigures();
        UnitTest::TearDown();
    }

    // Appends an enabled event to a list and makes the list active.
    SceneEvent& add(int list, int32_t kind, const char* name, const char* text = "", int32_t time = -1,
                    int32_t p1 = 0, int32_t p2 = 0) {
        // The count serves as the index of the next free slot. A test that wants a false count
        // sets it after calling add().
        SceneEvent& e = scene_.events[list][scene_.eventCounts[list]++];
        e.enabled = 1;
        e.kind = kind;
        setField(e.name, name);
        setField(e.text, text);
        // The default of -1 leaves the event without a time, so it runs when its name comes up; 0
        // or more is a time in milliseconds on the scene clock.
        e.time = time;
        e.parameter1 = p1;
        e.parameter2 = p2;
        scene_.listActive[list] = 1;
        return e;
    }
    // Starts the scene with the actor figure in every slot (null: none).
    void start(world::Figure* actor = nullptr) {
        campaign::SceneActors actors{};
        // With the same figure in every slot, an event finds this actor whichever slot it refers
        // to.
        actors.fill(actor);
        // The 7 is handed back to the callback at the end, where a test can recognise it.
        campaign::startScene(scene_, actors, recordEnding, 7);
    }
    // The scene advances on every second frame.
    void passes(int n) {
        // Passes alternate between plain and named ones, beginning with a plain one, so passes 1,
        // 3 and 5 can run timed events and passes 2 and 4 cannot. Tests count their passes with
        // this in mind.
        for (int i = 0; i < 2 * n; ++i) campaign::tickScene(scene_);
    }
    // A unit with its own name, on the figure map at a tile.
    world::Unit& actor(int x, int y, const char* name = "", int16_t side = 0) {
        world::Unit& u = placeUnit(striker("AFOO"), x, y, side);
        // Copying at most one character less than the size leaves the last byte of the name
        // untouched for the terminator.
        std::strncpy(u.stats.name, name, sizeof u.stats.name - 1);
        stage_.map.insertFigureInRow(u.figure);
        return u;
    }
    uint16_t screenState() const { return ui::gameScreen().gameScreenState; }

    testsupport::FigureStage stage_;
    platform::ManualClock clock_{1000};
    testsupport::SoundRig rig_;
    view::GameView view_;
    view::GameView* savedView_ = nullptr;
    campaign::Scene scene_;
};

TEST_F(ScenePlayerTest, FirstEventsFireOnTheFirstPassAndNoEventRunsTwice) {
    world::Unit& u = actor(10, 10);
    add(0, campaign::kSceneScreenState1, "First Event");
    add(1, campaign::kSceneFaceDirection, "First Event", "", -1, 5);
    // Time 0 would be due at once, so it is the name alone that keeps this event from running.
    add(1, campaign::kSceneScreenState0, "Later", "", 0);
    start(u.figure);
    // State 2 differs from the 1 that the first event sets, so the frame on which the event runs
    // can be seen.
    ui::setGameScreenState(2);
    campaign::tickScene(scene_);
    EXPECT_EQ(screenState(), 2);  // the first frame does not advance the scene
    campaign::tickScene(scene_);
    EXPECT_EQ(screenState(), 1);
    EXPECT_EQ(u.figure->direction, 5);
    EXPECT_TRUE(scene_.events[0][0].done && scene_.events[1][0].done);
    // Running the event marks it as done but leaves this mark clear, so the two must not be taken
    // for one another.
    EXPECT_FALSE(scene_.events[1][0].fired);
    EXPECT_FALSE(scene_.events[1][1].done);  // its name is not the chain's
    // Both results are overwritten so that a second run in the six passes that follow would show
    // up.
    ui::setGameScreenState(2);
    u.figure->direction = 0;
    passes(6);
    EXPECT_EQ(screenState(), 2);
    EXPECT_EQ(u.figure->direction, 0);
    EXPECT_TRUE(campaign::scenePlaying());
    EXPECT_TRUE(ui::gameScreenServices().sceneRunning());
}

TEST_F(ScenePlayerTest, ASpeechStartsTheChainAndItsTimedEventsFireOnAPlainPass) {
    world::Unit& u = actor(10, 10);
    add(0, campaign::kSceneSpeak, "First Event", "Hello.wav");
    add(0, campaign::kSceneScreenState1, "Hello.wav", "", 1500);
    start(u.figure);
    // This second passes before the speech starts. The scene clock reads 0 afterwards, so it does
    // not count towards the 1500 ms of the next event.
    clock_.advance(1000);
    passes(1);  // plain: the speech plays and the clock starts again
    // The speech's file name becomes the name of the chain, and the events that carry this name
    // are the ones to run next.
    EXPECT_STREQ(campaign::sceneChainName(), "Hello.wav");
    EXPECT_GE(campaign::sceneWaitedVoice(), 0);
    EXPECT_EQ(scene_.clock, 0);
    clock_.advance(1499);
    passes(2);  // named, then plain at 1499 ms
    EXPECT_FALSE(scene_.events[0][1].done);
    // 1499 + 1 = 1500, exactly the event's time, which already counts as due on the next plain
    // pass.
    clock_.advance(1);
    passes(1);  // named: timed events wait for a plain pass
    EXPECT_FALSE(scene_.events[0][1].done);
    passes(1);
    EXPECT_TRUE(scene_.events[0][1].done);
    EXPECT_EQ(screenState(), 1);
}

TEST_F(ScenePlayerTest, TheEndOfTheSpeechFiresItsByNameEventsOnTheSecondPassAfter) {
    world::Unit& u = actor(10, 10);
    add(0, campaign::kSceneSpeak, "First Event", "Hello.wav");
    add(0, campaign::kSceneScreenState1, "Hello.wav");
    start(u.figure);
    passes(1);
    const int32_t voice = campaign::sceneWaitedVoice();
    ASSERT_GE(voice, 0);
    // The event has no time, so passing frames alone must not run it while the speech goes on.
    passes(4);
    EXPECT_FALSE(scene_.events[0][1].done);
    campaign::sceneSpeechEnded(voice + 1);  // another voice
    EXPECT_EQ(campaign::sceneWaitedVoice(), voice);
    // Takes the route of the running game, from the main loop's sound handler to the scene player,
    // where the call above went to the player directly.
    app::onSoundEnd(voice);  // the main loop's voice end
    EXPECT_EQ(campaign::sceneWaitedVoice(), campaign::kNoVoice);
    // The end of the speech moves its name from the chain to the triggered name. The events
    // themselves wait for the passes below.
    EXPECT_STREQ(campaign::sceneTriggeredName(), "Hello.wav");
    EXPECT_STREQ(campaign::sceneChainName(), "");
    // This is the sixth pass, a named one, and the event is still waiting; the seventh runs it.
    passes(1);
    EXPECT_FALSE(scene_.events[0][1].done);
    passes(1);
    EXPECT_TRUE(scene_.events[0][1].done);
}

// What the end's callback saw of the other chain events when it ran.
bool othersDoneAtEnd = false;
// The callback receives only a byte, so it finds the scene through this pointer, which the test
// sets before the start.
campaign::Scene* endingScene = nullptr;
void checkOthersAtEnd(uint8_t) {
    // The marks are read inside the callback because the order is what matters: after the skip all
    // of these events are done, whether the end came first or last.
    othersDoneAtEnd = endingScene->events[1][0].done && endingScene->events[1][1].done;
    endings.push_back(1);
}

TEST_F(ScenePlayerTest, SkippingStopsTheSpeechAndRunsTheChainWithTheEndLast) {
    world::Unit& u = actor(10, 10);
    add(0, campaign::kSceneSpeak, "First Event", "Hello.wav");
    // The end stands in the first list, ahead of the events in list 1, so running the lists in
    // plain order would end the scene too early. Its time of 9000 ms is never reached, as the
    // clock stands still: a skip does not wait for times.
    add(0, campaign::kSceneEnd, "Hello.wav", "", 9000);
    add(1, campaign::kSceneScreenState1, "Hello.wav", "", 9000);
    add(1, campaign::kSceneFaceDirection, "Hello.wav", "", -1, 3);
    // This name is not the speech's, so the skip must leave the event alone.
    add(1, campaign::kSceneScreenState0, "Other");
    campaign::SceneActors actors{};
    actors.fill(u.figure);
    endingScene = &scene_;
    othersDoneAtEnd = false;
    campaign::startScene(scene_, actors, checkOthersAtEnd);
    ui::gameScreenServices().sceneKey(kSpace);  // no speech yet: nothing
    EXPECT_FALSE(scene_.events[1][0].done);
    passes(1);
    const int32_t voice = campaign::sceneWaitedVoice();
    ASSERT_GE(voice, 0);
    // Forgets the calls made when the speech started, so the count below belongs to the skip.
    rig_.library.clearCalls();
    ui::gameScreenServices().sceneKey(kSpace);
    EXPECT_EQ(rig_.library.count("endSample"), 1u);
    EXPECT_TRUE(othersDoneAtEnd);
    EXPECT_EQ(endings.size(), 1u);
    EXPECT_EQ(u.figure->direction, 3);
    EXPECT_FALSE(scene_.events[1][2].done);
    EXPECT_TRUE(campaign::isSceneStopped());
    EXPECT_FALSE(ui::gameScreenServices().sceneRunning());
    // The chain's event set the state to 1, but the end comes after it and leaves 2.
    EXPECT_EQ(screenState(), 2);
    EXPECT_EQ(scene_.running, 0);
    campaign::endScene();  // a second end calls nobody
    EXPECT_EQ(endings.size(), 1u);
}

TEST_F(ScenePlayerTest, ASpeechThatDoesNotPlayRunsItsChainAtOnce) {
    // The third name is exactly 20 characters long and fills both the text field of the speech and
    // the name fields of its events, so the match has to work without a terminator.
    const char* const names[] = {
        "Missing.wav",
        "..\\Secret.wav",        // outside "Data"
        "AVeryLongSpeech1.wav",  // 20 characters: no terminator in the fields
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        scene_ = campaign::Scene{};
        world::Unit& u = actor(10, 10);
        add(0, campaign::kSceneSpeak, "First Event", name);
        // The end comes before the facing event in the list, yet the actor must still turn to 6:
        // here too the end runs last, and the 99999 ms of the other event are not waited for.
        add(0, campaign::kSceneEnd, name, "", -1);
        add(0, campaign::kSceneFaceDirection, name, "", 99999, 6);
        endings.clear();
        start(u.figure);
        passes(1);
        // A speech that was tried and failed leaves a value of its own, different from kNoVoice,
        // which means that no speech is being waited for.
        EXPECT_EQ(campaign::sceneWaitedVoice(), campaign::kFailedVoice);
        EXPECT_EQ(u.figure->direction, 6);
        EXPECT_EQ(endings, std::vector<uint8_t>{7});
        campaign::forgetScene();
    }
}

TEST_F(ScenePlayerTest, TheFrameStepTicksOnlyAPlayingScene) {
    add(0, campaign::kSceneScreenState1, "First Event");
    // No speech ever starts a chain of this name, so the scene goes on until the test ends it by
    // hand.
    add(0, campaign::kSceneEnd, "Chain", "", 0);
    app::runSceneStep();  // no scene: nothing
    start();
    app::runSceneStep();
    // Two steps are needed because the scene moves on every second frame only.
    app::runSceneStep();
    EXPECT_EQ(screenState(), 1);
    EXPECT_FALSE(campaign::sceneStepFlag());
    campaign::endScene();
    // A tick changes this toggle, so an unchanged value shows that the step after the end did not
    // reach the scene.
    const uint8_t toggle = scene_.toggle;
    app::runSceneStep();
    EXPECT_EQ(scene_.toggle, toggle);
}

TEST_F(ScenePlayerTest, FacingANamedObjectTakesOneOfEightDirections) {
    // Directions run clockwise from 0, towards smaller y, in eighths of a turn: 2 is towards
    // larger x, 4 towards larger y and 6 towards smaller x. Slope does not matter: an offset of
    // 2,-5 has both parts non-zero and is a full diagonal, direction 1.
    struct Case {
        int dx, dy, direction;
    } cases[] = {
        {0, -3, 0}, {2, -5, 1}, {4, 0, 2}, {1, 1, 3}, {0, 7, 4}, {-2, 3, 5}, {-1, 0, 6}, {-6, -6, 7},
        {0, 0, 6},  // the same tile: unchanged
    };
    world::Unit& u = actor(50, 50, "Hero");
    world::Building* keep = building(1);
    ASSERT_NE(keep, nullptr);
    std::strncpy(keep->stats.customName, "Keep", sizeof keep->stats.customName - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        keep->figure->tileX = static_cast<int16_t>(50 + c.dx);
        keep->figure->tileY = static_cast<int16_t>(50 + c.dy);
        // The tile was changed directly, so the figure is entered into the map's rows again to
        // match its new place.
        stage_.map.insertFigureInRow(keep->figure);
        u.figure->direction = 6;
        scene_ = campaign::Scene{};
        add(0, campaign::kSceneFaceNamed, "First Event", "Keep");
        // Runs in the same pass after the first event and finds no object of that name, so the
        // direction just set has to stay.
        add(0, campaign::kSceneFaceNamed, "First Event", "Nobody");
        start(u.figure);
        passes(1);
        EXPECT_EQ(u.figure->direction, c.direction);
    }
}

TEST_F(ScenePlayerTest, TheViewGlidesToANearActorInStepsOf30Ms) {
    // The test's view has no terrain, so it stays where it is and each glide starts from there.
    const int cx = view_.viewCentreX(), cy = view_.viewCentreY();
    // Each step takes 30 ms, so three steps make 90. One axis beyond 60 tiles is enough to give up
    // the glide, as 65,0 and 0,61 show, and then no time passes.
    struct Case {
        int dx, dy;
        uint32_t waited;  // ms of steps
    } cases[] = {
        {9, 4, 90},   // 3 steps
        {1, 0, 30},
        {0, 0, 0},    // there already
        {65, 0, 0},   // beyond 60 tiles: centred at once
        {0, 61, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        world::Unit& u = actor(cx + c.dx, cy + c.dy);
        view_.centreViewOn(cx, cy);
        scene_ = campaign::Scene{};
        add(0, campaign::kSceneGlide, "First Event");
        start(u.figure);
        const uint32_t before = clock_.milliseconds();
        passes(1);
        // The test does not advance the clock here: the glide waits on the clock itself, and the
        // whole of it happens within one pass.
        EXPECT_EQ(clock_.milliseconds() - before, c.waited);
        // The scroll target is the tile at the view's corner, so centring the actor means
        // subtracting half of the view's width and height from its tile.
        EXPECT_EQ(view_.scrollTargetX(), cx + c.dx - view_.viewWidthTiles() / 2);
        EXPECT_EQ(view_.scrollTargetY(), cy + c.dy - view_.viewHeightTiles() / 2);
    }
}

TEST_F(ScenePlayerTest, OrdersReachOnlyAUnitActorAndTilesOnTheMap) {
    world::Unit& u = actor(10, 10);
    actor(20, 10, "Foe", 1);
    // The map is 128 tiles wide, so x = 128 is the first column off it, and y = -1 is the row
    // before the first. These, and a name nobody has, must leave the order queue empty.
    struct Case {
        int32_t kind;
        const char* text;
        int32_t x, y;
        std::vector<int16_t> queue;
    } cases[] = {
        {campaign::kSceneMoveToTile, "", 30, 20, {world::kOrderMove}},
        {campaign::kSceneMoveToTile, "", kMapWidth, 20, {}},
        {campaign::kSceneMoveToTile, "", 30, -1, {}},
        {campaign::kSceneMoveToNamed, "Foe", 0, 0, {world::kOrderMove}},
        {campaign::kSceneMoveToNamed, "Nobody", 0, 0, {}},
        {campaign::kSceneActOnNamed, "Foe", 0, 0, {world::kOrderStrike}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.text << " " << c.x);
        // The same unit serves all cases, so an order from the case before would otherwise be
        // counted again.
        u.orders.clearRecordList();
        scene_ = campaign::Scene{};
        add(0, c.kind, "First Event", c.text, -1, c.x, c.y);
        start(u.figure);
        passes(1);
        EXPECT_EQ(testsupport::queueTypes(u), c.queue);
    }
    // A building actor takes no unit order.
    world::Building* b = building(0);
    scene_ = campaign::Scene{};
    add(0, campaign::kSceneMoveToTile, "First Event", "", -1, 30, 20);
    // Asks the building to face 2; its direction has to stay 0.
    add(0, campaign::kSceneFaceDirection, "First Event", "", -1, 2);
    start(b->figure);
    passes(1);
    EXPECT_EQ(b->figure->direction, 0);
}

TEST_F(ScenePlayerTest, SelectingAndDeselectingTheActor) {
    world::Unit& u = actor(10, 10);
    world::Unit& other = actor(12, 10);
    // Selecting the actor drops the other unit from the selection. Deselecting takes out the actor
    // alone in single player, but in the tutorial it empties the whole selection.
    struct Case {
        int32_t kind;
        int16_t mode;
        bool actorSelected, otherSelected;
    } cases[] = {
        {campaign::kSceneSelect, game::kSinglePlayer, true, false},
        {campaign::kSceneDeselect, game::kSinglePlayer, false, true},
        {campaign::kSceneDeselect, game::kTutorial, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        game::gameMode() = c.mode;
        registry().deselectAll();
        // Both units are selected at the start of each case, so the result shows what the event
        // did to either of them.
        registry().addToSelection(other);
        registry().addToSelection(u);
        scene_ = campaign::Scene{};
        add(0, c.kind, "First Event");
        start(u.figure);
        passes(1);
        EXPECT_EQ(u.isSelected(), c.actorSelected);
        EXPECT_EQ(other.isSelected(), c.otherSelected);
    }
}

// The dismissal's requests to the host, recorded.
class HostRequests : public testsupport::FakeUnitServices {
public:
    // Passes the request on to the base class, which files it in its sent list as a code with the
    // payload bytes.
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sendCommand(code, payload, length, true);
    }
};

TEST_F(ScenePlayerTest, TheActorOrANamedObjectIsSelectedAndDismissed) {
    HostRequests requests;
    world::setUnitServices(&requests);
    world::Unit& u = actor(10, 10);
    world::Unit& scout = actor(14, 10, "Scout");
    // The last column is the unit expected to be dismissed; null means that the name matches
    // nobody and no request may be sent.
    struct Case {
        int32_t kind;
        const char* text;
        world::Unit* dismissed;
    } cases[] = {
        {campaign::kSceneDismissActor, "", &u},
        {campaign::kSceneDismissNamed, "Scout", &scout},
        {campaign::kSceneDismissNamed, "Nobody", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        requests.sent.clear();
        registry().deselectAll();
        scene_ = campaign::Scene{};
        add(0, c.kind, "First Event", c.text);
        start(u.figure);
        passes(1);
        if (!c.dismissed) {
            EXPECT_TRUE(requests.sent.empty());
            continue;
        }
        // Nothing was selected before the scene started, so the dismissal itself selects the unit.
        EXPECT_TRUE(c.dismissed->isSelected());
        ASSERT_EQ(requests.sent.size(), 1u);
        EXPECT_EQ(requests.sent[0].first, 507);
        // The payload begins with the low 16 bits of the unit's id, low byte first: an id of
        // 0x0102 is sent as 02, then 01.
        EXPECT_EQ(requests.sent[0].second[0] | requests.sent[0].second[1] << 8, c.dismissed->id & 0xFFFF);
    }
    // Puts the fixture's services back before the local recorder goes out of scope.
    world::setUnitServices(&services);
}

TEST_F(ScenePlayerTest, ValuesOutOfRangeDoNothing) {
    world::Unit& u = actor(10, 10);
    // With a count of 31 or -1 the whole list is refused: its first event is a valid one and would
    // otherwise set the screen state to 1.
    struct Case {
        const char* what;
        int32_t count;
        int32_t kind;
        int32_t p1;
        bool withActor;
    } cases[] = {
        {"a count above 30", 31, campaign::kSceneScreenState1, 0, true},
        {"a negative count", -1, campaign::kSceneScreenState1, 0, true},
        {"kind 27", 1, 27, 0, true},
        {"kind -1", 1, -1, 0, true},
        {"a direction past 7", 1, campaign::kSceneFaceDirection, 8, true},
        {"a negative direction", 1, campaign::kSceneFaceDirection, -1, true},
        {"no actor to face", 1, campaign::kSceneFaceDirection, 1, false},
        {"no actor to speak", 1, campaign::kSceneSpeak, 0, false},
        {"no actor to centre on", 1, campaign::kSceneCentre, 0, false},
        {"no actor to glide to", 1, campaign::kSceneGlide, 0, false},
        {"no actor to select and speak", 1, campaign::kSceneSelectAndSpeak, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::setGameScreenState(2);
        u.figure->direction = 2;
        scene_ = campaign::Scene{};
        // Hello.wav can be played, so the two speech kinds are refused for the missing actor and
        // not for the sound.
        add(0, c.kind, "First Event", "Hello.wav", -1, c.p1);
        // Set after add(), which needs the true count to choose its slot.
        scene_.eventCounts[0] = c.count;
        start(c.withActor ? u.figure : nullptr);
        passes(1);
        EXPECT_EQ(screenState(), 2);
        EXPECT_EQ(u.figure->direction, 2);
        EXPECT_EQ(campaign::sceneWaitedVoice(), campaign::kNoVoice);
        // A refused speech starts no chain and leaves no voice, unlike a speech that is tried and
        // fails, which leaves kFailedVoice.
        EXPECT_STREQ(campaign::sceneChainName(), "");
    }
    // Lists past 5 and events past 30.
    start(u.figure);
    campaign::runSceneEvent(5, 0);
    campaign::runSceneEvent(-1, 0);
    campaign::runSceneEvent(0, 30);
    EXPECT_EQ(u.figure->direction, 2);
}

TEST_F(ScenePlayerTest, TheSceneClockCountsAcrossTheWrapOfTheMillisecondClock) {
    // The clock starts at 1000, so it now reads 4294966296, which is 1000 short of 2 to the power
    // of 32.
    clock_.advance(0xFFFFFFFFu - 1999u);  // 1000 ms before the wrap
    world::Unit& u = actor(10, 10);
    add(0, campaign::kSceneSpeak, "First Event", "Hello.wav");
    add(0, campaign::kSceneFaceDirection, "Hello.wav", "", 2500, 1);
    start(u.figure);
    passes(1);
    // The clock wraps after 1000 ms and then reads 1600, but the scene clock has to count the full
    // 2600, which makes the event at 2500 due.
    clock_.advance(2600);
    // The first of these passes is a named one; the timed event runs on the plain pass after it.
    passes(2);
    EXPECT_EQ(scene_.clock, 2600);
    EXPECT_EQ(u.figure->direction, 1);
}

// The trigger runtime while a scene plays.
class SceneTriggerTest : public testsupport::TriggerTest {
protected:
    void TearDown() override {
        // Lets go of the scene while it still exists, before the trigger fixture is taken down.
        campaign::forgetScene();
        TriggerTest::TearDown();
    }
    campaign::Scene scene_;
};

TEST_F(SceneTriggerTest, TheTriggerPassAndAVictoryWaitWhileASceneRuns) {
    // Takes index 0, so the timed trigger is number 1 and the key trigger number 2 in the checks
    // below.
    add(0);
    campaign::Trigger& timed = add(0);
    timed.time = 1;
    timed.maximum = 1;
    addAction(timed, 0, campaign::kActionSetSwitch, 0, 0, "");
    // The 10 is the key that fireKeyTrigger() is called with further down.
    campaign::Trigger& key = add(32, 0, 10);
    key.maximum = 1;
    addAction(key, 0, campaign::kActionVictory);
    campaign::TriggerRuntime& runtime = start();
    // The scene has no events, actors or callback; that it is running is enough to hold the
    // triggers back.
    campaign::startScene(scene_, {}, nullptr);
    // The timed trigger is due at 1, so without the scene it would fire in these passes.
    passAt(1);
    passAt(2);
    campaign::fireKeyTrigger(runtime, 10);
    EXPECT_EQ(trigger(1).firedCount, 0);
    EXPECT_EQ(trigger(2).firedCount, 0);
    EXPECT_EQ(runtime.switches & 1u, 0u) << "the timed trigger's switch action ran";
    campaign::endScene();
    // The trigger's time passed during the scene, but it was only held back: the first pass after
    // the end fires it.
    passAt(3);
    campaign::fireKeyTrigger(runtime, 10);
    EXPECT_EQ(trigger(1).firedCount, 1);
    EXPECT_EQ(trigger(2).firedCount, 1);
}

TEST_F(SceneTriggerTest, ASceneEventSetsOrClearsATriggerSwitch) {
    // Switch n is bit n: 3 gives 0x8, and clearing it turns 0xFFFF into 0xFFF7. A non-zero value
    // such as 7 counts as on. Index -1 with 0 clears the whole word, while 16 and -2 name no
    // switch and change nothing.
    struct Case {
        int32_t index, on;
        uint16_t before, after;
    } cases[] = {
        {3, 1, 0, 0x8},
        {3, 0, 0xFFFF, 0xFFF7},
        {15, 7, 0, 0x8000},
        {-1, 0, 0x1234, 0},
        {16, 1, 0, 0},   // no such switch
        {-2, 1, 0, 0},
    };
    campaign::TriggerRuntime& runtime = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        runtime.switches = c.before;
        scene_ = campaign::Scene{};
        SceneEvent& e = scene_.events[0][0];
        e.enabled = 1;
        e.kind = campaign::kSceneSwitch;
        // A scene begins with the chain of this name, so the event runs on the first pass, which
        // the two ticks below make up.
        std::strcpy(e.name, "First Event");
        e.parameter1 = c.index;
        e.parameter2 = c.on;
        scene_.eventCounts[0] = 1;
        scene_.listActive[0] = 1;
        campaign::startScene(scene_, {}, nullptr);
        campaign::tickScene(scene_);
        campaign::tickScene(scene_);
        EXPECT_EQ(runtime.switches, c.after);
    }
    // Without a runtime nothing happens.
    campaign::freeTriggerRuntime();
    // The event ran in the last case, so its mark is cleared to let it run again.
    scene_.events[0][0].done = 0;
    campaign::startScene(scene_, {}, nullptr);
    campaign::runSceneEvent(0, 0);
    // The event counts as done even though there was no runtime whose switch it could set.
    EXPECT_TRUE(scene_.events[0][0].done);
}

}  // namespace
