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
// Writes the whole demo installation into folder (created when missing); false on failure.
bool writeDemoSet(const std::string& folder);

}  // namespace datakit
