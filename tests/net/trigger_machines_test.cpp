// Scenario triggers fired in a game of two machines (the host plays side 0, the guest side 1),
// each with its own trigger table, runtime and counters: the host's firings reach the guest
// through the commands, a counted event fires on both machines but its commands come from the
// host alone, and a guest's key trigger shows its message on the guest.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_statistics.h"
#include "campaign/trigger_table.h"
#include "datakit/wav_writer.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/play_services.h"
#include "net/trigger_action_commands.h"
#include "rules/type_records.h"
#include "support/recording_sound_library.h"
#include "support/trigger_records.h"
#include "support/world_machines.h"
#include "ui/game_screen.h"
#include "ui/popup_window.h"
#include "ui/tutorial_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/ascii_map.h"
#include "world/game_services.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;
using Lines = std::vector<std::pair<int, std::string>>;

constexpr int kMapSize = 24;
constexpr int kHostSide = 0;
constexpr int kGuestSide = 1;

// What one machine keeps of the triggers: swapped with the process's values while it is installed.
struct TriggerState {
    campaign::TriggerTable table;
    campaign::TriggerRuntime runtime;
    campaign::TriggerEngine engine;
    std::array<campaign::UnitStatistics, campaign::kStatisticsSides> units;
};

void swapTriggerState(TriggerState& state) {
    std::swap(campaign::triggerTable(), state.table);
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) std::swap(*runtime, state.runtime);
    std::swap(campaign::triggerEngine(), state.engine);
    for (int side = 0; side < campaign::kStatisticsSides; ++side)
        std::swap(campaign::unitStatistics(side), state.units[static_cast<size_t>(side)]);
}

// The message windows opened, by the side of the machine that opened them.
class WindowRecorder final : public net::PlayServices {
public:
    int openPopupKind() const override { return -1; }
    void openTriggerMessageWindow(const std::string& name, int confirm, int32_t slot, int32_t trigger) override {
        windows.emplace_back(net::localSide(), name + " " + std::to_string(confirm) + " " + std::to_string(slot) + " " +
                                                   std::to_string(trigger));
    }
    Lines windows;
};

class TriggerMachines : public ::testing::Test {
protected:
    void SetUp() override {
        machines.separateGameValues();
        machines.swapMachineState = [this](WorldMachine& m) { swapTriggerState(states[static_cast<size_t>(m.slot)]); };
        rules::TypeTables& tables = rules::typeTables();
        savedArmy_ = tables.armies[0];
        savedArmyCount_ = tables.armyCount;
        tables.armies[0] = rules::ArmyType{};
        tables.armies[0].code = rules::makeTypeCode("AHFM");
        tables.armies[0].footprint.width = tables.armies[0].footprint.height = 1;
        tables.armyCount = 1;
        rig.makeEngine();
        datakit::WavSound horn;
        horn.samples.assign(64, 0);
        const std::vector<uint8_t> wav = datakit::wavBytes(horn);
        rig.addFile("Data/Horn.wav", std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
        campaign::createTriggerRuntime();
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            ASSERT_TRUE(machine.world.grid().createMovementGrid(&map_, kMapSize, kMapSize));
            machine.world.grid().pathClasses().rebuild(map_);
            machines.asMachine(machine, [this] {
                game::resetGameSetup();
                game::setPlayMode(1);
                for (int side : {kHostSide, kGuestSide}) game::playerHeader(side).active = 1;
                fillTable(campaign::triggerTable());
                campaign::TriggerRuntime& runtime = *campaign::triggerRuntime();
                campaign::initTriggerRuntime(runtime);
                campaign::enableTriggers(runtime);
            });
        }
        world::resetGameServicesForTest();
        net::setPlayServices(&play);
        rig.library.clearCalls();
    }
    void TearDown() override {
        net::setPlayServices(nullptr);
        machines.swapMachineState = nullptr;
        campaign::freeTriggerRuntime();
        campaign::clearTriggerTable(campaign::triggerTable());
        campaign::triggerEngine() = campaign::TriggerEngine{};
        rules::TypeTables& tables = rules::typeTables();
        tables.armies[0] = savedArmy_;
        tables.armyCount = savedArmyCount_;
        world::resetGameServicesForTest();
    }

    static campaign::Trigger& add(campaign::TriggerTable& table, uint16_t condition, int16_t player) {
        campaign::Trigger& t = table.triggers[table.count++];
        t.player = static_cast<uint16_t>(player);
        t.condition = condition;
        t.conditional = condition != 0 ? 1 : 0;
        t.inUse = 1;
        t.areaX = t.areaY = -1;
        return t;
    }
    static campaign::TriggerAction& action(campaign::Trigger& t, int slot, uint16_t type, int16_t amount, int32_t parameter,
                                           const char* text = "") {
        campaign::TriggerAction& a = testsupport::setTriggerAction(t, slot, type, amount, parameter, text);
        a.targetKind = 1;
        a.player = kGuestSide;
        a.pointX = a.pointY = 8;
        return a;
    }

    // The same table on both machines:
    //   1: the horn for the trigger's player, once;
    //   2: a message whose closing sets switch 3;
    //   3: the guest's side killing one unit of side 0 gives it 100 gold and two units;
    //   4: the key 10 shows a message, and a message whose closing sets switch 4.
    static void fillTable(campaign::TriggerTable& table) {
        campaign::clearTriggerTable(table);
        add(table, 10, 6);
        campaign::Trigger& horn = add(table, 0, 6);
        horn.maximum = 1;
        horn.time = 30000;
        action(horn, 0, campaign::kActionPlaySound, 0, 0, "Horn");
        action(add(table, 0, 6), 1, campaign::kActionMessageSetsSwitch, 3, 0, "Ask");
        campaign::Trigger& kill = add(table, 6, kGuestSide);
        kill.value = 1;
        kill.parameter = kHostSide;
        kill.maximum = 1;
        action(kill, 0, campaign::kActionGiveResource, 100, 0);
        action(kill, 1, campaign::kActionCreateUnits, 2, static_cast<int32_t>(rules::makeTypeCode("AHFM")));
        campaign::Trigger& key = add(table, 32, 6);
        key.parameter = 10;
        action(key, 2, campaign::kActionMessage, 0, 0, "Hint");
        action(key, 3, campaign::kActionMessageSetsSwitch, 4, 0, "Confirm");
    }

    template <typename T>
    T on(WorldMachine& machine, T (*read)()) {
        T value{};
        machines.asMachine(machine, [&] { value = read(); });
        return value;
    }
    static campaign::Trigger& trigger(int index) { return campaign::triggerTable().triggers[index]; }
    static campaign::TriggerRuntime& runtime() { return *campaign::triggerRuntime(); }
    size_t hornsPlayed() const { return rig.library.count("startSample"); }

    testsupport::SoundRig rig;
    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(kMapSize, kMapSize);
    WorldMachines machines{2};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest(1);
    std::array<TriggerState, 2> states;
    WindowRecorder play;
    rules::ArmyType savedArmy_{};
    uint16_t savedArmyCount_ = 0;
};

TEST_F(TriggerMachines, TheHostsSoundForTheGuestPlaysOnTheGuestAloneAndTheFiringIsCopied) {
    machines.asMachine(host, [] { campaign::fireTrigger(runtime(), kGuestSide, 1); });
    EXPECT_EQ(hornsPlayed(), 0u);
    machines.pumpAll();
    EXPECT_EQ(hornsPlayed(), 1u);
    for (int m = 0; m < machines.size(); ++m) {
        SCOPED_TRACE(machines[m].name);
        EXPECT_EQ(on<int>(machines[m], [] { return int{trigger(1).firedCount}; }), 1);
        EXPECT_EQ(on<int>(machines[m], [] { return int{trigger(1).done}; }), 1);
    }
}

TEST_F(TriggerMachines, AConfirmingMessageClosedOnTheGuestSetsTheSwitchOnBothMachines) {
    machines.asMachine(host, [] { campaign::fireTrigger(runtime(), kGuestSide, 2); });
    machines.pumpAll();
    EXPECT_EQ(play.windows, (Lines{{kGuestSide, "Ask 1 1 2"}}));
    const auto switches = [] { return int{runtime().switches}; };
    EXPECT_EQ(on<int>(host, switches), 0);
    // The window's answer as it closes.
    machines.asMachine(guest, [] { net::sendTriggerCall(2, 1); });
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m) EXPECT_EQ(on<int>(machines[m], switches), 1 << 3) << machines[m].name;
}

// Both machines count the guest's kill and fire the trigger; the host's commands alone give the
// gold and the units, once, on both.
TEST_F(TriggerMachines, AKillCountedOnBothMachinesGivesItsRewardOnce) {
    const auto gold = [] { return int{game::playerResources(kGuestSide)[0]}; };
    for (WorldMachine* machine : {&guest, &host})
        machines.asMachine(*machine, [] { campaign::countUnitStatistic(0, 2, kGuestSide, kHostSide, false); });
    machines.pumpAll();
    // The frame step creates the units that arrived.
    for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [] { net::runPendingCreations(); });
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        SCOPED_TRACE(machine.name);
        EXPECT_EQ(on<int>(machine, gold), 100);
        EXPECT_EQ(machine.registry().sideCount(kGuestSide), 2u);
        EXPECT_EQ(on<int>(machine, [] { return int{trigger(3).firedCount}; }), 1);
    }
    EXPECT_TRUE(machines.digestsAgree());
    // The guest's firing sent nothing.
    EXPECT_TRUE(machines.services(guest).sent.empty());
}

// A key trigger fires on the guest alone: its messages show there and nothing travels; the
// answer of its confirming window sets the switch on both machines.
TEST_F(TriggerMachines, AGuestsKeyTriggerShowsItsMessagesOnTheGuest) {
    machines.asMachine(guest, [] { campaign::fireKeyTrigger(runtime(), 10); });
    machines.pumpAll();
    EXPECT_EQ(play.windows, (Lines{{kGuestSide, "Hint 0 -1 -1"}, {kGuestSide, "Confirm 1 3 4"}}));
    EXPECT_TRUE(machines.services(guest).sent.empty());
    EXPECT_EQ(on<int>(guest, [] { return int{trigger(4).firedCount}; }), 1);
    EXPECT_EQ(on<int>(host, [] { return int{trigger(4).firedCount}; }), 0);
    machines.asMachine(guest, [] { net::sendTriggerCall(4, 3); });
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m)
        EXPECT_EQ(on<int>(machines[m], [] { return int{runtime().switches}; }), 1 << 4) << machines[m].name;
}

// The real message window: the host's trigger sends its 459 for the guest's side; the guest alone
// opens it (the host has a view of its own and shows nothing), the guest's Escape answers with a
// 460 and the switch of the host's next step is set on both machines. A 459 sent by the guest is
// dropped everywhere.
TEST_F(TriggerMachines, TheGuestsMessageWindowOpensThereAloneAndItsCloseAnswersTheHost) {
    net::PlayServices realWindows;
    net::setPlayServices(&realWindows);
    struct MachineView {
        view::GameView view;
        view::GameView* installed = &view;
        uint8_t screenOpen = 1;
    };
    std::array<MachineView, 2> views;
    for (MachineView& v : views) v.view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
    view::GameView* const before = view::gameView();
    const auto swapTriggers = machines.swapMachineState;
    machines.swapMachineState = [&](WorldMachine& m) {
        swapTriggers(m);
        MachineView& v = views[static_cast<size_t>(m.slot)];
        std::swap(view::gameView(), v.installed);
        std::swap(ui::gameScreen().screenOpen, v.screenOpen);
    };
    const auto openName = [] {
        const auto* window = dynamic_cast<const ui::TutorialWindow*>(ui::openPopupWindow());
        return window ? window->messageName : std::string("none");
    };
    const auto switches = [] { return int{runtime().switches}; };

    machines.asMachine(host, [] { campaign::fireTrigger(runtime(), kGuestSide, 2); });
    machines.pumpAll();
    EXPECT_EQ(on<std::string>(host, +openName), "none");
    EXPECT_EQ(on<std::string>(guest, +openName), "Ask");
    EXPECT_EQ(on<int>(host, +switches), 0);

    machines.asMachine(guest, [] {
        ui::InterfaceEvent escape;
        escape.kind = ui::kEventKey;
        escape.control = 27;
        EXPECT_TRUE(view::gameView()->overlays().popup().key(escape));
    });
    machines.pumpAll();
    EXPECT_EQ(on<std::string>(guest, +openName), "none");
    for (int m = 0; m < machines.size(); ++m) EXPECT_EQ(on<int>(machines[m], +switches), 1 << 3) << machines[m].name;

    net::MessageWindowCommand forged;
    forged.side = kGuestSide;
    std::snprintf(forged.name.data(), forged.name.size(), "%s", "Forged");
    machines.asMachine(guest, [&] { net::sendMessageWindow(forged); });
    machines.pumpAll();
    EXPECT_EQ(on<std::string>(guest, +openName), "none");
    EXPECT_EQ(on<std::string>(host, +openName), "none");

    for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [] { ui::closePopup(); });
    machines.swapMachineState = swapTriggers;
    view::gameView() = before;
    net::setPlayServices(&play);
}

}  // namespace
