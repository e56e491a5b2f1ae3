#pragma once
// The wall being laid out with the mouse: a left press in placement mode with a wall code starts
// it at the tile under the pointer, each move with the button held offers the tile under the
// pointer, and the release hands the planned segments to the build order. Segments sit on every
// second tile of the starting tile's parity; each shows the piece of its family that fits its
// neighbours (upright between two above and below, crosswise between two left and right).
#include <cstdint>

#include "rules/type_code.h"

namespace ui {

constexpr int kWallSegmentLimit = 64;

struct WallSegment {
    uint32_t code = 0;
    int16_t x = 0, y = 0;  // tile
};

// What the plan asks of the map: its size in tiles and whether a wall of a code fits at a tile.
class WallSite {
public:
    virtual ~WallSite() = default;
    virtual int mapWidth() const = 0;
    virtual int mapHeight() const = 0;
    virtual bool wallFits(rules::TypeCode code, int tileX, int tileY) const = 0;
};

// The current world's map: the movement grid's size, and the placement test of the code at the
// tile's pixel position (nothing fits without a grid).
const WallSite& worldWallSite();

// The codes that lay walls with the mouse: "BWE0"-"BWE2", "BWG0"-"BWG2", "BWN0"-"BWN2", "BWRA".
bool isWallLayingCode(rules::TypeCode code);

class WallPlan {
public:
    // Starts a plan at the tile with one segment of the code; false (nothing changes) when the
    // code does not lay walls.
    bool startWallLaying(rules::TypeCode code, int tileX, int tileY);
    // Offers a tile while the button is held: snapped to the anchor's parity, it becomes a new
    // segment when the plan has room, the wall fits there and no segment holds the tile yet.
    // Negative tiles, tiles off the map, and tiles left of (or above) the first column (row) of
    // an odd anchor are refused.
    bool addWallPoint(int tileX, int tileY, const WallSite& site);
    bool addWallPoint(int tileX, int tileY) { return addWallPoint(tileX, tileY, worldWallSite()); }
    // Sets each segment's piece from its neighbours two tiles away (with two or more segments).
    void fixWallPieces();
    // The release: the segment count goes to the build order and laying ends; answers the count.
    int16_t handOverWallPlan();
    // A right press while laying, or the screen opening: the plan is dropped.
    void cancelWallLaying();

    bool isPlacingWalls() const { return laying_ != 0; }
    int wallSegmentCount() const { return count_; }
    // The count the last release handed over; its segments stay readable until the next start.
    int handedWallCount() const { return handed_; }
    // Segment i (0-63); false for an index outside them.
    bool wallSegment(int i, int& x, int& y, uint32_t& code) const;
    int16_t anchorX() const { return anchorX_; }
    int16_t anchorY() const { return anchorY_; }
    int16_t lastX() const { return lastX_; }
    int16_t lastY() const { return lastY_; }

private:
    bool segmentAt(int x, int y) const;

    uint8_t laying_ = 0;
    WallSegment segments_[kWallSegmentLimit];
    int16_t count_ = 0;
    int16_t anchorX_ = 0, anchorY_ = 0;
    int16_t lastX_ = 0, lastY_ = 0;
    int16_t handed_ = 0;
    uint32_t code_ = 0;
};

}  // namespace ui
