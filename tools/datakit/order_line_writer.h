#pragma once
// What the order lines draw besides their dots: the marker sprite "EMRK" (a team-coloured flag on
// a ring, one frame) and the order icons of graphic slot 102: 32 x 32 icons at x 392 (a target,
// for a line to an object), 424 (a conversion star) and 456 (an unload arrow), in three pulse
// steps at y 491, 523 and 555, on the colour key. The same sheet holds the control panel's pieces:
// the health gauge (44 x 7 at x 97, sixteen steps 7 rows apart from full to empty), the unit
// badge frames (below y 491 left of the icons: 28 x 28 by damage step for small units, 28 x 56
// and 56 x 56 for sizes 2 and 4, plain and veteran) and the eight 32 x 50 frames of the waiting
// production picture at (392 + 32 x frame, 619). Right of the icons and up the right edge lie the
// inventory window's place overlays and item sparkles (inventory_window_writer.h); the top left
// holds the health markers round selected objects and the building and mana bars
// (health_marker_writer.h).
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "view/order_lines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr int32_t kOrderIconsGraphic = view::kOrderIconsGraphic;
constexpr int kOrderIconsWidth = 792, kOrderIconsHeight = 715;

// "<code>.ANI" and its picture for the marker sprite; empty for any other code.
std::vector<ArchiveEntrySource> demoOrderMarkerSpriteEntries(const std::string& code);
const std::vector<std::string>& demoOrderMarkerSpriteCodes();

// The catalogue entry of the icons sheet, its picture in `archive`.
CatalogueGraphic orderIconsGraphic(const std::string& archive);
// "OrderIcons.bmp" (24-bit, so the colour key comes out right in either format).
ArchiveEntrySource orderIconsPicture();
// The sheet's pixels (0xRRGGBB, row by row from the top); the colour key 0xFF00FF where clear.
std::vector<uint32_t> orderIconsPixels();

}  // namespace datakit
