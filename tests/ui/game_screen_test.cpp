// The game screen: where the panel strip opens for each display width, the edge and arrow
// scrolling, what the 50 ms tick runs and in which order (the first display, the sides' seconds,
// the computer players' tenth ticks, nothing of the world while input is off), the routing of
// keys, the wheel and the mouse, the start equipment and ready commands it sends, and popups
// that end the game from inside an event.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "datakit/interface_writer.h"
#include "datakit/mercenaries_writer.h"
#include "frontend/front_end.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/display_fixture.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"
#include "support/temp_folder.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/popup_window.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/render_hooks.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records what the screen asks of its neighbours, in order (the frequent per-tick calls are only
// counted).
class Recorder : public ui::GameScreenServices {
public:
    void refreshControlPanel() override { ++panelRefreshes; }
    void markPanelAllDirty() override { note("panelDirty"); }
    bool controlPanelExists() const override { return true; }
    void openMinimap() override { note("minimap"); }
    bool showStartWindow(bool open) override {
        note(open ? "startWindow open" : "startWindow");
        return true;
    }
    void openWaitingMessage() override { note("waiting"); }
    void rebuildCommandCard() override { note("commandCard"); }
    bool sceneRunning() const override { return scene; }
    void sceneKey(int32_t code) override { note("sceneKey " + std::to_string(code)); }
    bool retinueScreenShown() const override { return retinue; }
    void tickTriggerTimers() override { ++triggerTimers; }
    void sendTimerState() override { ++timerStates; }
    void statisticsTick() override { statisticsSeconds.push_back(core::gameTime() / 1000); }
    void newBuildingAvailable() override { note("newBuildings"); }
    void newUnitAvailable() override { note("newUnits"); }
    bool computerPlayersExist() const override { return true; }
    void runComputerPlayers() override { ++computerRuns; }
    void hostTick() override { ++hostTicks; }
    void resourceTick() override { ++resourceTicks; }
    void buildDistanceVolumes() override { note("distanceVolumes"); }
    int sideLeaderIndex(int side) const override { return leaders[side]; }
    void sendGameCommand(uint16_t code, const uint8_t* payload, uint32_t length) override {
        note("send " + std::to_string(code));
        sent.push_back({code, Bytes(payload, payload + length)});
    }

    void note(const std::string& what) { calls.push_back(what); }

    struct Sent {
        uint16_t code;
        Bytes bytes;
    };
    std::vector<std::string> calls;
    std::vector<Sent> sent;
    bool scene = false, retinue = false;
    int leaders[7] = {-1, -1, -1, -1, -1, -1, -1};
    int panelRefreshes = 0, triggerTimers = 0, timerStates = 0, computerRuns = 0, hostTicks = 0, resourceTicks = 0;
    std::vector<int32_t> statisticsSeconds;  // the game second of each statistics tick
};

// Counts the view's renders (every render steps the hero's health sound first).
class RenderCounter : public view::RenderHooks {
public:
    void stepHeroHealthSound() override { ++renders; }
    int renders = 0;
};

// A popup that takes every key and runs a routine from its button-up.
class TestPopup : public ui::PopupWindow {
public:
    explicit TestPopup(void (*onRelease)()) : ui::PopupWindow(100, 100, 0, 0), onButtonUp_(onRelease) { popupKind = 7; }
    bool onButtonUp(const ui::InterfaceEvent&) override {
        if (onButtonUp_) onButtonUp_();
        ++ups;
        return true;
    }
    bool onKey(const ui::InterfaceEvent&) override { return true; }
    void draw(int, int, int, int) override {}
    int ups = 0;

private:
    void (*onButtonUp_)();
};

ui::InterfaceEvent event(int kind, int32_t value = 0, int32_t flags = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.value = value;
    e.flags = flags;
    return e;
}

// The game screen over a world, a game view of 200 x 200 tiles and recording services; no display
// and no interface unless a test opens them (the tick then renders into nothing).
class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        core::appGlobals() = core::AppGlobals{};
        core::appGlobals().startingUp = false;
        core::preferences() = core::Preferences{};
        core::preferences().scrollRate = 2;
        core::resetGameClock();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        ui::resetGameScreen();
        ui::screenState().clearScreenState();
        ui::setGameScreenServices(&services);
        view::setRenderHooks(&renders);
        platform::setAsyncArrowKeys(0);
        world_ = std::make_unique<world::WorldState>();
        world::setCurrentWorld(world_.get());
        gameView_ = std::make_unique<view::GameView>();
        gameView_->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 200, 200);
        view::gameView() = gameView_.get();
    }
    void TearDown() override {
        ui::closeGameScreen();
        view::worldEffects() = nullptr;
        effects_.reset();
        view::gameView() = nullptr;
        gameView_.reset();
        world::setCurrentWorld(nullptr);
        world_.reset();
        world::setFigureMap(nullptr);
        ui::setGameScreenServices(nullptr);
        view::setRenderHooks(nullptr);
        ui::resetGameScreen();
        platform::setAsyncArrowKeys(0);
        closeDisplay();
        core::appGlobals() = core::AppGlobals{};
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        core::preferences() = core::Preferences{};
        platform::setClock(nullptr);
    }

    // A display in a mode (1: 800 x 600 ... 4: 1600 x 1200) with an interface of backdrop 1 and
    // the panel strip, screen 123 with its control 137.
    void openDisplay(int mode) {
        closeDisplay();
        harness_ = std::make_unique<gfxtest::DisplayHarness>();
        gfxtest::DisplayHarness& harness = *harness_;
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 64, 64)};
        ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, mode));
        datakit::InterfaceSource source;
        datakit::XciControl strip;
        strip.id = ui::kPanelStripControl;
        strip.kind = 0;
        strip.style = 4;
        strip.width = 200;
        strip.height = 40;
        datakit::XciControl minimapPicture = strip;
        minimapPicture.id = ui::kMinimapPictureControl;
        minimapPicture.width = minimapPicture.height = 128;
        source.controls = {strip, minimapPicture};
        datakit::XciScreen panel;
        panel.number = ui::kPanelScreen;
        panel.placements = {datakit::XciPlacement{ui::kPanelStripControl, 0, 0, 0, 0, 0, 0}};
        datakit::XciScreen minimap;
        minimap.number = ui::kMinimapScreen;
        minimap.placements = {datakit::XciPlacement{ui::kMinimapPictureControl, 0, 0, 0, 0, 0, 0}};
        source.screens = {panel, minimap};
        datakit::XciBackdrop backdrop;
        backdrop.number = ui::kGameScreenBackdrop;
        backdrop.kind = 4;
        backdrop.moves = backdrop.ticks = backdrop.keys = true;
        source.backdrops = {backdrop};
        const std::string file = harness.folder / "Game.xci";
        ASSERT_TRUE(datakit::writeInterface(file, harness.folder / "XCIStrings35DR.txt", source));
        interface_ = std::make_unique<ui::InterfaceManager>();
        interface_->setLanguageFolder((harness.folder.path() + "/").c_str());
        ASSERT_TRUE(interface_->openInterface(file.c_str(), harness.display.get(), nullptr)) << interface_->lastError;
        core::appGlobals().display = harness.display.get();
        core::appGlobals().interface = interface_.get();
    }
    void closeDisplay() {
        if (interface_) interface_->closeInterface();
        interface_.reset();
        core::appGlobals().display = nullptr;
        core::appGlobals().interface = nullptr;
        harness_.reset();
    }
    gfx::Display& display() { return *harness_->display; }

    // The screen open and running: the world shown, input on.
    void openRunning(bool worldLoaded) {
        if (worldLoaded) gameView_->setWorldLoaded();
        ui::openGameScreen();
        ui::gameScreen().worldShown = 1;
        ui::gameScreen().gameScreenState = 2;
        ui::setGameInputEnabled(true);
    }

    void makeWorldEffects() {
        effects_ = std::make_unique<view::WorldEffects>(*gameView_, false);
        effects_->constructWorldEffects();
        view::worldEffects() = effects_.get();
    }

    // One interface tick, 50 ms of game time after the last.
    void tick(int32_t flags = 0) {
        clock.advance(50);
        core::gameClock().gameTime += 50;
        ui::InterfaceEvent e = event(ui::kEventTick, 0, flags);
        ui::gameScreenCallback(e);
    }
    void send(ui::InterfaceEvent e) { ui::gameScreenCallback(e); }

    world::ObjectRegistry& registry() { return world_->registry(); }
    int viewLeft() const { return gameView_->scrollTargetX(); }
    int viewTop() const { return gameView_->scrollTargetY(); }

    platform::ManualClock clock{100000};
    Recorder services;
    RenderCounter renders;
    std::unique_ptr<gfxtest::DisplayHarness> harness_;
    std::unique_ptr<ui::InterfaceManager> interface_;
    std::unique_ptr<world::WorldState> world_;
    std::unique_ptr<view::GameView> gameView_;
    std::unique_ptr<view::WorldEffects> effects_;
};

TEST(GameScreenLayout, PanelTopAndWidePanelByDisplayWidth) {
    const struct {
        int width;
        int16_t top;
        bool wide;
    } cases[] = {{800, 450, false}, {1024, 618, true}, {1280, 874, true}, {1600, 1050, true}, {640, 450, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ui::panelTopForWidth(c.width), c.top);
        EXPECT_EQ(ui::widePanelForWidth(c.width), c.wide);
    }
}

// The strip opens at the panel top of the display it opens on (not at the value of the display
// before), the control panel's strip control in its normal state; the game's control panel is
// made for that display and opens the minimap's screen at the minimap; closing ends both.
TEST_F(GameScreenTest, OpeningPlacesTheStripAtThePanelTopOfTheDisplayWidth) {
    const struct {
        int mode;
        int16_t top;
        uint8_t wide;
        int16_t minimapX, minimapY;
    } cases[] = {{4, 1050, 1, 420, 1056}, {2, 618, 1, 132, 624}, {1, 450, 0, 20, 456}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        openDisplay(c.mode);
        ui::openGameScreen();
        EXPECT_TRUE(ui::gameScreenOpen());
        EXPECT_EQ(ui::gameScreen().panelTop, c.top);
        EXPECT_EQ(ui::gameScreen().widePanel[0], c.wide);
        EXPECT_EQ(ui::gameScreen().widePanel[1], c.wide);
        ASSERT_TRUE(interface_->isScreenOpen(ui::kPanelScreen));
        const ui::ScreenRecord* strip = interface_->screenRecord(ui::kPanelScreen);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->y, c.top);
        EXPECT_EQ(strip->depth, ui::kPanelScreenDepth);
        EXPECT_TRUE(interface_->backdropOpen());
        EXPECT_EQ(interface_->backdropCallback(), &ui::gameScreenCallback);
        EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerNormal);
        const ui::ControlPanel* panel = ui::controlPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ready, 1);
        EXPECT_EQ(panel->wideLayout, c.wide);
        EXPECT_EQ(panel->minimapRect.x, c.minimapX);
        EXPECT_EQ(ui::gameScreen().minimapX, c.minimapX);
        EXPECT_EQ(ui::gameScreen().minimapY, c.minimapY);
        const ui::ScreenRecord* minimap = interface_->screenRecord(ui::kMinimapScreen);
        ASSERT_NE(minimap, nullptr);
        EXPECT_TRUE(interface_->isScreenOpen(ui::kMinimapScreen));
        EXPECT_EQ(minimap->x, c.minimapX);
        EXPECT_EQ(minimap->y, c.minimapY);
        EXPECT_EQ(minimap->depth, ui::kMinimapScreenDepth);
        ui::closeGameScreen();
        EXPECT_EQ(ui::controlPanel(), nullptr);
        EXPECT_FALSE(interface_->isScreenOpen(ui::kMinimapScreen));
        EXPECT_FALSE(interface_->isScreenOpen(ui::kPanelScreen));
        EXPECT_FALSE(interface_->backdropOpen());
        EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerClosed);
    }
}

// The pointer at an edge moves the view target by the scroll step: "ScrollRate" kept to 1-5, one
// tile while laying walls, nothing while a box is dragged; the last pixel column and row count,
// the one before does not.
TEST_F(GameScreenTest, EdgeScrollByPointerPositionStepAndState) {
    const struct {
        const char* name;
        int mode;
        int x, y;
        int16_t rate;
        bool walls, dragging;
        int dx, dy;
    } cases[] = {
        {"right edge at 1600", 4, 1599, 600, 2, false, false, 2, 0},
        {"bottom edge at 1600", 4, 700, 1199, 2, false, false, 0, 2},
        {"one pixel short at 1600", 4, 1598, 1198, 2, false, false, 0, 0},
        {"right and bottom at 800", 1, 799, 599, 3, false, false, 3, 3},
        {"short at 800", 1, 798, 598, 3, false, false, 0, 0},
        {"left and top", 1, 0, 0, 4, false, false, -4, -4},
        {"laying walls", 1, 799, 300, 5, true, false, 1, 0},
        {"dragging a box", 1, 799, 599, 3, false, true, 0, 0},
        {"rate 0 moves one", 1, 799, 300, 0, false, false, 1, 0},
        {"negative rate moves one forward", 1, 0, 300, -3, false, false, -1, 0},
        {"rate 40 moves five", 1, 799, 300, 40, false, false, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openDisplay(c.mode);
        gameView_->setWorldLoaded();
        gameView_->setViewTarget(50, 50);
        core::preferences().scrollRate = c.rate;
        ui::gameScreen().wallLaying = c.walls ? 1 : 0;
        ui::screenState().dragBox.cancelDragBox();
        if (c.dragging) {
            ui::screenState().dragBox.armDragBox(10, 10);
            ui::screenState().dragBox.moveDragBox(60, 60);
        }
        display().onMouseMoved(c.x, c.y);
        ui::edgeScroll();
        EXPECT_EQ(viewLeft(), 50 + c.dx);
        EXPECT_EQ(viewTop(), 50 + c.dy);
    }
}

// With input off the tick does no world work: no side ticks, resource deliveries, game tick,
// renders or arrow scrolling; the main loop's edge scroll still moves the view.
TEST_F(GameScreenTest, InputOffStopsTheTicksWorldWorkButNotTheEdgeScroll) {
    openDisplay(1);
    openRunning(true);
    ui::setGameInputEnabled(false);
    world::startSideTicks(registry(), 100);
    const int32_t due = registry().nextTick[0];
    platform::setAsyncArrowKeys(platform::kArrowRight | platform::kArrowDown);
    display().onMouseMoved(400, 300);
    gameView_->setViewTarget(50, 50);
    const uint32_t ticks = ui::gameScreen().tickCounter;
    for (int i = 0; i < 60; ++i) tick();
    EXPECT_EQ(registry().nextTick[0], due);
    EXPECT_EQ(services.computerRuns, 0);
    EXPECT_EQ(services.resourceTicks, 0);
    EXPECT_EQ(services.panelRefreshes, 0);
    EXPECT_EQ(renders.renders, 0);
    EXPECT_EQ(ui::gameScreen().tickCounter, ticks);
    EXPECT_EQ(viewLeft(), 50);
    EXPECT_EQ(viewTop(), 50);

    display().onMouseMoved(799, 300);
    ui::edgeScroll();
    EXPECT_EQ(viewLeft(), 52);
}

// Arrow keys scroll in the tick (with the edge step), and only there.
TEST_F(GameScreenTest, ArrowKeysScrollInTheTick) {
    openRunning(true);
    gameView_->setViewTarget(50, 50);
    core::preferences().scrollRate = 3;
    const struct {
        uint32_t keys;
        int dx, dy;
    } cases[] = {{platform::kArrowLeft, -3, 0}, {platform::kArrowRight, 3, 0}, {platform::kArrowUp, 0, -3},
                 {platform::kArrowDown, 0, 3}, {platform::kArrowLeft | platform::kArrowUp, -3, -3}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        gameView_->setViewTarget(50, 50);
        platform::setAsyncArrowKeys(c.keys);
        tick();
        EXPECT_EQ(viewLeft(), 50 + c.dx);
        EXPECT_EQ(viewTop(), 50 + c.dy);
    }
    platform::setAsyncArrowKeys(platform::kArrowLeft);
    gameView_->setViewTarget(50, 50);
    ui::edgeScroll();
    EXPECT_EQ(viewLeft(), 50) << "the main loop's scroll follows the pointer alone";
}

// The arrow key state follows key-down and key-up messages of the four arrows only.
TEST(ArrowKeyState, KeyDownAndUpSetAndClearTheirBits) {
    platform::setAsyncArrowKeys(0);
    platform::noteArrowKey(0x25, true);
    platform::noteArrowKey(0x28, true);
    platform::noteArrowKey(0x41, true);
    EXPECT_EQ(platform::asyncArrowKeys(), platform::kArrowLeft | platform::kArrowDown);
    platform::noteArrowKey(0x25, false);
    platform::noteArrowKey(0x26, false);
    EXPECT_EQ(platform::asyncArrowKeys(), platform::kArrowDown);
    platform::setAsyncArrowKeys(0);
}

// Each side's objects tick once a game second, the computer players and the host tick every
// tenth game tick, the trigger timers every 18 ticks and the countdown state every fourth run.
TEST_F(GameScreenTest, SideTicksEverySecondComputerPlayersEveryTenthTick) {
    world::FigureMap figures;
    world::setFigureMap(&figures);
    openRunning(false);
    world::startSideTicks(registry(), core::gameTime());
    std::vector<int32_t> secondsOfSide0;
    int32_t lastDue = registry().nextTick[0];
    for (int i = 0; i < 80; ++i) {  // four seconds
        tick();
        if (registry().nextTick[0] != lastDue) {
            secondsOfSide0.push_back(core::gameTime());
            lastDue = registry().nextTick[0];
        }
    }
    ASSERT_EQ(secondsOfSide0.size(), 4u);
    for (size_t i = 1; i < secondsOfSide0.size(); ++i) EXPECT_EQ(secondsOfSide0[i] - secondsOfSide0[i - 1], 1000);
    EXPECT_EQ(services.computerRuns, 8);
    EXPECT_EQ(services.hostTicks, 8);
    EXPECT_EQ(services.resourceTicks, 80);
    EXPECT_EQ(renders.renders, 80);
    EXPECT_EQ(ui::gameScreen().tickCounter, 80u);
    EXPECT_EQ(services.triggerTimers, 4);
    EXPECT_EQ(services.timerStates, 1);
    // The statistics go out once in every game second the ticks saw, the first one included.
    ASSERT_GE(services.statisticsSeconds.size(), 4u);
    for (size_t i = 0; i < services.statisticsSeconds.size(); ++i)
        EXPECT_EQ(services.statisticsSeconds[i], services.statisticsSeconds[0] + static_cast<int32_t>(i));
    EXPECT_EQ(services.statisticsSeconds.back(), core::gameTime() / 1000);

    // In the tutorial the host tick does not run, nor without a figure map the computer players.
    game::gameMode() = game::kTutorial;
    world::setFigureMap(nullptr);
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(services.computerRuns, 8);
    EXPECT_EQ(services.hostTicks, 8);
}

// A game screen opened after a running game (a new game after a played or loaded one) stands
// until its world is shown, and its computer players first run on the tenth game tick after that,
// as in the program's first game.
TEST_F(GameScreenTest, ANewGameScreenStartsAsTheFirstGameWhateverThePreviousGameLeft) {
    world::FigureMap figures;
    world::setFigureMap(&figures);
    openRunning(false);
    for (int i = 0; i < 13; ++i) tick();
    const int runs = services.computerRuns;
    ASSERT_EQ(runs, 1);

    ui::closeGameScreen();
    ui::openGameScreen();
    ui::setGameInputEnabled(true);
    EXPECT_EQ(ui::gameScreen().gameScreenState, 0);
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(services.computerRuns, runs) << "the computer players ran before the world was shown";
    gameView_->setWorldLoaded();
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_EQ(services.computerRuns, runs);
    tick();
    EXPECT_EQ(services.computerRuns, runs + 1);
}

// The tick that first finds the world loaded shows it but renders nothing; the first display's
// steps follow in order; the next tick renders.
TEST_F(GameScreenTest, FirstDisplayRendersNothingThenRunsItsStepsInOrder) {
    gameView_->setWorldLoaded();
    ui::openGameScreen();
    ui::setGameInputEnabled(true);
    registry().sideHeroId[0] = 44;
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) rules::currentHero().setEquipment(slot, rules::ItemSlot{});
    rules::currentHero().setEquipment(5, rules::makeItemSlot(3));
    services.calls.clear();
    tick();
    EXPECT_EQ(renders.renders, 0);
    EXPECT_EQ(ui::gameScreen().worldShown, 1);
    EXPECT_EQ(ui::gameScreen().gameScreenState, 2);
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"panelDirty", "panelDirty", "distanceVolumes", "send 403", "newBuildings",
                                        "newUnits", "minimap", "startWindow open"}));
    EXPECT_EQ(services.resourceTicks, 1);
    services.calls.clear();
    tick();
    EXPECT_EQ(renders.renders, 1);
    EXPECT_TRUE(services.calls.empty());
    rules::currentHero().setEquipment(5, rules::ItemSlot{});
}

// On a display: the first display sets the gamma ramp, ends the loading screen and raises the
// strip above the view; a tutorial does not open its start window.
TEST_F(GameScreenTest, FirstDisplayOnADisplaySetsGammaAndRaisesTheStrip) {
    openDisplay(1);
    core::preferences().gammaCorrection = 2;
    game::gameMode() = game::kTutorial;
    display().setLoadingScreen(true);
    gameView_->setWorldLoaded();
    ui::openGameScreen();
    ui::setGameInputEnabled(true);
    gameView_->overlays().resourceCounters().setResourceCounterLayout(1);
    services.calls.clear();
    tick();
    EXPECT_EQ(display().gammaLevel(), 65535 - 2 * 8191);
    EXPECT_FALSE(display().loadingScreenOn());
    EXPECT_EQ(interface_->screenRecord(ui::kPanelScreen)->depth, ui::kPanelShownDepth);
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(services.calls.back(), "startWindow");
    EXPECT_EQ(gameView_->overlays().resourceCounters().layout(), 4);
}

// A multiplayer game does not start its countdown at the first display; it says it is ready with
// command 512 (the local slot) and waits; 513 later marks everyone ready.
TEST_F(GameScreenTest, MultiplayerFirstDisplaySendsReadyAndWaits) {
    game::gameMode() = game::kMultiplayer;
    gameView_->setWorldLoaded();
    ui::setGameTimer(true, 300);
    ui::openGameScreen();
    EXPECT_EQ(ui::gameScreen().allPlayersReady, 0);
    ui::setGameInputEnabled(true);
    services.calls.clear();
    tick();
    EXPECT_FALSE(gameView_->overlays().countdown().isCountdownShown());
    ASSERT_GE(services.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(services.calls.end() - 3, services.calls.end()),
              (std::vector<std::string>{"waiting", "commandCard", "send 512"}));
    ASSERT_FALSE(services.sent.empty());
    EXPECT_EQ(services.sent.back().code, 512);
    EXPECT_EQ(services.sent.back().bytes, (Bytes{0, 0}));
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "startWindow open"), 0);
}

TEST_F(GameScreenTest, SinglePlayerCountdownStartsAtTheFirstDisplay) {
    gameView_->setWorldLoaded();
    ui::setGameTimer(true, 300);
    ui::openGameScreen();
    EXPECT_EQ(ui::gameScreen().allPlayersReady, 1);
    ui::setGameInputEnabled(true);
    tick();
    EXPECT_TRUE(gameView_->overlays().countdown().isCountdownShown());
    EXPECT_EQ(gameView_->overlays().countdown().countdownDuration(), 300 * 1000);
}

// Command 513 marks every player ready on the game screen; the command layer reads the armed
// game timer from it and starts the countdown once.
TEST_F(GameScreenTest, AllReadyCommandMarksTheScreenAndStartsTheArmedCountdown) {
    game::gameMode() = game::kMultiplayer;
    net::resetReadyState();
    ui::openGameScreen();
    ui::setGameTimer(true, 1800);
    EXPECT_TRUE(net::playServices().isGameTimerArmed());
    EXPECT_EQ(net::playServices().gameTimerSeconds(), 1800);
    EXPECT_EQ(ui::gameScreen().allPlayersReady, 0);
    net::applyAllReady(nullptr, 0, 0);
    EXPECT_EQ(ui::gameScreen().allPlayersReady, 1);
    EXPECT_TRUE(gameView_->overlays().countdown().isCountdownShown());
    EXPECT_EQ(gameView_->overlays().countdown().countdownDuration(), 1800 * 1000);
    net::resetReadyState();
}

// The start equipment: one 403 of 36 bytes for each filled place of the current hero.
TEST_F(GameScreenTest, StartEquipmentSendsExactBytesForEachFilledPlace) {
    game::localPlayer() = 1;
    registry().sideHeroId[1] = 2005;
    rules::HeroRecord& hero = rules::currentHero();
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) hero.setEquipment(slot, rules::ItemSlot{});
    rules::ItemSlot item;
    item.values[0] = 0x00070003;  // item 3, unique 7
    item.values[1] = 0x11223344;
    item.values[2] = 0x55667788;
    item.values[3] = 0x99AABBCC;
    for (int slot : {0, 5, 10}) hero.setEquipment(slot, item);
    ui::postStartEquipment();
    ASSERT_EQ(services.sent.size(), 3u);
    const int slots[] = {0, 5, 10};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(slots[i]);
        const Bytes expected = {0x03, 0x00, 0x07, 0x00, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                0xCC, 0xBB, 0xAA, 0x99,                          // the slot's record
                                0xFF, 0xFF,                                      // no unique number yet
                                static_cast<uint8_t>(slots[i]), 0x00,            // the place
                                0xD5, 0x07, 0x00, 0x00,                          // the hero's id
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 24-31
                                0x00, 0x01, 0x00, 0x01};                         // 32, side, start equipment
        EXPECT_EQ(services.sent[i].code, 403);
        EXPECT_EQ(services.sent[i].bytes, expected);
    }
    // Without a hero object the id is 0.
    services.sent.clear();
    registry().sideHeroId[1] = -1;
    ui::postStartEquipment();
    ASSERT_EQ(services.sent.size(), 3u);
    EXPECT_EQ(Bytes(services.sent[0].bytes.begin() + 20, services.sent[0].bytes.begin() + 24), (Bytes{0, 0, 0, 0}));
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) hero.setEquipment(slot, rules::ItemSlot{});
    game::localPlayer() = 0;
}

// Keys (the code in the event's control field): a scene takes only its three keys, the retinue screen all, an open popup first; the
// others reach the key handler (Alt+I opens the victory conditions window; F9 takes a screenshot and is no
// key of the handler's). The wheel's steps are the key handler's tests.
TEST_F(GameScreenTest, KeysReachTheirHandlers) {
    openRunning(false);
    constexpr int32_t kAltI = 473;
    const struct {
        const char* name;
        int32_t value;
        bool scene, retinue, popup;
        std::vector<std::string> calls;
    } cases[] = {
        {"a key", kAltI, false, false, false, {"distanceVolumes"}},  // the victory conditions window pauses the game
        {"F9", 274, false, false, false, {}},
        {"escape in a scene", 27, true, false, false, {"sceneKey 27"}},
        {"space in a scene", 32, true, false, false, {"sceneKey 32"}},
        {"another key in a scene", kAltI, true, false, false, {}},
        {"retinue screen", kAltI, false, true, false, {}},
        {"popup takes the key", kAltI, false, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.scene = c.scene;
        services.retinue = c.retinue;
        if (c.popup) gameView_->overlays().popup().openPopup(std::make_unique<TestPopup>(nullptr));
        ui::InterfaceEvent key = event(ui::kEventKey);
        key.control = c.value;  // a key event's code
        send(key);
        EXPECT_EQ(services.calls, c.calls);
        gameView_->overlays().popup().closePopup();
    }
}

// A closed screen takes nothing, though the interface may still call its callback.
TEST_F(GameScreenTest, ClosedScreenIgnoresEveryEvent) {
    openRunning(false);
    ui::closeGameScreen();
    services.calls.clear();
    for (int kind : {ui::kEventKey, ui::kEventWheelUp, ui::kEventTick, ui::kEventPress, ui::kEventMove}) send(event(kind, 13));
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(services.resourceTicks, 0);
    EXPECT_EQ(renders.renders, 0);
}

// A popup's button-up that leaves the game queues the leave: the event finishes with the popup,
// the view and the screen alive, and the main loop's next frame closes the screen and frees them.
std::unique_ptr<view::GameView>* leavingView = nullptr;
void leaveGame() {
    ui::closeGameScreen();
    view::gameView() = nullptr;
    leavingView->reset();
}
void queueLeave() { ui::deferScreenAction(leaveGame); }

TEST_F(GameScreenTest, PopupLeavingFromItsButtonUpClosesTheScreenAfterTheEvent) {
    openRunning(false);
    leavingView = &gameView_;
    auto popup = std::make_unique<TestPopup>(queueLeave);
    TestPopup* open = popup.get();
    gameView_->overlays().popup().openPopup(std::move(popup));
    send(event(ui::kEventClick, 0, ui::kFlagLeft));
    EXPECT_EQ(open->ups, 1);
    EXPECT_TRUE(ui::gameScreenOpen());
    ASSERT_NE(gameView_, nullptr);
    ui::runDeferredScreenActions();
    EXPECT_FALSE(ui::gameScreenOpen());
    EXPECT_EQ(gameView_, nullptr);
    send(event(ui::kEventClick, 0, ui::kFlagLeft));  // a late event finds nothing to run
    ui::runDeferredScreenActions();
    leavingView = nullptr;
}

// Shift let go while patrol points are pending: with nothing selected nothing is ordered and the
// points are dropped; the pointer mode returns to normal.
TEST_F(GameScreenTest, PatrolPickWithoutAUnitDropsItsPoints) {
    openRunning(false);
    ui::gameScreen().pointerMode = ui::kPointerPatrolPick;
    ui::gameScreen().patrolCount = 3;
    tick(ui::kFlagShift);
    EXPECT_EQ(ui::gameScreen().patrolCount, 3) << "still held";
    tick();
    EXPECT_EQ(ui::gameScreen().patrolCount, 0);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerNormal);
}

// End keeps only the first order of each selected unit that queues more; Shift+Escape drops the
// last one; buildings and units with one order stay, and nothing changed answers false.
TEST_F(GameScreenTest, OrderQueuesOfTheSelectedUnitsAreTrimmedOrShortened) {
    world::ObjectPool& pool = *world_->objectPool();
    const auto spawnUnit = [&](int orders) {
        world::Unit* u = pool.spawnUnit(0, pool.spawnArmyFigure(), -1);
        u->figure->owner = u;
        for (int i = 0; i < orders; ++i) {
            world::Order order;
            order.type = static_cast<int16_t>(i + 1);
            u->orders.appendRecord(order);
        }
        registry().addToSelection(*u);
        return u;
    };
    const auto types = [](const world::Unit* u) {
        std::vector<int> out;
        for (const world::ListRecord* r = u->orders.head(); r; r = r->next) out.push_back(r->order.type);
        return out;
    };
    world::Unit* three = spawnUnit(3);
    world::Unit* one = spawnUnit(1);
    world::Unit* two = spawnUnit(2);
    world::Building* hall = pool.spawnBuilding(0, pool.spawnBuildingFigure(), -1);
    hall->figure->owner = hall;
    registry().addToSelection(*hall);

    gameView_->redrawList().fullRedraw = 0;
    EXPECT_TRUE(ui::dropLastQueuedOrder());
    EXPECT_EQ(types(three), (std::vector<int>{1, 2}));
    EXPECT_EQ(types(one), (std::vector<int>{1}));
    EXPECT_EQ(types(two), (std::vector<int>{1}));
    EXPECT_EQ(gameView_->redrawList().fullRedraw, 1);
    EXPECT_TRUE(ui::trimOrderQueues());
    EXPECT_EQ(types(three), (std::vector<int>{1}));
    gameView_->redrawList().fullRedraw = 0;
    EXPECT_FALSE(ui::trimOrderQueues());
    EXPECT_FALSE(ui::dropLastQueuedOrder());
    EXPECT_EQ(gameView_->redrawList().fullRedraw, 0);
}

// A patrol picked for a selection led by a building orders nothing and drops its points.
TEST_F(GameScreenTest, PatrolPickLedByABuildingDropsItsPoints) {
    world::ObjectPool& pool = *world_->objectPool();
    world::Building* hall = pool.spawnBuilding(0, pool.spawnBuildingFigure(), -1);
    hall->figure->owner = hall;
    registry().addToSelection(*hall);
    openRunning(false);
    ui::gameScreen().pointerMode = ui::kPointerPatrolPick;
    ui::gameScreen().patrolCount = 2;
    tick();
    EXPECT_EQ(ui::gameScreen().patrolCount, 0);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerNormal);
}

// The campaign's computer leaders are announced once, only for leaders of the table and colours
// that have a text and a colour ramp.
TEST_F(GameScreenTest, CampaignLeadersAreAnnouncedOnlyInsideTheTableAndColours) {
    testsupport::TempFolder folder;
    const std::string path = folder / "Mercenaries.xml";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string xml = datakit::mercenariesXml({{"Band A", 1, 1, 0, 0, {}}, {"Warlord", 1, 1, 0, 0, {}}});
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
    }
    rules::mercenaryTable().readMercenariesFile(path.c_str());
    ASSERT_EQ(rules::mercenaryTable().count(), 3);
    makeWorldEffects();
    game::gameMode() = game::kCampaign;
    for (int side = 1; side <= 4; ++side) {
        game::setComputerSlot(side, true);
        game::playerActive(side) = 1;
    }
    services.leaders[1] = 2;   // inside the table
    services.leaders[2] = 3;   // past it
    services.leaders[3] = 2;   // colour 9: no text, no ramp
    services.leaders[4] = 1;
    game::playerHeader(1).colour = 4;
    game::playerHeader(3).colour = 9;
    game::playerHeader(4).colour = 7;
    ui::openGameScreen();
    ui::gameScreen().worldShown = 1;
    tick();
    const view::MessageLines& lines = effects_->messageLines();
    EXPECT_STREQ(lines.playerLine(1).text, "Warlord");
    EXPECT_EQ(lines.playerLine(1).shown, 1);
    EXPECT_STREQ(lines.playerLine(2).text, "");
    EXPECT_STREQ(lines.playerLine(3).text, "");
    EXPECT_STREQ(lines.playerLine(4).text, "Band A");
    EXPECT_EQ(ui::gameScreen().startAnnounced, 1);
    for (int side = 1; side <= 4; ++side) game::setComputerSlot(side, false);
    rules::mercenaryTable().clearMercenaryTable();
}

// The game type decides whether the victory counters show; type 8 counts each side's smallest
// stock, -1 for a side not in the game, and the values follow at most every 1.5 seconds.
TEST_F(GameScreenTest, VictoryCountersFollowTheGameType) {
    view::VictoryCounters& counters = gameView_->overlays().victoryCounters();
    const struct {
        int16_t type;
        bool before, after;
    } choices[] = {{4, false, true},  {5, false, true},  {7, false, true},   {8, false, true}, {12, false, true},
                   {0, true, false},  {3, true, false},  {6, true, false},   {9, true, false}, {11, true, false},
                   {13, true, true},  {13, false, false}, {-1, true, true}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.type);
        game::gameOptions().victoryCondition = c.type;
        counters.showVictoryCounters(c.before);
        ui::updateVictoryCounters(true);
        EXPECT_EQ(counters.shown(), c.after);
    }

    game::gameOptions().victoryCondition = 8;
    const int16_t stocks[3][4] = {{50, 20, 70, 90}, {5, 6, 7, 8}, {300, 200, 100, 400}};
    for (int side = 0; side < 3; ++side) {
        std::copy(stocks[side], stocks[side] + 4, game::playerResources(side));
        game::playerActive(side) = side == 1 ? 0 : 1;
    }
    ui::initVictoryCounters(true);
    EXPECT_EQ(counters.values(), (std::array<int16_t, 6>{0, -1, 0, -1, -1, -1}));
    ui::updateVictoryCounters(true);
    EXPECT_EQ(counters.values(), (std::array<int16_t, 6>{20, -1, 100, -1, -1, -1}));
    game::playerResources(0)[1] = 10;
    clock.advance(1499);
    ui::updateVictoryCounters(false);
    EXPECT_EQ(counters.values()[0], 20);
    clock.advance(1);
    ui::updateVictoryCounters(false);
    EXPECT_EQ(counters.values()[0], 10);
}

// Pausing keeps the speed and the volume and gives them back; the message names the new speed.
TEST_F(GameScreenTest, PauseKeepsSpeedAndVolume) {
    makeWorldEffects();
    core::gameClock().speed = 4;
    core::preferences().overallVolume = 80;
    ui::togglePauseWithMessage();
    EXPECT_EQ(core::gameClock().speed, 0);
    EXPECT_EQ(core::preferences().overallVolume, 0);
    EXPECT_EQ(effects_->messageLines().globalLine().kind, 2);
    ui::togglePause(false);
    EXPECT_EQ(core::gameClock().speed, 4);
    EXPECT_EQ(core::preferences().overallVolume, 80);
    core::gameClock().speed = 3;
}

}  // namespace
