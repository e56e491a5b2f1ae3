#pragma once
// The box of a box selection on the game screen, in screen pixels: a left press on the map arms
// it at the anchor, each move with the button held makes it active with the corner at the
// pointer, and the release ends it. The game view draws it while it is active.
#include <cstdint>

namespace ui {

struct DragRect {
    int16_t left = 0, top = 0, width = 0, height = 0;
};

class DragBox {
public:
    // The left button went down on the map: armed, anchor and corner at the point.
    void armDragBox(int32_t x, int32_t y);
    // The pointer moved with the button held: when armed, the box becomes active and the corner
    // follows the point. False when no drag is armed.
    bool moveDragBox(int32_t x, int32_t y);
    // The button went up: the box is no longer dragged and the corner takes the release point
    // (it stays armed until the caller has read the box and cancels it).
    void endDragBox(int32_t x, int32_t y);
    // Clears both the armed and the active state (scenes call it to end any gesture).
    void cancelDragBox();

    bool isDragArmed() const { return armed_ != 0; }
    bool isDragBoxActive() const { return active_ != 0; }
    // False while not active or while the corner equals the anchor; otherwise true, and `out`
    // (when given) receives the box with both corners inside it, whichever way it was dragged.
    bool dragBoxRect(DragRect* out) const;

    int32_t anchorX() const { return anchorX_; }
    int32_t anchorY() const { return anchorY_; }
    int32_t cornerX() const { return cornerX_; }
    int32_t cornerY() const { return cornerY_; }

private:
    uint8_t armed_ = 0;
    uint8_t active_ = 0;
    int32_t anchorX_ = 0, anchorY_ = 0;
    int32_t cornerX_ = 0, cornerY_ = 0;
};

}  // namespace ui
