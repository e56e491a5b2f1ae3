#pragma once
// The demo data set: a small, complete installation that the game starts on.
#include <map>
#include <string>

namespace datakit {

// How many texts the demo game text files hold.
constexpr int kDemoGameTextCount = 1300;
// The game texts of the demo installation: the current revision's "GAME35.TXT", or the earlier
// revision's "GAME.TXT".
std::map<int, std::string> demoGameTexts(bool earlier);
// The credits file content of the demo installation.
std::string demoCredits();
// What a demo set holds beyond what a player sees.
struct DemoSetOptions {
    // The front end's screens carry a small square of a colour of their own at their top-left
    // corner (main_menu_writer.h), so that the window tests tell the screens apart on a
    // screenshot. Only those tests ask for them.
    bool screenMarks = false;
};
// Writes the whole demo installation into folder (created when missing); false on failure.
bool writeDemoSet(const std::string& folder, const DemoSetOptions& options = {});

}  // namespace datakit
