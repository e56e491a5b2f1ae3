#pragma once
// The hero information screen and the two level-up screens in the demo set: their controls,
// strings, game texts and the medals of the ranks page.
#include <map>
#include <string>
#include <vector>

#include <cstdint>

#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kHeroInfoMark{100, 160, 220}, kAttributePointsMark{160, 100, 220}, kSkillPointsMark{220, 160, 100};
void addHeroInfoInterface(InterfaceSource& s, bool screenMarks);
std::map<int, std::string> heroInfoGameTexts(bool earlier);
// The rank medals, drawn into the badge sheet (graphic 102) at their places.
void drawRankMedals(std::vector<uint32_t>& rgb, int width);

}  // namespace datakit
