#pragma once
// The map viewer in a virtual X screen, for the tests that drive its game screen with xdotool:
// the folders of a user machine, the demo set written into "install", the screen, and the viewer
// started on it with the given words after the data folder. Only test targets that define
// VALDREKON_MAPVIEW include it.
#include <filesystem>
#include <string>
#include <vector>

#include "datakit/demo_set.h"
#include "support/png_file.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "view/demo_map_points.h"

namespace testsupport {

struct MapViewerWindow {
    std::string errors() const { return root.read("stderr.txt"); }
    bool run(const std::string& command) const { return screen.run("xdotool " + command) == 0; }
    bool startViewer(const std::vector<std::string>& words, int width, int height) {
        for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
        if (!datakit::writeDemoSet(root / "install") || !screen.start(root / "screen", width, height)) return false;
        std::vector<std::string> all{root / "install"};
        all.insert(all.end(), words.begin(), words.end());
        return program.start(VALDREKON_MAPVIEW, all, root / "tmp", userMachineEnvironment(root.path(), screen.display()),
                             root / "stderr.txt");
    }

    // The viewer's game screen at 800 x 600: the panel strip shown (a field of the strip between
    // two panel regions at (295, 560)), then the start window with the victory condition, which
    // holds the game, closed with Escape.
    bool startGameScreen(const std::vector<std::string>& words, int waitMs) {
        constexpr int64_t kStripFieldColour = 0x2C2A22;
        const ScreenPoint strip{295, 560};
        const int64_t field = viewtest::shownDemoColour(kStripFieldColour, false);
        return startViewer(words, 800, 600) && waitUntil(waitMs, [&] { return screen.pixels({strip})[0] == field; }) &&
               run("key Escape sleep 0.5");
    }

    // The whole screen saved as a PNG picture of that name in the working folder (the build
    // folder's tests); false when it could not be written.
    bool saveScreen(const std::string& name, int width = 800, int height = 600) const {
        std::vector<ScreenPoint> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) all.push_back({x, y});
        return PngFile::write(std::filesystem::current_path().string() + "/" + name, width, height, screen.pixels(all));
    }

    TempFolder root;
    VirtualScreen screen;
    ProgramProcess program;
};

}  // namespace testsupport
