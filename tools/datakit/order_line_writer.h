#pragma once
// What the order lines draw besides their dots: the marker sprite of a line to a tile with a
// marker, and the order icons of graphic slot 102.
#include "datakit/archive_writer.h"

#include <string>
#include <vector>

namespace datakit {

// "<code>.ANI" and its picture for the marker sprite; empty for any other code.
std::vector<ArchiveEntrySource> demoOrderMarkerSpriteEntries(const std::string& code);
const std::vector<std::string>& demoOrderMarkerSpriteCodes();

}  // namespace datakit
