#pragma once
// Whether a new unit, building, feature or effect fits where it is to be put, and the search
// for the best site of a building in a rectangle of the map.
//
// The point-to-tile conversion and the fog come through PlacementView: the game view's
// (view::GameViewPlacement) for a point of the view, a view whose origin is the map's corner for
// a tile, or a test's own.
#include <cstdint>

#include "rules/type_code.h"
#include "world/movement_grid.h"

namespace world {

class GameObject;

constexpr int kSitePlaneSize = 70;  // tiles a side of the site search rectangle

class PlacementView {
public:
    virtual ~PlacementView() = default;
    // The tile under a view-relative pixel.
    virtual PackedTile screenToTile(int px, int py) const = 0;
    virtual bool hiddenMapOn() const { return false; }  // fog flag B
    virtual bool fogOfWarOn() const { return false; }   // fog flag A
    virtual bool isTileExplored(int /*x*/, int /*y*/) const { return true; }
    virtual bool isCellVisible(int /*x*/, int /*y*/) const { return true; }
};

// Tests the footprint of a type code at the tile under a point, with `except`'s own cells not
// counting; checkSight (buildings only) also asks for explored and visible cells. Sets the last
// placement flag (a building whose anchor lies on the map border leaves it) and returns it.
bool canPlaceAt(const MovementGrid& grid, const PlacementView& view, rules::TypeCode code, int px, int py,
                const GameObject* except, bool checkSight);
// canPlaceAt for the code of an entry of the main sprite set.
bool canPlaceAnimationCode(const MovementGrid& grid, const PlacementView& view, int index, int px, int py,
                           const GameObject* except, bool checkSight);
bool lastPlacementOk();

// The best anchor for a building of `code` in the w x h rectangle from (x0, y0) (clamped to
// 70 x 70 tiles), close to `near` and to the rectangle's centre; kNoTile when none fits.
PackedTile findBuildingSite(const MovementGrid& grid, rules::TypeCode code, int x0, int y0, int w, int h,
                            PackedTile near, const GameObject* except);

}  // namespace world
