#include "view/placement_cursor.h"

#include "view/game_view.h"

namespace view {

bool PlacementCursor::setPlacementCursor(bool show, uint32_t /*code*/, int /*frameColumn*/, int /*frameRow*/,
                                         const world::GameObject* object) {
    shown_ = show ? 1 : 0;
    rangeSet_ = 0;
    object_ = show ? object : nullptr;
    return shown_ != 0;
}

bool PlacementCursor::setPlacementRange(int radius, int x, int y) {
    rangeSet_ = 1;
    rangeRadius_ = radius;
    rangeX_ = x;
    rangeY_ = y;
    return true;
}

bool PlacementCursor::isInPlacementRange(int, int) const { return true; }

void PlacementCursor::drawPlacementCursor() {}

ViewRect PlacementCursor::lastRect() const { return {lastX_, lastY_, marginWidth_, marginHeight_}; }

void drawFootprintOutline(GameView&, const rules::Footprint&, int, int, bool) {}

}  // namespace view
