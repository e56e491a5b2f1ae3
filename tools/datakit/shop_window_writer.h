#pragma once
// The shop and exchange windows' graphics and texts: "EMDK" the shop window (450 x 431, four
// wells for the goods, the potions' flasks in the first two, one for the description and a price
// row) and "EMDX" the exchange window
// (450 x 431, the amount column, the give and take columns and the exchange button's well).
// Each is one frame drawn by its top-left corner, in the demo's first effect archive. Their game
// texts: the shop's 1184-1197 (1124-1137 in the earlier revision) and the exchange's 119-122
// resource amounts (its title, 116, is the object information's).
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace datakit {

constexpr int kShopWellIndex = 216;  // the goods' wells, for tests that look for them

std::map<int, std::string> shopWindowGameTexts(bool earlier);
const std::vector<std::string>& shopWindowSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> shopWindowSpriteEntries(const std::string& code);

}  // namespace datakit
