/*
 * Decides whether a footprint fits at a tile and searches a rectangle for the best building
 * anchor. canPlaceAt turns a point into a tile, picks the test by the low byte of the type code,
 * and most outcomes pass through answer(), which stores the flag that lastPlacementOk() reads
 * back. The tests differ in how they place the footprint around the anchor and in how they treat
 * tiles off the map. findBuildingSite does not call those tests: it counts runs of usable tiles
 * along rows, then down columns, and leaves the flag alone.
 */
#include "world/placement.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "core/revision.h"
#include "gfx/sprite_set.h"
#include "rules/type_records.h"
#include "world/map_queries.h"

namespace world {

namespace {

// Starts at 0, so lastPlacementOk() is false until a placement has been accepted.
uint8_t lastPlacement = 0;

bool forbiddenBuildingTerrain(int kind) { return kind == 3 || kind == 5 || kind == 6 || kind == 7 || kind == 9; }

// A set bit takes that column out of the row: a mask of binary 101 leaves out columns 0 and 2.
// Tiles beyond the mask's rows or its 16 columns count as part of the footprint, and the row test
// must come first to keep the array index in range.
bool leftOut(const rules::Footprint& f, int row, int col) {
    return row < rules::kFootprintRows && col < 16 && (f.rowMask[row] >> col & 1u);
}

bool answer(bool fits) {
    lastPlacement = fits ? 1 : 0;
    return fits;
}

bool blocked(const MovementGrid& grid, int x, int y, int layer, const GameObject* except) {
    return grid.cellBlocked(x, y, layer, true, true, except, nullptr);
}

// The anchor is the middle tile, or the one left of and above the middle for even sizes: width 3
// at tx 10 covers 9 to 11, width 2 covers 10 and 11. A row off the top or bottom refuses the unit,
// while columns off the sides are skipped. Row masks are not consulted.
bool canPlaceUnit(const MovementGrid& grid, const rules::ArmyType& type, int tx, int ty, const GameObject* except) {
    const int w = type.footprint.width, h = type.footprint.height;
    const int x0 = tx - (w - 1) / 2, y0 = ty - (h - 1) / 2;
    for (int y = y0; y < y0 + h; ++y) {
        if (y < 0 || y >= grid.height) return false;
        for (int x = x0; x < x0 + w; ++x)
            if (grid.inside(x, y) && terrainCost(type.moveLayer, grid.pathClassAt(x, y)) > kForbiddenCost) return false;
    }
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (grid.inside(x, y) && blocked(grid, x, y, cellLayerOf(type.moveLayer), except)) return false;
    return true;
}

// The anchor is centred across but is the top row, so the footprint runs down from ty, unlike
// units and features. Every tile the mask keeps must be on the map and at the same height. The
// caller must have checked grid.view, which is dereferenced here untested.
bool canPlaceBuilding(const MovementGrid& grid, const PlacementView& view, const rules::Footprint& f, int tx, int ty,
                      const GameObject* except, bool checkSight) {
    const MapQueries& map = *grid.view;
    const int x0 = tx - (f.width - 1) / 2;
    bool haveLevel = false;
    int level = 0;
    for (int r = 0; r < f.height; ++r)
        for (int c = 0; c < f.width; ++c) {
            if (leftOut(f, r, c)) continue;
            const int x = x0 + c, y = ty + r;
            if (!grid.inside(x, y)) return false;
            const int hgt = map.tileHeight(x, y);
            // The first kept tile sets the level, since the mask may leave out the top left
            // corner.
            if (!haveLevel) {
                haveLevel = true;
                level = hgt;
            } else if (hgt != level) {
                return false;
            }
            if (forbiddenBuildingTerrain(map.tileTerrainKind(x, y))) return false;
            if (!map.tileWalkable(x, y) || blocked(grid, x, y, 0, except)) return false;
            if (checkSight && ((view.hiddenMapOn() && !view.isTileExplored(x, y)) ||
                               (view.fogOfWarOn() && !view.isCellVisible(x, y))))
                return false;
        }
    return true;
}

// Tiles off the map are skipped, so a feature may hang over any edge. Only blocking counts here;
// height and terrain kind are not looked at.
bool canPlaceFeature(const MovementGrid& grid, const rules::Footprint& f, bool masks, int tx, int ty,
                     const GameObject* except) {
    const int x0 = tx - (f.width - 1) / 2, y0 = ty - (f.height - 1) / 2;
    for (int r = 0; r < f.height; ++r)
        for (int c = 0; c < f.width; ++c) {
            if (masks && leftOut(f, r, c)) continue;
            if (grid.inside(x0 + c, y0 + r) && blocked(grid, x0 + c, y0 + r, 0, except)) return false;
        }
    return true;
}

bool isWallCode(rules::TypeCode code) {
    static const char* const kWalls[] = {"BWTA", "BWTB", "BWTC", "BWTD", "BWTE", "BWTF", "BWTG", "BWTH",
                                         "BWTI", "BWTJ", "BWTK", "BWTL", "BWTM", "BWTO", "BWTP", "BWTQ",
                                         "BWTR", "BWTU", "BWTV", "BWTW", "BWTZ", "BWMO"};
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    for (const char* wall : kWalls) {
        if (earlier && (wall[3] == 'I' || wall[3] == 'J' || wall[3] == 'Q' || wall[3] == 'Z') && wall[2] == 'T')
            continue;
        if (rules::makeTypeCode(wall) == code) return true;
    }
    return false;
}

int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x0 - x1), std::abs(y0 - y1)); }

}  // namespace

bool lastPlacementOk() { return lastPlacement != 0; }

bool canPlaceAt(const MovementGrid& grid, const PlacementView& view, rules::TypeCode code, int px, int py,
                const GameObject* except, bool checkSight) {
    if (!grid.created || !grid.view) return answer(false);
    const PackedTile tile = view.screenToTile(px, py);
    const int tx = packedTileX(tile), ty = packedTileY(tile);
    switch (static_cast<char>(code & 0xFF)) {
    case 'A':
    case 'a': {
        const rules::ArmyType* type = rules::findUnitType(code);
        return answer(type && canPlaceUnit(grid, *type, tx, ty, except));
    }
    case 'B':
    case 'b': {
        const rules::BuildingType* type = rules::findBuildingType(code);
        if (!type) return answer(false);
        const int x0 = tx - (type->footprint.width - 1) / 2;
        // The border test uses the left column and the top row, not the centre. It returns without
        // answer(), so lastPlacementOk() still tells of the previous test and only the returned
        // value holds for this one.
        if (ty <= 0 || x0 <= 0 || ty >= grid.height - 1 || x0 >= grid.width - 1) return false;
        return answer(canPlaceBuilding(grid, view, type->footprint, tx, ty, except, checkSight));
    }
    case 'F':
    case 'f':
    case 'E':
    case 'e': {
        const rules::FeatureType* type = rules::findFeatureType(code);
        // Codes in E are tested over the full rectangle, those in F without their masked tiles.
        const bool masks = (code & 0xFF) == 'F' || (code & 0xFF) == 'f';
        return answer(type && canPlaceFeature(grid, type->footprint, masks, tx, ty, except));
    }
    default: return answer(!grid.inside(tx, ty) || !blocked(grid, tx, ty, 0, except));
    }
}

bool canPlaceAnimationCode(const MovementGrid& grid, const PlacementView& view, int index, int px, int py,
                           const GameObject* except, bool checkSight) {
    return canPlaceAt(grid, view, gfx::mainSpriteSet().animationCode(index), px, py, except, checkSight);
}

PackedTile findBuildingSite(const MovementGrid& grid, rules::TypeCode code, int x0, int y0, int w, int h,
                            PackedTile near, const GameObject* except) {
    const rules::BuildingType* type = rules::findBuildingType(code);
    if (!type || !grid.created || !grid.view) return kNoTile;
    const MapQueries& map = *grid.view;
    // Keeps every index inside the planes; a negative size becomes 0, so the loops do not run and
    // the result is kNoTile.
    w = std::clamp(w, 0, kSitePlaneSize);
    h = std::clamp(h, 0, kSitePlaneSize);
    // Both planes are static and shared by all calls, so each call must clear them first and two
    // calls must not overlap.
    static std::array<int, kSitePlaneSize * kSitePlaneSize> heightPlane;
    static std::array<uint8_t, kSitePlaneSize * kSitePlaneSize> score;
    heightPlane.fill(0);
    score.fill(0);
    // Column by column, so the second pass, which walks down a column, reads neighbouring entries.
    auto at = [](int c, int r) { return static_cast<size_t>(c * kSitePlaneSize + r); };
    const int extra = isWallCode(code) ? 1 : 5;
    // The searched block is the footprint plus spare tiles: 3 wide needs 8 free tiles, or 4 for a
    // wall. Row masks are ignored, so the whole block must be usable.
    const int o = type->footprint.width + extra, m = type->footprint.height + extra;
    const int cx = x0 + w / 2, cy = y0 + h / 2;

    for (int r = 0; r < h; ++r) {
        const int y = y0 + r;
        if (y < 0 || y >= grid.height) continue;
        // Each run counts the usable tiles ending at the current column. Once it reaches o, the
        // tile is marked as the right end of a good span: 1 for level, 2 for terrain, 4 for free,
        // so 7 means all three hold for the same o tiles.
        int levelRun = 0, runHeight = 0, terrainRun = 0, freeRun = 0;
        for (int c = 0; c < w; ++c) {
            const int x = x0 + c;
            if (!grid.inside(x, y)) {
                levelRun = terrainRun = freeRun = 0;
                continue;
            }
            const int hgt = map.tileHeight(x, y);
            levelRun = levelRun > 0 && hgt == runHeight ? levelRun + 1 : 1;
            runHeight = hgt;
            if (levelRun >= o) {
                heightPlane[at(c, r)] = runHeight;
                score[at(c, r)] = static_cast<uint8_t>(score[at(c, r)] + 1);
            }
            terrainRun = forbiddenBuildingTerrain(map.tileTerrainKind(x, y)) ? 0 : terrainRun + 1;
            if (terrainRun >= o) score[at(c, r)] = static_cast<uint8_t>(score[at(c, r)] + 2);
            const GridCell* cell = grid.cellAt(x, y, 0);
            const bool free = map.tileWalkable(x, y) && !grid.cellBlocked(x, y, 0, true, true, except, nullptr) &&
                              cell && !cell->reserved;
            freeRun = free ? freeRun + 1 : 0;
            if (freeRun >= o) score[at(c, r)] = static_cast<uint8_t>(score[at(c, r)] + 4);
        }
    }

    PackedTile best = kNoTile;
    int bestScore = INT_MAX;
    const int nx = packedTileX(near), ny = packedTileY(near);
    for (int c = 0; c < w; ++c) {
        int run = 0, previous = 0;
        for (int r = 0; r < h; ++r) {
            if (score[at(c, r)] != 7) {
                run = 0;
                continue;
            }
            // Each row is level only in itself, so rows join a run only when their stored heights
            // match. With m such rows, (c, r) is the bottom right corner of a usable block.
            run = run > 0 && heightPlane[at(c, r)] == previous ? run + 1 : 1;
            previous = heightPlane[at(c, r)];
            if (run < m) continue;
            score[at(c, r)] = 5;
            // Steps back to the block's top left corner, then to its middle. With o = 8 the block
            // starts at c - 7 and the anchor is 3 further, at c - 4; a building 3 wide then has 2
            // spare tiles on its left and 3 on its right.
            const int ax = c + x0 - o + 1 + (o - 1) / 2, ay = r + y0 - m + 1 + (m - 1) / 2;
            // Adds the larger axis distances to both points, lower being better: 5 from near and
            // 10 from the centre give 15. Ties keep the first found, the leftmost column and then
            // the topmost row.
            const int s = chebyshev(ax, ay, nx, ny) + chebyshev(ax, ay, cx, cy);
            if (s < bestScore) {
                bestScore = s;
                best = packTile(static_cast<int16_t>(ax), static_cast<int16_t>(ay));
            }
        }
    }
    return best;
}

}  // namespace world
