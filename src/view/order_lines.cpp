/*
 * Turns the orders of the selected object into a list of entries in world pixels and paints them
 * into the back buffer. setOrderLinesHeld and flashOrderIndicators switch the display on;
 * drawOrderLines then updates the timers, rebuilds the list and draws it. collectOrderLines picks
 * the orders and chains their start points, addOrderLine works out one entry's end point and
 * bounds, and drawOrderLine shifts the entry by the view's origin. The entries stay after drawing
 * because invalidateOrderLines needs their bounds, so it must run before the next rebuild to cover
 * the old lines.
 */
#include "view/order_lines.h"

#include <algorithm>
#include <cstdlib>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/type_records.h"
#include "view/back_buffer_lock.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace view {

namespace {

// Covers the largest end square, 10 pixels drawn from end - 5 to end + 4, and the one-pixel arms
// of the dots.
constexpr int kLineMargin = 5;    // bounds around a line to a tile
// Half of kIconSize, since the icon is centred on the end point.
constexpr int kTargetMargin = 16; // around a line to an object and around a marker
constexpr int kDotSpacing = 8;
constexpr int kIconSize = 32;
constexpr int kMarkerAction = 0;
constexpr int kMarkerMode1 = 11, kMarkerMode2 = 9;

// The signed difference keeps the test right when the millisecond counter wraps: when = 0xFFFFFFF0
// and now = 0x10 differ by 32, so the time is reached. The two times must lie less than 2^31 ms
// apart.
bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

bool isLineKind(int32_t kind) {
    return kind == kOrderLineToTile || kind == kOrderLineWithMarker || kind == kOrderLineToObject;
}

// The pixel centre of a building: its figure position, lowered by a quarter of its footprint's
// height in tiles; (0, 0) without a figure.
void buildingCentrePixel(const world::Building& building, int& x, int& y) {
    x = y = 0;
    const world::Figure* figure = building.figure;
    if (!figure) return;
    const rules::BuildingType* type = building.type();
    x = figure->pixelX;
    // The division drops the remainder: a height of 3 tiles lowers the point by nothing, 4 to 7 by
    // one tile.
    y = figure->pixelY + (type ? type->footprint.height / 4 : 0) * kTileHeight;
}

// The target of an order that names an object, found by its id (a stale pointer is never read).
const world::GameObject* orderTargetObject(const world::Order& order) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->findObject(order.targetId, order.targetSide) : nullptr;
}

// Widens the entry's bounds to hold a point with a margin.
void includePoint(OrderLine& line, int x, int y, int margin) {
    // Only ever widens, so the bounds must already hold a real point of the entry.
    line.left = std::min(line.left, x - margin);
    line.top = std::min(line.top, y - margin);
    line.right = std::max(line.right, x + margin);
    line.bottom = std::max(line.bottom, y + margin);
}

// Pixel work on the locked back buffer, cut to a clip rectangle (back-buffer coordinates).
class Canvas {
public:
    // The clip is cut to the buffer's size as well, so no pixel write can leave the locked memory.
    // The canvas keeps a reference to the lock and must not outlive it.
    Canvas(const BackBufferLock& lock, int clipLeft, int clipTop, int clipRight, int clipBottom)
        : lock_(lock), left_(std::max(clipLeft, 0)), top_(std::max(clipTop, 0)), right_(std::min(clipRight, lock.width)),
          bottom_(std::min(clipBottom, lock.height)) {}

    bool inside(int x, int y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }
    void put(int x, int y, uint16_t colour) const {
        if (inside(x, y)) lock_.row(y)[x] = colour;
    }
    // Half the colour, half what lies under it.
    void blend(int x, int y, uint16_t colour) const {
        if (!inside(x, y)) return;
        uint16_t& pixel = lock_.row(y)[x];
        // The mask clears the lowest bit of each component, so the shift cannot push it into the
        // component below, and two halves cannot overflow. In 565, green 0x07E0 over white 0xFFFF
        // gives 0x03E0 + 0x7BEF = 0x7FCF. In 555 the top bit belongs to no component and is kept
        // from the pixel underneath.
        const uint16_t mask = lock_.rgb555 ? 0x7BDE : 0xF7DE;
        const uint16_t top = lock_.rgb555 ? static_cast<uint16_t>(pixel & 0x8000) : uint16_t{0};
        pixel = static_cast<uint16_t>(top | (((pixel & mask) >> 1) + ((colour & mask) >> 1)));
    }

private:
    const BackBufferLock& lock_;
    int left_, top_, right_, bottom_;
};

// The square at the end point: its side length and colour (8-bit components) by the phase
// folded to 0-8.
int squareSize(int p) {
    // The sizes rise and fall within phases 0 to 8, and the folded phase runs there and back, so
    // the square swells twice in one 16-step cycle.
    static constexpr int kSizes[9] = {2, 4, 6, 8, 10, 10, 8, 6, 4};
    return kSizes[std::clamp(p, 0, 8)];
}

void squareColour(int kind, int p, int& r, int& g, int& b) {
    p = std::clamp(p, 0, 8);
    // Runs from 127 to 255 over the phases 0 to 8, so it stays within 8 bits; the default case's
    // green likewise ends at 8 * 8 + 191 = 255.
    const int pulse = 16 * p + 127;
    switch (kind) {
    case kOrderLineWithMarker: r = 0, g = 128, b = pulse; break;
    case kOrderLineToObject: r = pulse, g = 0, b = 0; break;
    case kOrderMarker:
    case kOrderUnloadMarker: r = 0, g = pulse, b = pulse; break;
    default: r = 8 * p, g = 8 * p + 191, b = 8 * p; break;
    }
}

}  // namespace

void OrderLines::construct() {
    held_ = heldChanged_ = dashPhase_ = flashing_ = 0;
    nextPhaseTime_ = flashEnd_ = 0;
    count_ = 0;
    entries_.fill(OrderLine{});
}

void OrderLines::setOrderLinesHeld(bool on) {
    // Repeated calls with the same state must not restart the animation.
    if ((held_ != 0) == on) return;
    held_ = on ? 1 : 0;
    // Set on release too: it keeps orderLinesShown true until drawOrderLines has run once more and
    // emptied the list. The entries are left alone here so that their bounds can still be redrawn.
    heldChanged_ = 1;
    if (!on) return;
    count_ = 0;
    // Together with the early return in flashOrderIndicators, this keeps held and flashing from
    // being set at once.
    flashing_ = 0;
    dashPhase_ = 0;
    nextPhaseTime_ = platform::timeGetTime() + kOrderDashStepMs;
}

void OrderLines::flashOrderIndicators() {
    if (held_) return;
    const uint32_t now = platform::timeGetTime();
    // A further order during a flash starts the full time and the phase again.
    flashing_ = 1;
    flashEnd_ = now + kOrderFlashMs;
    dashPhase_ = 0;
    nextPhaseTime_ = now + kOrderDashStepMs;
}

bool OrderLines::orderLinesShown() const { return held_ || flashing_ || heldChanged_; }

void OrderLines::invalidateOrderLines(GameView& view) {
    const int originX = view.viewX(1), originY = view.viewY(1);
    for (int i = 0; i < count_; ++i) {
        const OrderLine& e = entries_[static_cast<size_t>(i)];
        // The bounds are inclusive, hence the + 1: left 100 and right 110 make a width of 11.
        view.addDirtyRect(e.left - originX, e.top - originY, e.right - e.left + 1, e.bottom - e.top + 1, true);
    }
}

void OrderLines::drawOrderLines(GameView& view) {
    const uint32_t now = platform::timeGetTime();
    heldChanged_ = 0;
    if (flashing_ && reached(now, flashEnd_)) flashing_ = 0;
    // Released or run out: the frame has just drawn the world over last frame's lines.
    if (!held_ && !flashing_) {
        count_ = 0;
        return;
    }
    // At most one step per call, and the next is timed from now, so a slow frame delays the
    // animation instead of skipping phases.
    if (reached(now, nextPhaseTime_)) {
        dashPhase_ = static_cast<uint8_t>((dashPhase_ + 1) % 16);
        nextPhaseTime_ = now + kOrderDashStepMs;
    }
    // Rebuilt from nothing each time, so the lines follow moving objects and orders that have left
    // the queue.
    collectOrderLines();
    for (int i = 0; i < count_; ++i) drawOrderLine(i);
    invalidateOrderLines(view);
}

void OrderLines::collectOrderLines() {
    count_ = 0;
    const world::ObjectRegistry* registry = world::objectRegistry();
    const world::GameObject* first = registry ? registry->firstObject() : nullptr;
    if (!first || first->side != net::localSide() || first->lifeState == world::kLifeDead) return;

    if (first->kind == world::kBuilding) {
        const auto& building = static_cast<const world::Building&>(*first);
        int rx = 0, ry = 0;
        if (!building.getRallyPoint(rx, ry)) return;
        int cx = 0, cy = 0;
        buildingCentrePixel(building, cx, cy);
        // A makeshift move order lets the rally point go through the same path as a unit's order.
        world::Order rally;
        rally.type = world::kOrderMove;
        rally.x = static_cast<int16_t>(rx);
        rally.y = static_cast<int16_t>(ry);
        addOrderLine(rally, cx, cy, count_, true);
        return;
    }
    if (first->kind != world::kUnit || !first->figure) return;
    const auto& unit = static_cast<const world::Unit&>(*first);
    const int cx = unit.figure->pixelX, cy = unit.figure->pixelY;

    // A group moved in formation: the line of each member's next order leaves the first unit.
    int members = 0;
    for (const world::GameObject* o = first; o; o = o->selNext) members += o->kind == world::kUnit;
    if (members > 1) {
        bool firstEntry = true;
        for (const world::GameObject* o = first; o && count_ < kMaxOrderLines; o = o->selNext) {
            if (o->kind != world::kUnit || o->side != first->side) continue;
            const world::ListRecord* head = static_cast<const world::Unit*>(o)->orders.head();
            // Only the head order of each member counts, and a unit without orders adds nothing.
            // All lines share one start point, so only the first entry made draws the dot there.
            if (head && addOrderLine(head->order, cx, cy, count_, firstEntry)) firstEntry = false;
        }
        return;
    }

    // One unit: its queue, each leg from the end of the one before.
    int x = cx, y = cy;
    bool firstEntry = true;
    for (const world::ListRecord* node = unit.orders.head(); node && count_ < kMaxOrderLines; node = node->next) {
        // An order that makes no entry is skipped without moving the start point: with move A, an
        // unsupported order and move B, the second leg still runs from A to B.
        if (!addOrderLine(node->order, x, y, count_, firstEntry)) continue;
        const OrderLine& added = entries_[static_cast<size_t>(count_ - 1)];
        x = added.endX;
        y = added.endY;
        firstEntry = false;
    }
}

// The entry is built in a local and stored only at the end, so a false result leaves the list as
// it was.
bool OrderLines::addOrderLine(const world::Order& order, int x, int y, int entry, bool first) {
    if (entry < 0 || entry >= kMaxOrderLines) return false;
    OrderLine line;
    // The marker kinds keep this end point, so they sit where the leg before ended.
    line.startX = line.endX = x;
    line.startY = line.endY = y;
    line.first = first;
    int margin = kLineMargin;
    switch (order.type) {
    case world::kOrderPatrol:
    case world::kOrderMove:
    case world::kOrderVisit:
    case world::kOrderTrade:
    case world::kOrderBuild:
        line.kind = order.type == world::kOrderBuild ? kOrderLineWithMarker : kOrderLineToTile;
        GameView::tileCentrePixel(order.x, order.y, line.endX, line.endY);
        break;
    case world::kOrderStrike: {
        const world::GameObject* target = orderTargetObject(order);
        // Without a living entry in the registry or a figure there is no position to point at, so
        // the order makes no line.
        if (!target || !target->figure) return false;
        line.kind = kOrderLineToObject;
        line.endX = target->figure->pixelX;
        line.endY = target->figure->pixelY;
        margin = kTargetMargin;
        break;
    }
    case world::kOrderConvert:
    case world::kOrderConvertAfter:
    case world::kOrderUnload:
        line.kind = order.type == world::kOrderUnload ? kOrderUnloadMarker : kOrderMarker;
        margin = kTargetMargin;
        break;
    default: return false;
    }
    // Starts the bounds at a point of the line; from their zero defaults they would stretch to the
    // world's origin.
    line.left = line.right = line.startX;
    line.top = line.bottom = line.startY;
    includePoint(line, line.startX, line.startY, margin);
    includePoint(line, line.endX, line.endY, margin);

    if (line.kind == kOrderLineWithMarker) {
        // The ghost of what is to be built, when the code has a picture: raised by the building
        // type's height when it is a building, at the tile centre otherwise.
        const auto code = static_cast<uint32_t>(order.targetId);
        const int animation = code ? gfx::mainSpriteSet().findAnimation(code) : -1;
        const rules::BuildingType* type = code ? rules::findBuildingType(code) : nullptr;
        if (animation >= 0) {
            line.markerCode = code;
            line.markerAnimation = animation;
            line.markerX = line.endX;
            // Whole tiles only: a height of 5 raises the ghost by 2 tiles, a height of 2 by none.
            line.markerY = line.endY - (type ? (type->footprint.height - 1) / 2 * kTileHeight : 0);
            int32_t l = 0, t = 0, r = 0, b = 0;
            // The sprite's bounds are relative to its marker point and can reach past the line's
            // margin; without them parts of the ghost would miss the redraw.
            gfx::mainSpriteSet().animationBounds(animation, kMarkerAction, l, t, r, b);
            includePoint(line, line.markerX + l, line.markerY + t, 0);
            includePoint(line, line.markerX + r, line.markerY + b, 0);
        }
    }
    entries_[static_cast<size_t>(entry)] = line;
    count_ = static_cast<int16_t>(std::max<int>(count_, entry + 1));
    return true;
}

void OrderLines::drawOrderLine(int i) {
    if (i < 0 || i >= count_) return;
    const OrderLine& e = entries_[static_cast<size_t>(i)];
    gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    const GameView& view = owner_.view();
    const ViewRect& area = view.viewRect();
    // World pixels to back-buffer pixels.
    const int shiftX = area.x - view.viewX(1), shiftY = area.y - view.viewY(1);
    const int p = foldedPhase();
    const int endX = e.endX + shiftX, endY = e.endY + shiftY;

    {
        // The block ends the lock's lifetime before the sprite and icon calls below. When locking
        // fails, those are skipped as well.
        BackBufferLock lock;
        if (!lock.locked()) return;
        const Canvas canvas(lock, area.x, area.y, area.x + area.width, area.y + area.height);
        const bool rgb555 = lock.rgb555;

        if (isLineKind(e.kind)) {
            const uint16_t green = rgb555 ? 0x83E0 : 0x07E0;
            const int dx = e.endX - e.startX, dy = e.endY - e.startY;
            const int longer = std::max(std::abs(dx), std::abs(dy));
            // Dots are 8 pixels apart along the longer axis and in proportion on the other: for dx
            // = 80, dy = 40 there are 10 steps, and dot 3 lies at (24, 12) from the start. A line
            // of zero length has no steps, and the checks on `longer` avoid dividing by zero.
            const int dots = longer / kDotSpacing;
            // A later leg's first dot lies under the end square of the leg before.
            for (int k = e.first ? 0 : 1; k <= dots; ++k) {
                const int x = e.startX + shiftX + (longer ? dx * k * kDotSpacing / longer : 0);
                const int y = e.startY + shiftY + (longer ? dy * k * kDotSpacing / longer : 0);
                // Every eighth dot has solid arms, the others half-blended ones. At phase 3 these
                // are dots 3, 11, 19; each step moves them one dot towards the end point.
                const bool phaseDot = k % 8 == dashPhase_ % 8;
                canvas.put(x, y, green);
                for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
                    if (phaseDot) canvas.put(nx, ny, green);
                    else canvas.blend(nx, ny, green);
                }
            }
        }

        const int size = squareSize(p);
        const int left = endX - size / 2, top = endY - size / 2;
        // A square whose last row falls below the view is left out whole; at the other sides the
        // canvas cuts it pixel by pixel.
        if (top + size - 1 < area.y + area.height) {
            int r = 0, g = 0, b = 0;
            squareColour(e.kind, p, r, g, b);
            const uint16_t colour = gfx::buildColour(r, g, b, rgb555);
            for (int k = 0; k < size; ++k) {
                canvas.put(left + k, top, colour);
                canvas.put(left + k, top + size - 1, colour);
                canvas.put(left, top + k, colour);
                canvas.put(left + size - 1, top + k, colour);
            }
        }
    }

    // The code is set only when an animation was found, so markerAnimation is valid here.
    if (e.markerCode != 0) {
        int ramp = net::localSide();
        if (ramp < 0 || ramp >= gfx::kTeamColourRampCount) ramp = 0;
        gfx::drawSprite(gfx::mainSpriteSet(), static_cast<int16_t>(e.markerAnimation), kMarkerAction, static_cast<int16_t>(ramp),
                        0, 0, e.markerX + shiftX, e.markerY + shiftY, 0, area.x, area.y, area.width, area.height, kMarkerMode1,
                        kMarkerMode2, -1);
        return;
    }
    if (e.kind != kOrderLineToObject && e.kind != kOrderMarker && e.kind != kOrderUnloadMarker) return;
    int srcX = e.kind == kOrderLineToObject ? 392 : e.kind == kOrderMarker ? 424 : 456;
    // The icon's row follows the folded phase: of the 16 phases, 5 show the first row, 2 the
    // middle one (3 and 13) and 9 the last.
    int srcY = p <= 2 ? 491 : p == 3 ? 523 : 555;
    int x = endX - kIconSize / 2, y = endY - kIconSize / 2, w = kIconSize, h = kIconSize;
    gfx::clipBlitRect(area.x, area.y, area.width, area.height, x, y, w, h, srcX, srcY);
    if (w > 0 && h > 0) display->blitGraphicKeyed(kOrderIconsGraphic, srcX, srcY, w, h, 0, x, y);
}

}  // namespace view
