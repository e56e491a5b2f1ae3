#pragma once
// The demo data set: a small, complete installation that the game starts on.
#include <map>
#include <string>

namespace datakit {

// The game texts of the demo installation (both revisions' numbers).
std::map<int, std::string> demoGameTexts();
// The credits file content of the demo installation.
std::string demoCredits();
// Writes the whole demo installation into folder (created when missing); false on failure.
bool writeDemoSet(const std::string& folder);

}  // namespace datakit
