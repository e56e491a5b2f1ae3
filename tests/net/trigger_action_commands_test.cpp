// The scenario triggers' action commands on three machines of one game (the host plays side 0,
// the guests sides 1 and 2): what each handler does on the machine it reaches, what it refuses
// (sides, tiles, feature and trigger indexes, strengths, message names, unanswered 460s), what
// every machine ends with after the host's commands, and the payloads byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/announcer.h"
#include "campaign/trigger_table.h"
#include "core/game_text.h"
#include "datakit/game_text_writer.h"
#include "datakit/trigger_command_writer.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/command_table.h"
#include "net/game_command.h"
#include "net/play_services.h"
#include "net/trigger_action_commands.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/feature.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/unit.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// A payload read into its record and written again; empty when the reader refuses it.
template <typename Record, bool (*Unpack)(const uint8_t*, uint32_t, Record&), auto Pack>
Bytes repacked(const Bytes& payload) {
    // The record starts zeroed and is filled by the reader alone, so a field the reader skips
    // comes back as zero and the bytes differ from the payload. An empty result can only mean
    // refusal, as the payloads compared here are not empty.
    Record record{};
    if (!Unpack(payload.data(), static_cast<uint32_t>(payload.size()), record)) return {};
    const auto bytes = Pack(record);
    return Bytes(bytes.begin(), bytes.end());
}
// Command 457 has no record to read, so the argument is ignored and the packed bytes are returned.
// It exists to give 457 the same signature as the other rows; since it cannot refuse anything, the
// length checks leave 457 out.
Bytes repackedFlash(const Bytes&) {
    const auto bytes = net::packLightningFlash();
    return Bytes(bytes.begin(), bytes.end());
}

// Valid columns are 0 to 15 and valid rows 0 to 11. The two sizes differ, so a check that mixes up
// x and y has a chance to show.
constexpr int kMapWidth = 16;
constexpr int kMapHeight = 12;

// What the handlers ask of the screen and the trigger logic, written down per machine (by the
// side the machine plays) as short lines.
class RecordingPlay final : public net::PlayServices {
public:
    // In these tests the handlers leave a popup of kind 12 alone, while kinds 3 and 13 and the
    // initial -1 all lead to a closePopup call.
    int openPopupKind() const override { return popupKind; }
    void closePopup() override { note("close popup"); }
    void rebuildCommandCard() override { note("card"); }
    void resetPanelModeFromSelection() override { note("panel mode"); }
    void showMessageLine(int side, const std::string& text, int kind, int units, int colour) override {
        note("line " + std::to_string(side) + " '" + text + "' " + std::to_string(kind) + " " + std::to_string(units) +
             " " + std::to_string(colour));
    }
    void playSoundFile(const char* name, int volume) override {
        note(std::string("sound ") + name + " " + std::to_string(volume));
    }
    void requestFullRedraw() override { note("redraw"); }
    void startVictory() override { note("victory"); }
    void startDefeat() override { note("defeat"); }
    // The numbers are noted in the order of the parameters: the trigger index comes before the
    // action slot. A payload for slot 2, side 1, trigger 3 therefore reads "action 1 3 2".
    void runPlayerTriggerAction(int side, int second, int first) override {
        note("action " + std::to_string(side) + " " + std::to_string(second) + " " + std::to_string(first));
    }
    void runTriggerCall(int32_t first, int32_t second, int flag) override {
        note("call " + std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(flag));
    }
    // This count is what the tests of 463 and 464 set. It is separate from the count in the
    // trigger table that SetUp fills, so a test may need both to agree.
    int triggerCount() const override { return triggers; }
    void setTriggerFired(int index, uint8_t firedByte, int16_t count) override {
        note("fired " + std::to_string(index) + " " + std::to_string(firedByte) + " " + std::to_string(count));
    }
    // The index is ignored: each trigger reports the same timer, and setTriggerTimer only notes
    // its value without storing it. Rows that add to a timer therefore do not build on one
    // another.
    int32_t triggerTimer(int) const override { return timer; }
    void setTriggerTimer(int index, int32_t seconds) override {
        note("timer " + std::to_string(index) + " " + std::to_string(seconds));
    }
    void setTriggerSwitchWord(int16_t word) override { note("switches " + std::to_string(word)); }
    void stampCountdownTimes() override { note("stamp"); }
    void startCountdown(int32_t seconds, int triggerSwitch) override {
        note("countdown " + std::to_string(seconds) + " " + std::to_string(triggerSwitch));
    }
    void openTriggerMessageWindow(const std::string& name, int confirm, int32_t slot, int32_t trigger) override {
        note("window '" + name + "' " + std::to_string(confirm) + " " + std::to_string(slot) + " " +
             std::to_string(trigger));
    }
    // A fixed volume, so that a sound played at the player's setting ends in 70 in the noted line.
    int soundVolume() const override { return 70; }
    void startLightRain() override { note("light rain"); }
    void startMediumRain() override { note("medium rain"); }
    void startHeavyRain() override { note("heavy rain"); }
    void startLightStorm() override { note("light storm"); }
    void startMediumStorm() override { note("medium storm"); }
    void startHeavyStorm() override { note("heavy storm"); }
    void lightningFlash() override { note("flash"); }
    bool isDay() const override { return day; }
    void beginDaybreak(int length) override { note("daybreak " + std::to_string(length)); }
    void beginNightfall(int length) override { note("nightfall " + std::to_string(length)); }
    // The stored centre is written out even when the result is false; it is the result that tells
    // the caller whether there is a view to scroll from.
    bool viewCentre(int& x, int& y) const override {
        x = centre.first;
        y = centre.second;
        return hasView;
    }
    // The new centre is stored as well as noted, so a later viewCentre call sees where the last
    // step ended. Tests that need a known start must set centre again.
    void centreViewOn(int x, int y) override {
        centre = {x, y};
        note("centre " + std::to_string(x) + " " + std::to_string(y));
    }
    void updateView() override { note("update"); }
    void renderFrame() override { note("render"); }
    void sleep(uint32_t ms) override { note("sleep " + std::to_string(ms)); }
    void redrawMinimapFeatures() override { note("minimap features"); }
    void markMinimapForUpdate() override { note("minimap update"); }

    // The lines noted on the machine that plays the side, and forgetting them all.
    Events of(int side) const {
        // The lines keep the order in which they were noted, so comparing the result with a list
        // checks the order of the calls as well as their content.
        Events out;
        for (const auto& [s, line] : lines)
            if (s == side) out.push_back(line);
        return out;
    }
    // Only the lines are dropped. popupKind, triggers, timer, day, hasView and centre keep their
    // values, so a row that depends on one of them sets it itself.
    void clear() { lines.clear(); }

    // These fields, down to centre, are the answers the handlers get. One object serves all three
    // machines, so a value set here holds for each of them at once.
    int popupKind = -1;
    int triggers = 0;
    int32_t timer = 0;
    bool day = true;
    bool hasView = false;
    std::pair<int, int> centre{0, 0};
    // One list for all machines. Comparing it whole, and not through of(), also proves that no
    // other machine did anything.
    std::vector<std::pair<int, std::string>> lines;

private:
    // The side is read at the moment of the call, so the line belongs to the machine that is
    // current then. A handler run outside asMachine would be noted under the wrong side.
    void note(const std::string& line) { lines.emplace_back(net::localSide(), line); }
};

// The figure services' sight reveal, written down.
class RevealRecorder final : public world::FigureServices {
public:
    // Each row starts with the side of the current machine, followed by the arguments as they
    // came. The radius noted is the one the handler passed on, after any limit it applied.
    bool revealSight(int x, int y, int radius, int facing, int shape, int mode) override {
        reveals.push_back({net::localSide(), x, y, radius, facing, shape, mode});
        return true;
    }
    std::vector<std::vector<int>> reveals;
};

// Three machines on a 16 x 12 map, each keeping its own game values; sides 0-2 active with
// names and colours; two units of each side. The recording services are installed. The trigger
// table holds 16 triggers whose slots 0-3 are switch-setting messages, except trigger 3: a plain
// message in slot 1 and a sound in slot 2.
class TriggerActions : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes before anything is written, because the loop below fills in the sides machine
        // by machine and relies on each having its own copy.
        machines.separateGameValues();
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            // map_ is declared before machines in the fixture, so it is destroyed after them and
            // outlives the grids made from it.
            ASSERT_TRUE(machine.world.grid().createMovementGrid(&map_, kMapWidth, kMapHeight));
            machines.asMachine(machine, [] {
                // The setup is reset first and the three sides are filled in on top of it; the
                // other way round the reset would come after the names and colours.
                game::resetGameSetup();
                const char* names[] = {"Ash", "Birch", "Cedar"};
                for (int side = 0; side < 3; ++side) {
                    game::playerHeader(side).active = 1;
                    // Sides 0, 1 and 2 get colours 4, 5 and 6. The colour is the last number of a
                    // defeat line, which is why Birch's line ends in 5 and Cedar's in 6.
                    game::playerHeader(side).colour = static_cast<int16_t>(side + 4);
                    // strncpy pads a short name with zeros up to the given length, so these names
                    // end properly although the last byte of the field is not written.
                    std::strncpy(game::sideGameState(side).playerName, names[side], game::kPlayerNameBytes - 1);
                }
            });
        }
        const world::UnitStats stats;
        for (int16_t side = 0; side < 3; ++side) {
            // The ids are 10 and 11, 2010 and 2011, 4010 and 4011, standing in columns 2, 6 and 10
            // on rows 2 and 3. Tests name these ids and tiles directly, so a change here must be
            // carried over to them.
            machines.spawnEverywhere(side * 2000 + 10, side, 2 + 4 * side, 2, stats);
            machines.spawnEverywhere(side * 2000 + 11, side, 2 + 4 * side, 3, stats);
        }
        world::resetGameServicesForTest();
        audio::announcementsMade().clear();
        // Only the two texts whose wording the tests compare are supplied: the defeat line, with
        // the player's name put in for %s, and the countdown line.
        const std::string texts =
            datakit::gameTextFileContent({{192, "%s has been defeated."}, {367, "The countdown has been extended."}});
        ASSERT_TRUE(core::gameTextTable().parse(texts.data(), texts.size()));
        // Delivered commands run through the real executor, so the tests see the handlers
        // themselves at work; only the services they call are replaced by recorders.
        net::currentExecutor() = net::executeCommand;
        net::setPlayServices(&play);
        world::setFigureServices(&reveal);
        campaign::TriggerTable& table = campaign::triggerTable();
        // The trigger table is a global that other tests may have used, so it is emptied before it
        // is filled and emptied again in TearDown.
        campaign::clearTriggerTable(table);
        for (int i = 0; i < kTriggers; ++i) {
            table.triggers[i].inUse = 1;
            for (campaign::TriggerAction& action : table.triggers[i].actions) {
                action.inUse = 1;
                action.type = 22;
            }
        }
        // Trigger 3 is the one with mixed kinds: slot 1 serves the tests that need a plain
        // message, slot 2 those that need an action which is not a message. Changing its types
        // turns accepted commands into refused ones.
        table.triggers[3].actions[1].type = 21;
        table.triggers[3].actions[2].type = 7;
        // Indexes 0 to 15 are in use. This is the count that bounds a 453: the test of that
        // command leaves play.triggers at 0 and its action still runs.
        table.count = kTriggers;
    }
    // play and reveal are members of the fixture and die with it, so the global pointers to them
    // are taken back here, before the members are destroyed.
    void TearDown() override {
        campaign::clearTriggerTable(campaign::triggerTable());
        net::setPlayServices(nullptr);
        world::setFigureServices(nullptr);
        world::resetGameServicesForTest();
        core::gameTextTable().clear();
        audio::announcementsMade().clear();
    }

    // A command delivered to one machine from a sender, as the network delivers it (the code
    // table checks it first); then the network delivers what that sent.
    void deliver(WorldMachine& to, uint16_t code, const Bytes& payload, int32_t sender) {
        // A message is its code, low byte first, followed by the payload. For 450, which is
        // 0x01C2, the first two bytes are C2 and 01.
        Bytes message{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
        message.insert(message.end(), payload.begin(), payload.end());
        // The message is handled while the receiving machine is current, and the sender id goes
        // along with it. That id is how a test chooses between a command from the host and one
        // from somebody else.
        machines.asMachine(to, [&] { to.session.deliverMessage(message.data(), static_cast<uint32_t>(message.size()), sender); });
        machines.pumpAll();
    }
    // From the host's own machine.
    void fromHost(WorldMachine& to, uint16_t code, const Bytes& payload) { deliver(to, code, payload, host.playerId); }
    // Sent by a machine to every machine (run there too), then delivered.
    void send(WorldMachine& from, uint16_t code, const Bytes& payload) {
        machines.asMachine(from, [&] {
            // Unlike deliver, this takes the sending machine's own way out, so the command also
            // runs on the sender and the other machines see it as coming from that player.
            machines.services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        machines.pumpAll();
    }
    template <typename T>
    T on(WorldMachine& machine, const std::function<T()>& read) {
        T value{};
        machines.asMachine(machine, [&] { value = read(); });
        return value;
    }

    static constexpr int kTriggers = 16;
    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(kMapWidth, kMapHeight);
    WorldMachines machines{3};
    // The references are bound to machines, so they have to be declared after it: members are
    // initialised in the order of their declaration.
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest(1);
    WorldMachine& guest2 = machines.guest(2);
    RecordingPlay play;
    RevealRecorder reveal;
};

// ---- payloads

// Every payload written by the trigger logic's sender, by the test data writer and read back and
// written again: the same bytes, of the table's length.
TEST_F(TriggerActions, EveryPayloadTravelsByteForByte) {
    net::MessageWindowCommand window;
    window.confirm = 1;
    window.actionSlot = 4;
    // 70000 does not fit in 16 bits, so a trigger index cut to a short anywhere on the way would
    // change the bytes. The negative parameter below does the same for a lost sign.
    window.triggerIndex = 70000;
    window.parameter = -3;
    window.actionType = 22;
    // Only the five letters are copied. The rest of the field keeps the bytes the record started
    // with, and these have to match the padding of the test data writer.
    std::memcpy(window.name.data(), "Intro", 5);
    window.side = 2;
    const int16_t amounts[4] = {10, -20, 300, 4000};
    using net::MessageWindowCommand;
    // The sender functions and the test data writer take some arguments in a different order, and
    // the rows allow for it. sendPlayerTriggerAction(1, 9, -7) names the side first, while
    // playerTriggerActionPayload(9, 1, -7) has it second; 461, 462 and 464 differ in a similar
    // way.
    const struct {
        uint16_t code;
        std::function<void()> sendIt;
        Bytes written;
        Bytes (*repacked)(const Bytes&);
    } cases[] = {
        {450, [] { net::sendSideOutcome(3, true); }, datakit::sideOutcomePayload(3, 1),
         &repacked<net::SideOutcomeCommand, net::unpackSideOutcome, net::packSideOutcome>},
        {451, [&] { net::sendGiveResources(5, amounts); }, datakit::giveResourcesPayload(5, 10, -20, 300, 4000),
         &repacked<net::GiveResourcesCommand, net::unpackGiveResources, net::packGiveResources>},
        {452, [] { net::sendTriggerSwitches(-2); }, datakit::triggerSwitchesPayload(-2),
         &repacked<int16_t, net::unpackTriggerSwitches, net::packTriggerSwitches>},
        {453, [] { net::sendPlayerTriggerAction(1, 9, -7); }, datakit::playerTriggerActionPayload(9, 1, -7),
         &repacked<net::PlayerTriggerActionCommand, net::unpackPlayerTriggerAction, net::packPlayerTriggerAction>},
        {454, [] { net::sendSpawnFeature(12, 300, -1); }, datakit::spawnFeaturePayload(12, 300, -1),
         &repacked<net::SpawnFeatureCommand, net::unpackSpawnFeature, net::packSpawnFeature>},
        {455, [] { net::sendAddMana(2, -40, true, 4011); }, datakit::addManaPayload(2, -40, 1, 4011),
         &repacked<net::AddManaCommand, net::unpackAddMana, net::packAddMana>},
        {456, [] { net::sendStartRain(true, 2); }, datakit::startRainPayload(1, 2),
         &repacked<net::StartRainCommand, net::unpackStartRain, net::packStartRain>},
        {457, [] { net::sendLightningFlash(); }, datakit::lightningPayload(), &repackedFlash},
        {458, [] { net::sendDayNight(true, 3); }, datakit::dayNightPayload(1, 3),
         &repacked<net::DayNightCommand, net::unpackDayNight, net::packDayNight>},
        {459, [&] { net::sendMessageWindow(window); }, datakit::messageWindowPayload(1, 4, 70000, -3, 22, "Intro", 2),
         &repacked<MessageWindowCommand, net::unpackMessageWindow, net::packMessageWindow>},
        {460, [] { net::sendTriggerCall(70000, -1); }, datakit::triggerCallPayload(70000, -1),
         &repacked<net::TriggerCallCommand, net::unpackTriggerCall, net::packTriggerCall>},
        {461, [] { net::sendMoveView(1, 15, 11, true); }, datakit::moveViewPayload(15, 11, 1, 1),
         &repacked<net::MoveViewCommand, net::unpackMoveView, net::packMoveView>},
        {462, [] { net::sendRevealArea(6, 7, 8, 40); }, datakit::revealAreaPayload(7, 8, 40, 6),
         &repacked<net::RevealAreaCommand, net::unpackRevealArea, net::packRevealArea>},
        {463, [] { net::sendTriggerFired(65536, 1, -300); }, datakit::triggerFiredPayload(65536, 1, -300),
         &repacked<net::TriggerFiredCommand, net::unpackTriggerFired, net::packTriggerFired>},
        {464, [] { net::sendCountdownAdd(3, -90); }, datakit::countdownAddPayload(-90, 3),
         &repacked<net::CountdownAddCommand, net::unpackCountdownAdd, net::packCountdownAdd>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto entry = net::findCommandEntry(c.code);
        ASSERT_TRUE(entry.has_value());
        // The length in the command table is compared with bytes made independently of the packing
        // code, so a record and a table entry that drift apart are noticed.
        EXPECT_EQ(c.written.size(), entry->length);
        // The list of sent commands is emptied first, so the single payload expected below can
        // only come from this row's sender.
        machines.services(host).sent.clear();
        machines.asMachine(host, c.sendIt);
        const auto sent = machines.services(host).sentPayloads(c.code);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.written);
        // Reading and writing back would miss a pair that swaps two fields in the same way; the
        // comparison of the sent bytes above covers that case.
        EXPECT_EQ(c.repacked(c.written), c.written);
        // A byte short or long is refused by every reader.
        if (c.code == 457) continue;
        Bytes longer = c.written;
        longer.push_back(0);
        EXPECT_EQ(c.repacked(longer), Bytes{});
        EXPECT_EQ(c.repacked(Bytes(c.written.begin(), c.written.end() - 1)), Bytes{});
    }
}

// ---- 450

// One machine (the host, side 0) meets a series of outcomes; each row starts from a fresh game.
TEST_F(TriggerActions, SideOutcomesEndTheGameOnceOrLetADefeatedSideLeave) {
    // In the row with the last opponent, the first defeat leaves side 2 in play and shows the
    // line. The second leaves nobody against this side, so it becomes a victory: no second line,
    // no second announcement, and side 2 is not marked out.
    const struct {
        const char* what;
        // The pairs of a row are delivered one after another into the same game, without a reset
        // between them. That is how the rows with a repeated defeat show that the second one adds
        // nothing.
        std::vector<std::pair<int, int>> outcomes;  // (side, won)
        bool allyOfTwo;
        int popupKind;
        Events seen;
        // The announcement numbers in the order they were made: 11 when an enemy is defeated and
        // 10 when an ally is. A win or a loss of this side's own makes none here.
        std::vector<int> announced;
        uint8_t gameOver;
        std::vector<uint8_t> out;  // sides 0-2
    } cases[] = {
        {"this side wins", {{0, 1}}, false, 3, {"close popup", "panel mode", "card", "victory"}, {}, 1, {0, 0, 0}},
        {"the kept popup stays open", {{0, 1}}, false, 12, {"panel mode", "card", "victory"}, {}, 1, {0, 0, 0}},
        {"this side is defeated, twice", {{0, 0}, {0, 0}}, false, -1, {"close popup", "panel mode", "card", "defeat"},
         {}, 1, {1, 0, 0}},
        {"an enemy wins", {{2, 1}}, false, -1, {"close popup", "panel mode", "card", "defeat"}, {}, 1, {1, 0, 0}},
        {"an ally wins", {{2, 1}}, true, -1, {"close popup", "panel mode", "card", "victory"}, {}, 1, {0, 0, 0}},
        {"an enemy is defeated, twice", {{1, 0}, {1, 0}}, false, -1, {"line 1 'Birch has been defeated.' 1 3 5"},
         {11}, 0, {0, 1, 0}},
        {"an ally is defeated", {{2, 0}}, true, -1, {"line 2 'Cedar has been defeated.' 1 3 6"}, {10}, 0, {0, 0, 1}},
        {"the last opponent is defeated", {{1, 0}, {2, 0}}, false, -1,
         {"line 1 'Birch has been defeated.' 1 3 5", "close popup", "panel mode", "card", "victory"}, {11}, 1,
         {0, 1, 0}},
        {"no player side, no outcome", {{6, 0}, {6, 1}, {7, 1}, {-1, 0}, {1, 2}}, false, -1, {}, {}, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machines.asMachine(host, [&] {
            // The rows share one fixture, so what an outcome leaves behind is taken back first. A
            // game already over would otherwise swallow the next row's outcome, just as it does
            // the second defeat in the row with two.
            game::gameOverFlag() = 0;
            for (int side = 0; side < 3; ++side) game::sideGameState(side).out = 0;
            // The alliance table is the host's own setup record.
            world::setAllianceForTest(0, 2, c.allyOfTwo);
            // The alliance is set in both directions, and each row sets it, so an ally from one
            // row does not carry over into the next.
            world::setAllianceForTest(2, 0, c.allyOfTwo);
        });
        play.clear();
        play.popupKind = c.popupKind;
        audio::announcementsMade().clear();
        // The outcome goes to the host's machine alone, so the units and flags on the other
        // machines play no part in these rows.
        for (const auto& [side, won] : c.outcomes) fromHost(host, 450, datakit::sideOutcomePayload(side, won));
        EXPECT_EQ(play.of(0), c.seen);
        EXPECT_EQ(audio::announcementsMade(), c.announced);
        machines.asMachine(host, [&] {
            EXPECT_EQ(game::gameOverFlag(), c.gameOver);
            for (int side = 0; side < 3; ++side) EXPECT_EQ(game::sideGameState(side).out, c.out[side]) << side;
        });
    }
}

// A defeated side that leaves hides its victory counter; with only it and this side left the
// line is not shown (one side still in).
TEST_F(TriggerActions, ADefeatedSideLeavingAloneWithThisSideShowsNoLine) {
    machines.asMachine(host, [] {
        // With side 2 inactive and side 0 already out, side 1 is the only active side still in
        // when its own defeat arrives.
        game::playerHeader(2).active = 0;
        // The counter is switched on beforehand, so the 0 checked at the end must come from the
        // command.
        game::sideGameState(1).victory.shown = 1;
        game::sideGameState(0).out = 1;  // this side lost earlier
    });
    fromHost(host, 450, datakit::sideOutcomePayload(1, 0));
    EXPECT_EQ(play.of(0), Events{});
    machines.asMachine(host, [] {
        EXPECT_EQ(game::sideGameState(1).out, 1);
        EXPECT_EQ(game::sideGameState(1).victory.shown, 0);
        // The game is not declared over either, and the empty list of lines above shows that
        // neither victory nor defeat was started.
        EXPECT_EQ(game::gameOverFlag(), 0);
    });
}

// The host's 450, 451 and 455 leave every machine with the same state: the defeated side out
// and its units gone everywhere, the stocks and the mana alike.
TEST_F(TriggerActions, TheHostsOutcomeResourcesAndManaLeaveEveryMachineAlike) {
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        machines.asMachine(machine, [&] {
            // Side 1 gets a hero on each machine, because a mana command with the hero flag falls
            // back to the named unit when the side has none. With the hero in place the record
            // goes from 5 to 5 + 7 = 12.
            machine.registry().sideHero[1] = machine.findUnit(2010);
            rules::sideHeroRecord(1).mana = 5;
        });
    }
    const uint64_t digestBefore = machines.worldDigest(host);
    send(host, 451, datakit::giveResourcesPayload(1, 10, 20, 30, 40));
    send(host, 455, datakit::addManaPayload(1, 7, 1, -1));
    // Unit 4011 belongs to side 2, so this has to be sent before the 450 that removes that side's
    // units.
    send(host, 455, datakit::addManaPayload(2, 9, 0, 4011));
    send(host, 450, datakit::sideOutcomePayload(2, 0));
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        SCOPED_TRACE(machine.name);
        machines.asMachine(machine, [&] {
            const int16_t* stock = game::playerResources(1);
            EXPECT_EQ((std::vector<int>{stock[0], stock[1], stock[2], stock[3]}), (std::vector<int>{10, 20, 30, 40}));
            EXPECT_EQ(rules::sideHeroRecord(1).mana, 12);
            EXPECT_EQ(game::sideGameState(2).out, 1);
            for (int32_t id : {4010, 4011}) {
                // The unit may already be gone from the machine or still be there as a dead one;
                // both count as removed.
                const world::Unit* unit = machine.findUnit(id);
                EXPECT_TRUE(!unit || unit->isDead()) << id;
            }
        });
    }
    EXPECT_TRUE(machines.digestsAgree());
    // Machines that had all ignored the commands would agree too. Comparing with the digest from
    // before shows that the world really changed.
    EXPECT_NE(machines.worldDigest(host), digestBefore);
    // Side 2's own machine lost; the others saw the line.
    EXPECT_EQ(play.of(2), (Events{"close popup", "panel mode", "card", "defeat"}));
    // Nothing about leaving the game appears here: with side 0 still in play, side 2's defeat does
    // not decide the game for side 1.
    EXPECT_EQ(play.of(1), (Events{"line 2 'Cedar has been defeated.' 1 3 6"}));
}

// Unit mana goes to a unit of the side named; a hero command without a hero falls back to the
// unit; unknown units and other sides change nothing.
TEST_F(TriggerActions, ManaGoesToTheSidesHeroOrToTheNamedUnitOfThatSide) {
    // The rows build on one another, since nothing resets the mana between them. Unit 10 goes from
    // 0 to 6 and then to 12, and the refused rows after that must leave it at 12. Reordering them
    // or adding one changes the expected numbers.
    const struct {
        const char* what;
        Bytes payload;
        int heroMana, unit10Mana;
    } cases[] = {
        {"the unit", datakit::addManaPayload(0, 6, 0, 10), 5, 6},
        {"no hero: the unit", datakit::addManaPayload(0, 6, 1, 10), 5, 12},
        {"another side's id", datakit::addManaPayload(1, 6, 0, 10), 5, 12},
        {"no such unit", datakit::addManaPayload(0, 6, 0, 1999), 5, 12},
        {"side 7", datakit::addManaPayload(7, 6, 1, 10), 5, 12},
    };
    // Side 0 has a hero record but no hero. The 5 is there so that mana given to the record by
    // mistake would show, even in the row that sets the hero flag.
    machines.asMachine(host, [] { rules::sideHeroRecord(0).mana = 5; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fromHost(host, 455, c.payload);
        machines.asMachine(host, [&] {
            EXPECT_EQ(rules::sideHeroRecord(0).mana, c.heroMana);
            EXPECT_EQ(host.findUnit(10)->mana, c.unit10Mana);
        });
    }
}

// ---- 461, 462

TEST_F(TriggerActions, TheViewScrollsInStepsOfTwoTilesWithPausesOrJumpsAndStaysOnTheMap) {
    // From column 2 to column 7 the centre goes to 4, 6 and then 7, the last step being cut to the
    // one column that remains. The pause comes between steps, so there is none after the last.
    const Events scrolled = {"centre 4 3", "update", "render", "sleep 40", "centre 6 3", "update", "render",
                             "sleep 40", "centre 7 3", "update", "render"};
    // The payload holds x, y, the way of moving (1 scrolls, 0 jumps) and the side. In the diagonal
    // row both axes move together, each by at most two: from 2, 3 to 4, 5 and then to 5, 6.
    const struct {
        const char* what;
        Bytes payload;
        bool hasView;
        Events seen;
    } cases[] = {
        {"five columns: 2, 2, 1", datakit::moveViewPayload(7, 3, 1, 0), true, scrolled},
        {"diagonal", datakit::moveViewPayload(5, 6, 1, 0), true,
         {"centre 4 5", "update", "render", "sleep 40", "centre 5 6", "update", "render"}},
        {"already there", datakit::moveViewPayload(2, 3, 1, 0), true, {}},
        {"jump", datakit::moveViewPayload(7, 3, 0, 0), true, {"centre 7 3"}},
        {"no view: jump", datakit::moveViewPayload(7, 3, 1, 0), false, {"centre 7 3"}},
        {"the last column", datakit::moveViewPayload(kMapWidth - 1, 3, 0, 0), true, {"centre 15 3"}},
        {"the map's width", datakit::moveViewPayload(kMapWidth, 3, 0, 0), true, {}},
        {"the map's height", datakit::moveViewPayload(2, kMapHeight, 0, 0), true, {}},
        {"left of the map", datakit::moveViewPayload(-1, 3, 1, 0), true, {}},
        {"another side's view", datakit::moveViewPayload(7, 3, 1, 1), true, {}},
        {"neither scroll nor jump", datakit::moveViewPayload(7, 3, 2, 0), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play.clear();
        play.hasView = c.hasView;
        // The row before may have moved the stored centre, so each row starts again from column 2,
        // row 3, the place the expected steps are counted from.
        play.centre = {2, 3};
        fromHost(host, 461, c.payload);
        EXPECT_EQ(play.of(0), c.seen);
    }
}

TEST_F(TriggerActions, ARevealedAreaIsForThisSideOrEverybodyWithItsRadiusKeptTo30) {
    // The radius is held between 0 and 30, so 40 becomes 30 and -4 becomes 0; the reveal still
    // takes place with radius 0. The last payload value is the side, and with 6, for everybody,
    // the noted side is still 0 because that is the machine the command reached.
    const struct {
        const char* what;
        Bytes payload;
        std::vector<std::vector<int>> reveals;  // side, x, y, radius, facing, shape, mode
    } cases[] = {
        {"radius 3", datakit::revealAreaPayload(5, 6, 3, 0), {{0, 5, 6, 3, 0, 4, 0}}},
        {"radius 40", datakit::revealAreaPayload(5, 6, 40, 0), {{0, 5, 6, 30, 0, 4, 0}}},
        {"radius -4", datakit::revealAreaPayload(5, 6, -4, 0), {{0, 5, 6, 0, 0, 4, 0}}},
        {"everybody", datakit::revealAreaPayload(5, 6, 3, 6), {{0, 5, 6, 3, 0, 4, 0}}},
        {"another side", datakit::revealAreaPayload(5, 6, 3, 1), {}},
        {"off the map", datakit::revealAreaPayload(kMapWidth, 6, 3, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reveal.reveals.clear();
        fromHost(host, 462, c.payload);
        EXPECT_EQ(reveal.reveals, c.reveals);
    }
}

// ---- 456-458, 452, 453

TEST_F(TriggerActions, WeatherAndDayAndNightFollowTheCommands) {
    // A 458 acts only when it would change the time of day: nightfall (1) needs day and daybreak
    // (0) needs night. A strength outside 0 to 2 starts no weather, neither the nearest one nor a
    // default. The switch word 0x0105 is 261 in decimal.
    const struct {
        const char* what;
        uint16_t code;
        Bytes payload;
        bool day;
        Events seen;
    } cases[] = {
        {"rain 0", 456, datakit::startRainPayload(0, 0), true, {"light rain"}},
        {"rain 1", 456, datakit::startRainPayload(0, 1), true, {"medium rain"}},
        {"rain 2", 456, datakit::startRainPayload(0, 2), true, {"heavy rain"}},
        {"storm 0", 456, datakit::startRainPayload(1, 0), true, {"light storm"}},
        {"storm 1", 456, datakit::startRainPayload(1, 1), true, {"medium storm"}},
        {"storm 2", 456, datakit::startRainPayload(1, 2), true, {"heavy storm"}},
        {"strength 3", 456, datakit::startRainPayload(1, 3), true, {}},
        {"strength -1", 456, datakit::startRainPayload(0, -1), true, {}},
        {"lightning", 457, datakit::lightningPayload(9), true, {"flash"}},
        {"nightfall by day", 458, datakit::dayNightPayload(1, 3), true, {"nightfall 3"}},
        {"nightfall by night", 458, datakit::dayNightPayload(1, 3), false, {}},
        {"daybreak by night", 458, datakit::dayNightPayload(0, 2), false, {"daybreak 2"}},
        {"daybreak by day", 458, datakit::dayNightPayload(0, 2), true, {}},
        {"neither", 458, datakit::dayNightPayload(2, 2), false, {}},
        {"switch word", 452, datakit::triggerSwitchesPayload(0x0105), true, {"switches 261"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play.clear();
        play.day = c.day;
        // The commands go to a guest, which shows that these handlers act on machines other than
        // the host's. The lines are therefore read for side 1.
        fromHost(guest, c.code, c.payload);
        EXPECT_EQ(play.of(1), c.seen);
    }
}

TEST_F(TriggerActions, APlayersTriggerActionRunsOnlyOnThatPlayersGuestMachine) {
    // The payload is slot, side, trigger: slot 2 of trigger 3 is the sound action from SetUp,
    // which a 453 may name.
    send(host, 453, datakit::playerTriggerActionPayload(2, 1, 3));
    send(host, 453, datakit::playerTriggerActionPayload(2, 0, 3));  // the host's own side: not on the host
    send(host, 453, datakit::playerTriggerActionPayload(2, 6, 3));
    // The whole list is compared, so the one line also proves that the host and the other guest,
    // which received the same three commands, ran nothing.
    EXPECT_EQ(play.lines, (std::vector<std::pair<int, std::string>>{{1, "action 1 3 2"}}));
}

// ---- 459, 460

TEST_F(TriggerActions, AGuestsAnswerIsTakenOnlyForAnOpenConfirmingWindowOfItsSide) {
    // The plain message window (no confirmation) on side 1 with its sound; then a confirming one.
    send(host, 459, datakit::messageWindowPayload(0, -1, -1, 1, 21, "Hello", 1));
    EXPECT_EQ(play.of(1), (Events{"close popup", "window 'Hello' 0 -1 -1", "card", "sound Bing.wav 70"}));
    EXPECT_EQ(play.of(0), Events{});
    send(guest, 460, datakit::triggerCallPayload(-1, -1));
    // After the next command two windows of side 1 await an answer: trigger 7 slot 2 and trigger 8
    // slot 3.
    send(host, 459, datakit::messageWindowPayload(1, 2, 7, 0, 22, "Intro", 1));
    // A newer window replaces it on the guest's screen; the replaced one still answers as it closes.
    send(host, 459, datakit::messageWindowPayload(1, 3, 8, 0, 22, "Next", 1));
    play.clear();
    // The order of the rows matters, because an answer that is taken uses up its window: trigger 7
    // slot 2 is accepted once and refused when it comes again. The first row pairs the trigger of
    // one open window with the slot of the other, so both values must belong to the same window.
    const struct {
        const char* what;
        WorldMachine& from;
        Bytes payload;
        bool taken;
    } cases[] = {
        {"another slot", guest, datakit::triggerCallPayload(7, 3), false},
        {"another guest", guest2, datakit::triggerCallPayload(7, 2), false},
        {"the replaced window's answer", guest, datakit::triggerCallPayload(7, 2), true},
        {"the newer window's answer", guest, datakit::triggerCallPayload(8, 3), true},
        {"the same answer again", guest, datakit::triggerCallPayload(7, 2), false},
        {"the host's own, always", host, datakit::triggerCallPayload(1, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play.clear();
        send(c.from, 460, c.payload);
        // The expected line is built from the payload itself, so a row has to state its trigger
        // and slot only once. The payload is two 32-bit numbers, hence the 8.
        net::TriggerCallCommand call;
        ASSERT_TRUE(net::unpackTriggerCall(c.payload.data(), 8, call));
        const std::string line = "call " + std::to_string(call.triggerIndex) + " " + std::to_string(call.actionSlot) + " 1";
        // An answer that is taken runs exactly once on each machine, the sender's included. One
        // that is refused runs nowhere, not even on the guest that sent it.
        for (int side = 0; side < 3; ++side)
            EXPECT_EQ(play.of(side), c.taken ? Events{line} : Events{}) << side;
    }
}

// Each side keeps its last four unanswered windows: an answer to an older one is refused.
TEST_F(TriggerActions, OnlyTheLastFourUnansweredWindowsOfASideCanBeAnswered) {
    // Five windows are opened, for triggers 10 to 14, and the fifth pushes out the first. The
    // answer for 10 is then refused, while 11, the oldest one kept, and 14, the newest, are
    // accepted.
    for (int trigger = 10; trigger < 15; ++trigger)
        send(host, 459, datakit::messageWindowPayload(1, 1, trigger, 0, 22, "Step", 2));
    play.clear();
    send(guest2, 460, datakit::triggerCallPayload(10, 1));
    EXPECT_EQ(play.of(0), Events{});
    send(guest2, 460, datakit::triggerCallPayload(11, 1));
    send(guest2, 460, datakit::triggerCallPayload(14, 1));
    EXPECT_EQ(play.of(0), (Events{"call 11 1 1", "call 14 1 1"}));
}

// The window gets the name as a bare file name, cut to its field; any other name shows nothing.
TEST_F(TriggerActions, AMessageNameIsCutToItsFieldAndOnlyABareNameIsUsed) {
    const std::string thirty(30, 'q');
    // An empty second value stands for a refused name: there must be no lines at all, so not even
    // the open popup is closed for it. Thirty letters are not refused but shortened to 29.
    const struct {
        std::string name;
        std::string used;
    } cases[] = {
        {"Intro", "Intro"},
        {thirty, std::string(29, 'q')},
        {"..", ""},
        {"..\\Setup", ""},
        {"maps/secret", ""},
        {"C:boot", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play.clear();
        // Slot 1 of trigger 2 is a valid confirming message and side 0 is the receiving machine,
        // so the name is the only thing that can stop the window.
        fromHost(host, 459, datakit::messageWindowPayload(1, 1, 2, 0, 22, c.name, 0));
        EXPECT_EQ(play.of(0), c.used.empty() ? Events{} : (Events{"close popup", "window '" + c.used + "' 1 1 2", "card"}));
    }
}

// A 453, a confirming 459 or a 460 names an action of the table of its kind, a 463 or 464 a
// trigger below the in-use count; anything else changes nothing on any machine. A 459 never
// closes the game-over window.
TEST_F(TriggerActions, CommandsNamingNoSuchTriggerActionChangeNothing) {
    // The service's count is set to the table's 16, so a 463 or 464 with index 128 is refused for
    // its index and not because no trigger is in use.
    play.triggers = kTriggers;
    // Several rows differ from an accepted command in one value only. A 453 for trigger 3 is taken
    // with slot 2 but not with slot 1, which is a message; a confirming 459 or a 460 is refused
    // for slot 1 of the same trigger because that message is a plain one.
    const struct {
        const char* what;
        uint16_t code;
        Bytes payload;
    } cases[] = {
        {"453 index 128", 453, datakit::playerTriggerActionPayload(2, 1, 128)},
        {"453 past the count", 453, datakit::playerTriggerActionPayload(2, 1, kTriggers)},
        {"453 slot 4", 453, datakit::playerTriggerActionPayload(4, 1, 3)},
        {"453 slot -1", 453, datakit::playerTriggerActionPayload(-1, 1, 3)},
        {"453 a message slot", 453, datakit::playerTriggerActionPayload(1, 1, 3)},
        {"459 index 128", 459, datakit::messageWindowPayload(1, 0, 128, 0, 22, "Intro", 1)},
        {"459 slot 4", 459, datakit::messageWindowPayload(1, 4, 2, 0, 22, "Intro", 1)},
        {"459 a plain message slot", 459, datakit::messageWindowPayload(1, 1, 3, 0, 22, "Intro", 1)},
        {"459 a sound slot", 459, datakit::messageWindowPayload(1, 2, 3, 0, 22, "Intro", 1)},
        {"459 a path", 459, datakit::messageWindowPayload(0, -1, -1, 1, 21, "..\\x", 1)},
        {"460 index 128", 460, datakit::triggerCallPayload(128, 0)},
        {"460 slot 4", 460, datakit::triggerCallPayload(2, 4)},
        {"460 a plain message slot", 460, datakit::triggerCallPayload(3, 1)},
        {"463 index 128", 463, datakit::triggerFiredPayload(128, 1, 1)},
        {"464 index 128", 464, datakit::countdownAddPayload(30, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play.clear();
        // The command goes out from the host, the sender with the right to give it, and reaches
        // all three machines, so a refusal has to come from the handler's check of the payload.
        send(host, c.code, c.payload);
        EXPECT_EQ(play.lines, (std::vector<std::pair<int, std::string>>{}));
    }
    // Over the game-over window a message shows nothing; over any other popup it opens.
    play.popupKind = 12;
    // The parameter asks for the sound as well, so the empty list shows that the message is
    // dropped whole and not just its window.
    send(host, 459, datakit::messageWindowPayload(0, -1, -1, 1, 21, "Late", 1));
    EXPECT_EQ(play.lines, (std::vector<std::pair<int, std::string>>{}));
    play.popupKind = 13;
    // With parameter 0 there is no sound, so the expected lines stop at the card.
    send(host, 459, datakit::messageWindowPayload(0, -1, -1, 0, 21, "Late", 1));
    EXPECT_EQ(play.of(1), (Events{"close popup", "window 'Late' 0 -1 -1", "card"}));
}

// ---- 463, 464

TEST_F(TriggerActions, TriggerIndexesAreCheckedAndOnlyGuestsCopyTheFiredValues) {
    // Indexes 0 to 4 are in use, and the rows test both edges: 4 is taken, 5 and -1 are refused.
    play.triggers = 5;
    // Chosen close to the 16-bit limit of 32767: adding 30 stays below it, while adding 1000 gives
    // 33000 and would turn negative if the sum were kept in 16 bits.
    play.timer = 32000;
    // In the countdown rows the new timer value is the old one plus the seconds added, whereas the
    // countdown itself is started with the added seconds alone. The line that follows belongs to
    // no side, hence its -1.
    const struct {
        const char* what;
        WorldMachine& to;
        uint16_t code;
        Bytes payload;
        Events seen;
    } cases[] = {
        {"fired on a guest", guest, 463, datakit::triggerFiredPayload(4, 1, 3), {"fired 4 1 3"}},
        {"fired on the host", host, 463, datakit::triggerFiredPayload(4, 1, 3), {}},
        {"fired past the table", guest, 463, datakit::triggerFiredPayload(5, 1, 3), {}},
        {"fired below it", guest, 463, datakit::triggerFiredPayload(-1, 1, 3), {}},
        {"countdown", guest, 464, datakit::countdownAddPayload(30, 2),
         {"timer 2 32030", "stamp", "countdown 30 -1", "line -1 'The countdown has been extended.' 0 5 0"}},
        {"the timer goes past 16 bits", guest, 464, datakit::countdownAddPayload(1000, 4),
         {"timer 4 33000", "stamp", "countdown 1000 -1", "line -1 'The countdown has been extended.' 0 5 0"}},
        {"countdown past the table", guest, 464, datakit::countdownAddPayload(30, 5), {}},
        {"countdown below it", guest, 464, datakit::countdownAddPayload(30, -1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play.clear();
        fromHost(c.to, c.code, c.payload);
        EXPECT_EQ(play.of(c.to.side), c.seen);
    }
}

// ---- 454

TEST_F(TriggerActions, AFeatureOfATableRowIsPlacedOnEveryMachineAndBlocksItsTile) {
    // The type tables are shared by the whole process, so row 0 and the count are kept here, to be
    // put back once the feature has been tested.
    rules::TypeTables& tables = rules::typeTables();
    const rules::FeatureType savedRow = tables.features[0];
    const uint16_t savedCount = tables.featureCount;
    tables.features[0] = rules::FeatureType{};
    tables.features[0].code = rules::makeTypeCode("FROK");
    tables.features[0].footprint.width = 1;
    tables.features[0].footprint.height = 1;
    // With one row in the table, type 0 is the only valid one; the refused payloads below use 1
    // and -1, the numbers on either side of it.
    tables.featureCount = 1;
    const auto features = [&](WorldMachine& m) { return static_cast<int>(m.world.objectPool()->features.used()); };
    // The values are type, x and y. Two payloads name a missing row, the other two a tile just off
    // the map, at column 16 and at row -1.
    for (const Bytes& refused : {datakit::spawnFeaturePayload(1, 5, 5), datakit::spawnFeaturePayload(-1, 5, 5),
                                 datakit::spawnFeaturePayload(0, kMapWidth, 5), datakit::spawnFeaturePayload(0, 5, -1)})
        send(host, 454, refused);
    for (int m = 0; m < machines.size(); ++m) EXPECT_EQ(features(machines[m]), 0);
    EXPECT_EQ(play.of(0), Events{});
    // Tile 9, 7 is free, since the units stand in columns 2, 6 and 10 on rows 2 and 3.
    send(host, 454, datakit::spawnFeaturePayload(0, 9, 7));
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        SCOPED_TRACE(machine.name);
        EXPECT_EQ(features(machine), 1);
        const world::GridCell* cell = machine.world.grid().cellAt(9, 7, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->object, nullptr);
        EXPECT_EQ(cell->object->kind, world::kFeature);
        EXPECT_EQ(cell->object->side, world::kNeutralSide);
        // The units still hold their tiles.
        ASSERT_NE(machine.world.grid().cellAt(2, 2, 0)->object, nullptr);
        // Unit 10 was put on this tile by SetUp. Finding it there shows that placing the feature
        // left the rest of the grid as it was.
        EXPECT_EQ(machine.world.grid().cellAt(2, 2, 0)->object->id, 10);
        EXPECT_EQ(play.of(machine.side), (Events{"redraw", "minimap features", "minimap update"}));
    }
    tables.features[0] = savedRow;
    tables.featureCount = savedCount;
}

// ---- no world, no sender rights

TEST_F(TriggerActions, NoHandlerActsWithoutAWorldAndGuestsCannotSendTheHostsCommands) {
    // Triggers 1 and 2, which the commands below name, are in range with this count, so their
    // indexes are not what stops them.
    play.triggers = 5;
    const std::vector<std::pair<uint16_t, Bytes>> commands = {
        {450, datakit::sideOutcomePayload(0, 1)},         {451, datakit::giveResourcesPayload(0, 5, 5, 5, 5)},
        {452, datakit::triggerSwitchesPayload(3)},        {453, datakit::playerTriggerActionPayload(1, 0, 2)},
        {454, datakit::spawnFeaturePayload(0, 5, 5)},     {455, datakit::addManaPayload(0, 5, 0, 10)},
        {456, datakit::startRainPayload(1, 2)},           {457, datakit::lightningPayload()},
        {458, datakit::dayNightPayload(1, 3)},            {459, datakit::messageWindowPayload(1, 1, 2, 1, 21, "A", 0)},
        {460, datakit::triggerCallPayload(2, 1)},         {461, datakit::moveViewPayload(3, 3, 1, 0)},
        {462, datakit::revealAreaPayload(3, 3, 3, 0)},    {463, datakit::triggerFiredPayload(1, 1, 1)},
        {464, datakit::countdownAddPayload(30, 1)},
    };
    // A guest's copies of the host's commands are dropped by every machine (460 only by the
    // handler: no window is open).
    for (const auto& [code, payload] : commands) send(guest, code, payload);
    EXPECT_EQ(play.lines, (std::vector<std::pair<int, std::string>>{}));
    // Without a world (a game abandoned inside a pump) nothing happens either.
    play.hasView = true;
    machines.asMachine(guest, [&] {
        // The world is put back before the function given to asMachine ends, so the machine is
        // left with the world it had.
        world::WorldState* world = world::currentWorld();
        world::setCurrentWorld(nullptr);
        for (const auto& [code, payload] : commands) {
            Bytes message{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
            message.insert(message.end(), payload.begin(), payload.end());
            // This calls the session directly, since the test is already running as the guest and
            // deliver() would switch machines and pump in the middle of it. The host is named as
            // the sender, so the missing world is what has to stop the commands.
            guest.session.deliverMessage(message.data(), static_cast<uint32_t>(message.size()), host.playerId);
        }
        // A 451 that had run would have left 5 in this stock, and the 450 that lets side 0 win
        // would have set the game-over flag checked next.
        EXPECT_EQ(game::playerResources(0)[0], 0);
        EXPECT_EQ(game::gameOverFlag(), 0);
        world::setCurrentWorld(world);
    });
    EXPECT_EQ(play.lines, (std::vector<std::pair<int, std::string>>{}));
    // Reveals are kept in their own recorder, so the empty list of lines does not cover the 462,
    // and this checks it for both halves of the test.
    EXPECT_TRUE(reveal.reveals.empty());
}

}  // namespace
