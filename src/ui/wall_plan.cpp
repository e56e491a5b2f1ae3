/*
 * Builds a wall plan tile by tile and tests each tile against the current world. startWallLaying
 * sets the anchor and the first segment, addWallPoint snaps and checks further tiles, and each
 * accepted tile makes fixWallPieces choose the pieces again. The plan reaches the map only through
 * a WallSite, so its rules do not depend on the world's own types. Handing over or cancelling ends
 * the laying, after which points are refused until the next start.
 */
#include "ui/wall_plan.h"

#include "world/figures/figure_base.h"
#include "world/movement_grid.h"
#include "world/placement.h"
#include "world/world_state.h"

namespace ui {
namespace {

// Placement at a tile through a view whose origin is the map's corner.
class CornerView final : public world::PlacementView {
public:
    // Undoes the multiplication in wallFits: tile 7 becomes 7 * kTileWidth there and divides back
    // to 7 here, whatever part of the map the player is looking at.
    world::PackedTile screenToTile(int px, int py) const override {
        return world::packTile(static_cast<int16_t>(px / world::kTileWidth), static_cast<int16_t>(py / world::kTileHeight));
    }
};

class WorldWallSite final : public WallSite {
public:
    int mapWidth() const override {
        const world::MovementGrid* grid = world::movementGrid();
        return grid ? grid->width : 0;
    }
    int mapHeight() const override {
        const world::MovementGrid* grid = world::movementGrid();
        return grid ? grid->height : 0;
    }
    bool wallFits(rules::TypeCode code, int tileX, int tileY) const override {
        const world::MovementGrid* grid = world::movementGrid();
        if (!grid) return false;
        const CornerView view;
        return world::canPlaceAt(*grid, view, code, tileX * world::kTileWidth, tileY * world::kTileHeight, nullptr, true);
    }
};

// Snaps a coordinate to every second tile of the anchor's parity.
int snapToAnchor(int value, int anchor) { return anchor % 2 ? (value + 1) / 2 * 2 - 1 : value / 2 * 2; }

}  // namespace

const WallSite& worldWallSite() {
    // Built on the first call and kept for the program's life, so the reference stays valid. It
    // holds no state and looks up the grid on each question.
    static const WorldWallSite site;
    return site;
}

bool isWallLayingCode(rules::TypeCode code) {
    if (code == rules::makeTypeCode("BWRA")) return true;
    const char family = rules::typeCodeLetter(code, 2);
    const char piece = rules::typeCodeLetter(code, 3);
    return rules::typeCodeLetter(code, 0) == 'B' && rules::typeCodeLetter(code, 1) == 'W' &&
           (family == 'E' || family == 'G' || family == 'N') && piece >= '0' && piece <= '2';
}

// A code that lays no walls is refused before any field changes, so a plan in progress survives a
// failed start.
bool WallPlan::startWallLaying(rules::TypeCode code, int tileX, int tileY) {
    if (!isWallLayingCode(code)) return false;
    code_ = code;
    anchorX_ = lastX_ = static_cast<int16_t>(tileX);
    anchorY_ = lastY_ = static_cast<int16_t>(tileY);
    segments_[0] = WallSegment{code, anchorX_, anchorY_};
    count_ = 1;
    handed_ = 0;
    laying_ = 1;
    return true;
}

bool WallPlan::segmentAt(int x, int y) const {
    for (int i = 0; i < count_; ++i)
        if (segments_[i].x == x && segments_[i].y == y) return true;
    return false;
}

bool WallPlan::addWallPoint(int tileX, int tileY, const WallSite& site) {
    if (!laying_) return false;
    if (tileX < 0 || tileY < 0 || tileX >= site.mapWidth() || tileY >= site.mapHeight()) return false;
    // With an odd anchor, tile 0 would snap to (0 + 1) / 2 * 2 - 1 = -1, off the map.
    if ((anchorX_ % 2 && tileX < 1) || (anchorY_ % 2 && tileY < 1)) return false;
    // Anchor 5 turns tile 8 into 7, anchor 4 turns tile 9 into 8; both round down to the anchor's
    // parity.
    const int x = snapToAnchor(tileX, anchorX_);
    const int y = snapToAnchor(tileY, anchorY_);
    // The fit is tested with the starting code, not with the piece the segment may later show.
    if (count_ >= kWallSegmentLimit || segmentAt(x, y) || !site.wallFits(code_, x, y)) return false;
    lastX_ = static_cast<int16_t>(x);
    lastY_ = static_cast<int16_t>(y);
    segments_[count_++] = WallSegment{code_, lastX_, lastY_};
    fixWallPieces();
    return true;
}

void WallPlan::fixWallPieces() {
    if (count_ < 2) return;
    for (int i = 0; i < count_; ++i) {
        WallSegment& s = segments_[i];
        const char family = rules::typeCodeLetter(s.code, 2);
        if (rules::typeCodeLetter(s.code, 0) != 'B' || rules::typeCodeLetter(s.code, 1) != 'W' ||
            (family != 'E' && family != 'G' && family != 'N'))
            continue;
        const bool above = segmentAt(s.x, s.y - 2), below = segmentAt(s.x, s.y + 2);
        const bool left = segmentAt(s.x - 2, s.y), right = segmentAt(s.x + 2, s.y);
        int piece = 0;
        // For segments at (4,6), (4,8) and (4,10) the middle one gets piece 2. Ends, corners and
        // crossings keep piece 0.
        if (above && below && !left && !right) piece = 2;
        else if (left && right && !above && !below) piece = 1;
        // The fourth letter sits in the top byte, so the mask keeps the first three: "BWE0" with
        // piece 2 becomes "BWE2".
        s.code = (s.code & 0x00FFFFFFu) | static_cast<uint32_t>('0' + piece) << 24;
    }
}

int16_t WallPlan::handOverWallPlan() {
    // The segments themselves are not erased, and wallSegment checks against the limit rather than
    // count_, so the build order can still read them. A second call finds laying over and sets the
    // handed count to 0.
    handed_ = laying_ ? count_ : 0;
    count_ = 0;
    laying_ = 0;
    return handed_;
}

void WallPlan::cancelWallLaying() {
    laying_ = 0;
    count_ = 0;
    handed_ = 0;
}

bool WallPlan::wallSegment(int i, int& x, int& y, uint32_t& code) const {
    if (i < 0 || i >= kWallSegmentLimit) return false;
    x = segments_[i].x;
    y = segments_[i].y;
    code = segments_[i].code;
    return true;
}

}  // namespace ui
