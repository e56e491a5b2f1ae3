#pragma once
// A saved game of the demo user: a single battle on the demo map ("Two Rivers", the user's side 0
// against a computer side) played without a window by the game's own code for a few seconds of
// game time, then saved by the game's saver for the user's first hero. The hero selection's demo
// heroes join the user's heroes, so a program started on that documents folder offers the save
// on the hero selection. The user's own files and heroes stay as they are: the game plays in a
// scratch folder of its own (its logs stay there), and a demo hero or saved game that would
// replace one of the user's stops it before anything is written.
#include <cstddef>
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
    size_t addedHeroes = 0; // the demo heroes the user's hero archive did not hold yet
};
// Plays and saves on the demo set in `install` into the user folders of `documents` (the user's
// documents folder): the demo heroes into its hero archive, and the first hero's saved game.
DemoSave writeDemoSave(const std::string& install, const std::string& documents);

}  // namespace datakit
