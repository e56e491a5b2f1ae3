#pragma once
// The placement cursor: the building, unit or feature the player is about to place, drawn at the
// tile under the pointer with its footprint outline, tinted by whether it may be placed there, and
// the optional range circle that limits where.
#include <cstdint>
#include <functional>

#include "rules/type_records.h"
#include "view/redraw_list.h"

namespace world {
class GameObject;
}

namespace view {

class GameView;

// The effect modes of the cursor's sprite: drawn where it may be placed, refused, and the walls
// being laid out.
constexpr int kCursorModeRange = 11;
constexpr int kCursorModeAllowed = 8;
constexpr int kCursorModeRefused = 10;
constexpr int kCursorModeWall = 9;

// One sprite the cursor draws: action 0 of an animation of the main sprite set with its hot spot
// at (x, y) of the view, in a team colour ramp (-1 none) with two effect modes.
struct CursorSprite {
    int index = -1;
    int rampIndex = -1;
    int frameRow = 0, frameColumn = 0;
    int x = 0, y = 0;
    int mode1 = 0, mode2 = 0;
};
using CursorSpriteDrawer = std::function<void(const CursorSprite&)>;
// The cursor's sprites go to gfx::drawSprite with the default clip; a test may take them instead
// (an empty drawer puts drawSprite back).
void setCursorSpriteDrawer(CursorSpriteDrawer drawer);

class PlacementCursor {
public:
    explicit PlacementCursor(GameView& view) : view_(view) {}

    // Shows or hides the cursor; answers shown. Showing takes the animation, margins and the
    // type's footprint of the code; hiding forgets the placing object. Either clears the range.
    bool setPlacementCursor(bool show, uint32_t code, int frameColumn, int frameRow, const world::GameObject* object);
    bool setPlacementRange(int radius, int x, int y);
    // True without a range circle; otherwise whether the tile under the view point lies in it.
    bool isInPlacementRange(int px, int py) const;
    // At the tile under the pointer: the footprint outline, the sprite tinted by whether it may be
    // placed there, and the walls being laid out; the cursor's rectangle goes to the redraw list.
    void drawPlacementCursor();

    bool shown() const { return shown_ != 0; }
    bool footprintValid() const { return footprintValid_ != 0; }
    const rules::Footprint& footprint() const { return footprint_; }
    uint32_t code() const { return code_; }
    int frameRow() const { return frameRow_; }
    int frameColumn() const { return frameColumn_; }
    int animationIndex() const { return animation_; }
    const world::GameObject* placingObject() const { return object_; }
    // The rectangle the cursor was last drawn in (view pixels).
    ViewRect lastRect() const;

private:
    GameView& view_;
    rules::Footprint footprint_;
    uint8_t footprintValid_ = 0;
    uint8_t shown_ = 0;
    int16_t marginHeight_ = 0, marginWidth_ = 0;
    int32_t lastX_ = 0, lastY_ = 0;
    int32_t bottomMargin_ = 0, rightMargin_ = 0;
    int32_t animation_ = -1;
    int32_t frameColumn_ = 0, frameRow_ = 0;
    const world::GameObject* object_ = nullptr;
    uint8_t rangeSet_ = 0;
    int32_t rangeRadius_ = 0, rangeX_ = 0, rangeY_ = 0;
    uint32_t code_ = 0;
};

// The footprint's outline over the tiles it covers with the cursor's tile (x, y: its centre in
// view pixels) in the footprint's centre column; limited to the view. Occupied cells are those
// inside width and height whose row-mask bit is clear.
void drawFootprintOutline(GameView& view, const rules::Footprint& footprint, int x, int y, bool isUnit);

}  // namespace view
