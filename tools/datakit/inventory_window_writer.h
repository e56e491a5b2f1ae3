#pragma once
// The inventory window's graphics and texts. "EMDD" is the window (708 x 345, one frame): a well
// for each of the hero's eleven places and the four ground places, the two potion flasks and the
// headings' and close button's wells. "IDLG" holds the item pictures, one row per item class
// (0-11) and nine columns of colours: 70 x 110 cells, the small things (classes 5, 6, 7, 9 and
// 10) in the cell's top 70 rows so that they sit in 70-high places and, drawn 20 lower, in the
// middle of 110-high ones. Both lie in the demo's first effect archive; "IDLG" is looked up there
// by name, not through the effect pack.
//
// The texts: 909 and 910 the ground's and the backpack's headings, 433 and 434 the potions'
// effect lines, 1161-1163 an item set's headings and 1179 the mana a potion gave.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace datakit {

constexpr int kItemPictureWidth = 70, kItemPictureHeight = 110;
constexpr int kItemPictureRows = 12, kItemPictureColumns = 9;
// Palette indexes for tests that look for the pictures: the places' wells and the two flasks.
constexpr uint8_t kInventoryWellIndex = 216;
constexpr uint8_t kHealingFlaskIndex = 5 * 36 + 0 * 6 + 0;  // pure red
constexpr uint8_t kManaFlaskIndex = 0 * 36 + 1 * 6 + 5;     // deep blue

std::map<int, std::string> inventoryWindowGameTexts();
const std::vector<std::string>& inventoryWindowSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> inventoryWindowSpriteEntries(const std::string& code);
// A round-bellied flask filled with `liquid` (a palette index), for the 70 x 70 place whose
// top-left corner is (x, y); the shop shows its two potions with it too.
void drawFlask(const std::function<void(int, int, uint8_t)>& plot, int x, int y, uint8_t liquid);
// One item picture (70 x 110) of a class (0-11) in the colours of a column (0-8), in colours of
// the demo palette's 6 x 6 x 6 cube (index r x 36 + g x 6 + b); other graphics show the items too.
void drawItemPicture(const std::function<void(int, int, uint8_t)>& plot, int itemClass, int column);
// "IDLG.ANI" and its picture.
std::vector<ArchiveEntrySource> itemPictureEntries();

// Graphic 102's inventory pieces, drawn into the sheet (width x height, 0xRRGGBB, the colour key
// where clear): the place overlays (70 x 70 at (488, 479), (488, 549), (558, 479), (558, 549);
// 70 x 110 at (722, 0), (722, 110), (722, 220), (722, 330): plain, refusing, allowed, refused)
// and the two sparkles' eight 40 x 46 frames (an artifact's at (392 + 40 p, 669), a set item's
// at (628 + 40 (p mod 4), 480 + 46 (p / 4))).
void drawInventorySheetPieces(std::vector<uint32_t>& rgb, int width);

}  // namespace datakit
