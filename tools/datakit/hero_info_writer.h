#pragma once
// The hero information screen and the two level-up screens in the demo set: their controls,
// strings, game texts and the medal sheet of the ranks page.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kHeroInfoMark{100, 160, 220}, kAttributePointsMark{160, 100, 220}, kSkillPointsMark{220, 160, 100};
void addHeroInfoInterface(InterfaceSource& s, bool screenMarks);
std::map<int, std::string> heroInfoGameTexts(bool earlier);
std::vector<CatalogueGraphic> heroInfoGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> heroInfoPictures();

}  // namespace datakit
