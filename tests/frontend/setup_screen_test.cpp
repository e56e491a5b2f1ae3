// The setup screen over a room whose messages are recorded: the captions of every option value,
// the host's option menus and what each choice sends (the victory condition's keep-and-restore
// steps above all), the game speed's cycle, the chat line, a guest's and a one-player room's
// limits, the display-mode notice and the tick's launch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/game_text.h"
#include "core/system_info.h"
#include "frontend/setup_room_launch.h"
#include "frontend/setup_screen.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/room_screen_parts.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_recorder.h"
#include "setup_room_fixture.h"
#include "ui/help_fixture.h"

namespace {

using namespace frontend;
using roomtest::RoomNetwork;

using Sent = std::pair<uint16_t, uint16_t>;  // a 3006's index and value

// The fixture drives the screen as a player would: a test opens it for one machine of a
// RoomNetwork, raises interface events, then reads control texts and states from the manager and
// decodes the recorded messages. The screen under test, the installed room, the launch hooks and
// the game globals are process-wide state, so SetUp and TearDown must leave them as the next test
// expects.
class SetupScreen : public uitest::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        // Only the two notices that the tests compare against chat lines are supplied: 759 follows
        // a random map change and 760 a change of the other options. A test that expects another
        // numbered game text has to add it here.
        const std::string texts = "761\n[0759] Map changed\n[0760] Options changed\n";
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs;
        // previousScreens_ is null by default, so it has a defined value to put back even then.
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        previousScreens_ = installRoomScreens(&screens);
        // Starts each test from the default set of display modes, since the display-mode test
        // switches one of them off in this global.
        core::supportedModes() = {};
    }
    void TearDown() override {
        // A launch opens the loading screen and holds incoming commands until a world is loaded.
        closeLoadingScreen();
        // Without this the commands held by a launch would stay queued in the global recorder and
        // reach the next test.
        net::commandRecorder().clearHeldCommands();
        net::stopCommandRecording();
        // The launch test installs a hook that captures a local vector by reference. That vector
        // is gone once the test body returns, so the hooks must be replaced before anything can
        // call them again.
        roomLaunchHooks() = RoomLaunchHooks{};
        game::resetGameSetup();
        game::launchRequested() = 0;
        game::gameMode() = game::kSinglePlayer;
        screens.closeSetupScreens();
        // Runs after the screens are closed, so the closing still happens with this fixture's
        // object installed. The object itself dies with the fixture and must not stay registered.
        installRoomScreens(previousScreens_);
        installSetupRoom(nullptr);
        core::freeGameText();
        HelpFixture::TearDown();
    }

    // The screen opened and filled for one machine of the network, whose room it then shows.
    SetupRoom& open(RoomNetwork& network, int machine) {
        // The room belongs to the network, normally a local of the test, so the returned reference
        // is valid only as long as that network lives. The room is installed before the screen
        // opens, and the messages are cleared last so that whatever opening sends is not counted
        // by a test.
        SetupRoom& room = network.room(machine);
        installSetupRoom(&room);
        screens.openSetupScreen();
        setUpSetupScreen(room);
        network.sent.clear();
        return room;
    }
    ui::ControlInstance* control(int screen, int id, int index = 0) { return manager.findControl(screen, id, index); }
    // A control that is not found gives "(none)" instead of a null dereference, so a wrong id
    // shows up as a readable mismatch.
    std::string text(int screen, int id, int index = 0) {
        ui::ControlInstance* c = control(screen, id, index);
        return c ? c->text : "(none)";
    }
    // Raises one event at the handler that owns the control. The pointer position is fixed at 600,
    // 300, so a test that depends on the position must build its own event.
    static void send(int kind, int id, int index = 0, int value = 0, int flags = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = id;
        e.index = index;
        e.value = value;
        e.flags = flags;
        e.x = 600;
        e.y = 300;
        // The random map buttons have their own handler. The test is a range check, so it holds
        // only while the ids from kMapSizeButton to kResourceLevelButton are contiguous and no
        // setup screen control falls between them.
        if (id >= kMapSizeButton && id <= kResourceLevelButton) randomMapOptionsEvent(e);
        else setupScreenEvent(e);
    }
    static void click(int id, int index = 0) { send(ui::kEventClick, id, index); }
    bool menuOpen() const { return manager.isScreenOpen(ui::kPopupMenuScreen); }
    // Returns the lines of the popup menu in order, or an empty list when no menu is open. The
    // open check matters besides the null check, because the list control may be found although
    // its screen is closed.
    std::vector<std::string> menu() {
        std::vector<std::string> lines;
        ui::ControlInstance* list = control(ui::kPopupMenuScreen, ui::kPopupMenuList);
        if (!list || !menuOpen()) return lines;
        for (int i = 0; i < list->lineCount; ++i) lines.push_back(list->line(i));
        return lines;
    }
    // Picks by position in the open menu, not by option value; the two differ where a menu leaves
    // lines out. The assertion leaves only this function, so the calling test goes on after a
    // failed pick.
    void pick(int line) {
        ui::ControlInstance* list = control(ui::kPopupMenuScreen, ui::kPopupMenuList);
        ASSERT_TRUE(list && menuOpen());
        // The chosen line is stored in the list control because the event below carries only its
        // kind and control. It has to be set before the event is raised.
        list->value = line;
        ui::InterfaceEvent e;
        e.kind = ui::kEventListPick;
        e.control = ui::kPopupMenuList;
        manager.onPopupMenuEvent(e);
    }
    // The option changes sent since the last clear, in order.
    static std::vector<Sent> optionChanges(const RoomNetwork& network) {
        // Keeps the sending order, which the victory condition tests compare exactly. Messages
        // with another code, and those that fail to decode, are skipped, so an expected change
        // that was badly encoded appears as missing.
        std::vector<Sent> out;
        for (const roomtest::SentMessage& m : network.sent) {
            OptionChange change;
            if (m.code == kOptionChangeCode && change.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size())))
                out.emplace_back(change.index, change.value);
        }
        return out;
    }
    static std::vector<std::string> chatTexts(const RoomNetwork& network) {
        // Works like optionChanges but for chat messages, which include the notices the host sends
        // after an option change as well as typed lines.
        std::vector<std::string> out;
        for (const roomtest::SentMessage& m : network.sent) {
            RoomChatLine line;
            if (m.code == kChatCode && line.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size())))
                out.emplace_back(line.text);
        }
        return out;
    }
    static OptionSwitches lastSwitches(const RoomNetwork& network) {
        // Each switch message is decoded over the one before, so the last one wins. With no such
        // message the result is a default OptionSwitches, which a test can't tell from a message
        // that carried the same values.
        OptionSwitches switches;
        for (const roomtest::SentMessage& m : network.sent) {
            if (m.code == kOptionSwitchesCode) switches.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size()));
        }
        return switches;
    }
    // The host opens the menu of an option line and picks a line; the room takes what was sent.
    void choose(RoomNetwork& network, int optionLine, int menuLine) {
        click(kRoomOptionButtons, optionLine);
        pick(menuLine);
        // Delivers the recorded messages, so that room.options can be checked afterwards. Tests
        // that look only at what was sent click and pick without this step.
        network.pump();
    }

    SetupRoomScreens screens;

private:
    // What was installed before SetUp, put back by TearDown.
    RoomScreens* previousScreens_ = nullptr;
};

// Writes each value straight into the room, refreshes the screen and compares the caption, so
// neither menus nor messages are involved.
TEST_F(SetupScreen, EveryOptionValueShowsItsCaption) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything and work
        // only on the room they are given.
        void (*set)(SetupRoom&);
        int screen, control, index;
        const char* caption;
    };
    // For the random map options the value one past the last real one means random: 4 for the map
    // size, 10 for the terrain, 5 for temples and critters, 3 for resources. Temples also have
    // special wording for 0 and 1, while 3 is put into the text as a number.
    const Case cases[] = {
        {"victory 2", [](SetupRoom& r) { r.options.victoryCondition = 2; }, kSetupScreen, kOptionValueLines, 0, "Capture the flag"},
        {"victory 12", [](SetupRoom& r) { r.options.victoryCondition = 12; }, kSetupScreen, kOptionValueLines, 0, "Hunt"},
        {"build 0", [](SetupRoom& r) { r.options.buildLevel = 0; }, kSetupScreen, kOptionValueLines, 1, "Build level: any"},
        {"build 3", [](SetupRoom& r) { r.options.buildLevel = 3; }, kSetupScreen, kOptionValueLines, 1, "Build level 3"},
        {"hidden on", [](SetupRoom& r) { r.options.hiddenMap = 1; }, kSetupScreen, kOptionValueLines, 2, "Hidden map: on"},
        {"hidden off", [](SetupRoom& r) { r.options.hiddenMap = 0; }, kSetupScreen, kOptionValueLines, 2, "Hidden map: off"},
        {"fog 0", [](SetupRoom& r) { r.options.fogOfWar = 0; }, kSetupScreen, kOptionValueLines, 3, "Fog of war: off"},
        {"fog 1", [](SetupRoom& r) { r.options.fogOfWar = 1; }, kSetupScreen, kOptionValueLines, 3, "Fog of war: on"},
        {"fog 2", [](SetupRoom& r) { r.options.fogOfWar = 2; }, kSetupScreen, kOptionValueLines, 3, "Fog of war: full"},
        {"handicap on", [](SetupRoom& r) { r.options.handicapping = 1; }, kSetupScreen, kOptionValueLines, 4, "Handicapping: on"},
        {"quests off", [](SetupRoom& r) { r.options.quests = 0; }, kSetupScreen, kOptionValueLines, 5, "Quests: off"},
        {"army points", [](SetupRoom& r) { r.options.armyPoints = 35; }, kSetupScreen, kArmyPointsText, 0, "35"},
        {"speed 4", [](SetupRoom& r) { r.gameSpeed = 4; }, kSetupScreen, kGameSpeedButton, 0, "Speed: fastest"},
        {"map size 1", [](SetupRoom& r) { r.randomMap.mapSize = 1; }, kRandomMapOptionsScreen, 225, 0, "Medium map"},
        {"map size random", [](SetupRoom& r) { r.randomMap.mapSize = 4; }, kRandomMapOptionsScreen, 225, 0, "Random"},
        {"terrain 7", [](SetupRoom& r) { r.randomMap.terrainType = 7; }, kRandomMapOptionsScreen, 226, 0, "Islands"},
        {"terrain 9", [](SetupRoom& r) { r.randomMap.terrainType = 9; }, kRandomMapOptionsScreen, 226, 0, "Coast"},
        {"terrain random", [](SetupRoom& r) { r.randomMap.terrainType = 10; }, kRandomMapOptionsScreen, 226, 0, "Random"},
        {"temples 0", [](SetupRoom& r) { r.randomMap.temples = 0; }, kRandomMapOptionsScreen, 227, 0, "Temples: none"},
        {"temples 1", [](SetupRoom& r) { r.randomMap.temples = 1; }, kRandomMapOptionsScreen, 227, 0, "One temple"},
        {"temples 3", [](SetupRoom& r) { r.randomMap.temples = 3; }, kRandomMapOptionsScreen, 227, 0, "3 temples"},
        {"temples random", [](SetupRoom& r) { r.randomMap.temples = 5; }, kRandomMapOptionsScreen, 227, 0, "Random"},
        {"critters 4", [](SetupRoom& r) { r.randomMap.critterLevel = 4; }, kRandomMapOptionsScreen, 228, 0, "Swarming creatures"},
        {"critters random", [](SetupRoom& r) { r.randomMap.critterLevel = 5; }, kRandomMapOptionsScreen, 228, 0, "Random"},
        {"resources 2", [](SetupRoom& r) { r.randomMap.resourceLevel = 2; }, kRandomMapOptionsScreen, 229, 0, "Rich resources"},
        {"resources random", [](SetupRoom& r) { r.randomMap.resourceLevel = 3; }, kRandomMapOptionsScreen, 229, 0, "Random"},
    };
    RoomNetwork network(1);
    SetupRoom& room = open(network, 0);
    // One room serves all cases, so earlier values stay set: from the second case on the victory
    // condition is 12. A new case must not count on defaults.
    for (const Case& c : cases) {
        c.set(room);
        refreshRoomOptions(room);
        EXPECT_EQ(text(c.screen, c.control, c.index), c.caption) << c.what;
    }
    // Conditions 7 and 11 take the build level and the army points off the screen.
    for (const int16_t victory : {7, 11}) {
        room.options.victoryCondition = victory;
        refreshRoomOptions(room);
        // State -1 is a control taken off the screen, unlike 3, which further down stands for a
        // disabled one, and 0 for one that can be used.
        EXPECT_EQ(control(kSetupScreen, kRoomOptionButtons, kBuildLevelLine)->state, -1) << victory;
        EXPECT_EQ(control(kSetupScreen, kArmyPointsSlider)->state, -1) << victory;
    }
    // A lock byte of the scenario disables its button only.
    room.options.victoryCondition = 0;
    // The condition goes back to 0 first, so the states checked below come from the lock byte and
    // not from condition 11 of the loop above.
    room.options.questsLocked = 1;
    refreshRoomOptions(room);
    EXPECT_EQ(control(kSetupScreen, kRoomOptionButtons, kQuestsLine)->state, 3);
    EXPECT_EQ(control(kSetupScreen, kRoomOptionButtons, kFogOfWarLine)->state, 0);
}

TEST_F(SetupScreen, TheVictoryMenuFollowsTheNoHeroesSwitchAndTheKindOfRoom) {
    const std::vector<std::string> first = {"Destroy all enemies", "Kill the enemy heroes", "Capture the flag"};
    const std::vector<std::string> later = {"King of the hill", "Hold the temples", "Slay the champion", "Gather gold",
                                            "Last town standing", "Survive", "Team battle", "Army points battle"};
    struct Case {
        bool noHeroes, singlePlayer;
        int line;      // picked
        int16_t value;  // the condition it stands for
    };
    for (const Case& c : {Case{false, false, 3, 3}, Case{true, false, 3, 4}, Case{true, false, 11, 12},
                          Case{false, true, 11, 11}, Case{true, true, 6, 7}}) {
        SCOPED_TRACE(testing::Message() << c.noHeroes << c.singlePlayer << " line " << c.line);
        RoomNetwork network(1, c.singlePlayer);
        SetupRoom& room = open(network, 0);
        // Set before the click, because the menu is built from the room's switches when it opens.
        room.options.optionSwitch[game::kNoHeroesSwitch] = c.noHeroes;
        click(kRoomOptionButtons, kVictoryLine);
        std::vector<std::string> expected = first;
        if (!c.noHeroes) expected.push_back("Hero duel");
        expected.insert(expected.end(), later.begin(), later.end());
        if (!c.singlePlayer) expected.push_back("Hunt");
        EXPECT_EQ(menu(), expected);
        pick(c.line);
        // Stops the test here if nothing was sent, since back() on an empty vector is undefined.
        ASSERT_FALSE(optionChanges(network).empty());
        // Only the last change is compared, because a condition may send other options first:
        // picking 7 can send a build level ahead of it.
        EXPECT_EQ(optionChanges(network).back(), Sent(4, c.value));
        // Only a network room tells the others with the option notice.
        EXPECT_EQ(chatTexts(network), c.singlePlayer ? std::vector<std::string>{} : std::vector<std::string>{"Options changed"});
        // Closes the screens while this pass's network and room still exist; the next pass opens
        // them for a new room.
        screens.closeSetupScreens();
    }
}

// Follows the messages and the room through chains of conditions. In the pairs below, index 4 is
// the victory condition, 7 the army points and 8 the build level.
TEST_F(SetupScreen, AVictoryConditionKeepsWhatItChangesAndTheNextOneBringsItBack) {
    struct Step {
        // The expected values are those of the room after the step's messages were delivered, not
        // of the moment of the pick.
        int line;  // of the victory menu (switch 6 off: line = condition)
        std::vector<Sent> sent;
        int16_t buildLevel, armyPoints;
        uint8_t armyLocked;
    };
    struct Case {
        const char* what;
        int16_t buildLevel, armyPoints;
        std::vector<Step> steps;
    };
    // From build level 3 and 30 points, condition 11 sends 50 points, level 0 and then itself;
    // leaving it sends level 3 and 30 points before the new condition. From level 0, condition 7
    // raises the level to 5. Going on to 1 first restores 0 and then raises it to 1, so two level
    // changes are sent, and condition 2 brings back 0, not 5 or 1. The condition itself comes last
    // each time.
    const Case cases[] = {
        {"11 then 0", 3, 30,
         {{11, {{7, 50}, {8, 0}, {4, 11}}, 0, 50, 1}, {0, {{8, 3}, {7, 30}, {4, 0}}, 3, 30, 0}}},
        {"11 then 12", 2, 20,
         {{11, {{7, 50}, {8, 0}, {4, 11}}, 0, 50, 1}, {12, {{8, 2}, {7, 20}, {4, 12}}, 2, 20, 0}}},
        {"7 then 1 from build level 0", 0, 10,
         {{7, {{8, 5}, {4, 7}}, 5, 10, 0}, {1, {{8, 0}, {8, 1}, {4, 1}}, 1, 10, 0}, {2, {{8, 0}, {4, 2}}, 0, 10, 0}}},
        {"4 keeps a build level above 0", 4, 10, {{4, {{4, 4}}, 4, 10, 0}}},
        {"the same condition again sends nothing", 2, 10, {{0, {}, 2, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomNetwork network(1);
        SetupRoom& room = open(network, 0);
        // The starting values are written directly, with no message, so the first pick is what has
        // to keep them.
        room.options.buildLevel = c.buildLevel;
        room.options.armyPoints = c.armyPoints;
        for (const Step& step : c.steps) {
            // Each step is compared with its own messages only, while the room carries its state
            // on to the next step.
            network.sent.clear();
            choose(network, kVictoryLine, step.line);
            EXPECT_EQ(optionChanges(network), step.sent) << "line " << step.line;
            EXPECT_EQ(room.options.buildLevel, step.buildLevel) << "line " << step.line;
            EXPECT_EQ(room.options.armyPoints, step.armyPoints) << "line " << step.line;
            EXPECT_EQ(room.options.armyPointsLocked, step.armyLocked) << "line " << step.line;
        }
        screens.closeSetupScreens();
    }
}

// The switch message carries the whole set, both the on and the locked bytes. So the test checks
// the two switches that condition 10 forces as well as others that it must pass on untouched.
TEST_F(SetupScreen, VictoryConditionTenLocksSwitchesTwoAndSixUntilLeft) {
    RoomNetwork network(1);
    SetupRoom& room = open(network, 0);
    // Switch 2 starts on so that there is a value to restore; switch 6 starts off and must come
    // back off. Switch 4 and the lock of switch 5 are there to show that unrelated entries
    // survive.
    room.options.optionSwitch[2] = 1;
    room.options.optionSwitch[4] = 1;
    room.options.optionSwitchLocked[5] = 1;
    choose(network, kVictoryLine, 10);
    const OptionSwitches locked = lastSwitches(network);
    EXPECT_EQ(locked.on[2], 0);
    EXPECT_EQ(locked.on[6], 0);
    EXPECT_EQ(locked.locked[2], 1);
    EXPECT_EQ(locked.locked[6], 1);
    EXPECT_EQ(locked.on[4], 1);  // the others as they were
    EXPECT_EQ(locked.locked[5], 1);
    EXPECT_EQ(room.options.optionSwitchLocked[2], 1);

    // Without clearing, a missing second message would go unnoticed, because lastSwitches would
    // return the one sent for condition 10.
    network.sent.clear();
    choose(network, kVictoryLine, 9);
    const OptionSwitches restored = lastSwitches(network);
    EXPECT_EQ(restored.on[2], 1);
    EXPECT_EQ(restored.locked[2], 0);
    EXPECT_EQ(restored.on[6], 0);
    EXPECT_EQ(restored.locked[6], 0);
    EXPECT_EQ(room.options.optionSwitch[2], 1);
    // Condition 9 changes nothing else.
    EXPECT_EQ(optionChanges(network), (std::vector<Sent>{{4, 9}}));
}

// Each option has its own index in the change message, unrelated to its line on the screen: the
// build level sends 8, hidden map 0, fog of war 1, handicapping 2 and quests 3.
TEST_F(SetupScreen, OptionMenusSendTheirIndexAndValue) {
    struct Case {
        int line, menuLine;
        int16_t victory;
        std::vector<std::string> lines;
        Sent sent;
    };
    const Case cases[] = {
        {kBuildLevelLine, 0, 0, {"Build level: any", "Build level 1", "Build level 2", "Build level 3", "Build level 4", "Build level 5"}, {8, 0}},
        {kBuildLevelLine, 0, 4, {"Build level 1", "Build level 2", "Build level 3", "Build level 4", "Build level 5"}, {8, 1}},
        {kHiddenMapLine, 1, 0, {"Hidden map: off", "Hidden map: on"}, {0, 1}},
        {kFogOfWarLine, 2, 0, {"Fog of war: off", "Fog of war: on", "Fog of war: full"}, {1, 2}},
        {kHandicappingLine, 1, 0, {"Handicapping: off", "Handicapping: on"}, {2, 1}},
        {kQuestsLine, 0, 0, {"Quests: off", "Quests: on"}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.line << " victory " << c.victory);
        RoomNetwork network(1);
        SetupRoom& room = open(network, 0);
        // Only the room is changed, with no refresh of the screen, so the menu has to read the
        // condition at the moment it opens.
        room.options.victoryCondition = c.victory;
        click(kRoomOptionButtons, c.line);
        EXPECT_EQ(menu(), c.lines);
        pick(c.menuLine);
        EXPECT_EQ(optionChanges(network), std::vector<Sent>{c.sent});
        EXPECT_EQ(chatTexts(network), std::vector<std::string>{"Options changed"});
        screens.closeSetupScreens();
    }
}

TEST_F(SetupScreen, RandomMapMenusEndWithTheRandomLine) {
    struct Case {
        int button;
        size_t lines;
        std::string third;
        int picked;
        Sent sent;
    };
    // The message index does not follow the button order throughout: buttons 225 to 228 send 10 to
    // 13, but 229 sends 9.
    const Case cases[] = {{225, 5, "Large map", 4, {10, 4}}, {226, 11, "Desert", 9, {11, 9}},
                          {227, 6, "2 temples", 4, {12, 4}}, {228, 6, "Some creatures", 0, {13, 0}},
                          {229, 4, "Rich resources", 3, {9, 3}}};
    RoomNetwork network(1);
    open(network, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        network.sent.clear();
        click(c.button);
        const std::vector<std::string> lines = menu();
        // Fatal on a mismatch, because the checks after it read the third and the last line
        // without testing for an empty menu.
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[2], c.third);
        EXPECT_EQ(lines.back(), "Random");
        pick(c.picked);
        EXPECT_EQ(optionChanges(network), std::vector<Sent>{c.sent});
        EXPECT_EQ(chatTexts(network), std::vector<std::string>{"Map changed"});
    }
}

// Six clicks from speed 2 pass the wrap from 4 to 0 and come round to 3 again, which shows that
// the range is 0 to 4.
TEST_F(SetupScreen, GameSpeedCyclesThroughFiveSpeeds) {
    RoomNetwork network(1);
    SetupRoom& room = open(network, 0);
    room.gameSpeed = 2;
    std::vector<uint16_t> seen;
    for (int i = 0; i < 6; ++i) {
        network.sent.clear();
        click(kGameSpeedButton);
        // The change has to be delivered before the next click, since the room's own speed is read
        // back here and is the value that the cycle goes on from.
        network.pump();
        ASSERT_EQ(optionChanges(network).size(), 1u);
        EXPECT_EQ(optionChanges(network)[0].first, 14);
        seen.push_back(room.gameSpeed);
        EXPECT_EQ(text(kSetupScreen, kGameSpeedButton), std::string(roomText(212, room.gameSpeed)));
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{3, 4, 0, 1, 2, 3}));
}

// Machine 1 is a guest, so the same clicks that open menus or send changes for the host must leave
// no menu and no message behind.
TEST_F(SetupScreen, AGuestGetsNoMenusAndItsSliderGoesBack) {
    RoomNetwork network(2);
    SetupRoom& guest = open(network, 1);
    guest.options.armyPoints = 12;
    for (const int line : {kVictoryLine, kBuildLevelLine, kQuestsLine}) {
        click(kRoomOptionButtons, line);
        EXPECT_FALSE(menuOpen()) << line;
    }
    click(kMapSizeButton);
    click(kGameSpeedButton);
    EXPECT_FALSE(menuOpen());
    // The cover over the chat belongs to the one-player room; a guest of a network room can still
    // chat.
    EXPECT_FALSE(manager.isScreenOpen(kChatCover));
    // Moving the slider and telling the screen are separate steps. The control stands at 40 until
    // the event makes the handler put back the room's 12.
    manager.setSliderValue(kSetupScreen, kArmyPointsSlider, 0, 40);
    send(ui::kEventSliderChanged, kArmyPointsSlider);
    EXPECT_EQ(control(kSetupScreen, kArmyPointsSlider)->value, 12);
    EXPECT_TRUE(network.sent.empty());
}

// The text beside the slider is checked without delivering any message, so the host sees 40 at
// once. With the preset on, even a wheel turn over the slider must send nothing.
TEST_F(SetupScreen, TheHostsSliderSendsTheArmyPointsUnlessThePresetIsOn) {
    RoomNetwork network(1);
    SetupRoom& room = open(network, 0);
    manager.setSliderValue(kSetupScreen, kArmyPointsSlider, 0, 40);
    send(ui::kEventSliderChanged, kArmyPointsSlider);
    EXPECT_EQ(optionChanges(network), (std::vector<Sent>{{7, 40}}));
    EXPECT_EQ(text(kSetupScreen, kArmyPointsText), "40");
    network.sent.clear();
    room.advanced.iAmTheGreatest = 1;
    send(ui::kEventWheelUp, kArmyPointsSlider);
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(SetupScreen, EnterSendsTheNamedChatLineCutToItsField) {
    struct Case {
        std::string typed, sent;  // "" sent: nothing
    };
    const std::string longText(150, 'x');
    // The name and its separator take 9 characters, so 150 typed characters are cut to 90: 9 + 90
    // = 99, which leaves byte 99 for the terminating zero. An empty field sends nothing, not a
    // bare name.
    const Case cases[] = {{"hello", "Aldric - hello"}, {"", ""}, {longText, "Aldric - " + longText.substr(0, 90)}};
    RoomNetwork network(2);
    SetupRoom& room = open(network, 0);
    std::strncpy(room.localName, "Aldric", sizeof room.localName - 1);
    // An interface file whose chat field takes lines longer than a chat message holds.
    control(kSetupScreen, kChatField)->def->maxLength = 255;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        network.sent.clear();
        manager.setEditFieldText(kSetupScreen, kChatField, 0, c.typed.c_str());
        // The event's value is the key; 13 is Enter.
        send(ui::kEventEditKey, kChatField, 0, 'a');  // any other key sends nothing
        EXPECT_TRUE(network.sent.empty());
        send(ui::kEventEditKey, kChatField, 0, 13);
        EXPECT_EQ(chatTexts(network), c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        for (const roomtest::SentMessage& m : network.sent) EXPECT_EQ(m.payload[99], 0);  // always terminated
        // Enter empties the field, and the next case relies on nothing else being left in it.
        EXPECT_STREQ(manager.editFieldText(kSetupScreen, kChatField, 0), "");
    }
}

TEST_F(SetupScreen, AOnePlayerRoomCoversTheChatAndSendsNoLine) {
    RoomNetwork network(1, true);
    open(network, 0);
    EXPECT_TRUE(manager.isScreenOpen(kChatCover));
    EXPECT_EQ(control(kSetupScreen, kChatField)->state, -1);
    // Handicapping has neither a button nor a menu.
    EXPECT_EQ(control(kSetupScreen, kRoomOptionButtons, kHandicappingLine)->state, -1);
    click(kRoomOptionButtons, kHandicappingLine);
    EXPECT_FALSE(menuOpen());
    // The text is put into the field although the field is off the screen, so that Enter would
    // have something to send if the handler did not refuse it.
    manager.setEditFieldText(kSetupScreen, kChatField, 0, "hello");
    send(ui::kEventEditKey, kChatField, 0, 13);
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(SetupScreen, AWiderDisplayModeShowsTheNoticeUntilItIsClosed) {
    RoomNetwork network(1);
    // The room opens with the program's display width.
    roomDisplayWidthSetting() = 1280;
    SetupRoom& room = open(network, 0);
    // The room took the width when it was opened, so the global can go back to 800 here, and later
    // tests don't inherit 1280.
    roomDisplayWidthSetting() = 800;
    EXPECT_EQ(room.displayMode, 2);
    EXPECT_EQ(text(kSetupScreen, kDisplayModeButton), "1280 x 1024");
    // The supported modes are indexed one higher than the room's display mode: entry 3 is the 1280
    // mode, which the room counts as 2.
    core::supportedModes().mode[3] = false;  // no 1280
    click(kDisplayModeButton);
    EXPECT_EQ(menu(), (std::vector<std::string>{"800 x 600", "1024 x 768", "1600 x 1200"}));
    pick(2);
    EXPECT_EQ(room.displayMode, 3);
    EXPECT_EQ(room.displayWidth(), 1600);
    EXPECT_EQ(text(kSetupScreen, kDisplayModeButton), "1600 x 1200");
    EXPECT_TRUE(manager.isScreenOpen(kDisplayModeNotice));
    // Idle is 0 while the notice stands and 1 again once it is closed; the ignored click below
    // shows the effect on input.
    EXPECT_EQ(room.idle, 0);
    click(kRoomOptionButtons, kVictoryLine);  // no input while the notice stands
    EXPECT_FALSE(menuOpen());
    // Built by hand because the notice has its own handler, which the send helper doesn't reach.
    ui::InterfaceEvent close;
    close.kind = ui::kEventClick;
    close.control = kNoticeCloseButton;
    displayModeNoticeEvent(close);
    EXPECT_FALSE(manager.isScreenOpen(kDisplayModeNotice));
    EXPECT_EQ(room.idle, 1);
    // 800 needs no notice; the display mode is this machine's own and is not sent.
    click(kDisplayModeButton);
    pick(0);
    EXPECT_FALSE(manager.isScreenOpen(kDisplayModeNotice));
    EXPECT_TRUE(network.sent.empty());
}

// Help comes from two kinds of event: a highlight change names a control, with -1 for none, while
// a tick is judged by the pointer's position. The cases share one screen, so a case that expects
// an empty box also proves that the help before it was removed.
TEST_F(SetupScreen, HoversAndZonesShowTheirHelpAndLeavingPutsTheBoxBack) {
    RoomNetwork network(2);
    SetupRoom& room = open(network, 0);
    // The build level's help starts with its current caption, so a value other than the default is
    // needed to see that it is looked up.
    room.options.buildLevel = 3;
    struct Case {
        int kind, control, index, x, y;
        const char* first;  // the help box's first line after the event
    };
    const int hover = ui::kEventHighlightChanged, tick = ui::kEventTick;
    const Case cases[] = {
        {hover, kSetupStartButton, 0, 0, 0, "Start the game once every seated player is ready."},
        {hover, kRoomOptionButtons, kVictoryLine, 0, 0, "Victory condition"},
        {hover, kRoomOptionButtons, kBuildLevelLine, 0, 0, "Build level 3"},
        {hover, kDisplayModeButton, 0, 0, 0, "The display mode of the game."},
        {hover, kConfirmScenarioButton, 0, 0, 0, "Confirm the highlighted map for everyone."},
        {hover, kOptionSwitchesButton, 0, 0, 0, "Switch game rules on or off."},
        {hover, -1, -1, 0, 0, ""},
        {tick, 0, 0, 300, 60, "The chosen map and its settings."},
        {tick, 0, 0, 500, 30, ""},  // the corner of the map area
        {tick, 0, 0, 600, 450, "Talk with the other players here."},
        {tick, 0, 0, 10, 590, ""},
    };
    for (const Case& c : cases) {
        ui::InterfaceEvent e;
        e.kind = c.kind;
        e.control = c.control;
        e.index = c.index;
        e.x = c.x;
        e.y = c.y;
        setupScreenEvent(e);
        EXPECT_EQ(text(kSetupScreen, kSetupHelpBox, 0), c.first) << c.kind << " " << c.control << " " << c.x;
    }
    // A filter's help stays after its click: a hover ends by showing it again.
    click(kPlayerCountFilterButton);
    EXPECT_EQ(room.playerCountFilter, 0);
    // Hovering another button replaces the filter's help for a while; the hover with -1 must bring
    // that help back instead of an empty box.
    send(hover, kSetupStartButton);
    send(hover, -1);
    EXPECT_EQ(text(kSetupScreen, kSetupHelpBox, 0), "Show maps for this many players.");
}

// Both questions go through the same steps and differ only in their line. Answering yes must send
// exactly one request for the file.
TEST_F(SetupScreen, TheScenarioQuestionsNameWhatIsWrongAndYesFetchesTheFile) {
    struct Case {
        ScenarioQuestion question;
        const char* line;
    };
    for (const Case& c : {Case{ScenarioQuestion::Missing, "This map is missing here."},
                          Case{ScenarioQuestion::Different, "Your copy of this map differs."}}) {
        RoomNetwork network(2);
        SetupRoom& guest = open(network, 1);
        guest.scenarioPending = 1;
        screens.askForScenario(guest, c.question);
        // Fatal, because the text checks and the answer below make sense only with the question on
        // the screen.
        ASSERT_TRUE(manager.isScreenOpen(kMessageScreen));
        EXPECT_EQ(text(kMessageScreen, kMessageTitleLabel), "The chosen map");
        EXPECT_EQ(text(kMessageScreen, kMessageLinesLabel, 0), c.line);
        EXPECT_EQ(text(kMessageScreen, kMessageLeftButton), "Yes");
        ui::InterfaceEvent yes;
        yes.kind = ui::kEventClick;
        yes.control = kMessageLeftButton;
        onMessageScreenEvent(yes);
        EXPECT_EQ(network.sentCount(kWantsFileCode), 1);
        // The question gives way to the wait box.
        EXPECT_FALSE(manager.isScreenOpen(kMessageScreen));
        EXPECT_TRUE(manager.isScreenOpen(kSecondMessageScreen));
        // The wait box is still open after the answer, so it is closed before the setup screens
        // and the next question starts without it.
        screens.closeBox();
        screens.closeSetupScreens();
    }
}

TEST_F(SetupScreen, TheTickRunsARequestedLaunchAndShowsTheChat) {
    std::vector<std::string> started;
    RoomLaunchHooks& hooks = roomLaunchHooks();
    // Returning the name itself lets the launch find its scenario without a file on disk; the
    // second hook records the name and reports success, so no world is loaded.
    hooks.findScenario = [](const char* name) { return std::string(name); };
    hooks.startScenario = [&started](const char* name) {
        started.emplace_back(name);
        return true;
    };
    game::resetGameSetup();
    game::gameMode() = game::kMultiplayer;
    RoomNetwork network(2);
    SetupRoom& room = open(network, 0);
    // Gives the launch a room it can start: one human in seat 0, tied to network slot 0 and local
    // to this machine, with a scenario and its checksum set.
    room.kinds[0] = static_cast<int32_t>(SeatKind::Human);
    room.seats[0].netSlot = 0;
    room.localSeat = 0;
    room.setSetupScenario("Two Rivers");
    room.scenarioChecksum = 9;
    std::strncpy(room.chat[2], "Brenna - hi", kChatLineBytes - 1);
    game::launchRequested() = 0;
    // The tick without a request is the counter-check: it copies the room's chat into the lines on
    // screen but must not start anything.
    send(ui::kEventTick, 0);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(text(kSetupScreen, kChatLines, 2), "Brenna - hi");
    game::launchRequested() = 1;
    send(ui::kEventTick, 0);
    // The tick clears the request as it launches, so a later tick would not launch again; the list
    // below confirms a single start.
    EXPECT_EQ(game::launchRequested(), 0);
    EXPECT_EQ(started, std::vector<std::string>{"Two Rivers"});
}

}  // namespace
