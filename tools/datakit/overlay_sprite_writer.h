#pragma once
// The view overlays' graphics: the interface sprites "ERIX" (boxes and icons), "ERNX" (digit
// glyphs) and "EMDH" (the information box) of the main sprite set, the value icons of graphic
// slot 393, and the overlays' game texts.
//
// "ERIX": sixteen 60 x 20 frames drawn by their top-left corner: 0-3 the resource counters'
// 50 x 20 boxes with the icon of resource 0, 3, 1, 2 at the left, 8 the unit count box, 9 the
// countdown box, 10-15 the victory counter boxes in the six side colours; rows 4-7 (frame 0) the
// cost lines' bare 14 x 14 icons at (1, 1), of resource 0, 3, 1, 2. "ERNX": twelve 7 x 10
// glyphs, 0-9 the digits, 10 a slash, 11 a colon. "EMDH": one 500 x 50 box.
// Graphic 393: eight 24 x 20 value icons side by side (0-3 the resources, 4 a sword, 5 a shield,
// 6 a heart, 7 a star) on the colour key.
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datakit {

constexpr int32_t kValueIconsGraphic = 393;
constexpr int kValueIcons = 8;
// The "ERIX" row of resource 0-3's bare icon.
constexpr int kCostIconRows[4] = {4, 6, 7, 5};

// The game texts the overlays use (the value line's format), in the revision's numbering.
std::map<int, std::string> overlayGameTexts(bool earlier);

// The sprite codes (listed in the demo's first effect pack) and their files.
const std::vector<std::string>& demoOverlaySpriteCodes();
std::vector<ArchiveEntrySource> demoOverlaySpriteEntries();

// The colour (0xRRGGBB) of resource 0-3's icons.
uint32_t resourceIconColour(int resource);

// The catalogue entry of the value icons, its picture in `archive`, and the picture.
CatalogueGraphic valueIconsGraphic(const std::string& archive);
ArchiveEntrySource valueIconsPicture();

// Adds the overlay sprites to the demo installation's first effect archive (written before).
bool writeDemoOverlaySprites(const std::string& installFolder);

}  // namespace datakit
