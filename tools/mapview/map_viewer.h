#pragma once
// The map viewer: sets up what a game would for its map view (archives of the terrain packs, the
// display at 800 x 600 in a window, the game view over the whole picture), reads the demo map
// ("Scenario\Demo.map") into a single-player game (map_game.h) and draws its ground and objects
// frame by frame; with the fog on, one viewer's sight lifts the fog of war and the hidden map
// round it. The game's world effects lie over the view: a heavy storm, the fall of night and the
// local side's sight rings can be asked for at the start. The arrow keys scroll by a tile; R
// stops the rain and hides the rings; Escape or closing the window ends it.
//
// As a game (the game option): the interface system opens on the demo interface definition file
// and the game screen opens over the map (backdrop 1 and the control panel strip), with the input
// on. The window's messages go through the interface system, so that presses, drags, releases,
// pointer moves, keys and the 50 ms interface tick reach the game screen; its tick also pumps the
// game's session. Each 25 ms frame runs as the game's main loop runs it: the deferred screen
// work, the edge scroll, the view's update and its render. Only Escape stays the viewer's own.
//
// The demo map's chunks carry no map size: the view takes the demo layout's (demo_map_layout.h).
// A scenario (the scenario option, with the game) is read as a game reads it, at its header's size,
// its trigger table included; its triggers run from the game screen's tick.
// The data folder must hold the demo set as datakit writes it; the viewer works in the current
// folder, which the program moves there first.
#include "core/archive_manager.h"
#include "gfx/display.h"
#include "ui/interface_manager.h"
#include "mapview/map_game.h"
#include "view/game_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapview {

struct MapViewerOptions {
    bool rgb555 = false;          // a 5-5-5 back buffer instead of 5-6-5
    bool animation = true;        // water and animated ground (the WaterAnimation option)
    bool windowed = true;         // a window of the picture's size, not the whole desktop
    bool fog = false;             // fog of war and the hidden map, with one viewer on the map
    bool figures = true;          // the map's objects and the game's overlays over the ground
    bool storm = false;           // a heavy storm (rain and lightning) from the start
    bool night = false;           // nightfall at the start
    bool rings = false;           // sight rings round the local side's units
    bool overlays = false;        // a 1024 x 768 screen with the counters, a countdown and the
                                  // information box over the view
    bool game = false;            // the game screen over the map (800 x 600), driven by the
                                  // interface system
    bool hero = false;            // with the game: side 0 gets the demo hero, its level-up to spend
    std::string scenario;         // with the game: a scenario's base name ("Scenario\<name>.SCN"),
                                  // played with its triggers instead of the demo map
    int presentPeriodMs = 40;
};

// With the fog on: the viewer's sight radius, and where it stood and where it stands, in tiles
// from the view's first position (it saw round the first place, then walked to the second).
constexpr int kViewerRadius = 5;
constexpr int kViewerFirstX = 7, kViewerX = 16, kViewerY = 9;

// The virtual-key codes the viewer answers.
constexpr uintptr_t kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr uintptr_t kKeyClearWeather = 'R';
constexpr uint32_t kFramePeriodMs = 25;
constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kOverlayScreenWidth = 1024, kOverlayScreenHeight = 768;
// With the overlays: the local side's four resources, the countdown's seconds and the
// information box's texts and value.
constexpr uint16_t kOverlayResources[4] = {1250, 80, 3, 65535};
constexpr int kOverlayCountdownSeconds = 754;
constexpr int kOverlayInfoValue = 42;

class MapViewer {
public:
    MapViewer() = default;
    ~MapViewer();
    MapViewer(const MapViewer&) = delete;
    MapViewer& operator=(const MapViewer&) = delete;

    // Opens everything in the current folder; false with a reason in `error`.
    bool open(const MapViewerOptions& options, std::string& error);
    void close();

    // Arrows move the scroll target by one tile and bring the view there; R stops the rain and
    // hides the rings; Escape asks to close.
    void onKey(uintptr_t key);
    // One frame at real time `now`: terrain animation, view update, drawing; as a game, the main
    // loop's frame (deferred screen work, edge scroll, view update, drawing), and each change of
    // the selection's size written to the error output ("selected 4").
    void frame(uint32_t now);
    void holdOtherSidesFast();
    // Runs frames every 25 ms, handling the window's messages between them, until asked to close
    // or the window goes. Returns the exit code.
    int run();

    // The local side's units where they stand, one line each ("unit AHFM 12 9": the type code and
    // the tile); as a game the program writes them to its error output when it ends.
    std::vector<std::string> localUnitLines() const;
    // As a game: the view's top-left tile ("view 0 3"), the number of selected objects
    // ("selected 4") and, on a scenario, the trigger switches that are on ("switches 3 5", none
    // after the word when all are off); the program writes them after the units when it ends.
    std::vector<std::string> gameStateLines() const;

    bool closeRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }
    view::GameView* view() const { return view_; }
    gfx::Display* display() const { return display_.get(); }
    MapGame& game() { return game_; }
    ui::InterfaceManager* interface() const { return interface_.get(); }

private:
    static intptr_t windowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool setUpView(std::string& error);
    // The single-player game the demo map's chunks are read into.
    bool setUpGame(std::string& error);
    // With the fog on: the viewer's walk (after the map is read).
    void walkViewer();
    // The world effects over the view, with the storm, night and rings asked for.
    bool setUpEffects(const MapViewerOptions& options, std::string& error);
    // The fonts and game texts the overlays draw with, then the overlays themselves.
    bool setUpOverlayTexts(std::string& error);
    void showOverlays();
    // As a game: the interface system on the demo interface definition file, then (once the map
    // is loaded) the game screen with the input on.
    bool setUpInterface(std::string& error);
    void openGame();
    void giveSideAHero();
    // The interface tick's own work (the game screen's comes through the backdrop): the session's
    // messages.
    static void onInterfaceTimer();
    // The figure map's sight pass for the one viewer: every 4th frame, working on every 5th of
    // those calls, the unconfirmed tiles expiring at the 35th of a cycle of 40.
    void sightPass();

    std::unique_ptr<core::ArchiveManager> archives_;
    std::unique_ptr<gfx::Display> display_;
    std::unique_ptr<ui::InterfaceManager> interface_;
    view::GameView* view_ = nullptr;
    MapGame game_;
    bool fog_ = false;
    bool showFigures_ = true;
    bool overlays_ = false;
    bool gameMode_ = false;
    bool hero_ = false;  // the game gives side 0 the demo hero
    std::string scenario_;  // the scenario played instead of the demo map (empty: the demo map)
    int screenWidth_ = kScreenWidth;
    bool ownFonts_ = false;
    int viewerX_ = 0, viewerY_ = 0;
    int frameCount_ = 0, sightCall_ = 0;
    int shownSelection_ = -1;  // the selection's size last written
    bool closeRequested_ = false;
};

}  // namespace mapview
