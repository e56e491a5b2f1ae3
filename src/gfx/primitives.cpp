// Lines, frames, filled and gradient rectangles in solid colours, and their blended forms: half
// mixes, rectangles at five mixing strengths, fading lines and lines whose colour runs from one
// colour to another. They draw into a catalogue graphic (in practice the back buffer) and clip to
// the screen and the clip box; every graphic is also kept inside its own size.
#include "gfx/blitters.h"
#include "gfx/display.h"
#include "gfx/images.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace gfx {
namespace {

// A pixel rectangle whose right and bottom edges still belong to it, so a width of 800 from x 0
// ends at 799. Cutting to a rectangle that doesn't overlap leaves right below left or bottom below
// top; contains then fails for every point, so an empty area needs no test of its own.
struct Area {
    int left, top, right, bottom;  // inclusive
    void cut(int x, int y, int w, int h) {
        left = std::max(left, x);
        top = std::max(top, y);
        right = std::min(right, x + w - 1);
        bottom = std::min(bottom, y + h - 1);
    }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// k sixteenths of colour c mixed into pixel d.
uint16_t mixColour(uint16_t c, uint16_t d, int k, bool rgb555) { return blendPixel(c, d, 16 - k, rgb555); }

// Sixteenths of the line colour for each pixel from the strong end: 16 is the colour unmixed, and
// no weight reaches 0, so even the last pixel gets a trace. Twelve pixels don't divide 16 evenly,
// hence the mixed steps of 1 and 2.
constexpr int kFadeWeights8[8] = {16, 14, 12, 10, 8, 6, 4, 2};
constexpr int kFadeWeights12[12] = {16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1};

// i must be below the line's length (8, 12 or 16), since the tables are read unchecked;
// drawFadeLine guarantees this. The longest kind needs no table: 16 - i runs from 16 down to 1.
int fadeWeight(int lengthKind, int i) {
    if (lengthKind == 0) return kFadeWeights8[i];
    if (lengthKind == 1) return kFadeWeights12[i];
    return 16 - i;
}

// Gradient line colours hold red in the low byte, then green, then blue: 0x00FF8040 gives 64 at
// shift 0, 128 at shift 8 and 255 at shift 16.
int channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

// Locks a graphic and describes its pixels. After true the caller must call closeCanvas with the
// same index; after false there is nothing to close. With load the graphic is loaded on demand,
// without it one that is not yet loaded is an error.
bool Display::openCanvas(int index, bool load, Canvas& canvas) {
    if (load && !loadGraphic(index)) return fail(kErrorNotLoaded, index);
    const GraphicSlot* slot = graphicSlot(index);
    if (!slot || !slot->loaded || !slot->surface) return fail(load ? kErrorLockFailed : kErrorNotLoaded, index);
    int pitch = 0;
    uint16_t* pixels = lockGraphic(index, nullptr, &pitch);
    if (!pixels) return fail(kErrorLockFailed, index);
    // Reset only once the lock has succeeded, so drawing counts as a use of the graphic and a
    // failed lock does not.
    slots_[index].age = 0;
    canvas.pixels = pixels;
    canvas.pitch = pitch;
    canvas.width = slot->surface->width();
    canvas.height = slot->surface->height();
    return true;
}

void Display::closeCanvas(int index) { unlockGraphic(index); }

// Packs the colour once, in the current pixel format, into the state that later solid and
// half-mixed drawing reads. Each component wraps to 8 bits instead of being clamped: 256 becomes 0
// and -1 becomes 255. The routines taking red, green and blue go through here, so their colour
// stays set after they return.
bool Display::setDrawColour(int red, int green, int blue) {
    drawColour_ = buildColour(red & 0xFF, green & 0xFF, blue & 0xFF, isRgb555_);
    return true;
}

// A point outside the screen or the graphic is skipped and still counts as success; false means
// the graphic could not be opened. The screen limits apply to every graphic here, not just to
// graphic 0.
bool Display::plotPixel(int index, int x, int y) {
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    if (x >= 0 && x < width_ && y >= 0 && y < height_ && x < canvas.width && y < canvas.height) canvas.at(x, y) = drawColour_;
    closeCanvas(index);
    return true;
}

bool Display::plotColouredPixel(int index, int x, int y, int red, int green, int blue) {
    setDrawColour(red, green, blue);
    return plotPixel(index, x, y);
}

// Same limits as plotPixel, but the result is 8/16 draw colour and 8/16 old pixel, so plotting
// twice moves the pixel further towards the colour.
bool Display::plotBlendedPixel(int index, int x, int y) {
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    if (x >= 0 && x < width_ && y >= 0 && y < height_ && x < canvas.width && y < canvas.height) {
        canvas.at(x, y) = mixColour(drawColour_, canvas.at(x, y), 8, isRgb555_);
    }
    closeCanvas(index);
    return true;
}

// A row (horizontal) or column of pixels from..to at `fixed`: graphic 0 is cut to the screen,
// every graphic to the clip box when set and to its own size.
bool Display::rowOrColumn(int index, int fixed, int from, int to, bool horizontal, LineOp op) {
    // Ends in the wrong order are an empty run, not an error; drawLine and drawBlendedLine order
    // theirs first.
    if (to < from) return true;
    Canvas canvas;
    // The graphic is not loaded on demand here: one that isn't loaded makes the call fail.
    if (!openCanvas(index, false, canvas)) return false;
    Area area{0, 0, canvas.width - 1, canvas.height - 1};
    if (index == 0) area.cut(0, 0, width_, height_);
    if (clipBox_.width > 0) area.cut(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height);
    // Names the limits by direction so one loop serves both: for a row "along" is x and "cross" is
    // y, for a column the reverse.
    const int alongLow = horizontal ? area.left : area.top, alongHigh = horizontal ? area.right : area.bottom;
    const int crossLow = horizontal ? area.top : area.left, crossHigh = horizontal ? area.bottom : area.right;
    // The cross test is what keeps canvas.at inside the graphic, since `fixed` is never clamped;
    // the ends are clamped below, so -5..900 on an 800 wide area becomes 0..799.
    if (fixed >= crossLow && fixed <= crossHigh && to >= alongLow && from <= alongHigh) {
        from = std::max(from, alongLow);
        to = std::min(to, alongHigh);
        for (int i = from; i <= to; ++i) {
            uint16_t& p = horizontal ? canvas.at(i, fixed) : canvas.at(fixed, i);
            p = op == LineOp::Solid ? drawColour_ : mixColour(drawColour_, p, 8, isRgb555_);
        }
    }
    closeCanvas(index);
    return true;
}

// Both ends are drawn. The unnamed parameter, the second y here and the second x of the vertical
// form, is ignored: the line stays on the first one.
bool Display::drawHorizontalLine(int index, int x1, int y, int x2, int) { return rowOrColumn(index, y, x1, x2, true, LineOp::Solid); }
bool Display::drawVerticalLine(int index, int x, int y1, int, int y2) { return rowOrColumn(index, x, y1, y2, false, LineOp::Solid); }
bool Display::drawBlendedHorizontalLine(int index, int x1, int y, int x2, int) {
    return rowOrColumn(index, y, x1, x2, true, LineOp::Half);
}
bool Display::drawBlendedVerticalLine(int index, int x, int y1, int, int y2) {
    return rowOrColumn(index, x, y1, y2, false, LineOp::Half);
}

// A set clip box replaces the screen limits instead of being combined with them. Other graphics
// get a practically unlimited area, kept to fractions of the int range so that x + width - 1 in
// strokeLine (here 536870910) can't overflow. strokeLine then cuts the area to the graphic's size.
ScreenRect Display::lineArea(int index) const {
    if (clipBox_.width > 0) return clipBox_;
    if (index == 0) return ScreenRect{0, 0, width_, height_};
    return ScreenRect{INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2};
}

// Steps a line between two ordered end points (first x no greater than the second), writing
// every pixel inside the line area and the graphic; `write` gets the pixel and the step number.
template <typename PixelWrite>
bool Display::strokeLine(int index, int x1, int y1, int x2, int y2, PixelWrite write) {
    const ScreenRect r = lineArea(index);
    Area area{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
    // Lines with both ends beyond the same edge are dropped before the graphic is loaded or
    // locked. A line that passes can still miss the area, which the test on each pixel handles.
    if ((x1 < area.left && x2 < area.left) || (x1 > area.right && x2 > area.right)) return true;
    if ((y1 < area.top && y2 < area.top) || (y1 > area.bottom && y2 > area.bottom)) return true;
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    // Must come before the loop: canvas.at is guarded only by this area.
    area.cut(0, 0, canvas.width, canvas.height);
    const int dx = x2 - x1, dy = std::abs(y2 - y1), stepY = y2 >= y1 ? 1 : -1;
    int x = x1, y = y1, e = 0;
    // The longer axis moves every step, while e gathers the shorter one's share and moves it when
    // a whole pixel is due. From (0,0) to (4,2), dx is 4 and dy 2, e goes 0, 2, 0, 2, 0 and the
    // pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    for (int i = 0;; ++i) {
        // Steps outside the area are still walked and counted, so a clipped gradient keeps the
        // colours it has unclipped.
        if (area.contains(x, y)) write(canvas.at(x, y), i);
        // Tested after writing, so the end point is drawn too and the last step number equals the
        // longer distance.
        if (dx >= dy ? x == x2 : y == y2) break;
        if (dx > dy) {
            if (e + dy >= dx) {
                y += stepY;
                e = e + dy - dx;
            } else {
                e += dy;
            }
            ++x;
        } else if (dy > dx) {
            if (e + dx >= dy) {
                ++x;
                e = e + dx - dy;
            } else {
                e += dx;
            }
            y += stepY;
        } else {
            ++x;
            y += stepY;
        }
    }
    closeCanvas(index);
    return true;
}

namespace {
// Puts the left end first, or the upper one when x is equal. strokeLine only ever steps x upwards,
// and rowOrColumn draws nothing for reversed ends.
void orderEnds(int& x1, int& y1, int& x2, int& y2) {
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
}
}  // namespace

// Single points, rows and columns take the direct routines; only slanted lines are stepped.
bool Display::drawLine(int index, int x1, int y1, int x2, int y2) {
    orderEnds(x1, y1, x2, y2);
    if (y1 == y2) return x1 == x2 ? plotPixel(index, x1, y1) : drawHorizontalLine(index, x1, y1, x2);
    if (x1 == x2) return drawVerticalLine(index, x1, y1, x1, y2);
    const uint16_t colour = drawColour_;
    return strokeLine(index, x1, y1, x2, y2, [colour](uint16_t& p, int) { p = colour; });
}

bool Display::drawColouredLine(int index, int x1, int y1, int x2, int y2, int red, int green, int blue) {
    setDrawColour(red, green, blue);
    return drawLine(index, x1, y1, x2, y2);
}

// Splits up the cases as drawLine does. The steps never return to a pixel, so none is mixed twice
// in one line.
bool Display::drawBlendedLine(int index, int x1, int y1, int x2, int y2) {
    orderEnds(x1, y1, x2, y2);
    if (y1 == y2) return x1 == x2 ? plotBlendedPixel(index, x1, y1) : drawBlendedHorizontalLine(index, x1, y1, x2);
    if (x1 == x2) return drawBlendedVerticalLine(index, x1, y1, x1, y2);
    const uint16_t colour = drawColour_;
    const bool rgb555 = isRgb555_;
    return strokeLine(index, x1, y1, x2, y2, [colour, rgb555](uint16_t& p, int) { p = mixColour(colour, p, 8, rgb555); });
}

// Ordering the ends doesn't swap the colours: colour1 belongs to the left end, or the top of a
// vertical line, whichever end was passed first.
bool Display::drawGradientLine(int index, int x1, int y1, int x2, int y2, uint32_t colour1, uint32_t colour2, bool translucent) {
    orderEnds(x1, y1, x2, y2);
    // Also keeps steps from being 0 in the division below. A single point takes colour1 unmixed
    // even when translucent, and sets the draw colour, which longer gradient lines leave alone.
    if (x1 == x2 && y1 == y2) return plotColouredPixel(index, x1, y1, channel(colour1, 0), channel(colour1, 8), channel(colour1, 16));
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const bool rgb555 = isRgb555_;
    return strokeLine(index, x1, y1, x2, y2, [&](uint16_t& p, int i) {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            const int a = channel(colour1, 8 * k), b = channel(colour2, 8 * k);
            // Multiplying before dividing keeps the fraction, and the last step lands exactly on
            // colour2: 0 to 255 in 4 steps gives 0, 63, 127, 191, 255.
            c[k] = a + (b - a) * i / steps;
        }
        const uint16_t colour = buildColour(c[0], c[1], c[2], rgb555);
        // Translucent lines take 7/16 of the gradient colour and 9/16 of the old pixel.
        p = translucent ? mixColour(colour, p, 7, rgb555) : colour;
    });
}

bool Display::drawFrame(int index, int x, int y, int width, int height) {
    bool ok = drawHorizontalLine(index, x, y, x + width - 1);
    // The call stands before `&& ok` so that a failed side doesn't stop the others from being
    // drawn.
    ok = drawHorizontalLine(index, x, y + height - 1, x + width - 1) && ok;
    ok = drawVerticalLine(index, x, y, x, y + height - 1) && ok;
    return drawVerticalLine(index, x + width - 1, y, x + width - 1, y + height - 1) && ok;
}

bool Display::drawColouredFrame(int index, int x, int y, int width, int height, int red, int green, int blue) {
    setDrawColour(red, green, blue);
    return drawFrame(index, x, y, width, height);
}

// The first colour takes the top and left sides, the second the right and bottom. Because the
// second pair is drawn later, the top right and bottom left corners end up in the second colour,
// which also stays the draw colour.
bool Display::drawBevelFrame(int index, int x, int y, int width, int height, int red1, int green1, int blue1, int red2,
                             int green2, int blue2) {
    setDrawColour(red1, green1, blue1);
    bool ok = drawHorizontalLine(index, x, y, x + width - 1);
    ok = drawVerticalLine(index, x, y, x, y + height - 1) && ok;
    setDrawColour(red2, green2, blue2);
    ok = drawVerticalLine(index, x + width - 1, y, x + width - 1, y + height - 1) && ok;
    return drawHorizontalLine(index, x, y + height - 1, x + width - 1) && ok;
}

// Fills (or mixes, weight below 16) the rectangle: with the clip box set it is cut to the clip box
// and the screen, without it graphic 0 is cut to the screen; always to the graphic's own size.
bool Display::blendRect(int index, int x, int y, int width, int height, int weight) {
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    if (clipBox_.width > 0) {
        clipRect(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height, x, y, width, height);
        clipRect(0, 0, width_, height_, x, y, width, height);
    } else if (index == 0) {
        clipRect(0, 0, width_, height_, x, y, width, height);
    }
    clipRect(0, 0, canvas.width, canvas.height, x, y, width, height);
    // clipRect has changed x, y, width and height in place. A rectangle with nothing left to draw
    // skips the loops but still reaches closeCanvas.
    for (int row = y; width > 0 && row < y + height; ++row) {
        for (int col = x; col < x + width; ++col) {
            uint16_t& p = canvas.at(col, row);
            // From 16 sixteenths on the old pixel is not read at all.
            p = weight >= 16 ? drawColour_ : mixColour(drawColour_, p, weight, isRgb555_);
        }
    }
    closeCanvas(index);
    return true;
}

bool Display::fillRect(int index, int x, int y, int width, int height) { return blendRect(index, x, y, width, height, 16); }

bool Display::fillColouredRect(int index, int x, int y, int width, int height, int red, int green, int blue) {
    setDrawColour(red, green, blue);
    return fillRect(index, x, y, width, height);
}

bool Display::fillBlendedRect(int index, int x, int y, int width, int height, int red, int green, int blue, int strength) {
    setDrawColour(red, green, blue);
    // A lower strength means more colour: 2 gives 13/16, 10 gives 6/16, and every value not listed
    // gives an even mix.
    int k = 8;
    switch (strength) {
        case 2: k = 13; break;
        case 4: k = 12; break;
        case 6: k = 10; break;
        case 10: k = 6; break;
        default: break;
    }
    return blendRect(index, x, y, width, height, k);
}

bool Display::fillGradientRect(int index, int x, int y, int width, int height, int red1, int green1, int blue1, int red2,
                               int green2, int blue2) {
    // Clipping works on copies, because the colour of a row depends on the original y and height.
    int cx = x, cy = y, cw = width, ch = height;
    if (clipBox_.width > 0) {
        clipRect(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height, cx, cy, cw, ch);
    } else if (index == 0) {
        clipRect(0, 0, width_, height_, cx, cy, cw, ch);
    }
    // Leaves before the graphic is loaded or locked when nothing is visible, and keeps a zero
    // height out of the divisions below.
    if (cw <= 0 || ch <= 0 || height <= 0) return true;
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    clipRect(0, 0, canvas.width, canvas.height, cx, cy, cw, ch);
    for (int row = cy; cw > 0 && row < cy + ch; ++row) {
        // Counted from the unclipped top, so a partly hidden rectangle shows the same colours as
        // the whole one would.
        const int t = row - y;
        // Dividing by height, not height - 1, stops one step short of the second colour: 0 to 200
        // over 4 rows gives 0, 50, 100, 150. The last row's colour stays the draw colour.
        setDrawColour(red1 + t * (red2 - red1) / height, green1 + t * (green2 - green1) / height,
                      blue1 + t * (blue2 - blue1) / height);
        for (int col = cx; col < cx + cw; ++col) canvas.at(col, row) = drawColour_;
    }
    closeCanvas(index);
    return true;
}

// The lower part starts exactly on the middle colour, which the upper part stops just short of, so
// that colour isn't doubled at the join. An odd height gives the extra row to the lower part: 5
// becomes 2 and 3. Both parts are tried even if the first fails.
bool Display::fillTwoStepGradientRect(int index, int x, int y, int width, int height, int red1, int green1, int blue1,
                                      int red2, int green2, int blue2, int red3, int green3, int blue3) {
    const int upper = height / 2;
    const bool ok = fillGradientRect(index, x, y, width, upper, red1, green1, blue1, red2, green2, blue2);
    return fillGradientRect(index, x, y + upper, width, height - upper, red2, green2, blue2, red3, green3, blue3) && ok;
}

bool Display::drawFadeLine(int index, int x, int y, bool fadeIn, bool horizontal, int lengthKind, uint16_t colour) {
    // Also keeps the index into the weight tables within range.
    if (lengthKind < 0 || lengthKind > 2) lengthKind = 2;
    const int length = lengthKind == 0 ? 8 : lengthKind == 1 ? 12 : 16;
    Canvas canvas;
    if (!openCanvas(index, true, canvas)) return false;
    Area area{0, 0, canvas.width - 1, canvas.height - 1};
    if (index == 0) area.cut(0, 0, width_, height_);
    if (clipBox_.width > 0) area.cut(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height);
    // A start before the area moves to its edge, and the weights start there.
    const int low = horizontal ? area.left : area.top;
    int& start = horizontal ? x : y;
    // The line is shifted, not cut: a start of -3 with length 8 and edge 0 becomes 0, and all 8
    // weights are still used. A line wholly before the edge stays put and is skipped pixel by
    // pixel, as are pixels past the far edge.
    if (start + length - 1 >= low && start < low) start = low;
    for (int i = 0; i < length; ++i) {
        const int px = horizontal ? x + i : x, py = horizontal ? y : y + i;
        if (!area.contains(px, py)) continue;
        // Fading in reads the weights backwards: for length 8 the first pixel gets 2/16 and the
        // last 16/16.
        const int weight = fadeWeight(lengthKind, fadeIn ? length - 1 - i : i);
        uint16_t& p = canvas.at(px, py);
        p = weight >= 16 ? colour : mixColour(colour, p, weight, isRgb555_);
    }
    closeCanvas(index);
    return true;
}

}  // namespace gfx
