#pragma once
// The view's redraw list: the rectangles of the view (view pixels, right and bottom exclusive)
// that the next frame draws again, or the flag that asks it to draw everything.
#include <cstdint>

namespace view {

// A rectangle (x, y, width, height).
struct ViewRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

constexpr int kRedrawSlots = 100;
constexpr int kRedrawLimit = 90;  // beyond this one full redraw is cheaper

struct RedrawRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct RedrawList {
    uint8_t fullRedraw = 0;
    uint8_t dirty = 0;
    int16_t count = 0;
    RedrawRect rects[kRedrawSlots] = {};
    uint8_t active[kRedrawSlots] = {};

    // Offers a rectangle (x, y, width, height) of a view of the given area: clipped, aligned to
    // 8 pixels in x, dropped when inside another, replacing one it contains, with `merge` grown
    // into a near one; the 91st turns into a full redraw.
    void add(int x, int y, int width, int height, bool merge, const ViewRect& view);
    // Before drawing: drops rectangles inside others and merges near ones.
    void coalesce();
    void clear();
};

}  // namespace view
