#include "view/sight_rings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A dot is 2 x 2 pixels, numbered rows top to bottom, pixels left to right. Pixels 0 and 3 (the
// diagonal) lean a quarter toward the ramp colour, pixels 1 and 2 halfway. Every point uses the
// same dot.
template <bool Rgb555, int Mode>
inline uint16_t blendDotPixel(uint16_t pixel, int red, int green, int blue) {
    constexpr int kRedShift = Rgb555 ? 10 : 11;
    constexpr int kGreenMask = Rgb555 ? 0x1F : 0x3F;
    const auto mix = [](int old, int ramp) { return Mode == 1 ? (3 * old + ramp) >> 2 : (old + ramp) >> 1; };
    const int b = mix(pixel & 0x1F, blue);
    const int g = mix((pixel >> 5) & kGreenMask, green);
    const int r = mix((pixel >> kRedShift) & 0x1F, red);
    return static_cast<uint16_t>((r << kRedShift) | (g << 5) | b);
}

// One dot pixel: saved and blended, unless it is black.
template <bool Rgb555, int Mode>
inline void blendInto(uint16_t& pixel, uint16_t& saved, unsigned& mask, unsigned bit, int red, int green, int blue) {
    if (pixel == 0) return;
    saved = pixel;
    mask |= bit;
    pixel = blendDotPixel<Rgb555, Mode>(pixel, red, green, blue);
}

// The view's pixels in the back buffer.
struct DotTarget {
    uint8_t* origin = nullptr;  // the view's top-left pixel
    int pitch = 0;              // bytes
    int width = 0, height = 0;
    uint16_t* at(int x, int y) const {
        return reinterpret_cast<uint16_t*>(origin + static_cast<ptrdiff_t>(y) * pitch) + x;
    }
    uint16_t* below(uint16_t* pixel) const {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixel) + pitch);
    }
};

// One ring's trail: its ellipse, where its head and centre are, its ramp, and its saved pixels
// and masks (per point, which dot pixels were saved).
struct RingDots {
    const int16_t* ellipse = nullptr;  // the size's points, x and y
    int head = 0;
    int centreX = 0, centreY = 0;  // view pixels, less the dot's offset
    const uint8_t* red = nullptr;
    const uint8_t* green = nullptr;
    const uint8_t* blue = nullptr;
    uint16_t* saved = nullptr;
    uint8_t* mask = nullptr;
};

// Draws the trail head first; true when any pixel was blended.
template <bool Rgb555>
bool drawDots(const RingDots& d, const DotTarget& t) {
    unsigned any = 0;
    for (int n = 0; n < SightRings::kTrailPoints; ++n) {
        int p = d.head + n;
        if (p >= SightRings::kEllipsePoints) p -= SightRings::kEllipsePoints;
        const int x = d.centreX + d.ellipse[2 * p], y = d.centreY + d.ellipse[2 * p + 1];
        if (x < 0 || y < 0 || x >= t.width + 3 || y >= t.height + 3) continue;
        // Past the right or bottom edge with its first pixel, a dot has none inside.
        if (x >= t.width || y >= t.height) continue;
        const int red = d.red[n], green = Rgb555 ? d.green[n] : d.green[n] * 2, blue = d.blue[n];
        uint16_t* saved = d.saved + 4 * p;
        unsigned m = 0;
        const bool right = x + 1 < t.width;
        uint16_t* row = t.at(x, y);
        blendInto<Rgb555, 1>(row[0], saved[0], m, 1, red, green, blue);
        if (right) blendInto<Rgb555, 2>(row[1], saved[1], m, 2, red, green, blue);
        if (y + 1 < t.height) {
            row = t.below(row);
            blendInto<Rgb555, 2>(row[0], saved[2], m, 4, red, green, blue);
            if (right) blendInto<Rgb555, 1>(row[1], saved[3], m, 8, red, green, blue);
        }
        d.mask[p] = static_cast<uint8_t>(m);
        any |= m;
    }
    return any != 0;
}

// Puts the saved pixels back, tail first and each dot's pixels last first; pixels now outside the
// view or black stay as they are.
void eraseDots(const RingDots& d, const DotTarget& t) {
    for (int n = SightRings::kTrailPoints - 1; n >= 0; --n) {
        int p = d.head + n;
        if (p >= SightRings::kEllipsePoints) p -= SightRings::kEllipsePoints;
        const unsigned m = d.mask[p];
        if (!m) continue;
        d.mask[p] = 0;
        const int x = d.centreX + d.ellipse[2 * p], y = d.centreY + d.ellipse[2 * p + 1];
        const uint16_t* saved = d.saved + 4 * p;
        for (int k = 3; k >= 0; --k) {
            if (!(m & (1u << k))) continue;
            const int px = x + (k & 1), py = y + (k >> 1);
            if (px < 0 || py < 0 || px >= t.width || py >= t.height) continue;
            uint16_t& pixel = *t.at(px, py);
            if (pixel != 0) pixel = saved[k];
        }
    }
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

DotTarget dotTarget(const ViewArea& area, const BackBufferLock& lock) {
    DotTarget t;
    if (area.width <= 0 || area.height <= 0) return t;
    t.origin = reinterpret_cast<uint8_t*>(lock.row(area.originY)) + static_cast<ptrdiff_t>(area.originX) * 2;
    t.pitch = lock.pitch;
    t.width = area.width;
    t.height = area.height;
    return t;
}

// The tables a ring reads and writes.
struct RingTables {
    const std::vector<int16_t>& ellipse;
    const std::vector<uint8_t>& red;
    const std::vector<uint8_t>& green;
    const std::vector<uint8_t>& blue;
    std::vector<uint16_t>& saved;
    std::vector<uint8_t>& mask;
};

// Ring `ring`'s trail of a drawing of size `size` at world pixel (x, y) with its head at `head`.
RingDots ringDots(const RingTables& tables, int ring, int size, int kind, int head, int x, int y, const ViewArea& area) {
    RingDots d;
    size = std::clamp(size, 0, SightRings::kEllipseSizes - 1);
    kind = std::clamp(kind, 0, SightRings::kRampKinds - 1);
    d.ellipse = &tables.ellipse[static_cast<size_t>(size) * SightRings::kEllipsePoints * 2];
    d.head = head;
    d.centreX = x - area.left - 2;
    d.centreY = y - area.top - 2;
    const size_t ramp = static_cast<size_t>(kind) * SightRings::kTrailPoints;
    d.red = &tables.red[ramp];
    d.green = &tables.green[ramp];
    d.blue = &tables.blue[ramp];
    const size_t points = static_cast<size_t>(ring) * SightRings::kEllipsePoints;
    d.saved = &tables.saved[points * 4];
    d.mask = &tables.mask[points];
    return d;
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
    const DotTarget target = dotTarget(area, lock);
    const RingTables tables{ellipseTable_, rampRed_, rampGreen_, rampBlue_, savedPixels_, savedMask_};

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

        const RingDots dots = ringDots(tables, i, drawn.size, ring.colourKind, ringHead_, drawn.x, drawn.y, area);
        std::memset(dots.mask, 0, kEllipsePoints);
        drawn.drawn = (lock.rgb555 ? drawDots<true>(dots, target) : drawDots<false>(dots, target)) ? 1 : 0;
    }
    drawnHead_ = ringHead_;
    ringsDrawn_ = 1;
}

void SightRings::eraseSightRings(GameView& view) {
    if (!ringsDrawn_) return;
    BackBufferLock lock;
    if (!lock.locked()) return;
    const ViewArea area = viewArea(view, lock);
    const DotTarget target = dotTarget(area, lock);
    const RingTables tables{ellipseTable_, rampRed_, rampGreen_, rampBlue_, savedPixels_, savedMask_};

    // Every ring drawn last frame is put back at the points it was drawn at, even when the list
    // or the head changed since (the rings shown again meanwhile).
    for (int i = kMaxRings - 1; i >= 0; --i) {
        DrawnRing& drawn = drawnRings_[i];
        if (!drawn.drawn) continue;
        // A ring whose object went away still has its dots put back where they were drawn.
        if (!placedUnit(rings_[i])) rings_[i].active = 0;
        eraseDots(ringDots(tables, i, drawn.size, 0, drawnHead_, drawn.x, drawn.y, area), target);
        drawn.drawn = 0;
    }
    ringsDrawn_ = 0;
}

}  // namespace view
