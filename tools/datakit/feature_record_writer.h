#pragma once
// Feature and item records as a scenario or a saved game carries them: the scenario's feature
// ("FTRH") and item ("ITMH"), and the saved feature figure ("SDSF") and item figure ("SDSI").
#include <cstdint>
#include <string>
#include <vector>

#include "world/feature.h"

namespace datakit {

// A whole "FTRH" record of a feature code standing on a tile.
std::vector<uint8_t> scenarioFeatureBytes(const std::string& code, int tileX, int tileY);
// A pile lying on a tile with up to four items (item indexes; 0 leaves the slot empty); a single
// item is a map item.
world::MapItemRecord demoMapItem(int tileX, int tileY, const std::vector<int16_t>& items);
// A whole "ITMH" record of an "IMAP" item figure on the record's tile showing `frame`.
std::vector<uint8_t> scenarioItemBytes(const world::MapItemRecord& item, int frame);
// A saved feature figure ("SDSF") and a saved item figure ("SDSI") on a tile.
std::vector<uint8_t> savedFeatureBytes(const std::string& code, int tileX, int tileY, int frame);
std::vector<uint8_t> savedItemBytes(const world::MapItemRecord& item, int frame);

}  // namespace datakit
