#pragma once
// The game texts of the in-game confirmations: leaving the game and quitting the program.
#include <map>
#include <string>

namespace datakit {

// The same numbers in both revisions.
std::map<int, std::string> messageGameTexts(bool earlier);

}  // namespace datakit
