// mapview: opens an 800 x 600 window on a demo data folder and shows the demo map, its ground and
// the objects on it, loaded as a single-player game.
//   mapview [data folder] [RGB555] [STILL] [FOG] [STORM] [NIGHT] [RINGS] [OVERLAYS] [GAME] [HERO] [SCENARIO=<name>]
// The data folder defaults to the working folder. RGB555 draws into a 5-5-5 back buffer instead
// of 5-6-5; STILL stops the water and the animated ground; FOG turns on the fog of war and the
// hidden map, with one viewer on the map: black where nothing was seen, grey where it looked
// before, clear round where it stands. STORM starts a heavy storm, NIGHT lets the night fall,
// RINGS shows sight rings round the local side's units. OVERLAYS opens a 1024 x 768 window with
// the resource counters, a countdown and the information box over the map. The arrow keys scroll
// by a tile; R stops the rain and hides the rings; Escape or closing the window ends the program.
// GAME plays the map in the game screen (800 x 600): the mouse selects and orders side 0's units
// (the other sides' units hold fast where they stand), the pointer at the screen's edge
// scrolls, and the keys go to the game (Escape still ends the program, unless a popup is open
// over the map: then it goes to the popup); at the end it writes
// side 0's units, "unit <code> <x> <y>" a line, the view's top-left tile ("view <x> <y>") and
// the selection's size ("selected <n>") to its error output, where each change of the
// selection's size during the game is written too. HERO, with GAME, makes one of side 0's units
// the side's hero with the demo hero's record, whose level-up waits to be spent. SCENARIO=<name>,
// with GAME, plays the scenario of that base name from the scenario folders (its ground, objects
// and triggers) instead of the demo map, and the trigger switches that are on are written at the
// end ("switches 3").
#include "core/revision.h"
#include "mapview/map_viewer.h"
#include "platform/messages.h"
#include "platform/window_backend.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    platform::installCloseSignals(nullptr);
    core::setRevision(core::RevisionId::Current);
    mapview::MapViewerOptions options;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "RGB555") {
            options.rgb555 = true;
        } else if (word == "STILL") {
            options.animation = false;
        } else if (word == "FOG") {
            options.fog = true;
        } else if (word == "STORM") {
            options.storm = true;
        } else if (word == "NIGHT") {
            options.night = true;
        } else if (word == "RINGS") {
            options.rings = true;
        } else if (word == "OVERLAYS") {
            options.overlays = true;
        } else if (word == "GAME") {
            options.game = true;
        } else if (word == "HERO") {
            options.hero = true;
        } else if (word.rfind("SCENARIO=", 0) == 0) {
            options.scenario = word.substr(9);
        } else if (folder.empty()) {
            folder = word;
        } else {
            std::fprintf(stderr, "usage: mapview [data folder] [RGB555] [STILL] [FOG] [STORM] [NIGHT] [RINGS] [OVERLAYS] [GAME] [HERO] [SCENARIO=<name>]\n");
            return 2;
        }
    }
    if (!folder.empty()) {
        std::error_code failed;
        std::filesystem::current_path(folder, failed);
        if (failed) {
            std::fprintf(stderr, "mapview: cannot go to the data folder %s: %s\n", folder.c_str(), failed.message().c_str());
            return 1;
        }
    }
    if (!platform::startWindowSystem()) {
        std::fprintf(stderr, "mapview: no display to open a window on (DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }
    mapview::MapViewer viewer;
    std::string error;
    if (!viewer.open(options, error)) {
        std::fprintf(stderr, "mapview: %s\n", error.c_str());
        viewer.close();
        return 1;
    }
    const int exitCode = viewer.run();
    // As a game, where the local side's units ended up (a test that played reads them).
    if (options.game) {
        for (const std::string& line : viewer.localUnitLines()) std::fprintf(stderr, "%s\n", line.c_str());
        for (const std::string& line : viewer.gameStateLines()) std::fprintf(stderr, "%s\n", line.c_str());
    }
    viewer.close();
    // The window system's libraries stay loaded until the process ends, as the game leaves them,
    // so that the leak checker of the test build can still name what they keep.
    return exitCode;
}
