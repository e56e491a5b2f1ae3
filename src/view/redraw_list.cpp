// The redraw list.
#include "view/redraw_list.h"

#include <algorithm>
#include <cstdlib>

namespace view {
namespace {

// Must stay a power of two, because add() rounds with bit masks.
constexpr int kAlign = 8;
constexpr int kNear = 64;  // edges closer than this merge

bool inside(const RedrawRect& a, const RedrawRect& b) {
    // Equal edges count, so two identical rectangles lie inside each other.
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// Left or right edges less than 64 pixels apart, and top or bottom edges likewise.
bool near(const RedrawRect& a, const RedrawRect& b) {
    const bool across = std::abs(a.left - b.left) < kNear || std::abs(a.right - b.right) < kNear;
    const bool down = std::abs(a.top - b.top) < kNear || std::abs(a.bottom - b.bottom) < kNear;
    return across && down;
}

void grow(RedrawRect& a, const RedrawRect& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

}  // namespace

void RedrawList::add(int x, int y, int width, int height, bool merge, const ViewRect& view) {
    // Once the whole view is to be redrawn, single rectangles add nothing until clear().
    if (fullRedraw) return;
    // Set before the tests below, so a rectangle that falls outside the view still marks the list
    // dirty.
    dirty = 1;
    const int viewRight = view.x + view.width;
    const int viewBottom = view.y + view.height;
    if (x >= viewRight || y >= viewBottom || x + width <= 0 || y + height <= 0) return;
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, viewRight - x);
    height = std::min(height, viewBottom - y);
    // An empty rectangle (a zero or negative size from the caller) has nothing to draw.
    if (width < 1 || height < 1) return;
    // The left edge rounds down and the width up to multiples of 8: x 13 with width 10 becomes x 8
    // with width 16, which still covers pixel 22.
    const int aligned = x & ~(kAlign - 1);
    width += x - aligned;
    x = aligned;
    width = (width + kAlign - 1) & ~(kAlign - 1);
    const RedrawRect fresh{x, y, x + width, y + height};

    for (int i = 0; i < count; ++i) {
        if (!active[i]) continue;
        if (inside(fresh, rects[i])) return;
        if (inside(rects[i], fresh)) {
            rects[i] = fresh;
            return;
        }
    }
    // Merging only widens the first near entry; overlaps this makes with other entries are left
    // for coalesce().
    if (merge) {
        for (int i = 0; i < count; ++i) {
            if (active[i] && near(rects[i], fresh)) {
                grow(rects[i], fresh);
                return;
            }
        }
    }
    // When the slots run out, the full redraw flag stands in for the rectangle that found no
    // place.
    if (count >= kRedrawLimit) {
        fullRedraw = 1;
        return;
    }
    rects[count] = fresh;
    active[count] = 1;
    ++count;
}

void RedrawList::coalesce() {
    // Dropped entries are only marked inactive and count stays as it is, so a reader has to check
    // active for each slot. Of two equal rectangles the later one is kept.
    for (int i = 0; i < count; ++i) {
        if (!active[i]) continue;
        for (int j = i + 1; j < count; ++j) {
            if (!active[j]) continue;
            if (inside(rects[i], rects[j])) {
                active[i] = 0;
                break;
            }
            if (inside(rects[j], rects[i])) {
                active[j] = 0;
            } else if (near(rects[i], rects[j])) {
                grow(rects[i], rects[j]);
                active[j] = 0;
            }
        }
    }
}

void RedrawList::clear() {
    fullRedraw = 0;
    dirty = 0;
    // The flags are cleared before count, which bounds this loop.
    for (int i = 0; i < count; ++i) active[i] = 0;
    count = 0;
}

}  // namespace view
