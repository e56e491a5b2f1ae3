#pragma once
// The picture sheet of a demo unit: its animation's action 8, one picture holding the unit's
// likeness in the sizes the interface takes from it. Below a top strip of kPictureSheetTop rows:
// the 32 x 50 pictures at (0, top) and (33, top), available and unavailable; the 90 x 90
// pictures at (0, top + 50) and (0, top + 140), available and unavailable; a 22 x 19 one at
// (90, top + 50). Each shows the unit's standing figure over a dark field; the unavailable
// ones in greys.
#include <cstdint>
#include <vector>

#include "gfx/sprite_set.h"

namespace datakit {

constexpr int kPictureSheetAction = 8;
constexpr int kPictureSheetTop = 2, kPictureSheetWidth = 140, kPictureSheetHeight = kPictureSheetTop + 230;
constexpr uint8_t kPictureFieldIndex = 2 * 36 + 1 * 6 + 0;  // a dark brown field
constexpr uint8_t kPictureGreyFieldIndex = 217;

gfx::AniActionRecord pictureSheetRecord();
// figure: a picture `pictureWidth` wide whose size x size cell at (left, top) holds the figure
// (255 clear); the sheet's palette indexes, kPictureSheetWidth x kPictureSheetHeight.
std::vector<uint8_t> pictureSheetPixels(const std::vector<uint8_t>& figure, int pictureWidth, int size, int left, int top);

}  // namespace datakit
