#pragma once
// A saved game of the demo user: a single battle on the demo map ("Two Rivers", the user's side 0
// against a computer side) played without a window by the game's own code for a few seconds of
// game time, then saved by the game's saver for the user's first hero. Beside it the user's
// heroes (the hero selection's demo heroes), so a program started on that documents folder offers
// the save on the hero selection.
#include <cstdint>
#include <string>

namespace datakit {

// The hero whose saved game it is (the first of the demo heroes).
constexpr const char* kDemoSaveHero = "Aldric";
// The game time played before the save.
constexpr int32_t kDemoSavePlayMs = 5000;

struct DemoSave {
    bool ok = false;
    std::string error;     // why not, when it failed
    std::string savePath;  // the saved game's file
};
// Plays and saves on the demo set in `install` into the user folders of `documents` (the user's
// documents folder): the hero archive and the first hero's saved game.
DemoSave writeDemoSave(const std::string& install, const std::string& documents);

}  // namespace datakit
