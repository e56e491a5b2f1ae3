// Sight and line of sight: the sight shapes, the ray table and the passes that write the live
// grid.
//
// A sight shape is a run list over the (2R + 1) x (2R + 1) square around a viewer, walked column
// by column, each column top to bottom: the first included position (h0, l0), then run lengths
// alternately of included and skipped positions, then a 0. Shapes exist for every kind 0-4,
// radius 0-30 and facing 0-7.
//
// A ray is the list of tiles a straight line from the centre of the viewer's tile to the centre
// of a target tile passes through, in a 61 x 61 window with the viewer at (30, 30). The line of
// sight test walks it and compares each tile's height with the straight line from the eye to the
// target; it stops at the first blocking tile.
//
// Coordinates from figures, triggers and peers may be anything a 32-bit integer holds: a viewer
// further than its radius off the map sees nothing, and every sum that could leave the 32-bit
// range is taken in 64 bits or after clipping.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/game_setup.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "world/feature.h"
#include "world/game_object.h"
#include "world/movement_grid.h"
#include "world/world_state.h"

namespace view {

namespace {

// The sector of each kind at facing 0, in degrees (0 right, 90 down, 180 left, 270 up).
struct SightSector {
    int from;
    int to;
};
constexpr SightSector kSightSectors[kSightKinds] = {{248, 292}, {225, 314}, {180, 359}, {135, 34}, {0, 359}};
// Degrees per radian as the angle rule uses it (with its sign).
constexpr double kDegreesPerRadian = -57.29382181621415;
constexpr int kSightNearAll = 3;  // positions nearer than this are seen whatever the sector
constexpr int kEyeLift = 2;       // the eye stands this far above the viewer's ground

// The ray window in pixels: tiles 32 x 24, the viewer's tile (30, 30) centred at (976, 732).
constexpr int kRayTileWidth = 32;
constexpr int kRayTileHeight = 24;
constexpr int kRayCentre = kSightRadiusMax;
constexpr int kRayOriginX = kRayCentre * kRayTileWidth + kRayTileWidth / 2;
constexpr int kRayOriginY = kRayCentre * kRayTileHeight + kRayTileHeight / 2;

int sightRadiusOf(int radius) { return std::clamp(radius, 0, kSightRadiusMax); }
int sightFacingOf(int facing) { return ((facing % kSightFacings) + kSightFacings) % kSightFacings; }
int sightKindOf(int kind) { return kind < 0 || kind >= kSightKinds ? kSightKindCircle : kind; }

// The angle of a square position relative to the centre, in whole degrees 0-359.
int sightAngle(int dx, int dy) {
    if (dy == 0) return dx <= 0 ? 180 : 0;
    if (dx == 0) return dy <= 0 ? 270 : 90;
    const int turned = static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * kDegreesPerRadian);
    return (360 - turned) % 360;
}

bool sightIncludes(int h, int l, int radius, int from, int to) {
    if (h == radius && l == radius) return true;
    const int dx = h - radius, dy = l - radius;
    const int distance = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (distance > radius) return false;
    if (distance < kSightNearAll) return true;
    const int angle = sightAngle(dx, dy);
    return from <= to ? angle >= from && angle <= to : angle >= from || angle <= to;
}

// Builds one run list; false when it does not fit (the shape is then left empty).
bool encodeSightShape(SightShape& shape, int kind, int radius, int facing) {
    const int from = (kSightSectors[kind].from + 45 * facing) % 360;
    const int to = (kSightSectors[kind].to + 45 * facing) % 360;
    const int side = 2 * radius + 1;
    int length = 0;
    bool started = false, runIncluded = true;
    int run = 0;
    auto append = [&](int value) {
        if (length >= kSightShapeCapacity) return false;
        shape.values[length++] = static_cast<int16_t>(value);
        return true;
    };
    for (int h = 0; h < side; ++h) {
        for (int l = 0; l < side; ++l) {
            const bool included = sightIncludes(h, l, radius, from, to);
            if (!started) {
                if (!included) continue;
                started = true;
                if (!append(h) || !append(l)) return false;
                run = 1;
                continue;
            }
            if (included == runIncluded) {
                ++run;
                continue;
            }
            if (!append(run)) return false;
            runIncluded = included;
            run = 1;
        }
    }
    if (!append(run) || !append(0)) return false;
    shape.length = static_cast<int16_t>(length);
    return true;
}

// Walks a shape around (x, y) in walk order, one piece of a column at a time:
// visit(tileX, firstY, endY) for the included tiles firstY <= tileY < endY of column tileX,
// cut to the map (mapWidth x mapHeight). The caller has made sure that every tile of the square
// lies within the 32-bit range.
template <typename Visit>
void walkSightShape(const SightShape& shape, int x, int y, int radius, int mapWidth, int mapHeight, Visit&& visit) {
    if (shape.length < 3) return;
    const int side = 2 * radius + 1;
    int h = shape.values[0], l = shape.values[1];
    bool included = true;
    for (int i = 2; i < shape.length && shape.values[i] > 0; ++i, included = !included) {
        int n = shape.values[i];
        if (!included) {
            l += n;
            h += l / side;
            l %= side;
            continue;
        }
        while (n > 0) {
            const int take = std::min(n, side - l);
            const int tileX = x - radius + h;
            if (tileX >= 0 && tileX < mapWidth) {
                const int top = y - radius + l;
                const int first = std::max(top, 0), end = std::min(top + take, mapHeight);
                if (first < end) visit(tileX, first, end);
            }
            n -= take;
            l += take;
            if (l >= side) {
                l = 0;
                ++h;
            }
        }
    }
}

// Whether any of `count` consecutive cells waits for a recheck, two cells a word: a standing
// army's pass reads little else.
static_assert(sizeof(FogCell) == 4 && offsetof(FogCell, recheck) == 2, "cells are four bytes, recheck the third");
static_assert(std::endian::native == std::endian::little, "the recheck mask reads cells as little-endian words");
bool anyWaiting(const FogCell* cells, int count) {
    constexpr uint64_t kRecheckBytes = 0x00FF000000FF0000ull;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(cells);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t low = 0, high = 0;
        std::memcpy(&low, bytes + static_cast<size_t>(i) * sizeof(FogCell), sizeof low);
        std::memcpy(&high, bytes + static_cast<size_t>(i) * sizeof(FogCell) + sizeof low, sizeof high);
        if ((low | high) & kRecheckBytes) return true;
    }
    for (; i < count; ++i)
        if (cells[i].recheck) return true;
    return false;
}

// Whether a viewer's square of a radius can touch the map at all; false also keeps every tile
// of the square inside the 32-bit range.
bool squareTouchesMap(int x, int y, int radius, int mapWidth, int mapHeight) {
    const int64_t cx = x, cy = y;
    return cx + radius >= 0 && cy + radius >= 0 && cx - radius < mapWidth && cy - radius < mapHeight;
}

// A 64-bit range [from, to) clipped to [0, limit).
struct TileSpan {
    int first;
    int end;
};
TileSpan clipSpan(int64_t from, int64_t to, int limit) {
    const int64_t first = std::clamp<int64_t>(from, 0, limit);
    const int64_t end = std::clamp<int64_t>(to, first, limit);
    return {static_cast<int>(first), static_cast<int>(end)};
}

}  // namespace

void FogMap::buildSightShapes() {
    if (!fogOfWar_ && !hiddenMap_) return;
    for (int radius = 0; radius <= kSightRadiusMax; ++radius) {
        for (int facing = 0; facing < kSightFacings; ++facing) {
            for (int kind = 0; kind < kSightKinds; ++kind) {
                SightShape& shape = sightShapes_[kind][radius][facing];
                shape = SightShape{};
                if (!encodeSightShape(shape, kind, radius, facing)) shape = SightShape{};
            }
        }
    }
}

void FogMap::buildSightRays() {
    if (!fogOfWar_ && !hiddenMap_) return;
    for (int column = 0; column < kSightRayWindow; ++column) {
        for (int row = 0; row < kSightRayWindow; ++row) {
            SightRay& ray = sightRays_[column * kSightRayWindow + row];
            ray = SightRay{};
            if (column == kRayCentre && row == kRayCentre) continue;
            const int tx = column * kRayTileWidth + kRayTileWidth / 2, ty = row * kRayTileHeight + kRayTileHeight / 2;
            const int adx = std::abs(tx - kRayOriginX), ady = std::abs(ty - kRayOriginY);
            int px = kRayOriginX, py = kRayOriginY;
            int lastX = 0, lastY = 0;
            while (px != tx || py != ty) {
                const int tileX = px / kRayTileWidth, tileY = py / kRayTileHeight;
                if ((tileX != lastX || tileY != lastY) && ray.count < kSightRayCapacity) {
                    ray.tiles[ray.count][0] = static_cast<int16_t>(tileX);
                    ray.tiles[ray.count][1] = static_cast<int16_t>(tileY);
                    ++ray.count;
                    lastX = tileX;
                    lastY = tileY;
                }
                if (adx > ady) {
                    px += tx > px ? 1 : -1;
                    if (ty != kRayOriginY) py = (px - kRayOriginX) * (ty - kRayOriginY) / (tx - kRayOriginX) + kRayOriginY;
                } else {
                    py += ty > py ? 1 : -1;
                    if (tx != kRayOriginX) px = (py - kRayOriginY) * (tx - kRayOriginX) / (ty - kRayOriginY) + kRayOriginX;
                }
            }
        }
    }
}

const SightShape& FogMap::sightShape(int kind, int radius, int facing) const {
    return sightShapes_[sightKindOf(kind)][sightRadiusOf(radius)][sightFacingOf(facing)];
}

const SightRay& FogMap::sightRay(int dx, int dy) const {
    const int column = std::clamp(dx, -kRayCentre, kRayCentre) + kRayCentre;
    const int row = std::clamp(dy, -kRayCentre, kRayCentre) + kRayCentre;
    return sightRays_[column * kSightRayWindow + row];
}

int FogMap::sightHeightAt(int x, int y) const {
    int height = view_ ? view_->tileHeight(x, y) : 0;
    if (const world::MovementGrid* grid = world::movementGrid()) {
        const world::GridCell* cell = grid->cellAt(x, y, 0);
        if (cell && cell->object && cell->object->getKind() == world::kFeature)
            height += static_cast<const world::Feature*>(cell->object)->featureClass;
    }
    return height;
}

template <typename Heights>
bool FogMap::walkLineOfSight(int targetX, int targetY, int viewerX, int viewerY, int heightBonus, Heights&& heightAt) {
    if (targetX == viewerX && targetY == viewerY) return true;
    const int64_t dx = static_cast<int64_t>(targetX) - viewerX, dy = static_cast<int64_t>(targetY) - viewerY;
    if (dx < -kRayCentre || dx > kRayCentre || dy < -kRayCentre || dy > kRayCentre) return false;  // beyond any sight
    scratchRay_ = &sightRay(static_cast<int>(dx), static_cast<int>(dy));
    const int64_t count = scratchRay_->count;
    if (count < 2) return true;
    const int64_t eye = std::min<int64_t>(static_cast<int64_t>(heightAt(viewerX, viewerY)) + heightBonus + kEyeLift, kSightEyeCap);
    const int64_t target = heightAt(targetX, targetY);
    for (scratchStep_ = 0; scratchStep_ < count - 1; ++scratchStep_) {
        // Inside the window, so the tile lies between the viewer and the target.
        const int x = viewerX + (scratchRay_->tiles[scratchStep_][0] - kRayCentre);
        const int y = viewerY + (scratchRay_->tiles[scratchStep_][1] - kRayCentre);
        if (!insideMap(x, y)) return false;
        if (heightAt(x, y) > eye + (target - eye) * (scratchStep_ + 1) / count) return false;
    }
    return true;
}

bool FogMap::hasLineOfSight(int targetX, int targetY, int viewerX, int viewerY, int heightBonus) {
    if (!fogOfWar_ && !hiddenMap_) return true;
    if (game::gameOptions().fogOfWar < kFogSettingLineOfSight) return true;
    return walkLineOfSight(targetX, targetY, viewerX, viewerY, heightBonus,
                           [this](int x, int y) { return sightHeightAt(x, y); });
}

namespace {

// The heights of one viewer's square during one pass, each looked up once: the rays of nearby
// tiles share most of their tiles. Every tile a ray inside the square passes lies in the square.
// Nothing is looked up (or cleared) before the first walk: a pass that the sight memory answers
// walks nothing.
class SquareHeights {
public:
    SquareHeights(const FogMap& map, int x, int y, int radius)
        : map_(map), left_(x - radius), top_(y - radius), side_(2 * radius + 1) {}
    int operator()(int tileX, int tileY) {
        if (!cleared_) {
            std::fill_n(heights_, side_ * side_, -1);
            cleared_ = true;
        }
        int32_t& height = heights_[(tileX - left_) * side_ + (tileY - top_)];
        if (height < 0) height = map_.sightHeightAt(tileX, tileY);
        return height;
    }

private:
    const FogMap& map_;
    int left_, top_, side_;
    bool cleared_ = false;
    int32_t heights_[kSightRayWindow * kSightRayWindow];
};

bool lineOfSightTested() { return game::gameOptions().fogOfWar >= kFogSettingLineOfSight; }

}  // namespace

void FogMap::setSightMemory(bool on) {
    sightMemoryOn_ = on;
    forgetSight();
}

void FogMap::forgetSight() {
    sightMemory_.forget();
    memoryGrid_ = nullptr;
    memoryTerrain_ = nullptr;
}

SightAnswers FogMap::recallSight(int x, int y, int radius, int heightBonus) {
    // A line of sight reads the view's terrain heights and the features on the movement grid.
    const world::MovementGrid* grid = world::movementGrid();
    const TerrainSystem* terrain = view_ ? &view_->terrain() : nullptr;
    const uint32_t featureChanges = grid ? grid->featureChanges() : 0;
    const uint32_t heightChanges = terrain ? terrain->heightChanges() : 0;
    if (!sightMemoryOn_ || grid != memoryGrid_ || terrain != memoryTerrain_ ||
        featureChanges != memoryFeatureChanges_ || heightChanges != memoryHeightChanges_) {
        sightMemory_.forget();
        memoryGrid_ = grid;
        memoryTerrain_ = terrain;
        memoryFeatureChanges_ = featureChanges;
        memoryHeightChanges_ = heightChanges;
    }
    return sightMemory_.recall(SightPlace{x, y, radius, heightBonus});
}

namespace {

// `count` (at most 64) bits of a bit list from bit `first` on; bits past the count may be set.
uint64_t bitsFrom(const uint64_t* words, size_t first, int count) {
    const size_t word = first >> 6;
    const int shift = static_cast<int>(first & 63);
    uint64_t value = words[word] >> shift;
    if (shift + count > 64) value |= words[word + 1] << (64 - shift);
    return value;
}

// Bit i set for each of `count` (at most 64) consecutive cells that `flagged` picks.
template <typename Flagged>
uint64_t cellMask(const FogCell* cells, int count, Flagged&& flagged) {
    uint64_t mask = 0;
    for (int i = 0; i < count; ++i) mask |= static_cast<uint64_t>(flagged(cells[i]) ? 1 : 0) << i;
    return mask;
}

}  // namespace

template <typename Heights>
uint64_t FogMap::seenAmong(const SightAnswers& answers, int tileX, int first, uint64_t asked, int x, int y,
                           int heightBonus, Heights& heights) {
    if (!asked) return 0;
    const size_t firstBit = answers.bitOf(tileX, first);
    const int count = 64 - std::countl_zero(asked);
    for (uint64_t untested = asked & ~bitsFrom(answers.tested, firstBit, count); untested; untested &= untested - 1) {
        const int i = std::countr_zero(untested);
        const size_t bit = firstBit + static_cast<size_t>(i);
        const uint64_t mask = uint64_t{1} << (bit & 63);
        answers.tested[bit >> 6] |= mask;
        if (walkLineOfSight(tileX, first + i, x, y, heightBonus, heights)) answers.seen[bit >> 6] |= mask;
    }
    return asked & bitsFrom(answers.seen, firstBit, count);
}

// The cells of a column piece are consecutive: the grids hold one column after another. A piece
// is at most 61 tiles long, so its cells fit the bits of a word.
bool FogMap::revealSight(int x, int y, int radius, int facing, int kind, int heightBonus) {
    if (!fogOfWar_ && !hiddenMap_) return false;
    const int r = sightRadiusOf(radius);
    if (!squareTouchesMap(x, y, r, mapWidth_, mapHeight_)) return false;
    const SightShape& shape = sightShape(kind, r, facing);
    const bool tested = lineOfSightTested();
    const SightAnswers answers = recallSight(x, y, r, heightBonus);
    // Nothing unexplored has been added since this place's last pass with this shape and setting,
    // and what was left it could not see.
    if (answers.reveal->shape == &shape && answers.reveal->tested == tested &&
        !markedSince(x, y, r, answers.reveal->clock))
        return false;
    bool changed = false;
    SquareHeights heights(*this, x, y, r);
    walkSightShape(shape, x, y, r, mapWidth_, mapHeight_, [&](int tileX, int first, int end) {
        FogCell* cells = &liveGrid_[cellIndex(tileX, first)];
        const uint64_t unexplored = cellMask(cells, end - first, [](const FogCell& cell) { return cell.explored == 0; });
        if (!unexplored) return;
        uint64_t seen = tested ? seenAmong(answers, tileX, first, unexplored, x, y, heightBonus, heights) : unexplored;
        for (; seen; seen &= seen - 1) {
            const int i = std::countr_zero(seen);
            cells[i].explored = 1;
            markHiddenMapBlocksDirty(tileX, first + i);
            changed = true;
        }
    });
    *answers.reveal = SightPassRecord{&shape, markClock_, tested};
    return changed;
}

bool FogMap::refreshSight(int x, int y, int radius, int facing, int kind, int heightBonus) {
    if (!fogOfWar_ && !hiddenMap_) return false;
    const int r = sightRadiusOf(radius);
    if (!squareTouchesMap(x, y, r, mapWidth_, mapHeight_)) return false;
    const SightShape& shape = sightShape(kind, r, facing);
    const bool tested = lineOfSightTested();
    const SightAnswers answers = recallSight(x, y, r, heightBonus);
    if (answers.refresh->shape == &shape && answers.refresh->tested == tested &&
        !markedSince(x, y, r, answers.refresh->clock))
        return refreshUnchanged(answers, y, r);
    bool explored = false, waited = false;
    int firstX = 0, lastX = 0;
    SquareHeights heights(*this, x, y, r);
    std::fill_n(answers.waiting, answers.side, uint64_t{0});
    walkSightShape(shape, x, y, r, mapWidth_, mapHeight_, [&](int tileX, int first, int end) {
        FogCell* cells = &liveGrid_[cellIndex(tileX, first)];
        if (!anyWaiting(cells, end - first)) return;
        const uint64_t waiting = cellMask(cells, end - first, [](const FogCell& cell) { return cell.recheck != 0; });
        if (!waited) firstX = tileX;
        waited = true;
        lastX = tileX;
        uint64_t seen = tested ? seenAmong(answers, tileX, first, waiting, x, y, heightBonus, heights) : waiting;
        answers.waiting[tileX - answers.left] |= (waiting & ~seen) << (first - answers.top);
        for (; seen; seen &= seen - 1) {
            const int i = std::countr_zero(seen);
            FogCell& cell = cells[i];
            cell.visible = 1;
            cell.confirmed = 1;
            if (!cell.explored) {
                cell.explored = 1;
                markHiddenMapBlocksDirty(tileX, first + i);
                explored = true;
            }
            cell.recheck = 0;
        }
    });
    *answers.refresh = SightPassRecord{&shape, markClock_, tested};
    // The centre lies within the radius of the map here, so these sums stay small.
    if (waited) markFogOfWarBlocksDirty(firstX - 4, std::max(0, y - r - 4), lastX - firstX + 8, 2 * r + 9);
    return explored;
}

// Nothing has started to wait in the square since the place's last pass with this shape, so the
// tiles waiting now are some of those it left waiting, all hidden from it: the pass confirms
// nothing and only marks the blocks from the first to the last column that still waits. A tile
// found no longer waiting cannot wait again before the next mark, so it is dropped.
bool FogMap::refreshUnchanged(const SightAnswers& answers, int y, int r) {
    auto stillWaiting = [&](int column) {
        uint64_t& left = answers.waiting[column];
        for (uint64_t bits = left; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            if (liveGrid_[cellIndex(answers.left + column, answers.top + i)].recheck) return true;
            left &= ~(uint64_t{1} << i);
        }
        return false;
    };
    int first = 0, last = answers.side - 1;
    while (first < answers.side && !stillWaiting(first)) ++first;
    if (first == answers.side) return false;
    while (last > first && !stillWaiting(last)) --last;
    const int firstX = answers.left + first, lastX = answers.left + last;
    markFogOfWarBlocksDirty(firstX - 4, std::max(0, y - r - 4), lastX - firstX + 8, 2 * r + 9);
    return false;
}

void FogMap::noteMarked(int firstX, int endX, int firstY, int endY) {
    if (firstX >= endX || firstY >= endY) return;
    ++markClock_;
    for (int rx = firstX / kSightRegionTiles; rx <= (endX - 1) / kSightRegionTiles; ++rx)
        for (int ry = firstY / kSightRegionTiles; ry <= (endY - 1) / kSightRegionTiles; ++ry)
            regionMarked_[rx * kSightRegions + ry] = markClock_;
}

bool FogMap::markedSince(int x, int y, int radius, uint64_t clock) const {
    if (everythingMarked_ > clock) return true;
    const TileSpan columns = clipSpan(static_cast<int64_t>(x) - radius, static_cast<int64_t>(x) + radius + 1, mapWidth_);
    const TileSpan rows = clipSpan(static_cast<int64_t>(y) - radius, static_cast<int64_t>(y) + radius + 1, mapHeight_);
    if (columns.first >= columns.end || rows.first >= rows.end) return false;
    for (int rx = columns.first / kSightRegionTiles; rx <= (columns.end - 1) / kSightRegionTiles; ++rx)
        for (int ry = rows.first / kSightRegionTiles; ry <= (rows.end - 1) / kSightRegionTiles; ++ry)
            if (regionMarked_[rx * kSightRegions + ry] > clock) return true;
    return false;
}

void FogMap::markSightRecheck(int x, int y, int radius) {
    if (!fogOfWar_ && !hiddenMap_) return;
    const int64_t reach = static_cast<int64_t>(std::max(radius, 0)) + 5;
    const TileSpan columns = clipSpan(x - reach, x + reach, mapWidth_);
    const TileSpan rows = clipSpan(y - reach, y + reach, mapHeight_);
    noteMarked(columns.first, columns.end, rows.first, rows.end);
    for (int i = columns.first; i < columns.end; ++i)
        for (int j = rows.first; j < rows.end; ++j) liveGrid_[cellIndex(i, j)].recheck = 1;
}

void FogMap::expireSightRechecks(int x, int y, int width, int height) {
    if (!fogOfWar_ && !hiddenMap_) return;
    const TileSpan columns = clipSpan(x, static_cast<int64_t>(x) + width, mapWidth_);
    const TileSpan rows = clipSpan(y, static_cast<int64_t>(y) + height, mapHeight_);
    // A column's cells are consecutive: runs of 64 with nothing waiting are passed over.
    const int count = rows.end - rows.first;
    for (int i = columns.first; i < columns.end; ++i) {
        FogCell* cells = &liveGrid_[cellIndex(i, rows.first)];
        for (int start = 0; start < count; start += 64) {
            const int run = std::min(64, count - start);
            if (!anyWaiting(cells + start, run)) continue;
            for (FogCell* cell = cells + start; cell < cells + start + run; ++cell) {
                if (!cell->recheck) continue;
                cell->recheck = 0;
                cell->visible = 0;
            }
        }
    }
    markFogOfWarBlocksDirty(x, y, width, height);
}

}  // namespace view
