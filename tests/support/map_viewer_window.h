#pragma once
// The map viewer in a virtual X screen, for the tests that drive its game screen with xdotool:
// the folders of a user machine, the demo set written into "install", the screen, and the viewer
// started on it with the given words after the data folder. Only test targets that define
// VALDREKON_MAPVIEW include it.
#include <string>
#include <vector>

#include "datakit/demo_set.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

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

    TempFolder root;
    VirtualScreen screen;
    ProgramProcess program;
};

}  // namespace testsupport
