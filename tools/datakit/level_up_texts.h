#pragma once
// The game text of the hero's level-up: the floating text over the hero, formatted with its new
// level.
#include <map>
#include <string>

namespace datakit {

constexpr int kLevelUpText = 1169;

// The level-up's game texts, in the revision's numbering.
std::map<int, std::string> levelUpGameTexts(bool earlier);

}  // namespace datakit
