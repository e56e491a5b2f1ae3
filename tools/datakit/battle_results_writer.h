#pragma once
// The battle results screens in the demo set: the results screen with its tab buttons, names
// and hint line, and its four tab screens of six bar rows each; their strings, the bar graphics
// of the six player colours, the empty bar, the resources tab's frame, the tab strip and the
// heroes tab's markers.
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

inline constexpr XciColour kBattleResultsMark{100, 220, 160};
// The tab strip (four 70-pixel frames, one per tab) and the markers (hero died at x 0, level-up
// at x 24, nothing from (100, 100)).
inline constexpr int32_t kResultsTabStripGraphic = 594, kResultsMarkerGraphic = 595;
// A bar graphic: the empty bar above, the full bar below.
inline constexpr int kResultBarWidth = 38, kResultBarHeight = 20;
void addBattleResultsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> battleResultsGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> battleResultsPictures();

}  // namespace datakit
