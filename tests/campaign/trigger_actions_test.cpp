// The trigger actions: the exact payloads of the commands they send, what a guest's firing still
// does, the switches and the countdown, damage in a square, features, named units, redraws,
// sounds, tutorial balloons and conversations.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/sound_engine.h"
#include "campaign/trigger_actions.h"
#include "core/game_clock.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_sound_writer.h"
#include "net/creation_records.h"
#include "net/play_services.h"
#include "net/trigger_action_commands.h"
#include "rules/combat_rule.h"
#include "rules/type_records.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"
#include "trigger_fixture.h"
#include "ui/popup_window.h"
#include "ui/tutorial_text.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/feature.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/path_finder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "02 00 64" as bytes.
Bytes hex(const char* text) {
    Bytes out;
    unsigned value = 0;
    int n = 0;
    // The width 2 stops a pair of digits running into the next one, and %n reports how far to move
    // on without counting towards the result, so one good byte gives exactly 1. For "02 00 64" the
    // first pass moves 2 characters and the later ones 3, the blank included. The end of the text,
    // or a character that is no hex digit, ends the loop without an error, so a typing slip shows
    // up as a short payload.
    while (std::sscanf(text, " %2x%n", &value, &n) == 1) {
        out.push_back(static_cast<uint8_t>(value));
        text += n;
    }
    return out;
}
// The left side is taken by value, so a chain such as text + zeros + hex grows one temporary and
// leaves named operands like tut01 untouched.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes zeros(size_t n) { return Bytes(n, 0); }
// The terminating zero is left out. A fixed-width name field therefore needs its padding added
// with zeros().
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A view centred on (50, 40) whose redraw requests are kept.
class ViewServices final : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
    world::FigureRect viewPixels() const override { return {0, 0, 800, 600}; }
    world::SoundView soundView() const override { return {50, 40, 800}; }
    // Only the number of requests is kept, not their rectangles; the redraw test resets the
    // counter before each case.
    void addDirtyRect(int, int, int, int) override { ++dirtyRects; }
    int dirtyRects = 0;
};

// The message windows opened here.
class WindowServices final : public net::PlayServices {
public:
    // A nonzero confirm shows up as a trailing "!", so one string comparison covers the name, the
    // flag and the order of the windows. The two numbers are not recorded.
    void openTriggerMessageWindow(const std::string& name, int confirm, int32_t, int32_t) override {
        windows.push_back(name + (confirm ? "!" : ""));
    }
    std::vector<std::string> windows;
};

// The list is reached through a function because the opener installed by the conversation test is
// a lambda without captures. It outlives the single test, which is why SetUp empties it.
std::vector<std::string>& conversations() {
    static std::vector<std::string> opened;
    return opened;
}

class TriggerActionsTest : public testsupport::TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        // The table positions matter to the payload tests: FTRE sits at index 1, and that index,
        // not the four-letter code, is what the feature command carries. A code absent from these
        // tables, such as 1234, stands for an unknown type.
        rules::TypeTables& tables = freshTypeTables();
        tables.armies[0].code = rules::makeTypeCode("AHSW");
        tables.armies[0].footprint.width = tables.armies[0].footprint.height = 1;
        tables.armyCount = 1;
        tables.features[0].code = rules::makeTypeCode("FOAK");
        tables.features[1].code = rules::makeTypeCode("FTRE");
        tables.featureCount = 2;
        figures_.initFigureMap(kMapSize);
        // The map and both services are registered through globals that point at members of this
        // fixture. TearDown has to clear them again, since the members die with the test.
        world::setFigureMap(&figures_);
        world::setFigureServices(&view_);
        net::setPlayServices(&windows_);
        conversations().clear();
        // Eight triggers, so that indexes up to 7 name one in use.
        for (int i = 0; i < 8; ++i) add(0);
    }
    void TearDown() override {
        // The command mode, the opener and the local side are global too, so a test that changes
        // them may leave them changed and the next test still starts from kSend and side 0.
        campaign::setTriggerCommandMode(campaign::TriggerCommandMode::kSend);
        campaign::setConversationOpener(nullptr);
        game::ownControlState().localSide = 0;
        net::setPlayServices(nullptr);
        world::setFigureServices(nullptr);
        // The figures are released while the map is still the registered one; only then is the
        // global pointer cleared.
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        TriggerTest::TearDown();
    }

    // Slot `slot` of trigger `index` as the action, with every field named.
    campaign::TriggerAction& action(int index, int slot, uint16_t type, int16_t targetKind, int16_t player,
                                    int16_t amount, int16_t value2, int32_t parameter, const char* words = "",
                                    int32_t x = 0, int32_t y = 0) {
        campaign::TriggerAction& a = trigger(index).actions[slot];
        // The whole slot is reset first, so nothing from an earlier case survives. It also keeps
        // the text terminated: strncpy writes at most size - 1 characters and the last byte stays
        // zero.
        a = campaign::TriggerAction{};
        a.inUse = 1;
        a.type = type;
        a.targetKind = targetKind;
        a.player = player;
        a.amount = amount;
        a.value2 = value2;
        a.parameter = parameter;
        std::strncpy(a.text, words, sizeof a.text - 1);
        a.pointX = x;
        a.pointY = y;
        return a;
    }
    void run(int index, int slot, int player) {
        // Runs the one slot directly, whatever the trigger's conditions say. The runtime pointer
        // is dereferenced unchecked, so start() has to come first; the player is the side the
        // trigger fires for, not the action's own player field.
        campaign::runTriggerAction(*campaign::triggerRuntime(), index, slot, player);
    }
    // Looks at one command code only, in the order sent. An empty result says that no command of
    // this code went out, not that nothing was sent at all.
    std::vector<Bytes> payloads(uint16_t code) const {
        std::vector<Bytes> found;
        for (const auto& s : commands.of(code)) found.push_back(s.payload);
        return found;
    }

    // A figure of the object on a tile, in the figure map's row.
    void placeOn(world::GameObject& object, int x, int y) {
        // The tile must be set before the insertion, because the insertion is given nothing but
        // the figure to find the row from.
        object.figure->tileX = static_cast<int16_t>(x);
        object.figure->tileY = static_cast<int16_t>(y);
        figures_.insertFigureInRow(object.figure);
    }
    world::Unit* unitAt(int16_t side, int x, int y, const char* name = "", int16_t hp = 50) {
        world::Unit* u = unit(side);
        // Current and maximum hit points start equal, so damage can be read as 50 minus what is
        // left. Passing 0 makes a unit without hit points whose life state has not been set to
        // dead.
        u->stats.hitPoints = u->stats.maxHitPoints = hp;
        world::setUnitName(u->stats, name);
        u->joinSideList();
        placeOn(*u, x, y);
        return u;
    }

    world::FigureMap figures_;
    ViewServices view_;
    WindowServices windows_;
};

TEST_F(TriggerActionsTest, CommandActionsSendTheirExactPayloads) {
    view::GameView gameView;
    gameView.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    view::WorldEffects effects(gameView);
    // This global points at a local object, so it is set back to null before the test ends.
    view::worldEffects() = &effects;
    // The fields from type to y fill the action, while slot and index say where it is placed.
    // firedFor is the side passed to the run, and sent lists the payloads expected under the
    // command code, in order; an empty list means none may go out.
    struct Case {
        const char* what;
        uint16_t type;
        int16_t kind, player, amount, value2;
        int32_t parameter;
        const char* words;
        int32_t x, y;
        int slot, index, firedFor;
        uint16_t code;
        std::vector<Bytes> sent;
    };
    // The name field of a message is 30 bytes wide: 5 letters and 25 zeros here. A longer name
    // keeps 29 characters, so that a zero still ends it.
    const Bytes tut01 = text("TUT01") + zeros(25);
    // Numbers go out low byte first. In the resource rows the side is followed by four words, and
    // the parameter picks the word: parameter 1 puts 100 (64 00) in the second, parameter 4 fits
    // none, yet the command still goes out with zeros. A plain message carries -1 for slot and
    // trigger; the one that sets a switch carries a leading 1, slot 2 and trigger 5. Feature row y
    // is 300, hence 2C 01. The counter rows send value2 first, then the operation, and the amount
    // 7 only for set and add.
    const Case cases[] = {
        {"resource 1 for player 2", 1, 1, 2, 100, 0, 1, "", 0, 0, 0, 1, 0, 451, {hex("02 00 00 00 64 00 00 00 00 00")}},
        {"resource parameter 4", 1, 1, 2, 100, 0, 4, "", 0, 0, 0, 1, 0, 451, {hex("02 00") + zeros(8)}},
        {"resource for all but 0", 1, 2, 0, 5, 0, 0, "", 0, 0, 0, 1, 0, 451,
         {hex("01 00 05 00 00 00 00 00 00 00"), hex("02 00 05 00 00 00 00 00 00 00"), hex("03 00 05 00 00 00 00 00 00 00"),
          hex("04 00 05 00 00 00 00 00 00 00"), hex("05 00 05 00 00 00 00 00 00 00")}},
        {"resource for player 7", 1, 1, 7, 5, 0, 0, "", 0, 0, 0, 1, 0, 451, {}},
        {"resource target kind 5", 1, 5, 0, 5, 0, 0, "", 0, 0, 0, 1, 0, 451, {}},
        {"message", 21, 0, 0, 0, 0, 1, "TUT01", 0, 0, 0, 1, 0, 459,
         {hex("00 FF FF FF FF FF FF FF FF 01 00 15 00") + tut01 + hex("00 00")}},
        {"message setting a switch", 22, 0, 0, 3, 0, 0, "TUT01", 0, 0, 2, 5, 1, 459,
         {hex("01 02 00 00 00 05 00 00 00 00 00 16 00") + tut01 + hex("01 00")}},
        {"message name cut to 29", 21, 0, 0, 0, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 0, 0, 1, 0, 459,
         {hex("00 FF FF FF FF FF FF FF FF 00 00 15 00") + text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") + zeros(1) +
          hex("00 00")}},
        {"sound for another player", 7, 0, 0, 0, 0, 0, "Drum", 0, 0, 2, 7, 1, 453, {hex("02 00 01 00 07 00")}},
        {"feature", 12, 0, 0, 0, 0, static_cast<int32_t>(rules::makeTypeCode("FTRE")), "", 9, 300, 0, 1, 0, 454,
         {hex("01 00 09 00 00 00 2C 01 00 00")}},
        {"unknown feature", 12, 0, 0, 0, 0, 1234, "", 9, 9, 0, 1, 0, 454, {}},
        {"mana for every side", 14, 0, 0, 30, 0, 0, "", 0, 0, 0, 1, 0, 455,
         {hex("00 00 1E 00 01 00 00"), hex("01 00 1E 00 01 00 00"), hex("02 00 1E 00 01 00 00"),
          hex("03 00 1E 00 01 00 00"), hex("04 00 1E 00 01 00 00"), hex("05 00 1E 00 01 00 00")}},
        {"mana for a side without a hero", 14, 1, 1, 30, 0, 0, "", 0, 0, 0, 1, 0, 455, {}},
        {"rain with lightning", 15, 0, 0, 2, 0, 1, "", 0, 0, 0, 1, 0, 456, {hex("01 02 00")}},
        {"lightning", 16, 0, 0, 0, 0, 0, "", 0, 0, 0, 1, 0, 457, {Bytes{1}}},
        {"nightfall", 17, 0, 0, 40, 0, 0, "", 0, 0, 0, 1, 0, 458, {hex("01 28 00")}},
        {"daybreak", 17, 0, 0, 40, 0, 2, "", 0, 0, 0, 1, 0, 458, {hex("00 28 00")}},
        {"view scrolls", 23, 0, 0, 0, 0, 1, "", 10, 12, 0, 1, 1, 461, {hex("0A 00 00 00 0C 00 00 00 01 01 00")}},
        {"reveal for the firing player", 25, 0, -1, 5, 0, 0, "", 10, 12, 0, 1, 1, 462,
         {hex("0A 00 00 00 0C 00 00 00 05 00 00 00 01 00")}},
        {"reveal for another player", 25, 0, 2, 5, 0, 0, "", 10, 12, 0, 1, 1, 462, {}},
        {"player level", 30, 0, 0, 2, 3, 0, "", 0, 0, 0, 1, 0, 601, {hex("03 00 02 00")}},
        {"counter on", 31, 0, 0, 7, 1, 0, "", 0, 0, 0, 1, 0, 602, {hex("01 00 01 00 00 00")}},
        {"counter off", 32, 0, 0, 7, 1, 0, "", 0, 0, 0, 1, 0, 602, {hex("01 00 00 00 00 00")}},
        {"counter set", 33, 0, 0, 7, 1, 0, "", 0, 0, 0, 1, 0, 602, {hex("01 00 03 00 07 00")}},
        {"counter add", 34, 0, 0, 7, 1, 0, "", 0, 0, 0, 1, 0, 602, {hex("01 00 02 00 07 00")}},
        {"effect kind 6", 6, 0, 0, 0, 0, 6, "", 3, 3, 0, 1, 0, 503, {}},
    };
    start();
    for (const Case& c : cases) {
        // Without this the commands of the previous case with the same code would be counted
        // again, as in the many 451 rows.
        commands.sent.clear();
        trigger(c.index).actions[c.slot] = campaign::TriggerAction{};
        action(c.index, c.slot, c.type, c.kind, c.player, c.amount, c.value2, c.parameter, c.words, c.x, c.y);
        run(c.index, c.slot, c.firedFor);
        // Comparing the whole lists checks the number of commands, their order and each byte
        // together.
        EXPECT_EQ(payloads(c.code), c.sent) << c.what;
        trigger(c.index).actions[c.slot] = campaign::TriggerAction{};
    }
    view::worldEffects() = nullptr;
}

TEST_F(TriggerActionsTest, VisualEffectsGoToTheHostAsCasterlessEffects) {
    struct Case {
        int32_t parameter;
        const char* visual;
        uint8_t targets, key, sound, sides, hpFilter;
    };
    // Parameters 0 to 5 each choose a fixed set of effect values. Kinds 0 to 2 share one pattern
    // of targets, sides and hit point filter, and kinds 3 to 5 another; kind 6 is past the end and
    // sends nothing, as the payload test checks.
    const Case cases[] = {
        {0, "EZ06", 0, 27, 47, 2, 4}, {1, "EZ07", 0, 21, 23, 2, 4}, {2, "EZ09", 0, 39, 9, 2, 4},
        {3, "EZ00", 1, 63, 2, 0, 0},  {4, "EZ11", 1, 63, 9, 0, 0},  {5, "EZ02", 1, 63, 2, 0, 0},
    };
    start();
    for (const Case& c : cases) {
        commands.sent.clear();
        action(1, 0, campaign::kActionVisualEffect, 0, 0, 0, 0, c.parameter, "", 300, 17);
        run(1, 0, 4);
        const std::vector<Bytes> sent = payloads(503);
        // These two checks must stop the test on failure, because the lines after them index the
        // first payload and slice it up to byte 321.
        ASSERT_EQ(sent.size(), 1u) << c.parameter;
        const Bytes& p = sent[0];
        ASSERT_EQ(p.size(), 321u);
        // The leading FF FF is -1 in the caster's place, and the 4 after it is the side the
        // trigger was fired for in the run above.
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 13),
                  (Bytes{0xFF, 0xFF, 4, 1, 0, c.targets, c.key, c.sound, 0, c.sides, 0, 0, c.hpFilter}))
            << c.parameter;
        EXPECT_EQ(Bytes(p.begin() + 141, p.begin() + 145), text(c.visual)) << c.parameter;
        EXPECT_EQ(Bytes(p.begin() + 137, p.begin() + 141), zeros(4)) << "no duration";
        // The last eight bytes are the action's point, two 32-bit numbers: 300 is 12C in hex, sent
        // as 2C 01 00 00, and 17 is 11.
        EXPECT_EQ(Bytes(p.begin() + 313, p.end()), hex("2C 01 00 00 11 00 00 00")) << c.parameter;
        EXPECT_EQ(Bytes(p.begin() + 13, p.begin() + 133), zeros(120)) << "no target sides, ids or records";
    }
}

TEST_F(TriggerActionsTest, UnitsAreCreatedNearThePointForTheSidesInPlay) {
    world::PathContext paths(grid());
    paths.rebuildPathGrid();
    start();
    const int32_t swordsman = static_cast<int32_t>(rules::makeTypeCode("AHSW"));
    struct Case {
        const char* what;
        uint16_t type;
        int16_t kind, player, amount;
        int32_t code;
        std::vector<int> sides;  // of the 253s in order
        const char* name;
    };
    // Sides 0 and 1 are in play, so two units each give 0, 0, 1, 1, and player 3 gets none. The
    // named unit goes to the action's player even with target kind 0, and is created once although
    // its amount is 0.
    const Case cases[] = {
        {"two each for every side in play", 5, 0, 0, 2, swordsman, {0, 0, 1, 1}, ""},
        {"for the action's player", 5, 1, 1, 1, swordsman, {1}, ""},
        {"a player not in the game", 5, 1, 3, 1, swordsman, {}, ""},
        {"an unknown type", 5, 0, 0, 1, 1234, {}, ""},
        {"a named unit", 20, 0, 1, 0, swordsman, {1}, "Garth"},
        {"a named unit of an unknown type", 20, 0, 1, 0, 1234, {}, "Garth"},
    };
    for (const Case& c : cases) {
        commands.sent.clear();
        action(1, 0, c.type, c.kind, c.player, c.amount, 0, c.code, c.name, 20, 30);
        run(1, 0, 0);
        std::vector<int> sides;
        for (const Bytes& p : payloads(253)) {
            net::CreateUnitCommand created;
            ASSERT_TRUE(net::unpackCreateUnit(p.data(), static_cast<uint32_t>(p.size()), created)) << c.what;
            // The sides are collected and compared after the loop, so that a wrong number of units
            // fails as well as a wrong owner.
            sides.push_back(created.side);
            EXPECT_EQ(created.code, static_cast<uint32_t>(swordsman)) << c.what;
            // The command holds a position finer than a tile, so it is divided back to tiles
            // before it is compared with (20, 30). The tolerance of 3 lets units stand beside the
            // point, since several are asked for at the same place.
            EXPECT_NEAR(created.x / world::kTileWidth, 20, 3) << c.what;
            EXPECT_NEAR(created.y / world::kTileHeight, 30, 3) << c.what;
            EXPECT_STREQ(created.stats.name, c.name) << c.what;
        }
        EXPECT_EQ(sides, c.sides) << c.what;
    }
}

TEST_F(TriggerActionsTest, AGuestsFiringSendsNothingAndAppliesItsOwnKeyTriggerHere) {
    // This machine plays side 1, which decides below whose messages open here.
    game::ownControlState().localSide = 1;
    campaign::TriggerRuntime& runtime = start();
    action(1, 0, campaign::kActionGiveResource, 0, 0, 100, 0, 0);
    action(1, 1, campaign::kActionSetSwitch, 0, 0, 4, 0, 0);
    action(1, 2, campaign::kActionMessage, 0, 0, 0, 0, 0, "TUT02");
    action(1, 3, campaign::kActionMessageSetsSwitch, 0, 0, 3, 0, 0, "TUT03");

    campaign::setTriggerCommandMode(campaign::TriggerCommandMode::kFiringOnly);
    for (int slot = 0; slot < 4; ++slot) run(1, slot, 1);
    EXPECT_TRUE(commands.sent.empty());
    // The word holds only bit 4, so the message in slot 3 has not set its switch 3: in this mode
    // that action neither opens its window nor touches the switches.
    EXPECT_EQ(runtime.switches, 1u << 4) << "the switch action still runs here";
    EXPECT_TRUE(windows_.windows.empty());

    campaign::setTriggerCommandMode(campaign::TriggerCommandMode::kLocalApply);
    // Only the two message slots run again. With local apply they open their windows directly
    // instead of sending a command, and the one that sets a switch asks for confirmation, hence
    // the "!" in the expected list.
    for (int slot = 2; slot < 4; ++slot) run(1, slot, 1);
    run(1, 2, 0);  // another side's message stays away
    EXPECT_TRUE(commands.sent.empty());
    EXPECT_EQ(windows_.windows, (std::vector<std::string>{"TUT02", "TUT03!"}));
}

TEST_F(TriggerActionsTest, SwitchActionsSetClearOrIgnoreTheirNumber) {
    struct Case {
        uint16_t type;
        int16_t amount;
        int32_t parameter;
        uint16_t before, after;
    };
    // Parameter 0 sets the numbered bit and 1 clears it; parameter 2 on a clear bit 15 sets it.
    // Numbers 0 to 15 name a bit, so 16, -2 and INT16_MIN must leave the word as it was. The row
    // with type 22 shows that a message's switch goes through the same function.
    const Case cases[] = {
        {2, 5, 0, 0, 1 << 5},      {2, 5, 1, 0xFFFF, 0xFFFF & ~(1 << 5)},
        {2, 15, 2, 0, 1 << 15},    {2, -1, 0, 0, 1},  // the whole word
        {2, 16, 0, 0, 0},          {2, -2, 0, 0, 0},
        {2, INT16_MIN, 1, 7, 7},   {22, 3, 0, 0, 1 << 3},
        {7, 3, 0, 0, 0},  // a slot of another type is no switch
    };
    campaign::TriggerRuntime& runtime = start();
    for (const Case& c : cases) {
        runtime.switches = c.before;
        action(1, 0, c.type, 0, 0, c.amount, 0, c.parameter, "X");
        // The function is called directly, without running the action, so the message type can be
        // tested without a command or a window.
        campaign::runActionSwitch(1, 0, 0);
        EXPECT_EQ(runtime.switches, c.after) << c.type << " " << c.amount << " " << c.parameter;
    }
    runtime.switches = 0;
    // With eight triggers of four slots the valid indexes are 0 to 7 and 0 to 3. The pairs lie
    // just outside on each side, and 128 far outside.
    for (const auto& [index, slot] : {std::pair{8, 0}, {-1, 0}, {1, 4}, {1, -1}, {128, 0}}) {
        campaign::runActionSwitch(index, slot, 0);
        EXPECT_EQ(runtime.switches, 0) << index << " " << slot;
    }
}

TEST_F(TriggerActionsTest, TheCountdownRunsItsMinutesThenSetsItsSwitch) {
    view::GameView gameView;
    gameView.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    view::GameView* before = view::gameView();
    // The countdown belongs to the overlays of the current game view, so the local view is made
    // current for the test and the old one put back at the end.
    view::gameView() = &gameView;
    campaign::TriggerRuntime& runtime = start();
    view::CountdownTimer& countdown = gameView.overlays().countdown();
    struct Case {
        int16_t minutes, number;
        int32_t durationMs;
        uint16_t switches;
    };
    // Minutes become milliseconds, 2 giving 120000. Negative minutes give a duration of 0, which
    // still sets the switch at the next tick, and the largest count comes out as the longest
    // countdown. Switch 16 does not exist, so that countdown runs out without changing the word.
    // The last row's switches value is not compared.
    const Case cases[] = {
        {2, 5, 120000, 1 << 5},
        {2, 16, 120000, 0},  // no switch
        {-3, 5, 0, 1 << 5},
        {INT16_MAX, 1, view::kLongestCountdownMs, 0},
    };
    for (const Case& c : cases) {
        runtime.switches = 0;
        core::setGameClock(1000);
        // The action's amount is the switch number and value2 holds the minutes.
        action(1, 0, campaign::kActionCountdown, 0, 0, c.number, c.minutes, 0);
        run(1, 0, 0);
        EXPECT_EQ(countdown.countdownDuration(), c.durationMs) << c.minutes;
        if (c.durationMs > 0) {
            // With the clock started at 1000, a two-minute countdown must still be silent at
            // 120999 and act at 121000. A duration of 0 has no moment before its end, so this half
            // is skipped for it.
            core::setGameClock(1000 + c.durationMs - 1);
            countdown.tickCountdown();
            EXPECT_EQ(runtime.switches, 0) << c.minutes;
        }
        if (c.durationMs < view::kLongestCountdownMs) {
            core::setGameClock(1000 + c.durationMs);
            countdown.tickCountdown();
            EXPECT_EQ(runtime.switches, c.switches) << c.minutes << " " << c.number;
        }
    }
    view::gameView() = before;
}

TEST_F(TriggerActionsTest, DamageHitsEachTargetInTheSquareOnce) {
    start();
    world::Unit* inside1 = unitAt(1, 9, 9);
    world::Unit* inside2 = unitAt(1, 11, 11);
    world::Unit* outside = unitAt(1, 12, 10);
    world::Unit* friendly = unitAt(0, 10, 10);
    world::Building* keep = building(1);
    keep->stats.hp = keep->stats.maxHp = 200;
    keep->joinSideList();
    placeOn(*keep, 10, 9);
    // Radius 1 around (10, 10) covers tiles 9 to 11 both ways: the corners (9, 9) and (11, 11) are
    // hit, (12, 10) is one column too far. Target kind 1 with player 1 limits the blow to side 1.
    action(1, 0, campaign::kActionDamage, 1, 1, 12, 1, 0, "", 10, 10);
    run(1, 0, 0);
    // One blow each: the damage after the object's own armour.
    const auto blow = [](const world::GameObject& o) {
        rules::DefenceTable table{};
        o.defenceTable(table, 1);
        return rules::damageAfterArmor(12, 2, 0, table);
    };
    // Without this, armour that absorbed the whole blow would let the comparisons below pass even
    // if nothing had been hit. A second hit on the same object would double the loss and fail
    // them.
    EXPECT_GT(blow(*inside1), 0);
    EXPECT_EQ(50 - inside1->stats.hitPoints, blow(*inside1));
    EXPECT_EQ(50 - inside2->stats.hitPoints, blow(*inside2));
    EXPECT_EQ(200 - keep->stats.hp, blow(*keep));
    EXPECT_EQ(outside->stats.hitPoints, 50);
    EXPECT_EQ(friendly->stats.hitPoints, 50) << "side 0 is not in the target set";

    // Points beyond any map and a negative radius hit nothing here (and stay in range).
    for (const auto& [x, y, r] : {std::tuple{INT32_MAX, INT32_MAX, int16_t{2}}, {INT32_MIN, INT32_MIN, int16_t{2}},
                                  {12, 10, int16_t{-5}}}) {
        // INT32_MAX plus a radius of 2 does not fit in 32 bits, so the edges of the square must
        // not be worked out by plain int addition. The point of the negative radius is the very
        // tile where the outside unit stands, so even its centre must not count.
        action(1, 0, campaign::kActionDamage, 1, 1, 12, r, 0, "", x, y);
        run(1, 0, 0);
    }
    EXPECT_EQ(outside->stats.hitPoints, 50);
}

TEST_F(TriggerActionsTest, DamageStopsAtAThousandFigures) {
    start();
    // A thousand units in the square's first two rows, a building in its last row.
    std::vector<world::Unit*> crowd;
    for (int i = 0; i < 1000; ++i) {
        // Spreads the units over columns 5 to 7 and rows 5 and 6: i = 4 lands on (6, 6) and i =
        // 999 on (5, 6). All lie in the square of radius 1 around (6, 6), and so does the building
        // at (6, 7).
        world::Unit* u = unitAt(1, 5 + i % 3, 5 + (i / 3) % 2);
        ASSERT_NE(u, nullptr) << i;
        crowd.push_back(u);
    }
    world::Building* last = building(1);
    last->stats.hp = last->stats.maxHp = 200;
    last->joinSideList();
    placeOn(*last, 6, 7);
    action(1, 0, campaign::kActionDamage, 0, 0, 12, 1, 0, "", 6, 6);
    run(1, 0, 0);
    // All thousand must be hurt, which shows the limit is not lower; the untouched building shows
    // it is not higher.
    for (const world::Unit* u : crowd) EXPECT_LT(u->stats.hitPoints, 50);
    EXPECT_EQ(last->stats.hp, 200) << "the thousand-and-first is spared";
}

TEST_F(TriggerActionsTest, RemoveFeatureTakesTheNearestOfItsCode) {
    start();
    const auto placeFeature = [&](const char* code, int x, int y) {
        world::Feature* f = feature(world::kNeutralSide);
        f->figure->code = rules::makeTypeCode(code);
        placeOn(*f, x, y);
        return f->figure;
    };
    // Only addresses are compared while walking the map, so the pointer may be asked about after
    // its figure was removed; it must not be dereferenced then.
    const auto present = [&](const world::Figure* figure) {
        bool found = false;
        figures_.forEachFigure([&](world::Figure& f) { found |= &f == figure; });
        return found;
    };
    world::Figure* near = placeFeature("FTRE", 5, 5);
    world::Figure* far = placeFeature("FTRE", 20, 20);
    world::Figure* other = placeFeature("FOAK", 7, 6);
    const int32_t tree = static_cast<int32_t>(rules::makeTypeCode("FTRE"));

    // The runs that must remove nothing come first, because each relies on the tree at (5, 5)
    // still standing for the next.
    game::gameMode() = game::kMultiplayer;
    action(1, 0, campaign::kActionRemoveFeature, 0, 0, 0, 0, tree, "", 7, 7);
    run(1, 0, 0);
    EXPECT_TRUE(present(near)) << "not in a multiplayer game";

    game::gameMode() = game::kSinglePlayer;
    action(1, 0, campaign::kActionRemoveFeature, 0, 0, 0, 0, tree, "", INT32_MAX, INT32_MIN);
    run(1, 0, 0);
    EXPECT_TRUE(present(near) && present(far)) << "every feature lies too far away";

    // From (7, 7) the FOAK at (7, 6) is the closest feature, but its code differs. Of the two FTRE
    // figures, the one two tiles off in each direction goes and the one thirteen off stays.
    action(1, 0, campaign::kActionRemoveFeature, 0, 0, 0, 0, tree, "", 7, 7);
    run(1, 0, 0);
    EXPECT_FALSE(present(near));
    EXPECT_TRUE(present(far));
    EXPECT_TRUE(present(other));
}

TEST_F(TriggerActionsTest, KillNamedUnitSkipsHeroesAndTheDead) {
    start();
    world::Unit* hero = unitAt(1, 3, 3, "Garth");
    hero->stats.hero = 1;
    world::Unit* dead = unitAt(1, 4, 3, "Garth", 0);
    world::Unit* other = unitAt(1, 5, 3, "Garthe");
    world::Unit* first = unitAt(1, 6, 3, "Garth");
    world::Unit* second = unitAt(1, 7, 3, "Garth");
    // The hero and the unit without hit points were added before the two valid ones, so they have
    // to be passed over to reach the first. "Garthe" shows that the whole name must match, not
    // just its beginning.
    action(1, 0, campaign::kActionKillNamedUnit, 0, 0, 0, 0, 0, "Garth");
    run(1, 0, 0);
    EXPECT_EQ(first->lifeState, world::kLifeDead);
    for (const world::Unit* spared : {hero, dead, other, second}) EXPECT_NE(spared->lifeState, world::kLifeDead);
    // The same action again finds its first victim dead and so moves on, which means one firing
    // kills one unit however many share the name.
    run(1, 0, 0);
    EXPECT_EQ(second->lifeState, world::kLifeDead) << "the next firing takes the next one";
}

TEST_F(TriggerActionsTest, RedrawNamedMarksTheNamedObjectsOfOtherSides) {
    start();
    unitAt(1, 3, 3, "Boss");
    unitAt(0, 4, 3, "Boss");
    unitAt(1, 5, 3, "Null");
    struct Case {
        const char* name;
        int16_t sideSpared;
        int redraws;
    };
    // The amount is the side left out. Sparing side 0 leaves one Boss, while sparing side 6, which
    // owns neither, marks both. "Null" gives no redraw even though a unit of side 1 bears that
    // name.
    const Case cases[] = {{"Boss", 0, 1}, {"Boss", 6, 2}, {"Null", 0, 0}, {"Nobody", 0, 0}};
    for (const Case& c : cases) {
        view_.dirtyRects = 0;
        action(1, 0, campaign::kActionRedrawNamed, 0, 0, c.sideSpared, 0, 0, c.name);
        run(1, 0, 0);
        EXPECT_EQ(view_.dirtyRects, c.redraws) << c.name << " " << c.sideSpared;
    }
}

TEST_F(TriggerActionsTest, PlaySoundWithAmountOneKeepsTheVoicesVolume) {
    testsupport::SoundRig rig;
    const std::vector<datakit::DemoSoundFile> sounds = datakit::demoEffectSounds();
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", datakit::archiveFileBytes(datakit::soundArchiveEntries(sounds))));
    audio::SoundEngine& engine = rig.makeEngine();
    (void)engine;
    // Both tables have to be built before a sound is played; 120 is the base volume that the
    // expected numbers below are worked out from.
    figures_.sounds.buildDistanceVolumes(120);
    figures_.sounds.buildPanTable();
    std::string name = sounds.front().name;
    name = name.substr(0, name.size() - 4);  // without ".wav"
    start();
    struct Case {
        int16_t amount;
        int32_t parameter;
        int32_t x, y;
        int64_t volume;
    };
    // Parameter 0 plays at the view's centre and 1 at the action's point. The results are rounded
    // down: 120 x 110 / 127 is 103.9 and gives 103. A point thirty tiles away is not silent but
    // gets the same volume as the centre.
    const Case cases[] = {
        {1, 0, 0, 0, 127},       // the voice's own volume
        {0, 0, 0, 0, 118},       // the view centre's: 120 x 125 / 127
        {0, 1, 53, 40, 103},     // three tiles from the centre: 120 x 110 / 127
        {0, 1, 80, 40, 118},     // out of reach: class 0
    };
    for (const Case& c : cases) {
        rig.library.clearCalls();
        action(1, 0, campaign::kActionPlaySound, 0, 0, c.amount, 0, c.parameter, name.c_str(), c.x, c.y);
        run(1, 0, 0);
        const auto volumes = rig.library.callsNamed("setSampleVolume");
        ASSERT_FALSE(volumes.empty()) << c.amount << " " << c.parameter;
        // The last volume set is the one that counts, since a voice may have been given others
        // before it.
        EXPECT_EQ(volumes.back().args.at(1), c.volume) << c.amount << " " << c.parameter << " " << c.x;
    }
    // The player of another machine hears nothing here; a loose file must be a bare name.
    for (const auto& [player, source, words] : {std::tuple{1, 0, name.c_str()}, {0, 3, "Data\\..\\x"}, {0, 3, "x"},
                                                {0, 9, name.c_str()}}) {
        rig.library.clearCalls();
        // Here value2 is the source of the sound. Source 3 with a bare name that has no file, and
        // source 9 with a name that did play above, must both end without a voice being set.
        action(1, 0, campaign::kActionPlaySound, 0, 0, 0, static_cast<int16_t>(source), 0, words);
        run(1, 0, player);
        EXPECT_TRUE(rig.library.callsNamed("setSampleVolume").empty()) << player << " " << words;
    }
}

TEST_F(TriggerActionsTest, TutorialTextComesFromItsFileOrTheLanguagesTable) {
    testsupport::TempFolder folder;
    // The tutorial files are looked up by relative path, so the working folder must be the
    // temporary one before anything is read.
    testsupport::ScopedWorkingFolder working(folder.path());
    folder.write("Data/TUT01.txt", "At(10,20) Corner(1) To(30,40) \"From the file\"");
    folder.write("Data/Long.txt", std::string(300, 'a'));
    folder.write("English/Tutorial.cfg",
                 "[TUT01_TEXT] \"Not this\"\n[TUT02_TEXT] At(1,2) Corner(3) To(4,5) \"From the table\"\n");
    struct Case {
        const char* name;
        bool found;
        std::string text;
    };
    // TUT01 is in both places, and its own file wins over the table. The 300 letters of the long
    // file are cut to 255, and names with a folder part are not found.
    const Case cases[] = {
        {"TUT01", true, "At(10,20) Corner(1) To(30,40) \"From the file\""},
        {"TUT02", true, "At(1,2) Corner(3) To(4,5) \"From the table\""},
        {"Long", true, std::string(255, 'a')},
        {"TUT09", false, ""},
        {"..\\TUT01", false, ""},
        {"Data/TUT01", false, ""},
    };
    for (const Case& c : cases) {
        // Starts with text in it so that a failed lookup is seen to empty the string, not just to
        // leave it alone.
        std::string read = "left over";
        EXPECT_EQ(ui::readTutorialText(c.name, read), c.found) << c.name;
        EXPECT_EQ(read, c.text) << c.name;
    }

    // Attached to the open popup only.
    view::GameView gameView;
    gameView.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    view::GameView* before = view::gameView();
    view::gameView() = &gameView;
    start();
    action(1, 0, campaign::kActionTutorialText, 0, 0, 0, 0, 0, "TUT02");
    run(1, 0, 0);  // no popup: nothing
    // The slot takes over the window, and the pointer is only borrowed: it must not be used once
    // the popup is closed. The cast is sound because the window just handed in is a PopupWindow.
    auto* popup = static_cast<ui::PopupWindow*>(
        gameView.overlays().popup().openPopup(std::make_unique<ui::PopupWindow>(200, 100, 10, 10)));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->balloonShown, 0);
    run(1, 0, 0);
    EXPECT_EQ(popup->balloonShown, 1);
    // The balloon receives only the quoted part; the numbers before it are parsed out, At(1,2)
    // giving the balloon's x of 1.
    EXPECT_STREQ(popup->balloonText, "From the table");
    EXPECT_EQ(popup->balloonX, 1);
    gameView.overlays().popup().closePopup();
    view::gameView() = before;
}

TEST_F(TriggerActionsTest, AConversationLeavesTheGameOverWindowOpen) {
    view::GameView gameView;
    gameView.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    view::GameView* before = view::gameView();
    view::gameView() = &gameView;
    campaign::setConversationOpener([](const char* name) { conversations().push_back(name); });
    start();
    view::PopupSlot& slot = gameView.overlays().popup();
    slot.openPopup(std::make_unique<ui::PopupWindow>(200, 100, 10, 10));
    // The empty name and the two with a separator must not reach the opener, so one entry is left
    // in the list after four runs.
    for (const char* name : {"", "..\\Meeting", "A/B", "Meeting"}) {
        action(1, 0, campaign::kActionConversation, 0, 0, 0, 0, 0, name);
        run(1, 0, 0);
    }
    EXPECT_EQ(conversations(), (std::vector<std::string>{"Meeting"}));
    EXPECT_EQ(slot.openPopupWindow(), nullptr) << "the open popup was closed for the conversation";

    auto gameOver = std::make_unique<ui::PopupWindow>(200, 100, 10, 10);
    // The kind has to be set before the window is moved into the slot, as the local pointer is
    // empty afterwards.
    gameOver->popupKind = ui::kPopupGameOver;
    slot.openPopup(std::move(gameOver));
    action(1, 0, campaign::kActionConversation, 0, 0, 0, 0, 0, "Meeting");
    run(1, 0, 0);
    // With the game-over window open the action does nothing at all: the window stays and the list
    // still holds the one conversation from before.
    EXPECT_EQ(slot.openPopupKind(), ui::kPopupGameOver);
    EXPECT_EQ(conversations().size(), 1u);
    // The popup is closed while its view is still the current one, before the old view is put
    // back.
    slot.closePopup();
    view::gameView() = before;
}

}  // namespace
