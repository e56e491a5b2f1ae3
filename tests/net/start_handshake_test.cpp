// The start handshake between the machines of one network game: every stage sent once, play
// started once on every machine, departed players released, stage commands checked against
// their senders; the wait dialog's rows and the notice of an abandoned start on the demo data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "datakit/catalogue_writer.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "datakit/handshake_command_writer.h"
#include "datakit/interface_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "gfx/layers.h"
#include "net/control_authority.h"
#include "net/game_command.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/start_handshake.h"
#include "platform/clock.h"
#include "support/retinue_choices.h"
#include "support/world_machines.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// What the handshake asked of the parts around it, in order.
class RecordingPlay final : public net::PlayServices {
public:
    void setTaskSwitching(bool on) override { calls.push_back(on ? "task switching on" : "task switching off"); }
    void closeGameScreens() override { calls.push_back("close game screens"); }
    void displaySurfacesChanged() override { calls.push_back("surfaces changed"); }
    void freeGameParts() override { calls.push_back("free game parts"); }
    void unloadLevelSounds() override { calls.push_back("unload level sounds"); }
    void playInterfaceClick() override { calls.push_back("click"); }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    std::vector<std::string> calls;
};

// The machines' worlds belong to them: their release forgets the current world (as a freed one is
// gone for the rest of the pump) and counts.
int& worldReleases() {
    static int count = 0;
    return count;
}
void forgetWorld() {
    ++worldReleases();
    world::setCurrentWorld(nullptr);
}

class StartHandshake : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        net::setPlayServices(&play);
        net::setGameWorldRelease(forgetWorld);
        worldReleases() = 0;
    }
    void TearDown() override {
        net::setPlayServices(nullptr);
        net::setGameWorldRelease(nullptr);
        game::resetGameSetup();
        game::worldRunning() = 0;
    }
    RecordingPlay play;
};

// A launched network game whose world is built: machine i holds session slot i and plays side
// humans[i]; the computer sides are played on every machine by computer players. Each machine's
// retinue choice is its own (the recorder's: entry e: flag (i + e) % 2, value 100 i + e).
struct Game {
    explicit Game(const std::vector<int16_t>& humans, const std::vector<int16_t>& computers = {})
        : machines(static_cast<int>(humans.size())) {
        for (size_t i = 0; i < humans.size(); ++i) game::playerSideTable().sideOfPlayer[i] = humans[i];
        for (const std::vector<int16_t>* sides : {&humans, &computers}) {
            for (int16_t side : *sides) {
                game::playerHeader(side).active = 1;
                game::playerHeader(side).colour = static_cast<int16_t>(side + 2);
                const std::string name = "Player of side " + std::to_string(side);
                std::copy(name.begin(), name.end(), game::sideGameState(side).playerName);
            }
        }
        machines.separateGameValues();
        for (int m = 0; m < machines.size(); ++m) {
            on(m, [&] {
                for (int16_t side : computers) game::setComputerSlot(side, true);
                choices.setMachine(machines[m].playerId, m);
                machines[m].session.markGameLaunched();
                net::resetStartHandshake();
            });
        }
    }

    void on(int m, const std::function<void()>& f) { machines.asMachine(machines[m], f); }
    // In a launched game the senders gather commands for up to 200 ms: time passes and every
    // machine pumps until nothing is left on the way.
    void settle() {
        for (int round = 0; round < 8; ++round) {
            machines.advance(250);
            for (int m = 0; m < machines.size(); ++m) machines.pump(machines[m]);
            machines.pumpAll();
        }
    }
    void open(int m) { on(m, net::openStartWaitDialog); }
    void openAll() {
        for (int m = 0; m < machines.size(); ++m) open(m);
    }
    int sent(int m, uint16_t code) { return machines.services(machines[m]).sentCount(code); }
    int starts(int m) {
        int count = 0;
        on(m, [&] { count = game::gameStartProgress().startsFinished; });
        return count;
    }
    game::StartHandshakeState state(int m) {
        game::StartHandshakeState copy;
        on(m, [&] { copy = net::startHandshake(); });
        return copy;
    }
    // A message that arrives at a machine from a sender, without passing the sender's own machine.
    void arrive(int m, int32_t sender, uint16_t code, const Bytes& payload) {
        Bytes message{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
        message.insert(message.end(), payload.begin(), payload.end());
        machines[m].inbox.push_back({sender, message, true});
    }
    // The player in a slot leaves: every other machine's session closes the gap, the player
    // tables move down, and the departure handling releases the slot.
    void leave(int slot) {
        const int32_t id = machines[slot].playerId;
        auto& sides = game::playerSideTable().sideOfPlayer;
        std::rotate(sides.begin() + slot, sides.begin() + slot + 1, sides.end());
        const net::SessionServices before = net::sessionServices();
        net::sessionServices().onPlayerDeparted = [](int departed, const char*) { net::releaseHandshakeSlot(departed); };
        for (int m = 0; m < machines.size(); ++m) {
            if (m != slot) on(m, [&] { machines[m].session.onSessionEvent(1, "", 0, id); });
        }
        net::sessionServices() = before;
    }

    testsupport::RetinueChoiceRecorder choices;
    WorldMachines machines;
};

using Recorder = testsupport::RetinueChoiceRecorder;

TEST_F(StartHandshake, PayloadsRoundTripAgainstTheWriter) {
    // Each stage's bytes as the game packs them and as the writer writes them.
    EXPECT_EQ(net::packPlayerStage({3}), datakit::playerStagePayload(3));
    EXPECT_EQ(datakit::playerStagePayload(3), (Bytes{1, 0, 3, 0}));
    const std::array<uint8_t, 8> flags{1, 0, 1, 1, 0, 0, 1, 0};
    const std::array<int32_t, 8> values{7, -1, 300, 0, 65536, 2, 3, -70000};
    net::PlayerRetinue retinue;
    retinue.player = 5;
    retinue.flags = flags;
    retinue.values = values;
    const Bytes written = datakit::playerRetinuePayload(5, flags, values);
    ASSERT_EQ(written.size(), net::kPlayerRetinueBytes);
    EXPECT_EQ(net::packPlayerRetinue(retinue), written);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[2], 5);
    EXPECT_EQ(written[4 + 2], 1);             // flag 2
    EXPECT_EQ(written[12 + 4 * 2 + 1], 1);    // value 2 = 300: 0x12C
    EXPECT_EQ(written[12 + 4 * 7 + 3], 0xFF); // value 7 negative
    const auto read = net::unpackPlayerRetinue(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->player, 5);
    EXPECT_EQ(read->flags, flags);
    EXPECT_EQ(read->values, values);
    const Bytes stage = datakit::playerStagePayload(-2);
    EXPECT_EQ(net::unpackPlayerStage(stage.data(), 4)->player, -2);
    // Any other length is no payload of theirs.
    EXPECT_FALSE(net::unpackPlayerStage(stage.data(), 3));
    EXPECT_FALSE(net::unpackPlayerStage(written.data(), 44));
    EXPECT_FALSE(net::unpackPlayerRetinue(written.data(), 43));
    EXPECT_FALSE(net::unpackPlayerRetinue(nullptr, 44));
}

TEST_F(StartHandshake, FourHumansStartPlayOnEveryMachineWithEveryRetinue) {
    Game game({0, 1, 2, 3});
    for (int m = 0; m < 4; ++m) {
        game.open(m);
        // Nobody starts before the last machine has loaded.
        if (m < 3) {
            EXPECT_EQ(game.starts(0), 0);
        }
        game.settle();
    }
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(game.starts(m), 1);
        EXPECT_EQ(game.sent(m, net::kPlayerLoadedCode), 1);
        EXPECT_EQ(game.sent(m, net::kPlayerRetinueCode), 1);
        EXPECT_EQ(game.sent(m, net::kPlayerReadyCode), 1);
        EXPECT_FALSE(game.state(m).dialogOpen);
        for (int side = 0; side < 4; ++side) {
            const auto stored = game.choices.stored(m, side);
            ASSERT_TRUE(stored.has_value()) << side;
            EXPECT_EQ(stored->flags, Recorder::flagsOf(side)) << side;
            EXPECT_EQ(stored->entries, Recorder::entriesOf(side)) << side;
            EXPECT_EQ(stored->stores, 1) << side;
        }
    }
}

TEST_F(StartHandshake, ReorderedLinksStillStartEveryMachineOnce) {
    for (uint64_t seed : {3u, 11u, 29u}) {
        SCOPED_TRACE(seed);
        Game game({0, 1, 2, 3});
        game.machines.setLinkFaults({seed, 0, true});
        game.openAll();
        game.settle();
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(game.starts(m), 1) << m;
            EXPECT_EQ(game.sent(m, net::kPlayerReadyCode), 1) << m;
        }
    }
}

TEST_F(StartHandshake, TwoHumansAndTwoComputersNeedOnlyTheHumansMessages) {
    Game game({0, 2}, {1, 3});
    game.open(0);
    game.settle();
    // The computer and empty slots start with every flag set; only the guest is awaited.
    const game::StartHandshakeState host = game.state(0);
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(host.loaded[static_cast<size_t>(slot)], slot != 1) << slot;
        EXPECT_EQ(host.retinue[static_cast<size_t>(slot)], slot >= 2) << slot;
        EXPECT_EQ(host.ready[static_cast<size_t>(slot)], slot >= 2) << slot;
    }
    EXPECT_EQ(game.starts(0), 0);
    game.open(1);
    game.settle();
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(game.starts(m), 1) << m;
        for (uint16_t code : {net::kPlayerLoadedCode, net::kPlayerRetinueCode, net::kPlayerReadyCode})
            EXPECT_EQ(game.sent(m, code), 1) << m << " " << code;
    }
}

TEST_F(StartHandshake, LateAndRepeatedStagesSendEachStageOnceAndStartOnce) {
    Game game({0, 1});
    game.open(0);
    game.open(1);
    // Both have loaded: the host's 5001 is out; the guest's 5000 comes again before anything else.
    game.arrive(0, game.machines[1].playerId, net::kPlayerLoadedCode, datakit::playerStagePayload(1));
    game.machines.pump(game.machines[0]);
    game.settle();
    EXPECT_EQ(game.sent(0, net::kPlayerRetinueCode), 1);
    EXPECT_EQ(game.starts(0), 1);
    // After the start, stage commands change nothing: no second start, no stage sent again, no
    // choice stored again.
    const int32_t guest = game.machines[1].playerId;
    game.arrive(0, guest, net::kPlayerLoadedCode, datakit::playerStagePayload(1));
    game.arrive(0, guest, net::kPlayerRetinueCode, datakit::playerRetinuePayload(1, {1, 1, 1, 1, 1, 1, 1, 1}, {}));
    game.arrive(0, guest, net::kPlayerReadyCode, datakit::playerStagePayload(1));
    game.settle();
    game.on(0, [] { net::releaseHandshakeSlot(1); });
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(game.starts(m), 1) << m;
        EXPECT_EQ(game.sent(m, net::kPlayerRetinueCode), 1) << m;
        EXPECT_EQ(game.sent(m, net::kPlayerReadyCode), 1) << m;
    }
    ASSERT_TRUE(game.choices.stored(0, 1).has_value());
    EXPECT_EQ(game.choices.stored(0, 1)->stores, 1);
    EXPECT_EQ(game.choices.stored(0, 1)->flags, Recorder::flagsOf(1));
}

TEST_F(StartHandshake, StageCommandsSetOnlyTheSendersOwnSlot) {
    struct Case {
        const char* what;
        int sender;  // machine index, or -1 for a player id of nobody
        int16_t number;
        int slot;  // the slot whose flags are set, -1 none
    };
    const Case cases[] = {
        {"its own slot", 1, 1, 1},
        {"the host naming the guest's slot", 0, 1, 0},
        {"a guest naming the host's slot", 2, 0, 2},
        {"a number past the slots", 1, 6, -1},
        {"a negative number", 1, -1, -1},
        {"nobody of the game", -1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game({0, 1, 2});
        const int32_t sender = c.sender < 0 ? 12345 : game.machines[c.sender].playerId;
        game.arrive(0, sender, net::kPlayerLoadedCode, datakit::playerStagePayload(c.number));
        game.arrive(0, sender, net::kPlayerRetinueCode, datakit::playerRetinuePayload(c.number, {1}, {9}));
        game.arrive(0, sender, net::kPlayerReadyCode, datakit::playerStagePayload(c.number));
        game.machines.pump(game.machines[0]);
        const game::StartHandshakeState state = game.state(0);
        for (int slot = 0; slot < 8; ++slot) {
            const size_t s = static_cast<size_t>(slot);
            EXPECT_EQ(state.loaded[s] + state.retinue[s] + state.ready[s], slot == c.slot ? 3 : 0) << slot;
            // Side s is the player's of slot s: only the sender's own side gets the choice.
            const auto stored = game.choices.stored(0, slot);
            EXPECT_EQ(stored.has_value(), slot == c.slot) << slot;
            if (stored) {
                EXPECT_EQ(stored->entries[0], 9u) << slot;
            }
        }
    }
}

TEST_F(StartHandshake, APlayerWhoLeavesAfterLoadingBlocksNoStage) {
    // The middle player and the last one, leaving while the others' retinues are still on the way
    // or after they arrived: the players behind a departed one move down a slot, and their
    // commands sent before name their old slot.
    for (int departed : {1, 2}) {
        for (int roundsBefore : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "slot " << departed << ", rounds " << roundsBefore);
            Game game({0, 1, 2});
            game.openAll();
            // The departed machine sends its 5000 and is heard of no more.
            game.machines.advance(250);
            game.machines.pump(game.machines[departed]);
            const auto round = [&] {
                game.machines.advance(250);
                for (int m = 0; m < 3; ++m)
                    if (m != departed) game.machines.pump(game.machines[m]);
                game.machines[departed].inbox.clear();
            };
            for (int r = 0; r < roundsBefore; ++r) round();
            EXPECT_EQ(game.starts(0), 0);
            game.leave(departed);
            for (int r = 0; r < 6; ++r) round();
            const int other = departed == 1 ? 2 : 1;
            for (int m : {0, other}) {
                SCOPED_TRACE(m);
                EXPECT_EQ(game.starts(m), 1);
                EXPECT_EQ(game.sent(m, net::kPlayerRetinueCode), 1);
                EXPECT_EQ(game.sent(m, net::kPlayerReadyCode), 1);
                // The choices belong to the sides: the other guest's to his side, whatever his slot
                // now; the departed player's never came.
                ASSERT_TRUE(game.choices.stored(m, other).has_value());
                EXPECT_EQ(game.choices.stored(m, other)->entries[3], static_cast<uint32_t>(100 * other + 3));
                EXPECT_FALSE(game.choices.stored(m, departed).has_value());
            }
        }
    }
}

// The demo data's graphics, interface and game texts on a display of a mode (1: 800 x 600,
// 3: 1280 x 1024), installed as the program's display and interface. A manual clock installed
// before (the machines') stays the program's.
class DemoScreens {
public:
    explicit DemoScreens(int mode = 1) {
        if (!previousClock->isReal()) platform::setClock(previousClock);
        harness.folder.makeFolder("English");
        const std::string root = harness.folder.path();
        ok = datakit::writeDemoGraphics(root) && datakit::writeDemoInterface(root);
        ok = ok && harness.archives.initArchiveManager() &&
             harness.archives.openArchive((harness.folder / "Assets/Graphixs.xcr").c_str(), false, true) >= 0;
        harness.display = std::make_unique<gfx::Display>();
        const std::string catalogue = harness.folder / "Orm4Gfx35.xcg";
        gfx::DisplayOpenParams params;
        params.catalogue = catalogue.c_str();
        params.mode = mode;
        params.archives = &harness.archives;
        params.cacheBudget = 18000000;
        params.windowClass = "KTRClass";
        params.title = "Start handshake test";
        ok = ok && harness.display->openDisplay(params);
        if (ok) harness.display->stopPresentThread();
        manager.setLanguageFolder((root + "/English/").c_str());
        ok = ok && manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw);
        const std::string texts = datakit::gameTextFileContent(datakit::demoGameTexts(false));
        ok = ok && core::parseGameText(texts.data(), texts.size());
        core::appGlobals().display = harness.display.get();
        core::appGlobals().interface = &manager;
    }
    ~DemoScreens() {
        core::appGlobals().display = nullptr;
        core::appGlobals().interface = nullptr;
        manager.closeInterface();
        core::freeGameText();
    }
    gfx::Display& display() { return *harness.display; }
    // Runs f as a machine without this screen (another machine of the game).
    void elsewhere(const std::function<void()>& f) {
        core::appGlobals().display = nullptr;
        core::appGlobals().interface = nullptr;
        f();
        core::appGlobals().display = harness.display.get();
        core::appGlobals().interface = &manager;
    }
    // A picture control's offset into its graphic.
    std::pair<int, int> pictureOffset(int screen, int control, int index) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        gfx::LayerContent content;
        if (!c || !harness.display->getLayerContent(c->layer, content)) return {-1, -1};
        return {content.value2, content.value3};
    }
    std::string label(int screen, int control, int index) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->text : "(none)";
    }
    bool graphicLoaded(int graphic) {
        const gfx::GraphicSlot* slot = harness.display->graphicSlot(graphic);
        return slot && slot->loaded;
    }

    platform::Clock* previousClock = &platform::clock();
    gfxtest::DisplayHarness harness;
    ui::InterfaceManager manager;
    bool ok = false;
};

constexpr std::pair<int, int> kShown{0, 0};
constexpr std::pair<int, int> kHidden{net::kHiddenPictureOffset, net::kHiddenPictureOffset};

TEST_F(StartHandshake, TheDemoDataOpensTheWaitDialogAndTheNotice) {
    DemoScreens screens;
    ASSERT_TRUE(screens.ok);
    ui::InterfaceManager& manager = screens.manager;
    ASSERT_TRUE(manager.openScreen(net::kStartWaitScreen, 0, 0, net::kStartWaitDepth, net::onStartWaitDialogEvent));
    for (int row = 0; row < 6; ++row) {
        for (int control : {net::kStartWaitNameLabel, net::kStartWaitColourStrip, net::kStartWaitTick})
            EXPECT_NE(manager.findControl(net::kStartWaitScreen, control, row), nullptr) << control << " " << row;
    }
    EXPECT_NE(manager.findControl(net::kStartWaitScreen, net::kStartWaitTitleLabel, 0), nullptr);
    EXPECT_NE(manager.findControl(net::kStartWaitScreen, net::kStartWaitNoteLabel, 0), nullptr);
    ASSERT_TRUE(manager.openScreen(net::kAbandonNoticeScreen, net::kAbandonNoticeX, net::kAbandonNoticeY,
                                   net::kAbandonNoticeDepth, net::onAbandonNoticeEvent));
    EXPECT_NE(manager.findControl(net::kAbandonNoticeScreen, net::kAbandonNoticeButton, 0), nullptr);
    // The pictures the screens show, and the loading picture.
    for (int graphic : {net::kStartWaitGraphic, net::kLoadingGraphic, datakit::kDemoTickGraphic}) {
        EXPECT_TRUE(screens.display().loadGraphic(graphic)) << graphic;
        int width = 0, height = 0;
        EXPECT_TRUE(screens.display().graphicSize(graphic, width, height));
        EXPECT_GT(width, 1) << graphic;
    }
    int width = 0, height = 0;
    screens.display().graphicSize(net::kStartWaitGraphic, width, height);
    EXPECT_EQ(width, 8 * net::kColourStripWidth);
}

TEST_F(StartHandshake, TheDialogShowsThePlayersAndTicksThoseLoadedBeforeItOpened) {
    Game game({0, 3}, {1});
    DemoScreens screens;
    ASSERT_TRUE(screens.ok);
    // The guest's 5000 arrives while the host still loads.
    game.arrive(0, game.machines[1].playerId, net::kPlayerLoadedCode, datakit::playerStagePayload(1));
    game.machines.pump(game.machines[0]);
    EXPECT_EQ(game.sent(0, net::kPlayerRetinueCode), 0);
    play.calls.clear();
    game.open(0);
    EXPECT_TRUE(screens.manager.isScreenOpen(net::kStartWaitScreen));
    EXPECT_TRUE(screens.graphicLoaded(net::kStartWaitGraphic));
    EXPECT_EQ(play.calls, (std::vector<std::string>{"task switching off"}));
    EXPECT_EQ(screens.label(net::kStartWaitScreen, net::kStartWaitTitleLabel, 0), "Waiting for the other players");
    const ui::ControlInstance* title = screens.manager.findControl(net::kStartWaitScreen, net::kStartWaitTitleLabel, 0);
    EXPECT_EQ(title->value, 1);  // centred
    struct Row {
        const char* name;
        std::pair<int, int> colour, tick;
    };
    // Row 0 the host (side 0, colour 2), row 1 the guest (side 3, colour 5), ticked before the
    // dialog opened; the rest empty.
    const Row rows[6] = {{"Player of side 0", {2 * 25, 0}, kShown}, {"Player of side 3", {5 * 25, 0}, kShown},
                         {"", kHidden, kHidden},                     {"", kHidden, kHidden},
                         {"", kHidden, kHidden},                     {"", kHidden, kHidden}};
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(screens.label(net::kStartWaitScreen, net::kStartWaitNameLabel, slot), rows[slot].name);
        EXPECT_EQ(screens.pictureOffset(net::kStartWaitScreen, net::kStartWaitColourStrip, slot), rows[slot].colour);
        EXPECT_EQ(screens.pictureOffset(net::kStartWaitScreen, net::kStartWaitTick, slot), rows[slot].tick);
    }
    // Everyone has loaded: the host's retinue is on its way.
    EXPECT_EQ(game.sent(0, net::kPlayerRetinueCode), 1);
    screens.elsewhere([&] { game.open(1); });
    game.settle();
    EXPECT_EQ(game.starts(0), 1);
    EXPECT_FALSE(screens.manager.isScreenOpen(net::kStartWaitScreen));
    EXPECT_FALSE(screens.graphicLoaded(net::kStartWaitGraphic));
    EXPECT_TRUE(screens.display().loadingScreenOn());
}

TEST_F(StartHandshake, TheHostLeavingBeforePlayLeadsThroughTheNoticeToTheMainMenu) {
    Game game({0, 1});
    DemoScreens screens;
    ASSERT_TRUE(screens.ok);
    game.machines.separateGameValues();
    game.open(1);
    const int menus = frontend::mainMenuOpenings();
    // The host's start-abandon (8) and a stage command behind it arrive in one pump.
    game.arrive(1, game.machines[0].playerId, 8, {});
    game.arrive(1, game.machines[0].playerId, net::kPlayerLoadedCode, datakit::playerStagePayload(0));
    play.calls.clear();
    bool worldAfter = true;
    game.on(1, [&] {
        game.machines[1].session.pumpSession(&net::executeCommand, 0);
        worldAfter = world::currentWorld() != nullptr;
    });
    EXPECT_FALSE(worldAfter);
    EXPECT_EQ(worldReleases(), 1);
    EXPECT_EQ(play.calls, (std::vector<std::string>{"close game screens", "free game parts", "unload level sounds"}));
    const game::StartHandshakeState state = game.state(1);
    EXPECT_EQ(state.loaded[0], 0);  // the stage command behind the abandon found nothing to act on
    EXPECT_EQ(state.startAbandoned, 0);
    EXPECT_EQ(game.sent(1, net::kPlayerRetinueCode), 0);
    ASSERT_TRUE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
    const ui::ScreenRecord* notice = screens.manager.screenRecord(net::kAbandonNoticeScreen);
    EXPECT_EQ(notice->x, net::kAbandonNoticeX);
    EXPECT_EQ(notice->y, net::kAbandonNoticeY);
    EXPECT_EQ(notice->depth, net::kAbandonNoticeDepth);
    EXPECT_EQ(screens.manager.findControl(net::kAbandonNoticeScreen, net::kAbandonNoticeButton, 0)->state, 0);
    EXPECT_FALSE(screens.display().loadingScreenOn());
    // The session's own news of the departure comes after: the game is not torn down again.
    game.on(1, [] { net::setStartAbandoned(true); });
    EXPECT_EQ(worldReleases(), 1);
    EXPECT_EQ(play.count("free game parts"), 1);
    // Only a click on the button acts.
    game.on(1, [&] {
        ui::InterfaceEvent press{ui::kEventPress, net::kAbandonNoticeButton};
        net::onAbandonNoticeEvent(press);
        ui::InterfaceEvent elsewhere{ui::kEventClick, 2};
        net::onAbandonNoticeEvent(elsewhere);
        EXPECT_TRUE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
        ui::InterfaceEvent click{ui::kEventClick, net::kAbandonNoticeButton};
        net::onAbandonNoticeEvent(click);
    });
    EXPECT_FALSE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
    EXPECT_FALSE(screens.manager.isScreenOpen(net::kStartWaitScreen));
    EXPECT_EQ(play.count("click"), 1);
    EXPECT_EQ(frontend::mainMenuOpenings(), menus + 1);
    EXPECT_FALSE(game.state(1).dialogOpen);
}

TEST_F(StartHandshake, AnAbandonWhileLoadingTearsDownWhenTheDialogWouldOpen) {
    Game game({0, 1});
    DemoScreens screens;
    ASSERT_TRUE(screens.ok);
    game.on(1, [] { net::setStartAbandoned(true); });
    EXPECT_EQ(worldReleases(), 0);
    EXPECT_FALSE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
    game.open(1);
    EXPECT_EQ(worldReleases(), 1);
    EXPECT_TRUE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
    EXPECT_FALSE(screens.manager.isScreenOpen(net::kStartWaitScreen));
    EXPECT_EQ(game.sent(1, net::kPlayerLoadedCode), 0);
    // The host's stages reach a game that is gone.
    game.open(0);
    game.settle();
    EXPECT_EQ(game.state(1).loaded[0], 0);
    EXPECT_EQ(game.starts(1), 0);
}

TEST_F(StartHandshake, TheAbandonFreesTheProgramsWorldAndReturnsALargeDisplayTo800x600) {
    net::setGameWorldRelease(nullptr);
    {
        DemoScreens screens(3);
        const uint32_t before = platform::timeGetTime();
        ASSERT_TRUE(screens.ok);
        ASSERT_EQ(screens.display().screenWidth(), 1280);
        ASSERT_NE(world::createWorldState(), nullptr);
        net::resetStartHandshake();
        net::abandonMultiplayerGame();
        EXPECT_EQ(world::currentWorld(), nullptr);
        EXPECT_EQ(screens.display().screenWidth(), 800);
        EXPECT_EQ(screens.display().screenHeight(), 600);
        EXPECT_EQ(play.count("surfaces changed"), 1);
        EXPECT_TRUE(screens.manager.isScreenOpen(net::kAbandonNoticeScreen));
        // The game is gone: no stage acts, and play never starts.
        const Bytes stage = datakit::playerStagePayload(0);
        net::onPlayerReady(stage.data(), 4, 1);
        EXPECT_EQ(net::startHandshake().ready[0], 0);
        EXPECT_GE(platform::timeGetTime() - before, 200u);  // the pause before the level's sounds go
    }
    net::resetStartHandshake();
}

}  // namespace
