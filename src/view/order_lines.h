#pragma once
// Order lines: for the local player's selected unit or building, the path of its queued orders,
// flashed for 500 ms after an order or held while a modifier key is down.
//
// While shown, every frame rebuilds the list from the first selected object (at most 49
// entries) and draws each entry into the back buffer after the world: a dotted green line whose
// dots travel with the dash phase (one step every 100 ms), a square at the end that pulses with
// the phase, the ghost of a building to be built, and the order icons of graphic slot 102 for
// targets and markers. The frame redraws the entries' bounds of the last frame before drawing
// anew, so the lines are never saved under.
//
// Main thread only; drawing happens under the display lock that the frame takes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace world {
class GameObject;
struct Order;
}  // namespace world

namespace view {

class GameView;
class WorldEffects;

// Entry kinds: a line to a tile, a line to a tile with a marker sprite, a line to an object, and
// two markers without a line.
constexpr int32_t kOrderLineToTile = 4;
constexpr int32_t kOrderLineWithMarker = 5;
constexpr int32_t kOrderLineToObject = 6;
constexpr int32_t kOrderMarker = 7;
constexpr int32_t kOrderUnloadMarker = 17;

constexpr int kMaxOrderLines = 49;
constexpr uint32_t kOrderFlashMs = 500;
constexpr uint32_t kOrderDashStepMs = 100;
constexpr int kOrderIconsGraphic = 102;

struct OrderLine {
    int32_t kind = 0;
    int32_t startX = 0, startY = 0;  // world pixels
    int32_t endX = 0, endY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // world pixels, inclusive
    uint32_t markerCode = 0;                           // 0: none
    int32_t markerAnimation = -1;
    int32_t markerX = 0, markerY = 0;
    bool first = false;  // the line leaves the object itself
};

class OrderLines {
public:
    explicit OrderLines(WorldEffects& owner) : owner_(owner) {}

    void construct();
    // Held while a modifier key is down; turning it on starts an empty, unflashed list.
    void setOrderLinesHeld(bool on);
    // After an order: shown for 500 ms (unless held).
    void flashOrderIndicators();
    // Flashing, held, or just released: the frame rendering invalidates and draws them.
    bool orderLinesShown() const;
    // Last frame's entries into the redraw list, so that the world is drawn over them.
    void invalidateOrderLines(GameView& view);
    // Ends an expired flash, else advances the dash phase, rebuilds the list and draws it.
    void drawOrderLines(GameView& view);

    // The list of the first selected object (empty unless it belongs to the local side).
    void collectOrderLines();
    // Adds the entry of one order starting at (x, y) as entry `entry`; false when the order makes
    // none (or the list is full). `first`: the line leaves the object itself.
    bool addOrderLine(const world::Order& order, int x, int y, int entry, bool first);
    // Draws entry i into the back buffer, clipped to the view.
    void drawOrderLine(int i);

    bool held() const { return held_ != 0; }
    bool flashing() const { return flashing_ != 0; }
    int dashPhase() const { return dashPhase_; }
    int entryCount() const { return count_; }
    const OrderLine& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    uint32_t flashEnd() const { return flashEnd_; }

private:
    int foldedPhase() const { return dashPhase_ > 8 ? 16 - dashPhase_ : dashPhase_; }

    WorldEffects& owner_;
    uint8_t held_ = 0;
    uint8_t heldChanged_ = 0;
    uint8_t dashPhase_ = 0;  // 0-15
    uint8_t flashing_ = 0;
    uint32_t nextPhaseTime_ = 0;
    uint32_t flashEnd_ = 0;
    int16_t count_ = 0;
    std::array<OrderLine, kMaxOrderLines> entries_{};
};

}  // namespace view
