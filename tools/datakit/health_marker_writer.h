#pragma once
// The health markers of graphic slot 102, which the army and building figures draw round a
// selected object: by size class s 0-4 a W x H box (44 x 33, 65 x 49, 97 x 73, 141 x 105,
// 197 x 147) at x 0 for the local player's objects and x 218 for the others, y 0, 33, 82, 155,
// 260; for own units of class 0 and 1 the level looks at (0, 66, 132, 198, 264, 330) + (0, 408).
// Each marker is a ring inscribed in its box, outlined in black so it shows on any ground: green
// for own objects, red for the others, with one to five gold pips on top for levels 1, 2, 3, 4
// and 5 up, and gold all round for a hero. The box's corners stay clear (the group digit sits in the
// bottom-right one). Beside them: a building's health bar (76 x 7 at (142, 7 s), sixteen steps
// from full to empty) and the mana bar (32 x 7 at (142, 7 (16 + 7 - m)) for mana level m 0-7): a
// black line and a two-row strip over the lower rows of the health bar it is drawn on, the rest
// clear. Size classes 5 and 6 are not drawn: their boxes would cross the inventory pieces at
// x 722 and run off the sheet, and no demo object uses them.
#include <cstdint>
#include <vector>

namespace datakit {

constexpr uint32_t kOwnMarkerColour = 0x40F040;
constexpr uint32_t kOtherMarkerColour = 0xF04030;
constexpr uint32_t kHeroMarkerColour = 0xFFD040;
constexpr uint32_t kMarkerOutline = 0x000000;
constexpr uint32_t kBarFullColour = 0x30C040;   // what is left
constexpr uint32_t kBarLostColour = 0x601818;   // what is lost
constexpr uint32_t kManaFullColour = 0x4080FF;
constexpr uint32_t kManaEmptyColour = 0x182060;
// The ring's width in pixels inside its outline.
constexpr int kMarkerRingWidth = 2;

// Draws the markers and the two bars into the sheet (width pixels a row, 0xRRGGBB).
void drawHealthMarkerPieces(std::vector<uint32_t>& rgb, int width);

}  // namespace datakit
