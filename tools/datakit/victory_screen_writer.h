#pragma once
// The victory or defeat screen in the demo set: its controls and strings, the game text of the
// removed saved game and the two backdrop pictures.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// The screen's mark (when the screens carry marks) for the window walks.
inline constexpr XciColour kVictoryScreenMark{220, 40, 40};
void addVictoryScreenInterface(InterfaceSource& s, bool screenMarks);
std::map<int, std::string> victoryScreenGameTexts();
std::vector<CatalogueGraphic> victoryScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> victoryScreenPictures();

}  // namespace datakit
