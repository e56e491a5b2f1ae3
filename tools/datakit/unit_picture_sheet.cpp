/*
 * Composes a unit's interface pictures on one sheet by pasting the same figure cell five times at
 * different sizes, in colour or in greys. The paste helper first paints a rimmed field, then
 * scales the figure over it, so the field shows wherever the figure is clear. The record describes
 * the single frame that goes with the sheet, and the positions must agree with the layout given in
 * the header.
 */
#include "datakit/unit_picture_sheet.h"

#include <algorithm>

#include "gfx/sprite_frames.h"

namespace datakit {
namespace {

constexpr uint8_t kClear = gfx::kRunMarker;
constexpr uint8_t kRim = 221, kGreyFigure = 220, kGreyRim = 218;

// The figure's cell scaled (nearest neighbour) into the w x h rectangle at (x, y), over a field
// with a one-pixel rim; grey turns every figure pixel grey.
void paste(std::vector<uint8_t>& sheet, const std::vector<uint8_t>& figure, int pictureWidth, int size, int left, int top,
           int x, int y, int w, int h, bool grey) {
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            const bool rim = dx == 0 || dy == 0 || dx == w - 1 || dy == h - 1;
            sheet[static_cast<size_t>(y + dy) * kPictureSheetWidth + static_cast<size_t>(x + dx)] =
                rim ? (grey ? kGreyRim : kRim) : (grey ? kPictureGreyFieldIndex : kPictureFieldIndex);
        }
    // The figure stays square and inside the rim. For 32 x 50 the side is 30, placed 1 pixel in
    // and 10 down; for 22 x 19 it is 17, placed 2 in and 1 down.
    const int side = std::min(w, h) - 2;
    const int ox = x + (w - side) / 2, oy = y + (h - side) / 2;
    for (int dy = 0; dy < side; ++dy)
        for (int dx = 0; dx < side; ++dx) {
            // The division rounds down and dx stays below side, so the source never leaves the
            // cell: with size 64 and side 30, dx 29 reads column 61.
            const int fx = left + dx * size / side, fy = top + dy * size / side;
            const uint8_t value = figure[static_cast<size_t>(fy) * static_cast<size_t>(pictureWidth) + static_cast<size_t>(fx)];
            // Clear and shadow pixels are markers, not colours; copying them would punch holes in
            // the field.
            if (value == kClear || value == gfx::kShadowMarker) continue;
            sheet[static_cast<size_t>(oy + dy) * kPictureSheetWidth + static_cast<size_t>(ox + dx)] = grey ? kGreyFigure : value;
        }
}

}  // namespace

gfx::AniActionRecord pictureSheetRecord() {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = 1;
    r.frameWidth = kPictureSheetWidth;
    // The frame covers just the two-row top strip, which stays clear; the likenesses lie in the
    // rows below it.
    r.frameHeight = kPictureSheetTop;
    return r;
}

std::vector<uint8_t> pictureSheetPixels(const std::vector<uint8_t>& figure, int pictureWidth, int size, int left, int top) {
    std::vector<uint8_t> sheet(static_cast<size_t>(kPictureSheetWidth) * kPictureSheetHeight, kClear);
    const int t = kPictureSheetTop;
    paste(sheet, figure, pictureWidth, size, left, top, 0, t, 32, 50, false);
    // Starting at 33 leaves one clear column between the two pictures.
    paste(sheet, figure, pictureWidth, size, left, top, 33, t, 32, 50, true);
    paste(sheet, figure, pictureWidth, size, left, top, 0, t + 50, 90, 90, false);
    // The lowest picture ends at t + 230, exactly the sheet's height; a taller one would write
    // past the buffer.
    paste(sheet, figure, pictureWidth, size, left, top, 0, t + 140, 90, 90, true);
    paste(sheet, figure, pictureWidth, size, left, top, 90, t + 50, 22, 19, false);
    return sheet;
}

}  // namespace datakit
