#include "view/sight_rings.h"

#include <algorithm>
#include <cmath>

#include "view/back_buffer_lock.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/figures/figure_base.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace view {

namespace {

// The size of a degree in radians as the ellipse table has always used it.
constexpr double kDegree = 0.017454444444444446;

// The start and end colours of the five ramps (red, green, blue; 5-bit).
constexpr int kRampEnds[SightRings::kRampKinds][2][3] = {
    {{31, 31, 31}, {1, 12, 31}}, {{31, 31, 31}, {1, 1, 16}}, {{1, 1, 1}, {31, 1, 1}},
    {{1, 1, 1}, {16, 1, 1}},     {{31, 31, 31}, {1, 31, 31}},
};

// The blend mode of a dot's four pixels, rows top to bottom, pixels left to right: 1 on the
// diagonal, 2 off it. Every point uses the same dot.
constexpr int kDotPattern[4] = {1, 2, 2, 1};
constexpr int kDotX[4] = {0, 1, 0, 1};
constexpr int kDotY[4] = {0, 0, 1, 1};

world::GameObject* lookUp(const SightRing& ring) {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->findObject(ring.objectId, ring.side) : nullptr;
}

// The unit a ring follows, or null when its object is gone, is not a unit or has no presence on
// the map.
world::Unit* placedUnit(const SightRing& ring) {
    world::GameObject* object = lookUp(ring);
    if (!object || object->kind != world::kUnit || !object->figure) return nullptr;
    return static_cast<world::Unit*>(object);
}

// Blends one channel: mode 1 leans a quarter toward the ramp, mode 2 halfway.
inline int blendChannel(int old, int ramp, int mode) { return mode == 1 ? (3 * old + ramp) / 4 : (old + ramp) / 2; }

inline uint16_t blendPixel(uint16_t pixel, int red, int green, int blue, int mode, bool rgb555) {
    const int b = blendChannel(pixel & 0x1F, blue, mode);
    if (rgb555) {
        const int g = blendChannel((pixel >> 5) & 0x1F, green, mode);
        const int r = blendChannel((pixel >> 10) & 0x1F, red, mode);
        return static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
    const int g = blendChannel((pixel >> 5) & 0x3F, green * 2, mode);
    const int r = blendChannel((pixel >> 11) & 0x1F, red, mode);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Where the view lies in the back buffer, clipped to the buffer.
struct ViewArea {
    int originX = 0, originY = 0;  // the view's top-left in the back buffer
    int width = 0, height = 0;     // pixels of the view that lie in the back buffer
    int left = 0, top = 0;         // the view's edges in world pixels
};

ViewArea viewArea(const GameView& view, const BackBufferLock& lock) {
    ViewArea a;
    const ViewRect& r = view.viewRect();
    a.originX = r.x;
    a.originY = r.y;
    a.width = std::max(0, std::min(r.width, lock.width - r.x));
    a.height = std::max(0, std::min(r.height, lock.height - r.y));
    if (r.x < 0 || r.y < 0) a.width = a.height = 0;
    a.left = view.viewX(1);
    a.top = view.viewY(1);
    return a;
}

}  // namespace

void SightRings::construct() {
    ringsOn_ = 0;
    ringsClearing_ = 0;
    ringsDrawn_ = 0;
    ringCount_ = 0;
    ringHead_ = 0;
    drawnHead_ = 0;
    ringRefreshCounter_ = 0;
    for (SightRing& r : rings_) r = SightRing{};
    for (DrawnRing& d : drawnRings_) d = DrawnRing{};
    savedPixels_.assign(static_cast<size_t>(kMaxRings) * kEllipsePoints * 4, 0);
    savedMask_.assign(static_cast<size_t>(kMaxRings) * kEllipsePoints, 0);
    buildEllipseTable();
    buildRingColourRamps();
}

void SightRings::buildEllipseTable() {
    ellipseTable_.assign(static_cast<size_t>(kEllipseSizes) * kEllipsePoints * 2, 0);
    for (int k = 0; k < kEllipseSizes; ++k) {
        const double rx = 32.0 * k, ry = 24.0 * k;
        for (int i = 0; i < kEllipsePoints; ++i) {
            const double angle = i * (1.0 / 3.0) * kDegree;
            const size_t at = (static_cast<size_t>(k) * kEllipsePoints + static_cast<size_t>(i)) * 2;
            ellipseTable_[at] = static_cast<int16_t>(std::trunc(rx * std::cos(angle)));
            ellipseTable_[at + 1] = static_cast<int16_t>(std::trunc(ry * std::sin(angle)));
        }
    }
}

void SightRings::buildRingColourRamps() {
    const size_t n = static_cast<size_t>(kRampKinds) * kTrailPoints;
    rampGreen_.assign(n, 0);
    rampBlue_.assign(n, 0);
    rampRed_.assign(n, 0);
    for (int kind = 0; kind < kRampKinds; ++kind) {
        const int* from = kRampEnds[kind][0];
        const int* to = kRampEnds[kind][1];
        for (int i = 0; i < kTrailPoints; ++i) {
            const size_t at = static_cast<size_t>(kind) * kTrailPoints + static_cast<size_t>(i);
            rampRed_[at] = static_cast<uint8_t>(from[0] + (to[0] - from[0]) * i / 601);
            rampGreen_[at] = static_cast<uint8_t>(from[1] + (to[1] - from[1]) * i / 601);
            rampBlue_[at] = static_cast<uint8_t>(from[2] + (to[2] - from[2]) * i / 601);
        }
    }
}

void SightRings::ellipsePoint(int size, int point, int& x, int& y) const {
    size = std::clamp(size, 0, kEllipseSizes - 1);
    point = ((point % kEllipsePoints) + kEllipsePoints) % kEllipsePoints;
    const size_t at = (static_cast<size_t>(size) * kEllipsePoints + static_cast<size_t>(point)) * 2;
    x = ellipseTable_[at];
    y = ellipseTable_[at + 1];
}

void SightRings::rampColour(int kind, int step, int& red, int& green, int& blue) const {
    kind = std::clamp(kind, 0, kRampKinds - 1);
    step = std::clamp(step, 0, kTrailPoints - 1);
    const size_t at = static_cast<size_t>(kind) * kTrailPoints + static_cast<size_t>(step);
    red = rampRed_[at];
    green = rampGreen_[at];
    blue = rampBlue_[at];
}

void SightRings::showSightRings(int count, const HeroRingEntry* list) {
    if (!list || count < 0) count = 0;
    count = std::min(count, kMaxRings);
    ringsOn_ = 1;
    for (int i = 0; i < count; ++i) {
        rings_[i] = SightRing{};
        rings_[i].objectId = list[i].objectId;
        rings_[i].side = list[i].side;
    }
    ringCount_ = static_cast<int16_t>(count);
    refreshSightRings();
    ringsClearing_ = 0;
    ringRefreshCounter_ = 0;
    ringHead_ = 0;
}

void SightRings::hideSightRings() {
    ringsOn_ = 0;
    ringsClearing_ = kClearingCalls;
}

bool SightRings::ringsOn() const { return ringsOn_ != 0; }

bool SightRings::sightRingsActive() {
    if (ringsClearing_ > 0) {
        --ringsClearing_;
        return true;
    }
    return ringsOn_ != 0;
}

void SightRings::refreshSightRings() {
    for (int i = 0; i < ringCount_; ++i) {
        SightRing& ring = rings_[i];
        ring.active = 0;
        world::GameObject* object = lookUp(ring);
        if (!object || object->kind != world::kUnit || object->lifeState == world::kLifeDead || object->inside) continue;
        const world::Unit& unit = static_cast<const world::Unit&>(*object);
        if (unit.embarked) continue;
        if (unit.isHero()) {
            ring.colourKind = 0;
            ring.size = static_cast<int16_t>(std::clamp(unit.sightRange(), 0, kEllipseSizes - 1));
            ring.active = 1;
            continue;
        }
        // The marker: its kind in the high byte of the special attack word, its size in the
        // byte after it. Kinds without a ramp draw no ring; sizes past the table take the
        // largest ellipse.
        const uint16_t marker = unit.stats.specialAttack;
        if (marker < 256) continue;
        const int kind = marker >> 8;
        if (kind >= kRampKinds) continue;
        ring.colourKind = static_cast<uint8_t>(kind);
        ring.size = static_cast<int16_t>(std::min(unit.stats.growthCounter & 0xFF, kEllipseSizes - 1));
        ring.active = 1;
    }
}

void SightRings::drawSightRings(GameView& view) {
    if (!ringsOn_) return;
    BackBufferLock lock;
    if (!lock.locked()) return;
    const ViewArea area = viewArea(view, lock);

    if (++ringRefreshCounter_ >= kRefreshFrames) {
        refreshSightRings();
        ringRefreshCounter_ = 0;
    }
    ringHead_ = static_cast<int16_t>((ringHead_ + kHeadStep) % kEllipsePoints);

    for (int i = 0; i < ringCount_; ++i) {
        SightRing& ring = rings_[i];
        DrawnRing& drawn = drawnRings_[i];
        if (!ring.active) continue;
        drawn.size = ring.size;
        const world::Unit* unit = placedUnit(ring);
        if (!unit) {
            ring.active = 0;
            drawn.drawn = 0;
            continue;
        }
        drawn.x = unit->figure->pixelX;
        drawn.y = unit->figure->pixelY;

        const int kind = std::clamp<int>(ring.colourKind, 0, kRampKinds - 1);
        const int size = std::clamp<int>(drawn.size, 0, kEllipseSizes - 1);
        const int centreX = drawn.x - area.left - 2, centreY = drawn.y - area.top - 2;
        for (int n = 0; n < kTrailPoints; ++n) {
            const int p = (ringHead_ + n) % kEllipsePoints;
            const size_t at = (static_cast<size_t>(size) * kEllipsePoints + static_cast<size_t>(p)) * 2;
            const int dotX = centreX + ellipseTable_[at];
            const int dotY = centreY + ellipseTable_[at + 1];
            if (dotX < 0 || dotY < 0 || dotX >= area.width + 3 || dotY >= area.height + 3) continue;
            const size_t ramp = static_cast<size_t>(kind) * kTrailPoints + static_cast<size_t>(n);
            const int red = rampRed_[ramp], green = rampGreen_[ramp], blue = rampBlue_[ramp];
            const size_t saved = savedIndex(i, p);
            uint8_t& mask = savedMask_[saved / 4];
            mask = 0;
            for (int k = 0; k < 4; ++k) {
                const int x = dotX + kDotX[k], y = dotY + kDotY[k];
                if (x >= area.width || y >= area.height) continue;
                uint16_t& pixel = lock.row(area.originY + y)[area.originX + x];
                if (pixel == 0) continue;
                savedPixels_[saved + static_cast<size_t>(k)] = pixel;
                mask = static_cast<uint8_t>(mask | (1u << k));
                pixel = blendPixel(pixel, red, green, blue, kDotPattern[k], lock.rgb555);
                drawn.drawn = 1;
            }
        }
    }
    drawnHead_ = ringHead_;
    ringsDrawn_ = 1;
}

void SightRings::eraseSightRings(GameView& view) {
    if (!ringsDrawn_) return;
    BackBufferLock lock;
    if (!lock.locked()) return;
    const ViewArea area = viewArea(view, lock);

    // Every ring drawn last frame is put back at the points it was drawn at, even when the list
    // or the head changed since (the rings shown again meanwhile).
    for (int i = kMaxRings - 1; i >= 0; --i) {
        DrawnRing& drawn = drawnRings_[i];
        if (!drawn.drawn) continue;
        // A ring whose object went away still has its dots put back where they were drawn.
        if (!placedUnit(rings_[i])) rings_[i].active = 0;
        const int size = std::clamp<int>(drawn.size, 0, kEllipseSizes - 1);
        const int centreX = drawn.x - area.left - 2, centreY = drawn.y - area.top - 2;
        for (int n = kTrailPoints - 1; n >= 0; --n) {
            const int p = (drawnHead_ + n) % kEllipsePoints;
            const size_t saved = savedIndex(i, p);
            uint8_t& mask = savedMask_[saved / 4];
            if (!mask) continue;
            const size_t at = (static_cast<size_t>(size) * kEllipsePoints + static_cast<size_t>(p)) * 2;
            const int dotX = centreX + ellipseTable_[at];
            const int dotY = centreY + ellipseTable_[at + 1];
            for (int k = 3; k >= 0; --k) {
                if (!(mask & (1u << k))) continue;
                const int x = dotX + kDotX[k], y = dotY + kDotY[k];
                if (x < 0 || y < 0 || x >= area.width || y >= area.height) continue;
                uint16_t& pixel = lock.row(area.originY + y)[area.originX + x];
                if (pixel != 0) pixel = savedPixels_[saved + static_cast<size_t>(k)];
            }
            mask = 0;
        }
        drawn.drawn = 0;
    }
    ringsDrawn_ = 0;
}

}  // namespace view
