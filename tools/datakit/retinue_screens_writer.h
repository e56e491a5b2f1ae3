#pragma once
// The retinue screens in the demo set: the retinue screen with its sixteen places, the two name
// boxes, the unit information box and the hall of the fallen; their strings, graphics and
// pictures (the information box's captions are the control panel's game texts).
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kRetinueScreenMark{230, 180, 40}, kHallOfFallenMark{40, 180, 230};
void addRetinueScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> retinueScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> retinueScreenPictures();

}  // namespace datakit
