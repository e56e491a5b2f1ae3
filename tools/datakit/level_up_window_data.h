#pragma once
// The level-up windows' graphics and texts: "EMD1" the attribute window (430 x 417) and "EMD2"
// the skill window (640 x 440), one frame each drawn by its top-left corner, for the demo's first
// effect archive; the attribute names, the accept button's label and the hero help texts.
#include "datakit/archive_writer.h"

#include <map>
#include <string>
#include <vector>

namespace datakit {

// Palette indexes the pictures use, for tests that look for them.
constexpr int kLevelUpPanelIndex = 212;  // the windows' fill
constexpr int kLevelUpRowIndex = 214;    // the wells the rows stand in

std::map<int, std::string> levelUpWindowGameTexts(bool earlier);

const std::vector<std::string>& demoLevelUpWindowSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> demoLevelUpWindowSpriteEntries(const std::string& code);

}  // namespace datakit
