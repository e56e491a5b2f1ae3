/*
 * Keeps the armed and active states and the two corners of a dragged selection box, and turns them
 * into a rectangle.
 */
#include "ui/drag_box.h"

namespace ui {

void DragBox::armDragBox(int32_t x, int32_t y) {
    armed_ = 1;
    active_ = 0;
    anchorX_ = cornerX_ = x;
    anchorY_ = cornerY_ = y;
}

bool DragBox::moveDragBox(int32_t x, int32_t y) {
    if (!armed_) return false;
    active_ = 1;
    cornerX_ = x;
    cornerY_ = y;
    return true;
}

// With active_ cleared, dragBoxRect answers false from here on; the anchor and corner getters
// still give the box.
void DragBox::endDragBox(int32_t x, int32_t y) {
    active_ = 0;
    cornerX_ = x;
    cornerY_ = y;
}

void DragBox::cancelDragBox() {
    armed_ = 0;
    active_ = 0;
}

bool DragBox::dragBoxRect(DragRect* out) const {
    if (!active_ || (cornerX_ == anchorX_ && cornerY_ == anchorY_)) return false;
    if (out) {
        // Screen pixels fit 16 bits; the differences are taken wide so no value can overflow.
        const int64_t dx = static_cast<int64_t>(cornerX_) - anchorX_;
        const int64_t dy = static_cast<int64_t>(cornerY_) - anchorY_;
        out->left = static_cast<int16_t>(cornerX_ < anchorX_ ? cornerX_ : anchorX_);
        out->top = static_cast<int16_t>(cornerY_ < anchorY_ ? cornerY_ : anchorY_);
        // Both corner pixels count, hence the + 1: anchor 10 and corner 4 give left 4 and width 7.
        out->width = static_cast<int16_t>((dx < 0 ? -dx : dx) + 1);
        out->height = static_cast<int16_t>((dy < 0 ? -dy : dy) + 1);
    }
    return true;
}

}  // namespace ui
